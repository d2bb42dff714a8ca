// The plug-in's resources: its string table and its dialog template, as one object registered
// with the platform so that LoadStringW and DialogBoxParamW find them through the module's
// instance handle.
#pragma once

#include "platform/system/resources.h"

extern const ModuleResources kPluginResources;

// Registers kPluginResources (idempotent). The entry point calls it on every message, which also
// keeps the table linked into every program that uses the entry point.
void EnsurePluginResources();

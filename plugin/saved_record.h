// The last call record the host handed to FMExternCallProc. Saved first thing on every message
// and never cleared: the string table and the dialog are found through its instance handle, and
// XMpl_StartScript calls the host's script-start function it carries.
#pragma once

#include "host/api/fmx_host.h"
#include "platform/system/win32.h"

void SaveRecord(ExternCallRecord* record);
// Null until the first message.
ExternCallRecord* SavedRecord();
// The instance handle of the saved record; this module's own handle before the first message.
HINSTANCE SavedInstance();

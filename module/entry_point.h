// The module's one export, declared for programs and tests that link the plug-in in-process.
#pragma once

#include "host/api/fmx_host.h"

extern "C" void FMExternCallProc(ExternCallRecord* record);

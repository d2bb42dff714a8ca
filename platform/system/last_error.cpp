// The calling thread's last error, as the platform keeps it.
#include "platform/system/win32.h"

namespace {
thread_local DWORD last_error = 0;
}  // namespace

DWORD GetLastError() { return last_error; }
void SetLastError(DWORD code) { last_error = code; }

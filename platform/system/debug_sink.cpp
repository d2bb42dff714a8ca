// The debugger output and sleeping. Debug lines go where LARKSPUR_DEBUG_LOG says, read at
// every call so that a test or the larkspur program can redirect them at any time, and to the
// host that loaded the plug-in, which shows a failed call's line as its reason.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "platform/system/settings.h"
#include "platform/system/win32.h"

namespace {

// The host library's receiver, looked up in the process rather than linked, as a debugger
// attaches: the platform layer's own tests run without one.
using DebugReceiver = void (*)(const char* text);

DebugReceiver FindDebugReceiver() {
  return reinterpret_cast<DebugReceiver>(dlsym(RTLD_DEFAULT, "LarkspurHost_DebugLine"));
}

}  // namespace

void OutputDebugStringA(const char* text) {
  if (text == nullptr || *text == '\0') return;
  static const DebugReceiver receiver = FindDebugReceiver();
  if (receiver != nullptr) receiver(text);
  const std::string target = settings::Text(settings::kDebugLog);
  if (target.empty()) return;
  if (target == "-") {
    std::fputs(text, stderr);
    std::fflush(stderr);
    return;
  }
  // One append-mode write a line, so lines of several processes never interleave inside.
  const int fd = ::open(target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const size_t length = std::strlen(text);
  size_t done = 0;
  while (done < length) {
    const ssize_t n = ::write(fd, text + done, length - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
}

void Sleep(DWORD milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

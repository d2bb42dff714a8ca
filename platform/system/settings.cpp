#include "platform/system/settings.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/system/win32.h"

namespace settings {

std::string Text(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

long Number(const char* name, long fallback) {
  const char* value = std::getenv(name);
  if (!value || !*value) return fallback;
  errno = 0;
  char* end = nullptr;
  long n = std::strtol(value, &end, 10);
  const bool out_of_range = errno == ERANGE;  // read before anything else can set it
  if (end == value || *end != '\0' || n < 0) return fallback;
  return out_of_range ? LONG_MAX : n;
}

long Milliseconds(const char* name, long fallback_seconds) {
  const long seconds = Number(name, fallback_seconds);
  if (seconds > LONG_MAX / 1000) return LONG_MAX;
  return seconds * 1000;
}

bool AcceptDialogs() {
  const std::string answer = Text("LARKSPUR_DIALOGS", "accept");
  if (answer == "dismiss") return false;
  if (answer != "accept") {
    const std::string line =
        "LARKSPUR_DIALOGS: '" + answer + "' is neither accept nor dismiss; dialogs are accepted\n";
    OutputDebugStringA(line.c_str());
  }
  return true;
}

long AutoWaitMilliseconds() { return Milliseconds("LARKSPUR_AUTO_WAIT", 5); }

Viewport PageViewport() {
  constexpr Viewport kDefault = {1280, 720};
  const std::string text = Text("LARKSPUR_VIEWPORT", "");
  if (text.empty()) return kDefault;
  // Digits, "x", digits; nothing else.
  auto dimension = [](const std::string& digits, int* value) {
    if (digits.empty() || digits.size() > 5 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
      return false;
    *value = std::stoi(digits);
    return *value >= 1 && *value <= 10000;
  };
  const size_t x = text.find('x');
  Viewport size{};
  if (x != std::string::npos && dimension(text.substr(0, x), &size.width) &&
      dimension(text.substr(x + 1), &size.height))
    return size;
  const std::string line =
      "LARKSPUR_VIEWPORT: '" + text + "' is no WIDTHxHEIGHT; the viewport is 1280x720\n";
  OutputDebugStringA(line.c_str());
  return kDefault;
}

bool TraceDetail() { return Text("LARKSPUR_DEBUG_LOG_LEVEL", "") == "trace"; }

}  // namespace settings

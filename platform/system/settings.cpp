/*
 * Reads the process environment again on each call and keeps nothing, so a changed variable counts
 * from the next call on. Milliseconds builds on Number, and AcceptDialogs on Text, so unset and
 * empty mean the same to all four functions.
 */
#include "settings.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "win32.h"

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
  // "12s" and "-5" both end here, and so does a negative number too large for a long, which strtol
  // turns into LONG_MIN.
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

}  // namespace settings

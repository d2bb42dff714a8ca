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

std::string Text(const Setting& setting) { return Text(setting.name, setting.fallback); }

long Fallback(const Setting& setting) { return std::strtol(setting.fallback, nullptr, 10); }

bool IsSet(const Setting& setting) { return !Text(setting.name, "").empty(); }

long Number(const Setting& setting) {
  return Number(setting.name, std::strtol(setting.fallback, nullptr, 10));
}

long Milliseconds(const Setting& setting) {
  return Milliseconds(setting.name, std::strtol(setting.fallback, nullptr, 10));
}

bool AcceptDialogs() {
  const std::string answer = Text(kDialogs);
  if (answer == "dismiss") return false;
  if (answer != "accept") {
    const std::string line = std::string(kDialogs.name) + ": '" + answer +
                             "' is neither accept nor dismiss; dialogs are accepted\n";
    OutputDebugStringA(line.c_str());
  }
  return true;
}

long AutoWaitMilliseconds() { return Milliseconds(kAutoWait); }

namespace {

// "WIDTHxHEIGHT": digits, "x", digits, each from 1 to 10000; nothing else.
bool ParseViewport(const std::string& text, Viewport* size) {
  auto dimension = [](const std::string& digits, int* value) {
    if (digits.empty() || digits.size() > 5 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
      return false;
    *value = std::stoi(digits);
    return *value >= 1 && *value <= 10000;
  };
  const size_t x = text.find('x');
  return x != std::string::npos && dimension(text.substr(0, x), &size->width) &&
         dimension(text.substr(x + 1), &size->height);
}

}  // namespace

Viewport PageViewport() {
  Viewport fallback{};
  ParseViewport(kViewport.fallback, &fallback);
  const std::string text = Text(kViewport.name, "");
  if (text.empty()) return fallback;
  Viewport size{};
  if (ParseViewport(text, &size)) return size;
  const std::string line = std::string(kViewport.name) + ": '" + text +
                           "' is no WIDTHxHEIGHT; the viewport is " + kViewport.fallback + "\n";
  OutputDebugStringA(line.c_str());
  return fallback;
}

bool TraceDetail() { return Text(kDebugLogLevel) == "trace"; }

std::string UserAgent() { return Text(kUserAgent); }

std::string CaFile() { return Text(kCaFile); }

bool Insecure() {
  const std::string value = Text(kInsecure);
  return value == "1" || value == "true" || value == "yes";
}

std::string Proxy() { return Text(kProxy); }

}  // namespace settings

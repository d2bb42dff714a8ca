#include "settings.h"

#include <cerrno>
#include <cstdlib>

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
  if (errno != 0 || *end != '\0' || n < 0) return fallback;
  return n;
}

}  // namespace settings

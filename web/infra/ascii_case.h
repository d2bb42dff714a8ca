// The ASCII case and white-space rules of the engine's names and keywords (HTML tag and
// attribute names, CSS identifiers, media types): only A-Z and a-z change, every other byte,
// UTF-8 included, stays.
// https://infra.spec.whatwg.org/#ascii-case-insensitive
// Header-only and free of the engine's other parts, so that the parser (html/), the style
// engine (css/) and the COM objects share one copy.
#pragma once

#include <string>
#include <string_view>

namespace web::infra {

inline char ToAsciiLowercase(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}
inline char ToAsciiUppercase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// https://infra.spec.whatwg.org/#ascii-lowercase
inline std::string AsciiLowercase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = ToAsciiLowercase(c);
  return result;
}

// https://infra.spec.whatwg.org/#ascii-uppercase
inline std::string AsciiUppercase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = ToAsciiUppercase(c);
  return result;
}

inline bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ToAsciiLowercase(a[i]) != ToAsciiLowercase(b[i])) return false;
  return true;
}

// Strips leading and trailing ASCII white space (tab, LF, FF, CR, space).
// https://infra.spec.whatwg.org/#strip-leading-and-trailing-ascii-whitespace
inline std::string_view StripAsciiWhitespace(std::string_view text) {
  constexpr std::string_view kWhitespace = "\t\n\f\r ";
  size_t begin = text.find_first_not_of(kWhitespace);
  if (begin == std::string_view::npos) return {};
  size_t end = text.find_last_not_of(kWhitespace);
  return text.substr(begin, end - begin + 1);
}

}  // namespace web::infra

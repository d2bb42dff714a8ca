/*
 * Encodes and decodes UTF-8 one code point at a time and repairs malformed text. NextUtf8 reads at
 * an offset the caller holds and moves it on; SanitizeUtf8 checks the whole text with it first,
 * and only when something is malformed decodes again, writing each result back through AppendUtf8.
 */
#include "utf8.h"

namespace net {

void AppendUtf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // U+20AC takes this branch and becomes E2 82 AC.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// https://encoding.spec.whatwg.org/#utf-8-decoder
char32_t NextUtf8(std::string_view text, size_t& at) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  // The caller must ensure at < text.size(). The lead is consumed even when malformed, so loops
  // over the text always advance.
  unsigned char lead = byte(at++);
  if (lead < 0x80) return lead;
  int needed;
  char32_t cp;
  unsigned char lower = 0x80, upper = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    // The narrowed range for the second byte shuts out overlong forms (E0, F0), surrogates (ED)
    // and values above U+10FFFF (F4).
    if (lead == 0xE0) lower = 0xA0;
    if (lead == 0xED) upper = 0x9F;
    needed = 2;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    if (lead == 0xF0) lower = 0x90;
    if (lead == 0xF4) upper = 0x8F;
    needed = 3;
    cp = lead & 0x07;
  } else {
    return 0xFFFD;
  }
  for (int i = 0; i < needed; ++i) {
    if (at >= text.size()) return 0xFFFD;
    unsigned char b = byte(at);
    if (b < lower || b > upper) return 0xFFFD;  // this byte starts the next sequence
    // Only the first continuation byte has a special range.
    lower = 0x80;
    upper = 0xBF;
    cp = (cp << 6) | (b & 0x3F);
    ++at;
  }
  return cp;
}

std::string SanitizeUtf8(std::string_view text) {
  // Fast path: most input is already valid.
  bool valid = true;
  for (size_t at = 0; at < text.size() && valid;) {
    size_t before = at;
    // U+FFFD may also stand in the input itself, so the bytes just consumed tell a real one from
    // an error.
    if (NextUtf8(text, at) == 0xFFFD) valid = text.substr(before, at - before) == "\xEF\xBF\xBD";
  }
  if (valid) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  size_t at = 0;
  while (at < text.size()) AppendUtf8(NextUtf8(text, at), out);
  return out;
}

}  // namespace net

/*
 * Decides byte by byte which characters must become %XX and writes them, and turns such escapes
 * back into bytes. Query adds to C0 control, path to query, userinfo to path and component to
 * userinfo, so a character added to an inner set reaches each set built on it. PercentEncodeByte
 * asks InEncodeSet first; PercentDecode needs no set.
 */
#include "web/url/url_percent.h"

#include "web/url/url.h"

namespace web::url {
namespace {

// Bytes from 0x80 up count too, so each byte of a multi-byte UTF-8 sequence is escaped whatever
// the set.
bool InC0ControlSet(unsigned char c) { return c < 0x20 || c > 0x7E; }

bool InQuerySet(unsigned char c) {
  return InC0ControlSet(c) || c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
}

bool InPathSet(unsigned char c) {
  return InQuerySet(c) || c == '?' || c == '^' || c == '`' || c == '{' || c == '}';
}

bool InUserinfoSet(unsigned char c) {
  return InPathSet(c) || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' ||
         (c >= '[' && c <= '^') || c == '|';
}

// '$' to '&' takes in '%', which the userinfo set leaves alone, so escapes already in the text are
// escaped again: %20 becomes %2520.
bool InComponentSet(unsigned char c) {
  return InUserinfoSet(c) || (c >= '$' && c <= '&') || c == '+' || c == ',';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool InEncodeSet(unsigned char c, EncodeSet set) {
  switch (set) {
    case EncodeSet::kC0Control:
      return InC0ControlSet(c);
    case EncodeSet::kFragment:
      return InC0ControlSet(c) || c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
    case EncodeSet::kQuery:
      return InQuerySet(c);
    case EncodeSet::kSpecialQuery:
      return InQuerySet(c) || c == '\'';
    case EncodeSet::kPath:
      return InPathSet(c);
    case EncodeSet::kUserinfo:
      return InUserinfoSet(c);
    case EncodeSet::kComponent:
      return InComponentSet(c);
    case EncodeSet::kFormUrlencoded:
      return InComponentSet(c) || c == '!' || (c >= '\'' && c <= ')') || c == '~';
  }
  return true;
}

void PercentEncodeByte(unsigned char c, EncodeSet set, std::string& out) {
  if (!InEncodeSet(c, set)) {
    out += static_cast<char>(c);
    return;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 15];
}

// https://url.spec.whatwg.org/#percent-decode
std::string PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Without two hex digits after it, '%' is copied alone and scanning goes on with the next
    // character, so %%41 gives %A.
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace web::url

/*
 * Appends text to a string with HTML's special characters replaced, in one pass that copies each
 * untouched run in bulk; the wrapper does the same into a new string.
 */
#include "web/encoding/html_escape.h"

namespace web::encoding {

void AppendEscapedHtml(std::string& out, std::string_view text, EscapeMode mode) {
  size_t plain = 0;
  // plain is the first byte not yet copied: for a<b, the flush at 1 appends a and the entity, and
  // plain becomes 2.
  auto flush = [&](size_t i, std::string_view replacement, size_t skip) {
    out.append(text.substr(plain, i - plain));
    out.append(replacement);
    plain = i + skip;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    switch (text[i]) {
      case '&':
        flush(i, "&amp;", 1);
        break;
      case '<':
        flush(i, "&lt;", 1);
        break;
      case '>':
        flush(i, "&gt;", 1);
        break;
      case '"':
        if (mode == EscapeMode::kAttribute) flush(i, "&quot;", 1);
        break;
      case '\xC2':
        // U+00A0 is C2 A0 in UTF-8.
        if (i + 1 < text.size() && text[i + 1] == '\xA0') {
          flush(i, "&nbsp;", 2);
          ++i;
        }
        break;
      default:
        break;
    }
  }
  out.append(text.substr(plain));
}

std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendEscapedHtml(out, text, EscapeMode::kAttribute);
  return out;
}

}  // namespace web::encoding

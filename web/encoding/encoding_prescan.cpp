// The <meta> prescan of
// https://html.spec.whatwg.org/#prescan-a-byte-stream-to-determine-its-encoding
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "web/encoding/encoding.h"

namespace web::encoding {
namespace {

constexpr size_t kPrescanLength = 1024;

bool IsSpace(unsigned char c) {
  return c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20;
}
bool IsAlpha(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char Lower(unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); }

// Lowers the text but not the prefix, so the prefix must be passed in lower case. `at` must not
// exceed the text's size, or the subtraction wraps around.
bool StartsWithIgnoreCase(std::string_view text, size_t at, std::string_view prefix) {
  if (text.size() - at < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (Lower(static_cast<unsigned char>(text[at + i])) != prefix[i]) return false;
  }
  return true;
}

// Walks the bytes; any read past the end ends the prescan with no answer.
class Prescanner {
 public:
  // Cutting the view here makes a tag that crosses the limit look like one the input ends inside,
  // which yields no answer.
  explicit Prescanner(std::string_view bytes)
      : bytes_(bytes.substr(0, std::min(bytes.size(), kPrescanLength))) {}

  // Each branch that consumes markup leaves pos_ on its last byte, and the loop's increment steps
  // past it. A byte that starts no markup is skipped by itself.
  std::optional<std::string> Run() {
    for (pos_ = 0; pos_ < bytes_.size(); ++pos_) {
      if (StartsWithIgnoreCase(bytes_, pos_, "<!--")) {
        // The end of a "-->" that comes after the "<!" ("<!-->" counts).
        size_t end = bytes_.find("-->", pos_ + 2);
        if (end == std::string_view::npos) return std::nullopt;
        // This is the '>' of the "-->". For "<!-->" at 0 the search from 2 finds 2, so pos_
        // becomes 4.
        pos_ = end + 2;
      } else if (StartsWithIgnoreCase(bytes_, pos_, "<meta") && pos_ + 5 < bytes_.size() &&
                 (IsSpace(At(pos_ + 5)) || At(pos_ + 5) == '/')) {
        // Passes "<meta" and the space or slash after it, so that GetAttribute starts at the
        // attributes.
        pos_ += 6;
        std::optional<std::string> found;
        // A tag cut off by the end gives no answer, even if a charset was already read from it.
        if (!Meta(found)) return std::nullopt;
        if (found) return found;
      } else if (At(pos_) == '<' && pos_ + 1 < bytes_.size() &&
                 (IsAlpha(At(pos_ + 1)) ||
                  (At(pos_ + 1) == '/' && pos_ + 2 < bytes_.size() && IsAlpha(At(pos_ + 2))))) {
        // Skip the tag name and its attributes.
        while (pos_ < bytes_.size() && !IsSpace(At(pos_)) && At(pos_) != '>') ++pos_;
        if (pos_ >= bytes_.size()) return std::nullopt;
        // The attributes of other tags are parsed and dropped, so that a '>' or "<meta" inside a
        // quoted value is not taken for markup.
        std::string name, value;
        while (true) {
          int got = GetAttribute(name, value);
          if (got < 0) return std::nullopt;
          if (got == 0) break;
        }
      } else if (StartsWithIgnoreCase(bytes_, pos_, "<!") ||
                 StartsWithIgnoreCase(bytes_, pos_, "</") ||
                 StartsWithIgnoreCase(bytes_, pos_, "<?")) {
        // End tags with a letter were taken above, so this skips things like "<!doctype", "<?xml"
        // and "</3" up to the next '>'.
        size_t end = bytes_.find('>', pos_ + 2);
        if (end == std::string_view::npos) return std::nullopt;
        pos_ = end;
      }
    }
    return std::nullopt;
  }

 private:
  unsigned char At(size_t i) const { return static_cast<unsigned char>(bytes_[i]); }
  bool AtEnd() const { return pos_ >= bytes_.size(); }

  // The attributes of a <meta>; false when the bytes end first. `found` receives the encoding
  // when this element declares one.
  bool Meta(std::optional<std::string>& found) {
    std::vector<std::string> seen;
    bool got_pragma = false;
    int need_pragma = -1;  // -1 null, 0 false, 1 true
    std::optional<std::string> charset;
    std::string name, value;
    while (true) {
      int got = GetAttribute(name, value);
      if (got < 0) return false;
      if (got == 0) break;
      bool duplicate = false;
      for (const std::string& s : seen) duplicate = duplicate || s == name;
      // The first of several attributes with the same name counts; later ones are read and
      // ignored.
      if (duplicate) continue;
      seen.push_back(name);
      if (name == "http-equiv") {
        // The plain comparison works because GetAttribute has lowered the value.
        if (value == "content-type") got_pragma = true;
      } else if (name == "content") {
        // `content` does not replace a charset already found, while a `charset` attribute below
        // overrides one from `content`.
        if (!charset) {
          std::optional<std::string> extracted = ExtractCharsetFromContent(value);
          std::optional<std::string> encoding =
              extracted ? CanonicalEncoding(*extracted) : std::nullopt;
          if (encoding) {
            charset = encoding;
            need_pragma = 1;
          }
        }
      } else if (name == "charset") {
        charset = CanonicalEncoding(value);
        // An unknown label is kept as an empty string, not null, so a later `content` cannot fill
        // in for it and the element is rejected below.
        if (!charset) charset = std::string();
        need_pragma = 0;
      }
    }
    // Leaves pos_ on the '>' (or the byte that ended the attributes); the loop steps past it.
    if (need_pragma == -1) return true;
    // Tested after the loop because http-equiv may follow `content` in the tag. Without it, a
    // description that merely mentions "charset=" does not count.
    if (need_pragma == 1 && !got_pragma) return true;
    if (!charset || charset->empty()) return true;
    // The tag was found by reading single ASCII bytes, so the document cannot really be UTF-16.
    if (*charset == "UTF-16LE" || *charset == "UTF-16BE") *charset = "UTF-8";
    if (*charset == "x-user-defined") *charset = "windows-1252";
    found = charset;
    return true;
  }

  // https://html.spec.whatwg.org/#concept-get-attributes-when-sniffing
  // 1: an attribute was read; 0: none (at '>'); -1: the bytes ended.
  int GetAttribute(std::string& name, std::string& value) {
    name.clear();
    value.clear();
    while (!AtEnd() && (IsSpace(At(pos_)) || At(pos_) == '/')) ++pos_;
    if (AtEnd()) return -1;
    if (At(pos_) == '>') return 0;
    // The name.
    while (true) {
      if (AtEnd()) return -1;
      unsigned char c = At(pos_);
      // An '=' in first place is taken as part of the name, since no name precedes it.
      if (c == '=' && !name.empty()) {
        ++pos_;
        break;
      }
      if (IsSpace(c)) {
        while (!AtEnd() && IsSpace(At(pos_))) ++pos_;
        if (AtEnd()) return -1;
        // An attribute without a value: pos_ is already on the first byte of whatever follows,
        // where the next call resumes.
        if (At(pos_) != '=') return 1;
        ++pos_;
        break;
      }
      if (c == '/' || c == '>') return 1;
      name += Lower(c);
      ++pos_;
    }
    // The value.
    while (!AtEnd() && IsSpace(At(pos_))) ++pos_;
    if (AtEnd()) return -1;
    unsigned char c = At(pos_);
    if (c == '"' || c == '\'') {
      unsigned char quote = c;
      while (true) {
        ++pos_;
        if (AtEnd()) return -1;
        if (At(pos_) == quote) {
          // Steps over the closing quote, or the next call would read it as the start of a name.
          ++pos_;
          return 1;
        }
        value += Lower(At(pos_));
      }
    }
    // An empty value, as in "charset=>". pos_ stays on the '>' so the next call reports the end of
    // the tag.
    if (c == '>') return 1;
    while (true) {
      // The first byte is known to be neither space nor '>', so it is appended before the test.
      value += Lower(At(pos_));
      ++pos_;
      if (AtEnd()) return -1;
      if (IsSpace(At(pos_)) || At(pos_) == '>') return 1;
    }
  }

  std::string_view bytes_;
  size_t pos_ = 0;
};

}  // namespace

// https://html.spec.whatwg.org/#algorithm-for-extracting-a-character-encoding-from-a-meta-element
std::optional<std::string> ExtractCharsetFromContent(std::string_view content) {
  size_t pos = 0;
  while (true) {
    size_t found = std::string_view::npos;
    // 7 is the length of "charset"; the bound keeps the comparison inside the content.
    for (size_t i = pos; i + 7 <= content.size(); ++i) {
      if (StartsWithIgnoreCase(content, i, "charset")) {
        found = i;
        break;
      }
    }
    if (found == std::string_view::npos) return std::nullopt;
    pos = found + 7;
    while (pos < content.size() && IsSpace(static_cast<unsigned char>(content[pos]))) ++pos;
    // A "charset" with no '=' after it is skipped and the search resumes behind it, so "charset
    // charset=x" still gives "x".
    if (pos >= content.size() || content[pos] != '=') continue;
    ++pos;
    while (pos < content.size() && IsSpace(static_cast<unsigned char>(content[pos]))) ++pos;
    if (pos >= content.size()) return std::nullopt;
    char c = content[pos];
    if (c == '"' || c == '\'') {
      size_t end = content.find(c, pos + 1);
      // A quote that is not closed gives no label at all, not the rest of the text.
      if (end == std::string_view::npos) return std::nullopt;
      return std::string(content.substr(pos + 1, end - pos - 1));
    }
    size_t end = pos;
    // "text/html; charset=utf-8; a=b" gives "utf-8". A ';' directly after the '=' gives an empty
    // label, not nullopt.
    while (end < content.size() && !IsSpace(static_cast<unsigned char>(content[end])) &&
           content[end] != ';') {
      ++end;
    }
    return std::string(content.substr(pos, end - pos));
  }
}

std::optional<std::string> PrescanMetaCharset(std::string_view bytes) {
  return Prescanner(bytes).Run();
}

}  // namespace web::encoding

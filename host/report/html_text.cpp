#include "host/report/html_text.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace larkspur_report {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the UTF-8 sequence starting at `at`, or 0 when it is no valid sequence.
size_t Utf8Length(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  size_t length = lead < 0x80   ? 1
                  : lead < 0xC2 ? 0
                  : lead < 0xE0 ? 2
                  : lead < 0xF0 ? 3
                  : lead < 0xF5 ? 4
                                : 0;
  if (length <= 1 || at + length > text.size()) return length == 1 ? 1 : 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  }
  const unsigned char second = byte(at + 1);
  if (lead == 0xE0 && second < 0xA0) return 0;   // overlong
  if (lead == 0xED && second >= 0xA0) return 0;  // a surrogate
  if (lead == 0xF0 && second < 0x90) return 0;   // overlong
  if (lead == 0xF4 && second >= 0x90) return 0;  // past U+10FFFF
  return length;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithAsciiCaseless(std::string_view text, size_t at, std::string_view word) {
  if (at + word.size() > text.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (LowerAscii(text[at + i]) != word[i]) return false;
  }
  return true;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

struct Attribute {
  size_t begin = 0;  // from the blanks before the name
  size_t end = 0;    // past the value
  std::string name;  // lower case
  std::string value;
};

}  // namespace

void AppendEscaped(std::string& out, std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const char c = text[at];
    switch (c) {
      case '&':
        out += "&amp;";
        ++at;
        continue;
      case '<':
        out += "&lt;";
        ++at;
        continue;
      case '>':
        out += "&gt;";
        ++at;
        continue;
      case '"':
        out += "&quot;";
        ++at;
        continue;
      default:
        break;
    }
    const size_t length = Utf8Length(text, at);
    if (length == 0) {
      out += kReplacement;
      ++at;
    } else if (length == 1 && static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') {
      out += kReplacement;  // a control character is no character of an HTML page
      ++at;
    } else {
      out.append(text, at, length);
      at += length;
    }
  }
}

std::string Escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendEscaped(out, text);
  return out;
}

std::string ScriptJsonString(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  out.reserve(text.size() + 2);
  for (size_t at = 0; at < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      ++at;
    } else if (c < 0x20 || c == '<' || c == '>' || c == '&') {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
      ++at;
    } else {
      const size_t length = Utf8Length(text, at);
      if (length == 0) {
        out += "\\ufffd";
        ++at;
      } else if (length == 3 && text.compare(at, 3, "\xE2\x80\xA8") == 0) {
        out += "\\u2028";  // line separators end a line in older script parsers
        at += 3;
      } else if (length == 3 && text.compare(at, 3, "\xE2\x80\xA9") == 0) {
        out += "\\u2029";
        at += 3;
      } else {
        out.append(text, at, length);
        at += length;
      }
    }
  }
  out += '"';
  return out;
}

std::string Base64(std::string_view bytes) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t at = 0;
  for (; at + 3 <= bytes.size(); at += 3) {
    const uint32_t n = static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) << 16 |
                       static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
                       static_cast<unsigned char>(bytes[at + 2]);
    out += kAlphabet[n >> 18];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  if (const size_t left = bytes.size() - at; left > 0) {
    uint32_t n = static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) << 16;
    if (left == 2) n |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
    out += kAlphabet[n >> 18];
    out += kAlphabet[(n >> 12) & 63];
    out += left == 2 ? kAlphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string WithoutPasswordValues(std::string_view markup) {
  std::string out;
  out.reserve(markup.size());
  size_t at = 0;
  while (at < markup.size()) {
    const size_t open = markup.find('<', at);
    if (open == std::string_view::npos) break;
    out.append(markup, at, open - at);
    at = open;
    if (markup.compare(at, 4, "<!--") == 0) {
      const size_t close = markup.find("-->", at + 4);
      const size_t end = close == std::string_view::npos ? markup.size() : close + 3;
      out.append(markup, at, end - at);
      at = end;
      continue;
    }
    // A start tag: its name, then its attributes as the serializer writes them (name="value",
    // with & and " escaped inside; a parsed page's tag may also hold unquoted or single-quoted
    // values, read the same way).
    size_t cursor = at + 1;
    size_t name_end = cursor;
    while (name_end < markup.size() && !IsSpace(markup[name_end]) && markup[name_end] != '>' &&
           markup[name_end] != '/')
      ++name_end;
    std::string name;
    for (size_t i = cursor; i < name_end; ++i) name += LowerAscii(markup[i]);
    cursor = name_end;
    if (name.empty() || name[0] == '!' || name[0] == '?') {
      // An end tag, a doctype or a bogus comment: nothing of it is a value.
      const size_t close = markup.find('>', at);
      const size_t end = close == std::string_view::npos ? markup.size() : close + 1;
      out.append(markup, at, end - at);
      at = end;
      continue;
    }
    bool is_password = false;
    std::vector<std::pair<size_t, size_t>> values;  // the value attributes' places
    while (cursor < markup.size() && markup[cursor] != '>') {
      Attribute attribute;
      attribute.begin = cursor;
      while (cursor < markup.size() && (IsSpace(markup[cursor]) || markup[cursor] == '/')) ++cursor;
      size_t attribute_name = cursor;
      while (cursor < markup.size() && !IsSpace(markup[cursor]) && markup[cursor] != '>' &&
             markup[cursor] != '=' && !(markup[cursor] == '/' && cursor > attribute_name))
        ++cursor;
      for (size_t i = attribute_name; i < cursor; ++i) attribute.name += LowerAscii(markup[i]);
      if (cursor < markup.size() && markup[cursor] == '=') {
        ++cursor;
        const char quote = cursor < markup.size() ? markup[cursor] : '\0';
        if (quote == '"' || quote == '\'') {
          const size_t close = markup.find(quote, cursor + 1);
          const size_t end = close == std::string_view::npos ? markup.size() : close;
          attribute.value = std::string(markup.substr(cursor + 1, end - cursor - 1));
          cursor = end == markup.size() ? end : end + 1;
        } else {
          const size_t start = cursor;
          while (cursor < markup.size() && !IsSpace(markup[cursor]) && markup[cursor] != '>')
            ++cursor;
          attribute.value = std::string(markup.substr(start, cursor - start));
        }
      }
      attribute.end = cursor;
      if (attribute.name == "type") {
        std::string type;
        for (char c : attribute.value) type += LowerAscii(c);
        while (!type.empty() && IsSpace(type.back())) type.pop_back();
        while (!type.empty() && IsSpace(type.front())) type.erase(type.begin());
        is_password = type == "password";
      }
      if (attribute.name == "value" && name == "input")
        values.emplace_back(attribute.begin, attribute.end);
      if (cursor == attribute.begin) ++cursor;  // nothing read: never stand still
    }
    const size_t tag_end = cursor < markup.size() ? cursor + 1 : markup.size();
    size_t copied = at;
    if (is_password) {
      for (const auto& [begin, end] : values) {
        out.append(markup, copied, begin - copied);
        copied = end;
      }
    }
    out.append(markup, copied, tag_end - copied);
    at = tag_end;
    // Raw text: what follows up to the element's end tag is no markup.
    if (name == "script" || name == "style" || name == "textarea" || name == "title" ||
        name == "xmp" || name == "iframe" || name == "noembed" || name == "noframes" ||
        name == "plaintext") {
      const std::string end_tag = "</" + name;
      size_t close = at;
      while (true) {
        close = markup.find("</", close);
        if (close == std::string_view::npos || StartsWithAsciiCaseless(markup, close, end_tag))
          break;
        close += 2;
      }
      const size_t end = close == std::string_view::npos ? markup.size() : close;
      out.append(markup, at, end - at);
      at = end;
    }
  }
  if (at < markup.size()) out.append(markup, at, markup.size() - at);
  return out;
}

}  // namespace larkspur_report

/*
 * Changes the case of UTF-8 text by decoding it to code points, mapping each one and encoding the
 * result. The simple mappings turn one code point into one other and share three tables, searched
 * by capital or by small letter. The full mappings handle the special cases first, some of which
 * give several code points, and fall back on the simple ones. `previous` is the only state carried
 * from one call to the next, so pieces of text must come in reading order for word starts and
 * final sigmas to be right. Math italic is worked out separately, by arithmetic on the code point.
 */
#include "web/css/text_transform.h"

#include <vector>

#include "web/css/computed_style.h"
#include "web/infra/utf.h"

namespace web::css {
namespace {

// One range of letters where upper and lower case alternate: the even (or odd) code points are
// the capitals, the next one each time its small letter.
struct AlternatingRange {
  char32_t first, last;
  bool even_upper;
};
constexpr AlternatingRange kAlternating[] = {
    {0x0100, 0x012F, true},  {0x0132, 0x0137, true},  {0x0139, 0x0148, false},
    {0x014A, 0x0177, true},  {0x0179, 0x017E, false}, {0x01A0, 0x01A5, true},
    {0x01CD, 0x01DC, false}, {0x01DE, 0x01EF, true},  {0x01F8, 0x021F, true},
    {0x0222, 0x0233, true},  {0x0246, 0x024F, true},  {0x03D8, 0x03EF, true},
    {0x0460, 0x0481, true},  {0x048A, 0x04BF, true},  {0x04C1, 0x04CE, false},
    {0x04D0, 0x052F, true},  {0x1E00, 0x1E95, true},  {0x1EA0, 0x1EFF, true},
};

// Ranges whose small letters sit at a fixed distance above their capitals.
struct OffsetRange {
  char32_t first_upper, last_upper;
  char32_t delta;
};
// The splits leave out code points that are no letters of the run: U+00D7 and U+00F7 are signs
// among the Latin letters, and U+03A2 is unassigned. The last split also keeps final sigma,
// U+03C2, from being mapped to U+03A2; SimpleUpper's switch takes it to U+03A3.
constexpr OffsetRange kOffset[] = {
    {'A', 'Z', 0x20},       {0x00C0, 0x00D6, 0x20}, {0x00D8, 0x00DE, 0x20}, {0x0391, 0x03A1, 0x20},
    {0x03A3, 0x03AB, 0x20}, {0x0388, 0x038A, 0x25}, {0x038E, 0x038F, 0x3F}, {0x0410, 0x042F, 0x20},
    {0x0400, 0x040F, 0x50}, {0x0531, 0x0556, 0x30}, {0x2160, 0x216F, 0x10}, {0x24B6, 0x24CF, 0x1A},
    {0xFF21, 0xFF3A, 0x20},
};

struct Pair {
  char32_t upper, lower;
};
// Letters that fit neither table. For example, ÿ (U+00FF) has its capital above it, at U+0178.
constexpr Pair kPairs[] = {
    {0x0178, 0x00FF}, {0x0386, 0x03AC}, {0x038C, 0x03CC},
    {0x04C0, 0x04CF}, {0x01AF, 0x01B0}, {0x1E9E, 0x00DF},
};

char32_t SimpleUpper(char32_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z' ? c - 0x20 : c;
  // The table is stored by capital, so the bounds are shifted by the delta to test for a small
  // letter: U+0430 lies in U+0410..U+042F plus 0x20 and gives U+0410.
  for (const OffsetRange& r : kOffset)
    if (c >= r.first_upper + r.delta && c <= r.last_upper + r.delta) return c - r.delta;
  for (const AlternatingRange& r : kAlternating) {
    if (c < r.first || c > r.last) continue;
    bool is_upper = r.even_upper ? (c - r.first) % 2 == 0 : (c - r.first) % 2 == 1;
    return is_upper ? c : c - 1;
  }
  // The U+1E9E pair works downwards only: ß has no single-character capital here and stays as it
  // is, leaving FullUpper to write "SS".
  for (const Pair& p : kPairs)
    if (c == p.lower && p.upper != 0x1E9E) return p.upper;
  switch (c) {
    case 0x00B5:
      return 0x039C;  // micro sign
    case 0x0131:
      return 'I';  // dotless i
    case 0x017F:
      return 'S';  // long s
    case 0x03C2:
      return 0x03A3;  // final sigma
    // The digraphs come in threes (capital, title form, small), so neither alternation nor a fixed
    // distance describes them.
    case 0x01C5:
    case 0x01C6:
      return 0x01C4;
    case 0x01C8:
    case 0x01C9:
      return 0x01C7;
    case 0x01CB:
    case 0x01CC:
      return 0x01CA;
    case 0x01F2:
    case 0x01F3:
      return 0x01F1;
    default:
      return c;
  }
}

char32_t SimpleLower(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
  for (const OffsetRange& r : kOffset)
    if (c >= r.first_upper && c <= r.last_upper) return c + r.delta;
  for (const AlternatingRange& r : kAlternating) {
    if (c < r.first || c > r.last) continue;
    bool is_upper = r.even_upper ? (c - r.first) % 2 == 0 : (c - r.first) % 2 == 1;
    return is_upper ? c + 1 : c;
  }
  for (const Pair& p : kPairs)
    if (c == p.upper) return p.lower;
  switch (c) {
    case 0x0130:
      return 'i';
    case 0x01C4:
    case 0x01C5:
      return 0x01C6;
    case 0x01C7:
    case 0x01C8:
      return 0x01C9;
    case 0x01CA:
    case 0x01CB:
      return 0x01CC;
    case 0x01F1:
    case 0x01F2:
      return 0x01F3;
    default:
      return c;
  }
}

// The simple titlecase mapping: the capital, but for the digraphs' title forms.
char32_t SimpleTitle(char32_t c) {
  switch (c) {
    case 0x01C4:
    case 0x01C5:
    case 0x01C6:
      return 0x01C5;
    case 0x01C7:
    case 0x01C8:
    case 0x01C9:
      return 0x01C8;
    case 0x01CA:
    case 0x01CB:
    case 0x01CC:
      return 0x01CB;
    case 0x01F1:
    case 0x01F2:
    case 0x01F3:
      return 0x01F2;
    case 0x00DF:
    case 0x0149:
      return c;  // no single-character title form
    default:
      return SimpleUpper(c);
  }
}

// ß needs its own test because both simple mappings return it unchanged.
bool IsCased(char32_t c) { return SimpleUpper(c) != c || SimpleLower(c) != c || c == 0xDF; }

// https://unicode.org/reports/tr29/, roughly: what continues a word for capitalize.
bool IsWordCharacter(char32_t c) {
  if (c < 0x80) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '\'';
  }
  // Must come before the range test below, since U+2019 lies in U+2000..U+2BFF and would otherwise
  // end the word in "don’t".
  if (c == 0x2019) return true;  // right single quotation mark, an apostrophe
  if (c < 0xC0 || c == 0xD7 || c == 0xF7) return false;
  if ((c >= 0x2000 && c <= 0x2BFF) || (c >= 0x3000 && c <= 0x303F) ||
      (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF20))
    return false;
  // Whatever is not ruled out above counts as part of a word, letters of scripts without case
  // included.
  return true;
}

// Appends rather than returns, because one code point can become up to three: U+FB03 gives "FFI".
void FullUpper(char32_t c, bool turkic, std::u32string& out) {
  if (turkic && c == 'i') {
    out += 0x0130;
    return;
  }
  switch (c) {
    case 0x00DF:
      out += U"SS";
      return;
    case 0x0149:
      out += U"\u02BCN";
      return;
    case 0x01F0:
      out += U"J\u030C";
      return;
    case 0x0390:
      out += U"\u0399\u0308\u0301";
      return;
    case 0x03B0:
      out += U"\u03A5\u0308\u0301";
      return;
    case 0x0587:
      out += U"\u0535\u0552";
      return;
    case 0xFB00:
      out += U"FF";
      return;
    case 0xFB01:
      out += U"FI";
      return;
    case 0xFB02:
      out += U"FL";
      return;
    case 0xFB03:
      out += U"FFI";
      return;
    case 0xFB04:
      out += U"FFL";
      return;
    case 0xFB05:
    case 0xFB06:
      out += U"ST";
      return;
    default:
      out += SimpleUpper(c);
  }
}

void FullLower(char32_t c, bool turkic, std::u32string& out) {
  if (turkic && c == 'I') {
    out += 0x0131;
    return;
  }
  // Outside Turkish and Azeri the dot is kept as a combining U+0307 after the i, so one code point
  // becomes two.
  if (c == 0x0130) {
    if (turkic) {
      out += 'i';
    } else {
      out += U"i\u0307";
    }
    return;
  }
  out += SimpleLower(c);
}

// Compares the primary subtag without regard to case: "tr" and "TR-cy" match, while "tra" does
// not, as the prefix must be followed by the end or '-'.
bool IsTurkic(std::string_view language) {
  auto starts = [&](std::string_view prefix) {
    if (language.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
      if ((language[i] | 0x20) != prefix[i]) return false;
    return language.size() == prefix.size() || language[prefix.size()] == '-';
  };
  return starts("tr") || starts("az");
}

std::u32string Decode(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) out += infra::NextUtf8(text, at);
  return out;
}

std::string Encode(const std::u32string& text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) infra::AppendUtf8(c, out);
  return out;
}

}  // namespace

std::string TransformText(std::string_view text, uint8_t transform, std::string_view language,
                          char32_t& previous) {
  uint8_t case_transform = transform & text_transform::kCaseMask;
  if (case_transform == text_transform::kNone || text.empty()) {
    // Unchanged text is still walked, so that a following piece sees its real predecessor. Empty
    // text leaves `previous` alone.
    if (!text.empty()) {
      size_t at = 0;
      for (; at < text.size();) previous = infra::NextUtf8(text, at);
    }
    return std::string(text);
  }
  bool turkic = IsTurkic(language);
  std::u32string input = Decode(text);
  std::u32string out;
  out.reserve(input.size());
  for (size_t i = 0; i < input.size(); ++i) {
    char32_t c = input[i];
    switch (case_transform) {
      case text_transform::kUppercase:
        FullUpper(c, turkic, out);
        break;
      case text_transform::kLowercase:
        // Handled before FullLower, which knows no context and would give σ every time. In "ΟΣ"
        // the Σ follows a cased letter and ends the text, so it becomes ς; in "ΣΟ" at the start of
        // a word it becomes σ.
        if (c == 0x03A3) {
          // Final sigma: after a cased letter, and not before one.
          bool after_letter = i > 0 ? IsCased(input[i - 1]) : IsCased(previous);
          bool before_letter = i + 1 < input.size() && IsCased(input[i + 1]);
          out += after_letter && !before_letter ? 0x03C2 : 0x03C3;
        } else {
          FullLower(c, turkic, out);
        }
        break;
      case text_transform::kCapitalize:
        // The first letter of each word in its title form; the rest as they are.
        if (!IsWordCharacter(previous) && turkic && c == 'i') {
          out += 0x0130;
        } else {
          out += IsWordCharacter(previous) ? c : SimpleTitle(c);
        }
        break;
    }
    // Keeps the source character, not its mapping, so word and sigma tests do not depend on what
    // was written out.
    previous = c;
  }
  return Encode(out);
}

std::string MathAutoText(std::string_view text) {
  size_t at = 0;
  if (text.empty()) return std::string(text);
  char32_t c = infra::NextUtf8(text, at);
  // One decoding step must use up the whole text; "xy" stops at byte 1 of 2 and is returned as it
  // is.
  if (at != text.size()) return std::string(text);
  char32_t italic = 0;
  if (c >= 'A' && c <= 'Z') italic = 0x1D434 + (c - 'A');
  // Italic x is 0x1D44E + 23 = U+1D465. The slot for h is a hole in that Unicode block, its italic
  // being the older U+210E.
  if (c >= 'a' && c <= 'z') italic = c == 'h' ? 0x210E : 0x1D44E + (c - 'a');
  if (c == 0x0131) italic = 0x1D6A4;
  if (c == 0x0237) italic = 0x1D6A5;
  if (c >= 0x0391 && c <= 0x03A9) italic = 0x1D6E2 + (c - 0x0391);
  if (c >= 0x03B1 && c <= 0x03C9) italic = 0x1D6FC + (c - 0x03B1);
  // Symbols and letter variants fill the places around the Greek runs: U+1D6F3 is the slot that
  // unassigned U+03A2 leaves among the capitals, U+1D6FB follows italic Ω, and U+1D715 to U+1D71B
  // follow italic ω.
  switch (c) {
    case 0x03F4:
      italic = 0x1D6F3;
      break;
    case 0x2207:
      italic = 0x1D6FB;
      break;
    case 0x2202:
      italic = 0x1D715;
      break;
    case 0x03F5:
      italic = 0x1D716;
      break;
    case 0x03D1:
      italic = 0x1D717;
      break;
    case 0x03F0:
      italic = 0x1D718;
      break;
    case 0x03D5:
      italic = 0x1D719;
      break;
    case 0x03F1:
      italic = 0x1D71A;
      break;
    case 0x03D6:
      italic = 0x1D71B;
      break;
    default:
      break;
  }
  // Zero means that no mapping was found.
  if (!italic) return std::string(text);
  std::string out;
  infra::AppendUtf8(italic, out);
  return out;
}

}  // namespace web::css

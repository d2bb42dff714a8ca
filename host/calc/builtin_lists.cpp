// Value lists (values one a line) and words, and the text functions that go with them.
#include <algorithm>
#include <cstring>

#include "host/calc/builtin_support.h"
#include "host/calc/calendar.h"
#include "host/calc/unicode_text.h"

namespace larkspur_calc {
namespace {

// [first, first + count) of n values, 1-based `first`, clamped to what is there.
std::pair<size_t, size_t> Range(int64_t first, int64_t count, size_t n) {
  // Positions below 1 hold no value but still use up the count: first -1 and count 4 cover
  // positions -1, 0, 1 and 2, so count drops to 2 and first becomes 1.
  if (first < 1) {
    count += first - 1;
    first = 1;
  }
  int64_t size = static_cast<int64_t>(n);
  // This test has to come before the next line: once first is at most size, size - first + 1 is at
  // least 1. With n = 5, first 4 and count 10 the result is {3, 2}. An empty list ends here too,
  // as first is then above size.
  if (count <= 0 || first > size) return {0, 0};
  count = std::min(count, size - first + 1);
  return {static_cast<size_t>(first - 1), static_cast<size_t>(count)};
}

Value SomeValues(const std::u16string& list, int64_t first, int64_t count) {
  std::vector<std::u16string_view> values = SplitValues(list);
  auto [begin, n] = Range(first, count, values.size());
  // Range keeps begin + n within the vector, so both iterators are valid, and {0, 0} makes an
  // empty list. The views point into the list's text, which must live until the join is done.
  return TextValue(JoinValues({values.begin() + static_cast<std::ptrdiff_t>(begin),
                               values.begin() + static_cast<std::ptrdiff_t>(begin + n)}));
}

Value LeftValues(const Arguments& a, size_t) { return SomeValues(a[0].AsText(), 1, CountOf(a[1])); }

Value MiddleValues(const Arguments& a, size_t) {
  return SomeValues(a[0].AsText(), CountOf(a[1]), CountOf(a[2]));
}

Value RightValues(const Arguments& a, size_t) {
  std::u16string list = a[0].AsText();
  int64_t size = static_cast<int64_t>(SplitValues(list).size());
  // For 5 values, a count of 2 starts at 4, a count of 9 becomes 5 and starts at 1, and a count of
  // 0 or less starts at 6, which Range turns into nothing.
  int64_t count = std::clamp<int64_t>(CountOf(a[1]), 0, size);
  return SomeValues(list, size - count + 1, count);
}

// The values of the first list that the second holds, in the first list's order, ignoring case.
Value FilterValues(const Arguments& a, size_t) {
  std::u16string list = a[0].AsText();
  std::u16string filter = a[1].AsText();
  // Lowercase copies are made once, ahead of the loop, so that each value of the list needs only
  // one conversion of its own.
  std::vector<std::u16string> wanted;
  for (std::u16string_view value : SplitValues(filter)) wanted.push_back(ToLower(value));
  std::vector<std::u16string_view> kept;
  for (std::u16string_view value : SplitValues(list)) {
    // The test is made for each value by itself, so a value that the first list repeats is kept
    // each time, in its own spelling. Repeats in the filter change nothing.
    if (std::find(wanted.begin(), wanted.end(), ToLower(value)) != wanted.end()) {
      kept.push_back(value);
    }
  }
  return TextValue(JoinValues(kept));
}

// How values compare for SortValues and UniqueValues: 1 text (the default), 2 number, 3 date,
// 4 time, 5 timestamp; a value that is not of the type sorts after those that are.
struct SortKey {
  // True when the text could be read as the type asked for; number means something only then. It
  // stays false for text comparison.
  bool typed = false;
  Decimal number;
  std::u16string text;
};

SortKey KeyOf(std::u16string_view value, int64_t type) {
  SortKey key;
  // Filled for every type, because Compare falls back to it when neither of two values could be
  // read as the type.
  key.text = ToLower(value);
  std::optional<Decimal> number;
  switch (type) {
    case 2:
      number = TextToNumber(value);
      break;
    case 3:
      // The day becomes a Decimal so that types 2 to 5 can all be compared through the one number
      // field.
      if (auto day = ParseDate(value)) number = Decimal::FromInt(*day);
      break;
    case 4:
      number = ParseTime(value);
      break;
    case 5:
      number = ParseTimestamp(value);
      break;
    default:
      break;
  }
  if (number) {
    key.typed = true;
    key.number = *number;
  }
  return key;
}

int Compare(const SortKey& a, const SortKey& b, int64_t type) {
  // Both keys must have been made by KeyOf with this same type. A type outside 2 to 5 compares as
  // text.
  if (type >= 2 && type <= 5) {
    if (a.typed != b.typed) return a.typed ? -1 : 1;
    // Only the numbers count here, not the spelling: under type 2, "1" and "1.0" are equal, so
    // UniqueValues keeps just the first of them.
    if (a.typed) return Decimal::Compare(a.number, b.number);
  }
  // Compares the lowercase texts by UTF-16 code unit, so "item10" comes before "item9".
  int order = a.text.compare(b.text);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

int64_t SortType(const Arguments& a) {
  // A missing or empty type means text. The result can be negative: the sign is the sort
  // direction, which callers have to split off before they pass the type to KeyOf or Compare.
  if (a.size() < 2 || a[1].IsEmpty()) return 1;
  return CountOf(a[1]);
}

Value SortValues(const Arguments& a, size_t) {
  std::u16string list = a[0].AsText();
  int64_t type = SortType(a);
  // The sign must be read before std::abs drops it: -2 sorts as numbers, largest first.
  bool descending = type < 0;
  type = std::abs(type);
  std::vector<std::u16string_view> values = SplitValues(list);
  std::vector<std::pair<SortKey, std::u16string_view>> keyed;
  keyed.reserve(values.size());
  for (std::u16string_view value : values) keyed.emplace_back(KeyOf(value, type), value);
  // Equal values keep the list's order in both directions. The comparison has to be strict (< or
  // >, not <= or >=), as std::stable_sort requires. Descending reverses the whole order, so values
  // that are not of the type then come first.
  std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& x, const auto& y) {
    int order = Compare(x.first, y.first, type);
    return descending ? order > 0 : order < 0;
  });
  std::vector<std::u16string_view> sorted;
  for (const auto& [key, value] : keyed) sorted.push_back(value);
  return TextValue(JoinValues(sorted));
}

// The first of each group of values that compare equal, in the list's order.
Value UniqueValues(const Arguments& a, size_t) {
  std::u16string list = a[0].AsText();
  // The direction has no bearing on whether two values are equal, so only the size of the type is
  // used.
  int64_t type = std::abs(SortType(a));
  std::vector<SortKey> seen;
  std::vector<std::u16string_view> kept;
  for (std::u16string_view value : SplitValues(list)) {
    SortKey key = KeyOf(value, type);
    // Each value is compared with every key kept so far, so the work grows with the square of the
    // number of distinct values.
    bool repeated = std::any_of(seen.begin(), seen.end(), [&](const SortKey& other) {
      return Compare(key, other, type) == 0;
    });
    if (repeated) continue;
    seen.push_back(std::move(key));
    kept.push_back(value);
  }
  return TextValue(JoinValues(kept));
}

// Words: runs of letters and digits; a period, comma or apostrophe between two of them joins
// them ("3.14", "don't").
bool IsWordCharacter(std::u16string_view text, size_t i) {
  // Looks at single UTF-16 units. Both halves of a surrogate pair lie above 0x2FF and outside the
  // separator ranges below, so a character beyond U+FFFF counts as part of a word.
  char16_t c = text[i];
  if (IsLetterOrDigit(c)) return true;
  // Letters of other scripts; the general and CJK punctuation and the symbols separate.
  if (c > 0x2FF) return !(c >= 0x2000 && c <= 0x2BFF) && !(c >= 0x3000 && c <= 0x303F);
  // The bounds come first because both neighbours are read. In "3.14" the period stands between 3
  // and 1 and joins them; in "end." nothing follows it, so it separates.
  if ((c == u'.' || c == u',' || c == u'\'') && i > 0 && i + 1 < text.size()) {
    return IsLetterOrDigit(text[i - 1]) && IsLetterOrDigit(text[i + 1]);
  }
  return false;
}

// Each word as [begin, end) of the text.
std::vector<std::pair<size_t, size_t>> Words(std::u16string_view text) {
  std::vector<std::pair<size_t, size_t>> words;
  size_t i = 0;
  while (i < text.size()) {
    if (!IsWordCharacter(text, i)) {
      ++i;
      continue;
    }
    // The character at i is known to belong to a word, so the loop below moves at least one place
    // and no range is empty. "a, b" gives [0, 1) and [3, 4).
    size_t begin = i;
    while (i < text.size() && IsWordCharacter(text, i)) ++i;
    words.emplace_back(begin, i);
  }
  return words;
}

// The text from the first word asked for to the end of the last one.
Value SomeWords(const std::u16string& text, int64_t first, int64_t count) {
  auto words = Words(text);
  auto [begin, n] = Range(first, count, words.size());
  // Must come before the lookups: with n at 0, begin + n - 1 would wrap around and index far
  // outside words.
  if (n == 0) return Value();
  size_t from = words[begin].first;
  size_t to = words[begin + n - 1].second;
  // What stands between the words is kept as written: the first two words of "one, two; three" are
  // "one, two".
  return TextValue(text.substr(from, to - from));
}

Value LeftWords(const Arguments& a, size_t) { return SomeWords(a[0].AsText(), 1, CountOf(a[1])); }

Value MiddleWords(const Arguments& a, size_t) {
  return SomeWords(a[0].AsText(), CountOf(a[1]), CountOf(a[2]));
}

Value RightWords(const Arguments& a, size_t) {
  std::u16string text = a[0].AsText();
  int64_t size = static_cast<int64_t>(Words(text).size());
  // Clamped as in RightValues, so that asking for more words than there are gives them all.
  int64_t count = std::clamp<int64_t>(CountOf(a[1]), 0, size);
  return SomeWords(text, size - count + 1, count);
}

Value WordCount(const Arguments& a, size_t) {
  return IntegerValue(static_cast<int64_t>(Words(a[0].AsText()).size()));
}

// Replace ( text ; start ; numberOfCharacters ; replacementText )
Value Replace(const Arguments& a, size_t offset) {
  std::u16string text = a[0].AsText();
  // A start below 1 counts as 1 and, unlike in Range, does not shorten the count.
  int64_t start = std::max<int64_t>(CountOf(a[1]), 1);
  int64_t count = std::max<int64_t>(CountOf(a[2]), 0);
  // Keeping at within the text stops the subtraction below from wrapping and text.replace from
  // throwing. In "abcdef", start 3 and count 2 replace "cd"; start 10 gives at 6 and n 0, so the
  // replacement is appended.
  size_t at = static_cast<size_t>(std::min<int64_t>(start - 1, static_cast<int64_t>(text.size())));
  size_t n = static_cast<size_t>(std::min<int64_t>(count, static_cast<int64_t>(text.size() - at)));
  text.replace(at, n, a[3].AsText());
  CheckTextSize(text, offset);
  return TextValue(std::move(text));
}

// Texts here carry no styles: the text is already plain.
Value TextFormatRemove(const Arguments& a, size_t) { return TextValue(a[0].AsText()); }

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The text's UTF-8 bytes in hexadecimal.
Value HexEncode(const Arguments& a, size_t offset) {
  std::string bytes = Utf16ToUtf8(a[0].AsText());
  std::u16string out;
  out.reserve(bytes.size() * 2);
  // The byte must be unsigned: a signed one from 0x80 up would be negative and index outside
  // kHexDigits.
  for (unsigned char byte : bytes) {
    out.push_back(static_cast<char16_t>(kHexDigits[byte >> 4]));
    out.push_back(static_cast<char16_t>(kHexDigits[byte & 15]));
  }
  CheckTextSize(out, offset);
  return TextValue(std::move(out));
}

// Gives 0 to 15 for a digit of either case, and -1 for any other character.
int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// "?" for a text that is no even run of hexadecimal digits.
Value HexDecode(const Arguments& a, size_t) {
  std::u16string text = a[0].AsText();
  // An even length guarantees that text[i + 1] exists in the loop.
  if (text.size() % 2 != 0) return TextValue(u"?");
  std::string bytes;
  for (size_t i = 0; i < text.size(); i += 2) {
    int high = HexDigit(text[i]);
    int low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0) return TextValue(u"?");
    bytes.push_back(static_cast<char>(high * 16 + low));
  }
  return TextValue(Utf8ToUtf16(bytes));
}

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// RFC 4648 base64 of the text's UTF-8 bytes, without line breaks.
Value Base64Encode(const Arguments& a, size_t offset) {
  std::string bytes = Utf16ToUtf8(a[0].AsText());
  std::u16string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // Packs three bytes into 24 bits, read back as four 6-bit indexes; missing bytes count as
    // zero. "Hi" is 48 69, the group 0x486900, the indexes 18, 6 and 36, and so "SGk=".
    uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 2]);
    out.push_back(static_cast<char16_t>(kBase64[(group >> 18) & 63]));
    out.push_back(static_cast<char16_t>(kBase64[(group >> 12) & 63]));
    out.push_back(i + 1 < bytes.size() ? static_cast<char16_t>(kBase64[(group >> 6) & 63]) : u'=');
    out.push_back(i + 2 < bytes.size() ? static_cast<char16_t>(kBase64[group & 63]) : u'=');
  }
  CheckTextSize(out, offset);
  return TextValue(std::move(out));
}

// Line breaks and blanks are skipped; "?" for anything else that is no base64.
Value Base64Decode(const Arguments& a, size_t) {
  std::u16string text = a[0].AsText();
  std::string bytes;
  uint32_t group = 0;
  int bits = 0;
  bool padding = false;
  for (char16_t c : text) {
    if (c == u'\n' || c == u'\r' || c == u' ') continue;
    if (c == u'=') {
      padding = true;
      continue;
    }
    // Without the c < 128 test the cast could turn a character such as U+0141 into "A".
    const char* found = c < 128 ? std::strchr(kBase64, static_cast<char>(c)) : nullptr;
    // std::strchr also finds the terminating zero, so c == 0 has to be refused separately. After a
    // "=" only blanks, line breaks and more "=" may follow.
    if (found == nullptr || c == 0 || padding) return TextValue(u"?");
    group = (group << 6) | static_cast<uint32_t>(found - kBase64);
    bits += 6;
    // At most 12 bits are pending here, so older bits shifted out of group do no harm. Bits left
    // over at the end are dropped: "SGk" and "SGk=" both give "Hi".
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<char>((group >> bits) & 0xFF));
    }
  }
  return TextValue(Utf8ToUtf16(bytes));
}

// Percent-encoding of the UTF-8 bytes, all but the unreserved characters of RFC 3986.
Value GetAsURLEncoded(const Arguments& a, size_t offset) {
  std::string bytes = Utf16ToUtf8(a[0].AsText());
  std::u16string out;
  for (unsigned char byte : bytes) {
    // Works byte by byte, so a character outside ASCII becomes several escapes: "é" gives
    // "%C3%A9".
    bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                      (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                      byte == '~';
    if (unreserved) {
      out.push_back(byte);
      continue;
    }
    out.push_back(u'%');
    out.push_back(static_cast<char16_t>(kHexDigits[byte >> 4]));
    out.push_back(static_cast<char16_t>(kHexDigits[byte & 15]));
  }
  CheckTextSize(out, offset);
  return TextValue(std::move(out));
}

constexpr FunctionForm kEager = FunctionForm::kEager;

// The two numbers are the fewest and most arguments. The functions index a[] up to the fewest
// without a check, so lowering one here needs a size test in the function, as SortType has.
const BuiltinFunction kListFunctions[] = {
    {"Base64Decode", 1, 2, kEager, Base64Decode,
     "Base64Decode ( text { ; fileNameWithExtension } )"},
    {"Base64Encode", 1, 1, kEager, Base64Encode, "Base64Encode ( data )"},
    {"FilterValues", 2, 2, kEager, FilterValues, "FilterValues ( textToFilter ; filterValues )"},
    {"GetAsURLEncoded", 1, 1, kEager, GetAsURLEncoded, "GetAsURLEncoded ( text )"},
    {"HexDecode", 1, 2, kEager, HexDecode, "HexDecode ( text { ; fileNameWithExtension } )"},
    {"HexEncode", 1, 1, kEager, HexEncode, "HexEncode ( data )"},
    {"LeftValues", 2, 2, kEager, LeftValues, "LeftValues ( text ; numberOfValues )"},
    {"LeftWords", 2, 2, kEager, LeftWords, "LeftWords ( text ; numberOfWords )"},
    {"MiddleValues", 3, 3, kEager, MiddleValues,
     "MiddleValues ( text ; startingValue ; numberOfValues )"},
    {"MiddleWords", 3, 3, kEager, MiddleWords,
     "MiddleWords ( text ; startingWord ; numberOfWords )"},
    {"Replace", 4, 4, kEager, Replace,
     "Replace ( text ; startCharacter ; numberOfCharacters ; replacementText )"},
    {"RightValues", 2, 2, kEager, RightValues, "RightValues ( text ; numberOfValues )"},
    {"RightWords", 2, 2, kEager, RightWords, "RightWords ( text ; numberOfWords )"},
    {"SortValues", 1, 3, kEager, SortValues, "SortValues ( values { ; datatype ; locale } )"},
    {"TextFormatRemove", 1, 1, kEager, TextFormatRemove, "TextFormatRemove ( text )"},
    {"UniqueValues", 1, 3, kEager, UniqueValues, "UniqueValues ( values { ; datatype ; locale } )"},
    {"WordCount", 1, 1, kEager, WordCount, "WordCount ( text )"},
};

}  // namespace

std::span<const BuiltinFunction> ListFunctions() { return kListFunctions; }

}  // namespace larkspur_calc

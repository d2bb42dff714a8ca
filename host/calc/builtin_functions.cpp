/*
 * Implements the general text and number functions of the calculation language, and finds
 * functions by name across this table and those of the other groups. An eager function gets its
 * evaluated arguments in a vector and returns a new Value; it shares no state with the others and
 * throws CalcError with the caller's offset when it cannot go on. Entries with a null apply
 * pointer stand for forms the engine evaluates itself, so callers must look at the form before
 * calling. The name map is built on the first lookup and not changed afterwards. Text positions
 * and lengths are in UTF-16 units.
 */
#include "host/calc/builtin_functions.h"

#include <algorithm>
#include <array>
#include <limits>
#include <unordered_map>

#include "host/calc/builtin_support.h"
#include "host/calc/unicode_text.h"

namespace larkspur_calc {

// Gives views into the caller's text, which must outlive them. Empty values between line ends
// count, but a line end at the very end opens no further value: "a", two line ends and "b" give
// three values, "a" with one line end gives one, and an empty list gives none.
std::vector<std::u16string_view> SplitValues(std::u16string_view list) {
  std::vector<std::u16string_view> values;
  size_t start = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] != u'\n' && list[i] != u'\r') continue;
    values.push_back(list.substr(start, i - start));
    // Takes a carriage return and line feed as one line end; without the skip they would leave an
    // empty value between them.
    if (list[i] == u'\r' && i + 1 < list.size() && list[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < list.size()) values.push_back(list.substr(start));
  return values;
}

// Ends every value with a line feed, the last one too, so SplitValues gives the same values back,
// even a last empty one, as long as none holds a line end itself.
std::u16string JoinValues(const std::vector<std::u16string_view>& values) {
  std::u16string out;
  for (std::u16string_view value : values) {
    out += value;
    out.push_back(u'\n');
  }
  return out;
}

namespace {

int64_t Count(const Value& value) { return CountOf(value); }

// Clamps before narrowing, so a huge count cannot wrap into some other int. The limit is converted
// to int64_t before it is negated, which keeps the lower bound negative whatever type the constant
// has.
int Places(const Value& value) {
  return static_cast<int>(
      std::clamp<int64_t>(Count(value), -int64_t{kMaxNumberDigits}, int64_t{kMaxNumberDigits}));
}

Value Text(std::u16string text) { return Value::Text(std::move(text)); }
Value Number(Decimal number) { return Value::Number(std::move(number)); }
Value Integer(int64_t number) { return Value::Number(Decimal::FromInt(number)); }

Value Length(const Arguments& a, size_t) {
  return Integer(static_cast<int64_t>(a[0].AsText().size()));
}

// The clamp makes a negative count give an empty text and a count past the end the whole text:
// Left ( "abc" ; 9 ) is "abc".
Value Left(const Arguments& a, size_t) {
  std::u16string text = a[0].AsText();
  int64_t n = std::clamp<int64_t>(Count(a[1]), 0, static_cast<int64_t>(text.size()));
  return Text(text.substr(0, static_cast<size_t>(n)));
}

Value Right(const Arguments& a, size_t) {
  std::u16string text = a[0].AsText();
  // Beyond bounding the count, this keeps the unsigned subtraction below from wrapping when more
  // characters are asked for than there are.
  int64_t n = std::clamp<int64_t>(Count(a[1]), 0, static_cast<int64_t>(text.size()));
  return Text(text.substr(text.size() - static_cast<size_t>(n)));
}

Value Middle(const Arguments& a, size_t) {
  std::u16string text = a[0].AsText();
  int64_t start = Count(a[1]);
  int64_t n = Count(a[2]);
  if (start < 1) {  // characters before the first one are not there
    // Places before the first character use up the count: Middle ( "abcd" ; -1 ; 4 ) becomes n = 4
    // - 2 = 2 from place 1, which is "ab".
    n += start - 1;
    start = 1;
  }
  int64_t size = static_cast<int64_t>(text.size());
  // Must come before the cap below: with start inside the text, size - start + 1 is at least 1 and
  // substr cannot be given a place past the end.
  if (n <= 0 || start > size) return Text(u"");
  n = std::min(n, size - start + 1);
  return Text(text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(n)));
}

// Position ( text ; search ; start ; occurrence ): case-insensitive; a negative occurrence
// counts backwards from start.
Value Position(const Arguments& a, size_t) {
  std::u16string text = ToLower(a[0].AsText());
  std::u16string search = ToLower(a[1].AsText());
  int64_t start = Count(a[2]);
  int64_t occurrence = Count(a[3]);
  int64_t size = static_cast<int64_t>(text.size());
  // An empty search would match everywhere, so it counts as not found. The length test keeps
  // `last` from being negative.
  if (search.empty() || occurrence == 0 || text.size() < search.size()) return Integer(0);
  int64_t last = size - static_cast<int64_t>(search.size());  // last 0-based start possible
  if (occurrence > 0) {
    // A start below 1 counts as 1, then becomes 0-based for find.
    int64_t at = std::max<int64_t>(start, 1) - 1;
    while (at <= last) {
      size_t found = text.find(search, static_cast<size_t>(at));
      if (found == std::u16string::npos) break;
      if (--occurrence == 0) return Integer(static_cast<int64_t>(found) + 1);
      // Moves one unit past the start of the match, not past its end, so overlapping matches
      // count: the second "aa" in "aaa" is at position 2.
      at = static_cast<int64_t>(found) + 1;
    }
    return Integer(0);
  }
  // rfind takes the last match that begins at or before `at`, so one beginning exactly at start
  // counts. In "abcabc", "abc" from 4 with occurrence -1 is at 4, and with -2 at 1. A start below
  // 1 leaves nothing to search and gives 0.
  int64_t at = std::min<int64_t>(start - 1, last);
  while (at >= 0) {
    size_t found = text.rfind(search, static_cast<size_t>(at));
    if (found == std::u16string::npos) break;
    if (++occurrence == 0) return Integer(static_cast<int64_t>(found) + 1);
    // After a match at 0 this becomes -1 and ends the loop, which is why `at` is signed; as a
    // size_t it would wrap and search the whole text again.
    at = static_cast<int64_t>(found) - 1;
  }
  return Integer(0);
}

// Occurrences may overlap: "aaa" holds "aa" twice.
Value PatternCount(const Arguments& a, size_t) {
  std::u16string text = ToLower(a[0].AsText());
  std::u16string search = ToLower(a[1].AsText());
  // An empty search would match at each place and after the last one, making 4 in "abc".
  if (search.empty()) return Integer(0);
  int64_t count = 0;
  for (size_t at = text.find(search); at != std::u16string::npos; at = text.find(search, at + 1)) {
    ++count;
  }
  return Integer(count);
}

// Substitute ( text ; search ; replace ) or ( text ; [ search1 ; replace1 ] ; … ): each pair in
// turn, on the text the pairs before it left, with case.
Value Substitute(const Arguments& a, size_t offset) {
  std::u16string text = a[0].AsText();
  // Bracketed pairs arrive as one flat run of arguments after the text. With "a" to "b" and then
  // "b" to "c", "ab" first becomes "bb" and then "cc".
  for (size_t pair = 1; pair + 1 < a.size(); pair += 2) {
    std::u16string search = a[pair].AsText();
    std::u16string replacement = a[pair + 1].AsText();
    // An empty search matches without moving start on, so the loop below would make no progress.
    if (search.empty()) continue;
    std::u16string out;
    size_t start = 0;
    // Searches the old text and never the output, so a replacement that holds the search text is
    // not replaced again: "a" to "aa" comes to an end.
    for (size_t at = text.find(search); at != std::u16string::npos; at = text.find(search, start)) {
      out.append(text, start, at - start);
      out += replacement;
      start = at + search.size();
      // Tested at each match, so a long replacement with many matches stops early instead of
      // filling memory first.
      if (out.size() > kMaxTextUnits) throw CalcError(kErrorCalculation, "text too long", offset);
    }
    out.append(text, start);
    text = std::move(out);
  }
  return Text(std::move(text));
}

// The non-empty values, one a line.
Value List(const Arguments& a, size_t offset) {
  std::u16string out;
  for (const Value& value : a) {
    std::u16string text = value.AsText();
    if (text.empty()) continue;
    if (!out.empty()) out.push_back(u'\n');
    out += text;
    if (out.size() > kMaxTextUnits) throw CalcError(kErrorCalculation, "text too long", offset);
  }
  return Text(std::move(out));
}

Value Floor(const Arguments& a, size_t) { return Number(a[0].AsNumber().Floor()); }
Value Ceiling(const Arguments& a, size_t) {
  // The negated floor of the negated number: 2.1 becomes -2.1, then -3, then 3; -2.1 ends as -2.
  return Number(a[0].AsNumber().Negated().Floor().Negated());
}

Value Trim(const Arguments& a, size_t) {
  std::u16string text = a[0].AsText();
  // Only the plain space is cut; tabs and line ends stay.
  size_t first = text.find_first_not_of(u' ');
  if (first == std::u16string::npos) return Text(u"");
  size_t last = text.find_last_not_of(u' ');
  return Text(text.substr(first, last - first + 1));
}

Value Upper(const Arguments& a, size_t) { return Text(ToUpper(a[0].AsText())); }
Value Lower(const Arguments& a, size_t) { return Text(ToLower(a[0].AsText())); }

// The first letter of each word upper case, the others lower case.
Value Proper(const Arguments& a, size_t) {
  std::u16string text = a[0].AsText();
  bool word_start = true;
  for (char16_t& c : text) {
    bool letter = IsLetterOrDigit(c);
    c = word_start ? UpperCase(c) : LowerCase(c);
    // An apostrophe does not start a new word, so "don't" becomes "Don't" and not "Don'T". Digits
    // count as part of a word, which keeps "3rd" as it is.
    word_start = !letter && c != u'\'';
  }
  return Text(std::move(text));
}

// Goes through the text, not the filter, so order and repeats stay: Filter ( "555-1234" ;
// "0123456789" ) is "5551234". An empty filter keeps nothing.
Value Filter(const Arguments& a, size_t) {
  std::u16string text = a[0].AsText();
  std::u16string keep = a[1].AsText();
  std::u16string out;
  for (char16_t c : text) {
    if (keep.find(c) != std::u16string::npos) out.push_back(c);
  }
  return Text(std::move(out));
}

Value GetAsText(const Arguments& a, size_t) { return Text(a[0].AsText()); }

// A number stays itself; a text with no digit gives an empty value.
Value GetAsNumber(const Arguments& a, size_t) {
  // Makes a new plain number, so a date, time or timestamp loses its kind: the date 1/1/0001 gives
  // 1.
  if (a[0].is_numeric()) return Number(a[0].number());
  if (auto number = TextToNumber(a[0].text())) return Number(*number);
  return Text(u"");
}

Value GetValue(const Arguments& a, size_t) {
  // The list needs a name of its own, because the values are views into it until the chosen one is
  // copied out.
  std::u16string list = a[0].AsText();
  std::vector<std::u16string_view> values = SplitValues(list);
  int64_t n = Count(a[1]);
  // Values count from 1; any other number outside the list gives an empty text, not an error.
  if (n < 1 || n > static_cast<int64_t>(values.size())) return Text(u"");
  return Text(std::u16string(values[static_cast<size_t>(n - 1)]));
}

Value ValueCount(const Arguments& a, size_t) {
  std::u16string list = a[0].AsText();
  return Integer(static_cast<int64_t>(SplitValues(list).size()));
}

// The text as a text literal of the language: in quotation marks, with \" and \\ and ¶.
Value Quote(const Arguments& a, size_t) {
  std::u16string out = u"\"";
  for (char16_t c : a[0].AsText()) {
    if (c == u'"' || c == u'\\') {
      out.push_back(u'\\');
      out.push_back(c);
    } else if (c == u'\n') {
      // A line feed becomes a bare ¶, so a ¶ that was in the text gets a backslash below;
      // otherwise the two could not be told apart when the literal is read.
      out.push_back(u'\u00B6');
    } else if (c == u'\u00B6') {
      out += u"\\\u00B6";
    } else {
      out.push_back(c);
    }
  }
  out.push_back(u'"');
  return Text(std::move(out));
}

// Code points in groups of five decimal digits, the first character in the lowest group:
// Code ( "AB" ) is 6600065, and Char ( 6600065 ) is "AB". A character beyond U+FFFF takes two
// groups, its UTF-16 units (as Length counts it), so that Char ( Code ( text ) ) is the text.
Value Char(const Arguments& a, size_t) {
  // Sign and fraction are dropped, leaving only digits to cut into groups.
  std::string digits = a[0].AsNumber().Absolute().Truncated(0).ToString();
  std::vector<char32_t> groups;  // lowest first
  // Cuts from the end, because the highest group may have lost its leading zeros: "6600065" gives
  // "00065" for A, then "66" for B. A group has at most five digits, so stoul cannot overflow.
  for (size_t end = digits.size(); end > 0;) {
    size_t begin = end >= 5 ? end - 5 : 0;
    groups.push_back(static_cast<char32_t>(std::stoul(digits.substr(begin, end - begin))));
    end = begin;
  }
  auto is_high = [](char32_t c) { return c >= 0xD800 && c <= 0xDBFF; };
  auto is_low = [](char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; };
  std::u16string out;
  for (size_t i = 0; i < groups.size(); ++i) {
    char32_t code_point = groups[i];
    // A high unit directly followed by a low one goes out as a pair, and the increment skips the
    // second group. This works because the lowest group, the first character, comes first.
    if (is_high(code_point) && i + 1 < groups.size() && is_low(groups[i + 1])) {
      out.push_back(static_cast<char16_t>(code_point));
      out.push_back(static_cast<char16_t>(groups[++i]));
      continue;
    }
    // Zero and a half pair on its own add nothing, so Char ( 0 ) is empty, matching Code of an
    // empty text.
    if (code_point == 0 || is_high(code_point) || is_low(code_point)) continue;
    if (code_point < 0x10000) {
      out.push_back(static_cast<char16_t>(code_point));
    } else {
      // Five digits reach past U+FFFF, so a single group may also hold such a character whole. It
      // is split here into its two units: 65536 becomes D800 and DC00.
      out.push_back(static_cast<char16_t>(0xD800 + ((code_point - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((code_point - 0x10000) & 0x3FF)));
    }
  }
  return Text(std::move(out));
}

Value Code(const Arguments& a, size_t offset) {
  std::u16string text = a[0].AsText();
  std::string digits;
  // Runs from the last unit to the first, so that the first one ends in the lowest group.
  for (size_t i = text.size(); i > 0;) {
    std::string group = std::to_string(static_cast<uint32_t>(text[--i]));
    // A unit is at most 65535, five digits, so the padding length cannot go below zero. "AB" gives
    // "00066" and then "00065".
    digits += std::string(5 - group.size(), '0') + group;
    if (digits.size() > kMaxNumberDigits) {
      throw CalcError(kErrorCalculation, "number too large", offset);
    }
  }
  // An empty text has no digits to parse. Past this point the string holds nothing but digits,
  // within the limit, which the unchecked dereference below relies on.
  if (digits.empty()) return Integer(0);
  return Number(*Decimal::Parse(digits));
}

// Compares the text forms with case, so the number 1 and the text "1" are equal while "a" and "A"
// are not.
Value Exact(const Arguments& a, size_t) { return Value::Boolean(a[0].AsText() == a[1].AsText()); }
Value IsEmpty(const Arguments& a, size_t) { return Value::Boolean(a[0].AsText().empty()); }
Value Abs(const Arguments& a, size_t) { return Number(a[0].AsNumber().Absolute()); }
// Cuts toward zero: Int ( -2.5 ) is -2.
Value Int(const Arguments& a, size_t) { return Number(a[0].AsNumber().Truncated(0)); }
Value Round(const Arguments& a, size_t) { return Number(a[0].AsNumber().Rounded(Places(a[1]))); }
Value Truncate(const Arguments& a, size_t) {
  return Number(a[0].AsNumber().Truncated(Places(a[1])));
}

// The remainder takes the sign of the divisor: Mod ( -7 ; 3 ) is 2.
Value Mod(const Arguments& a, size_t offset) {
  Decimal number = a[0].AsNumber();
  Decimal divisor = a[1].AsNumber();
  auto remainder = Decimal::Modulo(number, divisor);
  if (!remainder) throw CalcError(kErrorDivisionByZero, "division by zero", offset);
  return Number(*remainder);
}

constexpr FunctionForm kEager = FunctionForm::kEager;

// The order has no effect on lookups, which go through the map. A null function goes with each
// form other than kEager; the counts bound the flat argument list, so Substitute needs at least
// the text and one pair.
const std::array kFunctions = {
    BuiltinFunction{"Abs", 1, 1, kEager, Abs, "Abs ( number )"},
    BuiltinFunction{"Case", 2, -1, FunctionForm::kCase, nullptr,
                    "Case ( test1 ; result1 { ; test2 ; result2 ; … ; defaultResult } )"},
    BuiltinFunction{"Ceiling", 1, 1, kEager, Ceiling, "Ceiling ( number )"},
    BuiltinFunction{"Char", 1, 1, kEager, Char, "Char ( number )"},
    BuiltinFunction{"Choose", 2, -1, FunctionForm::kChoose, nullptr,
                    "Choose ( test ; result0 { ; result1 ; … } )"},
    BuiltinFunction{"Code", 1, 1, kEager, Code, "Code ( text )"},
    BuiltinFunction{"Evaluate", 1, 1, FunctionForm::kEvaluate, nullptr, "Evaluate ( expression )"},
    BuiltinFunction{"Exact", 2, 2, kEager, Exact, "Exact ( originalText ; comparisonText )"},
    BuiltinFunction{"ExecuteSQL", 3, -1, FunctionForm::kExecuteSql, nullptr,
                    "ExecuteSQL ( sqlQuery ; fieldSeparator ; rowSeparator { ; arguments… } )"},
    BuiltinFunction{"Filter", 2, 2, kEager, Filter, "Filter ( textToFilter ; filterText )"},
    BuiltinFunction{"Floor", 1, 1, kEager, Floor, "Floor ( number )"},
    BuiltinFunction{"GetAsNumber", 1, 1, kEager, GetAsNumber, "GetAsNumber ( text )"},
    BuiltinFunction{"GetAsText", 1, 1, kEager, GetAsText, "GetAsText ( data )"},
    BuiltinFunction{"GetValue", 2, 2, kEager, GetValue, "GetValue ( listOfValues ; valueNumber )"},
    BuiltinFunction{"If", 2, 3, FunctionForm::kIf, nullptr,
                    "If ( test ; resultOne { ; resultTwo } )"},
    BuiltinFunction{"Int", 1, 1, kEager, Int, "Int ( number )"},
    BuiltinFunction{"IsEmpty", 1, 1, kEager, IsEmpty, "IsEmpty ( value )"},
    BuiltinFunction{"Left", 2, 2, kEager, Left, "Left ( text ; numberOfCharacters )"},
    BuiltinFunction{"Length", 1, 1, kEager, Length, "Length ( text )"},
    BuiltinFunction{"List", 1, -1, kEager, List, "List ( field1 { ; field2 ; … } )"},
    BuiltinFunction{"Lower", 1, 1, kEager, Lower, "Lower ( text )"},
    BuiltinFunction{"Middle", 3, 3, kEager, Middle,
                    "Middle ( text ; startCharacter ; numberOfCharacters )"},
    BuiltinFunction{"Mod", 2, 2, kEager, Mod, "Mod ( number ; divisor )"},
    BuiltinFunction{"PatternCount", 2, 2, kEager, PatternCount,
                    "PatternCount ( text ; searchString )"},
    BuiltinFunction{"Position", 4, 4, kEager, Position,
                    "Position ( text ; searchString ; start ; occurrence )"},
    BuiltinFunction{"Proper", 1, 1, kEager, Proper, "Proper ( text )"},
    BuiltinFunction{"Quote", 1, 1, kEager, Quote, "Quote ( text )"},
    BuiltinFunction{"Right", 2, 2, kEager, Right, "Right ( text ; numberOfCharacters )"},
    BuiltinFunction{"Round", 2, 2, kEager, Round, "Round ( number ; precision )"},
    BuiltinFunction{"Substitute", 3, -1, kEager, Substitute,
                    "Substitute ( text ; searchString ; replaceString ) or "
                    "Substitute ( text ; [ search1 ; replace1 ] { ; [ search2 ; replace2 ] … } )"},
    BuiltinFunction{"Trim", 1, 1, kEager, Trim, "Trim ( text )"},
    BuiltinFunction{"Truncate", 2, 2, kEager, Truncate, "Truncate ( number ; precision )"},
    BuiltinFunction{"Upper", 1, 1, kEager, Upper, "Upper ( text )"},
    BuiltinFunction{"ValueCount", 1, 1, kEager, ValueCount, "ValueCount ( listOfValues )"},
};

// Keep new entries in lower case: IsGetParameter compares exactly.
constexpr std::array kGetParameters = {u"currenttimestamp", u"currentdate",     u"currenttime",
                                       u"lasterror",        u"lasterrordetail", u"scriptname",
                                       u"scriptresult",     u"scriptparameter", u"foundcount",
                                       u"recordnumber",     u"totalrecordcount"};

}  // namespace

namespace {

// Every function of the language by its lower-case name.
const std::unordered_map<std::u16string, const BuiltinFunction*>& FunctionsByName() {
  // Built once, on the first call, which C++ makes sure happens only once even across threads. The
  // map is never deleted, so it can still be used while other static objects are being destroyed.
  static const auto* const table = [] {
    auto* map = new std::unordered_map<std::u16string, const BuiltinFunction*>;
    auto add = [&](std::span<const BuiltinFunction> functions) {
      for (const BuiltinFunction& function : functions) {
        // emplace keeps the first entry when a name comes twice, so the order of the add calls
        // below decides. The map points into the tables themselves, which must therefore last as
        // long as the program.
        map->emplace(ToLower(Ascii(function.name)), &function);
      }
    };
    add(kFunctions);
    add(NumberFunctions());
    add(DateFunctions());
    add(ListFunctions());
    add(JsonFunctions());
    return map;
  }();
  return *table;
}

}  // namespace

const BuiltinFunction* FindBuiltin(std::u16string_view name) {
  const auto& functions = FunctionsByName();
  auto found = functions.find(ToLower(name));
  return found == functions.end() ? nullptr : found->second;
}

std::vector<std::string> BuiltinNames() {
  // These three have their own syntax and are added by hand.
  std::vector<std::string> names = {"Let", "Get", "While"};
  // Takes the name from the entry, since the key has lost its upper case.
  for (const auto& [key, function] : FunctionsByName()) names.push_back(function->name);
  // The hash map has no useful order; sorting gives callers the same list each time.
  std::sort(names.begin(), names.end());
  return names;
}

// The key must already be in lower case: "CurrentDate" is not found, "currentdate" is.
bool IsGetParameter(std::u16string_view key) {
  for (std::u16string_view parameter : kGetParameters) {
    if (parameter == key) return true;
  }
  return false;
}

}  // namespace larkspur_calc

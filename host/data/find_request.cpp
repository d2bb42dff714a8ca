/*
 * Decides whether the text of a field meets a find criterion, and which of two fields sorts first.
 * Both work on the cell's text and not on its kind, trying it as a number, then as a date, and
 * then as text with ASCII letters lowered. MatchesCriterion tries the forms of a criterion in a
 * fixed order: whole field, comparison, range, the lone signs, a number or date, and last word by
 * word. The first form that fits decides, so that order is part of the meaning. No state is kept
 * between calls.
 */
#include "host/data/find_request.h"

#include <cstdlib>
#include <optional>
#include <vector>

namespace larkspur_data {
namespace {

// Only A to Z change. The bytes of other UTF-8 characters pass through as they are, so É and é
// stay different.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::optional<double> NumberOf(std::string_view text) {
  text = Trim(text);
  if (text.empty()) return std::nullopt;
  // strtod needs a terminated string, which a view does not promise. The whole text must be read:
  // "12a" stops at the a and is no number, while "1e5" is one.
  std::string copy(text);
  char* end = nullptr;
  double number = std::strtod(copy.c_str(), &end);
  if (end == copy.c_str() || *end != '\0') return std::nullopt;
  if (copy.find_first_of("xXnNiI") != std::string::npos) return std::nullopt;  // hex, nan, inf
  return number;
}

// Bytes of words; in a criterion also its wildcards.
bool IsWordByte(unsigned char c, bool pattern) {
  // Bytes from 0x80 up belong to UTF-8 characters beyond ASCII; counting them as word bytes keeps
  // such a word in one piece.
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80 ||
         c == '\'' || c == '.' || c == '_' || (pattern && (c == '*' || c == '@'));
}

std::vector<std::string> Words(std::string_view text, bool pattern = false) {
  std::vector<std::string> words;
  size_t i = 0;
  auto in_word = [&](size_t at) {
    return IsWordByte(static_cast<unsigned char>(text[at]), pattern);
  };
  while (i < text.size()) {
    while (i < text.size() && !in_word(i)) ++i;
    size_t begin = i;
    while (i < text.size() && in_word(i)) ++i;
    if (i > begin) {
      std::string word = Lower(text.substr(begin, i - begin));
      // A period that ends a sentence is no part of the word.
      while (!word.empty() && word.back() == '.') word.pop_back();
      if (!word.empty()) words.push_back(word);
    }
  }
  return words;
}

// * any run, @ one character (a whole UTF-8 character).
bool Wildcard(std::string_view pattern, std::string_view text) {
  if (pattern.empty()) return text.empty();
  if (pattern[0] == '*') {
    // The run may be empty or take all that is left, hence <=. For "sm*th" and "smith" the star
    // first tries nothing, then "i", after which "th" fits.
    for (size_t i = 0; i <= text.size(); ++i) {
      if (Wildcard(pattern.substr(1), text.substr(i))) return true;
    }
    return false;
  }
  if (text.empty()) return false;
  if (pattern[0] == '@') {
    size_t length = 1;
    // The later bytes of a UTF-8 character have the form 10xxxxxx. Skipping them lets @ take é,
    // two bytes, as one character.
    while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
      ++length;
    return Wildcard(pattern.substr(1), text.substr(length));
  }
  return pattern[0] == text[0] && Wildcard(pattern.substr(1), text.substr(1));
}

// A date as the language shows it ("12/31/2026", a time after it allowed), as a number that
// sorts in date order: yyyymmdd plus the time's fraction of a day.
std::optional<double> DateOf(std::string_view text) {
  text = Trim(text);
  int parts[6] = {0, 0, 0, 0, 0, 0};
  size_t part = 0;
  size_t digits = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      // Four digits at most for each part, which also keeps the sum from overflowing.
      if (++digits > 4) return std::nullopt;
      parts[part] = parts[part] * 10 + (c - '0');
      continue;
    }
    // Slashes follow the month and the day, a space the year, and colons the hour and the minute.
    // A separator without digits before it, or one after the seconds, makes the text no date.
    const char expected = part < 2 ? '/' : (part == 2 ? ' ' : ':');
    if (c != expected || digits == 0 || ++part >= 6) return std::nullopt;
    digits = 0;
  }
  // The year must be there, and an hour needs its minutes: "3/5/2026 14" is refused, "3/5/2026
  // 14:00" is not.
  if (part < 2 || part == 3 || digits == 0 || parts[0] < 1 || parts[0] > 12 || parts[1] < 1 ||
      parts[1] > 31) {
    return std::nullopt;
  }
  // 3/5/2026 14:00:00 gives 20260305 + 50400 / 86400, about 20260305.58. Such values serve to
  // order dates; their difference is no count of days.
  double day = parts[2] * 10000.0 + parts[0] * 100.0 + parts[1];
  return day + (parts[3] * 3600.0 + parts[4] * 60.0 + parts[5]) / 86400.0;
}

int Order(double x, double y) { return x < y ? -1 : (x > y ? 1 : 0); }

int Compare(std::string_view a, std::string_view b) {
  auto x = NumberOf(a);
  auto y = NumberOf(b);
  if (x && y) return Order(*x, *y);
  auto first = DateOf(a);
  auto second = DateOf(b);
  if (first && second) return Order(*first, *second);
  std::string p = Lower(a);
  std::string q = Lower(b);
  return p < q ? -1 : (p > q ? 1 : 0);
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

bool MatchesCriterion(const Cell& value, std::string_view criterion) {
  const std::string& field = value.text;
  criterion = Trim(criterion);
  if (StartsWith(criterion, "==")) return Lower(field) == Lower(Trim(criterion.substr(2)));
  constexpr std::string_view kLessEqual = "\xE2\x89\xA4", kGreaterEqual = "\xE2\x89\xA5";
  struct Comparison {
    std::string_view sign;
    bool (*holds)(int);
  };
  // The longer signs come first because "<=5" also starts with "<", which would leave "=5" to
  // compare with.
  const Comparison comparisons[] = {
      {"<=", [](int order) { return order <= 0; }},
      {kLessEqual, [](int order) { return order <= 0; }},
      {">=", [](int order) { return order >= 0; }},
      {kGreaterEqual, [](int order) { return order >= 0; }},
      {"<", [](int order) { return order < 0; }},
      {">", [](int order) { return order > 0; }},
  };
  for (const Comparison& comparison : comparisons) {
    if (!StartsWith(criterion, comparison.sign)) continue;
    // An empty field meets no comparison, although as text it would sort before everything.
    if (field.empty()) return false;
    return comparison.holds(Compare(field, Trim(criterion.substr(comparison.sign.size()))));
  }
  for (std::string_view dots : {std::string_view("..."), std::string_view("\xE2\x80\xA6")}) {
    size_t at = criterion.find(dots);
    if (at == std::string_view::npos) continue;
    if (field.empty()) return false;
    std::string_view low = Trim(criterion.substr(0, at));
    std::string_view high = Trim(criterion.substr(at + dots.size()));
    // Both ends belong to the range, and a missing end is open: "5..." takes 5 and all above it.
    return (low.empty() || Compare(field, low) >= 0) && (high.empty() || Compare(field, high) <= 0);
  }
  if (criterion == "=") return Trim(field).empty();
  if (criterion == "*") return !field.empty();
  bool whole_word = StartsWith(criterion, "=");
  if (whole_word) criterion = Trim(criterion.substr(1));
  if (criterion.empty()) return true;
  // Numbers match numbers, dates dates.
  auto wanted = NumberOf(criterion);
  auto held = NumberOf(field);
  // Two numbers are settled here: 5 does not find 50, though the word step would take it as a
  // beginning. If only one is a number the search goes on, so 5 still finds "5 Main St".
  if (wanted && held) return *wanted == *held;
  auto wanted_date = DateOf(criterion);
  if (wanted_date) {
    auto held_date = DateOf(field);
    // A date criterion must not reach the word step: there "1/1/2026" falls into 1, 1 and 2026,
    // which would also match 1/10/2026.
    return held_date && *held_date == *wanted_date;
  }
  // Each word of the criterion must begin (or be) a word of the field.
  std::vector<std::string> words = Words(field);
  for (const std::string& part : Words(criterion, true)) {
    bool wild = part.find_first_of("*@") != std::string::npos;
    bool found = false;
    for (const std::string& word : words) {
      // The added star lets a pattern match the beginning of a word, so "sm@th" also finds
      // "smithson". After "=" the pattern must cover the whole word.
      if (wild ? Wildcard(whole_word ? part : part + "*", word)
               : (whole_word ? word == part : StartsWith(word, part))) {
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

int CompareCells(const Cell& a, const Cell& b) {
  if (a.text.empty() != b.text.empty()) return a.text.empty() ? 1 : -1;  // empty fields last
  auto x = NumberOf(a.text);
  auto y = NumberOf(b.text);
  if (x && y) return Order(*x, *y);
  // Just one of the two is a number, and it goes first.
  if (x.has_value() != y.has_value()) return x ? -1 : 1;
  auto first = DateOf(a.text);
  auto second = DateOf(b.text);
  if (first && second) return Order(*first, *second);
  std::string p = Lower(a.text);
  std::string q = Lower(b.text);
  return p < q ? -1 : (p > q ? 1 : 0);
}

}  // namespace larkspur_data

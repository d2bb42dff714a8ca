/*
 * Turns a value given to an input into one its type accepts, falling back to an empty string or a
 * default when the text is malformed. The entry point at the end picks a rule by type name.
 * Numeric types go through a strict float check, and range then clamps and steps the number by the
 * element's attributes. Date and time types use small parsers that share a cursor: each one
 * advances it past what it read, and the outermost caller checks that it reached the end of the
 * text. A failed parser may leave the cursor part way, so its caller gives up rather than trying
 * again.
 */
#include "web/forms/value_sanitization.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "web/infra/ascii_case.h"

namespace web::forms {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// https://html.spec.whatwg.org/#rules-for-parsing-floating-point-number-values, for a string that
// must be a valid floating-point number as a whole.
std::optional<double> ValidFloat(std::string_view text) {
  // The grammar is checked by hand first because std::from_chars is more lenient: it would read
  // "12" from "12abc" and also accept "inf" or "5.".
  size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    size_t fraction = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++fraction;
    if (fraction == 0) return std::nullopt;
    digits += fraction;
  }
  // Digits on both sides of the point count together, so ".5" passes while "-" alone does not.
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t exponent = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++exponent;
    if (exponent == 0) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A well-formed number can still be too large for a double: "1e999" ends here.
  if (error != std::errc() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// The shortest text that reads back as the same number, as scripts print numbers.
std::string BestRepresentation(double value) {
  // Negative zero also compares equal to 0, so it prints as "0" and not "-0".
  if (value == 0) return "0";
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  // std::to_chars writes no terminating NUL, so the end pointer sets the length.
  return std::string(buffer, end);
}

// A missing attribute and an invalid one give the same empty result, so callers apply one default
// to both.
std::optional<double> FloatAttribute(const dom::Element& element, std::string_view name) {
  const std::string* value = element.GetAttribute(name);
  return value ? ValidFloat(*value) : std::nullopt;
}

// https://html.spec.whatwg.org/#range-state-(type=range): clamped to min and max, on a step.
std::string SanitizeRange(const dom::Element& input, std::string_view text) {
  double minimum = FloatAttribute(input, "min").value_or(0);
  double maximum = FloatAttribute(input, "max").value_or(100);
  // With min=10 and max=5 both limits become 10. std::clamp below needs a maximum that is not less
  // than the minimum.
  if (maximum < minimum) maximum = minimum;
  // Without a valid value, the midpoint.
  double value = ValidFloat(text).value_or(minimum + (maximum - minimum) / 2);
  value = std::clamp(value, minimum, maximum);
  const std::string* step_attribute = input.GetAttribute("step");
  bool any = step_attribute && infra::EqualsIgnoringAsciiCase(*step_attribute, "any");
  std::optional<double> step = step_attribute ? ValidFloat(*step_attribute) : std::nullopt;
  if (!any) {
    // A step that is missing, invalid, zero or negative counts as 1, which also keeps the division
    // below from dividing by zero.
    double size = step && *step > 0 ? *step : 1;
    // Steps are counted from the minimum, not from zero. With min=0, step=3 and value=8, 8/3 is
    // about 2.67 and rounds to 3, giving 9.
    double steps = std::round((value - minimum) / size);
    value = minimum + steps * size;
    // Rounding up can pass the maximum: with min=0, max=10, step=4 and value=10, 2.5 rounds to 3
    // and gives 12, so one step back gives 8.
    if (value > maximum) value -= size;
    if (value < minimum) value = minimum;
  }
  return BestRepresentation(value);
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, as it indexes the table; ParseMonth has checked that before ParseDate
// calls this.
int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Reads exactly `count` digits (or at least `count`, for years) at `*i`.
std::optional<int> Digits(std::string_view text, size_t* i, size_t count, bool at_least = false) {
  size_t start = *i;
  while (*i < text.size() && IsDigit(text[*i]) && (at_least || *i - start < count)) ++*i;
  // At most nine digits are accepted, so the number always fits an int and the conversion below
  // needs no error check.
  if (*i - start < count || *i - start > 9) return std::nullopt;
  int value = 0;
  std::from_chars(text.data() + start, text.data() + *i, value);
  return value;
}

// Moves the cursor only on a match, and fails at the end of the text without reading past it.
bool Expect(std::string_view text, size_t* i, char c) {
  if (*i >= text.size() || text[*i] != c) return false;
  ++*i;
  return true;
}

// A valid month string "YYYY-MM" at *i.
bool ParseMonth(std::string_view text, size_t* i, int* year, int* month) {
  auto y = Digits(text, i, 4, true);
  // Year zero is refused, so "0000-01" is no month; years longer than four digits pass.
  if (!y || *y < 1 || !Expect(text, i, '-')) return false;
  auto m = Digits(text, i, 2);
  if (!m || *m < 1 || *m > 12) return false;
  *year = *y;
  *month = *m;
  return true;
}

bool ParseDate(std::string_view text, size_t* i) {
  int year, month;
  // The year and month are set only when ParseMonth succeeds, so the checks on them must come
  // after it.
  if (!ParseMonth(text, i, &year, &month) || !Expect(text, i, '-')) return false;
  auto day = Digits(text, i, 2);
  return day && *day >= 1 && *day <= DaysInMonth(year, month);
}

// A valid time string "HH:MM", "HH:MM:SS" or "HH:MM:SS.s{1,3}" at *i.
bool ParseTime(std::string_view text, size_t* i) {
  auto hour = Digits(text, i, 2);
  if (!hour || *hour > 23 || !Expect(text, i, ':')) return false;
  auto minute = Digits(text, i, 2);
  if (!minute || *minute > 59) return false;
  // Seconds are optional, but once a colon is there two digits must follow.
  if (*i < text.size() && text[*i] == ':') {
    ++*i;
    auto second = Digits(text, i, 2);
    if (!second || *second > 59) return false;
    if (*i < text.size() && text[*i] == '.') {
      ++*i;
      size_t start = *i;
      while (*i < text.size() && IsDigit(text[*i])) ++*i;
      if (*i == start || *i - start > 3) return false;
    }
  }
  return true;
}

// ISO weeks: a year has 53 when it starts on a Thursday, or on a Wednesday in a leap year.
int WeeksInYear(int year) {
  // Day of the week of January 1 (0 = Sunday), by Zeller's congruence on the previous year.
  int y = year - 1;
  // For 2020, y is 2019 and the sum is 1 + 15 + 76 + 114 = 206, which leaves 3, a Wednesday; 2020
  // is a leap year, so it has 53 weeks. For 2021 the sum is 201, which leaves 5, a Friday, so it
  // has 52.
  int weekday = (1 + 5 * (y % 4) + 4 * (y % 100) + 6 * (y % 400)) % 7;
  return weekday == 4 || (weekday == 3 && IsLeapYear(year)) ? 53 : 52;
}

// The parsers stop after what they recognize, so the end check is what refuses trailing text such
// as "2024-02-29x".
bool Whole(std::string_view text, bool (*parse)(std::string_view, size_t*)) {
  size_t i = 0;
  return parse(text, &i) && i == text.size();
}

}  // namespace

// Type names are compared exactly, hence the need for lower case. A type without a rule here, such
// as hidden, gets its value back unchanged.
std::string SanitizeValue(const dom::Element& input, const std::string& type,
                          std::string_view value) {
  if (type == "text" || type == "search" || type == "tel" || type == "password" || type == "url" ||
      type == "email") {
    std::string result;
    result.reserve(value.size());
    for (char c : value)
      if (c != '\r' && c != '\n') result += c;
    // Only the ends are trimmed, so spaces inside a URL or email value stay.
    if (type == "url" || type == "email") return std::string(infra::StripAsciiWhitespace(result));
    return result;
  }
  // The number is only checked, not reformatted: "-1.5e3" comes back as written.
  if (type == "number") return ValidFloat(value) ? std::string(value) : "";
  if (type == "range") return SanitizeRange(input, value);
  if (type == "color") {
    // The length is tested first, so reading the first character is valid for an empty value too.
    bool simple =
        value.size() == 7 && value[0] == '#' &&
        value.substr(1).find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
    return simple ? infra::AsciiLowercase(value) : "#000000";
  }
  if (type == "date") return Whole(value, ParseDate) ? std::string(value) : "";
  if (type == "time") return Whole(value, ParseTime) ? std::string(value) : "";
  if (type == "month") {
    size_t i = 0;
    int year, month;
    return ParseMonth(value, &i, &year, &month) && i == value.size() ? std::string(value) : "";
  }
  if (type == "week") {
    size_t i = 0;
    auto year = Digits(value, &i, 4, true);
    // The 'W' must be upper case; "2020-w53" gives an empty value.
    if (!year || *year < 1 || !Expect(value, &i, '-') || !Expect(value, &i, 'W')) return "";
    auto week = Digits(value, &i, 2);
    bool valid = week && *week >= 1 && *week <= WeeksInYear(*year) && i == value.size();
    return valid ? std::string(value) : "";
  }
  if (type == "datetime-local") {
    // Valid with a "T" or a space; normalized to the "T" form.
    size_t i = 0;
    if (!ParseDate(value, &i) || i >= value.size() || (value[i] != 'T' && value[i] != ' '))
      return "";
    // Remembers where the separator is and steps past it in one go. The copy below has the same
    // length, so the index still fits.
    size_t separator = i++;
    if (!ParseTime(value, &i) || i != value.size()) return "";
    std::string normalized(value);
    normalized[separator] = 'T';
    return normalized;
  }
  return std::string(value);
}

}  // namespace web::forms

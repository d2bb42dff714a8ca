/*
 * Converts dates and times between calendar fields, day numbers, seconds and text. Date arithmetic
 * runs on days counted from 1970, and one constant shifts these to and from the day numbers
 * callers see. The three parsers share Split, which breaks a text into numbers and separators
 * without judging their meaning. Each parser then checks the shape it expects and leaves the
 * ranges to DateOf and TimeOf. Formatting goes the other way, with a timestamp divided into a day
 * and the seconds within it.
 */
#include "host/calc/calendar.h"

#include <vector>

#include "host/calc/unicode_text.h"

namespace larkspur_calc {
namespace {

// Days from 1970-01-01 to a civil date (H. Hinnant's days_from_civil, proleptic Gregorian).
int64_t DaysFromCivil(int64_t year, int month, int day) {
  // Years are counted from March, so the leap day comes last and does not shift the months before
  // it. January and February belong to the year before.
  year -= month <= 2 ? 1 : 0;
  // Division rounds toward zero, so negative years are lowered first: year -1 gives -400 / 400 =
  // -1, not 0.
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t year_of_era = year - era * 400;
  // Gives the days before a month counted from March: 0 for March, (153 + 2) / 5 = 31 for April.
  const int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

// The inverse of DaysFromCivil, with the same March years and 400-year eras of 146097 days.
CivilDate CivilFromDays(int64_t days) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t day_of_era = days - era * 146097;
  // Takes out the leap days first, so that dividing by 365 cannot run into the next year on the
  // last day of a leap year.
  const int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t mp = (5 * day_of_year + 2) / 153;
  const int day = static_cast<int>(day_of_year - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {year_of_era + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// Makes 1/1/0001 day 1 instead of day 0. The value is -719163, so 1/1/1970 is day 719163.
const int64_t kDayOneOffset = DaysFromCivil(1, 1, 1) - 1;

// Rounds down where / rounds toward zero: -1 by 12 gives -1, not 0. Months and seconds before the
// start need this to land in the preceding year or day.
int64_t FloorDivide(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

std::string TwoDigits(int64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Digits, separators and words of a date or time text.
struct Pieces {
  // Grows together with separators, so the two have the same length and an index fits both.
  std::vector<int64_t> numbers;
  // 0 as long as nothing has followed the number.
  std::vector<char16_t> separators;  // the one after each number
  std::string fraction;              // digits after a '.' in the last number
  int half_day = 0;                  // 1 AM, 2 PM
  bool ok = true;
};

// Reads the text once from left to right. A character that cannot belong to a date or time clears
// ok and ends the reading; the other fields are then incomplete.
Pieces Split(std::u16string_view text) {
  Pieces pieces;
  size_t i = 0;
  auto skip_blanks = [&] {
    while (i < text.size() && text[i] == u' ') ++i;
  };
  skip_blanks();
  while (i < text.size()) {
    char16_t c = text[i];
    if (c >= u'0' && c <= u'9') {
      int64_t n = 0;
      size_t digits = 0;
      // Twelve digits keep n far from overflow. The rest of a longer run becomes another number
      // with 0 as the separator between them, which the parsers refuse.
      while (i < text.size() && text[i] >= u'0' && text[i] <= u'9' && digits < 12) {
        n = n * 10 + (text[i++] - u'0');
        ++digits;
      }
      pieces.numbers.push_back(n);
      pieces.separators.push_back(0);
      // A point is a decimal point only from the third number on: "14:05:30.5" gets the fraction
      // 5, while "12.31.2026" is split at its points.
      if (i < text.size() && text[i] == u'.' && pieces.separators.size() >= 3) {
        ++i;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
          pieces.fraction += char(text[i++]);
      }
      continue;
    }
    if (c == u'/' || c == u'-' || c == u':' || c == u'.') {
      // Refuses a separator before the first number and a second one in a row, as in "1//2".
      if (pieces.separators.empty() || pieces.separators.back() != 0) {
        pieces.ok = false;
        return pieces;
      }
      pieces.separators.back() = c;
      ++i;
      continue;
    }
    if (c == u' ') {
      skip_blanks();
      // A blank counts only where no separator stands yet. So "12/ 31" keeps its slash, while "12
      // /31" fails at the slash.
      if (!pieces.separators.empty() && pieces.separators.back() == 0)
        pieces.separators.back() = u' ';
      continue;
    }
    std::u16string word = ToLower(text.substr(i, 2));
    if (word == u"am" || word == u"pm") {
      pieces.half_day = word == u"am" ? 1 : 2;
      i += 2;
      skip_blanks();
      // Only blanks may follow AM or PM.
      if (i != text.size()) pieces.ok = false;
      return pieces;
    }
    pieces.ok = false;
    return pieces;
  }
  return pieces;
}

std::optional<int64_t> DateOf(const std::vector<int64_t>& n, char16_t separator) {
  int64_t year, month, day;
  // A first number above 31 can be neither month nor day, so it is the year; "12-31-2026" still
  // reads month first.
  if (separator == u'-' && n[0] > 31) {  // 2026-12-31
    year = n[0], month = n[1], day = n[2];
  } else {  // 12/31/2026
    month = n[0], day = n[1], year = n[2];
  }
  if (month < 1 || month > 12 || day < 1 || year < kFirstYear || year > kLastYear)
    return std::nullopt;
  int64_t number = DayNumber(year, month, day);
  // DayNumber carries an excess day into the next month: 2/30/2026 becomes 3/2, and the changed
  // day gives it away.
  if (CivilFromDay(number).day != day) return std::nullopt;  // 2/30
  return number;
}

// Reads the numbers from index first on: 0 for a time alone, 3 behind a date. Without AM or PM the
// hours have no upper limit, so 30:00 is accepted as a duration.
std::optional<Decimal> TimeOf(const std::vector<int64_t>& n, size_t first, const Pieces& pieces) {
  size_t count = n.size() - first;
  if (count < 2 || count > 3) return std::nullopt;
  int64_t hours = n[first];
  int64_t minutes = n[first + 1];
  int64_t seconds = count == 3 ? n[first + 2] : 0;
  if (minutes > 59 || seconds > 59) return std::nullopt;
  if (pieces.half_day != 0) {
    if (hours < 1 || hours > 12) return std::nullopt;
    // Turns 12 into 0, so that 12 AM is hour 0 and 12 PM is 0 + 12.
    hours %= 12;
    if (pieces.half_day == 2) hours += 12;
  }
  Decimal total = Decimal::FromInt(hours * 3600 + minutes * 60 + seconds);
  if (!pieces.fraction.empty()) total = total + *Decimal::Parse("0." + pieces.fraction);
  return total;
}

}  // namespace

int64_t DayNumber(int64_t year, int64_t month, int64_t day) {
  // Counting in months lets any month carry over: month 13 of 2025 is 2025 * 12 + 12 = 24312,
  // which divides into 2026 and January. The day is added last and may cross months as well.
  int64_t months = year * 12 + (month - 1);
  int64_t y = FloorDivide(months, 12);
  int m = static_cast<int>(months - y * 12) + 1;
  return DaysFromCivil(y, m, 1) - kDayOneOffset + (day - 1);
}

CivilDate CivilFromDay(int64_t day_number) { return CivilFromDays(day_number + kDayOneOffset); }

// The second modulo keeps day numbers below 1 in range: day 0 gives 1, a Sunday.
int DayOfWeek(int64_t day_number) {
  // Day 1 was a Monday.
  return static_cast<int>(((day_number % 7) + 7) % 7) + 1;
}

bool IsDayInRange(int64_t day_number) {
  return day_number >= 1 && day_number <= DayNumber(kLastYear, 12, 31);
}

std::u16string FormatDate(int64_t day_number) {
  CivilDate date = CivilFromDay(day_number);
  return Ascii(std::to_string(date.month) + "/" + std::to_string(date.day) + "/" +
               std::to_string(date.year));
}

std::u16string FormatTime(const Decimal& seconds) {
  bool negative = seconds.IsNegative();
  // The sign is set aside so that the divisions work on a positive number. 3725.25 becomes
  // 1:02:05.25, and -3725.25 the same with a minus in front.
  Decimal magnitude = seconds.Absolute();
  Decimal whole = magnitude.Truncated(0);
  int64_t total = whole.ToInt64().value_or(0);
  std::string fraction;
  if (!magnitude.IsInteger()) {
    std::string text = (magnitude - whole).ToString();  // "0.25"
    fraction = text.substr(1);
  }
  std::string out = (negative ? "-" : "") + std::to_string(total / 3600) + ":" +
                    TwoDigits(total / 60 % 60) + ":" + TwoDigits(total % 60) + fraction;
  return Ascii(out);
}

std::u16string FormatTimestamp(const Decimal& seconds) {
  // Rounding down keeps the time of day from going negative. 90000.5 is day 2 with 3600.5 seconds
  // left, shown as 1/2/1 1:00:00.5; -1 falls on day 0 at 23:59:59.
  Decimal whole = seconds.Floor();
  int64_t total = whole.ToInt64().value_or(0);
  int64_t day = FloorDivide(total, kSecondsPerDay) + 1;
  Decimal in_day = seconds - Decimal::FromInt((day - 1) * kSecondsPerDay);
  return FormatDate(day) + u" " + FormatTime(in_day);
}

std::optional<int64_t> ParseDate(std::u16string_view text) {
  Pieces pieces = Split(text);
  if (!pieces.ok || pieces.numbers.size() != 3 || pieces.half_day != 0 || !pieces.fraction.empty())
    return std::nullopt;
  char16_t separator = pieces.separators[0];
  if (separator != u'/' && separator != u'-' && separator != u'.') return std::nullopt;
  // Both separators must agree, so "12/31-2026" is no date.
  if (pieces.separators[1] != separator) return std::nullopt;
  return DateOf(pieces.numbers, separator);
}

std::optional<Decimal> ParseTime(std::u16string_view text) {
  Pieces pieces = Split(text);
  if (!pieces.ok || pieces.numbers.size() < 2) return std::nullopt;
  for (size_t i = 0; i + 1 < pieces.numbers.size(); ++i) {
    if (pieces.separators[i] != u':') return std::nullopt;
  }
  return TimeOf(pieces.numbers, 0, pieces);
}

std::optional<Decimal> ParseTimestamp(std::u16string_view text) {
  Pieces pieces = Split(text);
  // Three numbers for the date and at least hours and minutes; TimeOf refuses more than three for
  // the time.
  if (!pieces.ok || pieces.numbers.size() < 5) return std::nullopt;
  char16_t separator = pieces.separators[0];
  if ((separator != u'/' && separator != u'-' && separator != u'.') ||
      pieces.separators[1] != separator || pieces.separators[2] != u' ') {
    return std::nullopt;
  }
  for (size_t i = 3; i + 1 < pieces.numbers.size(); ++i) {
    if (pieces.separators[i] != u':') return std::nullopt;
  }
  auto day = DateOf({pieces.numbers[0], pieces.numbers[1], pieces.numbers[2]}, separator);
  auto time = TimeOf(pieces.numbers, 3, pieces);
  if (!day || !time) return std::nullopt;
  // Day 1 starts at 0 seconds, hence the - 1: 1/2/1 1:00 is 86400 + 3600 = 90000.
  return Decimal::FromInt((*day - 1) * kSecondsPerDay) + *time;
}

const char* DayNameOf(int64_t day_number) {
  static const char* const kNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                       "Thursday", "Friday", "Saturday"};
  return kNames[DayOfWeek(day_number) - 1];
}

const char* MonthNameOf(int month) {
  static const char* const kNames[] = {"January",   "February", "March",    "April",
                                       "May",       "June",     "July",     "August",
                                       "September", "October",  "November", "December"};
  // A month outside 1 to 12 gives an empty name instead of reading past the table.
  return month >= 1 && month <= 12 ? kNames[month - 1] : "";
}

}  // namespace larkspur_calc

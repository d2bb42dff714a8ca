// Date and time functions. Arguments are read as dates or times by their kind: a date, time or
// timestamp value as itself, a text by its form ("12/31/2026", "14:05:00"), a number as a day
// number or seconds.
#include "host/calc/builtin_support.h"
#include "host/calc/calendar.h"
#include "host/calc/unicode_text.h"

namespace larkspur_calc {
namespace {

// Floors rather than truncates, so a fraction below zero still belongs to the earlier whole
// number: -0.5 gives -1. A number that ToInt64 cannot give stays null.
std::optional<int64_t> Whole(const Decimal& number) { return number.Floor().ToInt64(); }

// The day number a value names, or null (an empty or unreadable value).
std::optional<int64_t> AsDay(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::kDate:
    case Value::Kind::kNumber:
      return Whole(value.number());
    case Value::Kind::kTimestamp: {
      auto seconds = Whole(value.number());
      if (!seconds) return std::nullopt;
      int64_t s = *seconds;
      // C++ division cuts toward zero, so negative seconds are shifted first to make it a floor.
      // Day 1 starts at second 0: 86401 gives 1 + 1 = day 2, and -1 gives -86400 / 86400 + 1 = day
      // 0.
      return (s >= 0 ? s / kSecondsPerDay : (s - kSecondsPerDay + 1) / kSecondsPerDay) + 1;
    }
    // A time alone names no day, so Year or DayName of a time ends in "?".
    case Value::Kind::kTime:
      return std::nullopt;
    case Value::Kind::kText:
      break;
  }
  // The strict number comes last, after both written forms have failed. Timestamp text goes
  // through AsDay once more as a timestamp value, so the floor above applies to it too.
  if (auto day = ParseDate(value.text())) return day;
  if (auto stamp = ParseTimestamp(value.text())) return AsDay(Value::Timestamp(*stamp));
  if (auto number = TextAsStrictNumber(value.text())) return Whole(*number);
  return std::nullopt;
}

// Seconds since midnight (a timestamp's time of day), or null.
std::optional<Decimal> AsSeconds(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::kTime:
    case Value::Kind::kNumber:
      return value.number();
    case Value::Kind::kTimestamp: {
      auto day = AsDay(value);
      if (!day) return std::nullopt;
      // Takes away the midnight of the value's own day and keeps any fraction. As AsDay floors,
      // the result stays within 0 to a day even before day 1: -1 is day 0, and -1 + 86400 gives
      // 86399.
      return value.number() - Decimal::FromInt((*day - 1) * kSecondsPerDay);
    }
    case Value::Kind::kDate:
      return Decimal();
    case Value::Kind::kText:
      break;
  }
  if (auto time = ParseTime(value.text())) return time;
  // The second call removes the day part; returning the parsed stamp itself would count seconds
  // from day 1 instead of from midnight.
  if (auto stamp = ParseTimestamp(value.text())) return AsSeconds(Value::Timestamp(*stamp));
  if (auto number = TextAsStrictNumber(value.text())) return number;
  return std::nullopt;
}

// Turns a day number outside the calendar into the text "?", the answer these functions give for
// bad input instead of throwing.
Value DateValue(int64_t day) {
  if (!IsDayInRange(day)) return TextValue(u"?");
  return Value::Date(Decimal::FromInt(day));
}

// Date ( month ; day ; year ): months and days past their range carry over.
Value MakeDate(const Arguments& a, size_t) {
  int64_t month = CountOf(a[0]);
  int64_t day = CountOf(a[1]);
  int64_t year = CountOf(a[2]);
  // Only the year is checked before the carry. Month and day may be zero, negative or large and
  // can still push the result out of the calendar, which DateValue tests afterwards.
  if (year < kFirstYear || year > kLastYear) return TextValue(u"?");
  return DateValue(DayNumber(year, month, day));
}

Value MakeTime(const Arguments& a, size_t) {
  // Nothing is wrapped at 24 hours or 60 minutes, so the result can be a duration: Time ( 25 ; 0 ;
  // 1.5 ) is 90000 + 0 + 1.5 = 90001.5 seconds.
  Decimal seconds = a[0].AsNumber() * Decimal::FromInt(3600) +
                    a[1].AsNumber() * Decimal::FromInt(60) + a[2].AsNumber();
  return Value::Time(seconds);
}

Value MakeTimestamp(const Arguments& a, size_t) {
  auto day = AsDay(a[0]);
  auto seconds = AsSeconds(a[1]);
  if (!day || !seconds) return TextValue(u"?");
  // The day before is what has fully passed, hence the minus one. Seconds beyond a day carry over:
  // day 1 with 90000 seconds is later read by AsDay as day 2.
  return Value::Timestamp(Decimal::FromInt((*day - 1) * kSecondsPerDay) + *seconds);
}

// One body serves Day and Month; the template argument is a pointer to the int member of CivilDate
// to return.
template <int CivilDate::*Part>
Value DatePart(const Arguments& a, size_t) {
  // Must come before AsDay, which gives null for empty and unreadable values alike. Here empty
  // stays empty and only the unreadable becomes "?".
  if (a[0].IsEmpty()) return Value();
  auto day = AsDay(a[0]);
  if (!day || !IsDayInRange(*day)) return TextValue(u"?");
  return IntegerValue(CivilFromDay(*day).*Part);
}

Value Year(const Arguments& a, size_t) {
  if (a[0].IsEmpty()) return Value();
  auto day = AsDay(a[0]);
  if (!day || !IsDayInRange(*day)) return TextValue(u"?");
  return IntegerValue(CivilFromDay(*day).year);
}

// Days count from Sunday as 1, so 1/3/2027, a Sunday, gives 1.
Value DayOfWeekValue(const Arguments& a, size_t) {
  if (a[0].IsEmpty()) return Value();
  auto day = AsDay(a[0]);
  if (!day || !IsDayInRange(*day)) return TextValue(u"?");
  return IntegerValue(DayOfWeek(*day));
}

Value DayOfYear(const Arguments& a, size_t) {
  if (a[0].IsEmpty()) return Value();
  auto day = AsDay(a[0]);
  if (!day || !IsDayInRange(*day)) return TextValue(u"?");
  // The distance from January 1 of the same year, plus one so that January 1 is 1; 12/31/2024
  // gives 366.
  return IntegerValue(*day - DayNumber(CivilFromDay(*day).year, 1, 1) + 1);
}

Value DayName(const Arguments& a, size_t) {
  if (a[0].IsEmpty()) return Value();
  auto day = AsDay(a[0]);
  if (!day || !IsDayInRange(*day)) return TextValue(u"?");
  return TextValue(Ascii(DayNameOf(*day)));
}

Value MonthName(const Arguments& a, size_t) {
  if (a[0].IsEmpty()) return Value();
  auto day = AsDay(a[0]);
  if (!day || !IsDayInRange(*day)) return TextValue(u"?");
  return TextValue(Ascii(MonthNameOf(CivilFromDay(*day).month)));
}

enum class TimePart { kHour, kMinute, kSeconds };

// Hours are not wrapped at 24, so a duration of 90001.5 seconds has hour 25, minute 1500 % 60 = 0
// and seconds 1.5. Truncation and the remainders both cut toward zero, so the parts of a negative
// time keep its sign: -90.5 has minute -1 and seconds -30.5.
template <TimePart Part>
Value TimePartValue(const Arguments& a, size_t) {
  if (a[0].IsEmpty()) return Value();
  auto seconds = AsSeconds(a[0]);
  if (!seconds) return TextValue(u"?");
  Decimal whole = seconds->Truncated(0);
  int64_t total = whole.ToInt64().value_or(0);
  switch (Part) {
    case TimePart::kHour:
      return IntegerValue(total / 3600);
    case TimePart::kMinute:
      return IntegerValue(total / 60 % 60);
    case TimePart::kSeconds:
      // Fractions of a second stay.
      return NumberValue(Decimal::FromInt(total % 60) + (*seconds - whole));
  }
  return Value();
}

Value GetAsDate(const Arguments& a, size_t) {
  if (a[0].IsEmpty()) return Value();
  auto day = AsDay(a[0]);
  if (!day) return TextValue(u"?");
  // DateValue tests the range, so no test is needed here. A timestamp loses its time of day on the
  // way through AsDay.
  return DateValue(*day);
}

Value GetAsTime(const Arguments& a, size_t) {
  if (a[0].IsEmpty()) return Value();
  auto seconds = AsSeconds(a[0]);
  if (!seconds) return TextValue(u"?");
  return Value::Time(*seconds);
}

Value GetAsTimestamp(const Arguments& a, size_t) {
  const Value& value = a[0];
  if (value.IsEmpty()) return Value();
  switch (value.kind()) {
    case Value::Kind::kTimestamp:
    // A plain number counts as seconds here, not as a day number, which is why this function does
    // not go through AsDay.
    case Value::Kind::kNumber:
      return Value::Timestamp(value.number());
    case Value::Kind::kDate:
      // Day 2 gives 2 * 86400 - 86400 = 86400, the first second of that day.
      return Value::Timestamp(value.number().Floor() * Decimal::FromInt(kSecondsPerDay) -
                              Decimal::FromInt(kSecondsPerDay));
    case Value::Kind::kTime:
      // With no day to go by, a time falls on day 1, whose midnight is second 0.
      return Value::Timestamp(value.number());
    case Value::Kind::kText:
      break;
  }
  if (auto stamp = ParseTimestamp(value.text())) return Value::Timestamp(*stamp);
  if (auto day = ParseDate(value.text())) {
    return Value::Timestamp(Decimal::FromInt((*day - 1) * kSecondsPerDay));
  }
  if (auto number = TextAsStrictNumber(value.text())) return Value::Timestamp(*number);
  return TextValue(u"?");
}

constexpr FunctionForm kEager = FunctionForm::kEager;

// Each entry has equal minimum and maximum counts, so the functions index their arguments without
// testing the size.
const BuiltinFunction kDateFunctions[] = {
    {"Date", 3, 3, kEager, MakeDate, "Date ( month ; day ; year )"},
    {"Day", 1, 1, kEager, DatePart<&CivilDate::day>, "Day ( date )"},
    {"DayName", 1, 1, kEager, DayName, "DayName ( date )"},
    {"DayOfWeek", 1, 1, kEager, DayOfWeekValue, "DayOfWeek ( date )"},
    {"DayOfYear", 1, 1, kEager, DayOfYear, "DayOfYear ( date )"},
    {"GetAsDate", 1, 1, kEager, GetAsDate, "GetAsDate ( text )"},
    {"GetAsTime", 1, 1, kEager, GetAsTime, "GetAsTime ( text )"},
    {"GetAsTimestamp", 1, 1, kEager, GetAsTimestamp, "GetAsTimestamp ( text )"},
    {"Hour", 1, 1, kEager, TimePartValue<TimePart::kHour>, "Hour ( time )"},
    {"Minute", 1, 1, kEager, TimePartValue<TimePart::kMinute>, "Minute ( time )"},
    {"Month", 1, 1, kEager, DatePart<&CivilDate::month>, "Month ( date )"},
    {"MonthName", 1, 1, kEager, MonthName, "MonthName ( date )"},
    {"Seconds", 1, 1, kEager, TimePartValue<TimePart::kSeconds>, "Seconds ( time )"},
    {"Time", 3, 3, kEager, MakeTime, "Time ( hours ; minutes ; seconds )"},
    {"Timestamp", 2, 2, kEager, MakeTimestamp, "Timestamp ( date ; time )"},
    {"Year", 1, 1, kEager, Year, "Year ( date )"},
};

}  // namespace

// The span refers to a static array; FunctionsByName keeps pointers to its elements.
std::span<const BuiltinFunction> DateFunctions() { return kDateFunctions; }

}  // namespace larkspur_calc

// Dates and times as the language keeps them: a date is a day number (1/1/0001 is day 1, in the
// Gregorian calendar carried back), a time a number of seconds since midnight (it may pass 24
// hours, as a duration does), a timestamp the seconds since 1/1/0001 0:00:00. Shown as
// month/day/year and hours:minutes:seconds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/calc/decimal.h"

namespace larkspur_calc {

struct CivilDate {
  int64_t year;
  int month;  // 1 to 12
  int day;    // 1 to 31
};

constexpr int64_t kSecondsPerDay = 86400;
// The years a date may have; a date outside them is no date.
constexpr int64_t kFirstYear = 1;
constexpr int64_t kLastYear = 4000;

// The day number of a month, day and year; months and days beyond their range carry over
// (month 13 is January of the next year, day 0 the last day of the month before).
int64_t DayNumber(int64_t year, int64_t month, int64_t day);
CivilDate CivilFromDay(int64_t day_number);
// 1 for Sunday to 7 for Saturday.
int DayOfWeek(int64_t day_number);
bool IsDayInRange(int64_t day_number);

std::u16string FormatDate(int64_t day_number);
std::u16string FormatTime(const Decimal& seconds);
std::u16string FormatTimestamp(const Decimal& seconds);

// Texts as dates, times and timestamps: "12/31/2026" or "2026-12-31"; "14:05", "14:05:30.5",
// "2:05 PM"; a date and a time with a blank between. Null when the text is none of those.
std::optional<int64_t> ParseDate(std::u16string_view text);
std::optional<Decimal> ParseTime(std::u16string_view text);
std::optional<Decimal> ParseTimestamp(std::u16string_view text);

const char* DayNameOf(int64_t day_number);
const char* MonthNameOf(int month);

}  // namespace larkspur_calc

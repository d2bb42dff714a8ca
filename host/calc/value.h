// A value of the calculation language: a text, a decimal number, or a date, time or timestamp
// (a number of days or seconds that shows as a date or time), with the host's conversions
// between them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/calc/decimal.h"

namespace larkspur_calc {

class Value {
 public:
  enum class Kind { kText, kNumber, kDate, kTime, kTimestamp };

  Value() = default;  // empty text
  static Value Text(std::u16string text);
  static Value Number(Decimal number);
  static Value Boolean(bool truth);
  // A day number (calendar.h), seconds since midnight, seconds since 1/1/0001.
  static Value Date(Decimal day);
  static Value Time(Decimal seconds);
  static Value Timestamp(Decimal seconds);

  Kind kind() const { return kind_; }
  bool is_number() const { return kind_ == Kind::kNumber; }
  // A number, date, time or timestamp: number() holds it.
  bool is_numeric() const { return kind_ != Kind::kText; }
  // A number in its text form ("12.5"), a date or time as it shows ("12/31/2026", "14:05:00"),
  // or the text itself.
  std::u16string AsText() const;
  // The number itself, or the text read as a number (0 when it holds no digits).
  Decimal AsNumber() const;
  // True for a non-zero number; a text counts as the number it holds.
  bool AsBoolean() const;
  bool IsEmpty() const { return kind_ == Kind::kText && text_.empty(); }
  const std::u16string& text() const { return text_; }
  const Decimal& number() const { return number_; }

 private:
  Kind kind_ = Kind::kText;
  std::u16string text_;
  Decimal number_;
};

// The host's reading of a text as a number: its digits in order, the first '.' as the decimal
// point, negative when a '-' comes before the first digit; every other character is skipped.
// Null when the text holds no digit.
std::optional<Decimal> TextToNumber(std::u16string_view text);
// The whole text is a number, blanks around it aside ("12", " -3.5 ").
std::optional<Decimal> TextAsStrictNumber(std::u16string_view text);

}  // namespace larkspur_calc

namespace larkspur_calc {

// Bounds that keep a runaway calculation from taking the host's memory: longer texts and
// numbers with more digits are errors.
constexpr size_t kMaxTextUnits = size_t{1} << 24;
constexpr size_t kMaxNumberDigits = 2000;

}  // namespace larkspur_calc

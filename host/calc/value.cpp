#include "host/calc/value.h"

#include "host/calc/calendar.h"
#include "host/calc/unicode_text.h"

namespace larkspur_calc {

Value Value::Text(std::u16string text) {
  Value value;
  value.text_ = std::move(text);
  return value;
}

Value Value::Number(Decimal number) {
  Value value;
  value.kind_ = Kind::kNumber;
  value.number_ = std::move(number);
  return value;
}

Value Value::Boolean(bool truth) { return Number(Decimal::FromInt(truth ? 1 : 0)); }

Value Value::Date(Decimal day) {
  Value value = Number(std::move(day));
  value.kind_ = Kind::kDate;
  return value;
}

Value Value::Time(Decimal seconds) {
  Value value = Number(std::move(seconds));
  value.kind_ = Kind::kTime;
  return value;
}

Value Value::Timestamp(Decimal seconds) {
  Value value = Number(std::move(seconds));
  value.kind_ = Kind::kTimestamp;
  return value;
}

std::u16string Value::AsText() const {
  switch (kind_) {
    case Kind::kText:
      return text_;
    case Kind::kDate: {
      auto day = number_.Floor().ToInt64();
      if (!day || !IsDayInRange(*day)) return u"?";
      return FormatDate(*day);
    }
    case Kind::kTime:
      return FormatTime(number_);
    case Kind::kTimestamp: {
      auto day = number_.Floor().ToInt64();
      if (!day || !IsDayInRange(*day / kSecondsPerDay + 1)) return u"?";
      return FormatTimestamp(number_);
    }
    case Kind::kNumber:
      break;
  }
  return Ascii(number_.ToString());
}

Decimal Value::AsNumber() const {
  if (kind_ != Kind::kText) return number_;
  return TextToNumber(text_).value_or(Decimal());
}

// A text without digits reads as 0 and is therefore false.
bool Value::AsBoolean() const { return !AsNumber().IsZero(); }

std::optional<Decimal> TextToNumber(std::u16string_view text) {
  std::string plain;
  bool negative = false;
  bool seen_digit = false;
  bool seen_point = false;
  // "a-1b2.3.4" gathers "12.34" with the minus noted, and so gives -12.34: the second point is
  // skipped.
  for (char16_t c : text) {
    if (c >= u'0' && c <= u'9') {
      plain.push_back(static_cast<char>(c));
      seen_digit = true;
    } else if (c == u'.' && !seen_point) {
      plain.push_back('.');
      seen_point = true;
    } else if (c == u'-' && !seen_digit) {
      negative = true;
    }
  }
  if (!seen_digit) return std::nullopt;
  auto number = Decimal::Parse(plain);
  if (!number) return std::nullopt;
  return negative ? number->Negated() : *number;
}

std::optional<Decimal> TextAsStrictNumber(std::u16string_view text) {
  size_t first = text.find_first_not_of(u" \t");
  if (first == std::u16string_view::npos) return std::nullopt;
  size_t last = text.find_last_not_of(u" \t");
  std::string plain;
  for (char16_t c : text.substr(first, last - first + 1)) {
    // Checked before narrowing, which would drop the high byte and turn U+0131 into the digit 1.
    if (c > 0x7F) return std::nullopt;
    plain.push_back(static_cast<char>(c));
  }
  return Decimal::Parse(plain);
}

}  // namespace larkspur_calc

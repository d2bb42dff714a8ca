/*
 * Arithmetic works digit by digit on strings, as on paper: helpers compare, add, subtract,
 * multiply and divide unsigned magnitudes, and Decimal adds the sign and the place of the point
 * around them. Results pass through the private constructor, whose Normalize gives a value one
 * form, so zero is an empty string with no sign. Operators first bring both operands to one scale
 * with Align and then treat the digits as integers. Division is the inexact step: it works out
 * extra digits and then rounds by a per-thread setting that QuotientPrecision changes and
 * restores.
 */
#include "host/calc/decimal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace larkspur_calc {
namespace {

// Magnitudes are digit strings, most significant first, without leading zeros.

int CompareMagnitude(const std::string& a, const std::string& b) {
  // Without leading zeros the longer string is the larger number, so "100" beats "99" by length
  // alone. Text order is right only between equal lengths.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  int order = a.compare(b);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

std::string StripLeadingZeros(std::string digits) {
  // A string of zeros becomes the empty string, the one form zero has here.
  size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return {};
  digits.erase(0, first);
  return digits;
}

std::string AddMagnitude(const std::string& a, const std::string& b) {
  std::string sum;
  sum.reserve(std::max(a.size(), b.size()) + 1);
  int carry = 0;
  // The carry keeps the loop going past both strings: "99" + "1" yields 0, 0, 1, reversed to
  // "100".
  for (size_t i = 0; i < a.size() || i < b.size() || carry; ++i) {
    int digit = carry;
    if (i < a.size()) digit += a[a.size() - 1 - i] - '0';
    if (i < b.size()) digit += b[b.size() - 1 - i] - '0';
    sum.push_back(static_cast<char>('0' + digit % 10));
    carry = digit / 10;
  }
  std::reverse(sum.begin(), sum.end());
  return StripLeadingZeros(std::move(sum));
}

// a - b for a >= b.
std::string SubtractMagnitude(const std::string& a, const std::string& b) {
  std::string difference;
  difference.reserve(a.size());
  int borrow = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    int digit = (a[a.size() - 1 - i] - '0') - borrow;
    if (i < b.size()) digit -= b[b.size() - 1 - i] - '0';
    // A digit lies between -10 and 9 here, so one borrow of ten is enough: 3 - 5 gives -2, written
    // as 8 with a borrow of 1. With a smaller than b the last borrow would be lost.
    borrow = digit < 0 ? 1 : 0;
    difference.push_back(static_cast<char>('0' + digit + borrow * 10));
  }
  std::reverse(difference.begin(), difference.end());
  return StripLeadingZeros(std::move(difference));
}

std::string MultiplyMagnitude(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return {};
  // Factors of m and n digits give at most m + n digits. The product of a[i] and b[j] belongs in
  // column i + j + 1; column 0 receives carries only.
  std::vector<uint32_t> columns(a.size() + b.size(), 0);
  for (size_t i = 0; i < a.size(); ++i) {
    for (size_t j = 0; j < b.size(); ++j) {
      columns[i + j + 1] += static_cast<uint32_t>((a[i] - '0') * (b[j] - '0'));
    }
    // Carry now and then so that the columns never overflow.
    if (i % 1000 == 999) {
      for (size_t k = columns.size() - 1; k > 0; --k) {
        columns[k - 1] += columns[k] / 10;
        columns[k] %= 10;
      }
    }
  }
  // Going from the last column to the first leaves a single digit in each, which the conversion to
  // characters below relies on.
  for (size_t k = columns.size() - 1; k > 0; --k) {
    columns[k - 1] += columns[k] / 10;
    columns[k] %= 10;
  }
  std::string product;
  product.reserve(columns.size());
  for (uint32_t digit : columns) product.push_back(static_cast<char>('0' + digit));
  return StripLeadingZeros(std::move(product));
}

// Long division of magnitudes: the integer quotient; divisor not empty.
std::string DivideMagnitude(const std::string& dividend, const std::string& divisor) {
  // "157" / "12" goes: 1 holds 12 no times, 15 once with 3 left, 37 three times with 1 left, so
  // "013" becomes "13". An empty divisor would never end the inner loop, so callers rule out zero
  // first.
  std::string quotient;
  std::string remainder;
  quotient.reserve(dividend.size());
  for (char digit : dividend) {
    remainder.push_back(digit);
    // After an exact step the remainder is empty, and a pushed '0' would be a leading zero, which
    // breaks the comparison by length.
    remainder = StripLeadingZeros(std::move(remainder));
    int times = 0;
    // The remainder was below the divisor before the new digit came, so this runs at most nine
    // times and `times` stays one digit.
    while (CompareMagnitude(remainder, divisor) >= 0) {
      remainder = SubtractMagnitude(remainder, divisor);
      ++times;
    }
    quotient.push_back(static_cast<char>('0' + times));
  }
  return StripLeadingZeros(std::move(quotient));
}

// Both magnitudes brought to the larger scale.
void Align(std::string& a, int a_scale, std::string& b, int b_scale) {
  // Zeros appended to an empty magnitude would make a zero with digits. Both strings are left as
  // they are, so callers deal with zero operands themselves.
  if (a.empty() || b.empty()) return;
  // 1.5 and 0.25 are "15" at scale 1 and "25" at scale 2; they become "150" and "25", both at
  // scale 2.
  if (a_scale < b_scale) a.append(static_cast<size_t>(b_scale - a_scale), '0');
  if (b_scale < a_scale) b.append(static_cast<size_t>(a_scale - b_scale), '0');
}

// Significant digits kept after the point of a quotient (counted from its first non-zero
// digit when it is below one), unless a QuotientPrecision says otherwise.
constexpr int kQuotientDigits = 16;
constexpr int kMostQuotientDigits = 400;
// Each thread has its own setting, so a QuotientPrecision leaves divisions on other threads alone.
thread_local int quotient_digits = kQuotientDigits;
// Fraction digits a quotient is first worked out to beyond those kept, before it is rounded.
constexpr int kWorkingScale = 48;

}  // namespace

// The old setting is saved before it is replaced, so nested objects restore correctly when
// destroyed in reverse order. A request below 16 is raised to 16.
QuotientPrecision::QuotientPrecision(int digits) : saved_(quotient_digits) {
  quotient_digits = std::clamp(digits, kQuotientDigits, kMostQuotientDigits);
}

QuotientPrecision::~QuotientPrecision() { quotient_digits = saved_; }

int QuotientPrecision::Current() { return quotient_digits; }

Decimal::Decimal(bool negative, std::string digits, int scale)
    : negative_(negative), digits_(std::move(digits)), scale_(scale) {
  Normalize();
}

// Makes the form unique. Zeros are cut only while they follow the point: "1500" at scale 2 becomes
// "15" at scale 0, but "1500" at scale 0 keeps its zeros, which carry value.
void Decimal::Normalize() {
  digits_ = StripLeadingZeros(std::move(digits_));
  while (scale_ > 0 && !digits_.empty() && digits_.back() == '0') {
    digits_.pop_back();
    --scale_;
  }
  // There is no negative zero; Compare decides on the signs first and would otherwise put -0 below
  // 0.
  if (digits_.empty()) {
    negative_ = false;
    scale_ = 0;
  }
}

Decimal Decimal::FromInt(int64_t value) {
  bool negative = value < 0;
  // Unsigned subtraction gives the magnitude even of the lowest int64_t, whose negation does not
  // fit in the signed type.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  return Decimal(negative, std::to_string(magnitude), 0);
}

std::optional<Decimal> Decimal::Parse(std::string_view text) {
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  std::string digits;
  int scale = 0;
  bool seen_point = false;
  bool seen_digit = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digits.push_back(c);
      seen_digit = true;
      if (seen_point) ++scale;
    } else if (c == '.' && !seen_point) {
      seen_point = true;
    } else {
      return std::nullopt;
    }
  }
  // Refuses "", "-" and ".", while "5." passes as 5.
  if (!seen_digit) return std::nullopt;
  return Decimal(negative, std::move(digits), scale);
}

std::optional<Decimal> Decimal::FromDouble(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  char buffer[64];
  // One digit before the point and 14 after make 15 significant digits, which hides binary noise:
  // 0.1 + 0.2 comes out as 0.3.
  std::snprintf(buffer, sizeof buffer, "%.14e", value);
  // "-d.dddddddddddddde+XX"
  std::string text(buffer);
  size_t exponent_at = text.find('e');
  int exponent = std::atoi(text.c_str() + exponent_at + 1);
  bool negative = text[0] == '-';
  std::string digits;
  for (size_t i = 0; i < exponent_at; ++i) {
    if (text[i] >= '0' && text[i] <= '9') digits.push_back(text[i]);
  }
  // digits = d.ddd… times 10^exponent, that is an integer of digits.size() digits times
  // 10^(exponent - digits.size() + 1).
  int shift = exponent - static_cast<int>(digits.size()) + 1;
  // 1234.5 prints with exponent 3, so the shift is 3 - 15 + 1 = -11 and the 15 digits get scale
  // 11. For 1e20 the shift is 6, and six zeros are appended instead.
  if (shift >= 0) {
    digits.append(static_cast<size_t>(shift), '0');
    return Decimal(negative, std::move(digits), 0);
  }
  return Decimal(negative, std::move(digits), -shift);
}

std::string Decimal::ToString() const {
  if (digits_.empty()) return "0";
  std::string text = negative_ ? "-" : "";
  if (scale_ == 0) return text + digits_;
  // The value is below one, so the zeros after the point are not in digits_: "5" at scale 3 is
  // "0.005".
  if (static_cast<size_t>(scale_) >= digits_.size()) {
    text += "0.";
    text.append(static_cast<size_t>(scale_) - digits_.size(), '0');
    return text + digits_;
  }
  size_t integer_digits = digits_.size() - static_cast<size_t>(scale_);
  return text + digits_.substr(0, integer_digits) + "." + digits_.substr(integer_digits);
}

double Decimal::ToDouble() const { return std::strtod(ToString().c_str(), nullptr); }

std::optional<int64_t> Decimal::ToInt64() const {
  // Every integer of 18 digits fits in int64_t, so stoll cannot overflow. Integers of 19 digits
  // give null even where they would fit.
  if (scale_ != 0 || digits_.size() > 18) return std::nullopt;
  int64_t magnitude = digits_.empty() ? 0 : std::stoll(digits_);
  return negative_ ? -magnitude : magnitude;
}

Decimal Decimal::Negated() const { return Decimal(!negative_, digits_, scale_); }

Decimal Decimal::Absolute() const { return Decimal(false, digits_, scale_); }

Decimal Decimal::Truncated(int places) const {
  if (scale_ <= places) return *this;
  size_t dropped = static_cast<size_t>(scale_ - places);
  std::string kept =
      dropped >= digits_.size() ? std::string() : digits_.substr(0, digits_.size() - dropped);
  if (places >= 0) return Decimal(negative_, std::move(kept), places);
  // Zeros stand in for the digits cut before the point: 1234 to -2 places keeps "12" and becomes
  // 1200.
  if (!kept.empty()) kept.append(static_cast<size_t>(-places), '0');
  return Decimal(negative_, std::move(kept), 0);
}

Decimal Decimal::Rounded(int places) const {
  if (scale_ <= places) return *this;
  // When more digits are dropped than are held, the first one cut is an implied zero, so 0.004 to
  // one place does not round up. 0.05 to one place drops exactly its single digit, 5, and gives
  // 0.1.
  size_t dropped = static_cast<size_t>(scale_ - places);
  // The first digit cut off decides.
  bool round_up = dropped <= digits_.size() && digits_[digits_.size() - dropped] >= '5';
  Decimal cut = Truncated(places);
  if (!round_up) return cut;
  // One unit in the last kept place, with the sign of the value.
  Decimal unit = places >= 0
                     ? Decimal(negative_, "1", places)
                     : Decimal(negative_, "1" + std::string(static_cast<size_t>(-places), '0'), 0);
  // Adding a whole unit lets the carry run on: 9.96 to one place is 9.9 + 0.1 = 10, and -2.5 to
  // none is -2 - 1 = -3.
  return cut + unit;
}

Decimal Decimal::Floor() const {
  Decimal cut = Truncated(0);
  // Cutting moves a negative fraction up, so -2.5 is cut to -2 and needs one less; -2 itself
  // equals its cut and stays.
  if (negative_ && !(cut == *this)) return cut - FromInt(1);
  return cut;
}

Decimal operator+(const Decimal& a, const Decimal& b) {
  std::string x = a.digits_;
  std::string y = b.digits_;
  Align(x, a.scale_, y, b.scale_);
  int scale = std::max(a.scale_, b.scale_);
  // Align did nothing if either operand is zero, so these returns must come before x and y are
  // used.
  if (a.IsZero()) return b;
  if (b.IsZero()) return a;
  if (a.negative_ == b.negative_) return Decimal(a.negative_, AddMagnitude(x, y), scale);
  // The signs differ, so the smaller magnitude is taken from the larger, as SubtractMagnitude
  // requires, and the larger gives the sign: 5 + -7.5 is 75 - 50 at scale 1, hence -2.5.
  int order = CompareMagnitude(x, y);
  if (order == 0) return Decimal();
  if (order > 0) return Decimal(a.negative_, SubtractMagnitude(x, y), scale);
  return Decimal(b.negative_, SubtractMagnitude(y, x), scale);
}

Decimal operator-(const Decimal& a, const Decimal& b) { return a + b.Negated(); }

Decimal operator*(const Decimal& a, const Decimal& b) {
  // Scales add as the digits multiply: 1.5 * 0.02 is 15 * 2 = 30 at scale 3, normalized to 0.03.
  return Decimal(a.negative_ != b.negative_, MultiplyMagnitude(a.digits_, b.digits_),
                 a.scale_ + b.scale_);
}

std::optional<Decimal> Decimal::Divide(const Decimal& dividend, const Decimal& divisor) {
  if (divisor.IsZero()) return std::nullopt;
  if (dividend.IsZero()) return Decimal();
  // dividend / divisor = (a · 10^-sa) / (b · 10^-sb); worked out to `scale` fraction digits:
  // q = a · 10^(scale + sb - sa) / b.
  int scale = std::max(quotient_digits + kWorkingScale, dividend.scale_);
  std::string numerator = dividend.digits_;
  // `scale` is at least the dividend's own, so the number of zeros to append is never negative.
  numerator.append(static_cast<size_t>(scale + divisor.scale_ - dividend.scale_), '0');
  Decimal quotient(dividend.negative_ != divisor.negative_,
                   DivideMagnitude(numerator, divisor.digits_), scale);
  // A quotient too small for the working scale has come out as zero, with no first significant
  // digit to count from.
  if (quotient.IsZero()) return quotient;
  // Keep kQuotientDigits digits after the point, counted from the first significant digit
  // when the quotient is below one.
  int places = quotient_digits;
  // The difference is the number of zeros right after the point. 1 / 300 has two, so it is rounded
  // to 18 places and keeps sixteen threes.
  if (quotient.digits_.size() <= static_cast<size_t>(quotient.scale_)) {
    places += quotient.scale_ - static_cast<int>(quotient.digits_.size());
  }
  return quotient.Rounded(places);
}

std::optional<Decimal> Decimal::Modulo(const Decimal& number, const Decimal& divisor) {
  if (divisor.IsZero()) return std::nullopt;
  std::string x = number.digits_;
  std::string y = divisor.digits_;
  if (x.empty()) return Decimal();
  // At one scale both are integers, so 5.5 mod 2 becomes 55 mod 20 = 15, that is 1.5.
  Align(x, number.scale_, y, divisor.scale_);
  int scale = std::max(number.scale_, divisor.scale_);
  std::string quotient = DivideMagnitude(x, y);
  std::string remainder = SubtractMagnitude(x, MultiplyMagnitude(quotient, y));
  Decimal result(number.negative_, std::move(remainder), scale);
  // The remainder first has the number's sign: -7 mod 3 gives -1, and adding the divisor makes it
  // 2. Likewise 7 mod -3 goes from 1 to -2.
  if (!result.IsZero() && result.negative_ != divisor.negative_) result = result + divisor;
  return result;
}

int Decimal::Compare(const Decimal& a, const Decimal& b) {
  if (a.negative_ != b.negative_) return a.negative_ ? -1 : 1;
  std::string x = a.digits_;
  std::string y = b.digits_;
  Align(x, a.scale_, y, b.scale_);
  if (a.IsZero() || b.IsZero()) {
    if (a.IsZero() && b.IsZero()) return 0;
    if (a.IsZero()) return b.negative_ ? 1 : -1;
    return a.negative_ ? -1 : 1;
  }
  int order = CompareMagnitude(x, y);
  // Among negatives the larger magnitude is the smaller value, so -3 comes before -2.
  return a.negative_ ? -order : order;
}

}  // namespace larkspur_calc

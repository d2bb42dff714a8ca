// Exact decimal numbers of the calculation language: a sign, a magnitude of decimal digits and
// a scale (how many of those digits follow the point). Sums, differences and products are exact;
// quotients keep 16 significant digits after the point.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace larkspur_calc {

class Decimal {
 public:
  Decimal() = default;  // zero
  static Decimal FromInt(int64_t value);
  // Plain decimal text: an optional '-', digits, optionally '.' and digits ("-12.5", ".5").
  // Null for anything else.
  static std::optional<Decimal> Parse(std::string_view text);
  // The nearest decimal of 15 significant digits; null for infinities and NaN.
  static std::optional<Decimal> FromDouble(double value);

  // Plain decimal text without trailing zeros: "-12.5", "0.25", "3".
  std::string ToString() const;
  double ToDouble() const;
  // The value when it is an integer that fits.
  std::optional<int64_t> ToInt64() const;

  bool IsZero() const { return digits_.empty(); }
  bool IsNegative() const { return negative_; }
  bool IsInteger() const { return scale_ == 0; }
  // Significant digits held (grows with products and powers; callers bound it).
  size_t DigitCount() const { return digits_.size(); }

  Decimal Negated() const;
  Decimal Absolute() const;
  // Rounds half away from zero to `places` digits after the point (negative: before it).
  Decimal Rounded(int places) const;
  // Cuts toward zero to `places` digits after the point (negative: before it).
  Decimal Truncated(int places) const;
  // The largest integer not above the value.
  Decimal Floor() const;

  friend Decimal operator+(const Decimal& a, const Decimal& b);
  friend Decimal operator-(const Decimal& a, const Decimal& b);
  friend Decimal operator*(const Decimal& a, const Decimal& b);
  // Null when `divisor` is zero.
  static std::optional<Decimal> Divide(const Decimal& dividend, const Decimal& divisor);
  // The remainder with the sign of the divisor (-7 mod 3 is 2); null when `divisor` is zero.
  static std::optional<Decimal> Modulo(const Decimal& number, const Decimal& divisor);
  static int Compare(const Decimal& a, const Decimal& b);
  friend bool operator==(const Decimal& a, const Decimal& b) { return Compare(a, b) == 0; }

 private:
  Decimal(bool negative, std::string digits, int scale);
  void Normalize();

  bool negative_ = false;
  std::string digits_;  // magnitude, most significant first, no leading zeros; empty for zero
  int scale_ = 0;       // digits of digits_ after the point; may exceed digits_.size()
};

// While one lives, quotients on its thread keep `digits` digits after the point (16 to 400) in
// place of 16: SetPrecision.
class QuotientPrecision {
 public:
  explicit QuotientPrecision(int digits);
  ~QuotientPrecision();
  QuotientPrecision(const QuotientPrecision&) = delete;
  QuotientPrecision& operator=(const QuotientPrecision&) = delete;
  static int Current();

 private:
  int saved_;
};

}  // namespace larkspur_calc

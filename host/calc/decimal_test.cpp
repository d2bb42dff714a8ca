// Exact decimal arithmetic: parsing, printing, rounding with carries, quotients and remainders.
#include "host/calc/decimal.h"

#include <gtest/gtest.h>

namespace larkspur_calc {
namespace {

// Parses text that the tests expect to be valid. A rejected text is reported and zero takes its
// place, so the test runs on without reading an empty optional.
Decimal D(const char* text) {
  auto number = Decimal::Parse(text);
  EXPECT_TRUE(number.has_value()) << text;
  return number.value_or(Decimal());
}

TEST(DecimalTest, ParsesAndPrintsPlainDecimals) {
  const std::pair<const char*, const char*> kCases[] = {
      {"0", "0"},        {"-0", "0"},   {"007", "7"},    {"1.500", "1.5"}, {".5", "0.5"},
      {"-.05", "-0.05"}, {"12.", "12"}, {"-0.000", "0"}, {"100", "100"},   {"0.0001", "0.0001"},
  };
  // Printing shows the normal form: spare zeros go, a leading point gains its 0, and negative zero
  // loses its sign.
  for (const auto& [text, printed] : kCases) EXPECT_EQ(D(text).ToString(), printed) << text;
  // Rejected are a second point, a plus sign, an exponent, a space, a misplaced minus and texts
  // without a digit.
  for (const char* bad : {"", "-", ".", "1.2.3", "+1", "1e5", " 1", "1-"}) {
    EXPECT_FALSE(Decimal::Parse(bad).has_value()) << bad;
  }
}

TEST(DecimalTest, Arithmetic) {
  struct Case {
    const char* a;
    char op;
    const char* b;
    const char* result;  // "none" for a division by zero
  };
  // The quotients cover both ways of counting places: 1 / 3000 keeps sixteen digits after its
  // leading zeros, while the twenty-one digit dividend over 7 keeps sixteen after the point. The
  // remainders go through the four sign pairs of 7 and 3.
  const Case kCases[] = {
      {"0.1", '+', "0.2", "0.3"},
      {"999.99", '+', "0.01", "1000"},
      {"-5", '+', "3.25", "-1.75"},
      {"3.25", '-', "3.25", "0"},
      {"0.001", '-', "1", "-0.999"},
      {"-1.5", '*', "-0.2", "0.3"},
      {"99999999999999999999", '*', "99999999999999999999",
       "9999999999999999999800000000000000000001"},
      {"1", '/', "8", "0.125"},
      {"-2", '/', "3", "-0.6666666666666667"},
      {"1", '/', "3000", "0.0003333333333333333"},
      {"100000000000000000000", '/', "7", "14285714285714285714.2857142857142857"},
      {"0.000009", '/', "0.003", "0.003"},
      {"1", '/', "0", "none"},
      {"7", '%', "3", "1"},
      {"-7", '%', "3", "2"},
      {"7", '%', "-3", "-2"},
      {"-7", '%', "-3", "-1"},
      {"5.5", '%', "-2", "-0.5"},
      {"6", '%', "3", "0"},
      {"1", '%', "0", "none"},
  };
  for (const Case& c : kCases) {
    Decimal a = D(c.a);
    Decimal b = D(c.b);
    // Stays empty when Divide or Modulo refuses a zero divisor, which the check below prints as
    // "none".
    std::optional<Decimal> result;
    switch (c.op) {
      case '+':
        result = a + b;
        break;
      case '-':
        result = a - b;
        break;
      case '*':
        result = a * b;
        break;
      case '/':
        result = Decimal::Divide(a, b);
        break;
      case '%':
        result = Decimal::Modulo(a, b);
        break;
    }
    EXPECT_EQ(result ? result->ToString() : "none", c.result) << c.a << c.op << c.b;
  }
}

TEST(DecimalTest, RoundsHalfAwayFromZeroAndTruncatesTowardZero) {
  struct Case {
    const char* value;
    int places;
    const char* rounded;
    const char* truncated;
  };
  // 9.995 carries through all its digits, -951 at -3 rounds to a unit above its own digits, and 49
  // at -2 vanishes. With more places than the number has, nothing changes.
  const Case kCases[] = {
      {"2.345", 2, "2.35", "2.34"}, {"-2.345", 2, "-2.35", "-2.34"}, {"9.995", 2, "10", "9.99"},
      {"0.5", 0, "1", "0"},         {"-0.5", 0, "-1", "0"},          {"0.0005", 3, "0.001", "0"},
      {"0.00049", 3, "0", "0"},     {"1250", -2, "1300", "1200"},    {"-951", -3, "-1000", "0"},
      {"49", -2, "0", "0"},         {"1.5", 5, "1.5", "1.5"},        {"123", 0, "123", "123"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(D(c.value).Rounded(c.places).ToString(), c.rounded) << c.value << " " << c.places;
    EXPECT_EQ(D(c.value).Truncated(c.places).ToString(), c.truncated) << c.value << " " << c.places;
  }
  // Floor goes down, not toward zero, so only the negative value moves away from its truncation.
  EXPECT_EQ(D("-2.5").Floor().ToString(), "-3");
  EXPECT_EQ(D("2.5").Floor().ToString(), "2");
}

// Differing scales are aligned first: 0.99 against 1 becomes 99 against 100. For -2 and -10 the
// order of the magnitudes is turned round.
TEST(DecimalTest, ComparesAcrossScalesAndSigns) {
  EXPECT_EQ(Decimal::Compare(D("1.10"), D("1.1")), 0);
  EXPECT_EQ(Decimal::Compare(D("-0.1"), D("0")), -1);
  EXPECT_EQ(Decimal::Compare(D("0"), D("-0.1")), 1);
  EXPECT_EQ(Decimal::Compare(D("-2"), D("-10")), 1);
  EXPECT_EQ(Decimal::Compare(D("0.99"), D("1")), -1);
  EXPECT_EQ(Decimal::Compare(D("10"), D("9.999")), 1);
}

TEST(DecimalTest, ConvertsFromDoubles) {
  EXPECT_EQ(Decimal::FromDouble(0.1)->ToString(), "0.1");
  EXPECT_EQ(Decimal::FromDouble(-1e20)->ToString(), "-100000000000000000000");
  // Only fifteen significant digits are taken from a double, so a third ends after fifteen threes.
  EXPECT_EQ(Decimal::FromDouble(1.0 / 3.0)->ToString(), "0.333333333333333");
  EXPECT_EQ(Decimal::FromDouble(2.5e-7)->ToString(), "0.00000025");
  EXPECT_FALSE(Decimal::FromDouble(1.0 / 0.0).has_value());
  EXPECT_EQ(D("-12.5").ToInt64(), std::nullopt);
  EXPECT_EQ(D("-125").ToInt64(), -125);
}

}  // namespace
}  // namespace larkspur_calc

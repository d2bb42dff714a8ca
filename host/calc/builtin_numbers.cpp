// Number functions: aggregates over their arguments, roots, logarithms, signs, random numbers.
#include <cmath>
#include <random>

#include "host/calc/builtin_support.h"

namespace larkspur_calc {
namespace {

// Aggregates skip empty arguments, as they skip empty fields.
std::vector<Decimal> NonEmptyNumbers(const Arguments& a) {
  // Average divides by the size of this vector, so a skipped argument does not pull the result
  // down: 4, an empty one and 8 average 6.
  std::vector<Decimal> numbers;
  for (const Value& value : a) {
    if (!value.IsEmpty()) numbers.push_back(value.AsNumber());
  }
  return numbers;
}

// Returns the winning argument itself where it is numeric, which is why it tracks a pointer into
// the arguments rather than a converted number.
Value Extreme(const Arguments& a, bool largest) {
  // A date or time stays one.
  const Value* best = nullptr;
  for (const Value& value : a) {
    if (value.IsEmpty()) continue;
    if (best == nullptr) {
      best = &value;
      continue;
    }
    int order = Decimal::Compare(value.AsNumber(), best->AsNumber());
    // The comparison is strict, so the first of several equal arguments wins, and with it its
    // type.
    if (largest ? order > 0 : order < 0) best = &value;
  }
  if (best == nullptr) return Value();
  // A text that won by its number is returned as that number, not as the text.
  return best->is_numeric() ? *best : NumberValue(best->AsNumber());
}

Value Min(const Arguments& a, size_t) { return Extreme(a, false); }
Value Max(const Arguments& a, size_t) { return Extreme(a, true); }

Value Sum(const Arguments& a, size_t) {
  Decimal total;
  for (const Decimal& number : NonEmptyNumbers(a)) total = total + number;
  return NumberValue(total);
}

Value Average(const Arguments& a, size_t) {
  std::vector<Decimal> numbers = NonEmptyNumbers(a);
  // With nothing to average the result is empty, whereas Sum gives its starting total. The test
  // also keeps the divisor below from being zero, so the result of Divide can be dereferenced.
  if (numbers.empty()) return Value();
  Decimal total;
  for (const Decimal& number : numbers) total = total + number;
  return NumberValue(
      *Decimal::Divide(total, Decimal::FromInt(static_cast<int64_t>(numbers.size()))));
}

// How many arguments hold a value.
Value Count(const Arguments& a, size_t) {
  int64_t count = 0;
  // Nothing is converted to a number here, so a text counts like any other value.
  for (const Value& value : a) count += value.IsEmpty() ? 0 : 1;
  return IntegerValue(count);
}

// Functions worked out in floating point keep its 15 significant digits; a result with no
// number value (the root of a negative number, the logarithm of zero) is "?".
Value Floating(double result) {
  auto number = Decimal::FromDouble(result);
  if (!number) return TextValue(u"?");
  return NumberValue(*number);
}

Value Sqrt(const Arguments& a, size_t) {
  Decimal number = a[0].AsNumber();
  // Tested on the exact Decimal, before the conversion to double.
  if (number.IsNegative()) return TextValue(u"?");
  return Floating(std::sqrt(number.ToDouble()));
}

Value Exp(const Arguments& a, size_t) { return Floating(std::exp(a[0].AsNumber().ToDouble())); }

// Shared by Ln and Log, which differ only in the function passed. They wrap it in a lambda because
// std::log and std::log10 are overloaded; a lambda without captures converts to the plain pointer.
Value Logarithm(const Arguments& a, double (*log)(double)) {
  Decimal number = a[0].AsNumber();
  // Zero and negative numbers have no real logarithm, so log is called only with numbers above
  // zero.
  if (number.IsNegative() || number.IsZero()) return TextValue(u"?");
  return Floating(log(number.ToDouble()));
}

Value Ln(const Arguments& a, size_t) {
  return Logarithm(a, [](double x) { return std::log(x); });
}
Value Log(const Arguments& a, size_t) {
  return Logarithm(a, [](double x) { return std::log10(x); });
}

Value Sign(const Arguments& a, size_t) {
  Decimal number = a[0].AsNumber();
  // Zero is tested first, so the sign is looked at only for other numbers.
  return IntegerValue(number.IsZero() ? 0 : (number.IsNegative() ? -1 : 1));
}

// A number from 0 up to (not including) 1.
Value Random(const Arguments&, size_t) {
  // Static, so it is seeded once, at the first call, and later calls continue the same sequence.
  static std::mt19937_64 generator{std::random_device{}()};
  std::uniform_real_distribution<double> distribution(0.0, 1.0);
  return Floating(distribution(generator));
}

Value GetAsBoolean(const Arguments& a, size_t) {
  if (a[0].IsEmpty()) return Value::Boolean(false);
  // Any number but zero is true, negative ones and fractions included.
  return Value::Boolean(!a[0].AsNumber().IsZero());
}

constexpr FunctionForm kEager = FunctionForm::kEager;

// A maximum of -1 stands for a list of any length. SetPrecision has no function pointer: its own
// form marks it as one that cannot be called through the table like the kEager ones.
const BuiltinFunction kNumberFunctions[] = {
    {"Average", 1, -1, kEager, Average, "Average ( field { ; field… } )"},
    {"Count", 1, -1, kEager, Count, "Count ( field { ; field… } )"},
    {"Exp", 1, 1, kEager, Exp, "Exp ( number )"},
    {"GetAsBoolean", 1, 1, kEager, GetAsBoolean, "GetAsBoolean ( data )"},
    {"Ln", 1, 1, kEager, Ln, "Ln ( number )"},
    {"Log", 1, 1, kEager, Log, "Log ( number )"},
    {"Max", 1, -1, kEager, Max, "Max ( field { ; field… } )"},
    {"Min", 1, -1, kEager, Min, "Min ( field { ; field… } )"},
    {"Random", 0, 0, kEager, Random, "Random"},
    {"SetPrecision", 2, 2, FunctionForm::kSetPrecision, nullptr,
     "SetPrecision ( expression ; precision )"},
    {"Sign", 1, 1, kEager, Sign, "Sign ( number )"},
    {"Sqrt", 1, 1, kEager, Sqrt, "Sqrt ( number )"},
    {"Sum", 1, -1, kEager, Sum, "Sum ( field { ; field… } )"},
};

}  // namespace

std::span<const BuiltinFunction> NumberFunctions() { return kNumberFunctions; }

}  // namespace larkspur_calc

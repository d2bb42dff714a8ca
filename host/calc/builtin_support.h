// What the files of built-in functions share: the shapes of arguments and results, and the
// tables each file gives FindBuiltin.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/calc/builtin_functions.h"
#include "host/calc/calc_error.h"
#include "host/calc/value.h"

namespace larkspur_calc {

using Arguments = std::vector<Value>;

// A number argument as a count or position: its integer part, clamped to what a text can hold.
inline int64_t CountOf(const Value& value) {
  Decimal whole = value.AsNumber().Truncated(0);
  if (auto exact = whole.ToInt64()) return *exact;
  return whole.IsNegative() ? std::numeric_limits<int32_t>::min()
                            : std::numeric_limits<int32_t>::max();
}

inline Value TextValue(std::u16string text) { return Value::Text(std::move(text)); }
inline Value NumberValue(Decimal number) { return Value::Number(std::move(number)); }
inline Value IntegerValue(int64_t number) { return Value::Number(Decimal::FromInt(number)); }

inline void CheckTextSize(const std::u16string& text, size_t offset) {
  if (text.size() > kMaxTextUnits) throw CalcError(kErrorCalculation, "text too long", offset);
}

// Lists: values separated by line breaks (LF, CR LF or CR).
std::vector<std::u16string_view> SplitValues(std::u16string_view list);
// The values, each followed by a line break, as the value-list functions give them.
std::u16string JoinValues(const std::vector<std::u16string_view>& values);

// The tables of the files of functions, searched after the core ones.
std::span<const BuiltinFunction> NumberFunctions();
std::span<const BuiltinFunction> DateFunctions();
std::span<const BuiltinFunction> ListFunctions();
std::span<const BuiltinFunction> JsonFunctions();

}  // namespace larkspur_calc

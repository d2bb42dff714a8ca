// The calculation language's own functions. Most take their arguments evaluated, left to
// right; If, Case, Choose, Evaluate and SetPrecision are evaluated by the engine itself (only the
// chosen branch runs), and Let, While and Get have their own syntax.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/calc/value.h"

namespace larkspur_calc {

// SetPrecision evaluates its expression with the quotients it asks for; While has its own
// syntax, as Let does.
// ExecuteSQL asks the engine's data file.
enum class FunctionForm { kEager, kIf, kCase, kChoose, kEvaluate, kSetPrecision, kExecuteSql };

struct BuiltinFunction {
  const char* name;
  int min_arguments;
  int max_arguments;  // -1: no upper bound
  FunctionForm form;
  // Eager functions: the value for evaluated arguments. Throws CalcError pointing at `offset`.
  Value (*apply)(const std::vector<Value>& arguments, size_t offset);
  const char* prototype;
};

// Case-insensitive; null when the language has no such function.
const BuiltinFunction* FindBuiltin(std::u16string_view name);
// Every function name of the language (for completion), Let and Get included.
std::vector<std::string> BuiltinNames();
// The language's named numbers (JSONString, JSONNumber, …) by lower-case name.
std::optional<int> NamedConstant(std::u16string_view key);
// The parameters Get ( … ) knows, lower case.
bool IsGetParameter(std::u16string_view key);

}  // namespace larkspur_calc

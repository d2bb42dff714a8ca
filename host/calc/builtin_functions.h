// The calculation language's own functions. Most take their arguments evaluated, left to
// right; If, Case, Choose and Evaluate are evaluated by the engine itself (only the chosen
// branch runs), and Let and Get have their own syntax.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "value.h"

namespace larkspur_calc {

enum class FunctionForm { kEager, kIf, kCase, kChoose, kEvaluate };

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
// The parameters Get ( … ) knows, lower case.
bool IsGetParameter(std::u16string_view key);

}  // namespace larkspur_calc

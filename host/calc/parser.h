// Reads a calculation text into its syntax tree. Throws CalcError (syntax errors, unknown
// functions, wrong argument counts of the language's own functions) pointing at the place.
#pragma once

#include <functional>
#include <string_view>

#include "syntax_tree.h"

namespace larkspur_calc {

// Whether a plug-in function of that name is registered now.
using PluginLookup = std::function<bool(std::u16string_view name)>;

// Parses source[begin, end) (UTF-8); offsets in the tree and in errors are into `source`, so
// that a step of a script file points at its place in the file.
NodePtr ParseCalculation(std::string_view source, size_t begin, size_t end,
                         const PluginLookup& is_plugin_function);

inline NodePtr ParseCalculation(std::string_view source, const PluginLookup& is_plugin_function) {
  return ParseCalculation(source, 0, source.size(), is_plugin_function);
}

// Whether a calculation typed so far still has a bracket, a text or a comment open (so that the
// REPL reads on).
bool IsUnfinished(std::string_view text);

// How deep parentheses, calls and unary operators may nest.
constexpr int kMaxNesting = 200;

}  // namespace larkspur_calc

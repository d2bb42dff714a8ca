// Reads a calculation text into its syntax tree. Throws CalcError (syntax errors, unknown
// functions, wrong argument counts of the language's and the plug-ins' functions) pointing at
// the place.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/calc/syntax_tree.h"

namespace larkspur_calc {

// What the parser needs to know of a plug-in function: how many arguments it takes.
struct PluginSignature {
  std::string name;       // as registered, UTF-8
  std::string prototype;  // for the message of a wrong count
  int min_arguments = 0;
  int max_arguments = 0;  // -1: no limit
};

// The plug-in function of that name registered now, or none.
using PluginLookup = std::function<std::optional<PluginSignature>(std::u16string_view name)>;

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

// Rules and declarations: https://www.w3.org/TR/css-syntax-3/#parsing, with the nested rules of
// https://www.w3.org/TR/css-nesting-1/ as browsers parse them.
//
// The parser streams: it reads tokens as it goes and hands each top-level rule to a callback as
// soon as it is complete, so a large style sheet is never held as component values. It keeps
// only what its caller wants: declarations whose property the caller names, and the blocks of the
// at-rules that hold rules (@media, @supports, @layer...). Everything else is consumed and
// dropped, as the standard drops what it does not understand.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "web/css/component_value.h"

namespace web::css {

// https://www.w3.org/TR/css-syntax-3/#declaration
struct ParsedDeclaration {
  std::string name;                   // ASCII lower case
  std::vector<ComponentValue> value;  // white space around it removed, !important taken off
  bool important = false;
};

// https://www.w3.org/TR/css-syntax-3/#at-rule and #qualified-rule
struct ParsedRule {
  bool is_at_rule = false;
  std::string name;  // an at-rule's name, ASCII lower case
  std::vector<ComponentValue> prelude;
  bool has_block = false;
  std::vector<ParsedDeclaration> declarations;  // what a style rule's block declares
  std::vector<ParsedRule> rules;  // the rules inside an at-rule's block, or nested style rules
  bool too_deep = false;          // its block nested deeper than the bound; nothing of it was kept
};

struct ParseOptions {
  // Whether a declaration of this property (lower case) is kept; others are dropped.
  std::function<bool(std::string_view)> wants_property;
  // Whether an at-rule of this name (lower case) holds rules to keep.
  std::function<bool(std::string_view)> wants_rules_of;
};

// https://www.w3.org/TR/css-syntax-3/#parse-stylesheet: each top-level rule in order.
void ParseStyleSheet(std::string_view text, const ParseOptions& options,
                     const std::function<void(ParsedRule&&)>& on_rule);

// https://www.w3.org/TR/css-syntax-3/#parse-list-of-declarations (a style attribute).
std::vector<ParsedDeclaration> ParseDeclarationList(std::string_view text,
                                                    const ParseOptions& options);

}  // namespace web::css

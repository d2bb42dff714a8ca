// Declarations of the properties this engine computes: their names, shorthands and value
// grammars, parsed into one small value per longhand.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "web/css/computed_style.h"
#include "web/css/rule_parser.h"

namespace web::css {

// https://www.w3.org/TR/css-cascade-5/#defaulting-keywords
enum class CssWideKeyword : uint8_t { kNone, kInitial, kInherit, kUnset, kRevert, kRevertLayer };

struct Declaration {
  PropertyId property;
  uint8_t value = 0;  // the property's enum, when keyword is kNone
  CssWideKeyword keyword = CssWideKeyword::kNone;
  bool important = false;
};

// Whether a declaration of this name (lower case) sets a property computed here, longhand or
// shorthand.
bool IsComputedProperty(std::string_view name);

// The longhand declarations a parsed declaration stands for; nothing when its value is invalid
// for the property
// (https://www.w3.org/TR/css-syntax-3/#css-parse-something-according-to-a-css-grammar).
void ExpandDeclaration(const ParsedDeclaration& declaration, std::vector<Declaration>& out);

// For @supports (https://www.w3.org/TR/css-conditional-3/#at-supports): whether a declaration
// of this name and value is supported. Properties computed here check their grammar; other
// properties that browsers know are supported with any value.
bool SupportsDeclaration(std::string_view name, const std::vector<ComponentValue>& value);

}  // namespace web::css

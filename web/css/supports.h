// @supports conditions: https://www.w3.org/TR/css-conditional-4/#at-supports
#pragma once

#include <vector>

#include "web/css/component_value.h"

namespace web::css {

// Whether the condition (an @supports prelude, or @import's supports()) holds: declarations of
// the properties computed here by their grammar, other properties browsers know by name,
// selector() by the selector parser. A condition that does not parse is false.
bool SupportsConditionHolds(const std::vector<ComponentValue>& values);

}  // namespace web::css

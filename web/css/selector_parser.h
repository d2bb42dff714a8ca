// Selectors from component values, for the style sheets (whose rule preludes are already
// component values) and for @supports selector().
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "web/css/component_value.h"
#include "web/css/selector.h"

namespace web::css {

// What a pseudo-class that is valid but not evaluated here (:invalid...) does: make the selector
// an error (querySelectorAll), or match nothing (a style sheet keeps its rule).
enum class UnsupportedPseudoClasses { kError, kNeverMatch };

// A rule's selector list. With `parent`, the list of a nested style rule
// (https://www.w3.org/TR/css-nesting-1/): relative selectors, & standing for the parent's.
std::optional<SelectorList> ParseSelectorValues(
    const std::vector<ComponentValue>& values, std::shared_ptr<const SelectorList> parent,
    std::string* error, UnsupportedPseudoClasses mode = UnsupportedPseudoClasses::kError);

}  // namespace web::css

// The An+B microsyntax: https://www.w3.org/TR/css-syntax-3/#anb-microsyntax
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "web/css/component_value.h"

namespace web::css {

struct AnPlusB {
  int a = 0;
  int b = 0;
};

// https://www.w3.org/TR/css-syntax-3/#anb-production: parses the values from `*position` to the
// end, or up to an ident "of" (which is left at *position) when `stop_at_of`; white space around
// the tokens is skipped. nullopt when they are not an An+B.
std::optional<AnPlusB> ParseAnPlusB(const std::vector<ComponentValue>& values, size_t* position,
                                    bool stop_at_of);

}  // namespace web::css

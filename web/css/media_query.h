// Media queries (https://www.w3.org/TR/mediaqueries-4/) evaluated for the one device the
// embedded engine is: a colour screen of the viewport's size (1280 × 720 unless the engine sets
// another) at 1 dppx, with a fine pointer that can hover, light colours, no script.
#pragma once

#include <string_view>
#include <vector>

#include "web/css/component_value.h"

namespace web::css {

// The size of the viewport and screen in CSS pixels, set before any page is styled.
void SetViewportSize(double width, double height);

// https://www.w3.org/TR/mediaqueries-4/#mq-list: true when any query of the list matches (an
// empty list matches all); a query that does not parse matches nothing ("not all").
bool MatchesMediaQueryList(const std::vector<ComponentValue>& values);
// The same for the text of a media attribute or of @import's media.
bool MatchesMediaQueryList(std::string_view text);

}  // namespace web::css

// The value sanitization algorithms of the input types
// (https://html.spec.whatwg.org/#value-sanitization-algorithm): what an input's value becomes when
// the markup or a script gives one that its type does not accept.
#pragma once

#include <string>
#include <string_view>

#include "web/dom/node.h"

namespace web::forms {

// `value` sanitized for `input` of type `type` (in lower case; the range type reads the input's
// min, max and step).
std::string SanitizeValue(const dom::Element& input, const std::string& type,
                          std::string_view value);

}  // namespace web::forms

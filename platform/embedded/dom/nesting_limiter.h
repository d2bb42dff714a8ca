// A cheap pre-scan that keeps pathological nesting away from the HTML parser, whose time grows
// with the square of the nesting depth. It follows start and end tags roughly as tree
// construction would (void elements, elements whose end tag is implied, raw text, scope
// boundaries) and drops the start tags, with their end tags, of elements that would open beyond
// `max_depth`; their content stays, inside the deepest element kept.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace embedded::dom {

// The markup to parse in place of `html`, or nullopt when nothing in it nests that deep (the
// common case: the input is parsed as it is).
std::optional<std::string> LimitNesting(std::string_view html, size_t max_depth);

}  // namespace embedded::dom

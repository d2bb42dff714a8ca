// Elements found by their text, as the text= selectors of browser test tools read it: `"Exact"`
// (or 'Exact') matches an element one of whose own text nodes is that text once white space is
// trimmed and collapsed; anything else matches, ignoring case and surrounding white space, an
// element whose text holds it, and only the smallest such elements (none of whose child
// elements holds it too). An element's text is that of its text nodes and child elements (a
// button input's: its value), leaving out scripts, styles and the document's head.
#pragma once

#include <string_view>
#include <vector>

#include "web/dom/node.h"

namespace engines::embedded {

// The matches among the elements of `root`'s subtree (root included when it is an element), in
// tree order.
std::vector<web::dom::Element*> ElementsWithText(const web::dom::Node& root,
                                                 std::string_view selector);

}  // namespace engines::embedded

// XPath 1.0 (https://www.w3.org/TR/1999/REC-xpath-19991116/) over the embedded engine's document
// tree, as document.evaluate answers it for an HTML document: the data model of section 5 (the
// root node, elements, attributes, text, comments; template contents are not in the tree, as
// browsers keep them in a fragment of their own), the expressions of sections 2 and 3 and the
// core function library of section 4. A name test without a prefix matches HTML elements and
// attributes by the test's ASCII lower case, other elements by their name as written (the HTML
// standard's "Interactions with XPath and XSLT"). No namespace prefix is bound, and a variable
// reads as the empty string, as Chromium reads one that no binding gives.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "web/dom/node.h"

namespace web::xpath {

struct Expression;

// A parsed expression; null with the reason in *error for one that does not parse.
std::shared_ptr<const Expression> Parse(std::string_view text, std::string* error);

// The elements of the node-set the expression gives with `context` as the context node, in
// document order (other nodes of it left out, as a selector that finds elements leaves them).
// nullopt, with the reason in *error, when its value is no node-set or it calls what the
// library does not have.
std::optional<std::vector<dom::Element*>> SelectElements(const Expression& expression,
                                                         const dom::Node& context,
                                                         std::string* error);

}  // namespace web::xpath

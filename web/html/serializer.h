// The HTML fragment serialization algorithm
// (https://html.spec.whatwg.org/#serialising-html-fragments): what outerHTML and innerHTML give.
#pragma once

#include <string>

#include "web/dom/node.h"

namespace web::html {

// The node itself and its subtree.
std::string SerializeOuter(const dom::Node& node);
// The node's children.
std::string SerializeInner(const dom::Node& node);
// The same into `out` (emptied first), whose memory a caller serialising many elements reuses.
void SerializeOuter(const dom::Node& node, std::string& out);
void SerializeInner(const dom::Node& node, std::string& out);

// The setters, by the HTML standard: innerHTML replaces the children with the fragment parsed in
// the element's context; outerHTML replaces the element by the fragment parsed in its parent's
// context (an element whose parent is the document refuses: false).
void SetInnerHtml(dom::Element& element, std::string_view utf8);
bool SetOuterHtml(dom::Element& element, std::string_view utf8);

}  // namespace web::html

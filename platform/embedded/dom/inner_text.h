// innerText (https://html.spec.whatwg.org/#the-innertext-idl-attribute) by the rendering rules
// applied to each element's default display: block boundaries, br, table cells and rows, pre and
// the other white-space-preserving elements, hidden and script content left out.
#pragma once

#include <string>
#include <string_view>

#include "node.h"

namespace embedded::dom {

std::string InnerText(const Element& element);
// The setter: replaces the children by text, with a br for each line break.
void SetInnerText(Element& element, std::string_view utf8);

}  // namespace embedded::dom

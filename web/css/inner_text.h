// The innerText getter (https://html.spec.whatwg.org/#the-innertext-idl-attribute) from the
// computed style of the element's document: what is not displayed is left out, blocks give
// required line breaks and paragraphs two, table cells a tab and rows a line feed, white space
// collapses or stays as white-space says, text-transform applies. The style is worked out when
// first needed after a change of the document (DocumentStyle).
#pragma once

#include <string>

#include "web/dom/node.h"

namespace web::css {

std::string InnerText(const dom::Element& element);

}  // namespace web::css

// The innerText setter: https://html.spec.whatwg.org/#set-the-inner-text-steps. (The getter,
// which needs the computed style, is web/css/inner_text.h.)
#pragma once

#include <string_view>

#include "web/dom/node.h"

namespace web::dom {

// Replaces the children by text, with a br for each line break.
void SetInnerText(Element& element, std::string_view utf8);

}  // namespace web::dom

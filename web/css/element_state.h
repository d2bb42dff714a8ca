// What the state pseudo-classes ask of an element, by the HTML standard's definitions
// (https://html.spec.whatwg.org/#pseudo-classes): links, form control state (read through
// form_controls, which keeps what a user or a script changed), language, directionality.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "web/css/selector.h"
#include "web/dom/node.h"

namespace web::css {

// :link and :any-link: a and area elements with an href attribute (no link is ever visited).
bool IsLink(const dom::Element& element);
// :enabled and :disabled apply to buttons, inputs, selects, text areas, option groups, options
// and field sets; an element matches at most one of them.
bool IsEnabled(const dom::Element& element);
bool IsDisabledControl(const dom::Element& element);
// :checked: check boxes and radio buttons that are checked, options that are selected.
bool IsChecked(const dom::Element& element);
bool IsIndeterminate(const dom::Element& element);
bool IsDefault(const dom::Element& element);
// :required and :optional: inputs, selects and text areas, one or the other.
bool IsRequired(const dom::Element& element);
bool IsOptional(const dom::Element& element);
bool IsReadWrite(const dom::Element& element);
bool IsPlaceholderShown(const dom::Element& element);
// :defined: every element but autonomous custom elements, which only a script could define.
bool IsDefined(const dom::Element& element);
// :target: the element the document's address points at with its fragment
// (https://html.spec.whatwg.org/#the-indicated-part-of-the-document), or null.
const dom::Element* TargetElement(const dom::Document& document);
// :open: details and dialog elements that are open.
bool IsOpen(const dom::Element& element);
// The document's default language set by a Content-Language meta element ("" when none).
std::string PragmaLanguage(const dom::Document& document);
// :lang(): https://www.w3.org/TR/selectors-4/#the-lang-pseudo, by prefix as Chromium does.
bool MatchesLanguage(const dom::Element& element, const std::vector<std::string>& ranges,
                     std::string_view pragma_language);
// :dir(): https://html.spec.whatwg.org/#the-directionality
bool MatchesDirection(const dom::Element& element, std::string_view direction);

}  // namespace web::css

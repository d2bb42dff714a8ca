// The cascade (https://www.w3.org/TR/css-cascade-5/#cascading) of the properties computed
// here, for one element: origin and importance, the style attribute, layers, specificity and
// order of appearance; then defaulting (inheritance, the CSS-wide keywords) and the computed
// value of display (https://www.w3.org/TR/css-display-3/#transformations).
#pragma once

#include <optional>
#include <vector>

#include "web/css/computed_style.h"
#include "web/css/rule_set.h"

namespace web::css {

struct CascadeSources {
  const RuleSet* user_agent = nullptr;
  const RuleSet* user_agent_quirks = nullptr;  // the quirks mode additions, or null
  const RuleSet* author = nullptr;             // may be null
  const AncestorFilter* ancestors = nullptr;   // the element's ancestors, or null
};

// The element's computed style. `parent` is its parent element's (null for the root);
// `style_attribute` the declarations of its style attribute (may be null);
// `blockified_by_parent` whether the box it sits in is a flex or grid container.
ComputedStyle Cascade(const dom::Element& element, const ComputedStyle* parent,
                      const std::vector<Declaration>* style_attribute, bool blockified_by_parent,
                      const CascadeSources& sources, SelectorMatcher& matcher);

// https://www.w3.org/TR/css-display-3/#blockify
Display Blockify(Display display);

// What the element's ::before (`after` false) or ::after pseudo-element generates: kContentNone
// unless its cascaded content is other than none and normal.
uint8_t GeneratesContent(const dom::Element& element, bool after, const CascadeSources& sources,
                         SelectorMatcher& matcher);

// The text-transform of the element's ::first-letter, when a rule sets it.
std::optional<uint8_t> FirstLetterTransform(const dom::Element& element, const ComputedStyle& style,
                                            const CascadeSources& sources,
                                            SelectorMatcher& matcher);

}  // namespace web::css

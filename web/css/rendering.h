// What the HTML standard's Rendering section and browsers decide beyond style sheets: which
// elements are replaced (their children draw nothing), which children of a select, an optgroup
// or a closed details are drawn, and how SVG and MathML lay out text.
#pragma once

#include "web/css/computed_style.h"
#include "web/dom/node.h"

namespace web::css {

// https://html.spec.whatwg.org/#replaced-elements: img, input, textarea, iframe, video, audio,
// canvas, embed, object, frame, meter, progress. Their children are not rendered.
bool IsReplaced(const dom::Element& element);

// Whether a child of `parent` is rendered at all (given that `parent` is): a select shows its
// elements only (no text of its own), an optgroup its options, a closed details its first summary;
// SVG draws text only in text elements and the children of its containers; MathML text only in
// tokens.
bool ChildIsRendered(const dom::Element& parent, const dom::Node& child);

// The display a box of the element is laid out with, from its computed display: SVG and MathML
// elements follow their own layout (an svg or math box is an atomic inline, an SVG text element
// and a MathML token a block, what SVG does not draw is none).
Display UsedDisplay(const dom::Element& element, const ComputedStyle& style);

}  // namespace web::css

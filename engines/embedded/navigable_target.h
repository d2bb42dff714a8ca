// Where a link or a form submission loads: its own window or frame, its parent, the top, a frame
// or window of the name it targets, or a new window.
// https://html.spec.whatwg.org/#the-rules-for-choosing-a-navigable
#pragma once

#include <memory>
#include <string>

#include "engines/embedded/browsing_context.h"

namespace engines::embedded {

// The target of a hyperlink (its target attribute, else the document's <base target>).
std::string LinkTarget(const web::dom::Element& link);
// The target of a submission (the submitter's formtarget, the form's target, <base target>).
std::string FormTarget(const web::dom::Element& form, const web::dom::Element* submitter);

// The context `target` names, seen from `current`: "" and "_self" the current one, "_parent" and
// "_top" its ancestors, a name the frame of that name in the same window (or a window opened with
// that name); "_blank" and a name nobody bears open a new window (named so). Null when the
// current context is closed.
std::shared_ptr<BrowsingContext> ChooseNavigable(const std::shared_ptr<BrowsingContext>& current,
                                                 const std::string& target);

}  // namespace engines::embedded

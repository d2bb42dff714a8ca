// Form submission: the entry list and the request a submission sends.
// https://html.spec.whatwg.org/#form-submission-algorithm
#pragma once

#include <optional>
#include <vector>

#include "dom/node.h"
#include "network_names.h"

namespace embedded {

// https://html.spec.whatwg.org/#constructing-the-form-data-set
std::vector<FormEntry> ConstructEntryList(const dom::Element& form, const dom::Element* submitter);

// The request that submitting `form` (with `submitter`, or null for submit()) makes its browsing
// context load; nullopt when the submission loads nothing (a javascript: or mailto: action, a
// dialog method, an action that is no URL).
std::optional<FetchRequest> PlanSubmission(const dom::Element& form, const dom::Element* submitter);

}  // namespace embedded

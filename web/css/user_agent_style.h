// The user-agent style sheet: the rules of the HTML standard's Rendering section
// (https://html.spec.whatwg.org/#rendering) for the properties computed here, with the few
// additions browsers make (Chromium's form controls, options and MathML tokens).
#pragma once

#include "web/css/rule_set.h"

namespace web::css {

// Parsed once for the process.
const RuleSet& UserAgentRules();
// The additions of quirks mode (https://quirks.spec.whatwg.org/).
const RuleSet& UserAgentQuirksRules();

}  // namespace web::css

/*
 * Keeps two style sheets as text inside the program and turns each into a RuleSet that lives as
 * long as the module. Build feeds the text to a StyleSheetBuilder and moves the rules and their
 * layer ranks on into the set. The two accessors call it on first use and then return a reference
 * to the same object, so no caller owns or frees a set. The quirks set holds a single rule and
 * repeats nothing of the main sheet, so it is an addition to the main set and no replacement.
 */
#include "web/css/user_agent_style.h"

namespace web::css {
namespace {

// https://html.spec.whatwg.org/#rendering, the rules about the properties computed here, in the
// standard's order. Where browsers go further, the rule says so.
constexpr const char kUserAgentSheet[] = R"css(
/* 15.3.1 Hidden elements */
area, base, basefont, datalist, head, link, meta, noembed,
noframes, param, rp, script, style, template, title {
  display: none;
}
[hidden]:not([hidden=until-found i]):not(embed) { display: none; }
[hidden=until-found i]:not(embed) { content-visibility: hidden; }
embed[hidden] { display: inline; }
input[type=hidden i] { display: none !important; }
@media (scripting) {
  noscript { display: none !important; }
}

/* 15.3.2 The page */
html, body { display: block; }

/* 15.3.3 Flow content */
address, blockquote, center, dialog, div, figure, figcaption, footer, form,
header, hr, legend, listing, main, p, plaintext, pre, search, xmp {
  display: block;
}
dialog:not([open]) { display: none; }
slot { display: contents; }
listing, plaintext, pre, xmp { white-space: pre; }
[popover]:not(:popover-open):not(dialog[open]) { display: none; }

/* 15.3.4 Phrasing content */
ruby { display: ruby; }
rt { display: ruby-text; }
nobr { white-space: nowrap; }
nobr wbr { white-space: normal; }
td[nowrap], th[nowrap] { white-space: nowrap; }
pre[wrap] { white-space: pre-wrap; }

/* 15.3.6 Sections and headings */
article, aside, h1, h2, h3, h4, h5, h6, hgroup, nav, section {
  display: block;
}

/* 15.3.7 Lists */
dir, dd, dl, dt, menu, ol, ul { display: block; }
li { display: list-item; }

/* 15.3.8 Tables */
table { display: table; }
caption { display: table-caption; }
colgroup, colgroup[hidden] { display: table-column-group; }
col, col[hidden] { display: table-column; }
thead, thead[hidden] { display: table-header-group; }
tbody, tbody[hidden] { display: table-row-group; }
tfoot, tfoot[hidden] { display: table-footer-group; }
tr, tr[hidden] { display: table-row; }
td, th { display: table-cell; }
colgroup[hidden], col[hidden], thead[hidden], tbody[hidden],
tfoot[hidden], tr[hidden] {
  visibility: collapse;
}
:is(table, thead, tbody, tfoot, tr) > form { display: none !important; }

/* 15.3.10 Form controls */
input, select, button, textarea { text-transform: initial; }
input, button { display: inline-block; }
textarea { white-space: pre-wrap; }
/* As Chromium: select boxes, meters and progress bars are inline blocks, options and their
   groups blocks. */
select, meter, progress { display: inline-block; }
optgroup, option { display: block; }

/* 15.3.12 The fieldset and legend elements */
fieldset { display: block; }

/* 15.4 Replaced elements: audio without controls shows nothing. */
audio:not([controls]) { display: none !important; }

/* 15.5.4 The details and summary elements */
details, summary { display: block; }
details > summary:first-of-type { display: list-item; }

/* 15.5.x The marquee element, the frameset element */
marquee { display: inline-block; }
frameset { display: block; }

/* MathML Core's user-agent sheet: math is an inline box of its own; single-character
   identifiers are italic. */
math { display: math; }
math[display="block" i] { display: block math; }
mi { text-transform: math-auto; }
)css";

// https://quirks.spec.whatwg.org/ and Chromium's quirks sheet: tables do not inherit white-space.
constexpr const char kQuirksSheet[] = R"css(
table { white-space: normal; }
)css";

// LayerRanks has a statement of its own because C++ leaves the order of function arguments open:
// called inside the return, it could run after TakeRules. The quirks flag is false for both
// sheets, kQuirksSheet included, so whether that sheet counts depends on who asks for
// UserAgentQuirksRules, not on the flag.
RuleSet Build(const char* text) {
  StyleSheetBuilder builder(nullptr);
  builder.AddSheet(text, "about:blank");
  std::vector<uint32_t> ranks = builder.LayerRanks();
  return RuleSet(builder.TakeRules(), ranks, /*quirks=*/false);
}

}  // namespace

// Function statics, not heap objects held by a pointer: the plug-in module is unloaded with
// dlclose, which destroys them.
const RuleSet& UserAgentRules() {
  // Initialised by the first call; threads that arrive meanwhile wait for it, so the sheet is
  // parsed once. The reference stays valid until the static is destroyed.
  static const RuleSet rules = Build(kUserAgentSheet);
  return rules;
}

const RuleSet& UserAgentQuirksRules() {
  // A separate static, so a process that never asks for the quirks rules never parses them.
  static const RuleSet rules = Build(kQuirksSheet);
  return rules;
}

}  // namespace web::css

/*
 * Turns parsed declarations into entries of a property id, a one-byte value, a CSS-wide keyword
 * and the importance, for the few properties computed here, and tells whether a declaration is
 * supported. ExpandDeclaration reduces a value to lower-case words, finds the longhands behind the
 * name, handles the CSS-wide keywords and then hands the words to the parser for that shorthand or
 * longhand. An invalid value shows as no entry at all. SupportsDeclaration runs the same expansion
 * for computed properties and falls back on a list of names for others. Nothing is remembered
 * between calls, as the tables are constant.
 */
#include "web/css/properties.h"

#include <algorithm>
#include <array>
#include <string>

#include "web/infra/ascii_case.h"

namespace web::css {
namespace {

// The identifiers of a value made only of identifiers and white space (lower case); nullopt when
// it holds anything else.
std::optional<std::vector<std::string>> Idents(const std::vector<ComponentValue>& value) {
  // Stays empty for a value of nothing but white space, which is not the same as nullopt;
  // ExpandDeclaration tests for both.
  std::vector<std::string> idents;
  for (const ComponentValue& v : value) {
    if (v.IsToken(TokenType::kWhitespace)) continue;
    // One string, number, function or bracket is enough to refuse the whole value, so the keyword
    // parsers get words and nothing else.
    if (!v.IsToken(TokenType::kIdent)) return std::nullopt;
    // The tables below are in lower case and are compared exactly, so Block and BLOCK have to
    // become block here.
    idents.push_back(infra::AsciiLowercase(v.token.value));
  }
  return idents;
}

// One row of a constant table that maps a CSS word to its enum value. name is a view, so it must
// point at text that lives as long as the table, as the string literals used here do.
template <class T>
struct Keyword {
  std::string_view name;
  T value;
};

// Linear search for exactly this name, without folding case, so the word must be in lower case
// already. nullopt is how callers learn that a word is invalid for their property. The table
// length N is deduced, so one template serves every table.
template <class T, size_t N>
std::optional<T> Lookup(std::string_view name, const std::array<Keyword<T>, N>& keywords) {
  for (const Keyword<T>& k : keywords)
    if (k.name == name) return k.value;
  return std::nullopt;
}

// Words that are valid on their own, with some aliases among them: -webkit-flex and flex both give
// Display::kFlex, while -webkit-box has a value of its own. The length is written out and has to
// be changed along with the rows.
constexpr std::array<Keyword<Display>, 29> kDisplayKeywords = {{
    {"inline", Display::kInline},
    {"block", Display::kBlock},
    {"inline-block", Display::kInlineBlock},
    {"flow-root", Display::kFlowRoot},
    {"list-item", Display::kListItem},
    {"none", Display::kNone},
    {"contents", Display::kContents},
    {"table", Display::kTable},
    {"inline-table", Display::kInlineTable},
    {"table-row-group", Display::kTableRowGroup},
    {"table-header-group", Display::kTableHeaderGroup},
    {"table-footer-group", Display::kTableFooterGroup},
    {"table-row", Display::kTableRow},
    {"table-cell", Display::kTableCell},
    {"table-column-group", Display::kTableColumnGroup},
    {"table-column", Display::kTableColumn},
    {"table-caption", Display::kTableCaption},
    {"flex", Display::kFlex},
    {"inline-flex", Display::kInlineFlex},
    {"grid", Display::kGrid},
    {"inline-grid", Display::kInlineGrid},
    {"ruby", Display::kRuby},
    {"ruby-text", Display::kRubyText},
    {"math", Display::kMath},
    {"-webkit-box", Display::kWebkitBox},
    {"-webkit-inline-box", Display::kWebkitInlineBox},
    {"-webkit-flex", Display::kFlex},
    {"-webkit-inline-flex", Display::kInlineFlex},
    {"flow", Display::kInline},  // "flow" alone is "inline flow"
}};

// https://www.w3.org/TR/css-display-3/#the-display-properties: one keyword, or the
// multi-keyword form <display-outside> || <display-inside> with list-item.
std::optional<Display> ParseDisplay(const std::vector<std::string>& idents) {
  // The table settles a single word. Words such as inline-block and table-row have no place in the
  // longer form, so "block table-row" is refused below.
  if (idents.size() == 1) return Lookup(idents[0], kDisplayKeywords);
  // One outside word, one inside word and list-item make three at most.
  if (idents.empty() || idents.size() > 3) return std::nullopt;
  // The two slots and the flag are filled in whatever order the words come, so "flex inline" and
  // "inline flex" both end as kInlineFlex. An empty string marks a slot as free.
  std::string outside, inside;
  bool list_item = false;
  for (const std::string& ident : idents) {
    if (ident == "block" || ident == "inline" || ident == "run-in") {
      // A slot that is already taken means two words of the same group, as in "block inline", and
      // makes the value invalid.
      if (!outside.empty()) return std::nullopt;
      outside = ident;
    } else if (ident == "flow" || ident == "flow-root" || ident == "table" || ident == "flex" ||
               ident == "grid" || ident == "ruby" || ident == "math") {
      // The same rule for the inside group: "flex grid" is refused.
      if (!inside.empty()) return std::nullopt;
      inside = ident;
    } else if (ident == "list-item") {
      if (list_item) return std::nullopt;
      list_item = true;
    } else {
      return std::nullopt;
    }
  }
  if (outside == "run-in") return std::nullopt;  // not in browsers
  bool inline_outside = outside == "inline";
  if (list_item) {
    // list-item takes flow or flow-root inside only.
    if (!inside.empty() && inside != "flow" && inside != "flow-root") return std::nullopt;
    // The inside word was checked but is not kept, so "block list-item" and "block flow-root
    // list-item" both give kListItem. Without an outside word the result is the block one too:
    // "flow-root list-item" is also kListItem.
    return inline_outside ? Display::kInlineListItem : Display::kListItem;
  }
  // With flow inside, the outside word decides alone: "block flow" is kBlock and "inline flow" is
  // kInline.
  if (inside.empty() || inside == "flow")
    return inline_outside ? Display::kInline : Display::kBlock;
  // "inline flow-root" is the two-word spelling of inline-block, and "block flow-root" that of
  // flow-root, so they share the values of the single keywords.
  if (inside == "flow-root") return inline_outside ? Display::kInlineBlock : Display::kFlowRoot;
  if (inside == "table") return inline_outside ? Display::kInlineTable : Display::kTable;
  if (inside == "flex") return inline_outside ? Display::kInlineFlex : Display::kFlex;
  if (inside == "grid") return inline_outside ? Display::kInlineGrid : Display::kGrid;
  // The single word ruby stands for the inline form, so "inline ruby" shares kRuby with it and
  // "block ruby" needs a value of its own.
  if (inside == "ruby") return inline_outside ? Display::kRuby : Display::kBlockRuby;
  if (inside == "math")
    return outside.empty() || inline_outside ? Display::kMath : Display::kBlockMath;
  return std::nullopt;
}

// https://www.w3.org/TR/css-text-4/#white-space-property: a keyword, or
// <'white-space-collapse'> || <'text-wrap-mode'>.
bool ParseWhiteSpace(const std::vector<std::string>& idents, WhiteSpaceCollapse& collapse,
                     TextWrapMode& wrap) {
  // A keyword of the shorthand with the pair of longhand values it sets.
  struct Shorthand {
    std::string_view name;
    WhiteSpaceCollapse collapse;
    TextWrapMode wrap;
  };
  // pre keeps white space and does not wrap, while pre-wrap keeps it and wraps. pre cannot be
  // joined with another word: "pre wrap" fails in the loop below, which does not know pre.
  static constexpr std::array<Shorthand, 6> kKeywords = {{
      {"normal", WhiteSpaceCollapse::kCollapse, TextWrapMode::kWrap},
      {"pre", WhiteSpaceCollapse::kPreserve, TextWrapMode::kNowrap},
      {"nowrap", WhiteSpaceCollapse::kCollapse, TextWrapMode::kNowrap},
      {"pre-wrap", WhiteSpaceCollapse::kPreserve, TextWrapMode::kWrap},
      {"break-spaces", WhiteSpaceCollapse::kBreakSpaces, TextWrapMode::kWrap},
      {"pre-line", WhiteSpaceCollapse::kPreserveBreaks, TextWrapMode::kWrap},
  }};
  // A single word that is not in the table goes on to the two-part form below, which is how
  // "preserve" alone is accepted.
  if (idents.size() == 1) {
    for (const Shorthand& s : kKeywords) {
      if (s.name == idents[0]) {
        collapse = s.collapse;
        wrap = s.wrap;
        return true;
      }
    }
  }
  // Two words at most, one for each half.
  if (idents.empty() || idents.size() > 2) return false;
  // These let each half be given once, in either order, so "nowrap preserve" and "preserve nowrap"
  // both give kPreserve with kNowrap.
  bool has_collapse = false, has_wrap = false;
  // Defaults for a half that is left out: "preserve" alone gives kPreserve with kWrap. The outputs
  // are written before the words are checked, so the caller must not use them when the result is
  // false.
  collapse = WhiteSpaceCollapse::kCollapse;
  wrap = TextWrapMode::kWrap;
  for (const std::string& ident : idents) {
    static constexpr std::array<Keyword<WhiteSpaceCollapse>, 5> kCollapse = {{
        {"collapse", WhiteSpaceCollapse::kCollapse},
        {"preserve", WhiteSpaceCollapse::kPreserve},
        {"preserve-breaks", WhiteSpaceCollapse::kPreserveBreaks},
        {"preserve-spaces", WhiteSpaceCollapse::kPreserveSpaces},
        {"break-spaces", WhiteSpaceCollapse::kBreakSpaces},
    }};
    // A second word of this kind fails here and in the next test and so reaches the last branch,
    // which makes "collapse preserve" invalid.
    if (auto c = Lookup(ident, kCollapse); c && !has_collapse) {
      collapse = *c;
      has_collapse = true;
    } else if ((ident == "wrap" || ident == "nowrap") && !has_wrap) {
      wrap = ident == "wrap" ? TextWrapMode::kWrap : TextWrapMode::kNowrap;
      has_wrap = true;
    } else {
      return false;
    }
  }
  return true;
}

// https://www.w3.org/TR/css-text-4/#text-transform-property
std::optional<uint8_t> ParseTextTransform(const std::vector<std::string>& idents) {
  // none and math-auto have to stand alone. In a longer value they match no branch of the loop, so
  // "none uppercase" is refused.
  if (idents.size() == 1 && idents[0] == "none") return text_transform::kNone;
  if (idents.size() == 1 && idents[0] == "math-auto") return text_transform::kMathAuto;
  // The longest valid value is one case word with full-width and full-size-kana.
  if (idents.empty() || idents.size() > 3) return std::nullopt;
  // Words are collected with a bitwise or, so "uppercase full-width" gives kUppercase |
  // kFullWidth, and the order of the words makes no difference.
  uint8_t value = 0;
  for (const std::string& ident : idents) {
    uint8_t bit = 0;
    if (ident == "capitalize" || ident == "uppercase" || ident == "lowercase") {
      // Bits under kCaseMask show that a case word was read before, and a value may hold one of
      // them, so "uppercase lowercase" is invalid.
      if (value & text_transform::kCaseMask) return std::nullopt;
      bit = ident == "capitalize"  ? text_transform::kCapitalize
            : ident == "uppercase" ? text_transform::kUppercase
                                   : text_transform::kLowercase;
    } else if (ident == "full-width") {
      bit = text_transform::kFullWidth;
    } else if (ident == "full-size-kana") {
      bit = text_transform::kFullSizeKana;
    } else {
      return std::nullopt;
    }
    // Catches a repeated flag such as "full-width full-width". Case words are masked out because
    // the check above has already dealt with them.
    if (bit != 0 && (bit & ~text_transform::kCaseMask) && (value & bit)) return std::nullopt;
    value |= bit;
  }
  return value;
}

// Recognises a CSS-wide keyword when it is the whole value. "inherit block" gives nullopt here and
// then fails in the parser for display, which does not know inherit.
std::optional<CssWideKeyword> WideKeyword(const std::vector<std::string>& idents) {
  if (idents.size() != 1) return std::nullopt;
  static constexpr std::array<Keyword<CssWideKeyword>, 5> kKeywords = {{
      {"initial", CssWideKeyword::kInitial},
      {"inherit", CssWideKeyword::kInherit},
      {"unset", CssWideKeyword::kUnset},
      {"revert", CssWideKeyword::kRevert},
      {"revert-layer", CssWideKeyword::kRevertLayer},
  }};
  return Lookup(idents[0], kKeywords);
}

// Ties a property name, as a style sheet spells it in lower case, to the id used in the entries.
struct Longhand {
  std::string_view name;
  PropertyId id;
};
// LonghandId, IsComputedProperty and the expansion of "all" read this table, so a new row takes
// part in them at once. Its ordinary values also need a branch in ParseLonghand, or handling of
// their own as content has, or they are refused while CSS-wide keywords are accepted.
constexpr std::array<Longhand, 9> kLonghands = {{
    {"display", PropertyId::kDisplay},
    {"visibility", PropertyId::kVisibility},
    {"white-space-collapse", PropertyId::kWhiteSpaceCollapse},
    {"text-wrap-mode", PropertyId::kTextWrapMode},
    {"text-transform", PropertyId::kTextTransform},
    {"content-visibility", PropertyId::kContentVisibility},
    {"float", PropertyId::kFloat},
    {"position", PropertyId::kPosition},
    {"content", PropertyId::kContent},
}};

// The longhands of each shorthand computed here ("all" sets every one).
std::vector<PropertyId> LonghandsOf(std::string_view shorthand) {
  // These ids receive a CSS-wide keyword set on the shorthand. For ordinary values
  // ExpandDeclaration has a branch for the shorthand's name and builds the entries itself.
  if (shorthand == "white-space" || shorthand == "text-wrap")
    return {PropertyId::kWhiteSpaceCollapse, PropertyId::kTextWrapMode};
  if (shorthand == "all") {
    // Built from the table, so a longhand added there is covered by "all" without a change here.
    std::vector<PropertyId> all;
    for (const Longhand& l : kLonghands) all.push_back(l.id);
    return all;
  }
  // Empty means that the name is no shorthand computed here, and both IsComputedProperty and
  // ExpandDeclaration test for that.
  return {};
}

// The value of one longhand from its identifiers; nullopt when invalid.
std::optional<uint8_t> ParseLonghand(PropertyId id, const std::vector<std::string>& idents) {
  // The byte returned is the number of an enum value that depends on id, so the same byte means
  // different things for different properties and must be read back with the matching enum.
  // display and text-transform come before the one-word checks because they may take several
  // words.
  if (id == PropertyId::kDisplay) {
    auto d = ParseDisplay(idents);
    return d ? std::optional<uint8_t>(static_cast<uint8_t>(*d)) : std::nullopt;
  }
  // This is a byte of flags already, so it needs no cast from an enum.
  if (id == PropertyId::kTextTransform) return ParseTextTransform(idents);
  if (id == PropertyId::kWhiteSpaceCollapse) {
    static constexpr std::array<Keyword<WhiteSpaceCollapse>, 5> kKeywords = {{
        {"collapse", WhiteSpaceCollapse::kCollapse},
        {"preserve", WhiteSpaceCollapse::kPreserve},
        {"preserve-breaks", WhiteSpaceCollapse::kPreserveBreaks},
        {"preserve-spaces", WhiteSpaceCollapse::kPreserveSpaces},
        {"break-spaces", WhiteSpaceCollapse::kBreakSpaces},
    }};
    // On its own the property takes one word; a pair such as "preserve nowrap" belongs to the
    // white-space shorthand.
    if (idents.size() != 1) return std::nullopt;
    auto v = Lookup(idents[0], kKeywords);
    return v ? std::optional<uint8_t>(static_cast<uint8_t>(*v)) : std::nullopt;
  }
  // The remaining properties take exactly one word. The test also keeps idents[0] below from
  // reading an empty list.
  if (idents.size() != 1) return std::nullopt;
  const std::string& ident = idents[0];
  switch (id) {
    // collapse is a word of visibility here and of white-space-collapse above. The id, chosen by
    // the property name, keeps the two enums apart.
    case PropertyId::kVisibility: {
      static constexpr std::array<Keyword<Visibility>, 3> kKeywords = {{
          {"visible", Visibility::kVisible},
          {"hidden", Visibility::kHidden},
          {"collapse", Visibility::kCollapse},
      }};
      auto v = Lookup(ident, kKeywords);
      return v ? std::optional<uint8_t>(static_cast<uint8_t>(*v)) : std::nullopt;
    }
    // The same two words set the mode in white-space and text-wrap, so a change to the accepted
    // words has to be made in those branches too.
    case PropertyId::kTextWrapMode:
      if (ident == "wrap") return static_cast<uint8_t>(TextWrapMode::kWrap);
      if (ident == "nowrap") return static_cast<uint8_t>(TextWrapMode::kNowrap);
      return std::nullopt;
    // Has its own table and enum, since auto is valid here but not for visibility, and collapse
    // the other way round.
    case PropertyId::kContentVisibility: {
      static constexpr std::array<Keyword<ContentVisibility>, 3> kKeywords = {{
          {"visible", ContentVisibility::kVisible},
          {"auto", ContentVisibility::kAuto},
          {"hidden", ContentVisibility::kHidden},
      }};
      auto v = Lookup(ident, kKeywords);
      return v ? std::optional<uint8_t>(static_cast<uint8_t>(*v)) : std::nullopt;
    }
    // inline-start and inline-end keep values of their own, because turning them into left or
    // right depends on the writing direction, which is not known at this point.
    case PropertyId::kFloat: {
      static constexpr std::array<Keyword<Float>, 5> kKeywords = {{
          {"none", Float::kNone},
          {"left", Float::kLeft},
          {"right", Float::kRight},
          {"inline-start", Float::kInlineStart},
          {"inline-end", Float::kInlineEnd},
      }};
      auto v = Lookup(ident, kKeywords);
      return v ? std::optional<uint8_t>(static_cast<uint8_t>(*v)) : std::nullopt;
    }
    // A word outside the table, such as center, gives nullopt, and ExpandDeclaration then appends
    // nothing.
    case PropertyId::kPosition: {
      static constexpr std::array<Keyword<Position>, 5> kKeywords = {{
          {"static", Position::kStatic},
          {"relative", Position::kRelative},
          {"absolute", Position::kAbsolute},
          {"fixed", Position::kFixed},
          {"sticky", Position::kSticky},
      }};
      auto v = Lookup(ident, kKeywords);
      return v ? std::optional<uint8_t>(static_cast<uint8_t>(*v)) : std::nullopt;
    }
    // kContent would end here too, but ExpandDeclaration handles content itself and returns before
    // it could call this method.
    default:
      return std::nullopt;
  }
}

// Compares the name as given, without folding case, so it has to arrive in lower case.
std::optional<PropertyId> LonghandId(std::string_view name) {
  for (const Longhand& l : kLonghands)
    if (l.name == name) return l.id;
  return std::nullopt;
}

// Properties browsers know beyond those computed here (for @supports): the common ones of
// today's style sheets.
constexpr std::string_view kOtherProperties[] = {"accent-color",
                                                 "align-content",
                                                 "align-items",
                                                 "align-self",
                                                 "animation",
                                                 "animation-delay",
                                                 "animation-direction",
                                                 "animation-duration",
                                                 "animation-fill-mode",
                                                 "animation-iteration-count",
                                                 "animation-name",
                                                 "animation-play-state",
                                                 "animation-timing-function",
                                                 "appearance",
                                                 "aspect-ratio",
                                                 "backdrop-filter",
                                                 "backface-visibility",
                                                 "background",
                                                 "background-attachment",
                                                 "background-blend-mode",
                                                 "background-clip",
                                                 "background-color",
                                                 "background-image",
                                                 "background-origin",
                                                 "background-position",
                                                 "background-repeat",
                                                 "background-size",
                                                 "block-size",
                                                 "border",
                                                 "border-block",
                                                 "border-block-end",
                                                 "border-block-start",
                                                 "border-bottom",
                                                 "border-bottom-color",
                                                 "border-bottom-left-radius",
                                                 "border-bottom-right-radius",
                                                 "border-bottom-style",
                                                 "border-bottom-width",
                                                 "border-collapse",
                                                 "border-color",
                                                 "border-image",
                                                 "border-inline",
                                                 "border-inline-end",
                                                 "border-inline-start",
                                                 "border-left",
                                                 "border-left-color",
                                                 "border-left-style",
                                                 "border-left-width",
                                                 "border-radius",
                                                 "border-right",
                                                 "border-right-color",
                                                 "border-right-style",
                                                 "border-right-width",
                                                 "border-spacing",
                                                 "border-style",
                                                 "border-top",
                                                 "border-top-color",
                                                 "border-top-left-radius",
                                                 "border-top-right-radius",
                                                 "border-top-style",
                                                 "border-top-width",
                                                 "border-width",
                                                 "bottom",
                                                 "box-decoration-break",
                                                 "box-shadow",
                                                 "box-sizing",
                                                 "break-after",
                                                 "break-before",
                                                 "break-inside",
                                                 "caption-side",
                                                 "caret-color",
                                                 "clear",
                                                 "clip",
                                                 "clip-path",
                                                 "color",
                                                 "color-scheme",
                                                 "column-count",
                                                 "column-fill",
                                                 "column-gap",
                                                 "column-rule",
                                                 "column-span",
                                                 "column-width",
                                                 "columns",
                                                 "contain",
                                                 "container",
                                                 "container-name",
                                                 "container-type",
                                                 "content",
                                                 "counter-increment",
                                                 "counter-reset",
                                                 "counter-set",
                                                 "cursor",
                                                 "direction",
                                                 "empty-cells",
                                                 "fill",
                                                 "filter",
                                                 "flex",
                                                 "flex-basis",
                                                 "flex-direction",
                                                 "flex-flow",
                                                 "flex-grow",
                                                 "flex-shrink",
                                                 "flex-wrap",
                                                 "font",
                                                 "font-family",
                                                 "font-feature-settings",
                                                 "font-kerning",
                                                 "font-optical-sizing",
                                                 "font-size",
                                                 "font-size-adjust",
                                                 "font-stretch",
                                                 "font-style",
                                                 "font-synthesis",
                                                 "font-variant",
                                                 "font-variant-caps",
                                                 "font-variant-ligatures",
                                                 "font-variant-numeric",
                                                 "font-variation-settings",
                                                 "font-weight",
                                                 "gap",
                                                 "grid",
                                                 "grid-area",
                                                 "grid-auto-columns",
                                                 "grid-auto-flow",
                                                 "grid-auto-rows",
                                                 "grid-column",
                                                 "grid-column-end",
                                                 "grid-column-start",
                                                 "grid-row",
                                                 "grid-row-end",
                                                 "grid-row-start",
                                                 "grid-template",
                                                 "grid-template-areas",
                                                 "grid-template-columns",
                                                 "grid-template-rows",
                                                 "height",
                                                 "hyphens",
                                                 "image-rendering",
                                                 "inline-size",
                                                 "inset",
                                                 "inset-block",
                                                 "inset-inline",
                                                 "isolation",
                                                 "justify-content",
                                                 "justify-items",
                                                 "justify-self",
                                                 "left",
                                                 "letter-spacing",
                                                 "line-break",
                                                 "line-height",
                                                 "list-style",
                                                 "list-style-image",
                                                 "list-style-position",
                                                 "list-style-type",
                                                 "margin",
                                                 "margin-block",
                                                 "margin-block-end",
                                                 "margin-block-start",
                                                 "margin-bottom",
                                                 "margin-inline",
                                                 "margin-inline-end",
                                                 "margin-inline-start",
                                                 "margin-left",
                                                 "margin-right",
                                                 "margin-top",
                                                 "mask",
                                                 "mask-image",
                                                 "max-block-size",
                                                 "max-height",
                                                 "max-inline-size",
                                                 "max-width",
                                                 "min-block-size",
                                                 "min-height",
                                                 "min-inline-size",
                                                 "min-width",
                                                 "mix-blend-mode",
                                                 "object-fit",
                                                 "object-position",
                                                 "offset",
                                                 "opacity",
                                                 "order",
                                                 "orphans",
                                                 "outline",
                                                 "outline-color",
                                                 "outline-offset",
                                                 "outline-style",
                                                 "outline-width",
                                                 "overflow",
                                                 "overflow-anchor",
                                                 "overflow-wrap",
                                                 "overflow-x",
                                                 "overflow-y",
                                                 "overscroll-behavior",
                                                 "padding",
                                                 "padding-block",
                                                 "padding-block-end",
                                                 "padding-block-start",
                                                 "padding-bottom",
                                                 "padding-inline",
                                                 "padding-inline-end",
                                                 "padding-inline-start",
                                                 "padding-left",
                                                 "padding-right",
                                                 "padding-top",
                                                 "page-break-after",
                                                 "page-break-before",
                                                 "page-break-inside",
                                                 "perspective",
                                                 "perspective-origin",
                                                 "place-content",
                                                 "place-items",
                                                 "place-self",
                                                 "pointer-events",
                                                 "quotes",
                                                 "resize",
                                                 "right",
                                                 "rotate",
                                                 "row-gap",
                                                 "scale",
                                                 "scroll-behavior",
                                                 "scroll-margin",
                                                 "scroll-padding",
                                                 "scroll-snap-align",
                                                 "scroll-snap-type",
                                                 "scrollbar-color",
                                                 "scrollbar-gutter",
                                                 "scrollbar-width",
                                                 "shape-outside",
                                                 "stroke",
                                                 "stroke-width",
                                                 "tab-size",
                                                 "table-layout",
                                                 "text-align",
                                                 "text-align-last",
                                                 "text-decoration",
                                                 "text-decoration-color",
                                                 "text-decoration-line",
                                                 "text-decoration-style",
                                                 "text-decoration-thickness",
                                                 "text-emphasis",
                                                 "text-indent",
                                                 "text-orientation",
                                                 "text-overflow",
                                                 "text-rendering",
                                                 "text-shadow",
                                                 "text-underline-offset",
                                                 "text-wrap-style",
                                                 "top",
                                                 "touch-action",
                                                 "transform",
                                                 "transform-origin",
                                                 "transform-style",
                                                 "transition",
                                                 "transition-delay",
                                                 "transition-duration",
                                                 "transition-property",
                                                 "transition-timing-function",
                                                 "translate",
                                                 "unicode-bidi",
                                                 "user-select",
                                                 "vertical-align",
                                                 "widows",
                                                 "width",
                                                 "will-change",
                                                 "word-break",
                                                 "word-spacing",
                                                 "word-wrap",
                                                 "writing-mode",
                                                 "z-index",
                                                 "zoom",
                                                 "-webkit-appearance",
                                                 "-webkit-line-clamp",
                                                 "-webkit-box-orient",
                                                 "-webkit-text-size-adjust",
                                                 "-webkit-font-smoothing",
                                                 "-webkit-tap-highlight-color",
                                                 "-webkit-user-select",
                                                 "-webkit-text-fill-color",
                                                 "-webkit-mask",
                                                 "-webkit-box-shadow"};

}  // namespace

// Covers longhands and shorthands alike: display, white-space and all qualify, while color does
// not. SupportsDeclaration uses the answer to choose between parsing the value and looking the
// name up in kOtherProperties.
bool IsComputedProperty(std::string_view name) {
  return LonghandId(name).has_value() || !LonghandsOf(name).empty();
}

// Appends to out and never clears it, so entries of several declarations can be gathered in one
// vector in their order. When the property is not computed here or its value is refused, out is
// left as it was, and SupportsDeclaration relies on this. The checks for a shorthand come after
// those for CSS-wide keywords, because a keyword such as inherit is valid for every property but
// appears in none of their own tables.
void ExpandDeclaration(const ParsedDeclaration& declaration, std::vector<Declaration>& out) {
  // content comes first because its values may be strings and functions. On the common path below
  // Idents would refuse them and the declaration would be lost.
  if (declaration.name == "content") {
    // Strings, attr(), counters, quotes, images: something; none and normal: nothing.
    if (declaration.value.empty()) return;
    // nullopt is no error at this point; it says that the value holds more than words, as a string
    // does.
    std::optional<std::vector<std::string>> words = Idents(declaration.value);
    // The text itself is not kept, just a class: nothing, something, or something that ends in
    // white space. Something is assumed until a test below says otherwise.
    uint8_t value = kContentSome;
    if (words && words->size() == 1) {
      if (std::optional<CssWideKeyword> keyword = WideKeyword(*words)) {
        // The keyword carries the meaning of this entry, and the value byte stays 0.
        out.push_back({PropertyId::kContent, 0, *keyword, declaration.important});
        return;
      }
      if ((*words)[0] == "none" || (*words)[0] == "normal") value = kContentNone;
    }
    // An empty value has returned above, so back() is valid. The last component value alone
    // counts: the string "a " gives kContentEndingInSpace, but the same string followed by
    // counter(n) gives kContentSome.
    const ComponentValue& last = declaration.value.back();
    // The test for an empty string has to come before the calls of back(), since "" has no last
    // character to look at.
    if (last.IsToken(TokenType::kString) && !last.token.value.empty() &&
        (last.token.value.back() == ' ' || last.token.value.back() == '\t' ||
         last.token.value.back() == '\n'))
      value = kContentEndingInSpace;
    // CssWideKeyword::kNone marks an entry whose value byte is to be read, unlike the one pushed
    // above with a keyword and 0.
    out.push_back({PropertyId::kContent, value, CssWideKeyword::kNone, declaration.important});
    return;
  }
  std::optional<std::vector<std::string>> idents = Idents(declaration.value);
  // AD-HOC: a value with var() would need custom properties, which are not computed here; it
  // is left out like an invalid one.
  if (!idents || idents->empty()) return;
  std::optional<PropertyId> longhand = LonghandId(declaration.name);
  // A longhand is treated as a shorthand of one, so a single loop below can spread a CSS-wide
  // keyword for both kinds.
  std::vector<PropertyId> longhands =
      longhand ? std::vector<PropertyId>{*longhand} : LonghandsOf(declaration.name);
  // The name is neither a longhand nor a shorthand computed here: color, for example, ends at this
  // point.
  if (longhands.empty()) return;
  // A CSS-wide keyword sets every longhand of a shorthand.
  if (std::optional<CssWideKeyword> keyword = WideKeyword(*idents)) {
    // "white-space: inherit" appends two entries, and "all: unset" one for each row of kLonghands,
    // content among them. They share the importance of the declaration.
    for (PropertyId id : longhands) out.push_back({id, 0, *keyword, declaration.important});
    return;
  }
  // The list for "all" begins with display, so without this return "all: block" would go on to the
  // end and be read as a display value.
  if (declaration.name == "all") return;  // takes nothing but the CSS-wide keywords
  if (declaration.name == "white-space") {
    // Both are left unset here, as ParseWhiteSpace fills them whenever it returns true and they
    // are not read otherwise.
    WhiteSpaceCollapse collapse;
    TextWrapMode wrap;
    if (!ParseWhiteSpace(*idents, collapse, wrap)) return;
    // Both halves are appended even if the value names one: "white-space: preserve" also sets
    // kWrap, and "white-space: pre" gives kPreserve and kNowrap.
    out.push_back({PropertyId::kWhiteSpaceCollapse, static_cast<uint8_t>(collapse),
                   CssWideKeyword::kNone, declaration.important});
    out.push_back({PropertyId::kTextWrapMode, static_cast<uint8_t>(wrap), CssWideKeyword::kNone,
                   declaration.important});
    return;
  }
  if (declaration.name == "text-wrap") {
    // <'text-wrap-mode'> || <'text-wrap-style'>: only the mode matters here.
    std::optional<TextWrapMode> mode;
    // The words may come in either order, so "nowrap balance" and "balance nowrap" both give
    // kNowrap.
    for (const std::string& ident : *idents) {
      if (ident == "wrap" || ident == "nowrap") {
        // A second mode word, as in "wrap nowrap", makes the value invalid.
        if (mode) return;
        mode = ident == "wrap" ? TextWrapMode::kWrap : TextWrapMode::kNowrap;
      } else if (ident != "auto" && ident != "balance" && ident != "stable" && ident != "pretty") {
        // A word that is neither a mode nor a style refuses the whole value. Nothing has been
        // appended yet, so there is nothing to undo.
        return;
      }
    }
    if (idents->size() > 2) return;
    // The mode is set even when no word names it, and a value with a style alone resets it to
    // wrapping: "text-wrap: balance" gives kWrap.
    out.push_back({PropertyId::kTextWrapMode,
                   static_cast<uint8_t>(mode.value_or(TextWrapMode::kWrap)), CssWideKeyword::kNone,
                   declaration.important});
    return;
  }
  // The shorthands have returned by now, so longhands holds exactly the one id that LonghandId
  // found.
  std::optional<uint8_t> value = ParseLonghand(longhands[0], *idents);
  if (value) out.push_back({longhands[0], *value, CssWideKeyword::kNone, declaration.important});
}

// Judges computed properties by parsing the value, so "display: flex" is supported and "display:
// block inline" is not. For the names in kOtherProperties it is enough that the value holds
// something besides white space.
bool SupportsDeclaration(std::string_view name, const std::vector<ComponentValue>& value) {
  // A custom property takes any value, so its name settles the question. substr stops at the end
  // of a shorter name, so a name of one character or none does no harm here.
  if (name.substr(0, 2) == "--") return true;
  if (IsComputedProperty(name)) {
    // Runs the same expansion that declarations go through, on a temporary one, so the answer
    // follows ExpandDeclaration when its rules change. The importance is passed on to the entries
    // and does not affect whether there are any.
    ParsedDeclaration declaration;
    declaration.name = std::string(name);
    declaration.value = value;
    std::vector<Declaration> expanded;
    ExpandDeclaration(declaration, expanded);
    // A single entry is enough. CSS-wide keywords count as well: "display: inherit" leaves one
    // entry and is supported.
    return !expanded.empty();
  }
  // all_of is true for an empty range too, so a missing value and one of white space alone are
  // treated alike.
  bool empty = std::all_of(value.begin(), value.end(), [](const ComponentValue& v) {
    return v.IsToken(TokenType::kWhitespace);
  });
  // The list is not sorted throughout, as the -webkit- names stand at its end, so it needs a
  // linear search. The name must be in lower case to be found.
  return !empty && std::find(std::begin(kOtherProperties), std::end(kOtherProperties), name) !=
                       std::end(kOtherProperties);
}

}  // namespace web::css

// The properties inner text depends on, and their computed values: display
// (https://www.w3.org/TR/css-display-3/), visibility, white-space and its longhands
// (https://www.w3.org/TR/css-text-4/#white-space-property), text-transform, content-visibility
// (https://www.w3.org/TR/css-contain-2/), and float and position, which blockify a box.
#pragma once

#include <cstdint>

namespace web::css {

enum class PropertyId : uint8_t {
  kDisplay,
  kVisibility,
  kWhiteSpaceCollapse,
  kTextWrapMode,
  kTextTransform,
  kContentVisibility,
  kFloat,
  kPosition,
  kContent,  // of ::before and ::after: whether they generate anything (see ContentValue)
};
constexpr int kPropertyCount = 9;

// Whether the property inherits: https://www.w3.org/TR/css-cascade-5/#inheriting
constexpr bool IsInherited(PropertyId id) {
  return id == PropertyId::kVisibility || id == PropertyId::kWhiteSpaceCollapse ||
         id == PropertyId::kTextWrapMode || id == PropertyId::kTextTransform;
}

// https://www.w3.org/TR/css-display-3/#the-display-properties, each value as one keyword (the
// multi-keyword forms map onto these).
enum class Display : uint8_t {
  kInline,  // the initial value
  kBlock,
  kInlineBlock,
  kFlowRoot,
  kListItem,
  kInlineListItem,
  kNone,
  kContents,
  kTable,
  kInlineTable,
  kTableRowGroup,
  kTableHeaderGroup,
  kTableFooterGroup,
  kTableRow,
  kTableCell,
  kTableColumnGroup,
  kTableColumn,
  kTableCaption,
  kFlex,
  kInlineFlex,
  kGrid,
  kInlineGrid,
  kRuby,
  kBlockRuby,
  kRubyText,
  kMath,
  kBlockMath,
  kWebkitBox,
  kWebkitInlineBox,
};

// Block-level: the box takes lines of its own (https://www.w3.org/TR/css-display-3/#block-level).
constexpr bool IsBlockLevel(Display d) {
  return d == Display::kBlock || d == Display::kFlowRoot || d == Display::kListItem ||
         d == Display::kTable || d == Display::kFlex || d == Display::kGrid ||
         d == Display::kBlockRuby || d == Display::kBlockMath || d == Display::kWebkitBox;
}

// An inline-level box whose content lays out on lines of its own (an atomic inline).
constexpr bool IsAtomicInline(Display d) {
  return d == Display::kInlineBlock || d == Display::kInlineTable || d == Display::kInlineFlex ||
         d == Display::kInlineGrid || d == Display::kWebkitInlineBox || d == Display::kMath;
}

constexpr bool IsTableInternal(Display d) {
  return d == Display::kTableRowGroup || d == Display::kTableHeaderGroup ||
         d == Display::kTableFooterGroup || d == Display::kTableRow || d == Display::kTableCell ||
         d == Display::kTableColumnGroup || d == Display::kTableColumn ||
         d == Display::kTableCaption;
}

// Flex and grid containers blockify their children. (The old -webkit-box does not: Chromium
// lays out its children's text on one line.)
constexpr bool BlockifiesChildren(Display d) {
  return d == Display::kFlex || d == Display::kInlineFlex || d == Display::kGrid ||
         d == Display::kInlineGrid;
}

enum class Visibility : uint8_t { kVisible, kHidden, kCollapse };
enum class WhiteSpaceCollapse : uint8_t {
  kCollapse,
  kPreserve,
  kPreserveBreaks,
  kPreserveSpaces,
  kBreakSpaces
};
enum class TextWrapMode : uint8_t { kWrap, kNowrap };
enum class ContentVisibility : uint8_t { kVisible, kAuto, kHidden };
enum class Float : uint8_t { kNone, kLeft, kRight, kInlineStart, kInlineEnd };
enum class Position : uint8_t { kStatic, kRelative, kAbsolute, kFixed, kSticky };

// text-transform: none | [capitalize | uppercase | lowercase] || full-width || full-size-kana |
// math-auto, as bits.
namespace text_transform {
constexpr uint8_t kNone = 0;
constexpr uint8_t kCapitalize = 1;
constexpr uint8_t kUppercase = 2;
constexpr uint8_t kLowercase = 3;
constexpr uint8_t kCaseMask = 3;
constexpr uint8_t kFullWidth = 4;
constexpr uint8_t kFullSizeKana = 8;
constexpr uint8_t kMathAuto = 16;
}  // namespace text_transform

// The computed content property, as far as inner text needs it: none and normal generate
// nothing, every other value something.
constexpr uint8_t kContentNone = 0;
constexpr uint8_t kContentSome = 1;
constexpr uint8_t kContentEndingInSpace = 2;  // a space after it collapses into its own

constexpr uint8_t kNoFirstLetterRule = 0xFF;

struct ComputedStyle {
  Display display = Display::kInline;  // after blockification
  Visibility visibility = Visibility::kVisible;
  WhiteSpaceCollapse white_space_collapse = WhiteSpaceCollapse::kCollapse;
  TextWrapMode text_wrap_mode = TextWrapMode::kWrap;
  uint8_t text_transform = text_transform::kNone;
  ContentVisibility content_visibility = ContentVisibility::kVisible;
  Float float_value = Float::kNone;
  Position position = Position::kStatic;
  uint8_t content = 0;  // kContentNone or kContentSome
  // Whether the element's ::before and ::after pseudo-elements generate content (text, an
  // image, a quote...): set by DocumentStyle from the rules of those pseudo-elements.
  uint8_t before_content = kContentNone;
  uint8_t after_content = kContentNone;
  // The text-transform of its ::first-letter, when a rule sets one (else kNoFirstLetterRule).
  uint8_t first_letter_transform = kNoFirstLetterRule;

  uint8_t Get(PropertyId id) const;
  void Set(PropertyId id, uint8_t value);
};

inline uint8_t ComputedStyle::Get(PropertyId id) const {
  switch (id) {
    case PropertyId::kDisplay:
      return static_cast<uint8_t>(display);
    case PropertyId::kVisibility:
      return static_cast<uint8_t>(visibility);
    case PropertyId::kWhiteSpaceCollapse:
      return static_cast<uint8_t>(white_space_collapse);
    case PropertyId::kTextWrapMode:
      return static_cast<uint8_t>(text_wrap_mode);
    case PropertyId::kTextTransform:
      return text_transform;
    case PropertyId::kContentVisibility:
      return static_cast<uint8_t>(content_visibility);
    case PropertyId::kFloat:
      return static_cast<uint8_t>(float_value);
    case PropertyId::kPosition:
      return static_cast<uint8_t>(position);
    case PropertyId::kContent:
      return content;
  }
  return 0;
}

inline void ComputedStyle::Set(PropertyId id, uint8_t value) {
  switch (id) {
    case PropertyId::kDisplay:
      display = static_cast<Display>(value);
      break;
    case PropertyId::kVisibility:
      visibility = static_cast<Visibility>(value);
      break;
    case PropertyId::kWhiteSpaceCollapse:
      white_space_collapse = static_cast<WhiteSpaceCollapse>(value);
      break;
    case PropertyId::kTextWrapMode:
      text_wrap_mode = static_cast<TextWrapMode>(value);
      break;
    case PropertyId::kTextTransform:
      text_transform = value;
      break;
    case PropertyId::kContentVisibility:
      content_visibility = static_cast<ContentVisibility>(value);
      break;
    case PropertyId::kFloat:
      float_value = static_cast<Float>(value);
      break;
    case PropertyId::kPosition:
      position = static_cast<Position>(value);
      break;
    case PropertyId::kContent:
      content = value;
      break;
  }
}

}  // namespace web::css

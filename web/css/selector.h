// Selectors Level 4 (https://www.w3.org/TR/selectors-4/): what a parsed selector is, how it is
// parsed, matched against elements, and how specific it is.
//
// The parser takes what document.querySelectorAll takes in current browsers. Pseudo-classes
// that depend on what a user does (:hover, :focus, :active...) are accepted and, on a page
// nobody points at, match nothing; pseudo-elements are accepted and match no element. A
// pseudo-class this engine does not evaluate (constraint validation, media playback...) is an
// error of its own, never a silent non-match.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "web/dom/node.h"

namespace web::css {

struct SelectorList;

enum class PseudoClass : uint8_t {
  // Logical combinations.
  kIs,
  kWhere,
  kNot,
  kHas,
  // Tree-structural.
  kRoot,
  kEmpty,
  kFirstChild,
  kLastChild,
  kOnlyChild,
  kFirstOfType,
  kLastOfType,
  kOnlyOfType,
  kNthChild,
  kNthLastChild,
  kNthOfType,
  kNthLastOfType,
  kScope,
  // Links and locations.
  kLink,
  kAnyLink,
  kVisited,
  kTarget,
  // User actions: no user acts on the page.
  kHover,
  kActive,
  kFocus,
  kFocusVisible,
  kFocusWithin,
  // Input state.
  kEnabled,
  kDisabled,
  kChecked,
  kIndeterminate,
  kDefault,
  kRequired,
  kOptional,
  kReadOnly,
  kReadWrite,
  kPlaceholderShown,
  kAutofill,
  // Elements.
  kDefined,
  kLang,
  kDir,
  kOpen,
  kPopoverOpen,
  kModal,
  kFullscreen,
  kHost,  // :host, :host(), :host-context(): no shadow trees here
  // What only a user or a script brings about (:user-valid, :state()...): never matches here.
  kNeverMatches,
};

enum class AttributeMatcher : uint8_t {
  kExists,     // [att]
  kEquals,     // [att=val]
  kIncludes,   // [att~=val]
  kDashMatch,  // [att|=val]
  kPrefix,     // [att^=val]
  kSuffix,     // [att$=val]
  kSubstring,  // [att*=val]
};

// https://www.w3.org/TR/selectors-4/#attribute-case
enum class AttributeCase : uint8_t {
  kDefault,      // the document language's rule (some HTML attributes ignore ASCII case)
  kInsensitive,  // the i flag
  kSensitive,    // the s flag
};

// The namespace part of a type selector or an attribute name.
enum class NamespaceMatch : uint8_t {
  kAny,   // no prefix (no default namespace is declared), or *|
  kNone,  // |name: elements or attributes in no namespace
};

struct SimpleSelector {
  enum class Kind : uint8_t {
    kType,
    kUniversal,
    kId,
    kClass,
    kAttribute,
    kPseudoClass,
    kPseudoElement,
    kNesting,  // &: in a selector of its own, the scoping root (as :scope)
  };
  Kind kind = Kind::kUniversal;
  // type: the local name as written; id and class: the name; attribute: the attribute's name.
  std::string name;
  std::string lower_name;  // name in ASCII lower case (types and attribute names)
  NamespaceMatch name_space = NamespaceMatch::kAny;

  // Attribute selectors.
  AttributeMatcher matcher = AttributeMatcher::kExists;
  AttributeCase attribute_case = AttributeCase::kDefault;
  std::string value;  // also :lang() ranges, :dir() values and pseudo-element names

  // Pseudo-classes.
  PseudoClass pseudo_class = PseudoClass::kRoot;
  int a = 0, b = 0;  // An+B of the :nth-*() pseudo-classes
  // The selector argument: of :is/:where/:not/:has, the "of S" of :nth-child/:nth-last-child.
  std::shared_ptr<const SelectorList> argument;
  std::vector<std::string> languages;  // :lang()
};

struct CompoundSelector {
  std::vector<SimpleSelector> simple_selectors;
};

// https://www.w3.org/TR/selectors-4/#combinators
enum class Combinator : uint8_t {
  kNone,  // the first compound of a complex selector
  kDescendant,
  kChild,
  kNextSibling,
  kSubsequentSibling,
};

// https://www.w3.org/TR/selectors-4/#complex: compounds from left to right, each with the
// combinator that joins it to the one on its left. In a relative selector (:has() arguments) the
// first compound's combinator relates it to the anchor element.
struct ComplexSelector {
  struct Part {
    Combinator combinator = Combinator::kNone;
    CompoundSelector compound;
  };
  std::vector<Part> parts;
  bool has_pseudo_element = false;  // matches no element
  uint32_t specificity = 0;         // see Specificity()
};

struct SelectorList {
  std::vector<ComplexSelector> selectors;
};

// https://www.w3.org/TR/selectors-4/#parse-a-selector, as document.querySelectorAll takes it:
// nullopt and a message in *error (when given) for what would throw a SyntaxError, and for the
// pseudo-classes this engine does not evaluate.
std::optional<SelectorList> ParseSelectorList(std::string_view text, std::string* error);

// https://www.w3.org/TR/selectors-4/#match-a-selector-against-an-element: whether the element
// matches any selector of the list. `scope` is the scoping root of :scope and & (null: the root
// element of the element's tree).
bool MatchesSelectorList(const SelectorList& list, const dom::Element& element);
bool MatchesSelectorList(const SelectorList& list, const dom::Element& element,
                         const dom::Node* scope);

// The elements among root's descendants that match, in tree order, as
// https://dom.spec.whatwg.org/#scope-match-a-selectors-string gives them (root is the scope).
// Template contents are a document fragment of their own in browsers: never searched.
std::vector<dom::Element*> QuerySelectorAll(const dom::Node& root, const SelectorList& list);

// https://www.w3.org/TR/selectors-4/#specificity-rules: (a, b, c) packed as a << 20 | b << 10 | c,
// each saturated at 1023, so that packed values compare as the triples do.
uint32_t Specificity(const ComplexSelector& selector);

}  // namespace web::css

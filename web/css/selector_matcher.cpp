// Matching selectors against elements: https://www.w3.org/TR/selectors-4/#match-against-element
//
// Right to left, as browsers do: the rightmost compound is tried on the element, then each
// combinator walks to the candidates for the compound on its left. A failure says how far it
// reaches (only this element, every earlier sibling, every ancestor too), so that a selector like
// "a b c d" never tries the same ancestors again and again.
#include "web/css/selector_matcher.h"

#include <array>

#include "web/css/element_state.h"
#include "web/infra/ascii_case.h"

namespace web::css {
namespace {

bool Equals(std::string_view a, std::string_view b, bool ignore_case) {
  return ignore_case ? infra::EqualsIgnoringAsciiCase(a, b) : a == b;
}

bool IsAsciiWhitespace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// Whether the space-separated list holds `item`.
bool ListContains(std::string_view list, std::string_view item, bool ignore_case) {
  size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && IsAsciiWhitespace(list[i])) ++i;
    size_t start = i;
    while (i < list.size() && !IsAsciiWhitespace(list[i])) ++i;
    if (i > start && Equals(list.substr(start, i - start), item, ignore_case)) return true;
  }
  return false;
}

// https://html.spec.whatwg.org/#case-sensitivity-of-selectors: in HTML documents these
// attributes of HTML elements compare their values without regard to ASCII case.
bool HasCaseInsensitiveValue(std::string_view name) {
  static constexpr std::array<std::string_view, 46> kNames = {
      "accept",     "accept-charset", "align",     "alink",    "axis",     "bgcolor", "charset",
      "checked",    "clear",          "codetype",  "color",    "compact",  "declare", "defer",
      "dir",        "direction",      "disabled",  "enctype",  "face",     "frame",   "hreflang",
      "http-equiv", "lang",           "language",  "link",     "media",    "method",  "multiple",
      "nohref",     "noresize",       "noshade",   "nowrap",   "readonly", "rel",     "rev",
      "rules",      "scope",          "scrolling", "selected", "shape",    "target",  "text",
      "type",       "valign",         "valuetype", "vlink"};
  for (std::string_view n : kNames)
    if (n == name) return true;
  return false;
}

// An attribute's namespace and local name: foreign elements keep xlink:, xml: and xmlns:
// attributes in their namespaces; everything else is in no namespace.
struct AttributeName {
  bool in_namespace;
  std::string_view local_name;
};

AttributeName NameOf(const dom::Element& element, const dom::Attribute& attribute) {
  std::string_view name = attribute.name;
  if (element.name_space() != dom::Namespace::kHtml) {
    for (std::string_view prefix : {"xlink:", "xml:", "xmlns:"}) {
      if (name.substr(0, prefix.size()) == prefix) return {true, name.substr(prefix.size())};
    }
    if (name == "xmlns") return {true, name};
  }
  return {false, name};
}

bool ValueMatches(const SimpleSelector& selector, std::string_view value, bool ignore_case) {
  const std::string& wanted = selector.value;
  switch (selector.matcher) {
    case AttributeMatcher::kExists:
      return true;
    case AttributeMatcher::kEquals:
      return Equals(value, wanted, ignore_case);
    case AttributeMatcher::kIncludes:
      // A value that is empty or holds white space is no list item.
      if (wanted.empty()) return false;
      for (char c : wanted)
        if (IsAsciiWhitespace(c)) return false;
      return ListContains(value, wanted, ignore_case);
    case AttributeMatcher::kDashMatch:
      return Equals(value, wanted, ignore_case) ||
             (value.size() > wanted.size() && value[wanted.size()] == '-' &&
              Equals(value.substr(0, wanted.size()), wanted, ignore_case));
    case AttributeMatcher::kPrefix:
      return !wanted.empty() && value.size() >= wanted.size() &&
             Equals(value.substr(0, wanted.size()), wanted, ignore_case);
    case AttributeMatcher::kSuffix:
      return !wanted.empty() && value.size() >= wanted.size() &&
             Equals(value.substr(value.size() - wanted.size()), wanted, ignore_case);
    case AttributeMatcher::kSubstring:
      if (wanted.empty() || value.size() < wanted.size()) return false;
      for (size_t i = 0; i + wanted.size() <= value.size(); ++i)
        if (Equals(value.substr(i, wanted.size()), wanted, ignore_case)) return true;
      return false;
  }
  return false;
}

// https://www.w3.org/TR/selectors-4/#attribute-selectors
bool MatchesAttribute(const SimpleSelector& selector, const dom::Element& element) {
  bool html = element.name_space() == dom::Namespace::kHtml;
  for (const dom::Attribute& attribute : element.attributes()) {
    AttributeName name = NameOf(element, attribute);
    if (selector.name_space == NamespaceMatch::kNone && name.in_namespace) continue;
    // Attribute names in an HTML document are matched in lower case on HTML elements; on
    // foreign ones (viewBox) without regard to case, as browsers do.
    if (html ? name.local_name != selector.lower_name
             : !infra::EqualsIgnoringAsciiCase(name.local_name, selector.name))
      continue;
    bool ignore_case = false;
    switch (selector.attribute_case) {
      case AttributeCase::kInsensitive:
        ignore_case = true;
        break;
      case AttributeCase::kSensitive:
        break;
      case AttributeCase::kDefault:
        ignore_case = html && !name.in_namespace && HasCaseInsensitiveValue(selector.lower_name);
        break;
    }
    if (ValueMatches(selector, attribute.value, ignore_case)) return true;
  }
  return false;
}

// Whether An+B matches a 1-based index: some n >= 0 with a*n + b == index.
bool MatchesAnPlusB(int a, int b, long long index) {
  long long offset = index - b;
  if (a == 0) return offset == 0;
  if (offset % a != 0) return false;
  return offset / a >= 0;
}

bool SameType(const dom::Element& a, const dom::Element& b) {
  return a.name_space() == b.name_space() && a.local_name() == b.local_name();
}

}  // namespace

const dom::Element* ParentElement(const dom::Element& element) {
  const dom::Node* parent = element.parent();
  const dom::Element* parent_element = parent ? parent->as_element() : nullptr;
  // A template's children are the contents of a document fragment of their own.
  if (parent_element && parent_element->IsHtml("template")) return nullptr;
  return parent_element;
}

const dom::Element* PreviousElementSibling(const dom::Element& element) {
  for (const dom::Node* node = element.previous_sibling(); node; node = node->previous_sibling())
    if (const dom::Element* e = node->as_element()) return e;
  return nullptr;
}

const dom::Element* NextElementSibling(const dom::Element& element) {
  for (const dom::Node* node = element.next_sibling(); node; node = node->next_sibling())
    if (const dom::Element* e = node->as_element()) return e;
  return nullptr;
}

const dom::Node* ChildrenParent(const dom::Node& node) {
  // A template element shows no children: they live in its contents. A shadow root (held by
  // the template element the parser made for it) shows its shadow tree.
  const dom::Element* element = node.as_element();
  if (element && element->IsHtml("template") && !element->shadow_host()) return nullptr;
  return &node;
}

const dom::Node* NextInScope(const dom::Node& node, const dom::Node& root) {
  const dom::Element* element = node.as_element();
  if (element && element->IsHtml("template")) return node.NextSkippingChildren(&root);
  return node.NextInTreeOrder(&root);
}

SelectorMatcher::SelectorMatcher(const dom::Document& document, const dom::Node* scope)
    : document_(document), scope_(scope) {
  quirks_ = document.quirks_mode == dom::QuirksMode::kQuirks;
}

bool SelectorMatcher::Matches(const SelectorList& list, const dom::Element& element) {
  for (const ComplexSelector& selector : list.selectors)
    if (Matches(selector, element)) return true;
  return false;
}

bool SelectorMatcher::Matches(const ComplexSelector& selector, const dom::Element& element) {
  if (selector.has_pseudo_element || selector.parts.empty()) return false;
  return MatchFrom(selector, selector.parts.size() - 1, element, nullptr) == kMatches;
}

// https://www.w3.org/TR/selectors-4/#match-a-complex-selector-against-an-element, from the
// part at `index` leftwards. `anchor` is the :has() element a relative selector starts from.
SelectorMatcher::Status SelectorMatcher::MatchFrom(const ComplexSelector& selector, size_t index,
                                                   const dom::Element& element,
                                                   const dom::Element* anchor) {
  const ComplexSelector::Part& part = selector.parts[index];
  // The compound must match this element.
  if (!MatchesCompound(part.compound, element)) return kFailsLocally;
  if (index == 0) {
    if (!anchor) return kMatches;
    return MatchAnchor(part.combinator, element, *anchor);
  }
  // Then the compound on the left must match an element the combinator leads to.
  switch (part.combinator) {
    case Combinator::kDescendant:
      // Any ancestor; once one fails completely, those above it fail as well.
      for (const dom::Element* a = ParentElement(element); a; a = ParentElement(*a)) {
        Status status = MatchFrom(selector, index - 1, *a, anchor);
        if (status == kMatches || status == kFailsCompletely) return status;
      }
      return kFailsCompletely;
    case Combinator::kChild: {
      const dom::Element* parent = ParentElement(element);
      if (!parent) return kFailsCompletely;
      return MatchFrom(selector, index - 1, *parent, anchor);
    }
    case Combinator::kNextSibling: {
      const dom::Element* previous = PreviousElementSibling(element);
      if (!previous) return kFailsAllSiblings;
      return MatchFrom(selector, index - 1, *previous, anchor);
    }
    case Combinator::kSubsequentSibling:
      for (const dom::Element* p = PreviousElementSibling(element); p;
           p = PreviousElementSibling(*p)) {
        Status status = MatchFrom(selector, index - 1, *p, anchor);
        if (status != kFailsLocally) return status;
      }
      return kFailsAllSiblings;
    case Combinator::kNone:
      break;
  }
  return kFailsCompletely;
}

// https://www.w3.org/TR/selectors-4/#relative: the leftmost compound of a relative selector
// stands in the leading combinator's relation to the anchor.
SelectorMatcher::Status SelectorMatcher::MatchAnchor(Combinator combinator,
                                                     const dom::Element& element,
                                                     const dom::Element& anchor) {
  bool inside = false;
  for (const dom::Element* a = ParentElement(element); a && !inside; a = ParentElement(*a))
    inside = a == &anchor;
  switch (combinator) {
    case Combinator::kDescendant:
      return inside ? kMatches : kFailsCompletely;
    case Combinator::kChild:
      if (ParentElement(element) == &anchor) return kMatches;
      return inside ? kFailsLocally : kFailsCompletely;
    case Combinator::kNextSibling:
      return PreviousElementSibling(element) == &anchor ? kMatches : kFailsLocally;
    case Combinator::kSubsequentSibling:
      for (const dom::Element* p = PreviousElementSibling(element); p;
           p = PreviousElementSibling(*p))
        if (p == &anchor) return kMatches;
      return kFailsLocally;
    case Combinator::kNone:
      break;
  }
  return kFailsCompletely;
}

bool SelectorMatcher::MatchesCompound(const CompoundSelector& compound,
                                      const dom::Element& element) {
  for (const SimpleSelector& simple : compound.simple_selectors)
    if (!MatchesSimple(simple, element)) return false;
  return true;
}

bool SelectorMatcher::MatchesSimple(const SimpleSelector& simple, const dom::Element& element) {
  switch (simple.kind) {
    case SimpleSelector::Kind::kUniversal:
      // Every element is in a namespace here: |* matches none.
      return simple.name_space == NamespaceMatch::kAny;
    case SimpleSelector::Kind::kType:
      // https://html.spec.whatwg.org/#case-sensitivity-of-selectors: lower case against HTML
      // elements; foreign elements (foreignObject) without regard to case, as browsers do.
      if (simple.name_space == NamespaceMatch::kNone) return false;
      if (element.name_space() == dom::Namespace::kHtml)
        return element.local_name() == simple.lower_name;
      return infra::EqualsIgnoringAsciiCase(element.local_name(), simple.name);
    case SimpleSelector::Kind::kId: {
      // Quirks mode documents compare ids and classes without regard to ASCII case.
      const std::string* id = element.GetAttribute("id");
      return id && Equals(*id, simple.name, quirks_);
    }
    case SimpleSelector::Kind::kClass: {
      const std::string* classes = element.GetAttribute("class");
      return classes && ListContains(*classes, simple.name, quirks_);
    }
    case SimpleSelector::Kind::kAttribute:
      return MatchesAttribute(simple, element);
    case SimpleSelector::Kind::kPseudoElement:
      return false;
    case SimpleSelector::Kind::kNesting:
      // In a nested style rule, & is what the parent rule matches; outside one, the scoping
      // root.
      if (simple.argument) return Matches(*simple.argument, element);
      return IsScope(element);
    case SimpleSelector::Kind::kPseudoClass:
      return MatchesPseudoClass(simple, element);
  }
  return false;
}

bool SelectorMatcher::IsScope(const dom::Element& element) const {
  // https://www.w3.org/TR/selectors-4/#the-scope-pseudo: the scoping root, or the root element
  // when there is none (or the scoping root is the document).
  if (scope_ && scope_->type() != dom::NodeType::kDocument) return scope_ == &element;
  const dom::Node* parent = element.parent();
  return parent && parent->type() == dom::NodeType::kDocument;
}

bool SelectorMatcher::MatchesPseudoClass(const SimpleSelector& simple,
                                         const dom::Element& element) {
  switch (simple.pseudo_class) {
    case PseudoClass::kIs:
    case PseudoClass::kWhere:
      // https://www.w3.org/TR/selectors-4/#matches: any selector of the argument.
      return Matches(*simple.argument, element);
    case PseudoClass::kNot:
      // https://www.w3.org/TR/selectors-4/#negation: none of them.
      return !Matches(*simple.argument, element);
    case PseudoClass::kHas:
      return MatchesHas(*simple.argument, element);
    case PseudoClass::kRoot: {
      // https://www.w3.org/TR/selectors-4/#the-root-pseudo
      const dom::Node* parent = element.parent();
      return parent && parent->type() == dom::NodeType::kDocument;
    }
    case PseudoClass::kEmpty: {
      // https://www.w3.org/TR/selectors-4/#the-empty-pseudo: no element children, no text
      // (comments do not count).
      const dom::Node* parent = ChildrenParent(element);
      if (!parent) return true;
      for (const dom::Node* child = parent->first_child(); child; child = child->next_sibling()) {
        if (child->is_element()) return false;
        if (child->type() == dom::NodeType::kText &&
            !static_cast<const dom::Text*>(child)->data().empty())
          return false;
      }
      return true;
    }
    case PseudoClass::kFirstChild:
      return HasParentForChildIndex(element) && !PreviousElementSibling(element);
    case PseudoClass::kLastChild:
      return HasParentForChildIndex(element) && !NextElementSibling(element);
    case PseudoClass::kOnlyChild:
      return HasParentForChildIndex(element) && !PreviousElementSibling(element) &&
             !NextElementSibling(element);
    case PseudoClass::kFirstOfType:
    case PseudoClass::kLastOfType:
    case PseudoClass::kOnlyOfType: {
      if (!HasParentForChildIndex(element)) return false;
      bool first = true, last = true;
      if (simple.pseudo_class != PseudoClass::kLastOfType) {
        for (const dom::Element* p = PreviousElementSibling(element); p && first;
             p = PreviousElementSibling(*p))
          first = !SameType(*p, element);
      }
      if (simple.pseudo_class != PseudoClass::kFirstOfType) {
        for (const dom::Element* n = NextElementSibling(element); n && last;
             n = NextElementSibling(*n))
          last = !SameType(*n, element);
      }
      return first && last;
    }
    case PseudoClass::kNthChild:
    case PseudoClass::kNthLastChild:
    case PseudoClass::kNthOfType:
    case PseudoClass::kNthLastOfType:
      return MatchesNth(simple, element);
    case PseudoClass::kScope:
      return IsScope(element);
    case PseudoClass::kLink:
    case PseudoClass::kAnyLink:
      return IsLink(element);
    case PseudoClass::kTarget:
      if (!target_known_) {
        target_ = TargetElement(document_);
        target_known_ = true;
      }
      return target_ == &element;
    case PseudoClass::kVisited:
    case PseudoClass::kHover:
    case PseudoClass::kActive:
    case PseudoClass::kFocus:
    case PseudoClass::kFocusVisible:
    case PseudoClass::kFocusWithin:
    case PseudoClass::kAutofill:
    case PseudoClass::kPopoverOpen:
    case PseudoClass::kModal:
    case PseudoClass::kFullscreen:
    case PseudoClass::kHost:
    case PseudoClass::kNeverMatches:
      // Nobody points at, focuses or fills in the page, no script opens anything, and there
      // are no shadow trees.
      return false;
    case PseudoClass::kEnabled:
      return IsEnabled(element);
    case PseudoClass::kDisabled:
      return IsDisabledControl(element);
    case PseudoClass::kChecked:
      return IsChecked(element);
    case PseudoClass::kIndeterminate:
      return IsIndeterminate(element);
    case PseudoClass::kDefault:
      return IsDefault(element);
    case PseudoClass::kRequired:
      return IsRequired(element);
    case PseudoClass::kOptional:
      return IsOptional(element);
    case PseudoClass::kReadOnly:
      return element.name_space() == dom::Namespace::kHtml && !IsReadWrite(element);
    case PseudoClass::kReadWrite:
      return IsReadWrite(element);
    case PseudoClass::kPlaceholderShown:
      return IsPlaceholderShown(element);
    case PseudoClass::kDefined:
      return IsDefined(element);
    case PseudoClass::kLang:
      if (!pragma_language_known_) {
        pragma_language_ = PragmaLanguage(document_);
        pragma_language_known_ = true;
      }
      return MatchesLanguage(element, simple.languages, pragma_language_);
    case PseudoClass::kDir:
      return MatchesDirection(element, simple.value);
    case PseudoClass::kOpen:
      return IsOpen(element);
  }
  return false;
}

bool SelectorMatcher::HasParentForChildIndex(const dom::Element& element) const {
  // The child-indexed pseudo-classes need a parent (an element, or the document or fragment the
  // element is a child of); a node outside any tree has none.
  return element.parent() != nullptr;
}

// https://www.w3.org/TR/selectors-4/#relational
bool SelectorMatcher::MatchesHas(const SelectorList& relative, const dom::Element& anchor) {
  for (const ComplexSelector& selector : relative.selectors) {
    Combinator leading = selector.parts[0].combinator;
    size_t last = selector.parts.size() - 1;
    bool reaches_down = false;
    for (size_t i = 1; i < selector.parts.size(); ++i) {
      Combinator c = selector.parts[i].combinator;
      reaches_down = reaches_down || c == Combinator::kDescendant || c == Combinator::kChild;
    }
    auto try_element = [&](const dom::Element& candidate) {
      return MatchFrom(selector, last, candidate, &anchor) == kMatches;
    };
    if (leading == Combinator::kDescendant || leading == Combinator::kChild) {
      // The anchor's descendants (its children only, when every combinator is '>' and there
      // is one compound).
      const dom::Node* root = ChildrenParent(anchor);
      if (!root) continue;
      bool children_only = leading == Combinator::kChild && !reaches_down;
      for (const dom::Node* node = root->first_child(); node;
           node = children_only ? node->next_sibling() : NextInScope(*node, *root)) {
        const dom::Element* candidate = node->as_element();
        if (candidate && try_element(*candidate)) return true;
      }
      continue;
    }
    // The anchor's following siblings, and what they hold when the selector reaches down.
    for (const dom::Element* sibling = NextElementSibling(anchor); sibling;
         sibling = NextElementSibling(*sibling)) {
      if (try_element(*sibling)) return true;
      if (!reaches_down) continue;
      const dom::Node* root = ChildrenParent(*sibling);
      if (!root) continue;
      for (const dom::Node* node = root->first_child(); node; node = NextInScope(*node, *root)) {
        const dom::Element* candidate = node->as_element();
        if (candidate && try_element(*candidate)) return true;
      }
    }
  }
  return false;
}

// Whether `element` counts for the :nth-*() pseudo-class `simple` that `subject` is tested
// against: every element, those of the subject's type, or those matching "of S".
bool SelectorMatcher::CountsForNth(const SimpleSelector& simple, const dom::Element& element,
                                   const dom::Element& subject) {
  switch (simple.pseudo_class) {
    case PseudoClass::kNthOfType:
    case PseudoClass::kNthLastOfType:
      return SameType(element, subject);
    default:
      return !simple.argument || Matches(*simple.argument, element);
  }
}

// https://www.w3.org/TR/selectors-4/#child-index: the element's 1-based index among the
// siblings that count, from the start or from the end.
//
// OPTIMIZATION: querying a document asks about siblings one after another. The count found for
// the last element asked about is kept, so the next one only walks the siblings in between.
bool SelectorMatcher::MatchesNth(const SimpleSelector& simple, const dom::Element& element) {
  if (!HasParentForChildIndex(element)) return false;
  // "of S": the element itself must match S.
  if (simple.argument && !Matches(*simple.argument, element)) return false;
  bool from_end = simple.pseudo_class == PseudoClass::kNthLastChild ||
                  simple.pseudo_class == PseudoClass::kNthLastOfType;
  bool of_type = simple.pseudo_class == PseudoClass::kNthOfType ||
                 simple.pseudo_class == PseudoClass::kNthLastOfType;
  // (An index, not a pointer: counting may match "of S", whose own :nth-*() add memos.)
  size_t memo_index = nth_memos_.size();
  for (size_t i = 0; i < nth_memos_.size(); ++i)
    if (nth_memos_[i].selector == &simple) memo_index = i;
  if (memo_index == nth_memos_.size()) nth_memos_.push_back({&simple, nullptr, 0});
  NthMemo memo_copy = nth_memos_[memo_index];
  const NthMemo* memo = &memo_copy;
  // Counts the siblings before the element that count (down to the remembered one, if it is
  // one of them and of the same type when that matters).
  bool usable = memo->element && memo->element->parent() == element.parent() &&
                (!of_type || SameType(*memo->element, element));
  long long before = 0;  // from the start: siblings before; from the end: the change since memo
  const dom::Element* p = PreviousElementSibling(element);
  bool reached_memo = false;
  for (; p; p = PreviousElementSibling(*p)) {
    if (usable && p == memo->element) {
      reached_memo = true;
      break;
    }
    if (CountsForNth(simple, *p, element)) ++before;
  }
  long long count = 0;  // siblings before (from the start) or after (from the end) that count
  if (!from_end) {
    count = before + (reached_memo ? memo->count + 1 : 0);
  } else if (reached_memo) {
    // The memo holds the number after it; those between it and this element (this one
    // included) are no longer after.
    count = memo->count - before - 1;
  } else {
    for (const dom::Element* n = NextElementSibling(element); n; n = NextElementSibling(*n))
      if (CountsForNth(simple, *n, element)) ++count;
  }
  nth_memos_[memo_index].element = &element;
  nth_memos_[memo_index].count = count;
  return MatchesAnPlusB(simple.a, simple.b, count + 1);
}

bool MatchesSelectorList(const SelectorList& list, const dom::Element& element) {
  return MatchesSelectorList(list, element, nullptr);
}

bool MatchesSelectorList(const SelectorList& list, const dom::Element& element,
                         const dom::Node* scope) {
  SelectorMatcher matcher(element.document(), scope);
  return matcher.Matches(list, element);
}

std::vector<dom::Element*> QuerySelectorAll(const dom::Node& root, const SelectorList& list) {
  // https://dom.spec.whatwg.org/#scope-match-a-selectors-string: root's descendants in tree
  // order that match, with root as the scoping root.
  std::vector<dom::Element*> found;
  SelectorMatcher matcher(root.document(), &root);
  const dom::Node* parent = ChildrenParent(root);
  if (!parent) return found;
  for (const dom::Node* node = parent->first_child(); node; node = NextInScope(*node, *parent)) {
    const dom::Element* element = node->as_element();
    if (element && matcher.Matches(list, *element))
      found.push_back(const_cast<dom::Element*>(element));
  }
  return found;
}

}  // namespace web::css

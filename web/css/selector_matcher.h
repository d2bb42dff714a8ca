// The selector matcher behind MatchesSelectorList and QuerySelectorAll, for callers that match
// many elements of one document in a row (a query, the cascade): it keeps what it learnt about
// the document (the :target element, the default language, sibling counts) between elements.
// Valid while the document does not change.
#pragma once

#include <string>
#include <vector>

#include "web/css/selector.h"

namespace web::css {

// The tree as selectors see it: a template's children belong to its contents (a fragment), so
// they have no parent element and the template has no children.
const dom::Element* ParentElement(const dom::Element& element);
const dom::Element* PreviousElementSibling(const dom::Element& element);
const dom::Element* NextElementSibling(const dom::Element& element);
// The node whose children a selector sees under `node` (null for a template element).
const dom::Node* ChildrenParent(const dom::Node& node);
// The next node in tree order within root, not entering template contents.
const dom::Node* NextInScope(const dom::Node& node, const dom::Node& root);

class SelectorMatcher {
 public:
  // `scope`: the scoping root of :scope (null: the root element).
  SelectorMatcher(const dom::Document& document, const dom::Node* scope);

  bool Matches(const SelectorList& list, const dom::Element& element);
  bool Matches(const ComplexSelector& selector, const dom::Element& element);

 private:
  // https://www.w3.org/TR/selectors-4/ leaves how to fail to implementations; these tell how far
  // a failure reaches, as browsers' matchers do.
  enum Status { kMatches, kFailsLocally, kFailsAllSiblings, kFailsCompletely };

  struct NthMemo {
    const SimpleSelector* selector;
    const dom::Element* element;  // the last element asked about
    long long count;              // the siblings that count before it (or after it, from the end)
  };

  Status MatchFrom(const ComplexSelector& selector, size_t index, const dom::Element& element,
                   const dom::Element* anchor);
  Status MatchAnchor(Combinator combinator, const dom::Element& element,
                     const dom::Element& anchor);
  bool MatchesCompound(const CompoundSelector& compound, const dom::Element& element);
  bool MatchesSimple(const SimpleSelector& simple, const dom::Element& element);
  bool MatchesPseudoClass(const SimpleSelector& simple, const dom::Element& element);
  bool MatchesHas(const SelectorList& relative, const dom::Element& anchor);
  bool MatchesNth(const SimpleSelector& simple, const dom::Element& element);
  bool CountsForNth(const SimpleSelector& simple, const dom::Element& element,
                    const dom::Element& subject);
  bool HasParentForChildIndex(const dom::Element& element) const;
  bool IsScope(const dom::Element& element) const;

  const dom::Document& document_;
  const dom::Node* scope_;
  bool quirks_ = false;
  bool target_known_ = false;
  const dom::Element* target_ = nullptr;
  bool pragma_language_known_ = false;
  std::string pragma_language_;
  std::vector<NthMemo> nth_memos_;
};

}  // namespace web::css

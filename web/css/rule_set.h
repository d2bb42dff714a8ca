// The style rules of one origin, indexed for matching as browsers index them: by the rightmost
// compound's id, class, attribute name or tag, so that an element tries only the rules that can
// match it.
#pragma once

#include <array>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "web/css/ancestor_filter.h"
#include "web/css/selector_matcher.h"
#include "web/css/style_sheet.h"

namespace web::css {

struct RuleEntry {
  const ComplexSelector* selector;
  const StyleRule* rule;
  uint32_t specificity;
  uint32_t order;       // of appearance, across the origin's sheets
  uint32_t layer_rank;  // see StyleSheetBuilder::LayerRanks
  // Ids, classes and tags some ancestor must have for the selector to match (0: no more).
  std::array<uint32_t, 4> ancestor_hashes{};
};

class RuleSet {
 public:
  // `quirks`: ids and classes match without regard to ASCII case.
  RuleSet(std::vector<StyleRule> rules, const std::vector<uint32_t>& layer_ranks, bool quirks);
  RuleSet(const RuleSet&) = delete;
  RuleSet& operator=(const RuleSet&) = delete;

  // Appends the entries whose selector matches the element. `ancestors`, when given, holds the
  // element's ancestors.
  void CollectMatching(const dom::Element& element, SelectorMatcher& matcher,
                       const AncestorFilter* ancestors, std::vector<const RuleEntry*>& out) const;

  // The same for the rules of one of the element's pseudo-elements.
  enum class Pseudo { kBefore, kAfter, kFirstLetter };
  void CollectPseudo(Pseudo pseudo, const dom::Element& element, SelectorMatcher& matcher,
                     const AncestorFilter* ancestors, std::vector<const RuleEntry*>& out) const {
    CollectFrom(Rules(pseudo), element, matcher, ancestors, out);
  }
  bool has_pseudo(Pseudo pseudo) const { return !Rules(pseudo).empty(); }

  size_t size() const { return rules_.size(); }

 private:
  using Buckets = std::unordered_map<std::string_view, std::vector<RuleEntry>>;
  const std::vector<RuleEntry>& Rules(Pseudo pseudo) const {
    return pseudo == Pseudo::kAfter ? after_ : pseudo == Pseudo::kBefore ? before_ : first_letter_;
  }
  void Add(const RuleEntry& entry);
  std::string_view Key(std::string_view name, bool fold_case);
  static void CollectFrom(const std::vector<RuleEntry>& entries, const dom::Element& element,
                          SelectorMatcher& matcher, const AncestorFilter* ancestors,
                          std::vector<const RuleEntry*>& out);

  std::vector<StyleRule> rules_;
  bool quirks_;
  std::deque<std::string> folded_keys_;  // storage of keys written in another case
  Buckets ids_, classes_, attributes_, tags_;
  std::vector<RuleEntry> universal_;
  // The selectors of ::before and ::after rules without their pseudo-element: they match the
  // element whose pseudo-element it is.
  std::deque<ComplexSelector> generated_selectors_;
  std::vector<RuleEntry> before_, after_, first_letter_;
};

}  // namespace web::css

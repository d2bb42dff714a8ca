/*
 * Builds a lookup table from style rules once, in the constructor, then answers which of them
 * match an element. Each selector kept becomes an entry filed in a single bucket, or in one of
 * three separate lists when it ends in a supported pseudo-element. A query looks up the element's
 * own id, classes, attributes and tag, and CollectFrom puts the entries found through the ancestor
 * filter before running the full matcher. Entries and bucket keys point into strings and selectors
 * the set keeps alive, so those must not move once filed.
 */
#include "web/css/rule_set.h"

#include "web/infra/ascii_case.h"

namespace web::css {
namespace {

// Lets callers skip copying a name that folding would leave unchanged.
bool HasUpper(std::string_view text) {
  for (char c : text)
    if (c >= 'A' && c <= 'Z') return true;
  return false;
}

bool IsAsciiWhitespace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// The ids, classes and tag names of the compounds that must match ancestors of the subject:
// those left of a descendant or child combinator, skipping compounds that are siblings.
std::array<uint32_t, 4> AncestorHashes(const ComplexSelector& selector, bool quirks) {
  // Slots left at zero mark the end of the list for CollectFrom.
  std::array<uint32_t, 4> hashes{};
  size_t count = 0;
  bool ancestor = false;
  // Part i's combinator joins it to part i - 1, so the walk goes right to left and stops at part
  // 1. For "div .x + p", the + at i = 2 passes over .x, then the descendant combinator at i = 1
  // records div.
  for (size_t i = selector.parts.size(); i-- > 1 && count < hashes.size();) {
    Combinator combinator = selector.parts[i].combinator;
    if (combinator == Combinator::kDescendant || combinator == Combinator::kChild) {
      ancestor = true;
    } else if (combinator == Combinator::kNextSibling ||
               combinator == Combinator::kSubsequentSibling) {
      // A sibling of the subject or of an ancestor: not an ancestor itself, but what lies left
      // of it through a descendant or child combinator is.
      ancestor = false;
    }
    if (!ancestor) continue;
    for (const SimpleSelector& simple : selector.parts[i - 1].compound.simple_selectors) {
      if (count == hashes.size()) break;
      if (simple.kind == SimpleSelector::Kind::kId) hashes[count++] = IdHash(simple.name, quirks);
      if (simple.kind == SimpleSelector::Kind::kClass)
        hashes[count++] = ClassHash(simple.name, quirks);
      // Only a type selector open to any namespace is recorded; leaving a requirement out merely
      // makes the filter reject less.
      if (simple.kind == SimpleSelector::Kind::kType && simple.name_space == NamespaceMatch::kAny)
        hashes[count++] = TagHash(simple.lower_name);
    }
  }
  return hashes;
}

}  // namespace

// The order number counts filed selectors, not rules: "h1, h2" as the first rule takes 0 and 1.
// Pseudo-element entries draw from the same sequence.
RuleSet::RuleSet(std::vector<StyleRule> rules, const std::vector<uint32_t>& layer_ranks,
                 bool quirks)
    : rules_(std::move(rules)), quirks_(quirks) {
  uint32_t order = 0;
  for (const StyleRule& rule : rules_) {
    // A layer index beyond the table gets rank 0.
    uint32_t rank = rule.layer < layer_ranks.size() ? layer_ranks[rule.layer] : 0;
    for (const ComplexSelector& selector : rule.selectors->selectors) {
      if (selector.parts.empty()) continue;
      if (selector.has_pseudo_element) {
        // A selector with a pseudo-element styles no element; those of ::before, ::after and
        // ::first-letter are kept apart (what they generate, how the first letter is cased).
        const std::vector<SimpleSelector>& last = selector.parts.back().compound.simple_selectors;
        // Only the last simple selector is examined, so a selector with anything after its
        // pseudo-element is dropped.
        if (last.empty() || last.back().kind != SimpleSelector::Kind::kPseudoElement) continue;
        const std::string& name = last.back().value;
        if (name != "before" && name != "after" && name != "first-letter") continue;
        // The copy lives in a deque because growing at the end leaves earlier elements in place,
        // which keeps &stripped valid. Specificity still comes from the original selector.
        ComplexSelector& stripped = generated_selectors_.emplace_back(selector);
        stripped.parts.back().compound.simple_selectors.pop_back();
        stripped.has_pseudo_element = false;
        (name == "after"    ? after_
         : name == "before" ? before_
                            : first_letter_)
            .push_back(RuleEntry{&stripped, &rule, selector.specificity, order++, rank,
                                 AncestorHashes(stripped, quirks_)});
        continue;
      }
      Add(RuleEntry{&selector, &rule, selector.specificity, order++, rank,
                    AncestorHashes(selector, quirks_)});
    }
  }
}

// The map stores only a view, so a folded name needs an owner that lasts as long as the set. A
// deque never relocates its strings on push_back; a vector could, leaving keys dangling.
std::string_view RuleSet::Key(std::string_view name, bool fold_case) {
  if (!fold_case || !HasUpper(name)) return name;
  std::string folded(name);
  for (char& c : folded) c = infra::ToAsciiLowercase(c);
  folded_keys_.push_back(std::move(folded));
  return folded_keys_.back();
}

// With an id, class, attribute and type all present, the id wins, then the class, and so on:
// a.btn[href] is filed under btn alone. The other parts are left to the matcher.
void RuleSet::Add(const RuleEntry& entry) {
  // The most selective simple selector of the rightmost compound decides the bucket.
  const CompoundSelector& compound = entry.selector->parts.back().compound;
  const SimpleSelector* id = nullptr;
  const SimpleSelector* klass = nullptr;
  const SimpleSelector* attribute = nullptr;
  const SimpleSelector* type = nullptr;
  for (const SimpleSelector& simple : compound.simple_selectors) {
    switch (simple.kind) {
      case SimpleSelector::Kind::kId:
        if (!id) id = &simple;
        break;
      case SimpleSelector::Kind::kClass:
        if (!klass) klass = &simple;
        break;
      case SimpleSelector::Kind::kAttribute:
        // An attribute selector open to any namespace is not used as a key; the entry falls
        // through to its type or the universal list.
        if (!attribute && simple.name_space == NamespaceMatch::kNone) attribute = &simple;
        break;
      case SimpleSelector::Kind::kType:
        if (!type) type = &simple;
        break;
      default:
        break;
    }
  }
  if (id) {
    ids_[Key(id->name, quirks_)].push_back(entry);
  } else if (klass) {
    classes_[Key(klass->name, quirks_)].push_back(entry);
  } else if (attribute) {
    attributes_[attribute->lower_name].push_back(entry);
  } else if (type) {
    tags_[type->lower_name].push_back(entry);
  } else {
    universal_.push_back(entry);
  }
}

// The pointers appended refer to entries inside the set, so they are valid only while it lives.
void RuleSet::CollectFrom(const std::vector<RuleEntry>& entries, const dom::Element& element,
                          SelectorMatcher& matcher, const AncestorFilter* ancestors,
                          std::vector<const RuleEntry*>& out) {
  for (const RuleEntry& entry : entries) {
    if (ancestors) {
      bool possible = true;
      for (uint32_t hash : entry.ancestor_hashes) {
        if (hash == 0) break;
        // One hash surely absent from the ancestors rules the selector out; a possible hit proves
        // nothing, so the matcher still decides.
        if (!ancestors->MayContain(hash)) {
          possible = false;
          break;
        }
      }
      if (!possible) continue;
    }
    if (matcher.Matches(*entry.selector, element)) out.push_back(&entry);
  }
}

// Results come out grouped by bucket, not by order of appearance.
void RuleSet::CollectMatching(const dom::Element& element, SelectorMatcher& matcher,
                              const AncestorFilter* ancestors,
                              std::vector<const RuleEntry*>& out) const {
  // Shared buffer for folded keys: each folding lookup overwrites it, so a key is good only until
  // the next one.
  std::string folded;
  auto lookup = [&](const Buckets& buckets, std::string_view key, bool fold) {
    if (buckets.empty()) return;
    if (fold && HasUpper(key)) {
      folded.assign(key);
      for (char& c : folded) c = infra::ToAsciiLowercase(c);
      key = folded;
    }
    auto found = buckets.find(key);
    if (found != buckets.end()) CollectFrom(found->second, element, matcher, ancestors, out);
  };
  if (const std::string* id = element.GetAttribute("id"); id && !id->empty())
    lookup(ids_, *id, quirks_);
  if (const std::string* classes = element.GetAttribute("class"); classes && !classes_.empty()) {
    // Each class once: "a a" must not match a rule twice.
    std::vector<std::string_view> seen;
    std::string_view list = *classes;
    size_t i = 0;
    while (i < list.size()) {
      while (i < list.size() && IsAsciiWhitespace(list[i])) ++i;
      size_t start = i;
      while (i < list.size() && !IsAsciiWhitespace(list[i])) ++i;
      // Reached only at the end of the list, after trailing white space or when the attribute is
      // blank.
      if (i == start) continue;
      std::string_view name = list.substr(start, i - start);
      bool repeated = false;
      for (std::string_view s : seen) repeated = repeated || s == name;
      if (repeated) continue;
      seen.push_back(name);
      lookup(classes_, name, quirks_);
    }
  }
  if (!attributes_.empty()) {
    for (const dom::Attribute& attribute : element.attributes())
      lookup(attributes_, attribute.name, true);
  }
  // Keys are lower case, so an SVG linearGradient must be folded to lineargradient to find its
  // bucket. An HTML name is looked up as it stands.
  lookup(tags_, element.local_name(), element.name_space() != dom::Namespace::kHtml);
  CollectFrom(universal_, element, matcher, ancestors, out);
}

}  // namespace web::css

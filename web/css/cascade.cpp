/*
 * Works out, property by property, which declaration wins for an element and turns the winners
 * into a ComputedStyle. Matching rules and the style attribute become candidates with keys from
 * KeyOf; Winner sorts them and steps past revert and revert-layer. Cascade does this for every
 * property, then applies defaulting and adjusts float and display. The two pseudo-element
 * functions repeat the gathering for one property each. Candidates point into the rule sets and
 * the parsed style attribute, so both must stay alive and unchanged during a call.
 */
#include "web/css/cascade.h"

#include <algorithm>
#include <optional>
#include <tuple>

namespace web::css {
namespace {

// https://www.w3.org/TR/css-cascade-5/#cascade-origin: user-agent normal < author normal <
// author important < user-agent important.
enum Level : uint8_t { kUserAgentNormal, kAuthorNormal, kAuthorImportant, kUserAgentImportant };

bool IsUserAgent(uint8_t level) {
  return level == kUserAgentNormal || level == kUserAgentImportant;
}

// What decides between two declarations of a property, in order.
struct CascadeKey {
  uint8_t level;
  uint8_t attached;  // 1 for the style attribute, above every rule of its origin
  uint32_t layer;    // the layer's rank; reversed for important declarations
  uint32_t specificity;
  uint32_t order;
  // std::tie compares left to right, so this list is the precedence: at one level, a style
  // attribute declaration with specificity 0 still beats a rule of any specificity, because
  // attached is compared first.
  auto Tie() const { return std::tie(level, attached, layer, specificity, order); }
  bool operator<(const CascadeKey& other) const { return Tie() < other.Tie(); }
};

struct Candidate {
  CascadeKey key;
  const Declaration* declaration;
};

CascadeKey KeyOf(bool user_agent, const Declaration& declaration, const RuleEntry* entry,
                 uint32_t attribute_order) {
  CascadeKey key{};
  key.level = user_agent ? (declaration.important ? kUserAgentImportant : kUserAgentNormal)
                         : (declaration.important ? kAuthorImportant : kAuthorNormal);
  if (entry) {
    key.attached = 0;
    // Complementing the rank flips the layer order for important declarations: ranks 1 and 2
    // become 4294967294 and 4294967293, so the lower rank compares higher.
    key.layer = declaration.important ? ~entry->layer_rank : entry->layer_rank;
    key.specificity = entry->specificity;
    key.order = entry->order;
  } else {
    key.attached = 1;
    key.layer = 0;
    key.specificity = 0;
    key.order = attribute_order;
  }
  return key;
}

// The member initialisers of ComputedStyle serve as the table of initial values; changing a
// default there changes what initial and unset give here.
uint8_t InitialValue(PropertyId id) {
  ComputedStyle initial;
  return initial.Get(id);
}

// The cascaded value of one property from its candidates (best first), with revert and
// revert-layer rolling back: the value, or nullopt when nothing is left (as unset).
const Declaration* Winner(std::vector<Candidate>& candidates) {
  // Strongest first. Candidates of one level, attachment and layer also end up side by side, which
  // the skipping loops below depend on.
  std::sort(candidates.begin(), candidates.end(),
            [](const Candidate& a, const Candidate& b) { return b.key < a.key; });
  size_t i = 0;
  while (i < candidates.size()) {
    const Candidate& c = candidates[i];
    CssWideKeyword keyword = c.declaration->keyword;
    if (keyword == CssWideKeyword::kRevert) {
      // https://www.w3.org/TR/css-cascade-5/#default: back to the previous origin.
      bool from_user_agent = IsUserAgent(c.key.level);
      // A revert in the user-agent origin ends the search, even when author candidates follow an
      // important one.
      if (from_user_agent) return nullptr;
      while (i < candidates.size() && !IsUserAgent(candidates[i].key.level)) ++i;
      // The candidate reached may hold a rollback keyword itself, so it goes through the same
      // tests. With an author revert, another author value and a user-agent value in the list, the
      // search moves from index 0 to 2.
      continue;
    }
    if (keyword == CssWideKeyword::kRevertLayer) {
      // https://www.w3.org/TR/css-cascade-5/#revert-layer: back to the previous layer.
      CascadeKey at = c.key;
      // Skips only the run that shares all three parts: for normal rules in layers ranked 5, 5 and
      // 2, a revert-layer at the front resumes at the 2. From the style attribute, it resumes at
      // the rules.
      while (i < candidates.size() && candidates[i].key.level == at.level &&
             candidates[i].key.attached == at.attached && candidates[i].key.layer == at.layer)
        ++i;
      continue;
    }
    return c.declaration;
  }
  return nullptr;
}

}  // namespace

// Block-level values, kNone and kContents come back unchanged, so applying this twice gives the
// same result as once.
Display Blockify(Display display) {
  switch (display) {
    case Display::kInline:
    case Display::kRubyText:
      return Display::kBlock;
    case Display::kInlineBlock:
      return Display::kFlowRoot;
    case Display::kInlineListItem:
      return Display::kListItem;
    case Display::kInlineTable:
      return Display::kTable;
    case Display::kInlineFlex:
      return Display::kFlex;
    case Display::kInlineGrid:
      return Display::kGrid;
    case Display::kRuby:
      return Display::kBlockRuby;
    case Display::kMath:
      return Display::kBlockMath;
    case Display::kWebkitInlineBox:
      return Display::kWebkitBox;
    default:
      // A layout-internal box (a table part) becomes a block container.
      return IsTableInternal(display) ? Display::kBlock : display;
  }
}

ComputedStyle Cascade(const dom::Element& element, const ComputedStyle* parent,
                      const std::vector<Declaration>* style_attribute, bool blockified_by_parent,
                      const CascadeSources& sources, SelectorMatcher& matcher) {
  // Gather every declaration that applies, by property.
  std::vector<Candidate> candidates[kPropertyCount];
  std::vector<const RuleEntry*> matched;
  auto add_rules = [&](const RuleSet* set, bool user_agent) {
    if (!set) return;
    // One buffer serves all three calls; entries left from the previous set would be added again,
    // possibly under the wrong origin.
    matched.clear();
    set->CollectMatching(element, matcher, sources.ancestors, matched);
    for (const RuleEntry* entry : matched) {
      for (const Declaration& declaration : entry->rule->declarations) {
        // The enum value is the array index, so kPropertyCount must match the number of PropertyId
        // enumerators.
        candidates[static_cast<int>(declaration.property)].push_back(
            {KeyOf(user_agent, declaration, entry, 0), &declaration});
      }
    }
  };
  add_rules(sources.user_agent, true);
  add_rules(sources.user_agent_quirks, true);
  add_rules(sources.author, false);
  if (style_attribute) {
    // Counting up makes the later declaration win: for "display: block; display: none" the orders
    // are 0 and 1, and the second sorts first.
    uint32_t order = 0;
    for (const Declaration& declaration : *style_attribute) {
      candidates[static_cast<int>(declaration.property)].push_back(
          {KeyOf(false, declaration, nullptr, order++), &declaration});
    }
  }

  // Each property: the cascaded value, else inherited or initial
  // (https://www.w3.org/TR/css-cascade-5/#defaulting).
  ComputedStyle style;
  for (int i = 0; i < kPropertyCount; ++i) {
    PropertyId id = static_cast<PropertyId>(i);
    uint8_t inherited = parent ? parent->Get(id) : InitialValue(id);
    const Declaration* winner = candidates[i].empty() ? nullptr : Winner(candidates[i]);
    // No winner counts as unset. Winner never hands back revert or revert-layer, so a rollback
    // that finds nothing arrives here too.
    CssWideKeyword keyword = winner ? winner->keyword : CssWideKeyword::kUnset;
    uint8_t value = 0;
    switch (keyword) {
      case CssWideKeyword::kNone:
        value = winner->value;
        break;
      case CssWideKeyword::kInitial:
        value = InitialValue(id);
        break;
      case CssWideKeyword::kInherit:
        value = inherited;
        break;
      default:
        // unset, and revert with nothing to revert to.
        value = IsInherited(id) ? inherited : InitialValue(id);
        break;
    }
    style.Set(id, value);
  }

  // https://www.w3.org/TR/css-display-3/#transformations and CSS 2's relation of display,
  // position and float: absolutely positioned boxes do not float; they, floats, the root and
  // the children of flex and grid containers are blockified.
  bool absolute = style.position == Position::kAbsolute || style.position == Position::kFixed;
  // The test below checks absolute separately, so clearing the float does not stop the box from
  // being blockified.
  if (absolute) style.float_value = Float::kNone;
  bool root = !parent;
  // Must come before the next test, which leaves contents alone; the root would otherwise keep it.
  if (root && style.display == Display::kContents) style.display = Display::kBlock;
  if (style.display != Display::kNone && style.display != Display::kContents &&
      (root || absolute || style.float_value != Float::kNone || blockified_by_parent)) {
    style.display = Blockify(style.display);
  }
  return style;
}

uint8_t GeneratesContent(const dom::Element& element, bool after, const CascadeSources& sources,
                         SelectorMatcher& matcher) {
  std::vector<Candidate> candidates;
  std::vector<const RuleEntry*> matched;
  auto add_rules = [&](const RuleSet* set, bool user_agent) {
    RuleSet::Pseudo pseudo = after ? RuleSet::Pseudo::kAfter : RuleSet::Pseudo::kBefore;
    if (!set || !set->has_pseudo(pseudo)) return;
    matched.clear();
    set->CollectPseudo(pseudo, element, matcher, sources.ancestors, matched);
    for (const RuleEntry* entry : matched)
      for (const Declaration& declaration : entry->rule->declarations)
        if (declaration.property == PropertyId::kContent)
          candidates.push_back({KeyOf(user_agent, declaration, entry, 0), &declaration});
  };
  add_rules(sources.user_agent, true);
  add_rules(sources.user_agent_quirks, true);
  add_rules(sources.author, false);
  if (candidates.empty()) return kContentNone;
  const Declaration* winner = Winner(candidates);
  // inherit takes the element's own content, which generates nothing.
  if (!winner || winner->keyword != CssWideKeyword::kNone) return kContentNone;
  return winner->value;
}

// nullopt means that no rule decides the value, including when revert rolled everything back; a
// result equal to the element's own transform is still returned. `style` must already be computed,
// since inherit and unset read its text_transform.
std::optional<uint8_t> FirstLetterTransform(const dom::Element& element, const ComputedStyle& style,
                                            const CascadeSources& sources,
                                            SelectorMatcher& matcher) {
  std::vector<Candidate> candidates;
  std::vector<const RuleEntry*> matched;
  auto add_rules = [&](const RuleSet* set, bool user_agent) {
    if (!set || !set->has_pseudo(RuleSet::Pseudo::kFirstLetter)) return;
    matched.clear();
    set->CollectPseudo(RuleSet::Pseudo::kFirstLetter, element, matcher, sources.ancestors, matched);
    for (const RuleEntry* entry : matched)
      for (const Declaration& declaration : entry->rule->declarations)
        if (declaration.property == PropertyId::kTextTransform)
          candidates.push_back({KeyOf(user_agent, declaration, entry, 0), &declaration});
  };
  add_rules(sources.user_agent, true);
  add_rules(sources.user_agent_quirks, true);
  add_rules(sources.author, false);
  if (candidates.empty()) return std::nullopt;
  const Declaration* winner = Winner(candidates);
  if (!winner) return std::nullopt;
  switch (winner->keyword) {
    case CssWideKeyword::kNone:
      return winner->value;
    case CssWideKeyword::kInitial:
      return text_transform::kNone;
    default:
      return style.text_transform;  // inherited from the element
  }
}

}  // namespace web::css

// https://www.w3.org/TR/selectors-4/#specificity-rules
#include <algorithm>

#include "web/css/selector.h"

namespace web::css {
namespace {

struct Triple {
  uint32_t a = 0, b = 0, c = 0;
  void Add(const Triple& other) {
    a += other.a;
    b += other.b;
    c += other.c;
  }
};

uint32_t Pack(const Triple& t) {
  auto saturate = [](uint32_t v) { return std::min<uint32_t>(v, 1023); };
  return saturate(t.a) << 20 | saturate(t.b) << 10 | saturate(t.c);
}

Triple Unpack(uint32_t packed) { return {packed >> 20, (packed >> 10) & 1023, packed & 1023}; }

// The specificity of the most specific complex selector in the list.
Triple MostSpecific(const SelectorList& list) {
  uint32_t best = 0;
  for (const ComplexSelector& selector : list.selectors)
    best = std::max(best, selector.specificity);
  return Unpack(best);
}

Triple OfSimple(const SimpleSelector& simple) {
  switch (simple.kind) {
    case SimpleSelector::Kind::kId:
      // ID selectors: A.
      return {1, 0, 0};
    case SimpleSelector::Kind::kClass:
    case SimpleSelector::Kind::kAttribute:
      // Class selectors, attribute selectors: B.
      return {0, 1, 0};
    case SimpleSelector::Kind::kType:
    case SimpleSelector::Kind::kPseudoElement:
      // Type selectors and pseudo-elements: C.
      return {0, 0, 1};
    case SimpleSelector::Kind::kUniversal:
      // The universal selector: nothing.
      return {};
    case SimpleSelector::Kind::kNesting:
      // https://www.w3.org/TR/css-nesting-1/#nest-selector: & counts as the most specific
      // selector of its parent rule, as :is() would. AD-HOC: outside a nested rule it stands for
      // :scope, a pseudo-class.
      return simple.argument ? MostSpecific(*simple.argument) : Triple{0, 1, 0};
    case SimpleSelector::Kind::kPseudoClass:
      break;
  }
  switch (simple.pseudo_class) {
    case PseudoClass::kWhere:
      // :where(): zero.
      return {};
    case PseudoClass::kIs:
    case PseudoClass::kNot:
    case PseudoClass::kHas:
      // :is(), :not(), :has(): the most specific complex selector of the argument.
      return simple.argument ? MostSpecific(*simple.argument) : Triple{};
    case PseudoClass::kNthChild:
    case PseudoClass::kNthLastChild: {
      // :nth-child(An+B of S): a pseudo-class plus the most specific selector of S.
      Triple result{0, 1, 0};
      if (simple.argument) result.Add(MostSpecific(*simple.argument));
      return result;
    }
    default:
      // Any other pseudo-class: B.
      return {0, 1, 0};
  }
}

}  // namespace

uint32_t Specificity(const ComplexSelector& selector) {
  Triple total;
  for (const ComplexSelector::Part& part : selector.parts)
    for (const SimpleSelector& simple : part.compound.simple_selectors) total.Add(OfSimple(simple));
  return Pack(total);
}

}  // namespace web::css

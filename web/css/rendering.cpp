#include "web/css/rendering.h"

#include <array>
#include <string_view>

namespace web::css {
namespace {

template <size_t N>
bool IsOneOf(std::string_view name, const std::array<std::string_view, N>& names) {
  for (std::string_view n : names)
    if (n == name) return true;
  return false;
}

constexpr std::array<std::string_view, 5> kMathTokens = {"mi", "mo", "mn", "ms", "mtext"};
// SVG elements whose children are drawn (containers and text content elements).
constexpr std::array<std::string_view, 8> kSvgDrawn = {
    "g", "a", "switch", "tspan", "textPath", "foreignObject", "svg", "text"};

bool IsOptionOrGroup(const dom::Node& node) {
  const dom::Element* element = node.as_element();
  return element && (element->IsHtml("option") || element->IsHtml("optgroup"));
}

}  // namespace

bool IsReplaced(const dom::Element& element) {
  static constexpr std::array<std::string_view, 12> kReplaced = {
      "img",    "iframe", "video",    "audio", "canvas",   "embed",
      "object", "input",  "textarea", "meter", "progress", "frame"};
  return element.name_space() == dom::Namespace::kHtml && IsOneOf(element.local_name(), kReplaced);
}

namespace {

// https://dom.spec.whatwg.org/#find-a-slot: whether the host's shadow tree has a slot for the
// child, one named as its slot attribute (unnamed for text and for an element without one).
bool IsAssignedToSlot(const dom::Element& host, const dom::Node& child) {
  const dom::Element* element = child.as_element();
  if (!element && child.type() != dom::NodeType::kText) return false;
  const std::string* wanted = element ? element->GetAttribute("slot") : nullptr;
  const std::string_view name = wanted ? std::string_view(*wanted) : std::string_view();
  const dom::Element& root = *host.shadow_root();
  for (const dom::Node* node = root.first_child(); node;) {
    const dom::Element* slot = node->as_element();
    if (slot && slot->IsHtml("template")) {  // its contents are not in the shadow tree
      node = node->NextSkippingChildren(&root);
      continue;
    }
    if (slot && slot->IsHtml("slot")) {
      const std::string* own = slot->GetAttribute("name");
      if ((own ? std::string_view(*own) : std::string_view()) == name) return true;
    }
    node = node->NextInTreeOrder(&root);
  }
  return false;
}

}  // namespace

bool ChildIsRendered(const dom::Element& parent, const dom::Node& child) {
  // A shadow host draws its shadow tree; of its own children, only those a slot takes.
  if (parent.shadow_root() && !IsAssignedToSlot(parent, child)) return false;
  // In SVG only text content elements draw text; foreignObject holds HTML again.
  if (parent.name_space() == dom::Namespace::kSvg && child.type() == dom::NodeType::kText) {
    const std::string& name = parent.local_name();
    return name == "text" || name == "tspan" || name == "textPath";
  }
  // In MathML only the tokens (identifiers, numbers, operators, text) hold text.
  if (parent.name_space() == dom::Namespace::kMathMl && child.type() == dom::NodeType::kText)
    return IsOneOf(parent.local_name(), kMathTokens);
  // A template's children are its contents, a document fragment of their own.
  if (parent.IsHtml("template")) return false;
  // A select draws its options and what holds them (the markup a select may hold now: divs,
  // spans, rules around options), never text of its own.
  if (parent.IsHtml("select")) return child.is_element();
  if (parent.IsHtml("optgroup")) return child.as_element() != nullptr && IsOptionOrGroup(child);
  if (!parent.IsHtml("details") || parent.HasAttribute("open")) return true;
  // A closed details shows its first summary only.
  const dom::Element* element = child.as_element();
  if (!element || !element->IsHtml("summary")) return false;
  for (const dom::Node* node = child.previous_sibling(); node; node = node->previous_sibling()) {
    const dom::Element* before = node->as_element();
    if (before && before->IsHtml("summary")) return false;
  }
  return true;
}

Display UsedDisplay(const dom::Element& element, const ComputedStyle& style) {
  if (style.display == Display::kNone) return Display::kNone;
  if (element.name_space() == dom::Namespace::kSvg) {
    // An outermost svg is a box of the display its style gives it (a float or a positioned one
    // blockified), atomic when inline; its text elements lay out as blocks of their own.
    const std::string& name = element.local_name();
    if (name == "svg") {
      const dom::Node* parent = element.parent();
      const dom::Element* container = parent ? parent->as_element() : nullptr;
      bool outermost = !container || container->name_space() != dom::Namespace::kSvg ||
                       container->local_name() == "foreignObject";
      if (!outermost || style.display == Display::kInline) return Display::kInlineBlock;
      return style.display;
    }
    if (name == "text") return Display::kBlock;
    // Only containers and text draw their content; defs, desc, title, path... draw no text.
    return IsOneOf(name, kSvgDrawn) ? Display::kInline : Display::kNone;
  }
  if (element.name_space() == dom::Namespace::kMathMl) {
    // Each token (identifier, operator, number...) is a box of its own.
    if (IsOneOf(element.local_name(), kMathTokens)) return Display::kBlock;
    if (element.local_name() == "math")
      return IsBlockLevel(style.display) ? Display::kBlockMath : Display::kMath;
    return Display::kInline;
  }
  return style.display;
}

}  // namespace web::css

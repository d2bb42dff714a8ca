// https://html.spec.whatwg.org/#serialising-html-fragments, walked iteratively so that no depth
// of tree can overflow the stack.
#include "web/html/serializer.h"

#include <array>
#include <string_view>

#include "web/encoding/html_escape.h"
#include "web/html/html_parser.h"

namespace web::html {
namespace {

// These are written as a start tag alone, with no children and no end tag. IsVoid matches them
// only in the HTML namespace, so an SVG element called link still gets its end tag.
constexpr std::array<std::string_view, 18> kVoidElements = {
    "area", "base",  "basefont", "bgsound", "br",   "col",   "embed",  "frame", "hr",
    "img",  "input", "keygen",   "link",    "meta", "param", "source", "track", "wbr"};

// Text inside these is written as it is. noscript is not among them: this engine runs no script,
// so noscript content is parsed as markup.
constexpr std::array<std::string_view, 7> kRawTextParents = {
    "style", "script", "xmp", "iframe", "noembed", "noframes", "plaintext"};

template <size_t N>
bool IsHtmlOneOf(const dom::Element& element, const std::array<std::string_view, N>& names) {
  // SVG has style and script elements too, whose text is parsed with its character references
  // decoded. Without this test it would be written unescaped and could parse back differently.
  if (element.name_space() != dom::Namespace::kHtml) return false;
  for (std::string_view name : names) {
    if (element.local_name() == name) return true;
  }
  return false;
}

using encoding::EscapeMode;

void AppendEscaped(std::string& out, std::string_view text, EscapeMode mode) {
  encoding::AppendEscapedHtml(out, text, mode);
}

void AppendStartTag(std::string& out, const dom::Element& element) {
  out.push_back('<');
  out.append(element.local_name());
  for (const dom::Attribute& attribute : element.attributes()) {
    out.push_back(' ');
    out.append(attribute.name);
    out.append("=\"");
    AppendEscaped(out, attribute.value, EscapeMode::kAttribute);
    out.push_back('"');
  }
  out.push_back('>');
}

void AppendEndTag(std::string& out, const dom::Element& element) {
  out.append("</");
  out.append(element.local_name());
  out.push_back('>');
}

bool IsVoid(const dom::Element& element) { return IsHtmlOneOf(element, kVoidElements); }

// Appends everything but the children of an element (those come from the walk).
void AppendLeaf(std::string& out, const dom::Node& node) {
  switch (node.type()) {
    case dom::NodeType::kText: {
      const auto& text = static_cast<const dom::Text&>(node);
      // The parent is read from the tree, not from the walk, so the raw text rule also holds when
      // serialization starts at a script element or at the text node itself. Text without a parent
      // is escaped.
      const dom::Element* parent = node.parent() != nullptr ? node.parent()->as_element() : nullptr;
      if (parent != nullptr && IsHtmlOneOf(*parent, kRawTextParents)) {
        out.append(text.data());
      } else {
        AppendEscaped(out, text.data(), EscapeMode::kText);
      }
      break;
    }
    case dom::NodeType::kComment:
      out.append("<!--");
      out.append(static_cast<const dom::Comment&>(node).data());
      out.append("-->");
      break;
    case dom::NodeType::kDoctype:
      out.append("<!DOCTYPE ");
      out.append(static_cast<const dom::Doctype&>(node).name());
      out.push_back('>');
      break;
    default:
      break;
  }
}

// Serializes the children of `root` in tree order.
void AppendChildren(std::string& out, const dom::Node& root) {
  if (const dom::Element* element = root.as_element(); element != nullptr && IsVoid(*element))
    return;
  const dom::Node* node = root.first_child();
  while (node != nullptr) {
    const dom::Element* element = node->as_element();
    if (element != nullptr) {
      AppendStartTag(out, *element);
      // An element with children stays open here and gets its end tag on the climb. A void one is
      // not entered, so the climb never writes an end tag for it.
      if (!IsVoid(*element) && node->first_child() != nullptr) {
        node = node->first_child();
        continue;
      }
      if (!IsVoid(*element)) AppendEndTag(out, *element);
    } else {
      AppendLeaf(out, *node);
    }
    // Climb until a next sibling, closing the elements left behind.
    while (node != &root && node->next_sibling() == nullptr) {
      node = node->parent();
      // Only elements are entered, so as_element() is not null here. `root` is left out because it
      // may be a document, and because SerializeOuter writes its tags. For text x in b in div,
      // with p after the div, the climb writes the end tags of b and div, then goes on to p.
      if (node != &root) AppendEndTag(out, *node->as_element());
    }
    // `root` may have siblings of its own; going on from it would leave the subtree.
    if (node == &root) break;
    node = node->next_sibling();
  }
}

}  // namespace

std::string SerializeInner(const dom::Node& node) {
  std::string out;
  SerializeInner(node, out);
  return out;
}

std::string SerializeOuter(const dom::Node& node) {
  std::string out;
  SerializeOuter(node, out);
  return out;
}

void SerializeInner(const dom::Node& node, std::string& out) {
  out.clear();
  AppendChildren(out, node);
}

void SerializeOuter(const dom::Node& node, std::string& out) {
  out.clear();
  const dom::Element* element = node.as_element();
  if (element == nullptr) {
    // A document has no tags of its own, so its outer form is its inner form.
    if (node.type() == dom::NodeType::kDocument) {
      AppendChildren(out, node);
    } else {
      AppendLeaf(out, node);
    }
    return;
  }
  AppendStartTag(out, *element);
  if (IsVoid(*element)) return;
  AppendChildren(out, node);
  AppendEndTag(out, *element);
}

void SetInnerHtml(dom::Element& element, std::string_view utf8) {
  // Parsed before the children go, since `utf8` may be a view of text that they hold.
  std::vector<dom::Node*> fragment = ParseFragment(element, utf8);
  element.RemoveAllChildren();
  for (dom::Node* node : fragment) element.AppendChild(node);
}

bool SetOuterHtml(dom::Element& element, std::string_view utf8) {
  dom::Node* parent = element.parent();
  // A detached element has nowhere to put the new nodes; nothing to do.
  if (parent == nullptr) return true;
  const dom::Element* context = parent->as_element();
  if (context == nullptr) return false;  // the document's own element cannot be replaced
  std::vector<dom::Node*> fragment = ParseFragment(*context, utf8);
  // `element` stays as the anchor until the end, which keeps the new nodes in order: replacing 2
  // in 1 2 3 by a and b gives 1 a 2 3, then 1 a b 2 3, then 1 a b 3.
  for (dom::Node* node : fragment) parent->InsertBefore(node, &element);
  parent->RemoveChild(&element);
  return true;
}

}  // namespace web::html

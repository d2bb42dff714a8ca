/*
 * Prints DOM subtrees as indented text by walking child, sibling and parent links instead of
 * recursing. DumpChildren collects a node's children for DumpTree, which keeps the current level
 * and has DumpNode append the lines of one node at a time to a shared string. DumpNode does not
 * descend, so the nesting shown rests on DumpTree alone. The level added on the way down must
 * equal the one taken off on the way up.
 */
#include "web/dom/tree_dump.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace web::dom {
namespace {

// Attributes the parser moves into the XLink, XML and XMLNS namespaces on foreign elements;
// our attributes keep them as "prefix:local".
constexpr std::array<std::string_view, 11> kNamespacedAttributes = {
    "xlink:actuate", "xlink:arcrole", "xlink:href", "xlink:role", "xlink:show", "xlink:title",
    "xlink:type",    "xml:lang",      "xml:space",  "xmlns",      "xmlns:xlink"};

// A listed name on a foreign element has its colon turned into a space: "xlink:href" on an svg
// element gives "xlink href". On an HTML element, or with an unlisted prefix, it stays as it is.
std::string AttributeNameString(const Element& element, const std::string& name) {
  if (element.name_space() == Namespace::kHtml) return name;
  if (std::find(kNamespacedAttributes.begin(), kNamespacedAttributes.end(), name) ==
      kNamespacedAttributes.end()) {
    return name;
  }
  // This name has no colon, so it must be answered before the find below, whose result is used as
  // an index.
  if (name == "xmlns") return "xmlns xmlns";
  std::string result = name;
  result[result.find(':')] = ' ';
  return result;
}

void Indent(std::string& out, int depth) {
  out.append("| ");
  out.append(static_cast<size_t>(depth) * 2, ' ');
}

void DumpNode(std::string& out, const Node& node, int depth) {
  Indent(out, depth);
  switch (node.type()) {
    case NodeType::kElement: {
      const Element& element = *node.as_element();
      out.push_back('<');
      if (element.name_space() == Namespace::kSvg) out.append("svg ");
      if (element.name_space() == Namespace::kMathMl) out.append("math ");
      out.append(element.local_name());
      out.append(">\n");
      std::vector<std::pair<std::string, std::string>> attributes;
      for (const Attribute& attribute : element.attributes()) {
        attributes.emplace_back(AttributeNameString(element, attribute.name), attribute.value);
      }
      // The sort uses the printed names, so it has to follow the renaming; equal names fall back
      // to the value.
      std::sort(attributes.begin(), attributes.end());
      for (const auto& [name, value] : attributes) {
        Indent(out, depth + 1);
        out.append(name + "=\"" + value + "\"\n");
      }
      break;
    }
    case NodeType::kText:
      out.append("\"" + static_cast<const Text&>(node).data() + "\"\n");
      break;
    case NodeType::kComment:
      out.append("<!-- " + static_cast<const Comment&>(node).data() + " -->\n");
      break;
    case NodeType::kDoctype: {
      const auto& doctype = static_cast<const Doctype&>(node);
      out.append("<!DOCTYPE " + doctype.name());
      // One id is enough to print both, the absent one as an empty pair of quotes.
      if (!doctype.public_id().empty() || !doctype.system_id().empty()) {
        out.append(" \"" + doctype.public_id() + "\" \"" + doctype.system_id() + "\"");
      }
      out.append(">\n");
      break;
    }
    case NodeType::kDocument:
      out.append("#document\n");
      break;
  }
}

}  // namespace

std::string DumpTree(const std::vector<const Node*>& nodes, int depth) {
  std::string out;
  for (const Node* top : nodes) {
    // Iterative: the depth of a node is counted as the walk goes down and up.
    int level = depth;
    const Node* node = top;
    while (node != nullptr) {
      DumpNode(out, *node, level);
      const Element* element = node->as_element();
      bool is_template = element != nullptr && element->IsHtml("template");
      if (is_template) {
        // The "content" line takes a level of its own, so a template's children sit two levels
        // below it.
        Indent(out, level + 1);
        out.append("content\n");
      }
      if (node->first_child() != nullptr) {
        level += is_template ? 2 : 1;
        node = node->first_child();
        continue;
      }
      // Climbing stops at top, so the walk does not leave this subtree.
      while (node != top && node->next_sibling() == nullptr) {
        node = node->parent();
        const Element* up = node->as_element();
        // The step undone is that of the parent just reached, mirroring the descent: from a
        // template's child at level 5 back to 3.
        level -= (up != nullptr && up->IsHtml("template")) ? 2 : 1;
      }
      node = node == top ? nullptr : node->next_sibling();
    }
  }
  return out;
}

std::string DumpChildren(const Node& parent) {
  std::vector<const Node*> children;
  for (const Node* child = parent.first_child(); child != nullptr; child = child->next_sibling()) {
    children.push_back(child);
  }
  return DumpTree(children);
}

}  // namespace web::dom

// https://html.spec.whatwg.org/#the-innertext-idl-attribute with no style sheet but the default
// one (https://html.spec.whatwg.org/#rendering): each element's display comes from its name and a
// few attributes. White space collapses as CSS collapses it for white-space: normal, across
// inline boundaries; pre, listing, xmp and plaintext keep theirs.
#include "platform/embedded/dom/inner_text.h"

#include <algorithm>
#include <array>
#include <string>

namespace embedded::dom {
namespace {

enum class Display {
  kNone,  // not rendered, nor its content
  kInline,
  kInlineBlock,  // an atomic inline box with rendered content (button)
  kReplaced,     // an atomic inline box whose children are not rendered (img, input, iframe...)
  kBlock,
  kParagraph,  // a block with two line breaks around it
  kTable,
  kTableRow,
  kTableCell,
  kTableCaption,
  kTablePart,  // row groups, columns: no breaks of their own
};

template <size_t N>
bool IsOneOf(std::string_view name, const std::array<std::string_view, N>& names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

constexpr std::array<std::string_view, 18> kHidden = {
    "area",  "base",     "basefont", "datalist", "head",     "link",
    "meta",  "noembed",  "noframes", "param",    "rp",       "script",
    "style", "template", "title",    "noscript", "colgroup", "col"};

constexpr std::array<std::string_view, 40> kBlocks = {
    "html",       "body",   "address", "blockquote", "center",  "dialog",  "div",     "figure",
    "figcaption", "footer", "form",    "header",     "hr",      "legend",  "listing", "main",
    "plaintext",  "pre",    "search",  "xmp",        "details", "summary", "dir",     "dd",
    "dl",         "dt",     "menu",    "ol",         "ul",      "li",      "h1",      "h2",
    "h3",         "h4",     "h5",      "h6",         "hgroup",  "article", "aside",   "nav"};
constexpr std::array<std::string_view, 5> kMoreBlocks = {"section", "fieldset", "frameset",
                                                         "optgroup", "option"};

constexpr std::array<std::string_view, 12> kReplaced = {"img",      "iframe", "video",    "audio",
                                                        "canvas",   "embed",  "object",   "input",
                                                        "textarea", "meter",  "progress", "frame"};

constexpr std::array<std::string_view, 5> kPreserving = {"pre", "listing", "xmp", "plaintext",
                                                         "textarea"};

constexpr std::array<std::string_view, 5> kMathTokens = {"mi", "mo", "mn", "ms", "mtext"};
constexpr std::array<std::string_view, 8> kSvgDrawn = {
    "g", "a", "switch", "tspan", "textPath", "foreignObject", "svg", "text"};

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

Display DisplayOf(const Element& element) {
  if (element.name_space() == Namespace::kSvg) {
    // An svg is an atomic inline box; its text elements lay out as blocks of their own.
    if (element.local_name() == "svg") return Display::kInlineBlock;
    if (element.local_name() == "text") return Display::kBlock;
    // Only containers and text draw their content; defs, desc, title, path... draw no text.
    return IsOneOf(element.local_name(), kSvgDrawn) ? Display::kInline : Display::kNone;
  }
  if (element.name_space() == Namespace::kMathMl) {
    // So is a math box; each token (identifier, operator, number...) is a box of its own.
    if (element.local_name() == "math") return Display::kInlineBlock;
    return IsOneOf(element.local_name(), kMathTokens) ? Display::kBlock : Display::kInline;
  }
  const std::string& name = element.local_name();
  if (element.HasAttribute("hidden") || IsOneOf(name, kHidden)) return Display::kNone;
  if (name == "input") {
    const std::string* type = element.GetAttribute("type");
    if (type != nullptr && type->size() == 6) {
      std::string lower = *type;
      for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
      if (lower == "hidden") return Display::kNone;
    }
  }
  if (name == "dialog" && !element.HasAttribute("open")) return Display::kNone;
  if (name == "p") return Display::kParagraph;
  if (IsOneOf(name, kBlocks) || IsOneOf(name, kMoreBlocks)) return Display::kBlock;
  if (name == "table") return Display::kTable;
  if (name == "tr") return Display::kTableRow;
  if (name == "td" || name == "th") return Display::kTableCell;
  if (name == "caption") return Display::kTableCaption;
  if (name == "tbody" || name == "thead" || name == "tfoot") return Display::kTablePart;
  // select: an atomic inline box whose options are blocks.
  if (name == "button" || name == "marquee" || name == "select") return Display::kInlineBlock;
  if (IsOneOf(name, kReplaced)) return Display::kReplaced;
  return Display::kInline;
}

bool IsOptionOrGroup(const Node& node) {
  const Element* element = node.as_element();
  return element != nullptr && (element->IsHtml("option") || element->IsHtml("optgroup"));
}

// Whether a child of `parent` is rendered at all: a select shows its options and groups only, a
// closed details its summary only.
bool ChildIsRendered(const Element& parent, const Node& child) {
  // In SVG only text content elements draw text; foreignObject holds HTML again.
  if (parent.name_space() == Namespace::kSvg && child.type() == NodeType::kText) {
    const std::string& name = parent.local_name();
    return name == "text" || name == "tspan" || name == "textPath";
  }
  // In MathML only the tokens (identifiers, numbers, operators, text) hold text.
  if (parent.name_space() == Namespace::kMathMl && child.type() == NodeType::kText) {
    return IsOneOf(parent.local_name(), kMathTokens);
  }
  if (parent.IsHtml("select")) return IsOptionOrGroup(child);
  if (parent.IsHtml("optgroup")) return child.as_element() != nullptr && IsOptionOrGroup(child);
  if (!parent.IsHtml("details") || parent.HasAttribute("open")) return true;
  // Only the first summary shows: this one, if no summary comes before it.
  const Element* element = child.as_element();
  if (element == nullptr || !element->IsHtml("summary")) return false;
  for (const Node* node = child.previous_sibling(); node != nullptr;
       node = node->previous_sibling()) {
    const Element* before = node->as_element();
    if (before != nullptr && before->IsHtml("summary")) return false;
  }
  return true;
}

bool IsRendered(const Element& element) {
  const Node* node = &element;
  for (const Node* parent = node->parent(); parent != nullptr; parent = parent->parent()) {
    const Element* ancestor = parent->as_element();
    if (ancestor != nullptr) {
      Display display = DisplayOf(*ancestor);
      if (display == Display::kNone || display == Display::kReplaced) return false;
      if (!ChildIsRendered(*ancestor, *node)) return false;
    }
    node = parent;
  }
  // Rendered only when connected to its document.
  return node->type() == NodeType::kDocument && DisplayOf(element) != Display::kNone;
}

std::string DescendantText(const Element& element) {
  std::string text;
  for (const Node* node = element.first_child(); node != nullptr;
       node = node->NextInTreeOrder(&element)) {
    if (node->type() == NodeType::kText) text.append(static_cast<const Text*>(node)->data());
  }
  return text;
}

bool IsCell(const Node* node) {
  const Element* element = node->as_element();
  return element != nullptr && DisplayOf(*element) == Display::kTableCell;
}

bool IsRow(const Node* node) {
  const Element* element = node->as_element();
  return element != nullptr && DisplayOf(*element) == Display::kTableRow;
}

bool IsLastCell(const Element& cell) {
  for (Node* node = cell.next_sibling(); node != nullptr; node = node->next_sibling()) {
    if (IsCell(node)) return false;
  }
  return true;
}

// The last row of its table: no row after it in its section nor in the sections after.
bool IsLastRow(const Element& row) {
  for (Node* node = row.next_sibling(); node != nullptr; node = node->next_sibling()) {
    if (IsRow(node)) return false;
  }
  const Node* section = row.parent();
  const Element* section_element = section != nullptr ? section->as_element() : nullptr;
  if (section_element == nullptr || DisplayOf(*section_element) != Display::kTablePart) return true;
  for (Node* node = section->next_sibling(); node != nullptr; node = node->next_sibling()) {
    const Element* next = node->as_element();
    if (next == nullptr || DisplayOf(*next) != Display::kTablePart) continue;
    for (Node* child = next->first_child(); child != nullptr; child = child->next_sibling()) {
      if (IsRow(child)) return false;
    }
  }
  return true;
}

// Collects the text of the rendered boxes and joins it with the required line breaks.
class TextCollector {
 public:
  void RequiredBreak(int count) {
    pending_breaks_ = std::max(pending_breaks_, count);
    pending_space_ = false;
    at_line_start_ = true;
  }

  void CollapsibleText(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
      if (IsWhiteSpace(text[i])) {
        if (!at_line_start_) pending_space_ = true;
        ++i;
        continue;
      }
      size_t end = i;
      while (end < text.size() && !IsWhiteSpace(text[end])) ++end;
      if (pending_space_) Emit(" ");
      pending_space_ = false;
      Emit(text.substr(i, end - i));
      at_line_start_ = false;
      i = end;
    }
  }

  void PreservedText(std::string_view text) {
    if (text.empty()) return;
    FlushSpace();
    Emit(text);
    at_line_start_ = text.back() == '\n';
  }

  // br: a line break that stays, even at the start or end.
  void LineBreak() {
    pending_space_ = false;
    Emit("\n");
    at_line_start_ = true;
  }

  // Between table cells.
  void Tab() {
    pending_space_ = false;
    Emit("\t");
    at_line_start_ = true;
  }

  // An atomic inline box starts: a space before it stays; inside, a new line begins.
  void EnterAtomicInline() {
    FlushSpace();
    at_line_start_ = true;
  }
  void LeaveAtomicInline() {
    pending_space_ = false;
    at_line_start_ = false;
  }
  void Replaced() {
    FlushSpace();
    at_line_start_ = false;
  }

  std::string Finish() { return std::move(out_); }

 private:
  void FlushSpace() {
    if (pending_space_) Emit(" ");
    pending_space_ = false;
  }

  void Emit(std::string_view text) {
    if (text.empty()) return;
    // Required line breaks count only between pieces of text: leading and trailing ones go.
    if (!out_.empty()) out_.append(static_cast<size_t>(pending_breaks_), '\n');
    pending_breaks_ = 0;
    out_.append(text);
  }

  std::string out_;
  int pending_breaks_ = 0;
  bool pending_space_ = false;
  bool at_line_start_ = true;
};

void Enter(TextCollector& collector, Display display) {
  switch (display) {
    case Display::kBlock:
    case Display::kTable:
    case Display::kTableCaption:
      collector.RequiredBreak(1);
      break;
    case Display::kParagraph:
      collector.RequiredBreak(2);
      break;
    case Display::kTableCell:
    case Display::kTableRow:
      // A cell is a block container of its own: its leading white space goes.
      collector.RequiredBreak(0);
      break;
    case Display::kInlineBlock:
      collector.EnterAtomicInline();
      break;
    default:
      break;
  }
}

void Leave(TextCollector& collector, const Element& element, Display display) {
  switch (display) {
    case Display::kBlock:
    case Display::kTable:
    case Display::kTableCaption:
      collector.RequiredBreak(1);
      break;
    case Display::kParagraph:
      collector.RequiredBreak(2);
      break;
    case Display::kTableCell:
      if (IsLastCell(element)) {
        collector.RequiredBreak(0);
      } else {
        collector.Tab();
      }
      break;
    case Display::kTableRow:
      collector.RequiredBreak(IsLastRow(element) ? 0 : 1);
      break;
    case Display::kInlineBlock:
      collector.LeaveAtomicInline();
      break;
    default:
      break;
  }
}

}  // namespace

std::string InnerText(const Element& element) {
  // Not being rendered: the descendant text content.
  if (!IsRendered(element)) return DescendantText(element);
  // A replaced element has a box of its own, but its children draw nothing.
  if (DisplayOf(element) == Display::kReplaced) return {};

  // Whether an ancestor keeps white space.
  int preserving = 0;
  for (const Node* node = element.parent(); node != nullptr; node = node->parent()) {
    const Element* ancestor = node->as_element();
    if (ancestor != nullptr && ancestor->name_space() == Namespace::kHtml &&
        IsOneOf(ancestor->local_name(), kPreserving)) {
      ++preserving;
    }
  }

  TextCollector collector;
  // An iterative walk with enter and leave events; the root's own display adds nothing.
  const Node* node = element.first_child();
  if (element.name_space() == Namespace::kHtml && IsOneOf(element.local_name(), kPreserving)) {
    ++preserving;
  }
  while (node != nullptr) {
    bool descend = false;
    const Element* parent = node->parent()->as_element();
    if (parent != nullptr && !ChildIsRendered(*parent, *node)) {
      // Skipped with its subtree.
    } else if (node->type() == NodeType::kText) {
      const std::string& data = static_cast<const Text*>(node)->data();
      if (preserving > 0) {
        collector.PreservedText(data);
      } else {
        collector.CollapsibleText(data);
      }
    } else if (const Element* child = node->as_element(); child != nullptr) {
      Display display = DisplayOf(*child);
      if (display == Display::kNone) {
        // Skipped with its subtree.
      } else if (child->IsHtml("br")) {
        collector.LineBreak();
      } else if (display == Display::kReplaced) {
        collector.Replaced();
      } else {
        Enter(collector, display);
        if (child->name_space() == Namespace::kHtml && IsOneOf(child->local_name(), kPreserving)) {
          ++preserving;
        }
        if (child->first_child() != nullptr) {
          descend = true;
        } else {
          Leave(collector, *child, display);
          if (IsOneOf(child->local_name(), kPreserving) &&
              child->name_space() == Namespace::kHtml) {
            --preserving;
          }
        }
      }
    }
    if (descend) {
      node = node->first_child();
      continue;
    }
    // Climb to the next sibling, leaving the elements whose subtree is done.
    while (node != &element && node->next_sibling() == nullptr) {
      node = node->parent();
      if (node == &element) break;
      const Element* done = node->as_element();
      Leave(collector, *done, DisplayOf(*done));
      if (done->name_space() == Namespace::kHtml && IsOneOf(done->local_name(), kPreserving)) {
        --preserving;
      }
    }
    if (node == &element) break;
    node = node->next_sibling();
  }
  return collector.Finish();
}

void SetInnerText(Element& element, std::string_view utf8) {
  // https://html.spec.whatwg.org/#rendered-text-fragment: each line break (CR LF, CR or LF)
  // becomes a br.
  element.RemoveAllChildren();
  Document& document = element.document();
  size_t start = 0;
  for (size_t i = 0; i <= utf8.size(); ++i) {
    bool end = i == utf8.size();
    if (!end && utf8[i] != '\n' && utf8[i] != '\r') continue;
    if (i > start)
      element.AppendChild(document.CreateText(std::string(utf8.substr(start, i - start))));
    if (end) break;
    if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
    element.AppendChild(document.CreateElement("br"));
    start = i + 1;
  }
}

}  // namespace embedded::dom

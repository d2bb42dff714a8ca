// Gumbo's parse tree copied into the engine's own tree.
//
// Gumbo's memory comes from a pool that goes in one piece after the copy (gumbo_memory.h):
// gumbo_destroy_output recurses on the tree and would overflow the stack on deep input. The copy
// is iterative and bounds the depth as browsers do; a pre-scan keeps pathological nesting from
// reaching Gumbo at all (its time grows with the square of the depth).
#include "platform/embedded/dom/html_parser.h"

#include <gumbo.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "platform/embedded/dom/gumbo_guard.h"
#include "platform/embedded/dom/gumbo_memory.h"
#include "platform/embedded/dom/nesting_limiter.h"

namespace embedded::dom {
namespace {

// Nesting beyond this never reaches Gumbo; the copy flattens at kMaxTreeDepth in any case.
constexpr size_t kParserNestingLimit = 2 * kMaxTreeDepth;

Namespace FromGumbo(GumboNamespaceEnum ns) {
  switch (ns) {
    case GUMBO_NAMESPACE_SVG:
      return Namespace::kSvg;
    case GUMBO_NAMESPACE_MATHML:
      return Namespace::kMathMl;
    default:
      return Namespace::kHtml;
  }
}

void LowerAscii(std::string& text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
}

std::string ElementName(const GumboElement& element) {
  GumboStringPiece original = element.original_tag;
  gumbo_tag_from_original_text(&original);
  if (element.tag_namespace == GUMBO_NAMESPACE_SVG && original.data != nullptr) {
    // SVG's camel-case names (foreignObject, clipPath...).
    if (const char* adjusted = gumbo_normalize_svg_tagname(&original)) return adjusted;
  }
  if (element.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(element.tag);
  std::string name(original.data == nullptr ? "" : original.data, original.length);
  LowerAscii(name);
  return name;
}

std::string AttributeName(const GumboAttribute& attribute) {
  switch (attribute.attr_namespace) {
    case GUMBO_ATTR_NAMESPACE_XLINK:
      return std::string("xlink:") + attribute.name;
    case GUMBO_ATTR_NAMESPACE_XML:
      return std::string("xml:") + attribute.name;
    case GUMBO_ATTR_NAMESPACE_XMLNS:
      if (std::strcmp(attribute.name, "xmlns") == 0) return "xmlns";
      return std::string("xmlns:") + attribute.name;
    default:
      return attribute.name;
  }
}

// Gumbo passes invalid UTF-8 through in places (a numeric character reference too large for
// Unicode comes out as a cut-off sequence); every string the tree keeps is valid UTF-8, with
// U+FFFD for each bad sequence as the decoder would give.
size_t ValidSequenceLength(std::string_view text, size_t i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char c = byte(i);
  size_t length = c < 0x80                   ? 1
                  : (c >= 0xC2 && c <= 0xDF) ? 2
                  : (c >= 0xE0 && c <= 0xEF) ? 3
                  : (c >= 0xF0 && c <= 0xF4) ? 4
                                             : 0;
  if (length == 0 || i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  }
  // No overlong forms, surrogates or code points past U+10FFFF.
  if (c == 0xE0 && byte(i + 1) < 0xA0) return 0;
  if (c == 0xED && byte(i + 1) > 0x9F) return 0;
  if (c == 0xF0 && byte(i + 1) < 0x90) return 0;
  if (c == 0xF4 && byte(i + 1) > 0x8F) return 0;
  return length;
}

std::string_view ValidUtf8(const char* text, std::string& scratch) {
  std::string_view view(text);
  size_t i = 0;
  while (i < view.size()) {
    if (static_cast<unsigned char>(view[i]) < 0x80) {
      ++i;
      continue;
    }
    size_t length = ValidSequenceLength(view, i);
    if (length == 0) break;
    i += length;
  }
  if (i == view.size()) return view;
  scratch.assign(view.substr(0, i));
  while (i < view.size()) {
    size_t length = ValidSequenceLength(view, i);
    if (length == 0) {
      scratch.append("\xEF\xBF\xBD");
      ++i;
    } else {
      scratch.append(view.substr(i, length));
      i += length;
    }
  }
  return scratch;
}

const GumboVector* ChildrenOf(const GumboNode* node) {
  switch (node->type) {
    case GUMBO_NODE_DOCUMENT:
      return &node->v.document.children;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE:
      return &node->v.element.children;
    default:
      return nullptr;
  }
}

// Copies the children of `source` (and their subtrees) under `target`, iteratively.
// `target_depth` is target's depth below the document (the document is 0, html 1).
class TreeCopier {
 public:
  explicit TreeCopier(Document& document) : document_(document) {}

  // Copies the children into `target`, or, when target is null, collects the top-level copies.
  void CopyChildren(const GumboNode* source, Node* target, int target_depth,
                    std::vector<Node*>* top_level) {
    struct Frame {
      const GumboVector* children;
      unsigned int next;
      Node* target;  // where the copies go (null: top_level)
      int depth;     // the depth of target
    };
    std::vector<Frame> stack;
    stack.push_back(Frame{ChildrenOf(source), 0, target, target_depth});
    while (!stack.empty()) {
      Frame& frame = stack.back();
      if (frame.children == nullptr || frame.next >= frame.children->length) {
        stack.pop_back();
        continue;
      }
      const auto* child = static_cast<const GumboNode*>(frame.children->data[frame.next++]);
      Node* parent = frame.target;
      int depth = frame.depth;
      Node* copy = CopyNode(*child, parent, top_level);
      if (copy == nullptr || !copy->is_element()) continue;
      // Past the depth bound, the children go beside their would-be parent: they stay in the
      // deepest element allowed.
      if (depth + 1 >= kMaxTreeDepth) {
        stack.push_back(Frame{ChildrenOf(child), 0, parent, depth});
      } else {
        stack.push_back(Frame{ChildrenOf(child), 0, copy, depth + 1});
      }
    }
  }

 private:
  Node* CopyNode(const GumboNode& source, Node* parent, std::vector<Node*>* top_level) {
    Node* copy = nullptr;
    switch (source.type) {
      case GUMBO_NODE_ELEMENT:
      case GUMBO_NODE_TEMPLATE: {
        const GumboElement& element = source.v.element;
        Element* made =
            document_.CreateElement(ElementName(element), FromGumbo(element.tag_namespace));
        for (unsigned int i = 0; i < element.attributes.length; ++i) {
          const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
          made->SetAttribute(AttributeName(*attribute), ValidUtf8(attribute->value, scratch_));
        }
        copy = made;
        break;
      }
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_WHITESPACE:
      case GUMBO_NODE_CDATA: {
        std::string_view data = ValidUtf8(source.v.text.text, scratch_);
        Node* last = parent != nullptr ? parent->last_child()
                                       : (top_level->empty() ? nullptr : top_level->back());
        if (last != nullptr && last->is_element() && last->as_element()->IsHtml("form")) {
          size_t inside = TextBeforeFormEndTag(source);
          if (inside > 0) {
            AppendText(last, data.substr(0, inside));
            data.remove_prefix(inside);
            if (data.empty()) return last;
          }
        }
        // Adjacent text runs are one text node, as the DOM's parser inserts them.
        if (last != nullptr && last->type() == NodeType::kText) {
          static_cast<Text*>(last)->append_data(data);
          return last;
        }
        copy = document_.CreateText(std::string(data));
        break;
      }
      case GUMBO_NODE_COMMENT:
        copy = document_.CreateComment(std::string(ValidUtf8(source.v.text.text, scratch_)));
        break;
      default:
        return nullptr;
    }
    if (parent != nullptr) {
      parent->AppendChild(copy);
    } else {
      top_level->push_back(copy);
    }
    return copy;
  }

  // Gumbo closes a form at its end tag before it inserts the text that came just before that
  // tag, so that text lands after the form, joined with what follows. The text's source tells:
  // returns how many of its bytes came before a form end tag (0 when none did, or when character
  // references make the source and the text differ there).
  static size_t TextBeforeFormEndTag(const GumboNode& text) {
    std::string_view original(text.v.text.original_text.data, text.v.text.original_text.length);
    size_t cut = std::string_view::npos;
    for (size_t i = 0; i + 6 <= original.size(); ++i) {
      if (original[i] != '<' || original[i + 1] != '/') continue;
      std::string name(original.substr(i + 2, 4));
      LowerAscii(name);
      if (name == "form") {
        cut = i;
        break;
      }
    }
    if (cut == std::string_view::npos || cut == 0) return 0;
    std::string_view before = original.substr(0, cut);
    return std::string_view(text.v.text.text).starts_with(before) ? before.size() : 0;
  }

  void AppendText(Node* parent, std::string_view data) {
    Node* last = parent->last_child();
    if (last != nullptr && last->type() == NodeType::kText) {
      static_cast<Text*>(last)->append_data(data);
    } else {
      parent->AppendChild(document_.CreateText(std::string(data)));
    }
  }

  Document& document_;
  std::string scratch_;  // the repaired copy of a string that was not valid UTF-8
};

struct GumboParse {
  GumboMemory memory;
  std::optional<std::string> limited;  // the input, when the pre-scan had to change it
  GumboOutput* output = nullptr;
};

// The markup with its SVG and MathML start tags renamed to unknown HTML elements: a second try
// for a page on which the parser library failed (its faults are all in foreign content).
std::string WithoutForeignContent(std::string_view html) {
  std::string out;
  out.reserve(html.size() + 64);
  for (size_t i = 0; i < html.size(); ++i) {
    out.push_back(html[i]);
    if (html[i] != '<') continue;
    size_t name = i + 1 < html.size() && html[i + 1] == '/' ? i + 2 : i + 1;
    for (std::string_view foreign : {"svg", "math"}) {
      std::string found(html.substr(name, foreign.size()));
      LowerAscii(found);
      if (found == foreign) {
        out.append(html.substr(i + 1, name - i - 1));
        out.append("x-");
        i = name - 1;
        break;
      }
    }
  }
  return out;
}

void RunGumbo(GumboParse& parse, std::string_view utf8, GumboTag context,
              GumboNamespaceEnum context_namespace) {
  parse.limited = LimitNesting(utf8, kParserNestingLimit);
  std::string_view input = parse.limited ? std::string_view(*parse.limited) : utf8;
  GumboOptions options = kGumboDefaultOptions;
  options.allocator = &GumboMemory::Allocate;
  options.deallocator = &GumboMemory::Deallocate;
  options.userdata = &parse.memory;
  options.max_errors = 0;
  options.fragment_context = context;
  options.fragment_namespace = context_namespace;
  parse.output = GuardedGumboParse(options, input.data(), input.size());
  if (parse.output != nullptr) return;
  parse.limited = WithoutForeignContent(input);
  parse.output = GuardedGumboParse(options, parse.limited->data(), parse.limited->size());
  if (parse.output != nullptr) return;
  // Nothing at all, then: an empty document or fragment.
  parse.output = GuardedGumboParse(options, "", 0);
}

// Where the first "<!doctype" outside comments starts (case-insensitive), or the end.
size_t DoctypeOffset(std::string_view html) {
  size_t at = html.find("<!");
  while (at != std::string_view::npos) {
    if (html.compare(at, 4, "<!--") == 0) {
      size_t end = html.find("-->", at + 4);
      if (end == std::string_view::npos) break;
      at = html.find("<!", end + 3);
      continue;
    }
    std::string word(html.substr(at + 2, 7));
    LowerAscii(word);
    if (word == "doctype") return at;
    at = html.find("<!", at + 2);
  }
  return html.size();
}

}  // namespace

std::shared_ptr<Document> ParseDocument(std::string_view utf8) {
  std::shared_ptr<Document> document = Document::Create();
  GumboParse parse;
  RunGumbo(parse, utf8, GUMBO_TAG_LAST, GUMBO_NAMESPACE_HTML);
  const GumboDocument& source = parse.output->document->v.document;
  switch (source.doc_type_quirks_mode) {
    case GUMBO_DOCTYPE_QUIRKS:
      document->quirks_mode = QuirksMode::kQuirks;
      break;
    case GUMBO_DOCTYPE_LIMITED_QUIRKS:
      document->quirks_mode = QuirksMode::kLimitedQuirks;
      break;
    default:
      document->quirks_mode = QuirksMode::kNoQuirks;
  }
  TreeCopier(*document).CopyChildren(parse.output->document, document.get(), 0, nullptr);
  if (source.has_doctype) {
    // Gumbo keeps no doctype node: it goes after the comments that came before it in the source
    // (the document's children here match Gumbo's one to one).
    std::string_view input = parse.limited ? std::string_view(*parse.limited) : utf8;
    size_t doctype_at = DoctypeOffset(input);
    Node* before = document->first_child();
    for (unsigned int i = 0; i < source.children.length && before != nullptr; ++i) {
      const auto* child = static_cast<const GumboNode*>(source.children.data[i]);
      if (child->type != GUMBO_NODE_COMMENT || child->v.text.start_pos.offset >= doctype_at) break;
      before = before->next_sibling();
    }
    document->InsertBefore(
        document->CreateDoctype(source.name, source.public_identifier, source.system_identifier),
        before);
  }
  return document;
}

namespace {

// Debian's Gumbo is built with assertions, and its fragment mode trips one (aborting the
// process) on some SVG content that breaks out into HTML. Its document mode has no such fault,
// so a fragment with SVG in an ordinary flow context is parsed as the content of a document's
// body instead, which builds the same nodes for such contexts.
bool ParseAsBodyContent(const Element& context, std::string_view utf8) {
  if (context.name_space() != Namespace::kHtml) return false;
  static constexpr std::string_view kOwnParsing[] = {
      "html",    "head",     "table",  "tbody",    "thead",    "tfoot",     "tr",
      "caption", "colgroup", "select", "frameset", "textarea", "title",     "script",
      "style",   "xmp",      "iframe", "noembed",  "noframes", "plaintext", "template"};
  for (std::string_view name : kOwnParsing) {
    if (context.local_name() == name) return false;
  }
  for (size_t i = 0; i + 4 <= utf8.size(); ++i) {
    if (utf8[i] != '<') continue;
    std::string name(utf8.substr(i + 1, 3));
    LowerAscii(name);
    if (name == "svg") return true;
  }
  return false;
}

int DepthOf(const Node& node) {
  int depth = 0;
  for (const Node* up = &node; up->parent() != nullptr; up = up->parent()) ++depth;
  return depth;
}

}  // namespace

std::vector<Node*> ParseFragment(const Element& context, std::string_view utf8) {
  std::vector<Node*> nodes;
  // The new nodes go under the context, wherever it is: the depth bound counts from there.
  int context_depth = DepthOf(context);
  TreeCopier copier(context.document());

  if (ParseAsBodyContent(context, utf8)) {
    std::string document = "<!DOCTYPE html><body>";
    document.append(utf8);
    GumboParse parse;
    RunGumbo(parse, document, GUMBO_TAG_LAST, GUMBO_NAMESPACE_HTML);
    const GumboVector& children = parse.output->root->v.element.children;
    for (unsigned int i = 0; i < children.length; ++i) {
      const auto* child = static_cast<const GumboNode*>(children.data[i]);
      if (child->type == GUMBO_NODE_ELEMENT && child->v.element.tag == GUMBO_TAG_BODY) {
        copier.CopyChildren(child, nullptr, context_depth, &nodes);
      }
    }
    return nodes;
  }

  GumboTag tag = GUMBO_TAG_UNKNOWN;
  GumboNamespaceEnum ns = GUMBO_NAMESPACE_HTML;
  switch (context.name_space()) {
    case Namespace::kSvg:
      ns = GUMBO_NAMESPACE_SVG;
      break;
    case Namespace::kMathMl:
      ns = GUMBO_NAMESPACE_MATHML;
      break;
    default:
      break;
  }
  const std::string& name = context.local_name();
  GumboTag known = gumbo_tagn_enum(name.data(), static_cast<unsigned int>(name.size()));
  if (known != GUMBO_TAG_LAST) tag = known;

  GumboParse parse;
  RunGumbo(parse, utf8, tag, ns);
  // The fragment's nodes are the children of the html element Gumbo puts around them.
  const GumboNode* root = parse.output->root;
  if (root == nullptr) return nodes;
  copier.CopyChildren(root, nullptr, context_depth, &nodes);
  return nodes;
}

}  // namespace embedded::dom

#include "web/html/parser.h"

#include <string>

#include "web/html/input_stream.h"
#include "web/html/tree_builder.h"

namespace web::html {
namespace {

// The depth bound, made sure of: tree construction keeps it as it inserts, but the adoption
// agency algorithm moves subtrees one level down; any node left deeper than `limit` (counting
// the children of `root` as `base`) goes beside its parent, after it. Linear in the tree's size.
void FlattenBeyond(dom::Node& root, size_t base, size_t limit) {
  dom::Node* node = root.first_child();
  size_t depth = base;
  while (node != nullptr) {
    if (depth >= limit && node->first_child() != nullptr && node->parent() != nullptr) {
      dom::Node* parent = node->parent();
      dom::Node* after = node->next_sibling();
      while (dom::Node* child = node->last_child()) {
        parent->InsertBefore(child, after);
        after = child;
      }
    }
    if (node->first_child() != nullptr) {
      node = node->first_child();
      ++depth;
      continue;
    }
    while (node != &root && node->next_sibling() == nullptr) {
      node = node->parent();
      --depth;
    }
    node = node == &root ? nullptr : node->next_sibling();
  }
}

size_t DepthOf(const dom::Node& node) {
  size_t depth = 0;
  for (const dom::Node* up = &node; up->parent() != nullptr; up = up->parent()) ++depth;
  return depth;
}

}  // namespace

std::shared_ptr<dom::Document> ParseHtmlDocument(std::string_view utf8, ParseErrors* errors) {
  std::shared_ptr<dom::Document> document = dom::Document::Create();
  std::string storage;
  std::string_view input = PreprocessInput(utf8, storage, errors);
  TreeBuilder builder(*document, input.size(), errors);
  Tokenizer tokenizer(input, builder, errors);
  builder.set_tokenizer(&tokenizer);
  tokenizer.Run();
  if (builder.TreeMayBeTooDeep()) FlattenBeyond(*document, 1, kMaxTreeDepth);
  return document;
}

std::vector<dom::Node*> ParseHtmlFragment(const dom::Element& context, std::string_view utf8,
                                          ParseErrors* errors) {
  dom::Document& document = context.document();
  std::string storage;
  std::string_view input = PreprocessInput(utf8, storage, errors);
  // 1-2. (The new nodes belong to the context's document, in its quirks mode.)
  TreeBuilder builder(document, input.size(), errors);
  Tokenizer tokenizer(input, builder, errors);
  builder.set_tokenizer(&tokenizer);
  // 4. Set the state of the HTML parser's tokenization stage as follows, switching on the
  // context element: title, textarea: RCDATA; style, xmp, iframe, noembed, noframes: RAWTEXT;
  // script: script data; noscript: RAWTEXT if the scripting flag is enabled (it is not here);
  // plaintext: PLAINTEXT; any other element: data.
  if (context.name_space() == dom::Namespace::kHtml) {
    const std::string& name = context.local_name();
    if (name == "title" || name == "textarea") {
      tokenizer.set_state(Tokenizer::State::kRcdata);
    } else if (name == "style" || name == "xmp" || name == "iframe" || name == "noembed" ||
               name == "noframes") {
      tokenizer.set_state(Tokenizer::State::kRawtext);
    } else if (name == "script") {
      tokenizer.set_state(Tokenizer::State::kScriptData);
    } else if (name == "plaintext") {
      tokenizer.set_state(Tokenizer::State::kPlaintext);
    }
  }
  // 5-11. The root html element and the tree construction stage's set-up.
  dom::Element* root = document.CreateElement("html");
  size_t context_depth = DepthOf(context);
  builder.StartFragment(context, root, context_depth);
  // 12. Start the parser and let it run until it has consumed all the characters just inserted
  // into the input stream.
  tokenizer.Run();
  // The depth bound counts from the context: its new children are one below it.
  if (builder.TreeMayBeTooDeep())
    FlattenBeyond(*root, context_depth + 1, std::max<size_t>(kMaxTreeDepth, context_depth + 1));
  // 13. Return root's children, in tree order.
  std::vector<dom::Node*> nodes;
  while (dom::Node* child = root->first_child()) {
    root->RemoveChild(child);
    nodes.push_back(child);
  }
  return nodes;
}

}  // namespace web::html

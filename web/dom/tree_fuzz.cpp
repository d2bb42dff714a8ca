// Fuzz target for the parser-to-tree path: a document or a fragment in a chosen context, then
// everything that reads the tree back (serialization, innerText, the tree dump) and a second
// parse of the serialization. Built by Fuzz.cmake with clang's -fsanitize=fuzzer,address.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "web/css/inner_text.h"
#include "web/dom/inner_text.h"
#include "web/dom/tree_dump.h"
#include "web/html/html_parser.h"
#include "web/html/serializer.h"

namespace {

using namespace web::dom;

int Depth(const Document& document) {
  int deepest = 0;
  for (const Node* node = &document; node != nullptr; node = node->NextInTreeOrder(&document)) {
    int depth = 0;
    for (const Node* up = node; up->parent() != nullptr; up = up->parent()) ++depth;
    if (depth > deepest) deepest = depth;
  }
  return deepest;
}

struct Context {
  const char* name;
  Namespace ns;
};
constexpr Context kContexts[] = {
    {"body", Namespace::kHtml},         {"div", Namespace::kHtml},
    {"table", Namespace::kHtml},        {"tbody", Namespace::kHtml},
    {"tr", Namespace::kHtml},           {"select", Namespace::kHtml},
    {"textarea", Namespace::kHtml},     {"script", Namespace::kHtml},
    {"template", Namespace::kHtml},     {"html", Namespace::kHtml},
    {"svg", Namespace::kSvg},           {"math", Namespace::kMathMl},
    {"foreignObject", Namespace::kSvg}, {"pre", Namespace::kHtml},
    {"frameset", Namespace::kHtml},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::shared_ptr<Document> document = ParseDocument(input);
  if (Depth(*document) > kMaxTreeDepth) std::abort();
  Element* body = document->body();
  if (body == nullptr) std::abort();  // every document has a body or frameset

  std::string html = SerializeOuter(*document);
  std::string text = web::css::InnerText(*body);
  std::string dump = DumpChildren(*document);

  // The same bytes as a fragment, in the context the first byte picks, set into the body.
  const Context& context = kContexts[data[0] % (sizeof kContexts / sizeof kContexts[0])];
  Element* element = document->CreateElement(context.name, context.ns);
  body->AppendChild(element);
  SetInnerHtml(*element, input);
  web::css::InnerText(*body);
  // And the serialization parsed again.
  SetInnerHtml(*body, SerializeInner(*body));
  SetOuterHtml(*element, html);
  SetInnerText(*body, text);
  return 0;
}

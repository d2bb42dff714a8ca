// The engine's parser entry points, on the HTML parser of engines/embedded/html.
#include "web/html/html_parser.h"

#include "web/html/parser.h"
#include "web/html/tree_builder.h"

namespace embedded::dom {

static_assert(static_cast<size_t>(kMaxTreeDepth) == html::kMaxTreeDepth);

std::shared_ptr<Document> ParseDocument(std::string_view utf8) {
  return html::ParseHtmlDocument(utf8);
}

std::vector<Node*> ParseFragment(const Element& context, std::string_view utf8) {
  return html::ParseHtmlFragment(context, utf8);
}

}  // namespace embedded::dom

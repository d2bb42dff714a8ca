// The engine's parser entry points, on the HTML parser of engines/embedded/html.
#include "web/html/html_parser.h"

#include "web/html/parser.h"
#include "web/html/tree_builder.h"

namespace web::html {

std::shared_ptr<dom::Document> ParseDocument(std::string_view utf8) {
  return html::ParseHtmlDocument(utf8);
}

std::vector<dom::Node*> ParseFragment(const dom::Element& context, std::string_view utf8) {
  return html::ParseHtmlFragment(context, utf8);
}

}  // namespace web::html

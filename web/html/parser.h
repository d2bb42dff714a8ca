// The HTML parser: input stream preprocessing, the tokenizer and tree construction, straight
// into the engine's tree. dom/html_parser.h is the engine's interface to it.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "web/dom/node.h"
#include "web/html/tokenizer.h"

namespace web::html {

// https://html.spec.whatwg.org/multipage/parsing.html#parsing (a whole document of UTF-8).
std::shared_ptr<dom::Document> ParseHtmlDocument(std::string_view utf8,
                                                 ParseErrors* errors = nullptr);

// https://html.spec.whatwg.org/multipage/parsing.html#parsing-html-fragments: the new top-level
// nodes, owned by the context's document and in no tree yet.
std::vector<dom::Node*> ParseHtmlFragment(const dom::Element& context, std::string_view utf8,
                                          ParseErrors* errors = nullptr);

}  // namespace web::html

// Building the engine's document tree from HTML (the HTML standard's tokenizer and tree
// construction, web/html), for whole documents and for fragments (the innerHTML
// and outerHTML setters). The tree depth is bounded as Chromium bounds it: past 512 open
// elements, a new element goes beside its would-be parent instead (its text stays in it); no
// node is ever deeper than kMaxTreeDepth.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "web/dom/node.h"

namespace web::html {

constexpr int kMaxTreeDepth = 576;

// Parses a whole document (UTF-8). Never fails: every input gives a document with html, head
// and body (or frameset).
std::shared_ptr<dom::Document> ParseDocument(std::string_view utf8);

// Parses a fragment in the context of `context`
// (https://html.spec.whatwg.org/#parsing-html-fragments) and returns the new top-level nodes, in
// order, owned by context's document and not yet in the tree. The depth bound counts from the
// context's own depth: below a context at the bound, the top-level nodes hold everything (they
// themselves go into the context, one level deeper).
std::vector<dom::Node*> ParseFragment(const dom::Element& context, std::string_view utf8);

}  // namespace web::html

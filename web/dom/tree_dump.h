// The html5lib tree-construction test format of a tree ("| <html>", "|   <head>"...), used to
// check the parser against that corpus and to show a tree in a test failure.
#pragma once

#include <string>
#include <vector>

#include "web/dom/node.h"

namespace web::dom {

// The lines for `nodes` and their subtrees, each ending in a newline; top-level nodes are
// indented by `depth` levels.
std::string DumpTree(const std::vector<const Node*>& nodes, int depth = 0);
// The children of a document or element.
std::string DumpChildren(const Node& parent);

}  // namespace web::dom

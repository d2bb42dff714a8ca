// The embedded engine's document tree: parse throughput, how parse time grows with depth,
// attributes and siblings, the memory a document costs per node, and serialization and innerText
// over many elements. bench/README.md has the figures and targets.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>
#include <string>

#include "web/css/inner_text.h"
#include "web/html/html_parser.h"
#include "web/html/serializer.h"

namespace {

using web::dom::Document;
using web::dom::Element;
using web::dom::Node;

// A page shaped like a real one: headings, paragraphs with links and inline markup, a list, a
// table and a form, repeated until it is `bytes` long.
std::string RealisticPage(size_t bytes) {
  std::string page =
      "<!DOCTYPE html><html><head><meta charset=utf-8><title>Catalogue</title>"
      "<link rel=stylesheet href=/site.css><style>body{margin:0}</style></head><body>"
      "<header><nav><a href=/>Home</a> | <a href=/about>About</a></nav></header><main>";
  int section = 0;
  while (page.size() < bytes) {
    std::string n = std::to_string(section++);
    page +=
        "<section id=s" + n + "><h2>Section " + n +
        "</h2>\n<p class=lead>Some <b>bold</b> and <i>italic</i> text with a <a href=\"/item?id=" +
        n + "&amp;view=full\" title=\"Item " + n +
        "\">link</a>, an entity &amp; a non-breaking&nbsp;space.</p>\n"
        "<ul><li>First point<li>Second point with <code>code</code><li>Third</ul>\n"
        "<table class=grid><tr><th>Name<th>Price<th>Stock</tr>"
        "<tr><td>Widget<td>12.50<td>3</tr><tr><td>Gadget<td>7.25<td>0</tr></table>\n"
        "<form action=/buy method=post><input type=hidden name=id value=" +
        n +
        "><label>Qty <input name=qty value=1></label><select name=c><option>Red"
        "<option selected>Blue</select><button>Buy</button></form>\n</section>\n";
  }
  return page + "</main><footer>&copy; Example</footer></body></html>";
}

const std::string& Page() {
  static const std::string page = RealisticPage(4 << 20);
  return page;
}

// The whole path: preprocessing, the tokenizer and tree construction into the engine's tree.
void BM_ParseDocument(benchmark::State& state) {
  const std::string& page = Page();
  for (auto _ : state) {
    std::shared_ptr<Document> document = web::html::ParseDocument(page);
    benchmark::DoNotOptimize(document);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_ParseDocument)->Unit(benchmark::kMillisecond);

// What a parsed document keeps on the heap per node, its text included, and without it.
void BM_DocumentMemory(benchmark::State& state) {
  const std::string& page = Page();
  double per_node = 0, per_node_beyond_text = 0;
  for (auto _ : state) {
    size_t before = mallinfo2().uordblks;
    std::shared_ptr<Document> document = web::html::ParseDocument(page);
    size_t after = mallinfo2().uordblks;
    size_t text = 0;
    for (const Node* node = document.get(); node != nullptr;
         node = node->NextInTreeOrder(document.get())) {
      if (node->type() == web::dom::NodeType::kText) {
        text += static_cast<const web::dom::Text*>(node)->data().size();
      } else if (const Element* element = node->as_element()) {
        for (const auto& attribute : element->attributes()) text += attribute.value.size();
      }
    }
    per_node = static_cast<double>(after - before) / static_cast<double>(document->node_count());
    per_node_beyond_text =
        static_cast<double>(after - before - text) / static_cast<double>(document->node_count());
  }
  state.counters["bytes_per_node"] = per_node;
  state.counters["bytes_per_node_beyond_text"] = per_node_beyond_text;
}
BENCHMARK(BM_DocumentMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

// A list of n items; the walk visits every element and serializes it, as a script reading the
// outerHTML of each element of a collection does.
std::shared_ptr<Document> ListPage(int n) {
  std::string page = "<ul>";
  for (int i = 0; i < n / 2; ++i) {
    page += "<li><a href=\"/p" + std::to_string(i) + "\">Item " + std::to_string(i) + "</a>";
  }
  return web::html::ParseDocument(page + "</ul>");
}

void BM_OuterHtmlOfEveryElement(benchmark::State& state) {
  std::shared_ptr<Document> document = ListPage(static_cast<int>(state.range(0)));
  const Element* list = document->body()->first_child()->as_element();
  for (auto _ : state) {
    size_t total = 0;
    for (const Node* node = list->first_child(); node != nullptr;
         node = node->NextInTreeOrder(list)) {
      if (node->is_element()) total += web::html::SerializeOuter(*node).size();
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_OuterHtmlOfEveryElement)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

void BM_InnerTextOfBody(benchmark::State& state) {
  std::shared_ptr<Document> document = web::html::ParseDocument(Page());
  for (auto _ : state) benchmark::DoNotOptimize(web::css::InnerText(*document->body()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Page().size()));
}
BENCHMARK(BM_InnerTextOfBody)->Unit(benchmark::kMillisecond);

void BM_SerializeDocument(benchmark::State& state) {
  std::shared_ptr<Document> document = web::html::ParseDocument(Page());
  for (auto _ : state) benchmark::DoNotOptimize(web::html::SerializeOuter(*document));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Page().size()));
}
BENCHMARK(BM_SerializeDocument)->Unit(benchmark::kMillisecond);

// Hostile shapes, each at 10,000 and 100,000: parse time must grow linearly (t(100k)/t(10k) at
// most 11). Nesting, attributes on one element, distinct attributes, sibling text nodes, a long
// attribute value, many forms, misnested formatting elements.
std::string HostilePage(int shape, int n) {
  std::string page;
  switch (shape) {
    case 0:  // nested div
      for (int i = 0; i < n; ++i) page += "<div>";
      break;
    case 1:  // attributes of one element
      page = "<div";
      for (int i = 0; i < n; ++i) page += " a" + std::to_string(i) + "=1";
      page += ">x</div>";
      break;
    case 2:  // siblings: text nodes apart by comments
      for (int i = 0; i < n; ++i) page += "t<!---->";
      break;
    case 3:  // a long attribute value (n * 10 bytes)
      page = "<div title=\"" + std::string(static_cast<size_t>(n) * 10, 'v') + "\">x</div>";
      break;
    case 4:  // many forms (the second and later are dropped as the standard says) and controls
      for (int i = 0; i < n; ++i) page += "<form><input name=q" + std::to_string(i) + "></form>";
      break;
    case 5:  // nested formatting elements of distinct attributes, closed out of order
      for (int i = 0; i < n; ++i) page += "<b id=" + std::to_string(i) + "><p>";
      page += "</b>x";
      break;
    case 6:  // nested inline elements then stray end tags
      page = "<x><div>";
      for (int i = 0; i < n; ++i) page += "<span>";
      for (int i = 0; i < n; ++i) page += "</x>";
      break;
  }
  return page;
}

void BM_Hostile(benchmark::State& state) {
  std::string page =
      HostilePage(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(web::html::ParseDocument(page));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_Hostile)
    ->ArgNames({"shape", "n"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {10000, 100000}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

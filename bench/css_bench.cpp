// The selector engine: parsing selectors, and querySelectorAll over a 10,000-element page with
// selectors of each kind (the goal: about 1 µs per element or better). bench/README.md has the
// figures.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/embedded/css/selector.h"
#include "platform/embedded/dom/html_parser.h"

namespace {

using embedded::css::ParseSelectorList;
using embedded::css::QuerySelectorAll;

// 10,000 elements: 1,000 items of a catalogue, each a div with a heading, a paragraph with a
// link and markup, a list of three and a form control, in sections of 50.
const embedded::dom::Document& Page() {
  static const auto document = [] {
    std::string page = "<!DOCTYPE html><html><head><title>t</title></head><body><main>";
    for (int i = 0; i < 1000; ++i) {
      if (i % 50 == 0) page += "<section class=group>";
      std::string n = std::to_string(i);
      page += "<div class=\"item" + std::string(i % 3 == 0 ? " odd" : "") + "\" id=i" + n +
              " data-n=" + n + "><h3>Item " + n + "</h3><p>Text <a href=/x?" + n +
              ">link</a> <b>b</b></p><ul><li>a</li><li>b</li></ul><input name=q" + n +
              (i % 7 == 0 ? " checked type=checkbox" : "") + "></div>";
      if (i % 50 == 49) page += "</section>";
    }
    return embedded::dom::ParseDocument(page + "</main></body></html>");
  }();
  return *document;
}

void BM_QuerySelectorAll(benchmark::State& state, const char* selector) {
  const embedded::dom::Document& page = Page();
  auto list = ParseSelectorList(selector, nullptr);
  size_t found = 0;
  for (auto _ : state) {
    auto matches = QuerySelectorAll(page, *list);
    found = matches.size();
    benchmark::DoNotOptimize(matches);
  }
  // Time per element of the page.
  size_t elements = 0;
  for (const embedded::dom::Node* node = page.first_child(); node;
       node = node->NextInTreeOrder(&page))
    elements += node->is_element();
  state.counters["elements"] = static_cast<double>(elements);
  state.counters["matches"] = static_cast<double>(found);
  state.counters["per_element"] = benchmark::Counter(
      static_cast<double>(elements),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_QuerySelectorAll, type, "li");
BENCHMARK_CAPTURE(BM_QuerySelectorAll, class, "div.item");
BENCHMARK_CAPTURE(BM_QuerySelectorAll, id, "#i500");
BENCHMARK_CAPTURE(BM_QuerySelectorAll, attribute, "[data-n$=\"7\"]");
BENCHMARK_CAPTURE(BM_QuerySelectorAll, descendant, "main section div p a");
BENCHMARK_CAPTURE(BM_QuerySelectorAll, child_and_siblings, "div > h3 + p ~ ul > li");
BENCHMARK_CAPTURE(BM_QuerySelectorAll, nth_child, "div.item:nth-child(2n+1) li:last-child");
BENCHMARK_CAPTURE(BM_QuerySelectorAll, nth_last_of, ":nth-last-child(odd of .odd)");
BENCHMARK_CAPTURE(BM_QuerySelectorAll, not_is, ":is(div, p):not(.odd, :has(> b))");
BENCHMARK_CAPTURE(BM_QuerySelectorAll, has, "div:has(> input:checked)");
BENCHMARK_CAPTURE(BM_QuerySelectorAll, list, "h3, a[href^=\"/x\"], input:enabled");

void BM_ParseSelector(benchmark::State& state) {
  for (auto _ : state) {
    auto list = ParseSelectorList(
        "main > section.group div.item:nth-child(2n+1 of .odd) :is(h3, p a[href^='/x' i])",
        nullptr);
    benchmark::DoNotOptimize(list);
  }
}
BENCHMARK(BM_ParseSelector);

}  // namespace

BENCHMARK_MAIN();

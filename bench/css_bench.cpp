// The selector engine: parsing selectors, and querySelectorAll over a 10,000-element page with
// selectors of each kind (the goal: about 1 µs per element or better); and the body's inner text
// of a 10,000-element page with a 1,000-rule style sheet, style included (the goal: under 50 ms).
// bench/README.md has the figures.
#include <benchmark/benchmark.h>

#include <string>

#include "web/css/document_style.h"
#include "web/css/inner_text.h"
#include "web/css/selector.h"
#include "web/html/html_parser.h"

namespace {

using web::css::ParseSelectorList;
using web::css::QuerySelectorAll;

// 10,000 elements: 1,000 items of a catalogue, each a div with a heading, a paragraph with a
// link and markup, a list of three and a form control, in sections of 50.
const web::dom::Document& Page() {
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
    return web::html::ParseDocument(page + "</main></body></html>");
  }();
  return *document;
}

void BM_QuerySelectorAll(benchmark::State& state, const char* selector) {
  const web::dom::Document& page = Page();
  auto list = ParseSelectorList(selector, nullptr);
  size_t found = 0;
  for (auto _ : state) {
    auto matches = QuerySelectorAll(page, *list);
    found = matches.size();
    benchmark::DoNotOptimize(matches);
  }
  // Time per element of the page.
  size_t elements = 0;
  for (const web::dom::Node* node = page.first_child(); node; node = node->NextInTreeOrder(&page))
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

// A documentation page of 10,000 elements (a navigation, sections of headings, paragraphs with
// inline markup, code blocks, tables and lists) with a 1,000-rule sheet: about 200 rules of the
// kinds that hide or show things (navigation, header links, print-only, media queries), the rest
// styling colours, fonts and boxes as real sheets do.
// With `all_computed`, the 800 styling rules set display as well, so that every rule of the
// sheet is one the cascade computes.
std::string StyledPage(bool all_computed) {
  std::string sheet;
  for (int i = 0; i < 800; ++i) {
    std::string n = std::to_string(i);
    sheet += ".c" + n + ", .section .c" + n + " > p, #id" + n +
             " { color: #333; margin: 0 0 1em; padding: 2px " + n + "px; font-family: serif" +
             (all_computed ? "; display: block" : "") + " }\n";
  }
  for (int i = 0; i < 50; ++i) {
    std::string n = std::to_string(i);
    sheet += "nav.n" + n + " ul li a:hover { display: none }\n";
    sheet += ".section:nth-child(" + n + "n+1) h2 > a.headerlink { visibility: hidden }\n";
    sheet += "@media print { .print" + n + " { display: block } }\n";
    sheet += "@media screen and (min-width: 800px) { .wide" + n + " pre, .code" + n +
             " { white-space: pre; text-transform: none } }\n";
  }
  sheet += "nav { display: none } .note { text-transform: uppercase } .hidden { display: none }\n";
  std::string page = "<!DOCTYPE html><html><head><title>t</title><style>" + sheet +
                     "</style></head><body><nav><ul><li><a href=/>Home</a></li></ul></nav><main>";
  for (int i = 0; i < 500; ++i) {
    std::string n = std::to_string(i);
    page += "<div class=\"section c" + std::to_string(i % 800) + "\" id=id" + n + "><h2>Section " +
            n + "<a class=headerlink href=#s" + n +
            ">#</a></h2><p>Some <b>bold</b> and <i>italic</i>"
            " text with a <a href=/x?" +
            n + ">link</a> and <code>code</code>.</p><pre>int x = " + n +
            ";\n  return x;</pre><table><tr><td>a</td><td>b</td></tr></table>"
            "<ul><li>one</li><li class=note>two</li></ul><p class=hidden>not shown</p></div>";
  }
  return page + "</main></body></html>";
}

void BM_InnerTextWithStyle(benchmark::State& state) {
  auto document = web::html::ParseDocument(StyledPage(state.range(0) == 1));
  size_t elements = 0;
  for (const web::dom::Node* node = document->first_child(); node;
       node = node->NextInTreeOrder(document.get()))
    elements += node->is_element();
  for (auto _ : state) {
    // As after a change of the page: the style sheets are read and the style computed again.
    document->BumpVersion();
    benchmark::DoNotOptimize(web::css::InnerText(*document->body()));
  }
  state.counters["elements"] = static_cast<double>(elements);
  // The rules that set a property computed here (the others are dropped as the sheet is read).
  state.counters["rules_kept"] =
      static_cast<double>(web::css::DocumentStyle::Of(*document).AuthorRuleCount());
}
BENCHMARK(BM_InnerTextWithStyle)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same text again with the style kept: what a second read of an unchanged page costs.
void BM_InnerTextStyleKept(benchmark::State& state) {
  auto document = web::html::ParseDocument(StyledPage(false));
  for (auto _ : state) benchmark::DoNotOptimize(web::css::InnerText(*document->body()));
}
BENCHMARK(BM_InnerTextStyleKept)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// The embedded engine: page load and parse throughput of Navigate2 on a file page, and a
// collection walk with item and outerHTML per element.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engines/embedded/engine_registration.h"
#include "platform/com/browser_interfaces.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_runtime.h"
#include "testing/hooks/test_hooks.h"

namespace {

// A page of ordinary markup: headings, paragraphs with links and inline markup, tables and
// forms, about `bytes` long.
std::string RealisticPage(size_t bytes) {
  std::string page = "<!DOCTYPE html><html><head><title>Bench</title></head><body>";
  for (int i = 0; page.size() < bytes; ++i) {
    std::string n = std::to_string(i);
    page += "<h2 id=h" + n + ">Section " + n +
            "</h2><p class=text>Some <b>bold</b> and <a href='/p" + n +
            "'>a link</a> &amp; text that runs on for a while, as pages do.</p>"
            "<table><tr><td>cell</td><td>" +
            n +
            "</td></tr><tr><td>x</td><td>y</td></tr></table>"
            "<form action=/f><input name=q" +
            n +
            " value=v><select name=s><option>a<option>b"
            "</select></form><ul><li>one<li>two</ul>";
  }
  return page + "</body></html>";
}

std::string WritePage(const std::string& name, const std::string& html) {
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               ("larkspur-bench-" + std::to_string(getpid()) + "-" + name);
  std::ofstream(path, std::ios::binary) << html;
  return "file://" + path.string();
}

ComPtr<IWebBrowser2> NewWindow() {
  com_registry::SetDefaultClasses(&engines::embedded::RegisterEmbeddedEngine);
  CLSID clsid;
  CLSIDFromProgID(u"InternetExplorer.Application", &clsid);
  ComPtr<IWebBrowser2> window;
  CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IWebBrowser2, window.put_void());
  return window;
}

void Navigate(IWebBrowser2* window, const std::string& url) {
  std::u16string wide(url.begin(), url.end());
  Variant address = Variant::String(BStr(wide.c_str()));
  window->Navigate2(address.get(), nullptr, nullptr, nullptr, nullptr);
}

const std::string& BenchPage() {
  static const std::string page = RealisticPage(2 << 20);
  return page;
}

// Fetch from a file, encoding detection, decoding, the parser, the engine's tree and frames.
void BM_NavigateFilePage(benchmark::State& state) {
  const std::string& page = BenchPage();
  std::string url = WritePage("load.html", page);
  ComPtr<IWebBrowser2> window = NewWindow();
  for (auto _ : state) Navigate(window.get(), url);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
  window->Quit();
  std::filesystem::remove(url.substr(7));
}
BENCHMARK(BM_NavigateFilePage)->Unit(benchmark::kMillisecond);

// What a keyword search does: for each element of a tag, item(i), the element interface and its
// outerHTML. Linear in the element count.
void BM_CollectionWalk(benchmark::State& state) {
  const int64_t count = state.range(0);
  std::string html = "<body>";
  for (int64_t i = 0; i < count; ++i)
    html += "<div class=row id=d" + std::to_string(i) + ">item " + std::to_string(i) + "</div>";
  std::string url = WritePage("walk" + std::to_string(count) + ".html", html);
  ComPtr<IWebBrowser2> window = NewWindow();
  Navigate(window.get(), url);
  ComPtr<IDispatch> dispatch;
  window->get_Document(dispatch.put());
  ComPtr<IHTMLDocument3> document;
  dispatch.As(&document);
  for (auto _ : state) {
    ComPtr<IHTMLElementCollection> divs;
    document->getElementsByTagName(BStr(u"div").get(), divs.put());
    LONG length = 0;
    divs->get_length(&length);
    size_t total = 0;
    for (LONG i = 0; i < length; ++i) {
      ComPtr<IDispatch> item;
      divs->item(*Variant::Int32(i).get(), OmittedArgumentValue(), item.put());
      ComPtr<IHTMLElement> element;
      item.As(&element);
      BStr outer;
      element->get_outerHTML(outer.put());
      total += outer.length();
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetComplexityN(count);
  state.SetItemsProcessed(state.iterations() * count);
  document.reset();
  dispatch.reset();
  window->Quit();
  std::filesystem::remove(url.substr(7));
}
BENCHMARK(BM_CollectionWalk)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Filling a form laid out in a table, as a script fills fields one by one: each value changes the
// document, so each lookup rebuilds the form's control list (one pass over the document).
void BM_FillFormInTable(benchmark::State& state) {
  const int64_t rows = state.range(0);
  std::string html = "<body><table><form id=f action=/x>";
  for (int64_t i = 0; i < rows; ++i)
    html += "<tr><td>Field " + std::to_string(i) + "</td><td><input name=f" + std::to_string(i) +
            "></td></tr>";
  html += "</form></table>";
  std::string url = WritePage("fill" + std::to_string(rows) + ".html", html);
  ComPtr<IWebBrowser2> window = NewWindow();
  Navigate(window.get(), url);
  ComPtr<IDispatch> dispatch;
  window->get_Document(dispatch.put());
  ComPtr<IHTMLDocument2> document;
  dispatch.As(&document);
  ComPtr<IHTMLElementCollection> forms;
  document->get_forms(forms.put());
  ComPtr<IDispatch> first;
  forms->item(*Variant::Int32(0).get(), OmittedArgumentValue(), first.put());
  ComPtr<IHTMLFormElement> form;
  first.As(&form);
  int64_t field = 0;
  for (auto _ : state) {
    std::string name = "f" + std::to_string(field++ % rows);
    std::u16string wide(name.begin(), name.end());
    ComPtr<IDispatch> control;
    form->item(*Variant::String(BStr(wide.c_str())).get(), OmittedArgumentValue(), control.put());
    ComPtr<IHTMLInputElement> input;
    control.As(&input);
    input->put_value(BStr(u"typed").get());
  }
  state.SetComplexityN(rows);
  form.reset();
  first.reset();
  forms.reset();
  document.reset();
  dispatch.reset();
  window->Quit();
  std::filesystem::remove(url.substr(7));
}
BENCHMARK(BM_FillFormInTable)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

// The heap a loaded page holds, per node (elements and their text nodes), beyond its text: a
// page of `count` divs, each with a short text.
void BM_PageMemory(benchmark::State& state) {
  const int64_t count = state.range(0);
  std::string html = "<body>";
  size_t text_bytes = 0;
  for (int64_t i = 0; i < count; ++i) {
    std::string text = "item " + std::to_string(i);
    text_bytes += text.size();
    html += "<div class=row>" + text + "</div>";
  }
  std::string url = WritePage("memory" + std::to_string(count) + ".html", html);
  double bytes_per_node = 0;
  for (auto _ : state) {
    ComPtr<IWebBrowser2> window = NewWindow();
    malloc_trim(0);
    size_t before = mallinfo2().uordblks;
    Navigate(window.get(), url);
    size_t after = mallinfo2().uordblks;
    bytes_per_node = (static_cast<double>(after - before) - text_bytes) / (2.0 * count);
    window->Quit();
  }
  state.counters["bytes_per_node"] = bytes_per_node;
  std::filesystem::remove(url.substr(7));
}
BENCHMARK(BM_PageMemory)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

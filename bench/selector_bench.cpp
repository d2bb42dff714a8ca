// The selector functions through the host library on the embedded engine: Lksp_Count and
// Lksp_GetBySelector on a page of 10,000 elements, each call matching the selector over the whole
// tree (the selector's text changes every call, so no earlier result serves), and a script's
// loop that reads every match with Lksp_GetBySelector ( "div.item" ; $i ; "0" ), which must grow
// linearly with the page.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "browser/shared_browser.h"
#include "engines/selection/engine_selection.h"
#include "host/library/host_side.h"
#include "platform/com/com_runtime.h"
#include "plugin/handlers.h"

namespace {

// Host values for repeated calls of one handler.
class Call {
 public:
  Call(FMX_ExternalFunctionHandler handler, std::initializer_list<std::u16string_view> arguments)
      : handler_(handler) {
    arguments_ = fmx_host::NewDataVect();
    for (std::u16string_view argument : arguments) {
      FMX_Data* value = fmx_host::NewData();
      fmx_host::SetDataText(value, argument);
      fmx_host::AppendData(arguments_, value);
      fmx_host::DeleteData(value);
    }
    result_ = fmx_host::NewData();
    env_ = fmx_host::NewExprEnv(nullptr);
  }
  ~Call() {
    fmx_host::DeleteExprEnv(env_);
    fmx_host::DeleteData(result_);
    fmx_host::DeleteDataVect(arguments_);
  }
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;
  int16_t Run() { return handler_(0, env_, arguments_, result_); }
  std::u16string Text() const { return fmx_host::GetDataText(result_); }

 private:
  FMX_ExternalFunctionHandler handler_;
  FMX_DataVect* arguments_;
  FMX_Data* result_;
  FMX_ExprEnv* env_;
};

std::u16string Widen(const std::string& ascii) { return {ascii.begin(), ascii.end()}; }

void OpenPage(const std::string& html) {
  static const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("larkspur-selector-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / "page.html";
  std::ofstream(file, std::ios::binary) << html;
  Call navigate(Lksp_Navigate, {Widen("file://" + file.string())});
  navigate.Run();
}

// `elements` elements in all: the html, head and body, then divs of class item with a span in
// every other one, as item lists are written.
std::string ItemPage(int64_t elements) {
  std::string html = "<!DOCTYPE html><html><head></head><body>";
  for (int64_t made = 3, i = 0; made < elements; ++i) {
    const bool with_span = i % 2 == 0 && made + 2 <= elements;
    html += "<div class=item>item " + std::to_string(i) + (with_span ? " <span>x</span>" : "") +
            "</div>";
    made += with_span ? 2 : 1;
  }
  return html + "</body></html>";
}

int64_t ItemCount(int64_t elements) {
  int64_t items = 0;
  for (int64_t made = 3, i = 0; made < elements; ++i, ++items)
    made += i % 2 == 0 && made + 2 <= elements ? 2 : 1;
  return items;
}

// Selectors that all mean div.item on this page but read differently, more of them than a page
// keeps results for: every call walks the tree.
std::vector<std::unique_ptr<Call>> CallsWithFreshSelectors(FMX_ExternalFunctionHandler handler,
                                                           std::u16string_view tail_1,
                                                           std::u16string_view tail_2) {
  std::vector<std::unique_ptr<Call>> calls;
  for (int k = 0; k < 40; ++k) {
    const std::u16string selector = u"div.item:not(#none" + Widen(std::to_string(k)) + u")";
    if (tail_2.empty()) {
      calls.push_back(
          std::make_unique<Call>(handler, std::initializer_list<std::u16string_view>{selector}));
    } else {
      calls.push_back(std::make_unique<Call>(
          handler, std::initializer_list<std::u16string_view>{selector, tail_1, tail_2}));
    }
  }
  return calls;
}

void RunPerElement(benchmark::State& state, std::vector<std::unique_ptr<Call>>& calls) {
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(calls[next]->Run());
    next = (next + 1) % calls.size();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_CountOverThePage(benchmark::State& state) {
  OpenPage(ItemPage(state.range(0)));
  auto calls = CallsWithFreshSelectors(Lksp_Count, u"", u"");
  RunPerElement(state, calls);
  if (calls[0]->Text() != Widen(std::to_string(ItemCount(state.range(0)))))
    state.SkipWithError("wrong count");
}
BENCHMARK(BM_CountOverThePage)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_GetBySelectorOverThePage(benchmark::State& state) {
  OpenPage(ItemPage(state.range(0)));
  auto calls = CallsWithFreshSelectors(Lksp_GetBySelector, u"4000", u"1");
  RunPerElement(state, calls);
  if (calls[0]->Text() != u"item 4000 x") state.SkipWithError("wrong text");
}
BENCHMARK(BM_GetBySelectorOverThePage)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The whole loop of a script over every match: one iteration reads them all.
void BM_LoopOverEveryMatch(benchmark::State& state) {
  OpenPage(ItemPage(state.range(0)));
  const int64_t items = ItemCount(state.range(0));
  std::vector<std::unique_ptr<Call>> calls;
  for (int64_t i = 0; i < items; ++i) {
    calls.push_back(std::make_unique<Call>(
        Lksp_GetBySelector,
        std::initializer_list<std::u16string_view>{u"div.item", Widen(std::to_string(i)), u"0"}));
  }
  for (auto _ : state)
    for (auto& call : calls) benchmark::DoNotOptimize(call->Run());
  if (calls.back()->Text().rfind(u"<div class=\"item\">", 0) != 0) state.SkipWithError("no div");
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoopOverEveryMatch)
    ->RangeMultiplier(4)
    ->Range(2500, 40000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  com_registry::SetDefaultClasses(&RegisterConfiguredBrowserEngine);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  SharedBrowser().reset();
  return 0;
}

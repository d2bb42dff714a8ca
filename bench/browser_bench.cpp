// The browser functions through the host library on the embedded engine: single calls on a
// loaded page, and the whole-page walks of Lksp_GetHTML and Lksp_GetItemNumByKeyword on pages of
// growing size (they should grow linearly).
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
  int16_t Run() { return handler_(0, env_, arguments_, result_); }
  std::u16string Text() const { return fmx_host::GetDataText(result_); }

 private:
  FMX_ExternalFunctionHandler handler_;
  FMX_DataVect* arguments_;
  FMX_Data* result_;
  FMX_ExprEnv* env_;
};

std::u16string Widen(const std::string& ascii) { return {ascii.begin(), ascii.end()}; }

// Writes the page to a temporary file and opens it in the shared browser.
void OpenPage(const std::string& html) {
  static const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("larkspur-browser-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / "page.html";
  std::ofstream(file, std::ios::binary) << html;
  Call navigate(Lksp_Navigate, {Widen("file://" + file.string())});
  navigate.Run();
}

const std::string kFormPage =
    "<!DOCTYPE html><html><head><title>Form</title></head><body>"
    "<h1 id=title>Small element</h1>"
    "<form name=f><input name=user><input name=password type=password></form>"
    "<div>a</div><div>b</div><div>c</div>"
    "</body></html>";

std::string DivPage(int64_t divs) {
  std::string html = "<!DOCTYPE html><html><body>";
  for (int64_t i = 0; i < divs; ++i) html += "<div>item " + std::to_string(i) + "</div>";
  return html + "</body></html>";
}

void BM_GetHTMLItemSmallElement(benchmark::State& state) {
  OpenPage(kFormPage);
  Call call(Lksp_GetHTMLItem, {u"h1", u"0", u"1"});
  for (auto _ : state) benchmark::DoNotOptimize(call.Run());
  if (call.Text() != u"Small element") state.SkipWithError("wrong text");
}
BENCHMARK(BM_GetHTMLItemSmallElement)->Unit(benchmark::kMicrosecond);

// Divs shaped like the rows of the peer harness's /many page: attributes, text and a child.
std::string RowPage(int64_t divs) {
  std::string html = "<!DOCTYPE html><html><body>";
  for (int64_t i = 0; i < divs; ++i) {
    const std::string n = std::to_string(i);
    html += "<div id=\"d" + n + "\" class=\"row r" + std::to_string(i % 10) + "\" data-idx=\"" + n +
            "\" data-kw=\"item-" + n + "\">Row " + n + " <b>bold " + n + "</b> tail</div>\n";
  }
  return html + "</body></html>";
}

// One read of a div per iteration, a thousand divs spread over the page in turn, as a script's
// loop over the divs makes them: the cost of one call must not grow with the page.
void BM_GetHTMLItemOfEachDiv(benchmark::State& state) {
  OpenPage(RowPage(state.range(0)));
  std::vector<std::unique_ptr<Call>> calls;
  for (int64_t k = 0; k < 1000; ++k) {
    const std::string position = std::to_string(k * state.range(0) / 1000);
    calls.push_back(std::make_unique<Call>(
        Lksp_GetHTMLItem,
        std::initializer_list<std::u16string_view>{u"div", Widen(position), u"0"}));
  }
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(calls[next]->Run());
    next = (next + 1) % calls.size();
  }
}
BENCHMARK(BM_GetHTMLItemOfEachDiv)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMicrosecond);

void BM_InputText(benchmark::State& state) {
  OpenPage(kFormPage);
  Call call(Lksp_InputText, {u"f", u"user", u"demo"});
  for (auto _ : state) benchmark::DoNotOptimize(call.Run());
}
BENCHMARK(BM_InputText)->Unit(benchmark::kMicrosecond);

void BM_Click(benchmark::State& state) {
  OpenPage(kFormPage);
  Call call(Lksp_Click, {u"div", u"1"});  // a div: clicking it changes nothing on the page
  for (auto _ : state) benchmark::DoNotOptimize(call.Run());
  if (call.Text() != u"3") state.SkipWithError("wrong count");
}
BENCHMARK(BM_Click)->Unit(benchmark::kMicrosecond);

void BM_GetHTML(benchmark::State& state) {
  OpenPage(DivPage(state.range(0)));
  Call call(Lksp_GetHTML, {u"div", u"0"});
  for (auto _ : state) benchmark::DoNotOptimize(call.Run());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_GetHTML)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_GetItemNumByKeyword(benchmark::State& state) {
  OpenPage(DivPage(state.range(0)));
  // The keyword of the last div: every element is examined.
  const std::u16string keyword = Widen("item " + std::to_string(state.range(0) - 1) + "<");
  Call call(Lksp_GetItemNumByKeyword, {u"div", keyword, u"1"});
  for (auto _ : state) benchmark::DoNotOptimize(call.Run());
  if (call.Text() != Widen(std::to_string(state.range(0) - 1))) state.SkipWithError("not found");
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_GetItemNumByKeyword)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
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

// Costs of the plug-in's own calls: picture formatting, number to words, one argument read and
// one text result (what every browser handler pays per argument), and a save of the pattern to
// the per-user store (a whole-file replace with fsync).
//   build/bin/utilities_bench
#include <benchmark/benchmark.h>

#include <string>

#include "host/library/host_side.h"
#include "plugin/argument_conversion.h"
#include "plugin/format_preference.h"
#include "plugin/handlers.h"
#include "testing/fakes/handler_call.h"
#include "testing/hooks/plugin_testing.h"
#include "testing/support/test_support.h"

namespace {

using fake::HostCall;
using plugin_testing::PluginHost;
using plugin_testing::TempConfigHome;

// A started plug-in on a store of its own, for the whole program.
void StartPlugin() {
  static TempConfigHome config;  // removed at exit
  static PluginHost host;
  static const bool started = host.Init() == 51;
  (void)started;
}

void BM_FormatNumber(benchmark::State& state) {
  StartPlugin();
  const std::u16string pattern = u"1-(###)-###-####";
  HostCall call({pattern, u"555 123 4567"});
  for (auto _ : state) {
    if (call.Run(XMpl_FormatNumber, 26).code != 0) state.SkipWithError("formatting failed");
  }
}
BENCHMARK(BM_FormatNumber);

// The longest pattern and value the function takes.
void BM_FormatNumberLongest(benchmark::State& state) {
  StartPlugin();
  HostCall call({std::u16string(259, u'#'), std::u16string(259, u'7')});
  for (auto _ : state) {
    if (call.Run(XMpl_FormatNumber, 26).code != 0) state.SkipWithError("formatting failed");
  }
}
BENCHMARK(BM_FormatNumberLongest);

// Twelve integer digits and cents: the most words one call spells.
void BM_NumToWords(benchmark::State& state) {
  StartPlugin();
  decimal_point = u'.';
  HostCall call({u"987654321987.65"});
  for (auto _ : state) {
    if (call.Run(XMpl_NumToWords, 27).code != 0) state.SkipWithError("spelling failed");
  }
}
BENCHMARK(BM_NumToWords);

void BM_ReadArgumentText(benchmark::State& state) {
  StartPlugin();
  HostCall call({std::u16string(static_cast<size_t>(state.range(0)), u'x')});
  ArgumentBuffer buffer;
  for (auto _ : state) {
    ReadArgumentText(call.arguments(), 0, buffer);
    benchmark::DoNotOptimize(buffer.bytes[0]);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadArgumentText)->Arg(16)->Arg(4095);

void BM_SetResultText(benchmark::State& state) {
  StartPlugin();
  HostCall call({});
  const std::string text(static_cast<size_t>(state.range(0)), 'y');
  for (auto _ : state) SetResultText(call.result(), text);
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SetResultText)->Arg(16)->Arg(1 << 20);

void BM_SavePreference(benchmark::State& state) {
  StartPlugin();
  for (auto _ : state) {
    if (!SavePreference()) state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_SavePreference)->Unit(benchmark::kMicrosecond);

void BM_LoadPreference(benchmark::State& state) {
  StartPlugin();
  for (auto _ : state) {
    if (!LoadPreference()) state.SkipWithError("load failed");
  }
}
BENCHMARK(BM_LoadPreference)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

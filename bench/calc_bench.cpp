// The calculation language's costs: a long `&` chain (parse and evaluate) and a script loop,
// each at growing sizes so that the growth shows.
//   build/bin/calc_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/calc/script_runner.h"

namespace {

using larkspur_calc::DirectFunctionCaller;
using larkspur_calc::Engine;
using larkspur_calc::ScriptRunner;

// Joins n literals with n - 1 operators: three terms give "ab" & "ab" & "ab". A count of one or
// less still yields a single literal, so the text is never empty.
std::string ConcatChain(int64_t terms) {
  std::string calculation = "\"ab\"";
  for (int64_t i = 1; i < terms; ++i) calculation += " & \"ab\"";
  return calculation;
}

// Parse and evaluate an n-term chain of texts.
void BM_ConcatChain(benchmark::State& state) {
  DirectFunctionCaller caller;
  std::ostringstream diagnostics;
  Engine engine(caller, diagnostics);
  std::string calculation = ConcatChain(state.range(0));
  for (auto _ : state) {
    auto result = engine.Evaluate(calculation);
    if (!result.ok) state.SkipWithError("the calculation failed");
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  // The framework multiplies the term count by the iterations, divides by the elapsed time and
  // inverts the rate, which leaves seconds per term. If 1000 terms take 500 µs, the counter shows
  // 0.5 µs. A value that stays level from 1000 to 100000 terms means linear cost.
  state.counters["per_term"] = benchmark::Counter(
      static_cast<double>(state.range(0)),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ConcatChain)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The evaluation alone, the chain parsed once.
void BM_ConcatChainEvaluateOnly(benchmark::State& state) {
  DirectFunctionCaller caller;
  std::ostringstream diagnostics;
  Engine engine(caller, diagnostics);
  std::string calculation = ConcatChain(state.range(0));
  // Parsing stays outside the timed loop and covers the range from 0 to the full length.
  // Subtracting this benchmark's time from BM_ConcatChain's at the same size leaves roughly the
  // parsing share.
  larkspur_calc::NodePtr tree = engine.Parse(calculation, 0, calculation.size());
  for (auto _ : state) benchmark::DoNotOptimize(engine.EvaluateNode(*tree));
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["per_term"] = benchmark::Counter(
      static_cast<double>(state.range(0)),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ConcatChainEvaluateOnly)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

// A loop of n passes, three steps a pass (Set Variable, Exit Loop If, End Loop).
void BM_ScriptLoop(benchmark::State& state) {
  std::filesystem::path path = std::filesystem::temp_directory_path() / "larkspur_calc_bench.lks";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before Open reads it. The bound comes from the script parameter, so the same text serves
  // each size.
  std::ofstream(path) << "Set Variable [ $i ; 0 ]\n"
                         "Loop\n"
                         "  Set Variable [ $i ; $i + 1 ]\n"
                         "  Exit Loop If [ $i ≥ Get ( ScriptParameter ) ]\n"
                         "End Loop\n"
                         "Exit Script [ Result: $i ]\n";
  DirectFunctionCaller caller;
  std::ostringstream diagnostics;
  std::ostringstream out;
  Engine engine(caller, diagnostics);
  ScriptRunner runner(engine, out);
  const larkspur_calc::ScriptFile* file = runner.Open(path.string());
  if (file == nullptr) {
    state.SkipWithError("the script file did not load");
    return;
  }
  auto passes = larkspur_calc::Value::Number(larkspur_calc::Decimal::FromInt(state.range(0)));
  for (auto _ : state) {
    auto outcome = runner.Run(*file, file->scripts.front(), passes);
    if (!outcome.ok) state.SkipWithError("the script failed");
  }
  std::filesystem::remove(path);
  // With parameter 1000, $i reaches 1000 in pass 1000 and the loop exits there, before that pass's
  // End Loop. Counting 3000 steps ignores that one and the few steps outside the loop, which
  // hardly matter at these sizes.
  int64_t steps = 3 * state.range(0);
  state.SetItemsProcessed(state.iterations() * steps);
  state.counters["per_step"] =
      benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScriptLoop)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// The data file's costs, through the script runner as `larkspur run --data` drives it:
// Set Field + Commit of 100,000 records in one script, a Loop reading a field of each, and
// ExecuteSQL over 100,000 rows.
//   build/bin/data_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/calc/script_runner.h"
#include "host/data/data_session.h"

namespace {

namespace fs = std::filesystem;
using larkspur_calc::DirectFunctionCaller;
using larkspur_calc::Engine;
using larkspur_calc::ScriptRunner;

constexpr int kRecords = 100000;

const fs::path& Folder() {
  static const fs::path folder = [] {
    fs::path path = fs::temp_directory_path() / ("larkspur_data_bench_" + std::to_string(getpid()));
    fs::create_directories(path);
    return path;
  }();
  return folder;
}

const char* kWrite =
    "Go to Layout [ Items ]\n"
    "Set Variable [ $i ; 0 ]\n"
    "Loop\n"
    "  Exit Loop If [ $i >= Get ( ScriptParameter ) ]\n"
    "  Set Variable [ $i ; $i + 1 ]\n"
    "  New Record/Request\n"
    "  Set Field [ Items::Name ; \"Item \" & $i ]\n"
    "  Set Field [ Items::Amount ; $i ]\n"
    "  Commit Records/Requests\n"
    "End Loop\n";

const char* kRead =
    "Go to Layout [ Items ]\n"
    "Show All Records\n"
    "Go to Record/Request/Page [ First ]\n"
    "Set Variable [ $sum ; 0 ]\n"
    "Loop\n"
    "  Set Variable [ $sum ; $sum + Items::Amount ]\n"
    "  Go to Record/Request/Page [ Next ; Exit after last ]\n"
    "End Loop\n"
    "Exit Script [ $sum ]\n";

// Runs `steps` over the data file at `data_path`; false when the script failed.
bool RunScript(const std::string& name, const char* steps, const std::string& data_path,
               int parameter = 0) {
  fs::path path = Folder() / name;
  std::ofstream(path) << steps;
  DirectFunctionCaller caller;
  std::ostringstream diagnostics;
  std::ostringstream out;
  Engine engine(caller, diagnostics);
  larkspur_data::Session data(data_path);
  engine.set_data(&data);
  ScriptRunner runner(engine, out);
  const larkspur_calc::ScriptFile* file = runner.Open(path.string());
  if (file == nullptr) return false;
  return runner
      .Run(*file, file->scripts.front(),
           larkspur_calc::Value::Number(larkspur_calc::Decimal::FromInt(parameter)))
      .ok;
}

std::string FreshFile(const std::string& name) {
  std::string path = (Folder() / name).string();
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path + suffix);
  larkspur_data::DataFile(path).CreateTable("Items", {"Name", "Amount"});
  return path;
}

// The file the read benchmarks share: 100,000 records.
const std::string& FilledFile() {
  static const std::string path = [] {
    std::string file = FreshFile("filled.db");
    RunScript("fill.lks", kWrite, file, kRecords);
    return file;
  }();
  return path;
}

void RecordsPerSecond(benchmark::State& state) {
  state.counters["records_per_s"] = benchmark::Counter(
      static_cast<double>(kRecords), benchmark::Counter::kIsIterationInvariantRate);
}

// New Record, two Set Field and Commit Records for each of 100,000 records: one transaction each.
void BM_SetFieldCommit(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::string file = FreshFile("write.db");
    state.ResumeTiming();
    if (!RunScript("write.lks", kWrite, file, kRecords)) state.SkipWithError("the script failed");
  }
  RecordsPerSecond(state);
}
BENCHMARK(BM_SetFieldCommit)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A Loop over the 100,000 records reading a field of each.
void BM_LoopReadingAField(benchmark::State& state) {
  const std::string& file = FilledFile();
  for (auto _ : state) {
    if (!RunScript("read.lks", kRead, file)) state.SkipWithError("the script failed");
  }
  RecordsPerSecond(state);
}
BENCHMARK(BM_LoopReadingAField)->Unit(benchmark::kMillisecond)->UseRealTime();

// ExecuteSQL of every row's two fields, joined into one text.
void BM_ExecuteSqlOverAllRows(benchmark::State& state) {
  const std::string& file = FilledFile();
  DirectFunctionCaller caller;
  std::ostringstream diagnostics;
  Engine engine(caller, diagnostics);
  larkspur_data::Session data(file);
  engine.set_data(&data);
  const std::string calculation =
      "Length ( ExecuteSQL ( \"SELECT Name, Amount FROM Items\" ; \"\" ; \"\" ) )";
  for (auto _ : state) {
    auto result = engine.Evaluate(calculation);
    if (!result.ok || result.value.AsNumber().IsZero()) state.SkipWithError("the query failed");
    benchmark::DoNotOptimize(result);
  }
  RecordsPerSecond(state);
}
BENCHMARK(BM_ExecuteSqlOverAllRows)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(Folder());
  return 0;
}

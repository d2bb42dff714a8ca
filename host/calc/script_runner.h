// Runs scripts: their steps in order, Perform Script calls with their own $variables, and the
// script starts that plug-ins queue while a step runs (each runs after that step; outside a
// running script, after the calculation).
#pragma once

#include <chrono>
#include <deque>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/calc/script.h"
#include "host/calc/step_observer.h"

namespace larkspur_calc {

struct RunOutcome {
  bool ok = false;
  bool has_result = false;  // Exit Script gave a result
  Value result;
};

class ScriptRunner {
 public:
  // Show Custom Dialog writes to `out`; failures are described on the engine's diagnostics.
  ScriptRunner(Engine& engine, std::ostream& out);
  ~ScriptRunner();

  // Reads and parses a script file, or gives the one already open under that path. Null (with
  // the error described on the diagnostics) when it cannot be read or parsed.
  const ScriptFile* Open(const std::string& path);
  // Runs one script of an open file.
  RunOutcome Run(const ScriptFile& file, const Script& script, Value parameter = Value());

  // A plug-in's request to start a script: finds the file (open already, or "name" or
  // "name.lks" beside the running script, or in the working folder when none runs) and the
  // script, and queues it. 0, or kErrorFileMissing / kErrorScriptMissing.
  int16_t Queue(const std::u16string& file, const std::u16string& script, int8_t control);
  // Runs what is queued, in order. False when one of them failed (what was queued after it is
  // dropped).
  bool RunQueued();
  // Forgets what is queued: the calculation or step that asked for it failed.
  void DropQueued() { queue_.clear(); }
  bool has_queued() const { return !queue_.empty(); }
  // Each observer is told of every step from now on (the trace, the report).
  void AddStepObserver(StepObserver* observer) { observers_.push_back(observer); }

 private:
  struct Frame;
  struct Queued {
    const ScriptFile* file;
    const Script* script;
  };

  // How a step ended: go on at `next`, or stop the script (`ok` telling how it went).
  struct StepEnd {
    bool stop = false;
    bool ok = true;
    size_t next = 0;
    static StepEnd Next(size_t next) { return {false, true, next}; }
    static StepEnd Stop(bool ok) { return {true, ok, 0}; }
  };

  bool RunSteps(const ScriptFile& file, const Script& script, RunOutcome& outcome);
  // One step of each kind; they throw CalcError when the step fails.
  StepEnd RunStep(const ScriptFile& file, const Script& script, size_t pc, RunOutcome& outcome);
  size_t TakenBranch(const Script& script, size_t if_step);
  bool PerformScript(const ScriptFile& file, const ScriptStep& step);
  // The record steps and the data file (plain text output) steps: script_data_steps.cpp.
  StepEnd RunDataStep(const ScriptFile& file, const ScriptStep& step, size_t pc);
  StepEnd GoToRecord(const ScriptStep& step, size_t pc);
  void InsertFromUrl(const ScriptStep& step);
  void ShowDialog(const ScriptStep& step);
  void Pause(const ScriptStep& step);
  // Evaluates a value the step computed (a test, a result), traced.
  Value Evaluate(const Node& node);
  bool Fail(const ScriptFile& file, const CalcError& error);
  // Fail, for the step that threw: the observers hear of it and of the step's end first.
  bool FailStep(const ScriptFile& file, const CalcError& error);
  const ScriptFile* FindFile(const std::u16string& name);

  Engine& engine_;
  std::ostream& out_;
  std::map<std::string, std::unique_ptr<ScriptFile>> files_;
  std::deque<Queued> queue_;
  const ScriptFile* running_file_ = nullptr;
  int depth_ = 0;
  std::vector<StepObserver*> observers_;
  // Open Data File's files by their id: open descriptors.
  std::map<int64_t, int> data_files_;
  int64_t next_file_id_ = 1;
};

// How long Pause/Resume Script waits for a duration in seconds: none for zero, a negative or a
// non-number; the longest the clock can count for one beyond it (or infinite).
std::chrono::nanoseconds PauseDuration(double seconds);

// Reads a script file whole; false when it cannot be read (or is a folder).
bool ReadScriptSource(const std::string& path, std::string& contents);

// How deep Perform Script may nest.
constexpr int kMaxScriptDepth = 100;

}  // namespace larkspur_calc

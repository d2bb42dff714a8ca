#include "host/calc/script_runner.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <sstream>
#include <thread>

#include "host/calc/data_values.h"
#include "host/calc/unicode_text.h"

namespace larkspur_calc {

bool ReadScriptSource(const std::string& path, std::string& contents) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return false;  // opens, but reads as empty
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  contents = buffer.str();
  return !in.bad();
}

namespace {

std::string Key(const std::string& path) {
  std::error_code error;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
  return error ? path : canonical.string();
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  return ToLower(Utf8ToUtf16(a)) == ToLower(Utf8ToUtf16(b));
}

}  // namespace

// Restores the engine's script state when a script ends, whichever way it ends.
struct ScriptRunner::Frame {
  Frame(ScriptRunner& runner, const ScriptFile& file, const Script& script, Value parameter)
      : runner(runner),
        engine(runner.engine_),
        saved_file(runner.running_file_),
        saved_name(engine.script_name),
        saved_parameter(engine.script_parameter) {
    engine.PushFrame();
    engine.script_name = script.name;
    engine.script_parameter = std::move(parameter);
    runner.running_file_ = &file;
    ++runner.depth_;
  }
  ~Frame() {
    --runner.depth_;
    runner.running_file_ = saved_file;
    engine.script_name = saved_name;
    engine.script_parameter = saved_parameter;
    engine.PopFrame();
  }

  ScriptRunner& runner;
  Engine& engine;
  const ScriptFile* saved_file;
  std::u16string saved_name;
  Value saved_parameter;
};

ScriptRunner::ScriptRunner(Engine& engine, std::ostream& out) : engine_(engine), out_(out) {}

const ScriptFile* ScriptRunner::Open(const std::string& path) {
  std::string key = Key(path);
  auto found = files_.find(key);
  if (found != files_.end()) return found->second.get();
  std::string source;
  if (!ReadScriptSource(path, source)) {
    engine_.diagnostics() << "larkspur: cannot read the script file " << path << "\n";
    return nullptr;
  }
  try {
    auto file = std::make_unique<ScriptFile>(ParseScriptFile(path, std::move(source), engine_));
    const ScriptFile* opened = file.get();
    files_.emplace(key, std::move(file));
    return opened;
  } catch (const CalcError& error) {
    std::string text;
    ReadScriptSource(path, text);
    engine_.diagnostics() << DescribeError(path, text, error);
    return nullptr;
  }
}

RunOutcome ScriptRunner::Run(const ScriptFile& file, const Script& script, Value parameter) {
  RunOutcome outcome;
  if (depth_ >= kMaxScriptDepth) {
    Fail(file, CalcError(kErrorScriptStep, "scripts call each other too deeply", script.offset));
    return outcome;
  }
  Frame frame(*this, file, script, std::move(parameter));
  outcome.ok = RunSteps(file, script, outcome);
  if (depth_ == 1 && engine_.data() != nullptr) {
    // The record being edited is committed when the script ends, as the host commits it;
    // a script that failed leaves it as it was last committed.
    if (!outcome.ok) {
      engine_.data()->Revert();
    } else {
      try {
        engine_.data()->Commit();
      } catch (const larkspur_data::DataError& error) {
        outcome.ok = Fail(file, CalcError(error.code(), error.what(), script.offset));
      }
    }
  }
  return outcome;
}

bool ScriptRunner::FailStep(const ScriptFile& file, const CalcError& error) {
  if (!observers_.empty()) {
    const std::string message = DescribeError(file.path, file.source, error);
    for (StepObserver* observer : observers_) observer->StepFailed(message);
    for (StepObserver* observer : observers_) observer->EndStep();
  }
  return Fail(file, error);
}

bool ScriptRunner::Fail(const ScriptFile& file, const CalcError& error) {
  // The script stops here, and with it what its step asked to start.
  queue_.clear();
  engine_.set_last_error(error.code(), error.what());
  engine_.diagnostics() << DescribeError(file.path, file.source, error);
  return false;
}

std::chrono::nanoseconds PauseDuration(double seconds) {
  // Nothing to wait for: no time, a negative one, or no number at all.
  if (!(seconds > 0)) return std::chrono::nanoseconds::zero();
  // A duration past what the clock can count waits as long as it can count, instead of
  // overflowing into one that is already over.
  constexpr double kLongest = static_cast<double>(std::chrono::nanoseconds::max().count()) / 1e9;
  if (seconds >= kLongest) return std::chrono::nanoseconds::max();
  return std::chrono::nanoseconds(static_cast<int64_t>(seconds * 1e9));
}

bool ScriptRunner::RunSteps(const ScriptFile& file, const Script& script, RunOutcome& outcome) {
  size_t pc = 0;
  while (pc < script.steps.size()) {
    const ScriptStep& step = script.steps[pc];
    StepEnd end;
    for (StepObserver* observer : observers_) observer->BeginStep(file, step);
    try {
      end = RunStep(file, script, pc, outcome);
    } catch (const CalcError& error) {
      return FailStep(file, error);
    } catch (const std::bad_alloc&) {
      return FailStep(file, CalcError(kErrorCalculation, "out of memory", step.offset));
    }
    for (StepObserver* observer : observers_) observer->EndStep();
    if (end.stop) return end.ok;
    // Scripts that plug-ins started during the step run now.
    if (!RunQueued()) return false;
    pc = end.next;
  }
  return true;
}

ScriptRunner::StepEnd ScriptRunner::RunStep(const ScriptFile& file, const Script& script, size_t pc,
                                            RunOutcome& outcome) {
  using Kind = ScriptStep::Kind;
  const ScriptStep& step = script.steps[pc];
  switch (step.kind) {
    case Kind::kSetVariable: {
      Value value = engine_.EvaluateNode(*step.value);
      for (StepObserver* observer : observers_) observer->VariableSet(step.variable, value);
      engine_.SetVariable(step.variable, std::move(value));
      return StepEnd::Next(pc + 1);
    }
    case Kind::kIf:
      return StepEnd::Next(TakenBranch(script, pc));
    case Kind::kElseIf:
    case Kind::kElse:
      // Reached at the end of the branch before it: the If is done.
      return StepEnd::Next(step.end + 1);
    case Kind::kEndIf:
    case Kind::kLoop:
      return StepEnd::Next(pc + 1);
    case Kind::kExitLoopIf:
      return StepEnd::Next(Evaluate(*step.value).AsBoolean() ? step.jump : pc + 1);
    case Kind::kEndLoop:
      return StepEnd::Next(step.jump);
    case Kind::kPerformScript:
      if (!PerformScript(file, step)) return StepEnd::Stop(false);
      return StepEnd::Next(pc + 1);
    case Kind::kExitScript:
      if (step.value) {
        outcome.result = Evaluate(*step.value);
        outcome.has_result = true;
      }
      // Scripts that plug-ins started during this last step still run after it.
      return StepEnd::Stop(RunQueued());
    case Kind::kShowDialog:
      ShowDialog(step);
      return StepEnd::Next(pc + 1);
    case Kind::kPause:
      Pause(step);
      return StepEnd::Next(pc + 1);
    case Kind::kCalculation:
      Evaluate(*step.value);
      return StepEnd::Next(pc + 1);
    default:
      return RunDataStep(file, step, pc);
  }
}

Value ScriptRunner::Evaluate(const Node& node) {
  Value value = engine_.EvaluateNode(node);
  for (StepObserver* observer : observers_) observer->Computed(value);
  return value;
}

size_t ScriptRunner::TakenBranch(const Script& script, size_t if_step) {
  using Kind = ScriptStep::Kind;
  const std::vector<ScriptStep>& steps = script.steps;
  size_t branch = if_step;
  while (true) {
    // The first branch whose test holds runs.
    if (Evaluate(*steps[branch].value).AsBoolean()) return branch + 1;
    // Else the next Else If is tested; an Else (or the End If) ends the search.
    size_t following = steps[branch].jump;
    if (steps[following].kind != Kind::kElseIf) return following + 1;
    branch = following;
  }
}

bool ScriptRunner::PerformScript(const ScriptFile& file, const ScriptStep& step) {
  // The script's name and parameter, evaluated in the caller's frame.
  std::u16string name = engine_.EvaluateNode(*step.value).AsText();
  Value parameter = step.parameter ? engine_.EvaluateNode(*step.parameter) : Value();
  // The file it lives in: this one, or the one the step names.
  const ScriptFile* target_file = &file;
  if (step.file) {
    std::u16string file_name = engine_.EvaluateNode(*step.file).AsText();
    target_file = FindFile(file_name);
    if (target_file == nullptr) {
      throw CalcError(kErrorFileMissing, "no script file \"" + Utf16ToUtf8(file_name) + "\"",
                      step.offset);
    }
  }
  const Script* target = target_file->Find(name);
  if (target == nullptr) {
    throw CalcError(kErrorScriptMissing,
                    "no script \"" + Utf16ToUtf8(name) + "\" in " +
                        (target_file == &file ? "this file" : target_file->path),
                    step.offset);
  }
  // Its result is what Get ( ScriptResult ) reports next; its failure ends the caller too.
  RunOutcome called = Run(*target_file, *target, std::move(parameter));
  if (!called.ok) return false;
  engine_.script_result = called.result;
  return true;
}

void ScriptRunner::ShowDialog(const ScriptStep& step) {
  std::u16string title = step.title ? engine_.EvaluateNode(*step.title).AsText() : u"";
  std::u16string message = engine_.EvaluateNode(*step.value).AsText();
  if (!title.empty()) out_ << Utf16ToUtf8(title) << ": ";
  out_ << Utf16ToUtf8(message) << std::endl;
}

void ScriptRunner::Pause(const ScriptStep& step) {
  if (step.value) {
    std::this_thread::sleep_for(
        PauseDuration(engine_.EvaluateNode(*step.value).AsNumber().ToDouble()));
  } else if (isatty(STDIN_FILENO)) {
    // Paused until the user goes on.
    out_ << "(paused: press Enter to go on)" << std::endl;
    std::string line;
    std::getline(std::cin, line);
  }
}

const ScriptFile* ScriptRunner::FindFile(const std::u16string& name) {
  std::string wanted = Utf16ToUtf8(name);
  if (wanted.empty()) return running_file_;
  // A file the host has open, by its name with or without the extension.
  for (const auto& [key, file] : files_) {
    std::filesystem::path path(file->path);
    if (SameNameIgnoringCase(path.filename().string(), wanted) ||
        SameNameIgnoringCase(path.stem().string(), wanted)) {
      return file.get();
    }
  }
  // One beside the running script, or in the working folder.
  std::filesystem::path folder = running_file_ != nullptr
                                     ? std::filesystem::path(running_file_->path).parent_path()
                                     : std::filesystem::path();
  for (const std::string& candidate : {wanted, wanted + ".lks"}) {
    std::filesystem::path path = folder / candidate;  // an absolute name stays as it is
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) return Open(path.string());
  }
  return nullptr;
}

int16_t ScriptRunner::Queue(const std::u16string& file_name, const std::u16string& script_name,
                            int8_t /*control*/) {
  const ScriptFile* file = FindFile(file_name);
  if (file == nullptr) {
    engine_.diagnostics() << "larkspur: no script file \"" << Utf16ToUtf8(file_name)
                          << "\" to start a script from\n";
    return kErrorFileMissing;
  }
  const Script* script = file->Find(script_name);
  if (script == nullptr) {
    engine_.diagnostics() << "larkspur: no script \"" << Utf16ToUtf8(script_name) << "\" in "
                          << file->path << "\n";
    return kErrorScriptMissing;
  }
  queue_.push_back({file, script});
  return 0;
}

bool ScriptRunner::RunQueued() {
  if (queue_.empty()) return true;  // after nearly every step: no deque to make
  // What is queued now runs in order, each script to its end: the starts a queued script asks
  // for run after its own steps, not in the middle of it.
  std::deque<Queued> batch;
  batch.swap(queue_);
  for (const Queued& next : batch) {
    if (!Run(*next.file, *next.script).ok) {
      queue_.clear();
      return false;
    }
  }
  return true;
}

}  // namespace larkspur_calc

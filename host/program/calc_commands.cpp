// The eval, run and repl commands: one engine and script runner over the loaded plug-in.
#include "host/program/calc_commands.h"

#include <iostream>
#include <optional>

#include "host/calc/builtin_functions.h"
#include "host/calc/engine.h"
#include "host/calc/line_reader.h"
#include "host/calc/script_runner.h"
#include "host/calc/script_trace.h"
#include "host/calc/secret_mask.h"
#include "host/calc/unicode_text.h"
#include "host/program/exit_codes.h"
#include "host/program/plugin_session.h"
#include "host/program/report_page_probe.h"
#include "host/program/session_function_caller.h"
#include "host/report/run_report.h"
#include "platform/system/settings.h"

namespace larkspur_host {
namespace {

using larkspur_calc::Engine;
using larkspur_calc::EvaluationResult;
using larkspur_calc::ScriptRunner;
using larkspur_calc::SessionFunctionCaller;
using larkspur_calc::Utf16ToUtf8;
using larkspur_calc::Utf8ToUtf16;

// The engine, runner and script-start hook of one command.
class CommandHost {
 public:
  explicit CommandHost(PluginSession& session)
      : session_(session),
        caller_(session),
        engine_(caller_, std::cerr),
        runner_(engine_, std::cout),
        data_(settings::Text(settings::kData)) {
    engine_.set_data(&data_);
    session_.SetScriptStarter(
        [this](const std::u16string& file, const std::u16string& script, int8_t control) {
          return runner_.Queue(file, script, control);
        });
  }
  ~CommandHost() {
    // Starts asked for after the command ended have nothing to run them.
    session_.SetScriptStarter([](const std::u16string&, const std::u16string&, int8_t) {
      return static_cast<int16_t>(larkspur_calc::kErrorFileMissing);
    });
  }

  Engine& engine() { return engine_; }
  ScriptRunner& runner() { return runner_; }

  // Evaluates and prints one calculation, then runs the scripts it queued. The exit code.
  int EvaluateAndPrint(const std::string& calculation) {
    EvaluationResult result = engine_.Evaluate(calculation);
    if (!result.ok) {
      std::cerr << "larkspur: " << result.message;
      runner_.DropQueued();
      return result.unreadable ? kExitUsage : kExitFailed;
    }
    std::cout << Utf16ToUtf8(result.value.AsText()) << std::endl;
    bool queued_ok = runner_.RunQueued();
    return result.plugin_errors == 0 && queued_ok ? kExitOk : kExitFailed;
  }

 private:
  PluginSession& session_;
  SessionFunctionCaller caller_;
  Engine engine_;
  ScriptRunner runner_;
  larkspur_data::Session data_;
};

// Built-in names come first, then the registered ones. The list is built anew on each call, so it
// follows functions that are registered or removed during a repl.
std::vector<std::string> CompletionNames() {
  std::vector<std::string> names = larkspur_calc::BuiltinNames();
  // Every function a calculation can call: with --keep-unregistered, those the plug-in removed
  // again are listed (and callable) too.
  for (const fmx_host::RegisteredFunction& function : fmx_host::RegisteredFunctions())
    names.push_back(Utf16ToUtf8(function.name));
  return names;
}

constexpr const char* kReplHelp =
    "Type a calculation and press Enter; it goes on over lines while a bracket is open.\n"
    "Tab completes function names. :functions lists them, :quit (or Ctrl-D) leaves.\n";

}  // namespace

int RunEvalCommand(PluginSession& session, const std::string& calculation) {
  CommandHost host(session);
  return host.EvaluateAndPrint(calculation);
}

int RunScriptCommand(PluginSession& session, const RunRequest& request) {
  const std::string& file = request.file;
  const std::string& script = request.script;
  const std::string& report = request.report;
  CommandHost host(session);
  std::optional<larkspur_calc::ScriptTracer> tracer;
  if (request.tracing == Tracing::kOn) {
    tracer.emplace(host.engine(), std::cerr);
    host.runner().AddStepObserver(&*tracer);
  }
  larkspur_report::Pictures pictures = larkspur_report::Pictures::kChanges;
  if (!report.empty()) {
    std::string refused;
    if (!larkspur_report::PicturesSetting(&pictures, &refused)) {
      std::cerr << "larkspur: " << refused << "\n";
      return kExitUsage;
    }
  }
  const larkspur_calc::ScriptFile* opened = host.runner().Open(file);
  if (opened == nullptr) return kExitUsage;
  const larkspur_calc::Script* chosen = nullptr;
  if (script.empty()) {
    if (!opened->scripts.empty()) chosen = &opened->scripts.front();
  } else {
    chosen = opened->Find(Utf8ToUtf16(script));
  }
  if (chosen == nullptr) {
    if (script.empty()) {
      std::cerr << "larkspur: " << file << " holds no script\n";
    } else {
      std::cerr << "larkspur: no script \"" << script << "\" in " << file << "\n";
    }
    return kExitUsage;
  }
  std::optional<ReportPageProbe> probe;
  std::optional<larkspur_report::RunReport> run_report;
  if (!report.empty()) {
    probe.emplace(session);
    run_report.emplace(host.engine(), report,
                       larkspur_report::RunDescription{file, Utf16ToUtf8(chosen->name)}, &*probe,
                       pictures);
    std::string refused;
    if (!run_report->Start(&refused)) {
      std::cerr << "larkspur: " << refused << "\n";
      return kExitFailed;
    }
    host.runner().AddStepObserver(&*run_report);
  }
  larkspur_calc::Value parameter;
  if (request.parameter) parameter = larkspur_calc::Value::Text(Utf8ToUtf16(*request.parameter));
  larkspur_calc::RunOutcome outcome = host.runner().Run(*opened, *chosen, std::move(parameter));
  const bool unread_errors = host.engine().unread_plugin_errors() != 0;
  if (run_report) {
    run_report->Finish(outcome.ok && !unread_errors,
                       outcome.ok && unread_errors
                           ? "a function returned an error code that the script did not look at "
                             "(no Get ( LastError ) after it)"
                           : "");
  }
  if (!outcome.ok) return kExitFailed;
  if (outcome.has_result) std::cout << Utf16ToUtf8(outcome.result.AsText()) << std::endl;
  // A function's error code that the script never looked at (no Get ( LastError ) after it: a
  // browser that could not be started, say) makes the run a failure, though the script went on
  // to its end; one it checked was handled.
  return host.engine().unread_plugin_errors() == 0 ? kExitOk : kExitFailed;
}

int RunCheckCommand(PluginSession& session, const std::vector<std::string>& files) {
  CommandHost host(session);
  bool sound = true;
  for (const std::string& path : files) {
    std::string source;
    if (!larkspur_calc::ReadScriptSource(path, source)) {
      std::cerr << "larkspur: cannot read the script file " << path << "\n";
      sound = false;
      continue;
    }
    for (const larkspur_calc::CalcError& error :
         larkspur_calc::CheckScriptFile(path, source, host.engine())) {
      std::cerr << larkspur_calc::DescribeError(path, source, error);
      sound = false;
    }
  }
  return sound ? kExitOk : kExitFailed;
}

int RunReplCommand(PluginSession& session) {
  CommandHost host(session);
  larkspur_calc::LineReader reader(CompletionNames);
  if (reader.interactive()) std::cout << "Larkspur calculations. " << kReplHelp;
  while (true) {
    std::optional<std::string> line = reader.Read("larkspur> ");
    if (!line) break;
    std::string entry = *line;
    while (larkspur_calc::IsUnfinished(entry)) {
      std::optional<std::string> more = reader.Read("     ...> ");
      if (!more) break;
      entry += "\n" + *more;
    }
    if (entry.find_first_not_of(" \t") == std::string::npos) continue;
    // Kept once evaluated, when what it typed or marked as secret is known: an entry that holds
    // a secret stays out of the history.
    auto remember = [&] {
      if (!larkspur_calc::HoldsSecret(larkspur_calc::Utf8ToUtf16(entry), host.engine()))
        reader.Remember(entry);
    };
    if (entry == ":quit" || entry == ":q") {
      remember();
      break;
    }
    if (entry == ":help") {
      remember();
      std::cout << kReplHelp;
      continue;
    }
    if (entry == ":functions") {
      remember();
      for (const std::string& name : CompletionNames()) std::cout << name << "\n";
      continue;
    }
    host.EvaluateAndPrint(entry);
    remember();
  }
  if (reader.interactive()) std::cout << std::endl;
  return 0;
}

}  // namespace larkspur_host

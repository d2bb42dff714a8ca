// The larkspur commands that evaluate calculations and run scripts, over a loaded plug-in.
// Each returns the process exit code: 0 on success, non-zero on a calculation error or a failed
// script step (the message goes to standard error). Values print as UTF-8.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace larkspur_host {

class PluginSession;

// `larkspur eval CALC`: 2 when the calculation cannot be read (nothing of it ran).
int RunEvalCommand(PluginSession& session, const std::string& calculation);
enum class Tracing { kOff, kOn };
struct RunRequest {
  std::string file;
  std::string script;                    // empty: the file's first script
  std::optional<std::string> parameter;  // Get ( ScriptParameter ), UTF-8; none: empty
  Tracing tracing = Tracing::kOff;       // on: each step is written to standard error as it runs
  std::string report;                    // not empty: the run's HTML report, after each step
};
// `larkspur run [--trace] [--report REPORT] [--param TEXT] FILE [SCRIPT]`. 2 when nothing ran
// (the file cannot be read or parsed, no such script, a report setting refused); 1 when a step
// failed or a function returned an error code that no Get ( LastError ) read afterwards (a
// browser that could not be started, say), or the report cannot be written.
int RunScriptCommand(PluginSession& session, const RunRequest& request);
// `larkspur check FILE...`: reads each file and every calculation in it, runs nothing, and
// writes each error with its file:line:column to standard error. 1 when any file has one.
int RunCheckCommand(PluginSession& session, const std::vector<std::string>& files);
// `larkspur repl` (and `larkspur` alone on a terminal)
int RunReplCommand(PluginSession& session);

}  // namespace larkspur_host

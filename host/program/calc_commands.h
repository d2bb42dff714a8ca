// The larkspur commands that evaluate calculations and run scripts, over a loaded plug-in.
// Each returns the process exit code: 0 on success, non-zero on a calculation error or a failed
// script step (the message goes to standard error). Values print as UTF-8.
#pragma once

#include <string>
#include <vector>

namespace larkspur_host {

class PluginSession;

// `larkspur eval CALC`
int RunEvalCommand(PluginSession& session, const std::string& calculation);
enum class Tracing { kOff, kOn };
// `larkspur run [--trace] FILE [SCRIPT]`: SCRIPT empty runs the file's first script. Traced,
// each step is written to standard error as it runs.
int RunScriptCommand(PluginSession& session, const std::string& file, const std::string& script,
                     Tracing tracing = Tracing::kOff);
// `larkspur check FILE...`: reads each file and every calculation in it, runs nothing, and
// writes each error with its file:line:column to standard error. 1 when any file has one.
int RunCheckCommand(PluginSession& session, const std::vector<std::string>& files);
// `larkspur repl` (and `larkspur` alone on a terminal)
int RunReplCommand(PluginSession& session);

}  // namespace larkspur_host

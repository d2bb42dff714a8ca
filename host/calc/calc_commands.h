// The larkspur commands that evaluate calculations and run scripts, over a loaded plug-in.
// Each returns the process exit code: 0 on success, non-zero on a calculation error or a failed
// script step (the message goes to standard error). Values print as UTF-8.
#pragma once

#include <string>

namespace larkspur_host {

class PluginSession;

// `larkspur eval CALC`
int RunEvalCommand(PluginSession& session, const std::string& calculation);
// `larkspur run FILE [SCRIPT]`: SCRIPT empty runs the file's first script.
int RunScriptCommand(PluginSession& session, const std::string& file, const std::string& script);
// `larkspur repl` (and `larkspur` alone on a terminal)
int RunReplCommand(PluginSession& session);

}  // namespace larkspur_host

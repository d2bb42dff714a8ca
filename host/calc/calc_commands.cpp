// Placeholder until the calculation language lands: every command reports that it is missing.
#include "calc_commands.h"

#include <iostream>

namespace larkspur_host {

int RunEvalCommand(PluginSession&, const std::string&) {
  std::cerr << "larkspur: calculations are not available in this build\n";
  return 2;
}
int RunScriptCommand(PluginSession&, const std::string&, const std::string&) {
  std::cerr << "larkspur: scripts are not available in this build\n";
  return 2;
}
int RunReplCommand(PluginSession&) {
  std::cerr << "larkspur: the calculation prompt is not available in this build\n";
  return 2;
}

}  // namespace larkspur_host

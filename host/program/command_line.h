// The larkspur command line: global options, then a command and its arguments.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace larkspur_host {

struct CommandLine {
  std::string plugin_path;  // empty: DefaultPluginPath()
  uint16_t host_version = 57;
  bool keep_unregistered = false;
  bool help = false;
  bool version = false;
  // Settings to put into the environment before the plug-in loads: (variable, value).
  std::vector<std::pair<std::string, std::string>> settings;
  std::string command;  // empty when none was given
  std::vector<std::string> arguments;
};

// Parses argv[1..]. Throws std::invalid_argument with a message for the user on a usage error.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The text of `larkspur --help`.
std::string UsageText();

}  // namespace larkspur_host

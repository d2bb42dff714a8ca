// One loaded plug-in, as the host holds it: the module, the call record it keeps for the
// plug-in's life, the lifecycle messages, get-string and preferences requests, and calls of the
// functions the plug-in registered.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/calc/function_caller.h"
#include "host/library/host_side.h"

namespace larkspur_host {

struct SessionOptions {
  std::string plugin_path;     // the .fmx to load
  uint16_t host_version = 57;  // interface version sent with initialise
  bool keep_unregistered = false;
};

// Queues a script start: (file name, script name, control code). Returns 0 or an error code.
using ScriptStarter = std::function<int16_t(const std::u16string& file,
                                            const std::u16string& script, int8_t control)>;

class PluginSession {
 public:
  // Loads the module and sends initialise. Throws std::runtime_error with a clear message when
  // the file is missing, is no loadable module or lacks FMExternCallProc.
  explicit PluginSession(const SessionOptions& options);
  // Sends shutdown and unloads.
  ~PluginSession();
  PluginSession(const PluginSession&) = delete;
  PluginSession& operator=(const PluginSession&) = delete;

  // The plug-in's answer to initialise (51 when it started).
  intptr_t init_result() const;
  bool started() const;

  // What the plug-in answered after it started to get-string 128 (its name), 129 (its
  // description) and 131 (its options); empty when it did not start.
  struct Strings {
    std::u16string name;
    std::u16string description;
    std::u16string options;
  };
  const Strings& strings() const;

  // Get-string (message 7) for `id`: the text the plug-in put into the buffer.
  std::u16string GetString(uint8_t id, uint32_t buffer_size = 1024);
  // Sends any message code with the record as it stands (for tests of ignored messages).
  void SendMessage(uint8_t code);
  // Preferences (message 5).
  void RunPreferences();

  // The expression environment that Call makes carries this session as its context
  // (fmx_host::ExprEnvContext), for an evaluator that a plug-in's function calls back.
  // A function kept unregistered (SessionOptions::keep_unregistered) can still be called.
  // Calls a registered function by name with text arguments. Throws std::invalid_argument
  // with a message naming the function and its prototype for an unknown function or a wrong
  // argument count.
  CallOutcome Call(const std::u16string& name, const std::vector<std::u16string>& arguments);
  // Calls with ready-made values (the calculation engine passes numbers as numbers).
  CallOutcome CallWithValues(const fmx_host::RegisteredFunction& function,
                             const FMX_DataVect* arguments, const FMX_ExprEnv* env);

  // Where the plug-in's script starts go.
  void SetScriptStarter(ScriptStarter starter);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The Larkspur.fmx built beside the running larkspur program.
std::string DefaultPluginPath();

}  // namespace larkspur_host

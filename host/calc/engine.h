// The calculation engine: evaluates parsed calculations with their variables, calls plug-in
// functions through a FunctionCaller, and answers the host library's FM_ExprEnv_Evaluate (so a
// plug-in handler may evaluate a calculation while it runs inside another one).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/calc/calc_error.h"
#include "host/calc/function_caller.h"
#include "host/calc/parser.h"
#include "host/calc/value.h"
#include "host/data/data_session.h"

namespace larkspur_calc {

struct EvaluationResult {
  bool ok = false;
  Value value;
  int16_t code = 0;         // the calculation's error code when !ok
  std::string message;      // the error described with its place, when !ok
  int plugin_errors = 0;    // plug-in calls that returned an error code
  bool unreadable = false;  // the calculation did not parse: nothing of it was evaluated
};

// Told of every plug-in call with the argument values it got and what it gave (the trace).
class CallObserver {
 public:
  virtual ~CallObserver() = default;
  virtual void PluginCalled(const fmx_host::RegisteredFunction& function,
                            const std::vector<Value>& arguments,
                            const larkspur_host::CallOutcome& outcome) = 0;
};

class Engine {
 public:
  // `diagnostics` receives the reports of plug-in calls that failed.
  Engine(FunctionCaller& caller, std::ostream& diagnostics);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Parses and evaluates a calculation (UTF-8). `where` names the source in messages.
  EvaluationResult Evaluate(std::string_view calculation, std::string_view where = "calculation");

  // The pieces of Evaluate, for scripts that parse once and evaluate often. Both throw
  // CalcError.
  NodePtr Parse(std::string_view source, size_t begin, size_t end) const;
  Value EvaluateNode(const Node& node);

  // Answers FM_ExprEnv_Evaluate for this engine's environment.
  int16_t EvaluateForHost(std::u16string_view expression, FMX_Data* result);

  // Get ( LastError ): the last plug-in call's code, or the last failed calculation's.
  int16_t last_error() const { return last_error_; }
  // Get ( LastErrorDetail ): why, in words, as the failed call or calculation said (UTF-8).
  const std::string& last_error_detail() const { return last_error_detail_; }
  void set_last_error(int16_t code, std::string detail = {}) {
    last_error_ = code;
    last_error_detail_ = std::move(detail);
  }
  int plugin_errors() const { return plugin_errors_; }
  // Plug-in calls that failed since Get ( LastError ) or Get ( LastErrorDetail ) was last read:
  // failures no calculation looked at.
  int unread_plugin_errors() const { return unread_plugin_errors_; }
  std::ostream& diagnostics() { return diagnostics_; }
  const FMX_ExprEnv* env() const { return env_; }
  FunctionCaller& caller() { return caller_; }

  // Plug-in calls are reported to `observer` (null: to nobody).
  // Each observer is told of every plug-in call while it is added (the trace, the report).
  void AddCallObserver(CallObserver* observer) { observers_.push_back(observer); }
  void RemoveCallObserver(CallObserver* observer);
  // The values of calculations marked /* secret */ computed so far: never to be shown.
  const std::vector<std::u16string>& secrets() const { return secrets_; }
  void NoteSecret(const Value& value);

  // Variables: $name lives in the innermost frame (one per running script, and one for
  // calculations outside scripts), $$name for the engine's life.
  void PushFrame();
  void PopFrame();
  Value Variable(const std::u16string& key) const;
  void SetVariable(const std::u16string& key, Value value);

  // The records that Table::Field, the record steps and ExecuteSQL use (null: none, and they
  // fail saying so). Borrowed.
  void set_data(larkspur_data::Session* data) { data_ = data; }
  larkspur_data::Session* data() { return data_ != nullptr && data_->has_file() ? data_ : nullptr; }
  // The data session; throws CalcError pointing at `offset` when there is none.
  larkspur_data::Session& Data(size_t offset);

  // What Get ( ScriptName ), Get ( ScriptParameter ) and Get ( ScriptResult ) report.
  std::u16string script_name;
  Value script_parameter;
  Value script_result;

 private:
  friend class Evaluation;

  FunctionCaller& caller_;
  std::ostream& diagnostics_;
  FMX_ExprEnv* env_ = nullptr;
  int16_t last_error_ = 0;
  std::string last_error_detail_;
  int plugin_errors_ = 0;
  int unread_plugin_errors_ = 0;
  int host_nesting_ = 0;
  std::vector<CallObserver*> observers_;
  larkspur_data::Session* data_ = nullptr;
  std::vector<std::u16string> secrets_;
  std::unordered_map<std::u16string, Value> globals_;
  std::vector<std::unordered_map<std::u16string, Value>> frames_;
};

// How deep calculations evaluated from plug-in handlers may nest.
constexpr int kMaxHostNesting = 32;

}  // namespace larkspur_calc

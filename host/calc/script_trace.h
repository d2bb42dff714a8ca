// What `larkspur run --trace` writes to standard error: each step as it runs (file:line and its
// text), then what it did — the variable it set, the value it computed, each plug-in call with
// its argument values, return code and result.
//
//   login.lks:4: Set Variable [ $user ; Value: "ada" ]
//     $user = "ada"
//   login.lks:5: Lksp_InputText ( "login" ; "user" ; $user )
//     Lksp_InputText ( "login" ; "user" ; "ada" ) returned 0, no result
//
// Secret texts are shown as <secret> wherever they appear, the step's own text included: what
// was typed into a password field (the host library's SecretTexts) and the values of
// calculations marked /* secret */, and the password of an address's user:password@. A step's
// line and what it did are written when the step ends (or a script it performs begins), once
// every secret of the step is known: a password typed by the step's second plug-in call is
// hidden in its text and in its first call's values too.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "host/calc/engine.h"
#include "host/calc/script.h"
#include "host/calc/script_lines.h"
#include "host/calc/step_observer.h"

namespace larkspur_calc {

// A value as the trace shows it: a number as it is, a text quoted, secrets hidden, a text longer
// than `longest` characters cut (with its length said).
std::string ShowValue(const Engine& engine, const Value& value, size_t longest);

// The step's own text on one line, as the trace shows it (before its secrets are hidden).
std::string StepText(const ScriptFile& file, const ScriptStep& step);

class ScriptTracer final : public StepObserver {
 public:
  // Watches the engine's plug-in calls while it lives.
  ScriptTracer(Engine& engine, std::ostream& out);
  ~ScriptTracer() override;
  ScriptTracer(const ScriptTracer&) = delete;
  ScriptTracer& operator=(const ScriptTracer&) = delete;

  // A step begins: its line waits until something is written after it, or the step ends.
  void BeginStep(const ScriptFile& file, const ScriptStep& step) override;
  void EndStep() override;
  void VariableSet(const std::u16string& name, const Value& value) override;
  void Computed(const Value& value) override;
  void PluginCalled(const fmx_host::RegisteredFunction& function,
                    const std::vector<Value>& arguments,
                    const larkspur_host::CallOutcome& outcome) override;

  // A value as the trace shows it: a number as it is, a text quoted, secrets hidden, long ones
  // cut.
  std::string Show(const Value& value) const;
  // `text` with every secret replaced by <secret>.
  std::u16string Masked(std::u16string text) const;

 private:
  // Writes now outside a step, else keeps `write` until the step's line is written.
  void Report(std::function<void()> write);
  void WriteCall(const std::u16string& name, const std::vector<Value>& arguments,
                 const larkspur_host::CallOutcome& outcome);
  void WritePendingStep();

  Engine& engine_;
  std::ostream& out_;
  const ScriptFile* step_file_ = nullptr;
  const ScriptStep* step_ = nullptr;
  std::vector<std::function<void()>> step_reports_;  // what the pending step did, in order
  ScriptLines lines_;
};

}  // namespace larkspur_calc

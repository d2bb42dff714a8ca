// What watches a script as it runs, step by step: the trace of `larkspur run --trace` and the
// report of `larkspur run --report`. Each is also told of the step's plug-in calls (CallObserver).
#pragma once

#include <string>

#include "host/calc/engine.h"
#include "host/calc/script.h"

namespace larkspur_calc {

class StepObserver : public CallObserver {
 public:
  // A step begins; a Perform Script's steps come between its BeginStep and EndStep.
  virtual void BeginStep(const ScriptFile& file, const ScriptStep& step) = 0;
  // The step is over, whether it went on or stopped the script.
  virtual void EndStep() = 0;
  virtual void VariableSet(const std::u16string& name, const Value& value) = 0;
  virtual void Computed(const Value& value) = 0;
  // The step failed and stops the script: `message` is the error as standard error shows it
  // (file:line:column and what went wrong). Comes before the step's EndStep.
  virtual void StepFailed(const std::string& message) { (void)message; }
};

}  // namespace larkspur_calc

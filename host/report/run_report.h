// `larkspur run --report FILE`: one self-contained HTML page of the run, rewritten after each
// step (under a temporary name, then renamed over FILE), so that a run that fails or is killed
// leaves a whole page of the steps so far. It shows each step (file:line, its text, its duration,
// what it set and computed), each plug-in call (arguments, return code, result, the debug lines
// it wrote) and, after the calls that act on or read a page, the window's address and title and a
// picture of the page (or its markup where the engine draws nothing). Secrets are hidden as the
// trace hides them, in everything the page holds.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/calc/engine.h"
#include "host/calc/script_lines.h"
#include "host/calc/step_observer.h"
#include "host/report/page_look.h"
#include "host/report/report_settings.h"

namespace larkspur_report {

struct PageState;

struct RunDescription {
  std::string file;    // the script file as given
  std::string script;  // the script's name
};

class RunReport final : public larkspur_calc::StepObserver {
 public:
  // Watches the engine's calls while it lives. `probe` (borrowed, may be null) is asked about the
  // page after the calls that act on one.
  RunReport(larkspur_calc::Engine& engine, std::string path, RunDescription run, PageProbe* probe,
            Pictures pictures, size_t byte_limit = kReportByteLimit);
  ~RunReport() override;
  RunReport(const RunReport&) = delete;
  RunReport& operator=(const RunReport&) = delete;

  // Writes the first page (no step yet). False, with `*error` saying why, when the file cannot
  // be written; the report is then given up and the run goes on without it.
  bool Start(std::string* error);
  // The run is over: whether it succeeded, and why not when no step that stopped it said so.
  void Finish(bool ok, const std::string& why = "");
  // Why the last write of the page failed (empty when it did not): the run goes on without it.
  const std::string& write_error() const { return write_error_; }

  void BeginStep(const larkspur_calc::ScriptFile& file,
                 const larkspur_calc::ScriptStep& step) override;
  void EndStep() override;
  void VariableSet(const std::u16string& name, const larkspur_calc::Value& value) override;
  void Computed(const larkspur_calc::Value& value) override;
  void StepFailed(const std::string& message) override;
  void PluginCalled(const fmx_host::RegisteredFunction& function,
                    const std::vector<larkspur_calc::Value>& arguments,
                    const larkspur_host::CallOutcome& outcome) override;

  struct Call;
  struct Step;

 private:
  using Clock = std::chrono::steady_clock;

  void Look(Call& call, bool changes_page, bool failed);
  bool LookAffordable() const;
  void LookAtTheEnd();
  // Hides the secrets of a look, and what repeats the last picture or markup.
  void Settle(PageState& state, size_t step);
  void Write(bool final_write);
  bool WriteFile(const std::string& page);
  void HideNewSecrets();
  std::string Hidden(std::string text) const;

  larkspur_calc::Engine& engine_;
  std::string path_;
  RunDescription run_;
  PageProbe* probe_;
  Pictures pictures_;
  size_t byte_limit_;
  bool writing_ = false;
  std::string write_error_;

  std::chrono::system_clock::time_point started_wall_;
  Clock::time_point started_;
  Clock::duration probing_{};  // time spent looking at pages, kept out of the steps' durations
  std::vector<std::unique_ptr<Step>> steps_;
  std::vector<Step*> open_steps_;  // a Perform Script's step stays open under its steps
  larkspur_calc::ScriptLines lines_;
  uint64_t debug_mark_ = 0;  // the host library's count of debug lines when the last call ended
  size_t secrets_known_ = 0;
  size_t bytes_ = 0;              // the steps' rendered size so far
  size_t limited_from_step_ = 0;  // the step at which the byte limit was reached (0: not yet)
  std::string last_picture_;      // to give "unchanged" instead of the same picture again
  size_t last_picture_step_ = 0;
  std::string last_markup_;
  size_t last_markup_step_ = 0;
  bool unseen_change_ = false;  // a call that may have changed the page went without a look
  size_t skipped_looks_ = 0;
  bool finished_ = false;
  bool ok_ = false;
  std::string error_;
  Clock::duration last_write_cost_{};
  Clock::time_point last_write_{};
  bool write_pending_ = false;
};

}  // namespace larkspur_report

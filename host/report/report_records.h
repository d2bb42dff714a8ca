// What a report keeps of each step and call, and how a step is drawn into the page.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "host/report/page_look.h"
#include "host/report/run_report.h"

namespace larkspur_report {

// The page after a call, or at the step that failed.
struct PageState {
  bool looked = false;
  bool skipped = false;  // not looked at, to keep the looking within its share of the run
  PageLook look;
  size_t picture_same_as = 0;  // the step whose picture this one repeats (0: none)
  size_t markup_same_as = 0;   // the step whose markup this one repeats (0: none)
};

struct RunReport::Call {
  size_t values_before = 0;  // how many of the step's values came before it
  std::string name;
  std::vector<std::string> arguments;  // as the trace shows them
  int code = 0;
  enum class Kind { kNone, kNumber, kText } kind = Kind::kNone;
  std::string result;        // the whole result (up to kLongestResult), secrets hidden
  size_t result_length = 0;  // its length in characters before any cut
  std::vector<std::string> debug_lines;
  size_t debug_lines_dropped = 0;
  PageState page;
};

struct RunReport::Step {
  size_t number = 0;                // from 1, in the order the steps began
  size_t depth = 0;                 // how deep inside Perform Script
  std::string where;                // file:line
  std::string text;                 // the step's own text, secrets hidden
  std::vector<std::string> values;  // "$name = value" and "= value", as the trace shows them
  std::vector<Call> calls;
  std::chrono::steady_clock::time_point begun;
  std::chrono::steady_clock::duration probing_at_begin{};
  double milliseconds = -1;  // -1 while it runs
  bool failed = false;       // it stopped the script
  bool call_failed = false;  // one of its calls returned an error
  std::string error;         // why it stopped the script
  PageState after;           // the page when it failed, or as the run left it after its last step
  std::string rendered;      // the step as the page holds it, once it ended
};

// The longest result a report keeps of one call, in bytes.
constexpr size_t kLongestResult = 1u << 20;
// A result folds away when it is longer than this many bytes or spans lines.
constexpr size_t kFoldedResult = 200;

// The step's section of the page.
std::string RenderStep(const RunReport::Step& step);

struct PageHeader {
  std::string file;
  std::string script;
  std::string started;  // local time, with its offset
  std::string engine;
  double milliseconds = 0;
  bool finished = false;
  bool ok = false;
  std::string error;
  size_t steps = 0;
  size_t failed_steps = 0;
  size_t failed_calls = 0;         // steps with a call that returned an error
  size_t first_failed = 0;         // its step number, 0: none
  std::string first_failed_where;  // its file:line
  size_t limited_from_step = 0;
  size_t skipped_looks = 0;
  size_t byte_limit = 0;
};

// The whole page: its head, the header, the steps' sections in order, the page's script.
std::string RenderPage(const PageHeader& header, const std::vector<const std::string*>& steps);

}  // namespace larkspur_report

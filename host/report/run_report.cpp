#include "host/report/run_report.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>  // renameat2
#include <cstring>
#include <ctime>
#include <set>

#include "host/calc/script_trace.h"
#include "host/calc/secret_mask.h"
#include "host/calc/unicode_text.h"
#include "host/library/host_side.h"
#include "host/report/html_text.h"
#include "host/report/report_records.h"

namespace larkspur_report {
namespace {

using larkspur_calc::Utf16ToUtf8;
using larkspur_calc::Utf8ToUtf16;

constexpr size_t kLongestArgument = 200;     // characters of an argument shown, as the trace
constexpr size_t kLongestDebugLine = 2000;   // bytes of one debug line kept
constexpr size_t kAlwaysWritten = 1u << 20;  // a page this small is written after every step
// Looking at pages takes at most a sixth of the run's own time (errors excepted): on the
// Chromium engine a picture costs tens of milliseconds, more than most calls.
constexpr int kLookShareDivisor = 6;

// What the report asks of the page after each plug-in function: nothing (no page is involved),
// the address (the call read the page), or everything (the call may have changed it).
enum class PageUse { kNone, kReads, kChanges };

PageUse UseOf(std::u16string_view name) {
  static const std::set<std::u16string_view> kNoPage = {u"Lksp_Version", u"Lksp_URLDownloadToFile",
                                                        u"Lksp_TargetFrame", u"Lksp_SelectFrame",
                                                        u"Lksp_ieQuit"};
  static const std::set<std::u16string_view> kReaders = {
      u"Lksp_GetHTML",    u"Lksp_GetHTMLItem",   u"Lksp_GetInputTagText",
      u"Lksp_GetImgProp", u"Lksp_GetURL",        u"Lksp_GetItemNumByKeyword",
      u"Lksp_Count",      u"Lksp_GetBySelector", u"Lksp_GetAttribute",
      u"Lksp_GetTable",   u"Lksp_GetTitle",      u"Lksp_Windows",
      u"Lksp_Screenshot", u"Lksp_Dialog",        u"Lksp_GetStatus"};
  if (name.substr(0, 5) != u"Lksp_" || kNoPage.count(name) != 0) return PageUse::kNone;
  return kReaders.count(name) != 0 ? PageUse::kReads : PageUse::kChanges;
}

std::string LocalTime(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %z", &local);
  return text;
}

double Milliseconds(std::chrono::steady_clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

}  // namespace

RunReport::RunReport(larkspur_calc::Engine& engine, std::string path, RunDescription run,
                     PageProbe* probe, Pictures pictures, size_t byte_limit)
    : engine_(engine),
      path_(std::move(path)),
      run_(std::move(run)),
      probe_(probe),
      pictures_(pictures),
      byte_limit_(byte_limit),
      started_wall_(std::chrono::system_clock::now()),
      started_(Clock::now()) {
  engine_.AddCallObserver(this);
  debug_mark_ = fmx_host::DebugLineCount();
}

RunReport::~RunReport() {
  engine_.RemoveCallObserver(this);
  if (writing_ && write_pending_) Write(true);
}

bool RunReport::Start(std::string* error) {
  writing_ = true;
  Write(true);
  if (!write_error_.empty()) {
    *error = write_error_;
    writing_ = false;
    return false;
  }
  return true;
}

void RunReport::Finish(bool ok, const std::string& why) {
  LookAtTheEnd();
  finished_ = true;
  ok_ = ok;
  if (error_.empty()) error_ = Hidden(why);
  if (writing_) Write(true);
}

std::string RunReport::Hidden(std::string text) const {
  return Utf16ToUtf8(larkspur_calc::MaskSecrets(Utf8ToUtf16(text), engine_));
}

void RunReport::HideNewSecrets() {
  const size_t known = fmx_host::SecretTexts().size() + engine_.secrets().size();
  if (known == secrets_known_) return;
  secrets_known_ = known;
  // A secret learnt now may already stand in what earlier steps showed (a variable set before
  // the password was typed with it): every kept text is hidden again, and drawn again.
  auto hide = [this](std::string& text) { text = Hidden(std::move(text)); };
  bytes_ = 0;
  for (const std::unique_ptr<Step>& step : steps_) {
    hide(step->text);
    hide(step->error);
    for (std::string& value : step->values) hide(value);
    for (Call& call : step->calls) {
      for (std::string& argument : call.arguments) hide(argument);
      hide(call.result);
      for (std::string& line : call.debug_lines) hide(line);
      for (PageState* state : {&call.page, &step->after}) {
        hide(state->look.url);
        hide(state->look.title);
        hide(state->look.markup);
      }
    }
    if (!step->rendered.empty()) {
      step->rendered = RenderStep(*step);
      bytes_ += step->rendered.size();
    }
  }
  hide(last_markup_);
  hide(error_);
}

void RunReport::BeginStep(const larkspur_calc::ScriptFile& file,
                          const larkspur_calc::ScriptStep& step) {
  auto record = std::make_unique<Step>();
  record->number = steps_.size() + 1;
  record->depth = open_steps_.size();
  record->where = file.path + ":" + std::to_string(lines_.LineOf(file, step.offset));
  record->text = larkspur_calc::StepText(file, step);
  record->begun = Clock::now();
  record->probing_at_begin = probing_;
  open_steps_.push_back(record.get());
  steps_.push_back(std::move(record));
}

void RunReport::EndStep() {
  if (open_steps_.empty()) return;
  Step& step = *open_steps_.back();
  open_steps_.pop_back();
  step.milliseconds = Milliseconds(Clock::now() - step.begun - (probing_ - step.probing_at_begin));
  HideNewSecrets();
  step.text = Hidden(std::move(step.text));
  step.rendered = RenderStep(step);
  bytes_ += step.rendered.size();
  if (limited_from_step_ == 0 && bytes_ > byte_limit_) limited_from_step_ = step.number + 1;
  if (writing_) Write(false);
}

void RunReport::VariableSet(const std::u16string& name, const larkspur_calc::Value& value) {
  if (open_steps_.empty()) return;
  open_steps_.back()->values.push_back(Utf16ToUtf8(name) + " = " +
                                       larkspur_calc::ShowValue(engine_, value, kLongestArgument));
}

void RunReport::Computed(const larkspur_calc::Value& value) {
  if (open_steps_.empty()) return;
  open_steps_.back()->values.push_back("= " +
                                       larkspur_calc::ShowValue(engine_, value, kLongestArgument));
}

void RunReport::StepFailed(const std::string& message) {
  if (open_steps_.empty()) return;
  Step& step = *open_steps_.back();
  step.failed = true;
  step.error = Hidden(message);
  while (!step.error.empty() && step.error.back() == '\n') step.error.pop_back();
  error_ = step.error;  // what the header says stopped the run
  if (probe_ == nullptr || pictures_ == Pictures::kNone) return;
  const Clock::time_point begun = Clock::now();
  step.after.looked = true;
  step.after.look = probe_->Look(LookDetail::kFull);
  debug_mark_ = fmx_host::DebugLineCount();  // the look's own lines are no part of the run
  probing_ += Clock::now() - begun;
  if (!step.after.look.has_window) {
    step.after.looked = false;  // nothing to show: the failure had no page to do with
    return;
  }
  Settle(step.after, step.number);
}

void RunReport::PluginCalled(const fmx_host::RegisteredFunction& function,
                             const std::vector<larkspur_calc::Value>& arguments,
                             const larkspur_host::CallOutcome& outcome) {
  // The lines the call wrote; the host library keeps the last few dozen, the rest are counted.
  std::vector<std::string> lines = fmx_host::DebugLinesSince(debug_mark_);
  const uint64_t written = fmx_host::DebugLineCount();
  const size_t dropped = static_cast<size_t>(written - debug_mark_) - lines.size();
  debug_mark_ = written;
  if (open_steps_.empty()) return;  // a call outside any step: no place to show it
  Step& step = *open_steps_.back();
  step.calls.emplace_back();
  Call& call = step.calls.back();
  call.values_before = step.values.size();
  call.name = Utf16ToUtf8(function.name);
  for (const larkspur_calc::Value& argument : arguments)
    call.arguments.push_back(larkspur_calc::ShowValue(engine_, argument, kLongestArgument));
  call.code = outcome.code;
  if (outcome.kind != fmx_host::DataKind::kUnset) {
    call.kind =
        outcome.kind == fmx_host::DataKind::kNumber ? Call::Kind::kNumber : Call::Kind::kText;
    call.result_length = outcome.text.size();
    call.result = Hidden(Utf16ToUtf8(outcome.text));
    if (call.result.size() > kLongestResult) {
      call.result.resize(kLongestResult);
      while (!call.result.empty() &&
             (static_cast<unsigned char>(call.result.back()) & 0xC0) == 0x80)
        call.result.pop_back();
      if (!call.result.empty() && static_cast<unsigned char>(call.result.back()) >= 0xC0)
        call.result.pop_back();
    }
  }
  for (std::string& line : lines) {
    if (line.size() > kLongestDebugLine) line.resize(kLongestDebugLine);
    call.debug_lines.push_back(Hidden(std::move(line)));
  }
  call.debug_lines_dropped = dropped;
  if (outcome.code != 0) step.call_failed = true;
  const PageUse use = UseOf(function.name);
  if (use != PageUse::kNone && probe_ != nullptr)
    Look(call, use == PageUse::kChanges, outcome.code != 0);
}

void RunReport::Look(Call& call, bool changes_page, bool failed) {
  const bool limited = limited_from_step_ != 0;
  // Looking may take a share of the run's time; past it, calls go without a look until the run
  // has caught up (a call that failed is always looked at, and what changed meanwhile is shown
  // at the next look, or at the run's end).
  if (!failed && !LookAffordable()) {
    call.page.skipped = true;
    unseen_change_ = unseen_change_ || changes_page;
    ++skipped_looks_;
    return;
  }
  changes_page = changes_page || unseen_change_;
  bool full = false;
  switch (pictures_) {
    case Pictures::kChanges:
      full = failed || (changes_page && !limited);
      break;
    case Pictures::kErrors:
      full = failed;
      break;
    case Pictures::kNone:
      break;
  }
  if (full || pictures_ != Pictures::kChanges) unseen_change_ = false;
  const Clock::time_point begun = Clock::now();
  call.page.looked = true;
  call.page.look = probe_->Look(full ? LookDetail::kFull : LookDetail::kAddress);
  debug_mark_ = fmx_host::DebugLineCount();  // the look's own lines are no part of the run
  probing_ += Clock::now() - begun;
  Settle(call.page, open_steps_.back()->number);
}

bool RunReport::LookAffordable() const {
  const Clock::duration run = Clock::now() - started_ - probing_;
  return probing_ * kLookShareDivisor <= run;
}

void RunReport::LookAtTheEnd() {
  // The page as the run left it, when a change went unseen for the looking's share of the time.
  if (!unseen_change_ || pictures_ != Pictures::kChanges || probe_ == nullptr || steps_.empty())
    return;
  unseen_change_ = false;
  Step& last = *steps_.back();
  if (last.after.looked) return;
  last.after.looked = true;
  last.after.look = probe_->Look(LookDetail::kFull);
  debug_mark_ = fmx_host::DebugLineCount();
  if (!last.after.look.has_window) {
    last.after.looked = false;
    return;
  }
  Settle(last.after, last.number);
  if (!last.rendered.empty()) {
    bytes_ -= last.rendered.size();
    last.rendered = RenderStep(last);
    bytes_ += last.rendered.size();
  }
}

void RunReport::Settle(PageState& state, size_t step) {
  PageLook& look = state.look;
  look.url = Hidden(std::move(look.url));
  look.title = Hidden(std::move(look.title));
  // What looks as it did at the last picture is said, not shown again.
  if (!look.picture.empty()) {
    if (look.picture == last_picture_) {
      look.picture.clear();
      state.picture_same_as = last_picture_step_;
    } else {
      last_picture_ = look.picture;
      last_picture_step_ = step;
    }
  }
  if (!look.markup.empty()) {
    look.markup = Hidden(WithoutPasswordValues(look.markup));
    if (look.markup == last_markup_) {
      look.markup.clear();
      state.markup_same_as = last_markup_step_;
    } else {
      last_markup_ = look.markup;
      last_markup_step_ = step;
    }
  }
}

void RunReport::Write(bool final_write) {
  const Clock::time_point now = Clock::now();
  // A large page is written no more often than keeps the writing to a tenth of the run.
  if (!final_write && bytes_ > kAlwaysWritten && now - last_write_ < last_write_cost_ * 10) {
    write_pending_ = true;
    return;
  }
  HideNewSecrets();
  PageHeader header;
  header.file = Hidden(run_.file);
  header.script = Hidden(run_.script);
  header.started = LocalTime(started_wall_);
  header.engine = probe_ != nullptr ? probe_->EngineName() : std::string();
  header.milliseconds = Milliseconds(now - started_);
  header.finished = finished_;
  header.ok = ok_;
  header.error = error_;
  for (const std::unique_ptr<Step>& step : steps_) header.failed_calls += step->call_failed;
  header.limited_from_step = limited_from_step_;
  header.skipped_looks = skipped_looks_;
  header.byte_limit = byte_limit_;
  std::vector<std::string> running;  // steps not over yet (a Perform Script's) are drawn afresh
  running.reserve(open_steps_.size());
  std::vector<const std::string*> sections;
  sections.reserve(steps_.size());
  for (const std::unique_ptr<Step>& step : steps_) {
    if (step->rendered.empty()) {
      running.push_back(RenderStep(*step));
      sections.push_back(&running.back());
    } else {
      sections.push_back(&step->rendered);
    }
    if (step->failed || step->call_failed) {
      ++header.failed_steps;
      if (header.first_failed == 0) {
        header.first_failed = step->number;
        header.first_failed_where = step->where;
      }
    }
  }
  header.steps = steps_.size();
  if (WriteFile(RenderPage(header, sections))) {
    write_pending_ = false;
    last_write_ = Clock::now();
    last_write_cost_ = last_write_ - now;
  }
}

bool RunReport::WriteFile(const std::string& page) {
  // Beside the report, under a name of its own, then renamed over it: a reader (or a kill) never
  // meets half a page.
  static const std::string suffix = ".part-" + std::to_string(getpid());
  const std::string temporary = path_ + suffix;
  ::unlink(temporary.c_str());  // left by a killed run of the same process number
  const int fd =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    write_error_ = "cannot write the report " + path_ + ": " + std::strerror(errno);
    return false;
  }
  size_t done = 0;
  while (done < page.size()) {
    const ssize_t n = ::write(fd, page.data() + done, page.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const int write_errno = errno;
  if (::close(fd) != 0 || done != page.size()) {
    write_error_ = "cannot write the report " + path_ + ": " +
                   std::strerror(done != page.size() ? write_errno : errno);
    ::unlink(temporary.c_str());
    return false;
  }
  // Swapped with the page before it where the file system can, and the old one removed: ext4
  // writes a file renamed over another to the disk at once (one flush a step), not so a swap.
  if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path_.c_str(), RENAME_EXCHANGE) == 0) {
    ::unlink(temporary.c_str());
    return true;
  }
  if (::rename(temporary.c_str(), path_.c_str()) != 0) {
    write_error_ = "cannot write the report " + path_ + ": " + std::strerror(errno);
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace larkspur_report

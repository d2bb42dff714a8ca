/*
 * Writes a readable trace of running scripts: a line for each step with its file and line number,
 * then the values it set or computed and the plug-in calls it made. A step is held back when it
 * begins, and what happens during it is queued as closures. The end of the step, or the start of a
 * nested one, writes the line and then the queue in order. Values and step text pass through the
 * masking of secrets before they are written.
 */
#include "host/calc/script_trace.h"

#include <algorithm>
#include <ostream>

#include "host/calc/secret_mask.h"
#include "host/calc/unicode_text.h"

namespace larkspur_calc {
namespace {

constexpr size_t kLongestShown = 200;  // characters of a value before it is cut

// The step's text on one line: every run of blanks and line breaks one space.
std::string OneLine(std::string_view text) {
  std::string line;
  bool blank = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      blank = true;
      continue;
    }
    // A blank is written only once another character follows, so those at either end vanish: " a
    // \n b " becomes "a b".
    if (blank && !line.empty()) line += ' ';
    blank = false;
    line += c;
  }
  return line;
}

}  // namespace

ScriptTracer::ScriptTracer(Engine& engine, std::ostream& out) : engine_(engine), out_(out) {
  engine_.AddCallObserver(this);
}

// The engine calls this object until it is removed here, so the engine must outlive the tracer.
ScriptTracer::~ScriptTracer() { engine_.RemoveCallObserver(this); }

void ScriptTracer::BeginStep(const ScriptFile& file, const ScriptStep& step) {
  WritePendingStep();  // a Perform Script's line comes before the steps it runs
  step_file_ = &file;
  step_ = &step;
}

void ScriptTracer::EndStep() { WritePendingStep(); }

void ScriptTracer::Report(std::function<void()> write) {
  // With no line pending, as in a calculation outside a script or after a nested script has run,
  // there is nothing to wait for.
  if (step_ == nullptr) {
    write();
  } else {
    step_reports_.push_back(std::move(write));
  }
}

void ScriptTracer::VariableSet(const std::u16string& name, const Value& value) {
  // The closure runs after this call has returned, so it holds copies of the name and value.
  // Masking also happens then, with the engine as it is at that time.
  Report(
      [this, name, value] { out_ << "  " << Utf16ToUtf8(name) << " = " << Show(value) << '\n'; });
}

void ScriptTracer::Computed(const Value& value) {
  Report([this, value] { out_ << "  = " << Show(value) << '\n'; });
}

void ScriptTracer::PluginCalled(const fmx_host::RegisteredFunction& function,
                                const std::vector<Value>& arguments,
                                const larkspur_host::CallOutcome& outcome) {
  Report([this, name = function.name, arguments, outcome] { WriteCall(name, arguments, outcome); });
}

void ScriptTracer::WriteCall(const std::u16string& name, const std::vector<Value>& arguments,
                             const larkspur_host::CallOutcome& outcome) {
  out_ << "  " << Utf16ToUtf8(name) << " (";
  // Two arguments give "name ( 1 ; 2 ) returned 0", none gives "name () returned 0".
  for (size_t i = 0; i < arguments.size(); ++i)
    out_ << (i == 0 ? " " : " ; ") << Show(arguments[i]);
  out_ << (arguments.empty() ? ")" : " )") << " returned " << outcome.code;
  switch (outcome.kind) {
    case fmx_host::DataKind::kUnset:
      out_ << ", no result\n";
      break;
    case fmx_host::DataKind::kNumber:
      // Text that does not parse as a number is shown as a default Decimal instead of ending the
      // trace.
      out_ << ", result "
           << Show(Value::Number(Decimal::Parse(Utf16ToUtf8(outcome.text)).value_or(Decimal())))
           << '\n';
      break;
    case fmx_host::DataKind::kText:
      out_ << ", result " << Show(Value::Text(outcome.text)) << '\n';
      break;
  }
  out_.flush();
}

std::u16string ScriptTracer::Masked(std::u16string text) const {
  return MaskSecrets(std::move(text), engine_);
}

std::string ScriptTracer::Show(const Value& value) const {
  return ShowValue(engine_, value, kLongestShown);
}

std::string ShowValue(const Engine& engine, const Value& value, size_t longest) {
  std::u16string text = MaskSecrets(value.AsText(), engine);
  // Cut after hiding, so that a cut never leaves part of a secret to read.
  size_t full = text.size();
  bool cut = full > longest;
  if (cut) text.resize(longest);
  // Numbers go out bare and text in quotes, so 12 and "12" can be told apart.
  if (value.is_number()) return Utf16ToUtf8(text);
  std::string shown = "\"";
  for (char16_t unit : text) {
    if (unit == u'"' || unit == u'\\') shown += '\\';
    if (unit == u'\n') {
      shown += "\xC2\xB6";  // ¶, as a calculation writes a line break
    } else if (unit == u'\r') {
      shown += "\\r";
    } else {
      shown += Utf16ToUtf8(std::u16string(1, unit));
    }
  }
  shown += '"';
  if (cut) shown += "\xE2\x80\xA6 (" + std::to_string(full) + " characters)";
  return shown;
}

std::string StepText(const ScriptFile& file, const ScriptStep& step) {
  // An end before the start would wrap round to a huge unsigned length and take in the rest of the
  // file; this makes it an empty text.
  size_t end = std::max(step.text_end, step.offset);
  return OneLine(std::string_view(file.source).substr(step.offset, end - step.offset));
}

void ScriptTracer::WritePendingStep() {
  if (step_ == nullptr) return;
  const ScriptFile& file = *step_file_;
  std::string text = StepText(file, *step_);
  out_ << file.path << ':' << lines_.LineOf(file, step_->offset) << ": "
       << Utf16ToUtf8(Masked(Utf8ToUtf16(text))) << '\n';
  // Cleared so that a Perform Script, already written when its first inner step began, is not
  // written again at its own EndStep.
  step_ = nullptr;
  std::vector<std::function<void()>> reports = std::move(step_reports_);
  step_reports_.clear();
  for (const auto& write : reports) write();
  out_.flush();
}

}  // namespace larkspur_calc

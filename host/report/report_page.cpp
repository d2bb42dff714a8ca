// The report's page: plain HTML with its style sheet and script inline, and a policy that lets
// nothing load from anywhere (pictures are data: URLs, page markup stands in sandboxed frames).
#include <algorithm>
#include <cstdio>
#include <string>

#include "host/report/html_text.h"
#include "host/report/report_assets.h"
#include "host/report/report_records.h"

namespace larkspur_report {
namespace {

// No request leaves the page: only its own inline style and script, and pictures from data:.
// The markup frames are srcdoc documents, which keep this policy as their own.
constexpr const char* kPolicy =
    "default-src 'none'; img-src data:; style-src 'unsafe-inline'; script-src 'unsafe-inline'; "
    "frame-src 'self'; form-action 'none'; base-uri 'none'";

// Picks the unit by size: 0.256 gives "0.26 ms", 12.4 gives "12 ms", 1500 gives "1.50 s". A step
// still running carries -1, so RenderStep tests for that before calling this.
std::string Duration(double milliseconds) {
  char text[32];
  if (milliseconds < 1) {
    std::snprintf(text, sizeof text, "%.2f ms", milliseconds);
  } else if (milliseconds < 1000) {
    std::snprintf(text, sizeof text, "%.0f ms", milliseconds);
  } else {
    std::snprintf(text, sizeof text, "%.2f s", milliseconds / 1000);
  }
  return text;
}

// Draws one look at the page, for a call or for the step's end. `markup_number` is the caller's
// counter, shared by all looks of one step, so that each markup block gets an id of its own.
void AppendPage(std::string& out, const PageState& state, size_t step, size_t* markup_number) {
  if (state.skipped) {
    out +=
        "<div class=\"page\"><span class=\"skipped\" title=\"The report's looking at pages "
        "takes at most a sixth of the run's time\">page not looked at</span></div>";
    return;
  }
  // Neither skipped nor looked at, as after a call that involves no page: no block at all, so a
  // caller need not check first.
  if (!state.looked) return;
  const PageLook& look = state.look;
  out += "<div class=\"page\">";
  if (!look.has_window) {
    out += "<span class=\"no-window\">no browser window</span></div>";
    return;
  }
  out += "<span class=\"url\">";
  AppendEscaped(out, look.url);
  out += "</span> <span class=\"title\">";
  AppendEscaped(out, look.title.empty() ? std::string("(no title)") : look.title);
  out += "</span>";
  // Settle clears a picture equal to the last one kept and notes that step instead, so a look has
  // either the bytes or the link. Steps count from 1, which leaves 0 free to mean no repeat.
  if (!look.picture.empty()) {
    out +=
        "<img class=\"picture\" alt=\"the page at step " + std::to_string(step) + "\" src=\"data:";
    out += look.picture_type;
    out += ";base64,";
    out += Base64(look.picture);
    out += "\">";
  } else if (state.picture_same_as != 0) {
    const std::string earlier = std::to_string(state.picture_same_as);
    out += "<p class=\"same\">The page looks as at <a href=\"#step-" + earlier + "\">step " +
           earlier + "</a>.</p>";
  }
  if (!look.markup.empty()) {
    // Raised before use: the first markup of step 7 is "markup-7-1", the next "markup-7-2".
    // Drawing the step again starts the count afresh and yields the same ids.
    const std::string id =
        "markup-" + std::to_string(step) + "-" + std::to_string(++*markup_number);
    out +=
        "<details class=\"markup\"><summary>The page's markup</summary>"
        "<iframe sandbox=\"\" title=\"the page's markup at step " +
        std::to_string(step) + "\" data-markup=\"" + id + "\"></iframe></details>";
    // A script element of type application/json is data that the browser does not run. The frame
    // above names this id in data-markup, so the two must stay equal.
    out += "<script type=\"application/json\" id=\"" + id + "\">";
    out += ScriptJsonString(look.markup);
    out += "</script>";
  } else if (state.markup_same_as != 0) {
    const std::string earlier = std::to_string(state.markup_same_as);
    out += "<p class=\"same\">The page's markup is as at <a href=\"#step-" + earlier + "\">step " +
           earlier + "</a>.</p>";
  }
  out += "</div>";
}

// Continues the sentence begun by "returned <code>" in RenderStep: no result, a short one inline,
// or a long one folded under its opening words.
void AppendResult(std::string& out, const RunReport::Call& call) {
  using Kind = RunReport::Call::Kind;
  if (call.kind == Kind::kNone) {
    out += ", no result";
    return;
  }
  // A single line of exactly 200 bytes still stands inline; 201 bytes, or one line break, folds
  // it.
  const bool fold = call.result.size() > kFoldedResult ||
                    call.result.find('\n') != std::string::npos ||
                    call.result.find('\r') != std::string::npos;
  if (!fold) {
    out += ", result <code class=\"result\">";
    // Quotes tell the text "12" from the number 12.
    AppendEscaped(out, call.kind == Kind::kText ? "\"" + call.result + "\"" : call.result);
    out += "</code>";
    return;
  }
  // The cut counts bytes and may fall inside a UTF-8 character, so trailing continuation bytes go
  // first and then their lead byte. A whole multi-byte character at the end goes too: "é" in bytes
  // 79 and 80 leaves 78. An ASCII ending stays as it is.
  std::string head = call.result.substr(0, 80);
  while (!head.empty() && (static_cast<unsigned char>(head.back()) & 0xC0) == 0x80) head.pop_back();
  if (!head.empty() && static_cast<unsigned char>(head.back()) >= 0xC0) head.pop_back();
  for (char& c : head) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  out += "<details class=\"result\"><summary>result <code>";
  AppendEscaped(out, head);
  // The length was taken before any cut, so it can exceed what the block below holds.
  out += "\xE2\x80\xA6</code> (" + std::to_string(call.result_length) + " characters";
  if (call.result.size() >= kLongestResult) out += ", the first MiB kept";
  out += ")</summary><pre>";
  AppendEscaped(out, call.result);
  out += "</pre></details>";
}

}  // namespace

// Depends on the step alone, so it can be called again whenever the record changes: EndStep keeps
// its output, while Write draws steps still open anew each time.
std::string RenderStep(const RunReport::Step& step) {
  std::string out;
  const std::string number = std::to_string(step.number);
  out += "<section class=\"step";
  if (step.failed) out += " failed";
  if (step.call_failed) out += " call-failed";
  if (step.milliseconds < 0) out += " running";
  // The id is the target of the "looks as at step" links and of the header's link to the first
  // failure. A tabindex of -1 lets a script focus the section without adding it to the Tab order.
  out += "\" id=\"step-" + number + "\" tabindex=\"-1\" data-depth=\"" +
         std::to_string(step.depth) + "\"><h2><a class=\"number\" href=\"#step-" + number + "\">" +
         number + "</a> <span class=\"where\">";
  AppendEscaped(out, step.where);
  out += "</span> <code class=\"text\">";
  AppendEscaped(out, step.text);
  out += "</code> <span class=\"duration\">";
  out += step.milliseconds < 0 ? std::string("not finished") : Duration(step.milliseconds);
  out += "</span></h2>";
  size_t markups = 0;
  size_t values = 0;
  // The values and the calls in the order they came, as the trace has them.
  auto append_values = [&](size_t until) {
    // `values` remembers how far the list has got. With three values and calls that came after 0
    // and 2 of them, the first call gets no list before it, the second gets two values, and the
    // last value follows the calls.
    if (values >= until) return;
    out += "<ul class=\"values\">";
    for (; values < until; ++values) {
      out += "<li><code>";
      AppendEscaped(out, step.values[values]);
      out += "</code></li>";
    }
    out += "</ul>";
  };
  for (const RunReport::Call& call : step.calls) {
    append_values(std::min(call.values_before, step.values.size()));
    out += call.code != 0 ? "<div class=\"call error\">" : "<div class=\"call\">";
    out += "<p class=\"signature\"><code>";
    // Gives "Name ()" without arguments and "Name ( a ; b )" with two. It is put together raw and
    // escaped once as a whole.
    std::string signature = call.name + " (";
    for (size_t i = 0; i < call.arguments.size(); ++i)
      signature += (i == 0 ? " " : " ; ") + call.arguments[i];
    signature += call.arguments.empty() ? ")" : " )";
    AppendEscaped(out, signature);
    out += "</code> returned <b class=\"code\">" + std::to_string(call.code) + "</b>";
    AppendResult(out, call);
    out += "</p>";
    if (!call.debug_lines.empty()) {
      // Dropped lines count as well: 40 kept and 10 dropped read "50 debug lines, the last 40
      // kept".
      const size_t count = call.debug_lines.size() + call.debug_lines_dropped;
      out += "<details class=\"debug\"";
      if (call.code != 0) out += " open";
      out += "><summary>" + std::to_string(count) + (count == 1 ? " debug line" : " debug lines");
      if (call.debug_lines_dropped != 0)
        out += ", the last " + std::to_string(call.debug_lines.size()) + " kept";
      out += "</summary><pre>";
      for (const std::string& line : call.debug_lines) {
        AppendEscaped(out, line);
        out += '\n';
      }
      out += "</pre></details>";
    }
    AppendPage(out, call.page, step.number, &markups);
    out += "</div>";
  }
  // Values set after the last call, or all of them when the step made no call.
  append_values(step.values.size());
  if (step.failed) {
    out += "<pre class=\"error\">";
    AppendEscaped(out, step.error);
    out += "</pre>";
  } else if (step.after.looked) {
    out += "<p class=\"after\">The page as the run left it:</p>";
  }
  // On a failed step this is the page at the failure. For a step with no closing look it writes
  // nothing.
  AppendPage(out, step.after, step.number, &markups);
  out += "</section>\n";
  return out;
}

// The sections are finished HTML and go in as they are, while the header's texts are escaped here.
// The pointers must stay valid until this returns.
std::string RenderPage(const PageHeader& header, const std::vector<const std::string*>& steps) {
  // An allowance for everything but the sections. It only saves reallocations; the string still
  // grows if that is too little.
  size_t size = 16384;
  for (const std::string* step : steps) size += step->size();
  std::string out;
  out.reserve(size);
  out +=
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"";
  // A policy in a meta element governs only what follows it, so it must come before the style and
  // script. It stands unescaped in a double-quoted attribute and so may hold no double quote.
  out += kPolicy;
  out += "\"><meta name=\"viewport\" content=\"width=device-width\"><title>Run of ";
  AppendEscaped(out, header.file);
  out += "</title><style>";
  out += kReportStyle;
  out += "</style></head>\n<body>\n<header id=\"run\" class=\"";
  // `finished` is tested first because `ok` is still false while the run goes on.
  out += !header.finished ? "running" : header.ok ? "ok" : "failed";
  out += "\"><h1>";
  AppendEscaped(out, header.file);
  if (!header.script.empty()) {
    out += " <span class=\"script\">script ";
    AppendEscaped(out, header.script);
    out += "</span>";
  }
  out += "</h1><dl><dt>File</dt><dd>";
  AppendEscaped(out, header.file);
  out += "</dd><dt>Script</dt><dd>";
  AppendEscaped(out, header.script);
  out += "</dd><dt>Started</dt><dd>";
  AppendEscaped(out, header.started);
  out += "</dd><dt>Engine</dt><dd>";
  AppendEscaped(out, header.engine);
  out += "</dd><dt>Duration</dt><dd>" + Duration(header.milliseconds) +
         "</dd><dt>Result</dt><dd class=\"result\">";
  if (!header.finished) {
    out += "not finished: the run stopped after step " + std::to_string(header.steps) +
           " or is still running";
  } else if (header.ok) {
    // A call may return an error without stopping the script, so a run that succeeded can still
    // list such steps.
    out += "succeeded";
    if (header.failed_calls != 0)
      out += ", with " + std::to_string(header.failed_calls) +
             (header.failed_calls == 1 ? " step" : " steps") + " whose call returned an error";
  } else {
    out += "failed";
    if (!header.error.empty()) {
      out += "<pre class=\"error\">";
      AppendEscaped(out, header.error);
      out += "</pre>";
    }
  }
  // Counts the steps that stopped the script together with those whose call returned an error, so
  // it need not be 0 after a success.
  out += "</dd><dt>Steps</dt><dd>" + std::to_string(header.steps) + ", " +
         std::to_string(header.failed_steps) + " failed</dd></dl>";
  if (header.first_failed != 0) {
    const std::string number = std::to_string(header.first_failed);
    out += "<p><a id=\"first-failed\" href=\"#step-" + number + "\">First failed step: " + number +
           ", ";
    AppendEscaped(out, header.first_failed_where);
    out += "</a></p>";
  }
  if (header.limited_from_step != 0) {
    // Shifting by 20 turns bytes into units of 1048576: 52428800 becomes 50.
    out += "<p class=\"limit\">The report reached " + std::to_string(header.byte_limit >> 20) +
           " MB at step " + std::to_string(header.limited_from_step) +
           ": from there on, pictures and markup only at errors.</p>";
  }
  if (header.skipped_looks != 0) {
    out += "<p class=\"limit\">" + std::to_string(header.skipped_looks) +
           (header.skipped_looks == 1 ? " call went" : " calls went") +
           " without a look at the page, to keep the looking within a sixth of the run's time.</p>";
  }
  out +=
      "</header>\n<nav id=\"tools\"><label><input type=\"checkbox\" id=\"only-failed\"> Failed "
      "steps only</label> <span class=\"keys\"><kbd>j</kbd>/<kbd>k</kbd> or "
      "<kbd>\xE2\x86\x93</kbd>/<kbd>\xE2\x86\x91</kbd>: next and previous step</span></nav>\n"
      "<main id=\"steps\">\n";
  for (const std::string* step : steps) out += *step;
  out += "</main>\n<script>";
  // Placed after the steps, so their elements exist when the script runs. It goes in unescaped and
  // must not contain a closing script tag.
  out += kReportScript;
  out += "</script>\n</body></html>\n";
  return out;
}

}  // namespace larkspur_report

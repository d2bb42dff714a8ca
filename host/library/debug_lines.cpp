// The debug lines the plug-in's platform layer wrote, as the host's debugger sees them: the
// larkspur program shows the line a failed call wrote as that call's reason. The Chromium
// engine writes from its own threads too, so the lines are kept under a lock.
#include <deque>
#include <mutex>

#include "host/library/host_side.h"

namespace fmx_host {
namespace {

// Enough for the lines of one call and the calls it makes; older lines are only in the log.
constexpr size_t kKeptLines = 64;

struct Lines {
  std::mutex lock;
  std::deque<std::string> kept;
  uint64_t written = 0;  // lines written since the library was loaded
};

Lines& All() {
  static Lines lines;
  return lines;
}

}  // namespace

FMX_API uint64_t DebugLineCount() {
  Lines& lines = All();
  std::lock_guard<std::mutex> hold(lines.lock);
  return lines.written;
}

FMX_API std::vector<std::string> DebugLinesSince(uint64_t mark) {
  Lines& lines = All();
  std::lock_guard<std::mutex> hold(lines.lock);
  const uint64_t first_kept = lines.written - lines.kept.size();
  std::vector<std::string> since;
  for (uint64_t n = mark < first_kept ? first_kept : mark; n < lines.written; ++n)
    since.push_back(lines.kept[n - first_kept]);
  return since;
}

FMX_API std::string CallReason(std::string_view function_name, uint64_t mark) {
  std::vector<std::string> lines = DebugLinesSince(mark);
  const std::string own = std::string(function_name) + ": ";
  // The function's own last line; else the last line written while it ran (the engine's own
  // "the browser could not be started ..."), which names its writer itself.
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    if (line->compare(0, own.size(), own) == 0) return line->substr(own.size());
  }
  return lines.empty() ? std::string() : lines.back();
}

FMX_API std::string CallNotice(std::string_view function_name, uint64_t mark) {
  const std::string own = std::string(function_name) + ": notice: ";
  std::vector<std::string> lines = DebugLinesSince(mark);
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    if (line->compare(0, own.size(), own) == 0) return line->substr(function_name.size() + 2);
  }
  return {};
}

}  // namespace fmx_host

extern "C" void LarkspurHost_DebugLine(const char* text) {
  if (text == nullptr) return;
  std::string_view rest(text);
  fmx_host::Lines& lines = fmx_host::All();
  std::lock_guard<std::mutex> hold(lines.lock);
  // One entry a line, without its line end.
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) {
      lines.kept.emplace_back(line);
      ++lines.written;
      if (lines.kept.size() > fmx_host::kKeptLines) lines.kept.pop_front();
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
}

#include "platform/system/transfer_progress.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace transfer_progress {
namespace {

constexpr auto kQuietFor = std::chrono::seconds(1);  // shorter transfers show nothing
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);

Listener* chosen = nullptr;

// The address as the line shows it: no user name or password, and not longer than a line has
// room for.
std::string Shown(const std::string& url) {
  std::string shown = url;
  const size_t scheme_end = shown.find("://");
  if (scheme_end != std::string::npos) {
    const size_t host_start = scheme_end + 3;
    const size_t host_end = shown.find_first_of("/?#", host_start);
    const size_t at = shown.rfind('@', host_end == std::string::npos ? shown.size() : host_end);
    if (at != std::string::npos && at >= host_start) shown.erase(host_start, at + 1 - host_start);
  }
  constexpr size_t kLongest = 60;
  if (shown.size() > kLongest) shown = shown.substr(0, kLongest - 3) + "...";
  return shown;
}

Listener* TerminalLine() {
  if (isatty(STDERR_FILENO) == 0) return nullptr;
  static ProgressLine line(std::cerr, [] { return std::chrono::steady_clock::now(); });
  return &line;
}

}  // namespace

Listener* Current() { return chosen != nullptr ? chosen : TerminalLine(); }

void SetListener(Listener* listener) { chosen = listener; }

Transfer::Transfer(Kind kind, const std::string& url) : listener_(Current()) {
  if (listener_ != nullptr) listener_->Begin(kind, url);
}

// The line is only shown: a listener that fails (out of memory while it draws) ends nothing.
// Its End runs in a destructor and its Update inside libcurl, which no exception may leave.
Transfer::~Transfer() {
  if (listener_ == nullptr) return;
  try {
    listener_->End(succeeded_);
  } catch (...) {
  }
}

void Transfer::Update(uint64_t bytes, uint64_t total) noexcept {
  if (listener_ == nullptr) return;
  try {
    listener_->Update(bytes, total);
  } catch (...) {
  }
}

int Transfer::CurlProgress(void* transfer, int64_t download_total, int64_t download_now,
                           int64_t /*upload_total*/, int64_t /*upload_now*/) noexcept {
  if (transfer == nullptr) return 0;
  static_cast<Transfer*>(transfer)->Update(download_now > 0 ? uint64_t(download_now) : 0,
                                           download_total > 0 ? uint64_t(download_total) : 0);
  return 0;
}

ProgressLine::ProgressLine(std::ostream& out, Clock clock) : out_(out), clock_(std::move(clock)) {}

void ProgressLine::Begin(Kind kind, const std::string& url) {
  kind_ = kind;
  url_ = Shown(url);
  started_ = clock_();
  bytes_ = 0;
  total_ = 0;
  shown_ = false;
}

void ProgressLine::Update(uint64_t bytes, uint64_t total) {
  bytes_ = bytes;
  total_ = total;
  const auto now = clock_();
  // Nothing for a quick transfer, and no redrawing faster than the eye reads.
  if (now - started_ < kQuietFor) return;
  if (shown_ && now - drawn_ < kRedrawEvery) return;
  Draw(now);
}

void ProgressLine::End(bool succeeded) {
  if (!shown_) return;
  // The last count, unless the line shows it already.
  if (bytes_ != drawn_bytes_) Draw(clock_());
  out_ << (succeeded ? "\n" : ", failed\n") << std::flush;
  shown_ = false;
}

void ProgressLine::Draw(std::chrono::steady_clock::time_point now) {
  const double seconds = std::chrono::duration<double>(now - started_).count();
  std::string line = kind_ == Kind::kDownload ? "downloading " : "loading ";
  line += url_ + ": " + Bytes(bytes_);
  if (total_ > 0) {
    line += " of " + Bytes(total_);
    line += " (" + std::to_string(bytes_ >= total_ ? 100 : bytes_ * 100 / total_) + "%)";
  }
  if (seconds > 0) line += ", " + Bytes(static_cast<uint64_t>(double(bytes_) / seconds)) + "/s";
  // Back to the start of the line, the new text, the rest of the old one cleared.
  out_ << '\r' << line << "\x1b[K" << std::flush;
  drawn_ = now;
  drawn_bytes_ = bytes_;
  shown_ = true;
}

std::string Bytes(uint64_t count) {
  if (count < 1024) return std::to_string(count) + " B";
  static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
  double value = double(count) / 1024;
  size_t unit = 0;
  while (value >= 1024 && unit + 1 < sizeof kUnits / sizeof kUnits[0]) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
  return text;
}

}  // namespace transfer_progress

// Progress of the transfers the platform runs for the plug-in (a URL download, a page load),
// as the code that runs them reports it: one Transfer for each, told how many bytes came so far.
//
// By default the progress goes to a ProgressLine on standard error when it is a terminal
// (nothing otherwise); a host or a test may set a listener of its own.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

namespace transfer_progress {

enum class Kind { kDownload, kPageLoad };

class Listener {
 public:
  virtual ~Listener() = default;
  // One transfer at a time: Begin, any number of Update, End.
  virtual void Begin(Kind kind, const std::string& url) = 0;
  // `total` is 0 while it is not known.
  virtual void Update(uint64_t bytes, uint64_t total) = 0;
  virtual void End(bool succeeded) = 0;
};

// The listener transfers report to now: the one set, else the terminal line when standard error
// is a terminal, else null.
Listener* Current();
// Sets the listener (null: back to the default). For tests and hosts.
void SetListener(Listener* listener);

// One transfer, for the code that runs it: Begin on construction, End on destruction (a
// transfer that never said it succeeded ended in failure).
class Transfer {
 public:
  Transfer(Kind kind, const std::string& url);
  ~Transfer();
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // A listener's failure stays here (Update, End): the progress is only shown.
  void Update(uint64_t bytes, uint64_t total) noexcept;
  void Succeeded() { succeeded_ = true; }

  // libcurl's CURLOPT_XFERINFOFUNCTION with this Transfer as its CURLOPT_XFERINFODATA (the
  // integers are curl_off_t, a signed 64-bit count). Never stops the transfer, never throws.
  static int CurlProgress(void* transfer, int64_t download_total, int64_t download_now,
                          int64_t upload_total, int64_t upload_now) noexcept;

 private:
  Listener* listener_;
  bool succeeded_ = false;
};

// The line on a terminal: shown once a transfer has run for a second, redrawn at most ten times
// a second, with the bytes so far, the total when known and the rate; ended with a line break
// (a transfer shorter than a second shows nothing).
//   downloading http://127.0.0.1:8080/big.bin: 12.5 MiB of 40.0 MiB (31%), 4.1 MiB/s
class ProgressLine final : public Listener {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // Writes to `out`, reading the time from `clock`.
  ProgressLine(std::ostream& out, Clock clock);

  void Begin(Kind kind, const std::string& url) override;
  void Update(uint64_t bytes, uint64_t total) override;
  void End(bool succeeded) override;

 private:
  void Draw(std::chrono::steady_clock::time_point now);

  std::ostream& out_;
  Clock clock_;
  Kind kind_ = Kind::kDownload;
  std::string url_;
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::time_point drawn_;
  uint64_t bytes_ = 0;
  uint64_t total_ = 0;
  uint64_t drawn_bytes_ = 0;
  bool shown_ = false;
};

// "512 B", "12.0 KiB", "3.5 MiB", "1.2 GiB"
std::string Bytes(uint64_t count);

}  // namespace transfer_progress

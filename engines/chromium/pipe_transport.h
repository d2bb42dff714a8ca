// The DevTools transport of a browser started with --remote-debugging-pipe: messages go out on
// one pipe and come back on another, each ended by a NUL byte.
#pragma once

#include <string>

#include "engines/chromium/transport.h"

namespace engines::chromium {

class PipeTransport final : public Transport {
 public:
  // Takes ownership of both descriptors: `to_browser` is written, `from_browser` read.
  PipeTransport(int to_browser, int from_browser);
  ~PipeTransport() override;
  PipeTransport(const PipeTransport&) = delete;
  PipeTransport& operator=(const PipeTransport&) = delete;

  TransportStatus Send(std::string_view message, Deadline deadline) override;
  TransportStatus Receive(Deadline deadline, std::string* message) override;

 private:
  // Reads what is there (waiting until `deadline` for the first byte) onto the buffer.
  TransportStatus ReadMore(Deadline deadline);
  void Close();

  int to_browser_;
  int from_browser_;
  std::string buffer_;  // bytes read and not yet handed out, from `start_` on
  size_t start_ = 0;    // where the next message begins
  size_t scanned_ = 0;  // bytes from start_ known to hold no NUL
  bool closed_ = false;
};

}  // namespace engines::chromium

// One connection to a browser's DevTools endpoint, carrying whole JSON messages both ways. Two
// siblings implement it: the debugging pipe of a browser the engine started (pipe_transport.h)
// and a WebSocket to a browser that was already running (websocket_transport.h); tests use a
// scripted stub.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace engines::chromium {

using Clock = std::chrono::steady_clock;
using Deadline = Clock::time_point;

enum class TransportStatus {
  kOk,
  kTimeout,  // nothing whole arrived (or could be sent) before the deadline
  kClosed,   // the other end is gone; every later call answers kClosed too
};

class Transport {
 public:
  virtual ~Transport() = default;

  // Sends one message (without its framing), waiting until `deadline` at most.
  virtual TransportStatus Send(std::string_view message, Deadline deadline) = 0;

  // The next whole message into `message`, waiting until `deadline` at most; a deadline already
  // past takes only what has arrived.
  virtual TransportStatus Receive(Deadline deadline, std::string* message) = 0;
};

}  // namespace engines::chromium

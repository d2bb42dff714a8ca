// A scripted transport for the client's and the engine's tests: messages the test queues are
// received in order, every sent message is recorded and shown to a responder that may queue
// replies (in any order), and the connection can be cut at any point. A receive with nothing
// queued answers kTimeout at once.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engines/chromium/json_text.h"
#include "engines/chromium/transport.h"

namespace engines::chromium {

struct StubScript {
  std::deque<std::string> incoming;
  std::vector<Json> sent;
  // Runs for every sent message, after it is recorded.
  std::function<void(const Json& message, StubScript& script)> on_send;
  bool closed = false;

  void Queue(const Json& message) { incoming.push_back(SerializeMessage(message)); }
};

class StubTransport final : public Transport {
 public:
  explicit StubTransport(std::shared_ptr<StubScript> script) : script_(std::move(script)) {}

  TransportStatus Send(std::string_view message, Deadline) override {
    if (script_->closed) return TransportStatus::kClosed;
    std::optional<Json> parsed = ParseMessage(message);
    script_->sent.push_back(parsed ? *parsed : Json());
    if (script_->on_send) script_->on_send(script_->sent.back(), *script_);
    return TransportStatus::kOk;
  }

  TransportStatus Receive(Deadline, std::string* message) override {
    if (!script_->incoming.empty()) {
      *message = std::move(script_->incoming.front());
      script_->incoming.pop_front();
      return TransportStatus::kOk;
    }
    return script_->closed ? TransportStatus::kClosed : TransportStatus::kTimeout;
  }

 private:
  std::shared_ptr<StubScript> script_;
};

}  // namespace engines::chromium

// A DevTools protocol client over one transport: it numbers the commands, keeps the map from
// command id to the reply awaited, hands each event to one handler as it arrives, and routes
// both through flattened target sessions (a session id on each message). Waiting is bounded by
// a timeout given with each call, and every outcome is a value (CallResult), never an exception.
//
// One thread. Messages are read only while a call waits, in WaitUntil or in Pump; the event
// handler runs then, and may Post commands but not wait for one.
// https://chromedevtools.github.io/devtools-protocol/
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engines/chromium/json_text.h"
#include "engines/chromium/transport.h"

namespace engines::chromium {

struct Event {
  std::string method;      // "Page.loadEventFired"
  Json params;             // an object (empty when the message had none)
  std::string session_id;  // "" for the browser's own session
};

enum class CallStatus {
  kOk,
  kError,         // the browser answered with an error (code and message)
  kTimeout,       // no reply before the timeout; a reply that comes later is dropped
  kDisconnected,  // the connection is gone (or the session detached) before the reply
};

struct CallResult {
  CallStatus status = CallStatus::kDisconnected;
  Json result;  // the reply's result object when kOk
  int64_t error_code = 0;
  std::string error_message;

  bool ok() const { return status == CallStatus::kOk; }
};

class DevToolsClient {
 public:
  using EventHandler = std::function<void(const Event&)>;
  using ReplyHandler = std::function<void(const CallResult&)>;

  explicit DevToolsClient(std::unique_ptr<Transport> transport);
  DevToolsClient(const DevToolsClient&) = delete;
  DevToolsClient& operator=(const DevToolsClient&) = delete;

  // Receives every event, in the order the browser sent them.
  void SetEventHandler(EventHandler handler) { event_handler_ = std::move(handler); }
  // Runs once, when the connection is found gone.
  void SetDisconnectHandler(std::function<void()> handler) {
    disconnect_handler_ = std::move(handler);
  }

  // Sends `method` on `session` ("" = the browser) and waits for its reply for `timeout` at most.
  CallResult Call(std::string_view method, Json params, std::string_view session,
                  std::chrono::milliseconds timeout);

  // Sends without waiting. `on_reply` (may be empty) runs when the reply is read, or with
  // kDisconnected when none can come. False when the command could not be sent.
  bool Post(std::string_view method, Json params, std::string_view session,
            ReplyHandler on_reply = {});

  // Reads and handles what has arrived, without waiting. False once disconnected.
  bool Pump();

  // Reads and handles messages until `done()` holds (true) or `deadline` passes (false).
  bool WaitUntil(const std::function<bool()>& done, Deadline deadline);

  // Answers the commands still waiting on `session` with kDisconnected: the target is gone.
  void AbandonSession(std::string_view session);

  // While a wait lasts, `alive` is asked every 100 ms whether the other end still lives (a
  // browser whose helpers keep the pipe open after it died); false ends the connection.
  void SetLivenessCheck(std::function<bool()> alive) { alive_ = std::move(alive); }
  // Ends the connection: every waiting command answers kDisconnected.
  void Close() { Disconnect(); }

  // While LARKSPUR_CHROMIUM_TRACE writes the messages to the debug sink, `utf8` (a value a
  // script typed into a page) is written as <withheld> wherever a message holds it. Without the
  // trace this does nothing and keeps nothing.
  void Withhold(std::string_view utf8);

  bool connected() const { return connected_; }
  // Commands sent whose reply has not been read (abandoned ones included).
  size_t pending_count() const { return pending_.size(); }

 private:
  struct Pending {
    std::string method;  // named when its reply is malformed
    std::string session;
    bool awaited = false;  // a Call waits for it: the reply goes into `reply`
    bool arrived = false;
    CallResult reply;
    ReplyHandler on_reply;
  };

  int64_t Send(std::string_view method, Json params, std::string_view session, Deadline deadline);
  void Handle(const std::string& text);
  void Complete(int64_t id, CallResult result);
  void Disconnect();
  void Trace(const char* direction, std::string_view text) const;

  std::unique_ptr<Transport> transport_;
  EventHandler event_handler_;
  std::function<void()> disconnect_handler_;
  std::function<bool()> alive_;
  std::unordered_map<int64_t, Pending> pending_;
  int64_t next_id_ = 1;
  bool connected_ = true;
  std::string incoming_;
  std::vector<std::string> withheld_;  // as they appear inside a message's JSON strings
};

}  // namespace engines::chromium

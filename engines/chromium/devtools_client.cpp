/*
 * Matches DevTools replies to the commands that asked for them, reading the transport on the
 * caller's own thread. Send numbers a command and files a Pending entry under that id; WaitUntil
 * receives messages, and Handle passes events to the event handler and replies to Complete.
 * Complete either stores the reply for a waiting Call, or erases the entry and runs its handler.
 * Disconnect and AbandonSession answer outstanding entries through Complete too, so a lost
 * connection follows the path of an ordinary reply.
 */
#include "engines/chromium/devtools_client.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engines/chromium/protocol_fields.h"
#include "platform/system/settings.h"
#include "platform/system/win32.h"

namespace engines::chromium {
namespace {

// How long a message may take to go out: the pipe is only full when the browser stopped reading.
constexpr std::chrono::seconds kSendLimit{30};

CallResult Disconnected() { return CallResult{CallStatus::kDisconnected, {}, 0, {}}; }

// LARKSPUR_CHROMIUM_TRACE=1 writes every message (cut at 300 characters) to the debug sink.
bool Tracing() {
  // Read once, at the first use; a later change of the setting has no effect on this process.
  static const bool tracing = settings::Text(settings::kChromiumTrace) == "1";
  return tracing;
}

// Every occurrence of `secret` in `text` written as <withheld>.
void Mask(std::string& text, const std::string& secret) {
  // The search resumes behind the replacement, so a secret such as "held", which occurs in
  // <withheld> itself, is not replaced without end. The secret must not be empty; Withhold turns
  // empty texts away.
  for (size_t at = text.find(secret); at != std::string::npos;
       at = text.find(secret, at + sizeof("<withheld>") - 1))
    text.replace(at, secret.size(), "<withheld>");
}

}  // namespace

void DevToolsClient::Withhold(std::string_view utf8) {
  if (!Tracing() || utf8.empty()) return;
  // The text as the serializer writes it inside a JSON string, without the quotes.
  std::string quoted = SerializeMessage(Json(std::string(utf8)));
  // Without its quotes the escaped form remains: a"b is kept as a\"b, just as it stands inside a
  // message.
  std::string inside = quoted.size() >= 2 ? quoted.substr(1, quoted.size() - 2) : quoted;
  if (std::find(withheld_.begin(), withheld_.end(), inside) == withheld_.end())
    withheld_.push_back(std::move(inside));
}

void DevToolsClient::Trace(const char* direction, std::string_view text) const {
  static const Clock::time_point start = Clock::now();
  const auto ms =
      std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count() / 1000.0;
  std::string line = "Larkspur: chromium " + std::to_string(ms) + " ";
  line += direction;
  line += ' ';
  std::string shown(text);
  // Masking has to precede the cut to 300 characters, or a secret lying across the cut would no
  // longer match and its first part would show.
  for (const std::string& secret : withheld_) Mask(shown, secret);
  line.append(std::string_view(shown).substr(0, 300));
  line += '\n';
  OutputDebugStringA(line.c_str());
}

DevToolsClient::DevToolsClient(std::unique_ptr<Transport> transport)
    : transport_(std::move(transport)) {}

// Returns the command's id, 0 when the connection is gone, or -1 when the transport timed out; ids
// start at 1, so neither can be mistaken for one. The Pending entry is filed only after a
// successful send, so a failed command leaves nothing behind.
int64_t DevToolsClient::Send(std::string_view method, Json params, std::string_view session,
                             Deadline deadline) {
  if (!connected_) return 0;
  const int64_t id = next_id_++;
  Json message = {{"id", id}, {"method", method}, {"params", std::move(params)}};
  if (!session.empty()) message["sessionId"] = session;
  const std::string text = SerializeMessage(message);
  if (Tracing()) {
    // Keys carry what a script types a character at a time: only the command shows.
    const bool typing = method == "Input.dispatchKeyEvent" || method == "Input.insertText";
    Trace(">", typing ? R"({"id":)" + std::to_string(id) + R"(,"method":")" + std::string(method) +
                            R"(","params":"<withheld>"})"
                      : text);
  }
  const TransportStatus sent = transport_->Send(text, deadline);
  if (sent == TransportStatus::kClosed) {
    Disconnect();
    return 0;
  }
  if (sent == TransportStatus::kTimeout) return -1;
  Pending& pending = pending_[id];
  pending.method = method;
  pending.session = session;
  return id;
}

CallResult DevToolsClient::Call(std::string_view method, Json params, std::string_view session,
                                std::chrono::milliseconds timeout) {
  // One deadline covers sending and waiting: of a 1 s timeout, 300 ms spent sending leave 700 ms
  // for the reply.
  const Deadline deadline = Clock::now() + timeout;
  const int64_t id = Send(method, std::move(params), session, deadline);
  if (id == 0) return Disconnected();
  if (id < 0) return CallResult{CallStatus::kTimeout, {}, 0, {}};
  // Set before any message is read, so that Complete keeps the reply in the entry instead of
  // erasing it.
  pending_[id].awaited = true;
  const bool arrived = WaitUntil(
      [&] {
        auto it = pending_.find(id);
        return it == pending_.end() || it->second.arrived;
      },
      deadline);
  // Looked up only after the wait, because handlers that ran meanwhile may have Posted, and an
  // insertion can invalidate iterators of the map.
  auto it = pending_.find(id);
  if (it == pending_.end()) return Disconnected();
  if (!arrived) {
    // The reply may still come; it is then dropped.
    it->second.awaited = false;
    return CallResult{CallStatus::kTimeout, {}, 0, {}};
  }
  CallResult reply = std::move(it->second.reply);
  pending_.erase(it);
  return reply;
}

bool DevToolsClient::Post(std::string_view method, Json params, std::string_view session,
                          ReplyHandler on_reply) {
  const int64_t id = Send(method, std::move(params), session, Clock::now() + kSendLimit);
  // A failed send, timed out or disconnected, reaches the handler as kDisconnected before Post
  // returns, so callers must expect it to run inside this call.
  if (id <= 0) {
    if (on_reply) on_reply(Disconnected());
    return false;
  }
  pending_[id].on_reply = std::move(on_reply);
  return true;
}

bool DevToolsClient::Pump() {
  // A condition that never holds, with a deadline of now, handles what is ready and stops at the
  // first receive that times out.
  WaitUntil([] { return false; }, Clock::now());
  return connected_;
}

bool DevToolsClient::WaitUntil(const std::function<bool()>& done, Deadline deadline) {
  constexpr auto kLivenessInterval = std::chrono::milliseconds(100);
  while (!done()) {
    if (!connected_) return false;
    // With a liveness check set, a 250 ms wait is cut into steps ending near 100, 200 and 250 ms;
    // without one, a single receive may last until the deadline.
    const Deadline step = alive_ ? std::min(deadline, Clock::now() + kLivenessInterval) : deadline;
    const TransportStatus status = transport_->Receive(step, &incoming_);
    if (status == TransportStatus::kTimeout) {
      if (alive_ && !alive_()) {
        Disconnect();
        // Asked again because Disconnect has just answered the pending commands, which may be what
        // the caller waits for.
        return done();
      }
      if (step < deadline) continue;
      return done();
    }
    if (status == TransportStatus::kClosed) {
      Disconnect();
      return done();
    }
    Handle(incoming_);
  }
  return true;
}

void DevToolsClient::Handle(const std::string& text) {
  if (Tracing()) Trace("<", text);
  std::optional<Json> parsed = ParseMessage(text);
  if (!parsed || !parsed->is_object()) {
    OutputDebugStringA(
        "Larkspur: chromium: a DevTools message that is no JSON object was dropped\n");
    return;
  }
  Json& message = *parsed;
  auto id = message.find("id");
  // An integer id marks a reply; anything else is treated as an event.
  if (id != message.end() && id->is_number_integer()) {
    CallResult result;
    auto error = message.find("error");
    if (error != message.end() && error->is_object()) {
      result.status = CallStatus::kError;
      result.error_code = Integer(*error, "code").value_or(0);
      result.error_message = Text(*error, "message");
    } else {
      result.status = CallStatus::kOk;
      auto found = message.find("result");
      result.result = found != message.end() ? std::move(*found) : Json::object();
    }
    if (result.ok() && !result.result.is_object()) {
      // Every reply the engine reads is an object: anything else fails the call it answers.
      auto pending = pending_.find(id->get<int64_t>());
      const std::string method = pending != pending_.end() ? pending->second.method : "a command";
      result = CallResult{CallStatus::kError, Json::object(), 0,
                          "the browser's answer to " + method + " is no object"};
      Malformed(method, "result");
    }
    Complete(id->get<int64_t>(), std::move(result));
    return;
  }
  auto method = message.find("method");
  if (method == message.end() || !method->is_string() || !event_handler_) return;
  Event event;
  event.method = method->get<std::string>();
  auto params = message.find("params");
  event.params =
      params != message.end() && params->is_object() ? std::move(*params) : Json::object();
  auto session = message.find("sessionId");
  if (session != message.end() && session->is_string())
    event.session_id = session->get<std::string>();
  event_handler_(event);
}

void DevToolsClient::Complete(int64_t id, CallResult result) {
  auto it = pending_.find(id);
  if (it == pending_.end()) return;  // not ours, or answered already
  if (it->second.awaited) {
    it->second.arrived = true;
    it->second.reply = std::move(result);
    return;
  }
  // The entry is erased before its handler runs, so the handler may Post into the same map. A Call
  // that timed out left no handler, and its late reply just removes the entry.
  ReplyHandler on_reply = std::move(it->second.on_reply);
  pending_.erase(it);
  if (on_reply) on_reply(result);
}

void DevToolsClient::AbandonSession(std::string_view session) {
  // Ids are gathered first because Complete erases entries and runs handlers that may add some,
  // either of which would upset a loop over the map.
  std::vector<int64_t> ids;
  for (const auto& [id, pending] : pending_)
    if (pending.session == session) ids.push_back(id);
  for (int64_t id : ids) Complete(id, Disconnected());
}

void DevToolsClient::Disconnect() {
  if (!connected_) return;
  // Cleared before the handlers run: a Post from one of them is then refused at once, and a nested
  // Disconnect returns early.
  connected_ = false;
  std::vector<int64_t> ids;
  for (const auto& entry : pending_) ids.push_back(entry.first);
  for (int64_t id : ids) Complete(id, Disconnected());
  if (disconnect_handler_) disconnect_handler_();
}

}  // namespace engines::chromium

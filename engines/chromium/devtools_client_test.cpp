/*
 * Tests the client against a scripted transport, with no browser behind it. The test and the
 * transport share one StubScript: a test sets on_send to queue replies and events as a command
 * goes out, then looks at what was sent and what came back. The fixture's event handler gathers
 * events in events_ in the order they were handled.
 */
#include "engines/chromium/devtools_client.h"

#include <gtest/gtest.h>

#include "engines/chromium/stub_transport.h"

namespace engines::chromium {
namespace {

using namespace std::chrono_literals;

class DevToolsClientTest : public ::testing::Test {
 protected:
  DevToolsClientTest()
      : script_(std::make_shared<StubScript>()), client_(std::make_unique<StubTransport>(script_)) {
    client_.SetEventHandler([this](const Event& event) { events_.push_back(event); });
  }

  // Must stay declared before client_: members are initialised in declaration order, and the
  // client's transport is built from this script.
  std::shared_ptr<StubScript> script_;
  DevToolsClient client_;
  std::vector<Event> events_;
};

TEST_F(DevToolsClientTest, RepliesOutOfOrderReachTheirOwnCommands) {
  // The first command's reply comes only after the second one's, with an event in between.
  int64_t first_id = 0;
  std::optional<CallResult> posted;
  // The first command gets no answer when sent; sending the second queues its own reply, an event
  // and then the first reply.
  script_->on_send = [&](const Json& message, StubScript& script) {
    if (message["method"] == "A.first") {
      first_id = message["id"];
      return;
    }
    script.Queue({{"id", message["id"]}, {"result", {{"which", "second"}}}});
    script.Queue({{"method", "Page.frameNavigated"}, {"params", {{"n", 1}}}, {"sessionId", "S1"}});
    script.Queue({{"id", first_id}, {"result", {{"which", "first"}}}});
  };
  ASSERT_TRUE(client_.Post("A.first", Json::object(), "S1",
                           [&](const CallResult& result) { posted = result; }));
  CallResult second = client_.Call("A.second", {{"x", 1}}, "", 1s);
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(second.result["which"], "second");
  // The Call returned as soon as its own reply was read, so the event and the first reply are
  // still queued for this Pump.
  client_.Pump();
  ASSERT_TRUE(posted && posted->ok());
  EXPECT_EQ(posted->result["which"], "first");
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0].method, "Page.frameNavigated");
  EXPECT_EQ(events_[0].session_id, "S1");
  EXPECT_EQ(script_->sent[0]["sessionId"], "S1");
  EXPECT_FALSE(script_->sent[1].contains("sessionId"));
  EXPECT_EQ(client_.pending_count(), 0u);
}

TEST_F(DevToolsClientTest, AnErrorReplyIsAStatusWithItsCodeAndMessage) {
  script_->on_send = [](const Json& message, StubScript& script) {
    script.Queue(
        {{"id", message["id"]}, {"error", {{"code", -32000}, {"message", "Cannot find context"}}}});
  };
  CallResult result = client_.Call("Runtime.evaluate", Json::object(), "S", 1s);
  EXPECT_EQ(result.status, CallStatus::kError);
  EXPECT_EQ(result.error_code, -32000);
  EXPECT_EQ(result.error_message, "Cannot find context");
  // An error reply fails its own command only; the connection stays up.
  EXPECT_TRUE(client_.connected());
}

TEST_F(DevToolsClientTest, ADisconnectMidCallAnswersEveryWaitingCommand) {
  bool disconnected = false;
  client_.SetDisconnectHandler([&] { disconnected = true; });
  std::optional<CallResult> posted;
  // Posted before on_send is set, so no reply is scripted and the command is still pending when
  // the connection closes.
  client_.Post("A.posted", Json::object(), "", [&](const CallResult& r) { posted = r; });
  script_->on_send = [](const Json&, StubScript& script) {
    script.Queue({{"method", "Inspector.detached"}, {"params", Json::object()}});
    script.closed = true;
  };
  CallResult result = client_.Call("A.call", Json::object(), "", 1s);
  EXPECT_EQ(result.status, CallStatus::kDisconnected);
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->status, CallStatus::kDisconnected);
  EXPECT_TRUE(disconnected);
  EXPECT_EQ(events_.size(), 1u);  // what arrived before the cut was still handled
  EXPECT_FALSE(client_.connected());
  // A call made after the cut is refused in Send and so leaves no pending entry, as the count
  // below confirms.
  EXPECT_EQ(client_.Call("A.later", Json::object(), "", 1s).status, CallStatus::kDisconnected);
  EXPECT_EQ(client_.pending_count(), 0u);
}

TEST_F(DevToolsClientTest, ATimeoutIsAStatusAndTheLateReplyIsDropped) {
  // With 0 ms and nothing queued the wait gives up at once, but the command's entry stays, no
  // longer awaited.
  CallResult result = client_.Call("Runtime.evaluate", Json::object(), "S", 0ms);
  EXPECT_EQ(result.status, CallStatus::kTimeout);
  const int64_t late_id = script_->sent.back()["id"];
  // Queued ahead of the next command's reply, so the next Call has to read past it; "late" being
  // false below proves that it took its own.
  script_->Queue({{"id", late_id}, {"result", {{"late", true}}}});
  script_->on_send = [](const Json& message, StubScript& script) {
    script.Queue({{"id", message["id"]}, {"result", {{"late", false}}}});
  };
  CallResult next = client_.Call("Runtime.evaluate", Json::object(), "S", 1s);
  ASSERT_TRUE(next.ok());
  EXPECT_EQ(next.result["late"], false);
  // Zero shows that the late reply also removed the entry of the command that had timed out.
  EXPECT_EQ(client_.pending_count(), 0u);
  EXPECT_TRUE(client_.connected());
}

TEST_F(DevToolsClientTest, AnEventStormBeforeTheReplyIsHandledInOrder) {
  // All 50000 events are queued ahead of the reply, so a single Call must handle every one; the
  // last carries index 49999.
  constexpr int kEvents = 50000;
  script_->on_send = [](const Json& message, StubScript& script) {
    for (int i = 0; i < kEvents; ++i)
      script.Queue({{"method", "Runtime.consoleAPICalled"}, {"params", {{"i", i}}}});
    script.Queue({{"id", message["id"]}, {"result", Json::object()}});
  };
  EXPECT_TRUE(client_.Call("Page.navigate", Json::object(), "S", 1s).ok());
  ASSERT_EQ(events_.size(), static_cast<size_t>(kEvents));
  EXPECT_EQ(events_.back().params["i"], kEvents - 1);
  EXPECT_TRUE(script_->incoming.empty());
}

TEST_F(DevToolsClientTest, MessagesWithLoneSurrogatesAndBrokenMessagesDoNotStopTheClient) {
  script_->on_send = [](const Json& message, StubScript& script) {
    // These go in as raw text because "{not json" could not be built as a Json value.
    script.incoming.push_back(R"({"method":"Runtime.consoleAPICalled","params":{"t":"\ud800"}})");
    script.incoming.push_back("{not json");
    script.incoming.push_back(R"({"id":)" + message["id"].dump() +
                              R"(,"result":{"result":{"value":"x\udc00y"}}})");
  };
  CallResult result = client_.Call("Runtime.evaluate", Json::object(), "S", 1s);
  ASSERT_TRUE(result.ok());
  // Compared as UTF-16 to show that the lone surrogate DC00 came through unreplaced.
  EXPECT_EQ(Utf16FromWtf8(result.result["result"]["value"].get<std::string>()), u"x\xDC00y");
  // Only the console event counts: the broken message was dropped without reaching the handler or
  // ending the wait.
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(Utf16FromWtf8(events_[0].params["t"].get<std::string>()), u"\xD800");
}

TEST_F(DevToolsClientTest, ADetachedSessionAnswersItsWaitingCommands) {
  std::optional<CallResult> on_gone;
  std::optional<CallResult> on_other;
  client_.Post("A.x", Json::object(), "GONE", [&](const CallResult& r) { on_gone = r; });
  client_.Post("A.y", Json::object(), "OTHER", [&](const CallResult& r) { on_other = r; });
  client_.AbandonSession("GONE");
  ASSERT_TRUE(on_gone);
  EXPECT_EQ(on_gone->status, CallStatus::kDisconnected);
  EXPECT_FALSE(on_other);
  // The command on OTHER remains; the one on GONE was erased as it was answered.
  EXPECT_EQ(client_.pending_count(), 1u);
  EXPECT_TRUE(client_.connected());
}

}  // namespace
}  // namespace engines::chromium

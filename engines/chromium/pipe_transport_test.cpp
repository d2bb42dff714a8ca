/*
 * Runs PipeTransport over two real pipes whose far ends the test holds, so that bytes can be cut
 * and ends closed at chosen points. One test covers splitting the incoming stream at NULs, the
 * other the framing of what is sent and the state after the incoming pipe ends. A deadline of the
 * present time still delivers bytes already in the pipe, because the transport tries a read before
 * it looks at the clock.
 */
#include "engines/chromium/pipe_transport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

namespace engines::chromium {
namespace {

// A transport whose browser side is this test: `to_transport` feeds what it receives, and what
// it sends comes out of `from_transport`.
struct PipePair {
  PipePair() {
    int in[2], out[2];
    EXPECT_EQ(::pipe(in), 0);
    EXPECT_EQ(::pipe(out), 0);
    to_transport = in[1];
    from_transport = out[0];
    transport = std::make_unique<PipeTransport>(out[1], in[0]);
  }
  // The transport closes in[0] and out[1] itself; -1 marks an end that a test has closed already.
  ~PipePair() {
    if (to_transport >= 0) ::close(to_transport);
    ::close(from_transport);
  }
  void Feed(std::string_view bytes) {
    ASSERT_EQ(::write(to_transport, bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
  }

  int to_transport = -1;
  int from_transport = -1;
  std::unique_ptr<PipeTransport> transport;
};

TEST(PipeTransport, MessagesAreCutAtEachNulWhateverTheReadsAre) {
  PipePair pair;
  std::string message;
  const Deadline now = Clock::now();
  // The length is given because the literal holds a NUL: 8 bytes of message, the NUL, then 5 bytes
  // of the next one, which stay buffered across the timeout below.
  pair.Feed(std::string("{\"id\":1}\0{\"id\"", 14));
  ASSERT_EQ(pair.transport->Receive(now, &message), TransportStatus::kOk);
  EXPECT_EQ(message, "{\"id\":1}");
  EXPECT_EQ(pair.transport->Receive(now, &message), TransportStatus::kTimeout);
  pair.Feed(std::string(":2}\0\0", 5));
  ASSERT_EQ(pair.transport->Receive(now, &message), TransportStatus::kOk);
  EXPECT_EQ(message, "{\"id\":2}");
  ASSERT_EQ(pair.transport->Receive(now, &message), TransportStatus::kOk);
  EXPECT_EQ(message, "");

  // A message far larger than one read.
  const std::string big(300000, 'x');
  // These 300001 bytes exceed a pipe's usual capacity, so the write blocks until Receive drains it
  // and needs its own thread.
  std::thread writer([&] { pair.Feed(big + '\0'); });
  ASSERT_EQ(pair.transport->Receive(Clock::now() + std::chrono::seconds(10), &message),
            TransportStatus::kOk);
  writer.join();
  EXPECT_EQ(message, big);
}

TEST(PipeTransport, SentMessagesAreNulFramedAndAClosedEndIsReported) {
  PipePair pair;
  ASSERT_EQ(pair.transport->Send("{\"id\":7}", Clock::now()), TransportStatus::kOk);
  char bytes[16] = {};
  ASSERT_EQ(::read(pair.from_transport, bytes, sizeof bytes), 9);
  EXPECT_EQ(std::string(bytes, 9), std::string("{\"id\":7}\0", 9));

  pair.Feed(std::string("{\"last\":1}\0", 11));
  ::close(pair.to_transport);
  pair.to_transport = -1;
  std::string message;
  // What came before the end is still delivered.
  ASSERT_EQ(pair.transport->Receive(Clock::now(), &message), TransportStatus::kOk);
  EXPECT_EQ(message, "{\"last\":1}");
  EXPECT_EQ(pair.transport->Receive(Clock::now(), &message), TransportStatus::kClosed);
  // Reading the end of the incoming pipe closed both descriptors, so Send fails although the test
  // still holds its reading end.
  EXPECT_EQ(pair.transport->Send("{}", Clock::now()), TransportStatus::kClosed);
}

}  // namespace
}  // namespace engines::chromium

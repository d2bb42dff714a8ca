#include "engines/chromium/websocket_transport.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/beast/websocket.hpp>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <thread>
#include <vector>

namespace engines::chromium {
namespace {

namespace asio = boost::asio;
namespace websocket = boost::beast::websocket;
using tcp = asio::ip::tcp;

// One frame as it came off the wire, unmasked.
struct Frame {
  bool fin = false;
  int opcode = 0;
  bool masked = false;
  std::string payload;
};

// A loopback WebSocket server that reads the client's frames byte by byte off the socket (so a
// message cut into several frames shows) and answers each with its payload, as one text message.
class FrameRecorder {
 public:
  explicit FrameRecorder(size_t frames)
      : acceptor_(context_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
    thread_ = std::thread([this, frames] { Serve(frames); });
  }
  ~FrameRecorder() {
    if (thread_.joinable()) thread_.join();
  }

  std::string Address() const {
    return "ws://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()) + "/devtools";
  }
  // The client's own port, once the handshake is done.
  unsigned short ClientPort() { return client_port_.get_future().get(); }
  // Every frame, once the server has read as many as it was told to.
  std::vector<Frame> Frames() {
    thread_.join();
    return frames_;
  }

 private:
  void Serve(size_t count) {
    websocket::stream<tcp::socket> socket(acceptor_.accept());
    client_port_.set_value(socket.next_layer().remote_endpoint().port());
    socket.accept();
    socket.text(true);
    for (size_t i = 0; i < count; ++i) {
      Frame frame = ReadFrame(socket.next_layer());
      socket.write(asio::buffer(frame.payload));
      frames_.push_back(std::move(frame));
    }
  }

  static Frame ReadFrame(tcp::socket& socket) {
    uint8_t head[2];
    asio::read(socket, asio::buffer(head));
    Frame frame;
    frame.fin = head[0] & 0x80;
    frame.opcode = head[0] & 0x0f;
    frame.masked = head[1] & 0x80;
    uint64_t length = head[1] & 0x7f;
    if (length >= 126) {
      uint8_t extended[8];
      const size_t bytes = length == 126 ? 2 : 8;
      asio::read(socket, asio::buffer(extended, bytes));
      length = 0;
      for (size_t i = 0; i < bytes; ++i) length = length << 8 | extended[i];
    }
    uint8_t key[4] = {};
    if (frame.masked) asio::read(socket, asio::buffer(key));
    frame.payload.resize(length);
    asio::read(socket, asio::buffer(frame.payload));
    for (size_t i = 0; i < length; ++i) frame.payload[i] ^= key[i % 4];
    return frame;
  }

  asio::io_context context_;
  tcp::acceptor acceptor_;
  std::promise<unsigned short> client_port_;
  std::vector<Frame> frames_;
  std::thread thread_;
};

// TCP_NODELAY of this process's socket bound to 127.0.0.1:`port`; -1 when there is none.
int NoDelayOfLocalPort(unsigned short port) {
  DIR* fds = ::opendir("/proc/self/fd");
  if (fds == nullptr) return -1;
  int result = -1;
  while (dirent* entry = ::readdir(fds)) {
    const int fd = std::atoi(entry->d_name);
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (fd <= 2 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        address.sin_family != AF_INET || ntohs(address.sin_port) != port)
      continue;
    int value = 0;
    socklen_t value_size = sizeof value;
    if (::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &value, &value_size) == 0) result = value;
  }
  ::closedir(fds);
  return result;
}

Deadline Soon() { return Clock::now() + std::chrono::seconds(10); }

TEST(WebSocketTransport, SocketSendsWithoutNagleDelay) {
  FrameRecorder server(0);
  std::string error;
  std::unique_ptr<Transport> transport = ConnectWebSocket(server.Address(), Soon(), &error);
  ASSERT_NE(transport, nullptr) << error;
  EXPECT_EQ(NoDelayOfLocalPort(server.ClientPort()), 1);
}

// Each message leaves as one masked text frame whatever its size (the stream's default cut a
// 64 KB request into 16 frames of 4 KB), also after a larger one grew the write buffer, and the
// answer comes back whole.
TEST(WebSocketTransport, EachMessageLeavesAsOneFrame) {
  const std::vector<size_t> sizes = {12, 4096, 4097, 64 * 1024, 300, 1 << 20};
  FrameRecorder server(sizes.size());
  std::string error;
  std::unique_ptr<Transport> transport = ConnectWebSocket(server.Address(), Soon(), &error);
  ASSERT_NE(transport, nullptr) << error;
  std::vector<std::string> sent;
  for (size_t size : sizes) {
    std::string message(size, 'x');
    for (size_t i = 0; i < size; ++i) message[i] = static_cast<char>('a' + i * 7 % 26);
    ASSERT_EQ(transport->Send(message, Soon()), TransportStatus::kOk) << size;
    std::string answer;
    ASSERT_EQ(transport->Receive(Soon(), &answer), TransportStatus::kOk) << size;
    EXPECT_EQ(answer, message) << size;
    sent.push_back(std::move(message));
  }
  const std::vector<Frame> frames = server.Frames();
  ASSERT_EQ(frames.size(), sizes.size());
  for (size_t i = 0; i < frames.size(); ++i) {
    EXPECT_TRUE(frames[i].fin) << sizes[i];
    EXPECT_EQ(frames[i].opcode, 1) << sizes[i];
    EXPECT_TRUE(frames[i].masked) << sizes[i];
    EXPECT_EQ(frames[i].payload, sent[i]) << sizes[i];
  }
}

}  // namespace
}  // namespace engines::chromium

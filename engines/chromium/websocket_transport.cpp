#include "engines/chromium/websocket_transport.h"

#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <optional>

#include "engines/chromium/json_text.h"

namespace engines::chromium {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

constexpr size_t kLargestMessage = size_t{1} << 30;

// A client frame is masked in the stream's write buffer and leaves in pieces of its size (4 KB
// by default), so a request larger than that took several writes, and Nagle's algorithm held the
// last piece until the browser's delayed ACK (about 40 ms). The buffer grows to hold the largest
// request so far, up to this bound; a larger one still leaves as one frame, in pieces this size.
constexpr size_t kSmallestWriteBuffer = 4096;
constexpr size_t kLargestWriteBuffer = size_t{16} << 20;

struct Address {
  std::string host;
  std::string port;
  std::string path;  // from the first "/" on; "/" when there is none
};

// "scheme://host[:port][/path]", the host possibly a bracketed IPv6 literal.
std::optional<Address> ParseAddress(const std::string& text, const std::string& scheme,
                                    const char* default_port) {
  const std::string prefix = scheme + "://";
  if (text.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  const std::string rest = text.substr(prefix.size());
  const size_t slash = rest.find('/');
  const std::string authority = rest.substr(0, slash);
  Address address;
  address.path = slash == std::string::npos ? "/" : rest.substr(slash);
  size_t colon = std::string::npos;
  if (!authority.empty() && authority[0] == '[') {
    const size_t close = authority.find(']');
    if (close == std::string::npos) return std::nullopt;
    address.host = authority.substr(1, close - 1);
    if (close + 1 < authority.size() && authority[close + 1] == ':') colon = close + 1;
  } else {
    colon = authority.rfind(':');
    address.host = authority.substr(0, colon);
  }
  address.port = colon == std::string::npos ? default_port : authority.substr(colon + 1);
  if (address.host.empty() || address.port.empty()) return std::nullopt;
  return address;
}

// Runs the context's handlers until `done` holds or the deadline passes. A deadline already past
// still runs what is ready (run_one_until would run nothing): a look without waiting reads what
// has arrived, a closed connection included.
template <class Done>
bool RunUntil(asio::io_context& context, Done done, Deadline deadline) {
  while (!done()) {
    if (context.stopped()) context.restart();
    const size_t ran =
        Clock::now() < deadline ? context.run_one_until(deadline) : context.poll_one();
    if (ran == 0 && !done()) return false;
  }
  return true;
}

// Resolves and connects a TCP stream before the deadline.
bool ConnectStream(asio::io_context& context, beast::tcp_stream& stream, const Address& address,
                   Deadline deadline, std::string* error) {
  tcp::resolver resolver(context);
  bool done = false;
  beast::error_code failure;
  tcp::resolver::results_type endpoints;
  resolver.async_resolve(address.host, address.port,
                         [&](beast::error_code code, tcp::resolver::results_type found) {
                           failure = code;
                           endpoints = std::move(found);
                           done = true;
                         });
  if (!RunUntil(
          context, [&] { return done; }, deadline)) {
    *error = "no answer in time resolving " + address.host;
    return false;
  }
  if (failure) {
    *error = "cannot resolve " + address.host + ": " + failure.message();
    return false;
  }
  done = false;
  stream.expires_at(deadline);
  stream.async_connect(endpoints, [&](beast::error_code code, const tcp::endpoint&) {
    failure = code;
    done = true;
  });
  RunUntil(
      context, [&] { return done; }, Deadline::max());
  if (failure) {
    *error = "cannot connect to " + address.host + ":" + address.port + ": " + failure.message();
    return false;
  }
  stream.expires_never();
  return true;
}

class WebSocketTransport final : public Transport {
 public:
  WebSocketTransport() : socket_(context_) {}

  bool Open(const Address& address, Deadline deadline, std::string* error) {
    if (!ConnectStream(context_, beast::get_lowest_layer(socket_), address, deadline, error))
      return false;
    // Requests and answers alternate; a small request must not wait for the ACK of the last one.
    beast::error_code no_delay_failure;
    beast::get_lowest_layer(socket_).socket().set_option(tcp::no_delay(true), no_delay_failure);
    socket_.read_message_max(kLargestMessage);
    socket_.text(true);
    // One message, one frame: never cut in pieces of the write buffer's size.
    socket_.auto_fragment(false);
    socket_.write_buffer_bytes(kSmallestWriteBuffer);
    beast::get_lowest_layer(socket_).expires_at(deadline);
    bool done = false;
    beast::error_code failure;
    socket_.async_handshake(address.host + ":" + address.port, address.path,
                            [&](beast::error_code code) {
                              failure = code;
                              done = true;
                            });
    RunUntil(
        context_, [&] { return done; }, Deadline::max());
    beast::get_lowest_layer(socket_).expires_never();
    if (failure) {
      *error = "the WebSocket handshake with " + address.host + ":" + address.port +
               " failed: " + failure.message();
      return false;
    }
    return true;
  }

  TransportStatus Send(std::string_view message, Deadline deadline) override {
    if (closed_) return TransportStatus::kClosed;
    GrowWriteBuffer(message.size());
    bool done = false;
    beast::error_code failure;
    socket_.async_write(asio::buffer(message.data(), message.size()),
                        [&](beast::error_code code, size_t) {
                          failure = code;
                          done = true;
                        });
    if (!RunUntil(
            context_, [&] { return done; }, deadline)) {
      // Half a frame cannot be taken back: the connection is of no further use.
      closed_ = true;
      return TransportStatus::kClosed;
    }
    if (failure) closed_ = true;
    return failure ? TransportStatus::kClosed : TransportStatus::kOk;
  }

  TransportStatus Receive(Deadline deadline, std::string* message) override {
    if (!reading_ && !read_done_) {
      if (closed_) return TransportStatus::kClosed;
      // One read stays outstanding across calls until a whole message is in.
      reading_ = true;
      socket_.async_read(incoming_, [this](beast::error_code code, size_t) {
        read_failure_ = code;
        read_done_ = true;
        reading_ = false;
      });
    }
    if (!RunUntil(
            context_, [this] { return read_done_; }, deadline))
      return TransportStatus::kTimeout;
    read_done_ = false;
    if (read_failure_) {
      closed_ = true;
      return TransportStatus::kClosed;
    }
    *message = beast::buffers_to_string(incoming_.data());
    incoming_.consume(incoming_.size());
    return TransportStatus::kOk;
  }

 private:
  // The frame's header and its masked payload then leave in one write.
  void GrowWriteBuffer(size_t message_size) {
    const size_t wanted = std::min(message_size, kLargestWriteBuffer);
    size_t size = socket_.write_buffer_bytes();
    if (size >= wanted) return;
    while (size < wanted) size *= 2;
    socket_.write_buffer_bytes(std::min(size, kLargestWriteBuffer));
  }

  asio::io_context context_;
  websocket::stream<beast::tcp_stream> socket_;
  beast::flat_buffer incoming_;
  bool reading_ = false;
  bool read_done_ = false;
  beast::error_code read_failure_;
  bool closed_ = false;
};

}  // namespace

std::string ResolveEndpoint(const std::string& endpoint, Deadline deadline, std::string* error) {
  if (endpoint.rfind("ws://", 0) == 0) return endpoint;
  std::optional<Address> address = ParseAddress(endpoint, "http", "80");
  if (!address) {
    *error = "LARKSPUR_CDP_ENDPOINT is neither http://host:port nor a ws:// address: " + endpoint;
    return {};
  }
  asio::io_context context;
  beast::tcp_stream stream(context);
  if (!ConnectStream(context, stream, *address, deadline, error)) return {};
  // GET /json/version: the browser names its own WebSocket address there.
  http::request<http::empty_body> request(http::verb::get, "/json/version", 11);
  request.set(http::field::host, address->host + ":" + address->port);
  beast::flat_buffer buffer;
  http::response<http::string_body> response;
  bool done = false;
  beast::error_code failure;
  stream.expires_at(deadline);
  http::async_write(stream, request, [&](beast::error_code code, size_t) {
    if (code) {
      failure = code;
      done = true;
      return;
    }
    http::async_read(stream, buffer, response, [&](beast::error_code read_code, size_t) {
      failure = read_code;
      done = true;
    });
  });
  RunUntil(
      context, [&] { return done; }, Deadline::max());
  if (failure || response.result() != http::status::ok) {
    *error = "no DevTools endpoint at " + endpoint +
             (failure ? ": " + failure.message()
                      : " (HTTP " + std::to_string(response.result_int()) + ")");
    return {};
  }
  std::optional<Json> version = ParseMessage(response.body());
  if (!version || !version->is_object() || !(*version)["webSocketDebuggerUrl"].is_string()) {
    *error = "the answer of " + endpoint + "/json/version names no webSocketDebuggerUrl";
    return {};
  }
  return (*version)["webSocketDebuggerUrl"].get<std::string>();
}

std::unique_ptr<Transport> ConnectWebSocket(const std::string& address, Deadline deadline,
                                            std::string* error) {
  std::optional<Address> parsed = ParseAddress(address, "ws", "80");
  if (!parsed) {
    *error = "not a ws:// address: " + address;
    return nullptr;
  }
  auto transport = std::make_unique<WebSocketTransport>();
  if (!transport->Open(*parsed, deadline, error)) return nullptr;
  return transport;
}

}  // namespace engines::chromium

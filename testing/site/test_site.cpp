// The server: an accepting thread and a thread per connection, each serving requests on its
// connection until the peer closes it or the site stops.
#include "testing/site/test_site.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <list>
#include <mutex>
#include <thread>

#include "testing/site/http_message.h"
#include "testing/site/site_routes.h"

namespace testsite {

struct TestSite::Impl {
  struct Connection {
    // Closed only after the thread has been joined, by Accept or by stop(), never by the thread
    // itself. If the thread closed it, the system could give the number to another file while
    // stop() still means to shut this connection down.
    int fd = -1;
    std::thread thread;
    // Set as the thread's last step, so a join after seeing it true hardly waits.
    std::atomic<bool> done{false};
  };

  SiteOptions options;
  // Negative while the site is not running; start() and stop() both test it.
  int listen_fd = -1;
  uint16_t port = 0;
  std::thread acceptor;
  std::atomic<bool> stopping{false};
  std::string error;

  mutable std::mutex mutex;  // guards everything below
  std::condition_variable stopped;
  std::list<Connection> connections;
  std::vector<RecordedRequest> requests;

  void Record(const RecordedRequest& request) {
    std::lock_guard<std::mutex> lock(mutex);
    requests.push_back(request);
    if (!options.log_file.empty()) {
      // Writing under the mutex keeps the records of different connections from mixing. The file
      // is closed before Record returns, and so before the request is answered.
      std::ofstream log(options.log_file, std::ios::binary | std::ios::app);
      log << request.raw << "\n----- end of request -----\n";
    }
  }

  void Accept() {
    while (!stopping) {
      int fd = accept(listen_fd, nullptr, nullptr);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        break;  // the listening socket was shut down
      }
      std::lock_guard<std::mutex> lock(mutex);
      // The second test, now under the mutex, closes a gap. stop() sets the flag and shuts down
      // the listed connections under the same lock, so a new connection is either in the list in
      // time to be shut down or is closed here.
      if (stopping) {
        close(fd);
        break;
      }
      // Join the connections that have ended, so a long-running site does not pile them up.
      for (auto it = connections.begin(); it != connections.end();) {
        if (it->done) {
          it->thread.join();
          close(it->fd);
          it = connections.erase(it);
        } else {
          ++it;
        }
      }
      // Answers go out at once rather than waiting on the peer's delayed acknowledgement.
      int yes = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
      // The thread keeps a reference to this element, so the container must not move its elements.
      // A std::list leaves them in place when others are added or erased, and also through the
      // swap in stop().
      Connection& connection = connections.emplace_back();
      connection.fd = fd;
      connection.thread = std::thread([this, &connection] {
        Serve(connection.fd);
        // Tells the peer that the connection is over right away. The descriptor itself stays open
        // until the thread is joined, which may be as late as the next accepted connection or
        // stop().
        shutdown(connection.fd, SHUT_RDWR);
        connection.done = true;
      });
    }
  }

  void Serve(int fd) {
    std::string pending;
    while (!stopping) {
      std::optional<RecordedRequest> request = ReadRequest(fd, pending);
      if (!request) return;
      // Recorded before it is answered, so a test that has its answer will find the request in
      // requests().
      Record(*request);
      Response response = Route(*request, options);
      if (!Answer(fd, *request, response)) return;
      std::string connection = request->Header("Connection");
      for (char& c : connection) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // HTTP/1.1 keeps a connection open unless told otherwise, while 1.0 closes it by default.
      // The value was lower-cased above so that "Close" counts too.
      if (connection == "close" || request->version == "HTTP/1.0") return;
    }
  }

  // False when the connection must close.
  bool Answer(int fd, const RecordedRequest& request, const Response& response) {
    if (response.behaviour == Response::Behaviour::kStall) {
      std::unique_lock<std::mutex> lock(mutex);
      // Waiting releases the mutex, so other connections can still record requests. The predicate
      // covers false wake-ups and a stop that came first, and because stop() sets the flag under
      // this mutex, the notification cannot be lost.
      stopped.wait(lock, [this] { return stopping.load(); });
      return false;
    }
    uint64_t length = response.behaviour == Response::Behaviour::kStream ? response.stream_bytes
                      : response.behaviour == Response::Behaviour::kTruncated
                          ? 1000
                          : response.body.size();
    std::string head =
        "HTTP/1.1 " + std::to_string(response.code) + " " + ReasonPhrase(response.code) + "\r\n";
    for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
    head += "Content-Length: " + std::to_string(length) + "\r\n\r\n";
    if (!SendAll(fd, head)) return false;
    // A HEAD answer carries the same Content-Length as a GET would, but no body follows, and the
    // connection can go on.
    if (request.method == "HEAD") return true;
    switch (response.behaviour) {
      case Response::Behaviour::kTruncated:
        SendAll(fd, response.body);
        return false;
      case Response::Behaviour::kStream: {
        const std::string chunk(64 * 1024, 'x');
        for (uint64_t left = length; left > 0 && !stopping;) {
          // The last chunk is cut to what is left: 100000 bytes go out as 65536 and then 34464.
          size_t n = static_cast<size_t>(std::min<uint64_t>(left, chunk.size()));
          if (!SendAll(fd, std::string_view(chunk).substr(0, n))) return false;
          left -= n;
        }
        // A stream cut short by a stop has not delivered its promised length, so the connection
        // cannot be used for another answer.
        return !stopping;
      }
      default:
        return SendAll(fd, response.body);
    }
  }
};

TestSite::TestSite() : impl_(std::make_unique<Impl>()) {}

TestSite::~TestSite() { stop(); }

bool TestSite::start(const std::string& root) {
  SiteOptions options;
  options.root = root;
  return start(options);
}

bool TestSite::start(const SiteOptions& options) {
  if (impl_->listen_fd >= 0 || impl_->acceptor.joinable()) {
    impl_->error = "the site already runs";
    return false;
  }
  impl_->options = options;
  // stop() leaves the flag set, so it must be cleared before the new thread runs or Accept would
  // return at once. Requests recorded in an earlier run are kept.
  impl_->stopping = false;
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    impl_->error = std::string("socket: ") + std::strerror(errno);
    return false;
  }
  int yes = 1;
  // Lets a fixed port be bound again while connections of an earlier run are still in TIME_WAIT.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(options.port);
  socklen_t size = sizeof address;
  // getsockname overwrites address with what was really bound, which is how port 0 becomes the
  // number the system picked.
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 64) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    impl_->error = std::string("cannot listen on 127.0.0.1: ") + std::strerror(errno);
    close(fd);
    return false;
  }
  impl_->listen_fd = fd;
  impl_->port = ntohs(address.sin_port);
  // Started last, because Accept reads listen_fd without a lock.
  impl_->acceptor = std::thread([this] { impl_->Accept(); });
  return true;
}

uint16_t TestSite::port() const { return impl_->port; }

std::string TestSite::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + std::string(path);
}

std::vector<RecordedRequest> TestSite::requests() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->requests;
}

std::vector<RecordedRequest> TestSite::requests_for(std::string_view path) const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  std::vector<RecordedRequest> matching;
  for (const RecordedRequest& request : impl_->requests) {
    if (request.path == path) matching.push_back(request);
  }
  return matching;
}

void TestSite::clear_requests() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->requests.clear();
}

const SiteOptions& TestSite::options() const { return impl_->options; }

std::string TestSite::error() const { return impl_->error; }

void TestSite::stop() {
  if (impl_->listen_fd < 0) return;
  {
    // The lock ends with this block, before the acceptor is joined: Accept may need the mutex to
    // finish, and holding it here would deadlock.
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->stopping = true;
    // Wake every connection: blocked reads return, stalled answers give up.
    for (Impl::Connection& connection : impl_->connections) shutdown(connection.fd, SHUT_RDWR);
  }
  impl_->stopped.notify_all();
  // Wakes the blocked accept with an error. The descriptor is closed only after the join, so the
  // acceptor never uses a number that has been given out again.
  shutdown(impl_->listen_fd, SHUT_RDWR);
  if (impl_->acceptor.joinable()) impl_->acceptor.join();
  close(impl_->listen_fd);
  impl_->listen_fd = -1;
  std::list<Impl::Connection> connections;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // The threads are joined from a local list without the mutex, as they may still need it to
    // record a request or to leave a stalled wait.
    connections.swap(impl_->connections);
  }
  for (Impl::Connection& connection : connections) {
    if (connection.thread.joinable()) connection.thread.join();
    close(connection.fd);
  }
}

}  // namespace testsite

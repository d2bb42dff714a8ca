#include "engines/chromium/pipe_transport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace engines::chromium {
namespace {

constexpr size_t kReadChunk = 1 << 16;

// Milliseconds until `deadline` for poll(): 0 once it is past.
int PollTimeout(Deadline deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  if (left.count() <= 0) return 0;
  return static_cast<int>(std::min<std::chrono::milliseconds::rep>(left.count() + 1, 1 << 30));
}

void MakeNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// Writing to a pipe whose reader died raises SIGPIPE, which would end the host: the signal is
// held back while this object writes, and one it caused is taken away before it is let through.
class SigpipeHold {
 public:
  SigpipeHold() {
    sigemptyset(&pipe_only_);
    sigaddset(&pipe_only_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    already_pending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_only_, &previous_);
  }
  ~SigpipeHold() {
    if (caused_ && !already_pending_) {
      const timespec none{0, 0};
      while (sigtimedwait(&pipe_only_, nullptr, &none) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  void Caused() { caused_ = true; }

 private:
  sigset_t pipe_only_;
  sigset_t previous_;
  bool already_pending_ = false;
  bool caused_ = false;
};

}  // namespace

PipeTransport::PipeTransport(int to_browser, int from_browser)
    : to_browser_(to_browser), from_browser_(from_browser) {
  MakeNonBlocking(to_browser_);
  MakeNonBlocking(from_browser_);
}

PipeTransport::~PipeTransport() { Close(); }

void PipeTransport::Close() {
  if (to_browser_ >= 0) ::close(to_browser_);
  if (from_browser_ >= 0) ::close(from_browser_);
  to_browser_ = from_browser_ = -1;
  closed_ = true;
}

TransportStatus PipeTransport::Send(std::string_view message, Deadline deadline) {
  if (closed_) return TransportStatus::kClosed;
  std::string framed;
  framed.reserve(message.size() + 1);
  framed.append(message);
  framed += '\0';
  SigpipeHold hold;
  size_t done = 0;
  while (done < framed.size()) {
    const ssize_t n = ::write(to_browser_, framed.data() + done, framed.size() - done);
    if (n < 0 && errno == EPIPE) hold.Caused();
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd writable{to_browser_, POLLOUT, 0};
      const int ready = ::poll(&writable, 1, PollTimeout(deadline));
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) {
        // Half a message cannot be taken back: the connection is of no further use.
        if (done > 0) Close();
        return done > 0 ? TransportStatus::kClosed : TransportStatus::kTimeout;
      }
      if (ready > 0 && (writable.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0) continue;
    }
    Close();
    return TransportStatus::kClosed;
  }
  return TransportStatus::kOk;
}

TransportStatus PipeTransport::Receive(Deadline deadline, std::string* message) {
  for (;;) {
    // Only the bytes not yet looked at are searched for the end of the message.
    const char* begin = buffer_.data() + start_ + scanned_;
    const size_t unscanned = buffer_.size() - start_ - scanned_;
    const void* end = unscanned ? std::memchr(begin, '\0', unscanned) : nullptr;
    if (end) {
      const size_t length = scanned_ + static_cast<size_t>(static_cast<const char*>(end) - begin);
      message->assign(buffer_, start_, length);
      start_ += length + 1;
      scanned_ = 0;
      if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
      }
      return TransportStatus::kOk;
    }
    scanned_ += unscanned;
    if (closed_) return TransportStatus::kClosed;
    const TransportStatus read = ReadMore(deadline);
    if (read != TransportStatus::kOk) return read;
  }
}

TransportStatus PipeTransport::ReadMore(Deadline deadline) {
  // Drop what was handed out before the buffer grows.
  if (start_ > 0 && start_ >= buffer_.size() / 2) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  for (;;) {
    const size_t old_size = buffer_.size();
    buffer_.resize(old_size + kReadChunk);
    const ssize_t n = ::read(from_browser_, buffer_.data() + old_size, kReadChunk);
    buffer_.resize(old_size + (n > 0 ? static_cast<size_t>(n) : 0));
    if (n > 0) return TransportStatus::kOk;
    if (n == 0) {
      Close();
      return TransportStatus::kClosed;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      Close();
      return TransportStatus::kClosed;
    }
    if (Clock::now() >= deadline) return TransportStatus::kTimeout;  // nothing more to wait for
    pollfd readable{from_browser_, POLLIN, 0};
    const int ready = ::poll(&readable, 1, PollTimeout(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return TransportStatus::kTimeout;
    if (ready < 0) {
      Close();
      return TransportStatus::kClosed;
    }
    // Readable, or hung up: the next read tells which.
  }
}

}  // namespace engines::chromium

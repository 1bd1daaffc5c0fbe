// term_output.cpp - non-blocking writes to the terminal, waiting in poll().
#include "program/terminal/term_output.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace frontend {
namespace {

using Clock = std::chrono::steady_clock;

int elapsed_ms(Clock::time_point since) {
  return int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

}  // namespace

void TermOutput::open(int fd, bool (*ending)()) {
  close();
  ending_ = ending;
  given_up_ = false;
  const char* device = ttyname(fd);
  int own = device ? ::open(device, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC) : -1;
  if (own >= 0) {
    fd_ = own;
    own_ = true;
    blocking_ = false;
  } else {
    fd_ = fd;
    own_ = false;
    blocking_ = (fcntl(fd, F_GETFL) & O_NONBLOCK) == 0;
  }
}

void TermOutput::close() {
  if (own_ && fd_ >= 0) ::close(fd_);
  fd_ = -1;
  own_ = false;
}

bool TermOutput::write(const char* data, std::size_t size) {
  if (given_up_) return false;
  return write_within(data, size, -1);
}

bool TermOutput::write_last(const char* data, std::size_t size) {
  return write_within(data, size, LastWriteMs);
}

// Writes, and waits in poll() whenever the terminal has no room.  limit_ms
// below 0: no limit until ending() is true, then GiveUpMs from then on.
bool TermOutput::write_within(const char* data, std::size_t size, int limit_ms) {
  if (fd_ < 0) return false;
  Clock::time_point start = Clock::now();
  bool limited = limit_ms >= 0;
  while (size > 0) {
    bool room = true;
    if (blocking_) {  // a blocking descriptor is written only when it has room
      pollfd p{fd_, POLLOUT, 0};
      room = poll(&p, 1, 0) > 0;
    }
    if (room) {
      std::size_t chunk = blocking_ && size > PollChunk ? PollChunk : size;
      ssize_t n = ::write(fd_, data, chunk);
      if (n > 0) {
        data += n;
        size -= std::size_t(n);
        continue;
      }
      if (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return false;  // gone
    }
    if (!limited && ending_ && ending_()) {
      limited = true;
      limit_ms = GiveUpMs;
      start = Clock::now();
    }
    if (limited && elapsed_ms(start) >= limit_ms) {
      given_up_ = true;
      return false;
    }
    pollfd p{fd_, POLLOUT, 0};
    poll(&p, 1, CheckMs);
  }
  return true;
}

}  // namespace frontend

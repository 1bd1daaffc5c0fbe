// term_output.h - the bytes to the terminal: never held by a terminal that
// does not read once the show is ending, and never a busy wait.
//
//   TermOutput out;
//   out.open(STDOUT_FILENO, ending);   // ending(): true once the show ends
//   out.write(update.data(), update.size());
//   out.write_last(restore, size);     // the restore on the way out
//   out.close();
//
// The terminal is written through a descriptor of its own: the terminal
// device opened again, non-blocking, so that neither the parent's settings
// of standard output (a parent may have made it non-blocking, or not) nor a
// terminal that has stopped reading can hold a write.  Where the device
// cannot be opened again, standard output itself is used, waited on with
// poll() before every write of at most PollChunk bytes.
//
// While the show runs, a write waits (in poll(), asleep) as long as the
// terminal needs; once ending() says the show is ending, it gives up after
// GiveUpMs, and every later write() is dropped: the way out is not held by
// a terminal that has stopped reading.  write_last() always gets one try
// of up to LastWriteMs.
#pragma once

#include <cstddef>

namespace frontend {

class TermOutput {
 public:
  // The longest a write waits for a terminal that does not read, once the
  // show is ending, in milliseconds; the wait of the restore written on the
  // way out; and the poll between checks of ending().
  static constexpr int GiveUpMs = 100;
  static constexpr int LastWriteMs = 100;
  static constexpr int CheckMs = 20;
  // The largest write to a blocking descriptor after poll() found room (a
  // terminal reports room when less than 256 bytes are queued, and has
  // kilobytes of buffer).
  static constexpr std::size_t PollChunk = 512;

  TermOutput() = default;
  ~TermOutput() { close(); }
  TermOutput(const TermOutput&) = delete;
  TermOutput& operator=(const TermOutput&) = delete;

  void open(int fd, bool (*ending)());
  void close();

  // All of data, as above.  False when given up or the terminal is gone.
  bool write(const char* data, std::size_t size);
  bool write_last(const char* data, std::size_t size);

  // The descriptor written to (for the crash handler's one try), or -1.
  int fd() const { return fd_; }
  // True once a write has been given up.
  bool given_up() const { return given_up_; }

 private:
  bool write_within(const char* data, std::size_t size, int limit_ms);

  int fd_ = -1;
  bool own_ = false;       // fd_ is the reopened device, to be closed
  bool blocking_ = false;  // fd_ blocks: write at most PollChunk after a poll
  bool given_up_ = false;
  bool (*ending_)() = nullptr;
};

}  // namespace frontend

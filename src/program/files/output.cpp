// output.cpp - outputs written under a temporary name and renamed into
// place, or written straight through to what is not a regular file.
#include "program/files/output.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace files {
namespace {

// The pending temporaries, for remove_pending_outputs().  A slot is Free,
// being Filled by open() (the handler skips it), or Pending (its path names
// a temporary this process created and has not yet renamed or removed).
enum SlotState : int { Free = 0, Filling = 1, Pending = 2 };
struct Slot {
  std::atomic<int> state;
  char path[PATH_MAX];
};
Slot slots[MaxPendingOutputs];

// Tries before open() gives up finding an unused temporary name.
constexpr int NameTries = 64;
// The longest part of the target's name kept in the temporary's name, so
// that the temporary's name stays within NAME_MAX (255) with its prefix
// and suffix.
constexpr std::size_t MaxNameKept = 200;

std::atomic<unsigned> name_counter{0};

int claim_slot() {
  for (int i = 0; i < MaxPendingOutputs; ++i) {
    int expected = Free;
    if (slots[i].state.compare_exchange_strong(expected, Filling)) return i;
  }
  return -1;
}

std::string folder_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name for a temporary next to final_path: ".NAME.XXXXXXXX.part", the
// X's from the process id, a counter and the clock, so that two processes
// writing the same target at once do not collide (O_EXCL catches the rest).
std::string temporary_name(const std::string& final_path, unsigned attempt) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  unsigned long mix = (unsigned long)getpid() * 2654435761ul ^ (unsigned long)now.tv_nsec ^
                      (unsigned long)(name_counter.fetch_add(1) + attempt) << 20;
  char suffix[24];
  static const char Digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  int n = 0;
  for (int i = 0; i < 8; ++i, mix /= 36) suffix[n++] = Digits[mix % 36];
  suffix[n] = 0;
  std::string folder = folder_of(final_path);
  std::string name = name_of(final_path).substr(0, MaxNameKept);
  return (folder == "/" ? "" : folder) + "/." + name + "." + suffix + ".part";
}

// The descriptor that a path of the form /dev/stdout, /dev/stderr or
// /dev/fd/N stands for, or -1.  These are written through a copy of the
// descriptor itself, so that a redirection's mode (appending, say) holds.
int standard_descriptor(const std::string& path) {
  if (path == "/dev/stdout") return STDOUT_FILENO;
  if (path == "/dev/stderr") return STDERR_FILENO;
  const char* prefix = "/dev/fd/";
  if (path.compare(0, std::strlen(prefix), prefix) == 0 && path.size() > std::strlen(prefix)) {
    char* end = nullptr;
    long fd = std::strtol(path.c_str() + std::strlen(prefix), &end, 10);
    if (*end == 0 && fd >= 0 && fd < INT_MAX) return int(fd);
  }
  return -1;
}

// Writes all of size bytes to fd, waiting out interruptions and, on a
// descriptor that a parent made non-blocking, waiting in poll() for room.
// The errno of the failure, or 0.
int write_fully(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd p{fd, POLLOUT, 0};
        poll(&p, 1, -1);
        continue;
      }
      return errno;
    }
    if (n == 0) return EIO;
    data += n;
    size -= std::size_t(n);
  }
  return 0;
}

std::string reason(const std::string& target, int error_number) {
  return "cannot write " + target + ": " + std::strerror(error_number);
}

}  // namespace

Output::~Output() { abandon(); }

bool Output::open(const std::string& target, std::string& error, bool allow_stdout) {
  abandon();
  target_ = target;
  errno_ = 0;
  finished_ = false;

  int standard = allow_stdout && target == "-" ? STDOUT_FILENO : standard_descriptor(target);
  if (standard >= 0) {
    fd_ = fcntl(standard, F_DUPFD_CLOEXEC, 3);
    if (fd_ < 0) {
      error = reason(target, errno);
      return false;
    }
    straight_ = true;
    return true;
  }

  struct stat st {};
  if (stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      error = reason(target, EISDIR);
      return false;
    }
    if (!S_ISREG(st.st_mode)) {  // a device, a FIFO, a socket: as it is
      fd_ = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
      if (fd_ < 0) {
        error = reason(target, errno);
        return false;
      }
      straight_ = true;
      return true;
    }
    final_ = target;
    struct stat link {};
    if (lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      char resolved[PATH_MAX];
      if (!realpath(target.c_str(), resolved)) {
        error = reason(target, errno);
        return false;
      }
      final_ = resolved;
    }
  } else if (errno == ENOENT) {
    struct stat link {};
    if (lstat(target.c_str(), &link) == 0) {  // a link to nothing
      error = "cannot write " + target + ": a symbolic link to a file that does not exist";
      return false;
    }
    final_ = target;
  } else {
    error = reason(target, errno);
    return false;
  }

  slot_ = claim_slot();
  if (slot_ < 0) {
    error = "cannot write " + target + ": too many outputs at once";
    return false;
  }
  int last = EEXIST;
  for (int attempt = 0; attempt < NameTries && fd_ < 0; ++attempt) {
    std::string name = temporary_name(final_, unsigned(attempt));
    if (name.size() >= PATH_MAX) {
      last = ENAMETOOLONG;
      break;
    }
    std::memcpy(slots[slot_].path, name.c_str(), name.size() + 1);
    fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd_ >= 0) {
      temporary_ = name;
      slots[slot_].state = Pending;
    } else {
      last = errno;
      if (last != EEXIST) break;
    }
  }
  if (fd_ < 0) {
    release_slot();
    error = reason(target, last);
    return false;
  }
  straight_ = false;
  return true;
}

void Output::fail(int error_number) {
  if (errno_ == 0) errno_ = error_number;
}

bool Output::write(const void* bytes, std::size_t size) {
  if (fd_ < 0 || errno_ != 0) {
    fail(EBADF);
    return false;
  }
  if (int e = write_fully(fd_, static_cast<const char*>(bytes), size)) fail(e);
  return errno_ == 0;
}

bool Output::finish(std::string& error) {
  if (finished_) return true;
  if (fd_ < 0) {
    error = "cannot write " + target_ + ": not open";
    return false;
  }
  // Data on the disk before the rename makes it the file's name: else a
  // crash soon after could leave the new name on an empty file.  A straight
  // target (a device, a pipe) has nothing to make durable.
  if (!straight_ && errno_ == 0 && fsync(fd_) != 0) fail(errno);
  if (::close(fd_) != 0 && errno != EINTR) fail(errno);
  fd_ = -1;
  if (errno_ != 0) {
    error = reason(target_, errno_);
    abandon();
    return false;
  }
  finished_ = true;
  return true;
}

bool Output::commit(std::string& error) {
  if (!finish(error)) return false;
  if (!straight_) {
    if (rename(temporary_.c_str(), final_.c_str()) != 0) {
      error = reason(target_, errno);
      abandon();
      return false;
    }
    // The rename itself made durable, where the folder allows it.
    int dir = ::open(folder_of(final_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      fsync(dir);
      ::close(dir);
    }
    temporary_.clear();
    release_slot();
  }
  finished_ = false;
  straight_ = false;
  return true;
}

void Output::abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
  release_slot();
  finished_ = false;
  straight_ = false;
}

// The slot is freed after the temporary is gone (renamed or removed): a
// signal in between only unlinks a name that no longer exists.
void Output::release_slot() {
  if (slot_ >= 0) slots[slot_].state = Free;
  slot_ = -1;
}

bool commit_all(Output* const* outputs, std::size_t count, std::string& error) {
  bool ok = true;
  for (std::size_t i = 0; i < count && ok; ++i)
    if (outputs[i] && outputs[i]->is_open()) ok = outputs[i]->finish(error);
  for (std::size_t i = 0; i < count && ok; ++i)
    if (outputs[i] && outputs[i]->is_open()) ok = outputs[i]->commit(error);
  if (!ok)
    for (std::size_t i = 0; i < count; ++i)
      if (outputs[i]) outputs[i]->abandon();
  return ok;
}

void remove_pending_outputs() {
  for (Slot& s : slots)
    if (s.state.load() == Pending) unlink(s.path);
}

}  // namespace files

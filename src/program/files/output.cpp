// output.cpp - outputs written into a temporary (without a name where the
// system allows it) and put in place, or written straight through to what
// is not a regular file.
#include "program/files/output.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

namespace files {
namespace {

// The pending named temporaries, for remove_pending_outputs().  A slot is
// Free, being Filled by open() (the handler skips it), or Pending (its path
// names a temporary this process created and has not yet renamed or
// removed).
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
// What marks a temporary as this program's: ".NAME" + Mark + 8 letters or
// digits + Suffix.
constexpr const char* Mark = ".lumotuuri-";
constexpr const char* Suffix = ".part";
constexpr std::size_t RandomLetters = 8;

std::atomic<unsigned> name_counter{0};
std::atomic<bool> named_only{false};

// The folders whose stale temporaries this process has removed already.
std::mutex cleaned_lock;
std::set<std::string> cleaned;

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

// A name for a temporary next to final_path: ".NAME.lumotuuri-XXXXXXXX.part",
// the X's from the process id, a counter and the clock, so that two
// processes writing the same target at once do not collide (O_EXCL and
// linkat's refusal of an existing name catch the rest).
std::string temporary_name(const std::string& final_path, unsigned attempt) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  unsigned long mix = (unsigned long)getpid() * 2654435761ul ^ (unsigned long)now.tv_nsec ^
                      (unsigned long)(name_counter.fetch_add(1) + attempt) << 20;
  char letters[RandomLetters + 1];
  static const char Digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  for (std::size_t i = 0; i < RandomLetters; ++i, mix /= 36) letters[i] = Digits[mix % 36];
  letters[RandomLetters] = 0;
  std::string folder = folder_of(final_path);
  std::string name = name_of(final_path).substr(0, MaxNameKept);
  return (folder == "/" ? "" : folder) + "/." + name + Mark + letters + Suffix;
}

// True when name has the temporaries' pattern.
bool temporary_pattern(const std::string& name) {
  std::size_t mark = std::strlen(Mark), suffix = std::strlen(Suffix);
  std::size_t tail = mark + RandomLetters + suffix;
  if (name.size() < 2 + tail || name[0] != '.') return false;
  if (name.compare(name.size() - suffix, suffix, Suffix) != 0) return false;
  if (name.compare(name.size() - tail, mark, Mark) != 0) return false;
  for (std::size_t i = name.size() - suffix - RandomLetters; i < name.size() - suffix; ++i)
    if (!((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'a' && name[i] <= 'z'))) return false;
  return true;
}

// Removes the temporaries of the pattern in folder that no live process
// holds (its flock) and that belong to this user: what a killed run left.
// Once per folder and process.
void remove_stale_temporaries(const std::string& folder) {
  {
    std::lock_guard<std::mutex> g(cleaned_lock);
    if (!cleaned.insert(folder).second) return;
  }
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  DIR* d = fdopendir(dir);
  if (!d) {
    ::close(dir);
    return;
  }
  while (dirent* e = readdir(d)) {
    if (!temporary_pattern(e->d_name)) continue;
    int fd = openat(dir, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held {
    }, named{};
    if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == geteuid() &&
        flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        fstatat(dir, e->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino)
      unlinkat(dir, e->d_name, 0);
    ::close(fd);
  }
  closedir(d);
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

// "/proc/self/fd/N".
std::string proc_fd(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// True when /proc/self/fd/N names the file open at fd (so that it can be
// linked in and opened again by that path).
bool proc_names(int fd) {
  struct stat a {
  }, b{};
  return fstat(fd, &a) == 0 && stat(proc_fd(fd).c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

// One more open file allowed, where the process's soft limit is below its
// hard one: a run with thousands of shots holds one file for each until it
// commits them together.  True when the limit was raised.
bool raise_open_file_limit() {
  rlimit r{};
  if (getrlimit(RLIMIT_NOFILE, &r) != 0 || r.rlim_cur >= r.rlim_max) return false;
  rlim_t want = r.rlim_cur * 2;
  r.rlim_cur = want < r.rlim_max ? want : r.rlim_max;
  return setrlimit(RLIMIT_NOFILE, &r) == 0;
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

  std::string folder = folder_of(final_);
  remove_stale_temporaries(folder);
  straight_ = false;
  if (!named_only && open_unnamed(folder)) return true;
  return open_named(error);
}

// A file without a name in folder, held under an flock so that its name
// during commit() is never taken for a stale one.
bool Output::open_unnamed(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0 && errno == EMFILE && raise_open_file_limit())
    fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  if (!proc_names(fd) || flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  unnamed_ = true;
  return true;
}

// A hidden temporary beside the target, created anew, held under an flock,
// and still under its name once held (a cleaner of another run may have
// removed it between the two: then another name).
bool Output::open_named(std::string& error) {
  slot_ = claim_slot();
  if (slot_ < 0) {
    error = "cannot write " + target_ + ": too many outputs at once";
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
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0 && errno == EMFILE && raise_open_file_limit())
      fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
      last = errno;
      if (last != EEXIST) break;
      continue;
    }
    struct stat held {
    }, named{};
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &held) != 0 ||
        lstat(name.c_str(), &named) != 0 || held.st_ino != named.st_ino ||
        held.st_dev != named.st_dev) {
      ::close(fd);
      continue;
    }
    fd_ = fd;
    temporary_ = name;
    slots[slot_].state = Pending;
  }
  if (fd_ < 0) {
    release_slot();
    error = reason(target_, last);
    return false;
  }
  return true;
}

std::string Output::path_in_child(int child_fd) const {
  if (straight_ || (fd_ < 0 && !finished_)) return "";
  if (unnamed_ || proc_names(fd_)) return proc_fd(child_fd);
  if (!temporary_.empty() && temporary_[0] == '/') return temporary_;
  char here[PATH_MAX];
  if (!getcwd(here, sizeof here)) return "";
  return std::string(here) + "/" + temporary_;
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

// A file rewritten keeps what its owner set: the permission bits of the
// older file, and its owner and group where this process may give them (a
// user's own group, or anything for root).  Setuid, setgid and sticky bits
// are not carried over to new contents.  Failures change nothing else.
void Output::keep_older_permissions() {
  struct stat older {};
  if (stat(final_.c_str(), &older) != 0 || !S_ISREG(older.st_mode)) return;
  struct stat now {};
  if (fstat(fd_, &now) != 0) return;
  bool other_owner = now.st_uid != older.st_uid || now.st_gid != older.st_gid;
  if (other_owner && fchown(fd_, older.st_uid, older.st_gid) != 0)
    (void)!fchown(fd_, uid_t(-1), older.st_gid);  // the group alone, where this user is in it
  (void)!fchmod(fd_, older.st_mode & 0777);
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
  if (!straight_ && errno_ == 0) keep_older_permissions();
  if (!straight_ && errno_ == 0 && fsync(fd_) != 0) fail(errno);
  // An unnamed temporary stays open: commit() links it in by its
  // descriptor.
  if (!unnamed_) {
    if (::close(fd_) != 0 && errno != EINTR) fail(errno);
    fd_ = -1;
  }
  if (errno_ != 0) {
    error = reason(target_, errno_);
    abandon();
    return false;
  }
  finished_ = true;
  return true;
}

// The unnamed temporary given a hidden name beside the target (linkat of
// its /proc path), then renamed onto the target: a target that exists is
// replaced in one step.  The name is pending (for the signal cleanup) and
// held (the flock of the open descriptor) until the rename.
bool Output::link_in(std::string& error) {
  slot_ = claim_slot();
  if (slot_ < 0) {
    error = "cannot write " + target_ + ": too many outputs at once";
    return false;
  }
  int last = EEXIST;
  for (int attempt = 0; attempt < NameTries && temporary_.empty(); ++attempt) {
    std::string name = temporary_name(final_, unsigned(attempt));
    if (name.size() >= PATH_MAX) {
      last = ENAMETOOLONG;
      break;
    }
    std::memcpy(slots[slot_].path, name.c_str(), name.size() + 1);
    slots[slot_].state = Pending;
    if (linkat(AT_FDCWD, proc_fd(fd_).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      temporary_ = name;
    } else {
      slots[slot_].state = Filling;
      last = errno;
      if (last != EEXIST) break;
    }
  }
  if (temporary_.empty()) {
    error = reason(target_, last);
    return false;
  }
  if (rename(temporary_.c_str(), final_.c_str()) != 0) {
    error = reason(target_, errno);
    return false;
  }
  temporary_.clear();
  return true;
}

bool Output::commit(std::string& error) {
  if (!finish(error)) return false;
  if (!straight_) {
    bool placed = unnamed_ ? link_in(error) : rename(temporary_.c_str(), final_.c_str()) == 0;
    if (!placed) {
      if (!unnamed_) error = reason(target_, errno);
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
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  finished_ = false;
  straight_ = false;
  unnamed_ = false;
  return true;
}

void Output::abandon() {
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
  if (fd_ >= 0) ::close(fd_);  // after the unlink: the flock held until the name is gone
  fd_ = -1;
  release_slot();
  finished_ = false;
  straight_ = false;
  unnamed_ = false;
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

void use_named_temporaries_only(bool on) { named_only = on; }

}  // namespace files

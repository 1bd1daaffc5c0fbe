// output.h - the one way the program writes an output file: whole or not at
// all, and never anything but its own files touched.
//
//   files::Output out;
//   if (!out.open("show.wav", error)) ...      // "cannot write show.wav: REASON"
//   out.write(bytes, size);                    // any number of times
//   if (!out.commit(error)) ...                // in place now, or nothing
//
// Where the bytes go, by what the target path names:
//   - a regular file, or nothing yet: a temporary file in the same folder,
//     put in place of the target by commit().  Where the system allows it
//     the temporary has no name at all (O_TMPFILE): a failure, a signal or
//     even SIGKILL leaves nothing behind, and commit() links it in.
//     Elsewhere it is ".NAME.lumotuuri-XXXXXXXX.part", created anew
//     (O_EXCL), and open() first removes the ones of that pattern in the
//     folder that a killed run left (owned by this user, not in use: each
//     live temporary is held under an flock).  A new file gets the
//     permissions a new file gets (0666 less the umask); a file rewritten
//     keeps its older one's permission bits (rwx; not setuid, setgid or
//     sticky) and its owner and group where the process may set them.
//     Until the commit the target is untouched: a failure or a signal
//     leaves the older file as it was.  A symbolic link is followed: the
//     file it names is replaced, the link stays.
//   - anything else (a character device such as /dev/null or /dev/full, a
//     FIFO, a socket, /dev/stdout, /dev/fd/N, and "-" where the caller
//     allows it, for standard output): written straight through, as it
//     comes, so that piping works.  Nothing is ever created or removed
//     there.
//
// A child process (an encoder) can write the output instead of write():
// it is given fd() as a descriptor of its own and opens path_in_child().
//
// commit() checks every write, flushes the data to the disk (fsync) and
// closes before the rename, so that a full disk or a lost write fails the
// commit instead of leaving a short file.  abandon() and the destructor
// remove the temporary and nothing else.  Several outputs of one run are
// committed together with commit_all(): the renames happen only when every
// one of them has been written and closed without an error.
//
// A signal handler that is about to end the process calls
// remove_pending_outputs(): it unlinks every named temporary not yet
// committed, using only async-signal-safe calls.  At most MaxPendingOutputs
// outputs with named temporaries are pending at once; a further open()
// fails with a reason.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace files {

// How many outputs with named temporaries may be pending at once (the
// table that the signal-safe cleanup walks is of this fixed size; its path
// buffers cost memory only where used).  Above the most outputs one run
// can name (options.h: MaxShots, and a few more).
constexpr int MaxPendingOutputs = 4096;

class Output {
 public:
  Output() = default;
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // Opens target for writing, as above.  allow_stdout makes "-" standard
  // output.  False with "cannot write TARGET: REASON" in error when the
  // folder is missing or not writable, the target is a directory, the
  // temporary cannot be created, and so on; nothing is left behind then.
  bool open(const std::string& target, std::string& error, bool allow_stdout = false);

  // Appends size bytes.  A failure is remembered and reported by commit();
  // later writes are then dropped.  False once anything has failed.
  bool write(const void* bytes, std::size_t size);
  bool write(const std::string& text) { return write(text.data(), text.size()); }

  // Writes done, data on the disk, the older file's permissions and owner
  // taken over, but not yet in place: the first half of commit().  False
  // (and the temporary removed) with the reason in error when any write,
  // the fsync or the close failed.
  bool finish(std::string& error);

  // finish(), then the temporary put in place of the target.  False with
  // the reason in error; the target is then as it was before open().
  bool commit(std::string& error);

  // Drops the output: removes the temporary (never the target).
  void abandon();

  bool is_open() const { return fd_ >= 0 || finished_; }
  // True when the target is written straight through (no temporary).
  bool straight() const { return straight_; }
  // True when the temporary has no name (until commit() links it in).
  bool unnamed() const { return unnamed_; }
  const std::string& target() const { return target_; }
  // The open descriptor (for a writer that needs one), or -1.
  int fd() const { return fd_; }
  // The path by which a child process that has fd() as its descriptor
  // child_fd opens the same file itself, to write it or to read it back:
  // /proc/self/fd/N (where /proc is missing, a named temporary's absolute
  // path).  Empty for a straight target: a child writes the descriptor.
  std::string path_in_child(int child_fd) const;

 private:
  bool open_unnamed(const std::string& folder);
  bool open_named(std::string& error);
  bool link_in(std::string& error);
  void keep_older_permissions();
  void fail(int error_number);
  void release_slot();

  std::string target_;     // as given, for messages
  std::string final_;      // the path put in place of (a link followed)
  std::string temporary_;  // a named temporary's path, or empty
  int fd_ = -1;
  int slot_ = -1;  // in the pending table, or -1
  int errno_ = 0;  // the first failure, or 0
  bool straight_ = false;
  bool unnamed_ = false;
  bool finished_ = false;
};

// Commits outputs[0..count): finishes every one; only if all succeeded,
// puts every one in place.  Null entries and outputs never opened are
// skipped.  False with "cannot write PATH: REASON" for the first failure in
// error, every other temporary removed as well.
bool commit_all(Output* const* outputs, std::size_t count, std::string& error);

// Unlinks every pending named temporary.  Async-signal-safe; for handlers
// of signals that end the process.
void remove_pending_outputs();

// For tests: named temporaries only, as on a system without unnamed ones.
void use_named_temporaries_only(bool on);

}  // namespace files

// The shared output writer: whole files or nothing, straight through where
// the target is not a regular file, and nothing touched that it did not
// create.
#include "program/files/output.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

namespace {

// A fresh folder under /tmp, removed with everything in it at the end.
class Folder {
 public:
  Folder() {
    char name[] = "/tmp/lumo-output-XXXXXX";
    path_ = mkdtemp(name);
  }
  ~Folder() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }
  // The names in the folder.
  std::set<std::string> names() const {
    std::set<std::string> out;
    if (DIR* d = opendir(path_.c_str())) {
      while (dirent* e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") out.insert(e->d_name);
      closedir(d);
    }
    return out;
  }

 private:
  std::string path_;
};

std::string contents(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void put(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

bool exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

mode_t type_of(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

// Both kinds of temporary: without a name where the system has them (as
// here: Linux's O_TMPFILE on the usual file systems), and the named ones
// of a system without.  Each test that cares runs with both.
struct Kind {
  bool named;
  const char* what;
};
const Kind Kinds[] = {{false, "unnamed temporary"}, {true, "named temporary"}};

// Sets the kind of temporary for the rest of a test.
class KindInUse {
 public:
  explicit KindInUse(const Kind& k) { files::use_named_temporaries_only(k.named); }
  ~KindInUse() { files::use_named_temporaries_only(false); }
};

// True when name has the named temporaries' pattern for target.
bool temporary_of(const std::string& name, const std::string& target) {
  std::string head = "." + target + ".lumotuuri-";
  return name.rfind(head, 0) == 0 && name.size() == head.size() + 8 + 5 &&
         name.compare(name.size() - 5, 5, ".part") == 0;
}

TEST(Output, NewFileAppearsOnlyAtCommitWithTheModeOfANewFile) {
  for (const Kind& k : Kinds) {
    SCOPED_TRACE(k.what);
    KindInUse kind(k);
    Folder dir;
    mode_t mask = umask(027);
    files::Output out;
    std::string error;
    ASSERT_TRUE(out.open(dir / "h.txt", error)) << error;
    EXPECT_FALSE(out.straight());
    EXPECT_EQ(out.unnamed(), !k.named);
    EXPECT_TRUE(out.write("0 3 ab\n"));
    EXPECT_FALSE(exists(dir / "h.txt")) << "the target exists before the commit";
    std::set<std::string> before = dir.names();
    if (k.named) {
      ASSERT_EQ(before.size(), 1u);
      EXPECT_TRUE(temporary_of(*before.begin(), "h.txt")) << *before.begin();
    } else {
      EXPECT_EQ(before, std::set<std::string>{}) << "an unnamed temporary shows no name";
    }
    ASSERT_TRUE(out.commit(error)) << error;
    umask(mask);
    EXPECT_EQ(contents(dir / "h.txt"), "0 3 ab\n");
    EXPECT_EQ(dir.names(), std::set<std::string>{"h.txt"});
    struct stat st {};
    ASSERT_EQ(stat((dir / "h.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
  }
}

TEST(Output, AbandonedOrDestroyedOutputLeavesTheOlderFileAsItWas) {
  for (const Kind& k : Kinds) {
    SCOPED_TRACE(k.what);
    KindInUse kind(k);
    Folder dir;
    put(dir / "show.wav", "older");
    for (bool destroy : {false, true}) {
      std::string error;
      {
        files::Output out;
        ASSERT_TRUE(out.open(dir / "show.wav", error)) << error;
        out.write("newer, but cut short");
        EXPECT_EQ(dir.names().size(), k.named ? 2u : 1u);  // the target (and the temporary)
        if (!destroy) out.abandon();
      }
      EXPECT_EQ(contents(dir / "show.wav"), "older") << (destroy ? "destroyed" : "abandoned");
      EXPECT_EQ(dir.names(), std::set<std::string>{"show.wav"});
    }
  }
}

// A child writes the output by the path that its copy of the descriptor
// has in it, as an encoder process does.
TEST(Output, ChildWritesTheOutputThroughItsDescriptor) {
  for (const Kind& k : Kinds) {
    SCOPED_TRACE(k.what);
    KindInUse kind(k);
    Folder dir;
    put(dir / "video.mp4", "older");
    files::Output out;
    std::string error;
    ASSERT_TRUE(out.open(dir / "video.mp4", error)) << error;
    std::string path = out.path_in_child(4);
    ASSERT_FALSE(path.empty());
    pid_t child = fork();
    if (child == 0) {
      // (Through a copy above 4: dup2 onto itself would keep close-on-exec.)
      dup2(fcntl(out.fd(), F_DUPFD, 10), 4);
      execl("/bin/sh", "sh", "-c", "printf encoded > \"$0\"", path.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(contents(dir / "video.mp4"), "older");
    ASSERT_TRUE(out.commit(error)) << error;
    EXPECT_EQ(contents(dir / "video.mp4"), "encoded");
    EXPECT_EQ(dir.names(), std::set<std::string>{"video.mp4"});
  }
}

// A file rewritten keeps its permissions (setuid and the like left out)
// and, where the process may give them, its owner and group: a private
// file of another user stays private and that user's.
TEST(Output, RewrittenFileKeepsItsModeAndOwner) {
  struct Case {
    mode_t mode, kept;
    bool other_owner;  // (root only)
  } cases[] = {{0600, 0600, true}, {0755, 0755, false}, {04755, 0755, false}, {0444, 0444, true}};
  for (const Kind& k : Kinds) {
    SCOPED_TRACE(k.what);
    KindInUse kind(k);
    for (const Case& c : cases) {
      Folder dir;
      std::string path = dir / "kept.png";
      put(path, "older");
      ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
      uid_t owner = geteuid();
      gid_t group = getegid();
      if (c.other_owner && geteuid() == 0) {
        owner = 65534;  // nobody
        group = 65534;
        ASSERT_EQ(chown(path.c_str(), owner, group), 0);
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
      }
      files::Output out;
      std::string error;
      ASSERT_TRUE(out.open(path, error)) << error;
      out.write("newer");
      ASSERT_TRUE(out.commit(error)) << error;
      struct stat st {};
      ASSERT_EQ(stat(path.c_str(), &st), 0);
      EXPECT_EQ(contents(path), "newer");
      EXPECT_EQ(st.st_mode & 07777, c.kept) << std::oct << c.mode;
      EXPECT_EQ(st.st_uid, owner) << std::oct << c.mode;
      EXPECT_EQ(st.st_gid, group) << std::oct << c.mode;
    }
  }
}

// A run killed outright (SIGKILL: no handler runs) while it writes leaves
// nothing where temporaries have no name; where they have one, the next
// output into that folder removes what is of the pattern, this user's, and
// not held by a live run.
TEST(Output, KilledRunLeavesNothingOrItIsRemovedAtTheNextRun) {
  for (const Kind& k : Kinds) {
    SCOPED_TRACE(k.what);
    Folder dir;
    put(dir / "show.wav", "older");
    put(dir / ".notes.lumotuuri-abc.part", "not of the pattern: kept");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t killed = fork();
    if (killed == 0) {
      files::use_named_temporaries_only(k.named);
      files::Output out;
      std::string error;
      if (!out.open(dir / "show.wav", error)) _exit(2);
      out.write(std::string(100000, 'x'));
      if (write(ready[1], "w", 1) != 1) _exit(3);
      pause();
      _exit(4);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    // Another run's temporary, live (held open under its flock) all along.
    int live[2];
    ASSERT_EQ(pipe(live), 0);
    pid_t holder = fork();
    if (holder == 0) {
      files::use_named_temporaries_only(true);
      files::Output out;
      std::string error;
      if (!out.open(dir / "other.wav", error)) _exit(2);
      if (write(live[1], "w", 1) != 1) _exit(3);
      pause();
      _exit(4);
    }
    ASSERT_EQ(read(live[0], &c, 1), 1);
    kill(killed, SIGKILL);
    waitpid(killed, nullptr, 0);
    std::set<std::string> left = dir.names();
    left.erase("show.wav");
    left.erase(".notes.lumotuuri-abc.part");
    EXPECT_EQ(left.size(), k.named ? 2u : 1u) << "the live one and what the killed run left";
    {
      files::Output next;
      std::string error;
      ASSERT_TRUE(next.open(dir / "h.txt", error)) << error;
    }
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    left = dir.names();
    EXPECT_EQ(left.size(), 3u) << "the older file, the file not of the pattern, the live one";
    EXPECT_EQ(left.count("show.wav"), 1u);
    EXPECT_EQ(left.count(".notes.lumotuuri-abc.part"), 1u);
    for (const std::string& n : left) {
      if (n != "show.wav" && n != ".notes.lumotuuri-abc.part") {
        EXPECT_TRUE(temporary_of(n, "other.wav")) << n;
      }
    }
    EXPECT_EQ(contents(dir / "show.wav"), "older");
    close(ready[0]);
    close(ready[1]);
    close(live[0]);
    close(live[1]);
  }
}

TEST(Output, MissingFolderOrADirectoryFailsWithTheReasonAndCreatesNothing) {
  Folder dir;
  mkdir((dir / "sub").c_str(), 0755);
  struct Case {
    std::string target;
    const char* reason;
  } cases[] = {
      {dir / "missing/x.wav", "No such file or directory"},
      {dir / "sub", "Is a directory"},
      {dir / "sub/", "Is a directory"},
  };
  for (const Case& c : cases) {
    files::Output out;
    std::string error;
    EXPECT_FALSE(out.open(c.target, error)) << c.target;
    EXPECT_EQ(error, "cannot write " + c.target + ": " + c.reason);
  }
  EXPECT_EQ(dir.names(), std::set<std::string>{"sub"});
}

// A failed write to a device never removes the device, nor a copy of it.
TEST(Output, DeviceIsWrittenStraightAndNeverRemoved) {
  Folder dir;
  std::string full = dir / "full";
  if (mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) full = "/dev/full";
  for (const std::string& target : {full, std::string("/dev/null")}) {
    files::Output out;
    std::string error;
    ASSERT_TRUE(out.open(target, error)) << error;
    EXPECT_TRUE(out.straight());
    EXPECT_EQ(out.path_in_child(4), "") << "a child writes the descriptor itself";
    out.write(std::string(70000, 'x'));
    bool ok = out.commit(error);
    if (target == "/dev/null") {
      EXPECT_TRUE(ok) << error;
    } else {
      EXPECT_FALSE(ok);
      EXPECT_EQ(error, "cannot write " + target + ": No space left on device");
    }
    EXPECT_EQ(type_of(target), mode_t(S_IFCHR)) << target << " is gone or replaced";
  }
  EXPECT_EQ(dir.names().size(), full == "/dev/full" ? 0u : 1u);
}

TEST(Output, FifoIsWrittenStraightThrough) {
  Folder dir;
  std::string fifo = dir / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = contents(fifo); });
  files::Output out;
  std::string error;
  ASSERT_TRUE(out.open(fifo, error)) << error;
  EXPECT_TRUE(out.straight());
  out.write("through the pipe");
  EXPECT_TRUE(out.commit(error)) << error;
  reader.join();
  EXPECT_EQ(received, "through the pipe");
  EXPECT_EQ(type_of(fifo), mode_t(S_IFIFO));
  EXPECT_EQ(dir.names(), std::set<std::string>{"pipe"});
}

// Standard output ("-" where allowed, /dev/stdout, /dev/fd/N) is the
// descriptor itself: a redirection that appends keeps appending.
TEST(Output, StandardOutputNamesWriteTheDescriptorItself) {
  Folder dir;
  put(dir / "log", "kept\n");
  struct Case {
    const char* target;
    bool allow_dash;
  } cases[] = {{"-", true}, {"/dev/stdout", false}, {"/dev/fd/1", false}};
  for (const Case& c : cases) {
    pid_t child = fork();
    if (child == 0) {
      int fd = ::open((dir / "log").c_str(), O_WRONLY | O_APPEND);
      dup2(fd, STDOUT_FILENO);
      files::Output out;
      std::string error;
      bool ok = out.open(c.target, error, c.allow_dash) && out.straight() &&
                out.write(std::string(c.target) + "\n") && out.commit(error);
      _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(status, 0) << c.target;
  }
  EXPECT_EQ(contents(dir / "log"), "kept\n-\n/dev/stdout\n/dev/fd/1\n");
  EXPECT_EQ(dir.names(), std::set<std::string>{"log"});
  // Without the permission, "-" is a file name like any other.
  files::Output out;
  std::string error;
  std::string here = dir / "-";
  ASSERT_TRUE(out.open(here, error)) << error;
  EXPECT_FALSE(out.straight());
}

TEST(Output, SymbolicLinkStaysAndTheFileItNamesIsReplaced) {
  Folder dir;
  mkdir((dir / "real").c_str(), 0755);
  put(dir / "real/h.txt", "older");
  ASSERT_EQ(symlink("real/h.txt", (dir / "link").c_str()), 0);
  ASSERT_EQ(symlink("real/none", (dir / "dangling").c_str()), 0);
  files::Output out;
  std::string error;
  ASSERT_TRUE(out.open(dir / "link", error)) << error;
  out.write("newer");
  ASSERT_TRUE(out.commit(error)) << error;
  EXPECT_EQ(type_of(dir / "link"), mode_t(S_IFLNK));
  EXPECT_EQ(contents(dir / "real/h.txt"), "newer");
  EXPECT_EQ(dir.names(), (std::set<std::string>{"dangling", "link", "real"}));
  files::Output to_nothing;
  EXPECT_FALSE(to_nothing.open(dir / "dangling", error));
  EXPECT_EQ(type_of(dir / "dangling"), mode_t(S_IFLNK));
  EXPECT_FALSE(exists(dir / "real/none"));
}

// A file size limit stands for a full disk: the write fails part way.
TEST(Output, FailedWriteLeavesTheOlderFileAndNoPartialOne) {
  Folder dir;
  put(dir / "show.wav", "a good older file");
  pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    files::Output out;
    std::string error;
    if (!out.open(dir / "show.wav", error)) _exit(2);
    out.write(std::string(100000, 's'));
    bool ok = out.commit(error);
    bool said = error.find("File too large") != std::string::npos;
    _exit(ok ? 3 : said ? 0 : 4);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(contents(dir / "show.wav"), "a good older file");
  EXPECT_EQ(dir.names(), std::set<std::string>{"show.wav"});
}

TEST(Output, CommitAllRenamesNothingWhenOneOutputFails) {
  Folder dir;
  put(dir / "old.dro", "older");
  files::Output a, b, c;
  std::string error;
  ASSERT_TRUE(a.open(dir / "h.txt", error));
  ASSERT_TRUE(b.open(dir / "old.dro", error));
  ASSERT_TRUE(c.open("/dev/full", error));
  a.write("hashes");
  b.write("newer");
  c.write("sound");
  files::Output* all[] = {&a, &b, nullptr, &c};
  EXPECT_FALSE(files::commit_all(all, 4, error));
  EXPECT_EQ(error, "cannot write /dev/full: No space left on device");
  EXPECT_EQ(dir.names(), std::set<std::string>{"old.dro"});
  EXPECT_EQ(contents(dir / "old.dro"), "older");

  // And all of them when every one succeeds.
  ASSERT_TRUE(a.open(dir / "h.txt", error));
  ASSERT_TRUE(b.open(dir / "old.dro", error));
  a.write("hashes");
  b.write("newer");
  files::Output* both[] = {&a, &b};
  EXPECT_TRUE(files::commit_all(both, 2, error)) << error;
  EXPECT_EQ(contents(dir / "h.txt"), "hashes");
  EXPECT_EQ(contents(dir / "old.dro"), "newer");
}

// What a signal handler calls: every temporary gone, every target as it was.
TEST(Output, PendingTemporariesAreRemovedBySignalSafeCleanup) {
  for (const Kind& k : Kinds) {
    SCOPED_TRACE(k.what);
    Folder dir;
    put(dir / "a.png", "older");
    pid_t child = fork();
    if (child == 0) {
      files::use_named_temporaries_only(k.named);
      files::Output a, b;
      std::string error;
      if (!a.open(dir / "a.png", error) || !b.open(dir / "b.png", error)) _exit(2);
      a.write("partial");
      signal(SIGUSR1, [](int) {
        files::remove_pending_outputs();
        _exit(0);
      });
      raise(SIGUSR1);
      _exit(3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(dir.names(), std::set<std::string>{"a.png"});
    EXPECT_EQ(contents(dir / "a.png"), "older");
  }
}

}  // namespace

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

TEST(Output, NewFileAppearsOnlyAtCommitWithTheModeOfANewFile) {
  Folder dir;
  mode_t mask = umask(027);
  files::Output out;
  std::string error;
  ASSERT_TRUE(out.open(dir / "h.txt", error)) << error;
  EXPECT_FALSE(out.straight());
  std::string temp = out.temporary_path();
  EXPECT_NE(temp, dir / "h.txt");
  EXPECT_EQ(temp.rfind(dir.path() + "/", 0), 0u) << temp << " is not in the target's folder";
  EXPECT_TRUE(out.write("0 3 ab\n"));
  EXPECT_FALSE(exists(dir / "h.txt")) << "the target exists before the commit";
  ASSERT_TRUE(out.commit(error)) << error;
  umask(mask);
  EXPECT_EQ(contents(dir / "h.txt"), "0 3 ab\n");
  EXPECT_EQ(dir.names(), std::set<std::string>{"h.txt"});
  struct stat st {};
  ASSERT_EQ(stat((dir / "h.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(Output, AbandonedOrDestroyedOutputLeavesTheOlderFileAsItWas) {
  Folder dir;
  put(dir / "show.wav", "older");
  for (bool destroy : {false, true}) {
    std::string error;
    {
      files::Output out;
      ASSERT_TRUE(out.open(dir / "show.wav", error)) << error;
      out.write("newer, but cut short");
      EXPECT_EQ(dir.names().size(), 2u);  // the target and the temporary
      if (!destroy) out.abandon();
    }
    EXPECT_EQ(contents(dir / "show.wav"), "older") << (destroy ? "destroyed" : "abandoned");
    EXPECT_EQ(dir.names(), std::set<std::string>{"show.wav"});
  }
}

// A child writes the temporary by its path, as an encoder process would.
TEST(Output, TemporaryPathCanBeWrittenByAnotherProcess) {
  Folder dir;
  files::Output out;
  std::string error;
  ASSERT_TRUE(out.open(dir / "video.mp4", error)) << error;
  std::string command = "printf encoded > '" + out.temporary_path() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  ASSERT_TRUE(out.commit(error)) << error;
  EXPECT_EQ(contents(dir / "video.mp4"), "encoded");
  EXPECT_EQ(dir.names(), std::set<std::string>{"video.mp4"});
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
    EXPECT_EQ(out.temporary_path(), target);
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
  Folder dir;
  put(dir / "a.png", "older");
  pid_t child = fork();
  if (child == 0) {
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

}  // namespace

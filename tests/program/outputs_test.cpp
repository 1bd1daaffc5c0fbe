// The program's output files, run for real: whole or not at all, nothing
// touched that the program did not create, every output of a run or none,
// and a signal in any phase ends the run with nothing written.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "run_program.h"

namespace {

using testrun::contents;
using testrun::Folder;
using testrun::put;
using testrun::run;
using Names = std::set<std::string>;

mode_t type_of(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(Outputs, FailedShotNeverRemovesTheDeviceAtItsPath) {
  Folder dir;
  std::string device = dir / "full";
  if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) device = "/dev/full";  // not root
  testrun::Result r = run("$PROGRAM --headless --shot=100:" + device + " n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "lumotuuri: cannot write " + device + ": No space left on device\n");
  EXPECT_EQ(type_of(device), mode_t(S_IFCHR)) << device << " was removed or replaced";
}

// A file size limit of 1 KiB stands for a full disk (SIGXFSZ ignored, so
// that the writes fail with EFBIG as they would with ENOSPC).
TEST(Outputs, FullDiskLeavesEveryOlderFileAsItWas) {
  Folder dir;
  const char* const targets[] = {"h.txt", "s.wav", "s.dro", "a.png"};
  for (const char* t : targets) put(dir / t, std::string("a good older ") + t);
  testrun::Result r = run(
      "trap '' XFSZ; ulimit -f 1; exec $PROGRAM --headless --hashes=h.txt --wav=s.wav --dro=s.dro "
      "--shot=700:a.png a",
      dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has(r.err, ": File too large")) << r.err;
  for (const char* t : targets) EXPECT_EQ(contents(dir / t), std::string("a good older ") + t);
  EXPECT_EQ(dir.names(), (Names{"a.png", "h.txt", "s.dro", "s.wav"}));
}

// One output that cannot be written: the run says which, exits 1, and
// writes none of the others.
TEST(Outputs, OneFailedOutputWritesNoneOfTheOthers) {
  struct Case {
    const char* options;
    const char* reason;
  } cases[] = {
      {"--hashes=h.txt --wav=missing/x.wav a",
       "cannot write missing/x.wav: No such file or directory"},
      {"--hashes=missing/h.txt --wav=s.wav a",
       "cannot write missing/h.txt: No such file or directory"},
      {"--hashes=h.txt --dro=s.dro --shot=50:missing/a.png a",
       "cannot write missing/a.png: No such file or directory"},
      {"--wav=s.wav --dro=missing/s.dro a",
       "cannot write missing/s.dro: No such file or directory"},
      {"--hashes=h.txt --shot=10:a.png --shot=50:late.png --keys=40:esc n",
       "the show ended before frame 50; late.png not written"},
  };
  for (const Case& c : cases) {
    Folder dir;
    testrun::Result r = run(std::string("$PROGRAM --headless ") + c.options, dir.path());
    EXPECT_EQ(r.status, 1) << c.options;
    EXPECT_EQ(r.err, std::string("lumotuuri: ") + c.reason + "\n") << c.options;
    EXPECT_EQ(dir.names(), Names{}) << c.options;
  }
}

// What is not a regular file is written as the bytes come: standard
// output ("-", /dev/stdout) and a FIFO carry the same bytes as a file.
TEST(Outputs, StandardOutputAndFifosCarryTheSameBytesAsAFile) {
  Folder dir;
  ASSERT_EQ(run("$PROGRAM --headless --hashes=h.txt --wav=s.wav n", dir.path()).status, 0);
  std::string hashes = contents(dir / "h.txt"), wav = contents(dir / "s.wav");
  ASSERT_EQ(std::count(hashes.begin(), hashes.end(), '\n'), 2292);
  for (const char* target : {"-", "/dev/stdout"}) {
    testrun::Result r =
        run(std::string("$PROGRAM --headless --hashes=") + target + " n", dir.path());
    EXPECT_EQ(r.status, 0) << target << ": " << r.err;
    EXPECT_TRUE(r.out == hashes) << target << " gave " << r.out.size() << " bytes";
  }
  testrun::Result r =
      run("mkfifo pipe && { cat pipe > copy.wav & } && $PROGRAM --headless --wav=pipe n && wait",
          dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(contents(dir / "copy.wav") == wav);
  EXPECT_EQ(type_of(dir / "pipe"), mode_t(S_IFIFO));
  EXPECT_EQ(dir.names(), (Names{"copy.wav", "h.txt", "pipe", "s.wav"}));
}

// Many shots in one run (each file open until all are put in place
// together): more than 255 are written, and more than the most one run
// takes (4000) are refused before anything is written.
TEST(Outputs, HundredsOfShotsAreWrittenAndTooManyRefused) {
  Folder dir;
  std::string shots;
  for (int f = 0; f < 300; ++f) shots += " --shot=5:f" + std::to_string(f) + ".png";
  testrun::Result r = run("$PROGRAM --headless --until=5" + shots + " n", dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.names().size(), 300u);
  EXPECT_EQ(contents(dir / "f299.png").substr(1, 3), "PNG");

  Folder none;
  std::string script =
      "i=0; set --; while [ $i -le 4000 ]; do set -- \"$@\" --shot=5:f$i.png; "
      "i=$((i + 1)); done; $PROGRAM --headless \"$@\" n";
  r = run(script, none.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(has(r.err, "--shot: at most 4000 in one run")) << r.err;
  EXPECT_EQ(none.names(), Names{});
}

// The program in folder with the signals at their defaults; its pid.
pid_t start(const std::vector<std::string>& args, const std::string& folder) {
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
    std::vector<char*> argv;
    std::string path = testrun::program();
    argv.push_back(path.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

// The files that process pid has open in folder, as /proc/PID/fd/N paths
// (a temporary without a name shows there as "FOLDER/#INODE (deleted)").
std::vector<std::string> files_open_in(pid_t pid, const Folder& folder) {
  std::vector<std::string> open;
  std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  if (DIR* d = opendir(fds.c_str())) {
    while (dirent* e = readdir(d)) {
      char target[4096];
      std::string fd = fds + "/" + e->d_name;
      ssize_t n = readlink(fd.c_str(), target, sizeof target - 1);
      if (n <= 0) continue;
      target[n] = 0;
      if (std::string(target).rfind(folder.path() + "/", 0) == 0) open.push_back(fd);
    }
    closedir(d);
  }
  return open;
}

// Starts tune played headless for ten hours of virtual time into out/s.wav,
// and waits (up to 60 s) until the process has a file open in out (the
// WAV's temporary); its pid.
pid_t start_long_tune(const std::string& tune, const Folder& out) {
  pid_t pid =
      start({"--headless", "--play-tune=" + tune, "--seconds=36000", "--wav=s.wav"}, out.path());
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (files_open_in(pid, out).empty() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return pid;
}

// Waits until a file that process pid writes in folder holds `what` (a
// temporary, named or not); false if none does within timeout seconds.
bool wait_for_contents(pid_t pid, const Folder& folder, const std::string& what, double timeout) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
  while (std::chrono::steady_clock::now() < until) {
    for (const std::string& f : files_open_in(pid, folder))
      if (has(contents(f), what)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

int exit_status(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

// After the last frame the sound is converted to 384 kHz, which takes tens
// of seconds: ending signals end that with 128 + n, nothing written.  Three
// runs at a time (each holds a few hundred megabytes while it converts).
TEST(Outputs, SignalAfterTheLastFrameEndsTheRunWithNothingWritten) {
  const int signals[] = {SIGTERM, SIGINT, SIGQUIT, SIGPIPE, SIGUSR1, SIGALRM};
  constexpr std::size_t Wave = 3;
  struct Run {
    int sig;
    std::unique_ptr<Folder> dir;
    pid_t pid;
  };
  for (std::size_t first = 0; first < std::size(signals); first += Wave) {
    std::vector<Run> runs;
    for (std::size_t i = first; i < first + Wave && i < std::size(signals); ++i) {
      auto dir = std::make_unique<Folder>();
      pid_t pid =
          start({"--headless", "--hashes=h.txt", "--wav=s.wav", "--rate=384000", "a"}, dir->path());
      runs.push_back({signals[i], std::move(dir), pid});
    }
    for (Run& r : runs) {
      // The last frame's hash is in.
      bool converting = wait_for_contents(r.pid, *r.dir, "\n2291 ", 60);
      kill(r.pid, r.sig);
      int status = exit_status(r.pid);
      EXPECT_TRUE(converting) << "signal " << r.sig << ": the show's last frame was not reached";
      EXPECT_EQ(status, 128 + r.sig) << "signal " << r.sig;
      EXPECT_EQ(r.dir->names(), Names{}) << "signal " << r.sig;
    }
  }
}

// What the kernel says a process sleeps in ("0" where it keeps that to
// itself).
std::string sleeping_in(pid_t pid) {
  std::string w = contents("/proc/" + std::to_string(pid) + "/wchan");
  return w.empty() ? "0" : w;
}

// Opening a FIFO for writing waits for a reader; a signal there ends the
// run with 128 + n and its one line, as anywhere else.
TEST(Outputs, SignalWhileAnOutputFifoWaitsForItsReader) {
  struct Case {
    std::vector<std::string> args;
    const char* line;
  } cases[] = {
      {{"--headless", "--hashes=fifo", "n"}, "lumotuuri: stopped by signal 15; nothing written\n"},
      {{"--export-tune=fifo"}, "lumotuuri: stopped by signal 15; nothing written\n"},
      {{"--headless", "--record=fifo.mkv", "n"},
       "lumotuuri: stopped by signal 15; fifo.mkv not written\n"},
  };
  for (const Case& c : cases) {
    Folder dir;
    ASSERT_EQ(run("mkfifo fifo fifo.mkv", dir.path()).status, 0);
    std::string err = dir / "err";
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir.path().c_str()) != 0 || !std::freopen(err.c_str(), "w", stderr)) _exit(126);
      execl("/bin/sh", "sh", "-c", "exec \"$0\" \"$@\"", testrun::program().c_str(),
            c.args[0].c_str(), c.args.size() > 1 ? c.args[1].c_str() : nullptr,
            c.args.size() > 2 ? c.args[2].c_str() : nullptr, static_cast<char*>(nullptr));
      _exit(127);
    }
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (sleeping_in(pid) != "wait_for_partner" && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (sleeping_in(pid) == "0") {
      kill(pid, SIGKILL);
      exit_status(pid);
      GTEST_SKIP() << "the kernel does not say where a process sleeps (/proc/PID/wchan)";
    }
    EXPECT_EQ(sleeping_in(pid), "wait_for_partner") << c.args[0];
    kill(pid, SIGTERM);
    EXPECT_EQ(exit_status(pid), 128 + SIGTERM) << c.args[0];
    EXPECT_EQ(contents(err), c.line) << c.args[0];
    EXPECT_EQ(dir.names(), (Names{"err", "fifo", "fifo.mkv"})) << c.args[0];
  }
}

// A headless menu without its answer ends the run with status 2 at once,
// the temporaries of its outputs removed.
TEST(Outputs, MenuWithoutAnAnswerLeavesNoFile) {
  Folder dir;
  testrun::Result r =
      run("$PROGRAM --headless --hashes=h.txt --wav=s.wav --shot=5:a.png", dir.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(has(r.err, "the menu is waiting for a key")) << r.err;
  EXPECT_EQ(dir.names(), Names{});
}

// A tune played headless for ten hours of virtual time: a signal while it
// plays ends the run with nothing written.
TEST(Outputs, SignalWhileATunePlaysEndsTheRunWithNothingWritten) {
  Folder dir;
  ASSERT_EQ(run("$PROGRAM --export-tune=t.rad", dir.path()).status, 0);
  Folder out;
  pid_t pid = start_long_tune(dir / "t.rad", out);
  EXPECT_EQ(files_open_in(pid, out).size(), 1u) << "the temporary of the WAV file is not open";
  kill(pid, SIGTERM);
  EXPECT_EQ(exit_status(pid), 128 + SIGTERM);
  EXPECT_EQ(out.names(), Names{});
}

// A sanitizer's shadow memory takes more address space than any limit
// below leaves: the test that sets one is not for such a build.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool SanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SanitizedBuild = true;
#else
constexpr bool SanitizedBuild = false;
#endif
#else
constexpr bool SanitizedBuild = false;
#endif

// Memory that cannot be had ends the run through its way out: one line,
// status 1, nothing written and the older file as it was (an uncaught
// std::bad_alloc aborted, status 134).  The frames of the largest video
// size do not fit in 200 MB of address space; the program and its
// libraries do (they load in 60 MB).
TEST(Outputs, OutOfMemoryIsOneLineAndStatus1) {
  if (SanitizedBuild) GTEST_SKIP() << "a sanitizer's shadow memory does not fit a memory limit";
  Folder dir;
  put(dir / "v.mkv", "an older video");
  testrun::Result r = run(
      "ulimit -v 200000 && exec $PROGRAM --headless --record=v.mkv --size=7680x4320 --until=2 n",
      dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "lumotuuri: out of memory; nothing written\n");
  EXPECT_EQ(contents(dir / "v.mkv"), "an older video");
  EXPECT_EQ(dir.names(), Names{"v.mkv"});
}

// SIGKILL, which no handler sees, while the WAV file is being written:
// nothing is left in the folder (the temporary has no name), or, where the
// system has no such temporaries, the next run into the folder removes it.
TEST(Outputs, KilledRunLeavesNoTemporaryBehind) {
  Folder dir;
  ASSERT_EQ(run("$PROGRAM --export-tune=t.rad", dir.path()).status, 0);
  Folder out;
  pid_t pid = start_long_tune(dir / "t.rad", out);
  ASSERT_EQ(files_open_in(pid, out).size(), 1u) << "the temporary of the WAV file is not open";
  kill(pid, SIGKILL);
  EXPECT_EQ(exit_status(pid), 1000 + SIGKILL);
  EXPECT_LE(out.names().size(), 1u);
  ASSERT_EQ(run("$PROGRAM --headless --hashes=h.txt --until=0 n", out.path()).status, 0);
  EXPECT_EQ(out.names(), Names{"h.txt"});
}

// An older file that the run rewrites keeps its permissions and, where the
// program may give them (as root), its owner and group: a private file of
// another user stays private and that user's.
TEST(Outputs, RewrittenFilesKeepTheirModeAndOwner) {
  bool root = geteuid() == 0;
  uid_t owner = root ? 65534 : geteuid();  // nobody
  gid_t group = root ? 65534 : getegid();
  Folder dir;
  const char* const targets[] = {"h.txt", "a.png", "s.wav", "s.dro"};
  for (const char* t : targets) {
    put(dir / t, "older");
    ASSERT_EQ(chown((dir / t).c_str(), owner, group), 0);
    ASSERT_EQ(chmod((dir / t).c_str(), 0600), 0);
  }
  testrun::Result r =
      run("$PROGRAM --headless --hashes=h.txt --shot=5:a.png --wav=s.wav --dro=s.dro --until=5 a",
          dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* t : targets) {
    struct stat st {};
    ASSERT_EQ(stat((dir / t).c_str(), &st), 0);
    EXPECT_NE(contents(dir / t), "older") << t;
    EXPECT_EQ(st.st_mode & 07777, 0600u) << t;
    EXPECT_EQ(st.st_uid, owner) << t;
    EXPECT_EQ(st.st_gid, group) << t;
  }
}

TEST(Export, DataFolderIsCreatedButNotItsParents) {
  Folder dir;
  testrun::Result r = run("$PROGRAM --export-data=missing/a/b", dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "lumotuuri: cannot create missing/a/b: No such file or directory\n");
  EXPECT_EQ(dir.names(), Names{});

  r = run("$PROGRAM --export-data=data --export-tune=t.rad", dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.names(), (Names{"data", "t.rad"}));
  std::set<std::string> items;
  for (const char* n : {"TitleScreen.bin", "CgaPicture.bin", "BlockFont.bin", "RadTune.bin"})
    items.insert(n);
  Names in_data;
  if (DIR* d = opendir((dir / "data").c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') in_data.insert(e->d_name);
    closedir(d);
  }
  for (const std::string& n : items) EXPECT_EQ(in_data.count(n), 1u) << n;
  for (const std::string& n : in_data) EXPECT_EQ(n.substr(n.size() - 4), ".bin") << n;
  EXPECT_EQ(contents(dir / "data/RadTune.bin"), contents(dir / "t.rad"));
}

// One file of an export that cannot be written: none of the others is,
// and a folder made for the export is taken away again.
TEST(Export, OneFileThatCannotBeWrittenLeavesNoOther) {
  struct Case {
    const char* setup;
    const char* options;
    const char* reason;
    Names left;
  } cases[] = {
      {"mkdir -p out/RadTune.bin",
       "--export-data=out --export-tune=t.rad",
       "cannot write out/RadTune.bin: Is a directory",
       {"out"}},
      {"true",
       "--export-data=new --export-tune=missing/t.rad",
       "cannot write missing/t.rad: No such file or directory",
       {}},
  };
  for (const Case& c : cases) {
    Folder dir;
    testrun::Result r = run(std::string(c.setup) + " && $PROGRAM " + c.options, dir.path());
    EXPECT_EQ(r.status, 1) << c.options;
    EXPECT_EQ(r.err, std::string("lumotuuri: ") + c.reason + "\n") << c.options;
    EXPECT_EQ(dir.names(), c.left) << c.options;
    if (c.left.count("out")) {
      EXPECT_EQ(run("ls -A out", dir.path()).out, "RadTune.bin\n");
    }
  }
}

// An export that runs out of room names the file and the reason in its one
// line: a full device, and a file size limit of 1 KiB standing for a full
// disk (SIGXFSZ ignored, so that the writes fail with EFBIG).
TEST(Export, NoRoomNamesTheFileAndTheReason) {
  struct Case {
    const char* command;
    const char* line;
  } cases[] = {
      {"$PROGRAM --export-tune=/dev/full",
       "lumotuuri: cannot write /dev/full: No space left on device\n"},
      {"trap '' XFSZ; ulimit -f 1; exec $PROGRAM --export-tune=t.rad",
       "lumotuuri: cannot write t.rad: File too large\n"},
      {"trap '' XFSZ; ulimit -f 1; exec $PROGRAM --export-dos=dos",
       "lumotuuri: cannot write dos/LUMO.COM: File too large\n"},
      {"trap '' XFSZ; ulimit -f 1; exec $PROGRAM --export-data=data", ": File too large\n"},
  };
  for (const Case& c : cases) {
    Folder dir;
    testrun::Result r = run(c.command, dir.path());
    EXPECT_EQ(r.status, 1) << c.command;
    EXPECT_EQ(r.err.rfind("lumotuuri: cannot write ", 0), 0u) << c.command << ": " << r.err;
    EXPECT_TRUE(r.err.size() >= std::strlen(c.line) &&
                r.err.compare(r.err.size() - std::strlen(c.line), std::string::npos, c.line) == 0)
        << c.command << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(dir.names(), Names{}) << c.command;
  }
}

// The program run with args in folder to its end: its exit status (as
// exit_status gives it) and its peak memory in KiB.
int run_measured(const std::vector<std::string>& args, const std::string& folder, long& kib) {
  pid_t pid = start(args, folder);
  int status = 0;
  rusage use{};
  wait4(pid, &status, 0, &use);
  kib = use.ru_maxrss;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

// A tune played for long: its WAV is written as it plays, in memory that
// does not grow with its length (a quarter of an hour took 160 MiB more
// than a minute when the sound was kept whole), and a sound longer than a
// plain WAV's 32-bit sizes hold is written as RF64, its sizes in its ds64
// chunk.  (That one, 5,600 s at 384 kHz, is only begun: its reader takes
// the header and leaves, which ends the run with SIGPIPE.)
TEST(PlayTune, LongTunesAreWrittenAsTheyPlay) {
  Folder dir;
  ASSERT_EQ(run("$PROGRAM --export-tune=t.rad", dir.path()).status, 0);
  std::string tune = "--play-tune=" + (dir / "t.rad");
  long minute = 0, quarter = 0;
  ASSERT_EQ(
      run_measured({"--headless", tune, "--seconds=60", "--wav=/dev/null"}, dir.path(), minute), 0);
  ASSERT_EQ(
      run_measured({"--headless", tune, "--seconds=900", "--wav=/dev/null"}, dir.path(), quarter),
      0);
  EXPECT_LT(quarter - minute, 40 * 1024)
      << minute << " KiB for a minute, " << quarter << " KiB for a quarter of an hour";

  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  testrun::Result r =
      run("{ head -c 80 fifo > header & } && timeout -s KILL 60 $PROGRAM --headless " + tune +
              " --seconds=5600 --rate=384000 --wav=fifo; echo $? > status; wait",
          dir.path());
  EXPECT_EQ(contents(dir / "status"), std::to_string(128 + SIGPIPE) + "\n") << r.err;
  std::string h = contents(dir / "header");
  ASSERT_EQ(h.size(), 80u);
  auto le64 = [&](std::size_t at) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | uint8_t(h[at + std::size_t(i)]);
    return v;
  };
  EXPECT_EQ(h.substr(0, 4), "RF64");
  EXPECT_EQ(h.substr(8, 8), "WAVEds64");
  EXPECT_EQ(le64(28), uint64_t(5600) * 384000 * 2) << "the data's size";
  EXPECT_EQ(le64(36), uint64_t(5600) * 384000) << "the samples";
  EXPECT_EQ(h.substr(72, 4), "data");
}

// --play-tune opens without waiting and takes regular files only, saying
// why in its one line (the timeout only ends an open that would hang).
TEST(PlayTune, WhatIsNotARegularFileIsRefusedAtOnceWithTheReason) {
  struct Case {
    const char* setup;
    const char* path;
    const char* reason;
  } cases[] = {
      {"mkfifo fifo", "fifo", "it is a FIFO, not a regular file"},
      {"mkdir tunes", "tunes", "it is a directory"},
      {"true", "none.rad", "No such file or directory"},
  };
  for (const Case& c : cases) {
    Folder dir;
    testrun::Result r =
        run(std::string(c.setup) +
                " && timeout -s KILL 20 $PROGRAM --headless --seconds=1 --play-tune=" + c.path,
            dir.path());
    EXPECT_EQ(r.status, 2) << c.path;
    EXPECT_EQ(r.err, std::string("lumotuuri: cannot read ") + c.path + ": " + c.reason + "\n");
  }
}

}  // namespace

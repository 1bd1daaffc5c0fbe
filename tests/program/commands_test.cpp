// The README's commands, play.sh, test.sh and scripts/play-dos.sh, run
// from a copy of the checkout whose set-up, build and test tools are
// stand-ins: the set-up logs the sets of packages it is asked for, the
// build keeps a folder's options as a CMake cache does (an option given
// replaces the one kept, the others stay), the program says where it runs,
// and ctest finds tests only in a folder whose LUMO_TESTS is not OFF, with
// ctest's own exit statuses (0 when it finds none, unless --no-tests=error).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "run_program.h"

namespace {

using testrun::contents;
using testrun::Folder;
using testrun::put;
using testrun::run;

// The stand-ins, as shell scripts.  Each call is logged to $LOG.
const char* const FakeBuild = R"(#!/bin/sh
# scripts/build.sh DIR OPTIONS...: keeps DIR's options in DIR/cache.
cd "$(dirname "$0")/.."
dir=$1; shift
mkdir -p "$dir"
touch "$dir/cache"
for a in "$@"; do
  case $a in -D*=*) key=${a#-D}; key=${key%%=*}
    grep -v "^$key=" "$dir/cache" > "$dir/cache.new"; echo "${a#-D}" >> "$dir/cache.new"; mv "$dir/cache.new" "$dir/cache";;
  esac
done
echo "build $dir $*" >> "$LOG"
printf '#!/bin/sh\necho "ran in $(pwd) with $*"\n' > "$dir/lumotuuri"
chmod +x "$dir/lumotuuri"
)";
const char* const FakeCtest = R"(#!/bin/sh
# ctest: tests are found where the folder's LUMO_TESTS is not OFF, or
# nowhere when NO_TESTS is set.
echo "ctest $(pwd) $*" >> "$LOG"
if [ -z "$NO_TESTS" ] && ! grep -q '^LUMO_TESTS=OFF$' cache 2>/dev/null; then echo "100% tests passed"; exit 0; fi
echo "No tests were found!!!"
for a in "$@"; do [ "$a" = "--no-tests=error" ] && exit 8; done
exit 0
)";

// A copy of the checkout's two commands with the stand-ins; LOG and PATH
// set by prefix().
class Checkout {
 public:
  Checkout() {
    std::string source = LUMO_SOURCE_DIR;
    run("mkdir -p scripts bin && cp '" + source + "/play.sh' '" + source +
            "/test.sh' . && "
            "printf '#!/bin/sh\\necho \"deps $*\" >> \"$LOG\"\\n' > scripts/deps.sh && "
            "printf '#!/bin/sh\\n' > scripts/format.sh && "
            "printf '#!/bin/sh\\necho fuzz >> \"$LOG\"\\n' > scripts/fuzz.sh",
        dir_.path());
    put(dir_ / "scripts/build.sh", FakeBuild);
    put(dir_ / "bin/ctest", FakeCtest);
    run("chmod +x play.sh test.sh scripts/*.sh bin/ctest", dir_.path());
  }
  std::string prefix() const {
    return "LOG='" + (dir_ / "log") + "' PATH='" + (dir_ / "bin") + ":'\"$PATH\" ";
  }
  const Folder& dir() const { return dir_; }
  std::string log() const { return contents(dir_ / "log"); }

 private:
  Folder dir_;
};

TEST(Commands, PlayRunsTheProgramWhereTheUserStands) {
  Checkout c;
  Folder user;
  testrun::Result r =
      run(c.prefix() + "'" + (c.dir() / "play.sh") + "' --headless --hashes=h.txt n", user.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "ran in " + user.path() + " with --headless --hashes=h.txt n\n");
}

// play.sh installs the sets of what watching needs (the page's tools for
// --web), test.sh everything.
TEST(Commands, PlayInstallsOnlyWhatWatchingNeeds) {
  struct Case {
    const char* script;
    const char* arguments;
    const char* deps;  // the line deps.sh logs
  } cases[] = {
      {"play.sh", "n", "deps watch\n"},
      {"play.sh", "--web", "deps watch page\n"},
      {"test.sh", "", "deps \n"},
  };
  for (const Case& k : cases) {
    Checkout c;
    run(c.prefix() + "'" + (c.dir() / k.script) + "' " + k.arguments, c.dir().path());
    std::string log = c.log();
    EXPECT_EQ(log.substr(0, log.find('\n') + 1), k.deps) << k.script << " " << k.arguments << ":\n"
                                                         << log;
  }
}

// play.sh first, then test.sh: the test run still finds the normal build's
// tests, in every folder it tests.
TEST(Commands, TestAfterPlayStillRunsTheTests) {
  Checkout c;
  Folder user;
  ASSERT_EQ(run(c.prefix() + "'" + (c.dir() / "play.sh") + "' n", user.path()).status, 0);
  testrun::Result r = run(c.prefix() + "'" + (c.dir() / "test.sh") + "'", user.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("No tests were found"), std::string::npos) << r.out << "\n" << c.log();
  EXPECT_NE(c.log().find("ctest " + (c.dir() / "build") + " "), std::string::npos) << c.log();
}

TEST(Commands, TestFailsWhenATestRunFindsNoTests) {
  Checkout c;
  testrun::Result r =
      run(c.prefix() + "NO_TESTS=1 '" + (c.dir() / "test.sh") + "'", c.dir().path());
  EXPECT_NE(r.status, 0) << c.log();
  EXPECT_NE(r.out.find("No tests were found"), std::string::npos);
}

// Both compilers see the tests: one build with each, tests on.
TEST(Commands, TestBuildsTheTestsWithGccAndWithClang) {
  Checkout c;
  ASSERT_EQ(run(c.prefix() + "'" + (c.dir() / "test.sh") + "'", c.dir().path()).status, 0)
      << c.log();
  std::string log = c.log();
  bool clang = false, default_compiler = false;
  std::size_t at = 0;
  while ((at = log.find("build ", at)) != std::string::npos) {
    std::size_t end = log.find('\n', at);
    std::string line = log.substr(at, end - at);
    at = end;
    if (line.find("LUMO_TESTS=OFF") != std::string::npos ||
        line.find("LUMO_FUZZ=ON") != std::string::npos)
      continue;
    if (line.find("CMAKE_CXX_COMPILER=clang++") != std::string::npos)
      clang = true;
    else if (line.find("CMAKE_CXX_COMPILER") == std::string::npos)
      default_compiler = true;
  }
  EXPECT_TRUE(clang) << log;
  EXPECT_TRUE(default_compiler) << log;
}

// scripts/play-dos.sh with stand-ins for the set-up, the build and DOSBox,
// which turns the terminal's echo off and crashes, as DOSBox drawing into
// a terminal did on Ctrl-C.
class DosCheckout {
 public:
  DosCheckout() {
    std::string source = LUMO_SOURCE_DIR;
    run("mkdir -p scripts bin && cp '" + source + "/scripts/play-dos.sh' '" + source +
            "/scripts/dosbox-drive.sh' scripts/ && printf '#!/bin/sh\\n' > scripts/deps.sh",
        dir_.path());
    put(dir_ / "scripts/build.sh",
        "#!/bin/sh\necho build >> \"$LOG\"\nmkdir -p \"$1/dos\" && : > \"$1/dos/LUMO.COM\"\n");
    put(dir_ / "bin/dosbox", "#!/bin/sh\necho dosbox >> \"$LOG\"\nstty -echo\nkill -SEGV $$\n");
    run("chmod +x scripts/*.sh bin/dosbox", dir_.path());
  }
  std::string prefix() const {
    return "LOG='" + (dir_ / "log") + "' PATH='" + (dir_ / "bin") + ":'\"$PATH\" ";
  }
  // (Appended, not `"'" + path`: gcc 12 at -O3 takes that operator+ for an
  // overlapping copy, a false -Wrestrict.)
  std::string script() const {
    std::string s = "'";
    s += dir_ / "scripts/play-dos.sh";
    return s + "'";
  }
  std::string log() const { return contents(dir_ / "log"); }

 private:
  Folder dir_;
};

TEST(Commands, PlayDosWithoutADisplayIsOneLineAndStatus2) {
  DosCheckout c;
  testrun::Result r = run(c.prefix() + "env -u DISPLAY -u SDL_VIDEODRIVER " + c.script());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "play-dos.sh: no display to open DOSBox's window on (DISPLAY is not set)\n");
  EXPECT_EQ(c.log(), "") << "nothing is built or started";
}

// In a terminal (script(1) gives the run one): echo is on again after the
// script, whatever DOSBox left.
TEST(Commands, PlayDosPutsTheTerminalBackWhateverDosboxDoes) {
  DosCheckout c;
  Folder scratch;
  put(scratch / "inner.sh",
      c.prefix() + "DISPLAY=:99 " + c.script() +
          " > /dev/null 2>&1; echo status=$?; stty -a | grep -o -- '-*echo '");
  testrun::Result r = run("script -qec 'sh inner.sh' /dev/null < /dev/null", scratch.path());
  EXPECT_NE(r.out.find("status=139"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\necho "), std::string::npos) << "echo is off after the script: " << r.out;
  EXPECT_EQ(c.log(), "build\ndosbox\n");
}

}  // namespace

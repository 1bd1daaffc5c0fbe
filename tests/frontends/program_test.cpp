// The program as a user runs it from a shell: help, version, the lengths
// of a tune played headless, and what the command line refuses.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

struct Outcome {
  int status;
  std::string out, err;
};

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string scratch(const std::string& name) {
  return "/tmp/lumo-program-" + std::to_string(getpid()) + "-" + name;
}

// Runs the program with arguments (shell words) and standard input from
// /dev/null; its status and both outputs.
Outcome run(const std::string& arguments) {
  std::string out = scratch("out"), err = scratch("err");
  std::string command = std::string(LUMO_PROGRAM) + " " + arguments + " < /dev/null > " + out + " 2> " + err;
  int raw = std::system(command.c_str());
  Outcome r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(out), read_file(err)};
  std::remove(out.c_str());
  std::remove(err.c_str());
  return r;
}

TEST(Program, HelpAndVersion) {
  Outcome help = run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: lumotuuri", 0), 0u) << help.out;
  Outcome h = run("-h");
  EXPECT_EQ(h.status, 0);
  EXPECT_EQ(h.out, help.out);
  Outcome version = run("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(std::regex_match(version.out, std::regex("lumotuuri [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << version.out;
  EXPECT_EQ(version.err, "");
}

// Refusals: one line naming what to do, the usage hint, status 2, and
// nothing written.
TEST(Program, RefusalsSayWhatToDo) {
  std::string shot = scratch("x.jpg");
  struct Case {
    std::string arguments, says;
  } cases[] = {
      {"--headless --rate=8000 n", "add --wav=FILE.wav"},
      {"--headless --seconds=3 n", "add --play-tune=FILE.rad"},
      {"--headless --keys=1 a", "which 'a' skips"},
      {"--headless --shot=10:" + shot + " n", "PNG pictures only"},
  };
  for (const Case& c : cases) {
    Outcome r = run(c.arguments);
    EXPECT_EQ(r.status, 2) << c.arguments;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.err.substr(r.err.find('\n') + 1), "Try 'lumotuuri --help' for more information.\n");
  }
  EXPECT_NE(access(shot.c_str(), F_OK), 0);
}

// The WAV of a tune played headless for N seconds is N seconds long to the
// sample, also beyond the show's length.
TEST(Program, HeadlessTuneIsExactlyAsLongAsAsked) {
  std::string tune = scratch("t.rad"), wav = scratch("t.wav");
  ASSERT_EQ(run("--export-tune=" + tune).status, 0);
  struct Case {
    int seconds, rate;
  } cases[] = {{5, 0}, {5, 44100}, {1, 8000}, {504, 0}, {600, 0}};
  for (const Case& c : cases) {
    std::string rate = c.rate ? " --rate=" + std::to_string(c.rate) : "";
    Outcome r = run("--headless --play-tune=" + tune + " --seconds=" + std::to_string(c.seconds) + " --wav=" + wav + rate);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string bytes = read_file(wav);
    ASSERT_GE(bytes.size(), 44u);
    uint32_t rate_in_file = uint8_t(bytes[24]) | uint8_t(bytes[25]) << 8 | uint8_t(bytes[26]) << 16 |
                            uint32_t(uint8_t(bytes[27])) << 24;
    uint32_t expected_rate = c.rate ? uint32_t(c.rate) : 49716u;
    EXPECT_EQ(rate_in_file, expected_rate);
    EXPECT_EQ((bytes.size() - 44) / 2, uint64_t(c.seconds) * expected_rate) << c.seconds << " s at " << c.rate;
  }
  std::remove(tune.c_str());
  std::remove(wav.c_str());
}

}  // namespace

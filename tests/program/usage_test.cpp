// The program as a user runs it from a shell: help, version, the lengths
// of a tune played headless, and what the command line refuses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <string>

#include "tests/program/run_program.h"

namespace {

using testrun::Folder;
using testrun::run;

TEST(Usage, HelpAndVersion) {
  auto help = run("$PROGRAM --help < /dev/null");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: lumotuuri", 0), 0u) << help.out;
  auto h = run("$PROGRAM -h < /dev/null");
  EXPECT_EQ(h.status, 0);
  EXPECT_EQ(h.out, help.out);
  auto version = run("$PROGRAM --version < /dev/null");
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(std::regex_match(version.out, std::regex("lumotuuri [0-9]+\\.[0-9]+\\.[0-9]+\n")))
      << version.out;
  EXPECT_EQ(version.err, "");
}

// Refusals: one line naming what to do, the usage hint, status 2, and
// nothing written.
TEST(Usage, RefusalsSayWhatToDo) {
  Folder folder;
  std::string shot = folder / "x.jpg";
  struct Case {
    std::string arguments, says;
  } cases[] = {
      {"--headless --rate=8000 n", "add --wav=FILE.wav"},
      {"--headless --seconds=3 n", "add --play-tune=FILE.rad"},
      {"--headless --keys=1 a", "which 'a' skips"},
      {"--headless --shot=10:" + shot + " n", "PNG pictures only"},
  };
  for (const Case& c : cases) {
    auto r = run("$PROGRAM " + c.arguments + " < /dev/null");
    EXPECT_EQ(r.status, 2) << c.arguments;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.err.substr(r.err.find('\n') + 1), "Try 'lumotuuri --help' for more information.\n");
  }
  EXPECT_NE(access(shot.c_str(), F_OK), 0);
}

// The WAV of a tune played headless for N seconds is N seconds long to the
// sample, also beyond the show's length.
TEST(Usage, HeadlessTuneIsExactlyAsLongAsAsked) {
  Folder folder;
  std::string tune = folder / "t.rad", wav = folder / "t.wav";
  ASSERT_EQ(run("$PROGRAM --export-tune=" + tune).status, 0);
  struct Case {
    int seconds, rate;
  } cases[] = {{5, 0}, {5, 44100}, {1, 8000}, {504, 0}, {600, 0}};
  for (const Case& c : cases) {
    std::string rate = c.rate ? " --rate=" + std::to_string(c.rate) : "";
    auto r = run("$PROGRAM --headless --play-tune=" + tune +
                 " --seconds=" + std::to_string(c.seconds) + " --wav=" + wav + rate);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string bytes = testrun::contents(wav);
    ASSERT_GE(bytes.size(), 44u);
    uint32_t rate_in_file = uint8_t(bytes[24]) | uint8_t(bytes[25]) << 8 |
                            uint8_t(bytes[26]) << 16 | uint32_t(uint8_t(bytes[27])) << 24;
    uint32_t expected_rate = c.rate ? uint32_t(c.rate) : 49716u;
    EXPECT_EQ(rate_in_file, expected_rate);
    EXPECT_EQ((bytes.size() - 44) / 2, uint64_t(c.seconds) * expected_rate)
        << c.seconds << " s at " << c.rate;
  }
}

}  // namespace

// Whole files in: regular files only, and an open that never waits.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "program/files/files.h"

namespace {

TEST(ReadFile, RegularFilesOnlyWithTheReasonInTheLine) {
  char name[] = "/tmp/lumo-read-XXXXXX";
  std::string dir = mkdtemp(name);
  std::ofstream(dir + "/tune.rad") << "RAD by REALiTY!!";
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
  struct Case {
    std::string path;
    const char* reason;  // nullptr: read
  } cases[] = {
      {dir + "/tune.rad", nullptr},
      {dir, "it is a directory"},
      {dir + "/fifo", "it is a FIFO, not a regular file"},
      {"/dev/null", "it is a character device, not a regular file"},
      {dir + "/missing.rad", "No such file or directory"},
  };
  for (const Case& c : cases) {
    // In a child with an alarm: an open that waited for a writer would
    // hang the test otherwise.
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    pid_t child = fork();
    if (child == 0) {
      alarm(10);
      std::vector<uint8_t> bytes;
      std::string error;
      bool ok = files::read_file(c.path, 65536, bytes, error);
      std::string line = ok ? std::string(bytes.begin(), bytes.end()) : "error: " + error;
      ssize_t n = write(channel[1], line.data(), line.size());
      _exit(n == ssize_t(line.size()) ? 0 : 1);
    }
    close(channel[1]);
    std::string got;
    char buf[256];
    ssize_t n;
    while ((n = read(channel[0], buf, sizeof buf)) > 0) got.append(buf, std::size_t(n));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status))
        << c.path << ": the read did not return (status " << status << ")";
    if (c.reason)
      EXPECT_EQ(got, "error: cannot read " + c.path + ": " + c.reason);
    else
      EXPECT_EQ(got, "RAD by REALiTY!!");
  }
  std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace

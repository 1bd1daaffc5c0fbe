/*
 * Forks a shell for each script, sends its two output streams to files in a scratch folder, and
 * reads them back once the child has been waited for.
 */
#include "run_program.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace testrun {

std::string program() {
  const char* other = std::getenv("LUMO_PROGRAM_UNDER_TEST");
  // A variable set to the empty string counts as unset.
  return other && *other ? other : LUMO_PROGRAM;
}

std::string contents(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  // A missing or empty file both give "", so callers can't tell them apart.
  s << f.rdbuf();
  return s.str();
}

void put(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

Result run(const std::string& script, const std::string& folder) {
  Folder scratch;
  std::string out = scratch / "out", err = scratch / "err";
  pid_t child = fork();
  if (child == 0) {
    if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
    setenv("PROGRAM", program().c_str(), 1);
    // Redirecting before the script runs covers all its commands; the absolute paths still hold
    // after the chdir.
    std::string line = "exec > '" + out + "' 2> '" + err + "'; " + script;
    execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  Result r;
  // A shell killed by SIGTERM (15) gives 143, as if it had exited with 128 + 15.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = contents(out);
  r.err = contents(err);
  return r;
}

Folder::Folder() {
  char name[] = "/tmp/lumo-run-XXXXXX";
  // mkdtemp fills in the X's in place, so name must be a writable array.
  path_ = mkdtemp(name);
}

Folder::~Folder() {
  std::string command = "rm -rf '" + path_ + "'";
  if (std::system(command.c_str()) != 0) {
  }
}

std::set<std::string> Folder::names() const {
  std::set<std::string> out;
  if (DIR* d = opendir(path_.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") out.insert(n);
    }
    closedir(d);
  }
  return out;
}

}  // namespace testrun

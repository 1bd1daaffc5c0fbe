// run_program.h - the program run for real by the tests of this folder: a
// shell command line with the program's path in it, its status and what it
// printed, and a scratch folder for its files.
#pragma once

#include <set>
#include <string>

namespace testrun {

// The program under test: LUMO_PROGRAM, or the path in the environment
// variable LUMO_PROGRAM_UNDER_TEST (to run these tests against another
// build of it).
std::string program();

struct Result {
  int status = -1;  // the exit status, or 128 + n after signal n
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs `sh -c script` with PROGRAM in the environment naming the program,
// in folder (the current folder when empty).
Result run(const std::string& script, const std::string& folder = "");

// A fresh folder under /tmp, removed with its contents at the end.
class Folder {
 public:
  Folder();
  ~Folder();
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }
  // The names in the folder, hidden ones included.
  std::set<std::string> names() const;

 private:
  std::string path_;
};

std::string contents(const std::string& path);
void put(const std::string& path, const std::string& text);

}  // namespace testrun

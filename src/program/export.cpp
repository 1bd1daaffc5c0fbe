#include "program/export.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "data/data.h"
#include "machines/dos/image.h"
#include "machines/linux/machine.h"
#include "program/files/output.h"
#include "program/signals.h"

namespace frontend {
namespace {

// Creates dir (its parents must be there already); true when it is a
// directory afterwards, with created saying whether this call made it.
bool make_folder(const std::string& dir, bool& created, std::string& error) {
  created = false;
  if (mkdir(dir.c_str(), 0777) == 0) {
    created = true;
    return true;
  }
  int e = errno;
  struct stat st {};
  if (e == EEXIST && stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
  error = "cannot create " + dir + ": " + std::strerror(e == EEXIST ? ENOTDIR : e);
  return false;
}

}  // namespace

int export_files(const std::string& dir, const std::string& tune_path) {
  std::string error;
  bool created = false;
  if (!dir.empty() && !make_folder(dir, created, error)) {
    std::fprintf(stderr, "lumotuuri: %s\n", error.c_str());
    return 1;
  }
  std::vector<std::unique_ptr<files::Output>> outputs;
  // A write that fails is remembered by its output and reported, with the
  // reason, by the commit: only a failed open stops here.
  auto add = [&](const std::string& path, const void* bytes, std::size_t size, bool dash) {
    outputs.push_back(std::make_unique<files::Output>());
    if (!outputs.back()->open(path, error, dash)) return false;
    outputs.back()->write(bytes, size);
    return true;
  };
  bool ok = true;
  if (!dir.empty()) {
    std::string folder = dir.back() == '/' ? dir : dir + "/";
    for (std::size_t i = 0; i < DataItemCount && ok && !machine::break_reason(); ++i)
      ok = add(folder + DataItems[i].name + ".bin", DataItems[i].bytes, DataItems[i].size, false);
  }
  if (!tune_path.empty() && ok && !machine::break_reason())
    ok = add(tune_path, RadTune, RadTuneLength, true);
  if (ok && !machine::break_reason()) {
    std::vector<files::Output*> all;
    for (auto& o : outputs) all.push_back(o.get());
    ok = files::commit_all(all.data(), all.size(), error);
  }
  if (ok && !machine::break_reason()) return 0;
  outputs.clear();  // every temporary removed
  if (created) rmdir(dir.c_str());
  if (int sig = machine::break_reason()) return report_stopped(sig);
  std::fprintf(stderr, "lumotuuri: %s\n", error.c_str());
  return 1;
}

int export_dos(const std::string& dir) {
  if (DosImageSize == 0) {
    std::fprintf(
        stderr, "lumotuuri: this build has no DOS program (it was configured with LUMO_DOS=OFF)\n");
    return 1;
  }
  std::string error;
  bool created = false;
  if (!make_folder(dir, created, error)) {
    std::fprintf(stderr, "lumotuuri: %s\n", error.c_str());
    return 1;
  }
  std::string path = (dir.back() == '/' ? dir : dir + "/") + "LUMO.COM";
  bool ok;
  {
    files::Output out;  // a temporary until committed; removed otherwise
    ok = out.open(path, error, false);
    if (ok) out.write(DosImage, DosImageSize);  // a failure is the commit's to report
    ok = ok && !machine::break_reason() && out.commit(error);
  }
  if (ok && !machine::break_reason()) return 0;
  if (created) rmdir(dir.c_str());
  if (int sig = machine::break_reason()) return report_stopped(sig);
  std::fprintf(stderr, "lumotuuri: %s\n", error.c_str());
  return 1;
}

}  // namespace frontend

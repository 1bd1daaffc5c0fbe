// main.cpp - the program as the host starts it: the command line, then the
// chosen frontend runs the show on the emulated PC.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "machines/linux/machine.h"
#include "program/export.h"
#include "program/headless/headless.h"
#include "program/help.h"
#include "program/live.h"
#include "program/live_audio.h"
#include "program/options.h"
#include "program/signals.h"
#include "program/tune_player/tune_player.h"
#include "program/video/video_export.h"

int main(int argc, char** argv) {
  frontend::Options options;
  std::string error;
  if (!frontend::parse_options(argc, argv, options, error)) {
    std::fprintf(stderr, "lumotuuri: %s\nTry 'lumotuuri --help' for more information.\n",
                 error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(frontend::usage_text(), stdout);
    return 0;
  }
  if (options.version) {
    std::fputs(frontend::version_text(), stdout);
    return 0;
  }
  if (options.audio_device == "list") return frontend::live_audio_list();
  // From here on a signal ends the run through its way out (signals.h).
  frontend::catch_signals();
  if (!options.export_dos.empty()) {
    int status = frontend::export_dos(options.export_dos);
    if (status != 0 || (options.export_dir.empty() && options.export_tune.empty())) return status;
  }
  if (!options.export_dir.empty() || !options.export_tune.empty())
    return frontend::export_files(options.export_dir, options.export_tune);
  if (!options.play_tune.empty()) {
    std::vector<uint8_t> tune;
    if (!frontend::load_tune_file(options.play_tune, tune, error)) {
      std::fprintf(stderr, "lumotuuri: %s\n", error.c_str());
      return 2;
    }
  }
  if (!options.headless && !options.audio_device.empty() &&
      !frontend::live_audio_has(options.audio_device, error)) {
    std::fprintf(stderr, "lumotuuri: %s\n", error.c_str());
    return 2;
  }
  // A run out of memory ends with its line, its outputs' temporaries gone
  // with the unwinding, instead of an uncaught exception's abort.
  try {
    if (options.headless && !options.record_path.empty()) return frontend::record_video(options);
    if (options.headless) return frontend::run_headless(options);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "lumotuuri: out of memory; nothing written\n");
    return 1;
  }
  return frontend::run_live(options);
}

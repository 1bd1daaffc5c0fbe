// main.cpp - the program as the host starts it: the command line, then the
// chosen frontend runs the show on the emulated PC.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "program/export.h"
#include "program/headless/headless.h"
#include "program/live.h"
#include "program/options.h"
#include "program/tune_player/tune_player.h"
#include "machines/pc/pc.h"

namespace {

// A signal ends the show through its own way out (see pc::request_break).
void on_signal(int sig) { pc::request_break(sig); }

void catch_signals() {
  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);
  std::signal(SIGHUP, on_signal);
}

}  // namespace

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
  if (!options.export_dir.empty() || !options.export_tune.empty()) {
    int status = 0;
    if (!options.export_dir.empty()) status |= frontend::export_data(options.export_dir);
    if (!options.export_tune.empty()) status |= frontend::export_tune(options.export_tune);
    return status;
  }
  if (!options.play_tune.empty()) {
    std::vector<uint8_t> tune;
    if (!frontend::load_tune_file(options.play_tune, tune, error)) {
      std::fprintf(stderr, "lumotuuri: %s\n", error.c_str());
      return 2;
    }
  }
  catch_signals();
  if (options.headless) return frontend::run_headless(options);
  return frontend::run_live(options);
}

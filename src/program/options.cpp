// options.cpp - parsing the shared command line.
#include "program/options.h"

#include "devices/pc/keys.h"
#include "player/player.h"

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>

namespace frontend {
namespace {

// Parses a whole decimal number in 0..limit.
bool parse_number(const std::string& text, int limit, int& value) {
  // Nine digits at most keep the number within a 32-bit int and long, so strtol cannot overflow.
  // Leading zeros count toward the nine.
  if (text.empty() || text.size() > 9) return false;
  // strtol alone would also take leading spaces, a sign and trailing letters; allowing digits only
  // refuses " 7", "-1" and "60fps".
  for (char c : text)
    if (c < '0' || c > '9') return false;
  long v = std::strtol(text.c_str(), nullptr, 10);
  if (v > limit) return false;
  value = int(v);
  return true;
}

bool parse_frame(const std::string& text, int& frame, std::string& error) {
  if (!parse_number(text, LastShowFrame, frame)) {
    error = "'" + text + "' is not a frame number from 0 to " + std::to_string(LastShowFrame);
    return false;
  }
  return true;
}

// True if the file name of path has an extension other than ".png" (in any
// case): a name without one (a device, a pipe) is written as PNG too.
bool other_than_png(const std::string& path) {
  std::size_t slash = path.rfind('/');
  std::size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a folder: "shots.d/out" has no extension and passes.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  std::string extension = path.substr(dot);
  // Setting bit 0x20 turns ASCII capitals into small letters and leaves the dot, 0x2E, as it is,
  // so ".PNG" compares as ".png".
  for (char& c : extension) c = char(c | 0x20);
  return extension != ".png";
}

bool parse_shot(const std::string& value, Options& o, std::string& error) {
  // The first colon separates the two, so a path may hold colons of its own: "100:a:b.png" is
  // frame 100 and the file a:b.png. An empty path is refused here, an empty frame by parse_frame.
  size_t colon = value.find(':');
  if (colon == std::string::npos || colon + 1 == value.size()) {
    error = "--shot wants FRAME:FILE.png, not '" + value + "'";
    return false;
  }
  Shot shot;
  std::string frame = value.substr(0, colon);
  shot.path = value.substr(colon + 1);
  if (int(o.shots.size()) >= MaxShots) {
    error = "--shot: at most " + std::to_string(MaxShots) + " in one run";
    return false;
  }
  if (other_than_png(shot.path)) {
    error = "--shot writes PNG pictures only: name the file FILE.png, not '" + shot.path + "'";
    return false;
  }
  // A shot after --until is not refused here, because --until may still follow on the command
  // line; check_options compares them at the end.
  if (frame == "start")
    shot.frame = StartFrame;
  else if (!parse_frame(frame, shot.frame, error))
    return false;
  o.shots.push_back(shot);
  return true;
}

bool parse_keys(const std::string& value, Options& o, std::string& error) {
  size_t at = 0;
  // The test is <= so that the empty item after a trailing comma is looked at too and not silently
  // dropped. After the last item at becomes size() + 1, which ends the loop.
  while (at <= value.size()) {
    size_t comma = value.find(',', at);
    std::string item =
        value.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    at = comma == std::string::npos ? value.size() + 1 : comma + 1;
    ScriptedKey key;
    key.frame = MenuKeys;
    size_t colon = item.find(':');
    std::string name = item;
    // The colon splits the item only with text on both sides. "120:esc" is esc after frame 120,
    // while ":" by itself stays whole and names the colon key, for the menu.
    if (colon != std::string::npos && colon > 0 && colon + 1 < item.size()) {
      if (!parse_frame(item.substr(0, colon), key.frame, error)) return false;
      name = item.substr(colon + 1);
    }
    if (!key_bytes(name, key.bytes)) {
      error = "--keys: unknown key '" + name + "'";
      return false;
    }
    o.keys.push_back(key);
  }
  return true;
}

// --size=WxH: even numbers (what 4:2:0 video needs) from 16x16 up to the
// scaler's largest output.
bool parse_size(const std::string& v, Options& o, std::string& error) {
  // "1440x1080" splits at the x into 1440 and 1080. The two limits are separate, so 7680 is a
  // valid width but not a valid height. Text without an x is caught before substr uses its
  // position.
  size_t x = v.find('x');
  int w = 0, h = 0;
  if (x == std::string::npos || !parse_number(v.substr(0, x), 7680, w) ||
      !parse_number(v.substr(x + 1), 4320, h) || w < 16 || h < 16 || w % 2 || h % 2) {
    error = "--size wants WIDTHxHEIGHT in even numbers from 16x16 to 7680x4320, not '" + v + "'";
    return false;
  }
  // Stored once both numbers have passed. check_video_options takes a width other than 0 as the
  // sign that --size was given.
  o.size_width = w;
  o.size_height = h;
  return true;
}

enum class Takes { Nothing, Value };

// apply stores the value in o, or returns false with error set. It is a plain function pointer, so
// the lambdas in Rules cannot capture anything. For Takes::Nothing the value passed is empty.
struct OptionRule {
  const char* name;
  Takes takes;
  bool (*apply)(const std::string& value, Options& o, std::string& error);
};

// A switch returns the result of its assignment, true, which sets the flag and reports success at
// once. Repeating an option overwrites the earlier setting, except for --shot and --keys, which
// add to their lists, and for the options in once(), which are refused.
const OptionRule Rules[] = {
    {"help", Takes::Nothing,
     [](const std::string&, Options& o, std::string&) { return o.help = true; }},
    {"version", Takes::Nothing,
     [](const std::string&, Options& o, std::string&) { return o.version = true; }},
    {"gentle", Takes::Nothing,
     [](const std::string&, Options& o, std::string&) { return o.gentle = true; }},
    {"cga", Takes::Value,
     [](const std::string& v, Options& o, std::string& e) {
       if (v == "blocks")
         o.cga = CgaCells::Blocks;
       else if (v == "sextants")
         o.cga = CgaCells::Sextants;
       else {
         e = "--cga wants 'blocks' or 'sextants', not '" + v + "'";
         return false;
       }
       return true;
     }},
    {"pixels", Takes::Value,
     [](const std::string& v, Options& o, std::string& e) {
       if (v == "cga")
         o.pixels = TermPixels::Cga;
       else if (v == "all")
         o.pixels = TermPixels::All;
       else if (v == "none")
         o.pixels = TermPixels::None;
       else {
         e = "--pixels wants 'cga', 'all' or 'none', not '" + v + "'";
         return false;
       }
       return true;
     }},
    {"headless", Takes::Nothing,
     [](const std::string&, Options& o, std::string&) { return o.headless = true; }},
    {"window", Takes::Nothing,
     [](const std::string&, Options& o, std::string&) { return o.window = true; }},
    {"terminal", Takes::Nothing,
     [](const std::string&, Options& o, std::string&) { return o.terminal = true; }},
    {"until", Takes::Value,
     [](const std::string& v, Options& o, std::string& e) { return parse_frame(v, o.until, e); }},
    {"shot", Takes::Value, parse_shot},
    {"record", Takes::Value,
     [](const std::string& v, Options& o, std::string&) {
       o.record_path = v;
       return true;
     }},
    {"fps", Takes::Value,
     [](const std::string& v, Options& o, std::string& e) {
       // parse_number checks the upper limit only, so the lower one is tested here. The 240 in the
       // message is plain text and does not follow MaxVideoFps when that changes.
       if (parse_number(v, MaxVideoFps, o.fps) && o.fps >= 1) return true;
       e = "--fps wants a whole number of frames a second from 1 to 240, not '" + v + "'";
       return false;
     }},
    {"from", Takes::Value,
     [](const std::string& v, Options& o, std::string& e) { return parse_frame(v, o.from, e); }},
    {"size", Takes::Value, parse_size},
    {"hashes", Takes::Value,
     [](const std::string& v, Options& o, std::string&) {
       o.hashes_path = v;
       return true;
     }},
    {"keys", Takes::Value, parse_keys},
    {"export-tune", Takes::Value,
     [](const std::string& v, Options& o, std::string&) {
       o.export_tune = v;
       return true;
     }},
    {"play-tune", Takes::Value,
     [](const std::string& v, Options& o, std::string&) {
       o.play_tune = v;
       return true;
     }},
    {"seconds", Takes::Value,
     [](const std::string& v, Options& o, std::string& e) {
       // 0 is refused because check_options reads 0 as --seconds not given. 86400 seconds are one
       // day.
       if (parse_number(v, 86400, o.seconds) && o.seconds > 0) return true;
       e = "--seconds wants a whole number of seconds from 1 to 86400, not '" + v + "'";
       return false;
     }},
    {"wav", Takes::Value,
     [](const std::string& v, Options& o, std::string&) {
       o.wav_path = v;
       return true;
     }},
    {"rate", Takes::Value,
     [](const std::string& v, Options& o, std::string& e) {
       if (parse_number(v, 384000, o.wav_rate) && o.wav_rate >= 8000) return true;
       e = "--rate wants a sample rate from 8000 to 384000 Hz, not '" + v + "'";
       return false;
     }},
    {"dro", Takes::Value,
     [](const std::string& v, Options& o, std::string&) {
       o.dro_path = v;
       return true;
     }},
    {"volume", Takes::Value,
     [](const std::string& v, Options& o, std::string& e) {
       if (parse_number(v, 200, o.volume)) return true;
       e = "--volume wants a whole percentage from 0 to 200, not '" + v + "'";
       return false;
     }},
    {"audio-device", Takes::Value,
     [](const std::string& v, Options& o, std::string&) {
       o.audio_device = v;
       return true;
     }},
    {"verbose", Takes::Nothing,
     [](const std::string&, Options& o, std::string&) { return o.verbose = true; }},
    {"export-data", Takes::Value,
     [](const std::string& v, Options& o, std::string&) {
       o.export_dir = v;
       return true;
     }},
    {"export-dos", Takes::Value,
     [](const std::string& v, Options& o, std::string&) {
       o.export_dos = v;
       return true;
     }},
    {"start", Takes::Value,
     [](const std::string& v, Options& o, std::string& e) {
       if (player::parse_start(v, o.start)) return true;
       e = "--start wants seconds (75), minutes and seconds (1:15) or a frame (frame:1365) "
           "within the show, not '" +
           v + "'";
       return false;
     }},
    {"loop", Takes::Nothing,
     [](const std::string&, Options& o, std::string&) { return o.loop = true; }},
    {"audio-rate", Takes::Value,
     [](const std::string& v, Options& o, std::string& e) {
       if (parse_number(v, 384000, o.audio_rate) && o.audio_rate >= 8000) return true;
       e = "--audio-rate wants a sample rate from 8000 to 384000 Hz, not '" + v + "'";
       return false;
     }},
};

// The video's options: --record alone among the outputs, and --fps and
// --from only with it.
bool check_video_options(const Options& o, std::string& error) {
  if (o.record_path.empty()) {
    if (o.fps != DefaultVideoFps || o.from != NoFrame) {
      error = "--fps and --from are settings of --record";
      return false;
    }
    if (o.size_width && o.shots.empty()) {
      error = "--size is the picture size of --record and --shot";
      return false;
    }
    return true;
  }
  if (!o.shots.empty() || !o.hashes_path.empty() || !o.wav_path.empty() || !o.dro_path.empty() ||
      !o.play_tune.empty()) {
    error =
        "--record makes the video alone: run --shot, --hashes, --wav, --dro and --play-tune on "
        "their own";
    return false;
  }
  // --from equal to --until passes. A --start given with --record is checked here too, as
  // parse_options has already moved it to from.
  if (o.from != NoFrame && o.from > o.until) {
    error = "--from=" + std::to_string(o.from) + " comes after --until=" + std::to_string(o.until);
    return false;
  }
  return true;
}

// The options that name the one file of their kind that a run writes:
// given twice, the first would be dropped.
bool once(const std::string& name) {
  // --shot and --keys are absent because giving them again adds to their lists, and --play-tune
  // because it names a file that is read.
  for (const char* n :
       {"hashes", "wav", "dro", "record", "export-tune", "export-data", "export-dos"})
    if (name == n) return true;
  return false;
}

// A path as the one place it names, for telling two outputs' targets
// apart: standard output's names as one, "./" and doubled slashes dropped.
std::string place_of(const std::string& path) {
  if (path == "-" || path == "/dev/stdout" || path == "/dev/fd/1") return "/dev/stdout";
  std::string p;
  // Doubled slashes go first: ".//a" has to become "./a" before the leading "./" is cut, or the
  // result would be "/a", another place.
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '/' && !p.empty() && p.back() == '/') continue;
    p += path[i];
  }
  while (p.compare(0, 2, "./") == 0 && p.size() > 2) p.erase(0, 2);
  // Erases "/." and keeps the second slash: "a/./b" becomes "a/b". The search starts over after
  // each cut, so "a/././b" is reduced too. The work is on the text alone, so the file need not
  // exist yet.
  for (std::size_t at; (at = p.find("/./")) != std::string::npos;) p.erase(at, 2);
  return p;
}

// No two outputs of a run to one place: the one written last would be
// all that is left there.  /dev/null takes any number.
bool check_places(const Options& o, std::string& error) {
  // --record is not in the list, as check_video_options refuses it beside any of these four.
  std::vector<std::pair<std::string, std::string>> outputs;  // option, path
  if (!o.hashes_path.empty()) outputs.push_back({"--hashes", o.hashes_path});
  if (!o.wav_path.empty()) outputs.push_back({"--wav", o.wav_path});
  if (!o.dro_path.empty()) outputs.push_back({"--dro", o.dro_path});
  for (const Shot& s : o.shots) outputs.push_back({"--shot", s.path});
  for (std::size_t i = 0; i < outputs.size(); ++i)
    for (std::size_t j = i + 1; j < outputs.size(); ++j) {
      std::string place = place_of(outputs[i].second);
      if (place == "/dev/null" || place != place_of(outputs[j].second)) continue;
      error = "'" + outputs[j].second + "' is named by " + outputs[i].first + " and " +
              outputs[j].first + ": each output needs a file of its own";
      return false;
    }
  return true;
}

// The exports write their files and exit: a run's options with them would
// be dropped.
bool check_exports(const Options& o, std::string& error) {
  // The three exports may be combined with each other; main writes the DOS program first and then
  // the other two.
  if (o.export_tune.empty() && o.export_dir.empty() && o.export_dos.empty()) return true;
  if (o.headless || o.window || o.terminal || !o.shots.empty() || !o.hashes_path.empty() ||
      !o.wav_path.empty() || !o.dro_path.empty() || !o.record_path.empty() ||
      !o.play_tune.empty()) {
    error =
        "--export-tune, --export-data and --export-dos write their files and exit: run the show "
        "and its outputs on their own";
    return false;
  }
  return true;
}

// Checks that the options fit together.
bool check_options(const Options& o, std::string& error) {
  // The exports are checked first so that --export-tune with --wav is told that exports run on
  // their own, not that --wav needs --headless.
  if (!check_exports(o, error) || !check_places(o, error)) return false;
  if (int(o.headless) + int(o.window) + int(o.terminal) > 1) {
    error = "choose one of --headless, --window and --terminal";
    return false;
  }
  bool recording = !o.shots.empty() || !o.hashes_path.empty() || !o.wav_path.empty() ||
                   !o.dro_path.empty() || !o.record_path.empty();
  bool scripted = !o.keys.empty() || o.until != LastShowFrame;
  if ((recording || scripted) && !o.headless) {
    error =
        "--shot, --hashes, --wav, --dro, --record, --keys and --until work only with --headless";
    return false;
  }
  if (!check_video_options(o, error)) return false;
  if ((!o.audio_device.empty() || o.audio_rate) && o.headless) {
    error = std::string(o.audio_rate ? "--audio-rate" : "--audio-device") +
            " is for the live sound; --headless writes its sound with --wav";
    return false;
  }
  if (o.loop && o.headless) {
    error = "--loop is for the live show";
    return false;
  }
  // A --start given with --record has become --from by now, so one still set in a headless run has
  // nothing to act on.
  if (o.start != NoFrame && o.headless && o.record_path.empty()) {
    error = "--start is for the live show and --record (for --record, --from=FRAME says the same)";
    return false;
  }
  if ((o.start != NoFrame || o.loop) && !o.play_tune.empty()) {
    error = "--start and --loop are for the show, not --play-tune";
    return false;
  }
  if (o.wav_rate != 0 && o.wav_path.empty()) {
    error = "--rate is the sample rate of --wav: add --wav=FILE.wav";
    return false;
  }
  bool menu_keys = false;
  for (const ScriptedKey& k : o.keys) menu_keys |= k.frame == MenuKeys;
  // Such keys would have no menu to read them. "--keys=1 a" is refused; "--keys=120:esc a" passes,
  // as its key belongs to a frame. The message may use program_args[0], since
  // sound_chosen_by_argument is true only when it exists.
  if (menu_keys && sound_chosen_by_argument(o)) {
    error = "--keys has keys for the menu, which '" + o.program_args[0] + "' skips: drop '" +
            o.program_args[0] + "' or those keys";
    return false;
  }
  if (!o.play_tune.empty()) {
    if (!o.shots.empty() || !o.hashes_path.empty() || !o.keys.empty() || o.until != LastShowFrame) {
      error = "--play-tune plays only sound: --shot, --hashes, --keys and --until do not apply";
      return false;
    }
    // Nothing could end a headless tune by key, since --keys was refused just above, so its length
    // has to be given.
    if (o.headless && o.seconds == 0) {
      error = "--play-tune with --headless needs --seconds=N";
      return false;
    }
  } else if (o.seconds != 0) {
    error = "--seconds is the length of --play-tune: add --play-tune=FILE.rad";
    return false;
  }
  for (const Shot& s : o.shots)
    if (s.frame > o.until) {
      error = "--shot of frame " + std::to_string(s.frame) +
              " comes after --until=" + std::to_string(o.until);
      return false;
    }
  return true;
}

}  // namespace

// Returns false at the first mistake, with error set and o possibly half filled, so the caller
// must not use o then. Each rule checks its own value as it is read; checks between options wait
// for the end, so the order on the command line does not matter to them.
bool parse_options(int argc, const char* const* argv, Options& o, std::string& error) {
  bool options_end = false;
  std::set<std::string> given;  // the options of one file each, seen so far
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (!options_end && arg == "-h") {
      // Parsing goes on after -h, so a mistake elsewhere on the line is still reported in place of
      // the help.
      o.help = true;
      continue;
    }
    if (!options_end && arg == "-v") {
      o.verbose = true;
      continue;
    }
    if (!options_end && arg == "--") {
      options_end = true;
      continue;
    }
    // -h and -v are the only short options: another word that starts with
    // '-' is a mistyped option, not an argument of the show (which reads
    // only its first letter).
    if (!options_end && arg[0] == '-' && arg.compare(0, 2, "--") != 0) {
      error = "unknown option '" + arg + "'";
      return false;
    }
    // After "--" even a word such as "--loop" goes to the show. An empty word lands here too.
    if (options_end || arg.compare(0, 2, "--") != 0) {
      o.program_args.push_back(arg);
      continue;
    }
    std::string name = arg.substr(2), value;
    // The first '=' splits, so a value may contain more of them: "--wav=a=b.wav" names the file
    // a=b.wav.
    size_t eq = name.find('=');
    bool has_value = eq != std::string::npos;
    if (has_value) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    const OptionRule* rule = nullptr;
    for (const OptionRule& s : Rules)
      if (name == s.name) rule = &s;
    if (!rule) {
      error = "unknown option '--" + name + "'";
      return false;
    }
    if (rule->takes == Takes::Nothing && has_value) {
      error = "option '--" + name + "' takes no value";
      return false;
    }
    if (rule->takes == Takes::Value && !has_value) {
      if (i + 1 >= argc) {
        error = "option '--" + name + "' needs a value";
        return false;
      }
      value = argv[++i];
      // The next word is an option that the value was left out before:
      // taken as the value it would become a file name or a setting.
      if (value.compare(0, 2, "--") == 0) {
        error = "option '--" + name + "' needs a value: '" + value + "' is an option";
        return false;
      }
    }
    // Catches both "--wav=" and an empty following word, so an empty path can keep meaning "not
    // given" in the checks.
    if (rule->takes == Takes::Value && value.empty()) {
      error = "option '--" + name + "' needs a value";
      return false;
    }
    // No value begins with "--", so that one never stands for an option
    // left out; a file of such a name is written ./--NAME.
    if (rule->takes == Takes::Value && value.compare(0, 2, "--") == 0) {
      error = "option '--" + name + "': the value '" + value +
              "' begins with '--' (a file of that name is ./" + value + ")";
      return false;
    }
    if (once(name) && !given.insert(name).second) {
      error = "--" + name + " is given twice: one run writes one such file";
      return false;
    }
    if (!rule->apply(value, o, error)) return false;
  }
  // --record takes --start as --from.
  if (o.start != NoFrame && !o.record_path.empty()) {
    if (o.from != NoFrame) {
      error = "--start and --from both say where the video begins: give one";
      return false;
    }
    // --start=frame:1365 with --record leaves from at 1365 and start at NoFrame; from here on one
    // field says where the video begins.
    o.from = o.start;
    o.start = NoFrame;
  }
  return check_options(o, error);
}

bool key_bytes(const std::string& name, std::vector<uint8_t>& bytes) {
  bytes.clear();
  // A single printable ASCII character is its own byte, so "a" gives 0x61; 0x7F and bytes from
  // 0x80 up fall through to the named keys.
  if (name.size() == 1 && uint8_t(name[0]) >= 0x20 && uint8_t(name[0]) < 0x7F) {
    bytes.push_back(uint8_t(name[0]));
    return true;
  }
  const keys::NamedKey* k = keys::key_named(name.c_str());
  if (!k) return false;
  uint8_t dos[2];
  bytes.assign(dos, dos + keys::dos_bytes(k->key, dos));
  return true;
}

bool sound_chosen_by_argument(const Options& o) {
  if (o.program_args.empty() || o.program_args[0].empty()) return false;
  // Setting bit 0x20 makes the test ignore case, so "N" and "A" match as well. "None" counts as n,
  // since only the first letter is read.
  char first = char(o.program_args[0][0] | 0x20);
  return first == 'n' || first == 'a';
}

const char* version_text() { return "lumotuuri " LUMO_VERSION "\n"; }

// Taken from Rules, the table the parser uses, and not from the help's, so comparing the two shows
// an option that lacks its row.
std::vector<std::string> option_names() {
  std::vector<std::string> names;
  for (const OptionRule& rule : Rules) names.push_back(rule.name);
  return names;
}

}  // namespace frontend

// The shared command line.
#include "program/options.h"

#include <gtest/gtest.h>

#include "program/help.h"

namespace {

using frontend::Options;

bool parse(std::vector<const char*> args, Options& o, std::string& error) {
  args.insert(args.begin(), "lumotuuri");
  return frontend::parse_options(int(args.size()), args.data(), o, error);
}

TEST(Options, OptionsAreTakenOutAndTheRestGoesToTheProgram) {
  Options o;
  std::string error;
  ASSERT_TRUE(
      parse({"m", "--headless", "--shot=start:a.png", "--shot", "12:b.png", "x", "--hashes=h.txt",
             "--until=100", "--keys=1,20:esc,30:up", "--", "--not-an-option"},
            o, error))
      << error;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.program_args, (std::vector<std::string>{"m", "x", "--not-an-option"}));
  ASSERT_EQ(o.shots.size(), 2u);
  EXPECT_EQ(o.shots[0].frame, frontend::StartFrame);
  EXPECT_EQ(o.shots[0].path, "a.png");
  EXPECT_EQ(o.shots[1].frame, 12);
  EXPECT_EQ(o.hashes_path, "h.txt");
  EXPECT_EQ(o.until, 100);
  ASSERT_EQ(o.keys.size(), 3u);
  EXPECT_EQ(o.keys[0].frame, frontend::MenuKeys);
  EXPECT_EQ(o.keys[0].bytes, std::vector<uint8_t>{'1'});
  EXPECT_EQ(o.keys[1].frame, 20);
  EXPECT_EQ(o.keys[1].bytes, std::vector<uint8_t>{27});
  EXPECT_EQ(o.keys[2].bytes, (std::vector<uint8_t>{0, 0x48}));
}

TEST(Options, VideoSettings) {
  struct Case {
    std::vector<const char*> args;
    int fps, from, width, height;
  } cases[] = {
      {{"--headless", "--record=v.mp4"}, 60, frontend::NoFrame, 0, 0},
      {{"--headless", "--record=v.mkv", "--fps=70", "--from=560", "--until=600", "--size=720x400"},
       70,
       560,
       720,
       400},
      {{"--headless", "--record", "v.webm", "--fps", "1", "--size", "7680x4320"},
       1,
       frontend::NoFrame,
       7680,
       4320},
      {{"--headless", "--shot=3:x.png", "--size=960x720"}, 60, frontend::NoFrame, 960, 720},
      // --start for the video is --from: one minute is frame 1092 (59.98 s).
      {{"--headless", "--record=v.mkv", "--start=1:00"}, 60, 1092, 0, 0},
  };
  for (const Case& c : cases) {
    Options o;
    std::string error;
    ASSERT_TRUE(parse(c.args, o, error)) << error;
    EXPECT_EQ(o.start, frontend::NoFrame);
    EXPECT_EQ(o.fps, c.fps);
    EXPECT_EQ(o.from, c.from);
    EXPECT_EQ(o.size_width, c.width);
    EXPECT_EQ(o.size_height, c.height);
  }
}

// The live player's settings: where it begins, whether it loops, the
// device's rate.
TEST(Options, PlayerSettings) {
  Options o;
  std::string error;
  ASSERT_TRUE(parse({"--start=frame:1365", "--loop", "--audio-rate=49716", "a"}, o, error))
      << error;
  EXPECT_EQ(o.start, 1365);
  EXPECT_TRUE(o.loop);
  EXPECT_EQ(o.audio_rate, 49716);
  Options plain;
  ASSERT_TRUE(parse({"a"}, plain, error)) << error;
  EXPECT_EQ(plain.start, frontend::NoFrame);
  EXPECT_FALSE(plain.loop);
}

// Words that start with '-' are options before "--" (-h and -v the only
// short ones) and the program's after it.
TEST(Options, SingleDashArgumentsBelongToTheProgramOnlyAfterTheEnd) {
  Options o;
  std::string error;
  ASSERT_TRUE(parse({"--", "-n", "-", "-x"}, o, error)) << error;
  EXPECT_EQ(o.program_args, (std::vector<std::string>{"-n", "-", "-x"}));
}

// The sound options: the volume in whole percent, the device by name
// (spaces and all), -v for --verbose anywhere before "--" and only there.
TEST(Options, SoundOptions) {
  struct Case {
    std::vector<const char*> args;
    int volume;
    const char* device;
    bool verbose;
    std::vector<std::string> program_args;
  };
  const Case cases[] = {
      {{"a"}, 100, "", false, {"a"}},
      {{"--volume=0", "a"}, 0, "", false, {"a"}},
      {{"--volume", "200", "--headless", "--wav=x.wav", "a"}, 200, "", false, {"a"}},
      {{"-v", "--audio-device=Built-in Audio Analog Stereo"},
       100,
       "Built-in Audio Analog Stereo",
       true,
       {}},
      {{"a", "--verbose", "--audio-device", "list"}, 100, "list", true, {"a"}},
      {{"--", "-v"}, 100, "", false, {"-v"}},
  };
  for (const Case& c : cases) {
    Options o;
    std::string error;
    ASSERT_TRUE(parse(c.args, o, error)) << error;
    EXPECT_EQ(o.volume, c.volume) << c.args.front();
    EXPECT_EQ(o.audio_device, c.device) << c.args.front();
    EXPECT_EQ(o.verbose, c.verbose) << c.args.front();
    EXPECT_EQ(o.program_args, c.program_args) << c.args.front();
  }
}

TEST(Options, BadOptionsAreRefusedWithAReason) {
  struct Case {
    std::vector<const char*> args;
    const char* reason_contains;
  };
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--headless=yes"}, "takes no value"},
      {{"--headless", "--until"}, "needs a value"},
      // A missing value is never the next option, nor a short option an
      // argument of the show.
      {{"--headless", "--hashes", "--until=5", "n"}, "'--until=5' is an option"},
      {{"--headless", "--record", "--fps=30", "a"}, "'--fps=30' is an option"},
      {{"--headless", "--hashes=--until=5", "n"}, "begins with '--'"},
      {{"-x"}, "unknown option '-x'"},
      {{"-hv"}, "unknown option '-hv'"},
      {{"-"}, "unknown option '-'"},
      {{"a", "-n"}, "unknown option '-n'"},
      // No output is dropped: one file for each, each option of one file
      // once, and no export with a run.
      {{"--headless", "--wav=x", "--dro=x", "a"}, "'x' is named by --wav and --dro"},
      {{"--headless", "--shot=5:a.png", "--shot=9:./a.png", "n"}, "by --shot and --shot"},
      {{"--headless", "--hashes=-", "--wav=/dev/stdout", "a"}, "by --hashes and --wav"},
      {{"--headless", "--wav=a1", "--wav=a2", "a"}, "--wav is given twice"},
      {{"--headless", "--record=v.mp4", "--record=w.mkv", "a"}, "--record is given twice"},
      {{"--export-tune=t.rad", "--headless", "--hashes=h.txt", "n"}, "write their files and exit"},
      {{"--export-data=d", "--play-tune=t.rad"}, "write their files and exit"},
      {{"--headless", "--until=2292"}, "frame number"},
      {{"--headless", "--until=-3"}, "frame number"},
      {{"--headless", "--until=12x"}, "frame number"},
      {{"--headless", "--shot=12"}, "FRAME:FILE.png"},
      {{"--headless", "--shot=12:"}, "FRAME:FILE.png"},
      {{"--headless", "--shot=end:x.png"}, "frame number"},
      {{"--headless", "--keys=20:nosuchkey"}, "unknown key"},
      {{"--headless", "--hashes="}, "needs a value"},
      {{"--shot=3:x.png"}, "only with --headless"},
      {{"--headless", "--until=10", "--shot=11:x.png"}, "after --until=10"},
      {{"--record=v.mp4"}, "only with --headless"},
      {{"--headless", "--fps=30"}, "settings of --record"},
      {{"--headless", "--from=3"}, "settings of --record"},
      {{"--headless", "--size=640x480"}, "--record and --shot"},
      {{"--headless", "--record=v.mp4", "--fps=0"}, "from 1 to 240"},
      {{"--headless", "--record=v.mp4", "--fps=241"}, "from 1 to 240"},
      {{"--headless", "--record=v.mp4", "--size=640"}, "WIDTHxHEIGHT"},
      {{"--headless", "--record=v.mp4", "--size=641x480"}, "even numbers"},
      {{"--headless", "--record=v.mp4", "--size=14x14"}, "from 16x16"},
      {{"--headless", "--record=v.mp4", "--size=7682x4320"}, "to 7680x4320"},
      {{"--headless", "--record=v.mp4", "--from=20", "--until=10"},
       "--from=20 comes after --until=10"},
      {{"--headless", "--record=v.mp4", "--wav=s.wav"}, "makes the video alone"},
      {{"--headless", "--record=v.mp4", "--shot=3:x.png"}, "makes the video alone"},
      {{"--volume=201"}, "percentage from 0 to 200"},
      {{"--volume=-5"}, "percentage from 0 to 200"},
      {{"--volume=50%"}, "percentage from 0 to 200"},
      {{"--verbose=1"}, "takes no value"},
      {{"--audio-device"}, "needs a value"},
      {{"--headless", "--audio-device=hw"}, "--audio-device is for the live sound"},
      // Messages that say which option to add or what to change.
      {{"--headless", "--rate=8000"}, "add --wav=FILE.wav"},
      {{"--headless", "--seconds=3"}, "add --play-tune=FILE.rad"},
      {{"--headless", "--keys=1", "a"}, "which 'a' skips"},
      {{"--headless", "--keys=enter,90:esc", "No"}, "which 'No' skips"},
      {{"--headless", "--shot=10:x.jpg"}, "PNG pictures only"},
      {{"--headless", "--shot=10:dir.png/x.gif"}, "PNG pictures only"},
      {{"--cga=quadrants"}, "'blocks' or 'sextants'"},
      {{"--gentle=1"}, "takes no value"},
      {{"--version=2"}, "takes no value"},
      {{"--start=2:61"}, "--start wants"},
      {{"--start=-5"}, "--start wants"},
      {{"--start=frame:2292"}, "--start wants"},
      {{"--start=1e2"}, "--start wants"},
      {{"--headless", "--start=5", "n"}, "--start is for the live show and --record"},
      {{"--headless", "--record=v.mkv", "--start=5", "--from=3"}, "give one"},
      {{"--headless", "--loop", "n"}, "--loop is for the live show"},
      {{"--headless", "--audio-rate=49716", "n"}, "--audio-rate is for the live sound"},
      {{"--play-tune=t.rad", "--loop"}, "not --play-tune"},
  };
  for (const Case& c : cases) {
    Options o;
    std::string error;
    EXPECT_FALSE(parse(c.args, o, error)) << c.args.back();
    EXPECT_NE(error.find(c.reason_contains), std::string::npos) << error;
  }
}

TEST(Options, HelpVersionAndTheNewSwitches) {
  struct Case {
    std::vector<const char*> args;
    bool help, version, gentle;
    frontend::CgaCells cga;
  } cases[] = {
      {{"-h"}, true, false, false, frontend::CgaCells::Auto},
      {{"--help"}, true, false, false, frontend::CgaCells::Auto},
      {{"--version"}, false, true, false, frontend::CgaCells::Auto},
      {{"--gentle", "--cga=sextants"}, false, false, true, frontend::CgaCells::Sextants},
      {{"--cga", "blocks", "a"}, false, false, false, frontend::CgaCells::Blocks},
  };
  for (const Case& c : cases) {
    Options o;
    std::string error;
    ASSERT_TRUE(parse(c.args, o, error)) << c.args[0] << ": " << error;
    EXPECT_EQ(o.help, c.help) << c.args[0];
    EXPECT_EQ(o.version, c.version) << c.args[0];
    EXPECT_EQ(o.gentle, c.gentle) << c.args[0];
    EXPECT_EQ(o.cga, c.cga) << c.args[0];
  }
  // After "--", -h is the program's.
  Options o;
  std::string error;
  ASSERT_TRUE(parse({"--", "-h"}, o, error)) << error;
  EXPECT_FALSE(o.help);
  EXPECT_EQ(o.program_args, std::vector<std::string>{"-h"});
  EXPECT_NE(std::string(frontend::usage_text()).find("-h, --help"), std::string::npos);
}

// Shots are PNG files whatever the case of the extension; menu keys are fine
// when the menu asks.
TEST(Options, AcceptedNamesAndMenuKeys) {
  const std::vector<const char*> accepted[] = {
      {"--headless", "--shot=10:x.PNG"},
      {"--headless", "--shot=start:dir/a.b.png"},
      {"--headless", "--shot=20:/dev/stdout"},  // no extension: PNG
      {"--headless", "--shot=20:dir.v2/picture"},
      {"--headless", "--keys=1"},
      {"--headless", "--keys=1", "x"},
      {"--headless", "--keys=100:esc", "a"},  // a key during the show, not for the menu
      {"--headless", "--wav=/dev/null", "--dro=/dev/null", "--hashes=/dev/null", "a"},
      {"--export-data=d", "--export-tune=t.rad", "--export-dos=d"},
  };
  for (const auto& args : accepted) {
    Options o;
    std::string error;
    EXPECT_TRUE(parse(args, o, error)) << args.back() << ": " << error;
  }
}

}  // namespace

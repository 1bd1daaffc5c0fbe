// The player's rules: what each key asks, where a seek lands, how a start
// time is read, and what the status line says.
#include "player/player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using player::Action;

TEST(PlayerRules, KeysAndTheirActions) {
  struct Case {
    keys::DosKey key;
    Action action;
    bool repeats;  // a held key repeats it
  } const cases[] = {
      {{false, ' '}, Action::TogglePause, false},
      {{true, keys::ScanLeft}, Action::Back, true},
      {{true, keys::ScanRight}, Action::Forward, true},
      {{false, ','}, Action::StepBack, true},
      {{false, '.'}, Action::StepForward, true},
      {{true, keys::ScanPgUp}, Action::PrevScene, false},
      {{false, '['}, Action::PrevScene, false},
      {{true, keys::ScanPgDn}, Action::NextScene, false},
      {{false, ']'}, Action::NextScene, false},
      {{true, keys::ScanHome}, Action::Start, false},
      {{false, 'q'}, Action::Quit, false},
      {{false, 'm'}, Action::Mute, false},
      {{false, '9'}, Action::VolumeDown, true},
      {{false, '0'}, Action::VolumeUp, true},
      {{false, 'f'}, Action::FullScreen, false},
      {{false, 's'}, Action::Screenshot, false},
      // The show's own keys, and the rest: passed on.
      {{false, keys::Esc}, Action::PassOn, false},
      {{false, 'x'}, Action::PassOn, false},
      {{true, keys::ScanUp}, Action::PassOn, false},
      {{false, keys::Enter}, Action::PassOn, false},
      // An extended key whose scan code is a character's code is no
      // character: Alt+Q's 10h is not 'q', F1's 3Bh is not ';'.
      {{true, 0x10}, Action::PassOn, false},
      {{true, '.'}, Action::PassOn, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(int(player::action_of_key(c.key)), int(c.action))
        << (c.key.extended ? "scan " : "code ") << int(c.key.code);
    EXPECT_EQ(player::repeats(c.action), c.repeats) << "action " << int(c.action);
  }
}

TEST(PlayerRules, WhereSeeksLand) {
  struct Case {
    Action action;
    int from, to;
  } const cases[] = {
      {Action::Back, 1000, 909},
      {Action::Back, 50, 0},
      {Action::Forward, 1000, 1091},
      {Action::Forward, 2250, 2291},
      {Action::StepBack, 0, 0},
      {Action::StepBack, 700, 699},
      {Action::StepForward, 2291, 2291},
      {Action::StepForward, 700, 701},
      {Action::Start, 1500, 0},
      // PgDn: the next scene's start, the show's last frame after the last.
      {Action::NextScene, 0, 575},
      {Action::NextScene, 574, 575},
      {Action::NextScene, 962, 965},
      {Action::NextScene, 2000, 2291},
      // PgUp: within two seconds of a scene's start the scene before, else
      // the start of the one that plays; the first stays at 0.
      {Action::PrevScene, 1150, 965},
      {Action::PrevScene, 1185, 965},
      {Action::PrevScene, 1186, 1150},
      {Action::PrevScene, 20, 0},
      {Action::PrevScene, 962, 575},
  };
  for (const Case& c : cases)
    EXPECT_EQ(player::seek_frame(c.action, c.from), c.to)
        << "action " << int(c.action) << " from " << c.from;
}

TEST(PlayerRules, StartTimes) {
  struct Case {
    const char* text;
    bool ok;
    int frame;
  } const cases[] = {
      {"0", true, 0},
      {"75", true, 1365},
      {"75.5", true, 1374},
      {"1:15", true, 1365},
      {"1:15.5", true, 1374},
      {"0:00", true, 0},
      {"frame:1365", true, 1365},
      {"frame:0", true, 0},
      {"frame:2291", true, 2291},
      {"125.8", true, 2290},
      {"126", false, 0},
      {"frame:2292", false, 0},
      {"frame:", false, 0},
      {"frame:1.5", false, 0},
      {"-1", false, 0},
      {"1:60", false, 0},
      {"1.5:00", false, 0},
      {"1e2", false, 0},
      {"0x10", false, 0},
      {"", false, 0},
      {":30", false, 0},
      {"1:", false, 0},
      {"abc", false, 0},
  };
  for (const Case& c : cases) {
    int frame = -7;
    EXPECT_EQ(player::parse_start(c.text, frame), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(frame, c.frame) << c.text;
    }
  }
}

// The row as text, its characters only.
std::string row_text(const uint8_t* cells, int columns) {
  std::string s;
  for (int c = 0; c < columns; ++c) s += char(cells[2 * c]);
  return s;
}

TEST(PlayerRules, TheStatusLineTellsTimeSceneBarAndVolume) {
  uint8_t cells[2 * 80];
  player::StatusLine st;
  st.frame = 1365;  // 1:14.97, in the bars scene
  st.volume = 80;
  player::status_row(st, 80, cells);
  std::string text = row_text(cells, 80);
  EXPECT_EQ(uint8_t(text[1]), 0x10) << "the play sign";
  EXPECT_NE(text.find("1:14 / 2:05"), std::string::npos) << text;
  EXPECT_NE(text.find("Bars"), std::string::npos) << text;
  EXPECT_NE(text.find("vol 80%"), std::string::npos) << text;
  // The bar: six scene marks, the position where 1365 of 2292 frames lie,
  // played before it and to come after it.
  int marks = 0, position = -1, played = 0, to_come = 0;
  for (int c = 0; c < 80; ++c) {
    uint8_t ch = cells[2 * c];
    marks += ch == 0xB3;
    played += ch == 0xCD;
    to_come += ch == 0xC4;
    if (ch == 0xDB) position = c;
  }
  EXPECT_EQ(marks, 6);
  ASSERT_GT(position, 0);
  EXPECT_GT(played, 0);
  EXPECT_GT(to_come, 0);
  double share = double(played + marks) / double(played + marks + to_come);
  EXPECT_NEAR(share, 1365.0 / 2292.0, 0.12);

  st.paused = true;
  st.muted = true;
  player::status_row(st, 80, cells);
  text = row_text(cells, 80);
  EXPECT_EQ(uint8_t(text[1]), 0xBA) << "the pause sign";
  EXPECT_NE(text.find("muted"), std::string::npos) << text;
}

TEST(PlayerRules, TheKeyTableListsEveryKey) {
  std::string help = player::key_help_text(2);
  for (const char* key : {"Space", "Left / Right", ", / .", "PgUp / PgDn", "Home", "9 / 0", "q"})
    EXPECT_NE(help.find(key), std::string::npos) << key;
  EXPECT_EQ(std::count(help.begin(), help.end(), '\n'), long(player::KeyHelpCount));
}

}  // namespace

// The timeline: which scene each frame goes to, with which local frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/player.h"
#include "script/scenes.h"
#include "script/script.h"
#include "shell/main_loop.h"

// Feeds chosen frame numbers to script_step and checks which scene it calls, with which local
// frame, and when it raises quit_flag. The scene functions defined here draw nothing; they append
// their name and frame to calls. Both calls and quit_flag outlive a test, so each test resets what
// it is about to check. The last test holds the player's scene table to the same starts.
uint8_t quit_flag;

namespace {

std::vector<std::string> calls;
void record(const char* scene, int16_t f) {
  calls.push_back(std::string(scene) + " " + std::to_string(f));
}

}  // namespace

void IntroScene(int16_t f) { record("Intro", f); }
void TunnelWordsScene(int16_t f) { record("TunnelWords", f); }
void OpinionScene(int16_t f) { record("Opinion", f); }
void BarsWordsScene(int16_t f) { record("BarsWords", f); }
void IntruderScene(int16_t f) { record("Intruder", f); }
void HitPointsScene(int16_t f) { record("HitPoints", f); }
void GreetingsScene(int16_t f) { record("Greetings", f); }

namespace {

// The cases stand on both sides of each scene boundary. A local frame counts from the scene's
// first frame: 1149 - 965 gives "Opinion 184".
TEST(Timeline, EachFrameGoesToItsSceneWithItsLocalFrame) {
  struct Case {
    int16_t frame;
    const char* call;  // "" when no scene runs
  };
  // clang-format off
  const Case cases[] = {
      {0, "Intro 0"},          {574, "Intro 574"},       {575, "TunnelWords 0"},
      {959, "TunnelWords 384"}, {960, ""},               {964, ""},
      {965, "Opinion 0"},      {1149, "Opinion 184"},    {1150, "BarsWords 0"},
      {1529, "BarsWords 379"}, {1530, ""},               {1537, ""},
      {1538, "Intruder 0"},    {1729, "Intruder 191"},   {1730, "HitPoints 0"},
      {1929, "HitPoints 199"}, {1930, ""},               {1951, ""},
      {1952, "Greetings 0"},   {2290, "Greetings 338"},  {2291, "Greetings 339"},
      {2292, "Greetings 340"}, {-1, ""},                 {-32768, ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    calls.clear();
    quit_flag = 0;
    script_step(c.frame);
    std::vector<std::string> expected;
    if (*c.call) expected.push_back(c.call);
    // Comparing whole lists also catches a second scene run in the same frame, or one run in a
    // gap.
    EXPECT_EQ(calls, expected) << "frame " << c.frame;
  }
}

TEST(Timeline, FrameLastEndsTheShowAfterItsSceneAndLaterFramesStillPlay) {
  quit_flag = 0;
  script_step(2290);
  EXPECT_EQ(quit_flag, 0);
  script_step(2291);
  EXPECT_NE(quit_flag, 0);
  calls.clear();
  // The flag is still set from frame 2291, so this shows that it neither stops a later step nor is
  // cleared by one.
  script_step(2292);
  EXPECT_EQ(calls, std::vector<std::string>{"Greetings 340"});
  EXPECT_NE(quit_flag, 0);
}

// The player's scene table (what PgUp and PgDn land on, what the status
// line names) starts each scene where the timeline does.
TEST(Timeline, ThePlayersScenesStartWhereTheTimelineStartsThem) {
  // These are the names the recorders use, in the order of player::Scenes; a new scene needs its
  // name at the same index.
  const char* const timeline_names[player::SceneCount] = {
      "Intro", "TunnelWords", "Opinion", "BarsWords", "Intruder", "HitPoints", "Greetings"};
  for (int i = 0; i < player::SceneCount; ++i) {
    int first = player::Scenes[i].first_frame;
    calls.clear();
    script_step(int16_t(first));
    EXPECT_EQ(calls, std::vector<std::string>{std::string(timeline_names[i]) + " 0"})
        << player::Scenes[i].name;
    EXPECT_EQ(player::scene_at(first), i);
    if (i > 0) {
      // A gap belongs to the scene before it: frame 964 runs nothing, yet scene_at must give 1,
      // one less than Opinion's index.
      EXPECT_EQ(player::scene_at(first - 1), i - 1);
    }
  }
  EXPECT_EQ(player::LastFrame, LastFrame);
}

}  // namespace

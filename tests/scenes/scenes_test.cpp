// The scenes: at the frames that catch real faults, exactly the calls of the
// scene's table, in order; and the state they leave for the main loop.
#include "script/scenes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/text_screen.h"
#include "shell/main_loop.h"
#include "tests/scenes/toolkit_fake.h"

namespace {

using Calls = std::vector<std::string>;

struct Case {
  void (*scene)(int16_t);
  int16_t frame;
  Calls calls;
};

Calls calls_at(void (*scene)(int16_t), int16_t frame) {
  toolkit_fake::reset();
  scene(frame);
  return toolkit_fake::calls;
}

void check(const std::vector<Case>& cases, const char* name) {
  for (const Case& c : cases)
    EXPECT_EQ(calls_at(c.scene, c.frame), c.calls) << name << " frame " << c.frame;
}

TEST(Scenes, Intro) {
  check(
      {
          {IntroScene, 0, {"mode 0006 0", "cga clear"}},
          {IntroScene, 80, {"banner 1542 ONKO@SINULLE"}},
          {IntroScene, 112, {"banner 2819 K[YNYT@N[IN@]]"}},
          {IntroScene, 170, {"mode 0004 0", "cga CgaPicture"}},
          {IntroScene, 240, {"mode 0006 0", "cga clear"}},
          {IntroScene, 334, {"banner 4736 SE@ON@NIMELT[[N"}},
          {IntroScene, 360, {"mode 0003 0", "mode 1003 0"}},
          {IntroScene, 370, {"shadow clear", "decode TitleScreen shadow 0"}},
          // Six strips at 400, in table order.
          {IntroScene,
           400,
           {"sparkle 0 9 60 2 FF", "sparkle 0 9 56 2 99", "sparkle 0 9 50 2 00",
            "sparkle 9 9 20 3 FF", "sparkle 10 7 12 3 99", "sparkle 9 9 8 3 00"}},
          {IntroScene,
           409,
           {"sparkle 0 9 78 2 FF", "sparkle 0 9 74 2 99", "sparkle 0 9 68 2 00",
            "sparkle 9 9 38 3 FF", "sparkle 10 7 30 3 99", "sparkle 9 9 26 3 00"}},
          {IntroScene, 434, {"sparkle 9 9 76 3 00"}},
          {IntroScene, 441, {}},
          {IntroScene, 442, {"sparkle 18 6 0 80 FF"}},
          {IntroScene, 460, {"sparkle 18 6 0 80 00"}},
          {IntroScene, 480, {"fill text 0000"}},
          {IntroScene, 482, {"decode BustScreen text 0"}},
          {IntroScene, 483, {"fill shadow 0000"}},
          {IntroScene, 500, {"decode BustVisorScreen shadow 0"}},
          {IntroScene, 501, {"sparkle 21 2 2 76 AA"}},
          {IntroScene, 507, {"sparkle 15 2 2 76 AA", "sparkle 21 2 2 76 00"}},
          {IntroScene, 528, {"sparkle 0 2 2 76 00"}},
          {IntroScene, 551, {"fill text FFFF"}},
          {IntroScene, 553, {"fill text 0000"}},
          {IntroScene, 569, {"fill text 0000"}},
          {IntroScene, 552, {}},
          {IntroScene, 574, {}},
      },
      "intro");
}

TEST(Scenes, TunnelWords) {
  check(
      {
          {TunnelWordsScene, 0, {"model SpikedModel", "fill text 00B0"}},
          {TunnelWordsScene, 128, {"band fill 223 0", "band clear", "band show 0"}},
          {TunnelWordsScene, 132, {"band show 0", "band clear", "word nykyaikaisen"}},
          {TunnelWordsScene, 133, {}},
          {TunnelWordsScene, 224, {"band show 0", "band clear", "word liikkuu"}},
          {TunnelWordsScene, 228, {"band show 0", "band clear", "word eik[", "model BoxModel"}},
          {TunnelWordsScene, 332, {"band show 0", "band clear", "word aikakauteen"}},
          {TunnelWordsScene, 336, {"band show 0", "band clear"}},
          {TunnelWordsScene, 340, {"band show 0", "band clear", "band fill 177 0"}},
          {TunnelWordsScene, 344, {}},
      },
      "tunnel words");
  // The state: tunnel and model from frame 0, the effect from row 3 down
  // between 128 and 339, rows 0..23 again from 340.
  EffectMode = 0;
  canvas_top = 99;
  for (int16_t f = 0; f <= 384; ++f) {
    TunnelWordsScene(f);
    EXPECT_EQ(EffectMode, 1);
    EXPECT_EQ(canvas_top, f >= 128 && f < 340 ? 240 : 0) << f;
  }
}

TEST(Scenes, PictureWords) {
  const Calls step = {"band show 0", "band clear"};
  auto with = [&](std::vector<std::string> more) {
    Calls c = step;
    c.insert(c.end(), more.begin(), more.end());
    return c;
  };
  check(
      {
          {OpinionScene, 0, {"fill text 0000", "fill shadow 0000"}},
          {OpinionScene, 2, {"decode ProfileScreen text 0"}},
          {OpinionScene, 3, {"band fill 223 0"}},
          {OpinionScene, 64, {}},  // steps start after 64
          {OpinionScene, 72, with({"word minunkin"})},
          {OpinionScene, 144, with({"word ^^^"})},
          {OpinionScene, 145, {"decode ProfileVisorScreen shadow 0"}},
          // A word step that is also a reveal frame runs first.
          {OpinionScene, 152, with({"sparkle 15 2 2 76 AA", "sparkle 17 2 2 76 00"})},
          {OpinionScene, 168, with({"sparkle 1 2 2 76 00"})},
          {OpinionScene, 171, {"fill text 0000"}},
          {OpinionScene, 173, {"fill text FFFF"}},
          {OpinionScene, 183, {"fill text 0000"}},
          {OpinionScene, 184, step},
          {IntruderScene, 0, {"fill text 0000", "fill shadow 0000"}},  // not a step
          {IntruderScene, 2, {"decode BustScreen text 0"}},
          {IntruderScene, 8, with({"word voi@ei"})},
          {IntruderScene, 112, with({"word virtuaalimies"})},
          {IntruderScene, 120, step},
          {IntruderScene, 128, with({"word virtuaalimies"})},
          {IntruderScene, 145, {"decode BustVisorScreen shadow 0"}},
          {IntruderScene, 160, with({"sparkle 7 2 2 76 AA", "sparkle 9 2 2 76 00"})},
          {IntruderScene, 171, {"fill text FFFF"}},
          {IntruderScene, 173, {"fill text 0000"}},
          {IntruderScene, 176, step},  // three black rows on a white page
          {IntruderScene, 184, step},
          {IntruderScene, 191, {"fill text FFFF"}},
      },
      "picture words");
  EffectMode = 3;
  OpinionScene(0);
  EXPECT_EQ(EffectMode, 0);
}

TEST(Scenes, BarsWords) {
  const Calls step = {"band show 0", "band clear"};
  check(
      {
          {BarsWordsScene, 0, {"fill text 00B0"}},
          {BarsWordsScene, 128, {"band fill 223 0", "band clear", "band show 0"}},
          {BarsWordsScene, 132, {"band show 0", "band clear", "word nykyajan"}},
          {BarsWordsScene, 296, {"band show 0", "band clear", "word materiaalia"}},
          {BarsWordsScene, 300, step},  // index 50 has no word
          {BarsWordsScene, 304, {"band show 0", "band clear", "word tulevaisuuden"}},
          {BarsWordsScene, 328, {"band show 0", "band clear", "word olematon"}},
          {BarsWordsScene, 332, step},
          {BarsWordsScene, 340, step},
          {BarsWordsScene, 341, {}},
      },
      "bars words");
  canvas_top = 99;
  for (int16_t f = 0; f <= 379; ++f) {
    BarsWordsScene(f);
    EXPECT_EQ(EffectMode, 2);
    EXPECT_EQ(canvas_top, f < 128 ? 0 : 240) << f;
  }
}

TEST(Scenes, HitPoints) {
  Calls frame0 = calls_at(HitPointsScene, 0);
  ASSERT_EQ(frame0.size(), 2u + 160u);
  EXPECT_EQ(frame0[0], "fill text 0000");
  EXPECT_EQ(frame0[1], "fill shadow 0000");
  EXPECT_EQ(frame0[2], "poke 0 50");  // 'P', then its light green
  EXPECT_EQ(frame0[3], "poke 1 0A");
  EXPECT_EQ(frame0[2 + 2 * 38], "poke 76 FE");
  EXPECT_EQ(frame0[2 + 2 * 79], "poke 158 00");
  EXPECT_EQ(TextScreen[2 * 18], 0xB1);
  EXPECT_EQ(TextScreen[2 * 59], 0xB0);
  EXPECT_EQ(TextScreen[2 * 62], ':');
  // The score waits in the ShadowPage at row 12, columns 47..54, in yellow.
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(ShadowPage[2 * (12 * 80 + 47 + i)], uint8_t("5000 pts"[i]));
    EXPECT_EQ(ShadowPage[2 * (12 * 80 + 47 + i) + 1], 0x0E);
  }
  check(
      {
          {HitPointsScene, 4, {"decode FightScreenA text 0", "pokew 87 0000"}},
          {HitPointsScene, 8, {"decode FightScreenB text 0", "poke 69 00"}},
          {HitPointsScene, 120, {"decode FightScreenB text 0", "poke 41 00"}},
          {HitPointsScene, 124, {"decode FightScreenA text 0", "pokew 117 0000"}},
          {HitPointsScene, 129, {"sparkle 21 2 25 54 FF"}},
          {HitPointsScene, 131, {"sparkle 19 2 25 54 FF", "sparkle 21 2 25 54 00"}},
          {HitPointsScene, 149, {"sparkle 3 2 25 54 00"}},
          {HitPointsScene, 150, {}},
          {HitPointsScene, 170, {"fill text 0000", "decode ExclaimScreen text 0"}},
          {HitPointsScene, 195, {"fill text 00B0"}},
      },
      "hit points");
  Calls frame128 = calls_at(HitPointsScene, 128);
  ASSERT_EQ(frame128.size(), 40u);
  EXPECT_EQ(frame128.front(), "poke 81 0C");
  EXPECT_EQ(frame128.back(), "poke 159 0C");
  EXPECT_EQ(EffectMode, 3);
  EXPECT_EQ(canvas_top, 0);
}

TEST(Scenes, Greetings) {
  EffectMode = 3;
  canvas_top = 0;
  std::vector<Calls> at(340);
  std::vector<int16_t> top(340);
  for (int16_t f = 0; f <= 339; ++f) {
    at[f] = calls_at(GreetingsScene, f);
    top[f] = canvas_top;
  }
  EXPECT_EQ(top[9], 0);
  EXPECT_EQ(top[10], 80);
  EXPECT_EQ(top[30], 240);
  EXPECT_EQ(at[40], (Calls{"band clear", "word greetings^", "band fill 223 0", "band show 0"}));
  EXPECT_EQ(at[50], (Calls{"band clear", "word ksr", "band fill 223 480", "band show 480"}));
  EXPECT_EQ(at[110], (Calls{"band clear", "word oksa", "band fill 223 3360", "band show 3360"}));
  EXPECT_EQ(top[110], 1920);
  EXPECT_EQ(at[150], Calls{});
  EXPECT_EQ(top[151], 1880);
  EXPECT_EQ(at[153], Calls{"band fill 176 3600"});
  EXPECT_EQ(at[198], Calls{"band fill 176 0"});
  EXPECT_EQ(top[198], 0);
  EXPECT_EQ(top[199], -40);
  EXPECT_EQ(at[200], Calls{});
  EXPECT_EQ(top[339], -40);
  EXPECT_EQ(at[250], Calls{"fill text 0000"});
  EXPECT_EQ(at[290], Calls{"decode ClosingScreen text 0"});
  EXPECT_EQ(EffectMode, 0);
}

// Every text a scene writes, in order, over all its frames: the word lists
// and banner lines as the show's script has them, each word by its frame.
std::string texts_of(void (*scene)(int16_t), int16_t last, const char* kind) {
  std::string out;
  for (int16_t f = 0; f <= last; ++f)
    for (const std::string& c : calls_at(scene, f))
      if (c.rfind(kind, 0) == 0)
        out += std::to_string(f) + ":" + c.substr(std::string(kind).size()) + " ";
  return out;
}

std::string numbered(int16_t first, int16_t step, const std::vector<std::string>& words) {
  std::string out;
  for (size_t i = 0; i < words.size(); ++i)
    if (!words[i].empty()) out += std::to_string(first + step * int(i)) + ":" + words[i] + " ";
  return out;
}

TEST(Scenes, EveryTextInItsFrame) {
  EXPECT_EQ(texts_of(IntroScene, 574, "banner "),
            "80:1542 ONKO@SINULLE 96:2191 KOSKAAN 112:2819 K[YNYT@N[IN@]] "
            "260:1539 EI@H[T[[@SILL[ 276:2185 ONGELMAASI 292:2831 ON@NYT "
            "308:3462 RATKAISU@^^^ 334:4736 SE@ON@NIMELT[[N ");
  // The logo rows flash between random and true colours, ending true.
  EXPECT_EQ(texts_of(IntroScene, 574, "sparkle 18 6 "),
            "442:0 80 FF 444:0 80 00 446:0 80 FF 448:0 80 00 450:0 80 FF "
            "452:0 80 00 454:0 80 FF 456:0 80 00 458:0 80 FF 460:0 80 00 ");
  EXPECT_EQ(texts_of(TunnelWordsScene, 384, "word "), numbered(132, 4,
                                                               {"nykyaikaisen",
                                                                "kuluttajan",
                                                                "kiistaton",
                                                                "ykk|s",
                                                                "valinta",
                                                                "kodin",
                                                                "komistukseksi",
                                                                "on",
                                                                "simulari",
                                                                "lumotuuri",
                                                                "laitteisto",
                                                                "sill[",
                                                                "se",
                                                                "tarjoaa",
                                                                "h[nelle",
                                                                "tilaisuuden",
                                                                "olla",
                                                                "suuri",
                                                                "sankari",
                                                                "joka",
                                                                "tappaa",
                                                                "kaiken",
                                                                "mik[",
                                                                "liikkuu",
                                                                "eik[",
                                                                "siin[",
                                                                "viel[",
                                                                "kaikki",
                                                                "my|s",
                                                                "p[ivitt[iset",
                                                                "ruoka",
                                                                "ostokset",
                                                                "ja",
                                                                "pankki",
                                                                "asiat",
                                                                "voidaan",
                                                                "nyky[[n",
                                                                "suorittaa",
                                                                "helposti",
                                                                "ja",
                                                                "trendikk[[sti",
                                                                "ns",
                                                                "simulari",
                                                                "lumotuuri",
                                                                "j[rjestelm[n",
                                                                "avulla",
                                                                "olemme",
                                                                "siis",
                                                                "astuneet",
                                                                "tulevaisuuden",
                                                                "aikakauteen"}));
  EXPECT_EQ(texts_of(BarsWordsScene, 379, "word "), numbered(132, 4,
                                                             {"nykyajan",
                                                              "turmiollinen",
                                                              "cyber",
                                                              "nuoriso",
                                                              "k[ytt[[",
                                                              "simulari",
                                                              "lumotuuri",
                                                              "j[rjestelm[[",
                                                              "p[[asiassa",
                                                              "eritt[in",
                                                              "t|rkeiden",
                                                              "lapsi",
                                                              "ja",
                                                              "el[in",
                                                              "porno",
                                                              "kuvien",
                                                              "v[litt[miseen",
                                                              "mantereelta",
                                                              "toiselle",
                                                              "osaava",
                                                              "multimedia",
                                                              "taitoinen",
                                                              "nuori",
                                                              "voi",
                                                              "jopa",
                                                              "murtautua",
                                                              "kansain",
                                                              "v[listen",
                                                              "yritysten",
                                                              "ja",
                                                              "j[rjest|jen",
                                                              "kotisivu",
                                                              "palvelimiin",
                                                              "voidakseen",
                                                              "ujuttaa",
                                                              "niihin",
                                                              "harvinaisen",
                                                              "t|rke[[",
                                                              "ja",
                                                              "vaarallista",
                                                              "kuva",
                                                              "materiaalia",
                                                              "",
                                                              "tulevaisuuden",
                                                              "yhteiskunnan",
                                                              "moraalinen",
                                                              "selk[ranka",
                                                              "on",
                                                              "siis",
                                                              "olematon"}));
  EXPECT_EQ(texts_of(OpinionScene, 184, "word "),
            numbered(72, 8,
                     {"minunkin", "mielest[", "simulari", "lumotuuri", "on", "nastan", "kevl",
                      "rules", "juttu", "^^^"}));
  EXPECT_EQ(texts_of(IntruderScene, 191, "word "),
            numbered(8, 8,
                     {"voi@ei", "^^^", "joku", "saastainen", "riivi|", "yritt[[", "murtautua",
                      "tietopankki", "palvelimeeni", "^^^", "parasta", "kutsua", "apuun",
                      "virtuaalimies", "", "virtuaalimies", "", "virtuaalimies"}));
  EXPECT_EQ(texts_of(GreetingsScene, 339, "word "),
            numbered(40, 10,
                     {"greetings^", "ksr", "haloparsi", "sulkavaara", "tinasirkus", "quibex",
                      "lumpio", "oksa"}));
}

TEST(Scenes, TheStatusLineAsTheFightWritesIt) {
  calls_at(HitPointsScene, 0);
  std::string row;
  for (int c = 0; c < 80; ++c) row += char(TextScreen[2 * c]);
  EXPECT_EQ(row, std::string("PELU HiTPOiNTS: \xB0\xB0") + std::string(17, '\xB1') + "   \xFE    " +
                     std::string(16, '\xB1') + "\xB0\xB0 :iSUKKi HiTPOiNTS" + std::string(1, '\0'));
}

}  // namespace

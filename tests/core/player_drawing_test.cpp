/*
 * Checks what the player drawing sends to GL. The fixture puts small figures and shadows into
 * FrameTable and installs a recorder; a test then sets fields of a player record, calls a drawing
 * function and reads position, colour and alpha from the first vertex of each recorded fan.
 * Recorded keeps growing, so it is cleared before each further draw that is checked.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "core/player_drawing.h"
#include "core/player_view.h"
#include "render/gl_context.h"
#include "tests/core/play_fixture.h"
#include "tests/render/gl_recorder.h"
#include "tests/support/game_state_test.h"
#include "tests/support/graphics_fixture.h"
#include "world/light_cycle.h"
#include "world/world_tables.h"

namespace {

uint8_t Grey[PaletteSize];

// A small paletted figure (or shadow) in a frame slot.
void PutFigure(int set, int index, bool shadow) {
    TFrameCanvas c(16, 16, 250, 250);
    // The left edge at 254 is what the position checks measure. Frame coordinates are taken
    // relative to 256, so a hero at x 100 has its figure's edge at 100 - 256 + 254 = 98.
    c.FillRect(254, 250, 258, 256, shadow ? TInk::Shade(8) : TInk::Paletted(9, 1));
    FrameTable[set][index] = FrameFromCanvas(c, shadow, Grey);
}

class PlayerDrawing : public GameStateTest {
protected:
    void SetUp() override {
        InstallGlRecorder();
        CreateWorkTextures();
        play = std::make_unique<PlayFixture>();
        // An identity table, so alphas looked up in it come out unchanged and the tests can state
        // them as plain sums.
        for (int i = 0; i < 256; ++i)
            AlphaTable[i] = static_cast<uint8_t>(i);
        ClipWidth = 719, ClipHeight = 533;
        ViewX = 0, ViewY = 0;
        CurrentFloor = 0;
        LightCycleLevel = 0;
        // Every class gets its figure and the matching shadow, because tests change HeroClass on a
        // living record. An empty recording then means the drawing was skipped, not that a frame
        // was missing.
        for (int c = 1; c <= HeroClassCount; ++c) {
            PutFigure(c, 4, false);
            PutFigure(HeroShadowSetBase + c, HeroShadowFrame(c, 4), true);
        }
    }
    void TearDown() override {
        // FrameTable is global, so the frames put there must be released with the test.
        for (int c = 1; c <= HeroClassCount; ++c) {
            FrameTable[c][4].reset();
            FrameTable[HeroShadowSetBase + c][HeroShadowFrame(c, 4)].reset();
        }
    }
    TPlayerRec &Hero(int32_t x, int32_t y, int heroClass = 1) {
        TPlayerRec &p = play->AddHero(x, y, DeviceKeybOnly, heroClass);
        // Frame 4 is the one SetUp provides for each class; another number would find no test
        // figure.
        p.AnimFrame = 4;
        // Creating a player loads its view; these tests draw in map coordinates.
        ViewX = ViewY = 0;
        return p;
    }
    // The drawn figures: their left edges and alphas.
    std::vector<std::pair<float, int>> Drawn() const {
        std::vector<std::pair<float, int>> out;
        for (const auto &fan : Recorded.Fans)
            out.push_back({fan.Vertices.at(0).X, fan.Vertices.at(0).A});
        return out;
    }
    std::unique_ptr<PlayFixture> play;
};

} // namespace

TEST(HeroShadowFrames, FollowTheTableOfEachClassAndRange) {
    struct Case {
        int heroClass, frame, shadow;
    };
    // Classes 0 and 8 lie just outside the range and give -1. That differs from 0, which is a
    // valid result for some frames of real classes.
    const Case cases[] = {{5, 10, 474},  {4, 600, 0},   {7, 899, 0},   {1, 0, 384},  {1, 300, 656},
                          {1, 950, 802}, {2, 700, 800}, {3, 510, 522}, {6, 1000, 0}, {6, 1500, 500},
                          {3, 1501, 0},  {2, 999, 595}, {0, 10, -1},   {8, 10, -1}};
    for (const Case &c : cases)
        EXPECT_EQ(HeroShadowFrame(c.heroClass, c.frame), c.shadow) << c.heroClass << " " << c.frame;
}

TEST_F(PlayerDrawing, FadesAndTeleportsSetTheFiguresAlpha) {
    TPlayerRec &p = Hero(300, 300);
    struct Case {
        const char *what;
        void (*set)(TPlayerRec &);
        int alpha; // -1: not drawn
    };
    // The sums use integer division. Falling at 150 is 30 units short of vanishing at 180, halfway
    // through a fade of 60: 255 - 127 = 128. Leaving at time 20 of 50 gives 255 - 102 = 153.
    // Arriving shows nothing at time 20 and has reached 25 of 50 at time 75, which gives 127.
    const Case cases[] = {
        {"plain", [](TPlayerRec &) {}, 255},
        {"falling", [](TPlayerRec &q) { q.IsOut = q.Dying = 1, q.FlingHeight = 150; }, 255 - 30 * 255 / 60},
        {"fallen away", [](TPlayerRec &q) { q.IsOut = q.Dying = 1, q.FlingHeight = 180; }, -1},
        {"flung too long", [](TPlayerRec &q) { q.IsOut = q.Dying = 1, q.FlingTime = 61; }, -1},
        {"invisible", [](TPlayerRec &q) { q.HeroClass = 2, q.SpecialActive = 1; }, 128},
        {"arriving", [](TPlayerRec &q) { q.Teleporting = 1, q.TeleportTime = 75; }, 25 * 255 / 50},
        {"respawning", [](TPlayerRec &q) { q.Teleporting = 1, q.TeleportTime = 20; }, -1},
        {"leaving", [](TPlayerRec &q) { q.Teleporting = q.ShowDeparture = 1, q.TeleportTime = 20; },
         255 - 20 * 255 / 50},
        {"other floor", [](TPlayerRec &q) { q.Floor = 1; }, -1},
    };
    for (const Case &c : cases) {
        // Each case changes the shared record, so it is put back afterwards; otherwise a flag such
        // as Dying would carry over into the next case.
        const TPlayerRec saved = p;
        c.set(p);
        Recorded = TGlRecord{};
        DrawPlayer(0, false);
        if (c.alpha < 0) {
            EXPECT_TRUE(Recorded.Fans.empty()) << c.what;
        } else {
            ASSERT_EQ(Recorded.Fans.size(), 1u) << c.what;
            EXPECT_EQ(Recorded.Fans[0].Vertices[0].A, c.alpha) << c.what;
        }
        p = saved;
    }
    // A body falling 30 units is drawn 30 units lower; a departure at its own place.
    Recorded = TGlRecord{};
    DrawPlayer(0, false);
    const float plainY = Recorded.Fans.at(0).Vertices[0].Y;
    p.Dying = p.IsOut = 1, p.FlingHeight = 30;
    Recorded = TGlRecord{};
    DrawPlayer(0, false);
    EXPECT_EQ(Recorded.Fans.at(0).Vertices[0].Y, plainY + 30);
    p.Dying = p.IsOut = 0, p.FlingHeight = 0;
    p.Teleporting = p.ShowDeparture = 1, p.TeleportTime = 10;
    // The hero stands at x 300, so an edge at 98 can only come from the place it left.
    p.TeleportFrom[0] = 100, p.TeleportFrom[1] = 300;
    Recorded = TGlRecord{};
    DrawPlayer(0, false);
    EXPECT_EQ(Recorded.Fans.at(0).Vertices[0].X, 100 - 256 + 254);
}

TEST_F(PlayerDrawing, RocksHeroesAreLitByTheLightCycle) {
    WorldNumber = 3;
    Hero(300, 300);
    // SetUp leaves the level at 0. At 255 in this world the hero's colour drops evenly to 220 in
    // all three channels.
    LightCycleLevel = 255;
    DrawPlayer(0, false);
    const TRecordedVertex &v = Recorded.Fans.at(0).Vertices[0];
    EXPECT_EQ(v.R, 220);
    EXPECT_EQ(v.G, 220);
    EXPECT_EQ(v.B, 220);
}

TEST_F(PlayerDrawing, ShadowsFadeInTheForestAndVanishForTheInvisible) {
    TPlayerRec &p = Hero(300, 300, 4);
    DrawPlayerShadow(0);
    ASSERT_EQ(Recorded.Fans.size(), 1u);
    EXPECT_EQ(Recorded.Fans[0].Vertices[0].A, 255);
    EXPECT_EQ(Recorded.Fans[0].Vertices[0].R, 0);
    p.SpecialPowerOn = 1; // a vaporized Fog Woman's shadow is half as dark
    WorldNumber = 2;
    Recorded = TGlRecord{};
    DrawPlayerShadow(0);
    // Both reductions apply together: 127 for the vaporized hero, scaled by 155 / 255 for the
    // forest, gives 77.
    EXPECT_EQ(Recorded.Fans.at(0).Vertices[0].A, 127 * 155 / 255);
    // The same state still draws the figure itself at alpha 128, but its shadow is left out
    // entirely.
    p.HeroClass = 2, p.SpecialActive = 1;
    Recorded = TGlRecord{};
    DrawPlayerShadow(0);
    EXPECT_TRUE(Recorded.Fans.empty());
    WorldNumber = 0;
}

TEST_F(PlayerDrawing, TheWaterPassDrawsWadersFromTheTopDown) {
    // Equal rows keep the index order.
    const int32_t rows[] = {500, 300, 500, 400};
    // Heroes stand at x 100, 200, 300 and 400, so a left edge tells which one was drawn. The last
    // is out of the water and must be missing.
    for (int i = 0; i < 4; ++i) {
        TPlayerRec &p = Hero(100 + 100 * i, rows[i]);
        p.InWater = i != 3;
    }
    DrawPlayersSorted();
    std::vector<float> lefts;
    for (const auto &d : Drawn())
        lefts.push_back(d.first);
    const float l = 254 - 256;
    // Row 300 comes first, then the two on row 500 in index order: edges 198, 98 and 298.
    EXPECT_EQ(lefts, (std::vector<float>{200 + l, 100 + l, 300 + l}));
}

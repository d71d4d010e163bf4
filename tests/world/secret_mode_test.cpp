// The secret mode: the chat code, the sprites by map and floor, the clocks, the panel glow and where the
// decorations stand.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/player_view.h"
#include "data/graphics_sets.h"
#include "data/map_data.h"
#include "render/gl_context.h"
#include "tests/render/gl_recorder.h"
#include "tests/support/game_state_test.h"
#include "tests/support/light_fixture.h"
#include "world/draw_list.h"
#include "world/light_cycle.h"
#include "world/secret_mode.h"
#include "world/world_tables.h"

namespace {

constexpr int Effects2Set = 49;

class SecretMode : public GameStateTest {
protected:
    void SetUp() override {
        InstallGlRecorder();
        ResetLightsAndView();
        SetView(0, 0, 1024, 768);
        SecretSetLoaded = 0;
        SecretClock = 0;
        SecretFlashTop = SecretFlashBottom = 0;
        InMenu = 0;
        NetGame = SplitScreen = 0;
        GameTime = 0;
        FrameTicks = 1;
        CurrentFloor = 0;
        // Every frame of the set in its own page, so a bind names the frame drawn.
        for (int i = 0; i <= 25; ++i)
            FrameTable[Effects2Set][i] = AtlasFrame(256, 256, 265, 265, static_cast<uint32_t>(100 + i));
        FrameTable[30][37] = AtlasFrame(256, 256, 265, 265, 237);
    }
    void TearDown() override {
        for (int i = 0; i <= 25; ++i)
            FrameTable[Effects2Set][i].reset();
        FrameTable[30][37].reset();
        SecretSetLoaded = 0;
    }
    // The frames bound by one drawing, as frame numbers of the set (set 30's frame 37 as 237 - 100).
    static std::vector<int> Drawn() {
        std::vector<int> frames;
        for (GLuint b : Recorded.Binds)
            frames.push_back(static_cast<int>(b) - 100);
        Recorded.Binds.clear();
        return frames;
    }
};

TEST_F(SecretMode, OnlyTheExactCodeSwitchesTheModeOn) {
    const char *const misses[] = {"duskvorth glowz",
                                  "duskvorth glows!",
                                  "duskvorth glow",
                                  "Duskvorth glows",
                                  " duskvorth glows",
                                  "",
                                  "hello"};
    for (const char *line : misses) {
        EXPECT_FALSE(CheckSecretChat(line)) << line;
        EXPECT_EQ(SecretSetLoaded, 0) << line;
    }
    SecretClock = 55;
    EXPECT_TRUE(CheckSecretChat("duskvorth glows"));
    EXPECT_EQ(SecretSetLoaded, 1);
    EXPECT_EQ(SecretClock, 0);
    // Typed again, it is swallowed and nothing is loaded again.
    SecretClock = 77;
    EXPECT_TRUE(CheckSecretChat("duskvorth glows"));
    EXPECT_EQ(SecretClock, 77);
}

TEST_F(SecretMode, SpritesJoinTheDrawListByMapAndFloor) {
    const struct {
        const char *map;
        int32_t floor;
        bool on, menu;
        size_t nodes;
    } cases[] = {
        {"map01_04.mpk", 0, true, false, 2}, {"map01_04.mpk", 1, true, false, 1},
        {"map02_05.mpk", 0, true, false, 3}, {"map02_05.mpk", 2, true, false, 2}, // "any floor" entries
        {"map04_05.mpk", 0, true, false, 5}, {"tutorial", 0, true, false, 0},
        {"map01_04.mpk", 0, true, true, 0},  {"map01_04.mpk", 0, false, false, 0},
    };
    for (const auto &c : cases) {
        CurrentMapFile = c.map;
        CurrentFloor = c.floor;
        SecretSetLoaded = c.on ? 1 : 0;
        InMenu = c.menu ? 1 : 0;
        ClearDrawList();
        AddSecretSprites();
        EXPECT_EQ(static_cast<size_t>(DrawNodeCount), c.nodes) << c.map << " " << c.floor;
    }
    CurrentMapFile = "map01_01.mpk";
    CurrentFloor = 0;
    SecretSetLoaded = 1;
    InMenu = 0;
    ClearDrawList();
    AddSecretSprites();
    ASSERT_NE(DrawList, nullptr);
    EXPECT_EQ(DrawList->X, 1396);
    EXPECT_EQ(DrawList->Y, 1028);
    EXPECT_EQ(DrawList->Kind, DrawKindSecretSprite);
    EXPECT_EQ(DrawList->Index, 40); // lifted
    EXPECT_EQ(DrawList->Sub, 0);
}

TEST_F(SecretMode, TheRocksClockRunsOnlyInPlayInTheRocks) {
    const struct {
        uint32_t world;
        uint8_t menu, on;
        int32_t before, ticks, after;
    } cases[] = {
        {3, 0, 1, 100, 5, 105}, {3, 0, 1, 9999, 1, 10000}, {3, 0, 1, 10000, 1, 0},
        {2, 0, 1, 100, 5, 100}, {3, 1, 1, 100, 5, 100},    {3, 0, 0, 100, 5, 100},
    };
    for (const auto &c : cases) {
        WorldNumber = c.world;
        InMenu = c.menu;
        SecretSetLoaded = c.on;
        SecretClock = c.before;
        FrameTicks = c.ticks;
        TickSecretEffect();
        EXPECT_EQ(SecretClock, c.after) << c.world << " " << c.before;
    }
}

TEST_F(SecretMode, ThePanelGlowPulsesOverAHundredSteps) {
    SecretSetLoaded = 1;
    WorldNumber = 2;
    std::vector<int> alphas;
    for (int frame = 0; frame < 120; ++frame) {
        Recorded.Fans.clear();
        TriggerSecretFlash(true);
        DrawSecretFlash(true);
        alphas.push_back(Recorded.Fans.empty() ? -1 : Recorded.Fans[0].Vertices[0].A);
        if (!Recorded.Fans.empty()) {
            EXPECT_EQ(Recorded.Fans[0].Vertices[0].R, 210);
            EXPECT_EQ(Recorded.Fans[0].Vertices[0].B, 230);
        }
    }
    // Rising to full at half the pulse and falling back; re-armed once it has faded.
    EXPECT_EQ(alphas[0], 255 - 49 * 255 / 50);
    EXPECT_EQ(alphas[49], 255);
    EXPECT_EQ(alphas[98], 1 * 255 / 50);
    EXPECT_EQ(alphas[99], -1);
    EXPECT_EQ(alphas[100], alphas[0]);
    EXPECT_EQ(SecretFlashBottom, 0);

    // The split screen's glow stands beside the lower panel, unclipped; nothing in the menu.
    NetGame = SplitScreen = 1;
    Recorded.Fans.clear();
    TriggerSecretFlash(false);
    DrawSecretFlash(false);
    ASSERT_EQ(Recorded.Fans.size(), 1u);
    EXPECT_EQ(Recorded.Fans[0].Vertices[0].X, 1152.0f);
    InMenu = 1;
    Recorded.Fans.clear();
    DrawSecretFlash(false);
    EXPECT_TRUE(Recorded.Fans.empty());
}

TEST_F(SecretMode, DecorationsStandWhereTheMapSays) {
    // Off, nothing; on, the gate ornament animates between frames 11 and 12.
    ExitGate.X = 500;
    ExitGate.Y = 400;
    ExitGate.Height = 20;
    WorldNumber = 1;
    EXPECT_FALSE(DrawExitGateSecret());
    EXPECT_TRUE(Drawn().empty());
    SecretSetLoaded = 1;
    EXPECT_TRUE(DrawExitGateSecret());
    GameTime = 30;
    EXPECT_TRUE(DrawExitGateSecret());
    EXPECT_EQ(Drawn(), (std::vector<int>{11, 12}));
    EXPECT_EQ(Recorded.Fans[0].Vertices[0].X, 500.0f + 233.0f);
    EXPECT_EQ(Recorded.Fans[0].Vertices[0].Y, 400.0f + 192.0f - 20.0f);

    // A sprite: variant 3 at its offset, lifted by the node's Index; variants past 6 draw nothing.
    Recorded.Fans.clear();
    GameTime = 0;
    DrawSecretSprite(300, 200, 40, 3);
    DrawSecretSprite(300, 200, 40, 7);
    EXPECT_EQ(Drawn(), std::vector<int>{16});
    ASSERT_EQ(Recorded.Fans.size(), 1u);
    EXPECT_EQ(Recorded.Fans[0].Vertices[0].X, 300.0f + 228.0f);
    EXPECT_EQ(Recorded.Fans[0].Vertices[0].Y, 200.0f + 216.0f - 40.0f);

    // The rocks' effect follows its frame sequence on its map only; the forest's covers its animation.
    WorldNumber = 3;
    CurrentMapFile = "map04_01.mpk";
    SecretClock = 12 * 20; // the thirteenth entry: 1
    LightCycleLevel = 100;
    SetView(2000, 1200, 1024, 768);
    Recorded.Fans.clear();
    DrawMapEffectWorld3();
    EXPECT_EQ(Drawn(), std::vector<int>{20});
    EXPECT_EQ(Recorded.Fans[0].Vertices[0].R, 100 / 2 + 50);
    CurrentMapFile = "map04_06.mpk";
    DrawMapEffectWorld3();
    EXPECT_TRUE(Drawn().empty());
    WorldNumber = 2;
    CurrentMapFile = "map02_03.mpk";
    SetView(1000, 0, 1024, 768);
    DrawMapEffectWorld2();
    EXPECT_EQ(Drawn(), (std::vector<int>{0, 137}));
    LightCycleLevel = 255;
}

} // namespace

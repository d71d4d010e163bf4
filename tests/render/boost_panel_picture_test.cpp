// The single view's status panel with the parts of the boosts, drawn from the demo data on a real
// (offscreen) GL context and compared with a stored picture: bubbles in the mana bottle, two swords and a
// shield, the boots and vision slots lit, a sword and the vision boost still flying in, a mana boost just
// taken, and the cursor over the second inventory slot of a keyboard player at a container. Set
// DUSKVORTH_UPDATE_PICTURES=1 to store the picture again after a deliberate change (and look at it before
// committing it).
#include <gtest/gtest.h>

#include <string>

#include "core/game_state.h"
#include "core/players.h"
#include "core/random.h"
#include "core/use_targets.h"
#include "core/window_layout.h"
#include "data/graphics_sets.h"
#include "data/map_data.h"
#include "data/screenshots.h"
#include "data/texture_list.h"
#include "render/font_text.h"
#include "render/panel.h"
#include "tests/render/panel_picture.h"
#include "tests/render/stored_picture.h"
#include "world/keys_containers.h"
#include "world/pickups.h"
#include "world/player_status.h"

namespace {

// The whole screen: the keys with the cursor on the left, the bottle, levels and boost slots on the right.
constexpr int PictureW = 800, PictureH = 600;

class BoostPanelPicture : public PanelPictureTest {
protected:
    void SetUp() override {
        GlWindowTest::SetUp();
        InitWindowLayout();
        ASSERT_NO_FATAL_FAILURE(LoadPanelGraphics({{"Game_Menu_Single", SetGameMenuSingle},
                                                   {"MapKeys", SetMapKeys},
                                                   {"Game_Menu_Xixty", SetGameMenuXixty}}));
        // The panel's pages as a game start loads them.
        TextureList.LoadTextures("Game_Menu_Single", GL_LINEAR, 1.0f, 1.0f, PakGraphics);
        StartPanelFrame(1);
        LevelOver = 0;
        TutorialMode = 0;
        FrameTicks = 1;
        RandSeed = 2027;
    }
};

TEST_F(BoostPanelPicture, MatchesTheStoredPicture) {
    TPlayerRec &p = PlayerRecords[0];
    p.HeroClass = 6;
    p.MaxMana = 100;
    p.Mana = 70;
    for (int t = 0; t < 400; ++t)
        TickManaBubble(0);
    p.InventoryCount = 3;
    p.Inventory[0] = p.Inventory[1] = p.Inventory[2] = 0;
    p.SelectedSlot = 1;
    p.UsingContainer = 1;
    p.ActiveUseKind = UseKindContainer;
    p.SwordLevel = 2;
    p.ShieldLevel = 1;
    TakeSwordPickup(0, 300, 200);
    TakeVisionPickup(0, 360, 260);
    TakeBootsPickup(0, 360, 260);
    TakeManaPickup(0, 420, 300);
    p.BoostFlights[BoostFlightSword].Timer = 22;
    p.BoostFlights[BoostFlightVision].Timer = 14;
    p.BoostFlights[BoostFlightBoots].Timer = 0;
    p.BoostFlights[BoostFlightMana].Timer = 30;
    gl.LoadIdentity();
    DrawGamePanelSingle();
    ASSERT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));

    ExpectBackBufferMatchesStored("boost_panel", PictureW, PictureH, 1, 100, 1.5);
}

// The gauge under the carried items fills with the lid of the container being opened, and is gone once it
// is open or when the container has no lid.
TEST_F(BoostPanelPicture, TheUseGaugeFillsWithTheLid) {
    TPlayerRec &p = PlayerRecords[0];
    p.UsingContainer = 1;
    p.ActiveUseKind = UseKindContainer;
    p.ActiveUseIndex = 0;
    ContainerCount = 1;
    TContainer &c = Containers[0];
    c = TContainer{};
    c.HasLid = c.LidOpen = 1;
    // Gold pixels along the gauge's middle row.
    auto goldAlongTheRow = [&](int progress, bool opened) {
        c.OpenProgress = static_cast<int16_t>(progress);
        p.ContainerOpened = opened;
        gl.Clear(GL_COLOR_BUFFER_BIT);
        DrawUseProgress(0);
        const std::vector<uint8_t> rgba = ReadBackBufferTopLeft(PictureW, PictureH);
        int gold = 0;
        for (int x = 0; x < PictureW; ++x) {
            const uint8_t *px = &rgba[(549 * PictureW + x) * 4];
            gold += px[0] > 200 && px[1] > 150 && px[2] < 100;
        }
        return gold;
    };
    const int full = goldAlongTheRow(29, false);
    EXPECT_GT(full, 250);
    EXPECT_EQ(goldAlongTheRow(0, false), 0);
    EXPECT_NEAR(goldAlongTheRow(14, false), full * 14 / 29, 2);
    EXPECT_EQ(goldAlongTheRow(14, true), 0);
    c.HasLid = 0;
    EXPECT_EQ(goldAlongTheRow(14, false), 0);
    c = TContainer{};
    ContainerCount = 0;
}

} // namespace

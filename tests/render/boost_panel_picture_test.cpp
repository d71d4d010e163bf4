// The single view's status panel with the parts of the boosts, drawn from the demo data on a real
// (offscreen) GL context and compared with a stored picture: bubbles in the mana bottle, two swords and a
// shield, the boots and vision slots lit, a sword and the vision boost still flying in, a mana boost just
// taken, and the cursor over the second inventory slot of a keyboard player at a container. Set
// DUSKVORTH_UPDATE_PICTURES=1 to store the picture again after a deliberate change (and look at it before
// committing it).
#include <gtest/gtest.h>

#include <string>

#include "core/font_map.h"
#include "core/game_state.h"
#include "core/players.h"
#include "core/random.h"
#include "core/use_targets.h"
#include "core/window_layout.h"
#include "data/game_graphics.h"
#include "data/graphics_files.h"
#include "data/graphics_sets.h"
#include "data/paks.h"
#include "data/screenshots.h"
#include "data/texture_list.h"
#include "render/font_text.h"
#include "render/panel.h"
#include "tests/render/gl_window.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/picture_compare.h"
#include "tests/support/png_file.h"
#include "world/pickups.h"
#include "world/player_status.h"

namespace {

// The whole screen: the keys with the cursor on the left, the bottle, levels and boost slots on the right.
constexpr int PictureW = 800, PictureH = 600;

std::string PicturePath() {
    return std::string(DUSKVORTH_SOURCE_DIR) + "/tests/render/fixtures/boost_panel.png";
}

class BoostPanelPicture : public GlWindowTest {
protected:
    void SetUp() override {
        GlWindowTest::SetUp();
        InitWindowLayout();
        ClearGraphicsState();
        DataPath = std::string(DUSKVORTH_BINARY_DIR) + "/data/";
        PakPath = DataPath;
        OpenDataPaks();
        ASSERT_TRUE(LoadFrameSet("Font de", SetFont, 0, PakGraphics));
        LoadMenuFont();
        BuildFontMap();
        for (const auto &[name, set] :
             {std::pair{"Game_Menu_Single", SetGameMenuSingle}, std::pair{"MapKeys", SetMapKeys},
              std::pair{"Game_Menu_Xixty", SetGameMenuXixty}})
            ASSERT_TRUE(LoadFrameSet(name, set, 0, PakGraphics)) << name;
        // The panel's pages as a game start loads them.
        TextureList.LoadTextures("Game_Menu_Single", GL_LINEAR, 1.0f, 1.0f, PakGraphics);
        SetMenuProjection();
        gl.ClearColor(0, 0, 0, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        BoundTexture = -1;
        FreePlayers();
        PlayerCount = 1;
        NetGame = SplitScreen = LevelOver = 0;
        TutorialMode = 0;
        LocalPlayer1 = 0;
        LocalPlayer2 = -1;
        FrameTicks = 1;
        RandSeed = 2027;
    }
    void TearDown() override {
        FreePlayers();
        PlayerCount = 0;
        CloseDataPaks();
        GlWindowTest::TearDown();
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

    std::vector<uint8_t> picture = ReadBackBufferTopLeft(PictureW, PictureH);
    for (size_t i = 3; i < picture.size(); i += 4)
        picture[i] = 255; // the window's alpha is not part of the picture
    if (UpdatingPictures()) {
        ASSERT_TRUE(SavePng(PicturePath(), PictureW, PictureH, picture.data()));
        GTEST_SKIP() << "stored " << PicturePath();
    }
    ExpectMatchesStoredPicture(picture, PictureW, PictureH, PicturePath(), {PictureW * PictureH / 100, 1.5},
                               std::string(DUSKVORTH_BINARY_DIR) + "/boost_panel_actual.png");
}

} // namespace

// The last attacker shown in the status panel, drawn from the demo data on a real (offscreen) GL context
// and compared with a stored picture: once fully shown, once spinning in. Set DUSKVORTH_UPDATE_PICTURES=1
// to store the picture again after a deliberate change (and look at it before committing it).
#include <gtest/gtest.h>

#include <string>

#include "core/font_map.h"
#include "core/game_state.h"
#include "core/players.h"
#include "data/game_graphics.h"
#include "data/graphics_files.h"
#include "data/graphics_sets.h"
#include "data/paks.h"
#include "data/screenshots.h"
#include "render/font_text.h"
#include "tests/render/gl_window.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/picture_compare.h"
#include "tests/support/png_file.h"
#include "world/player_status.h"

namespace {

// The panel corner where the display sits: 800 x 600 space from (PictureX, PictureY).
constexpr int PictureX = 600, PictureY = 480, PictureW = 260, PictureH = 240;

std::string PicturePath() {
    return std::string(DUSKVORTH_SOURCE_DIR) + "/tests/render/fixtures/last_attacker.png";
}

class LastAttackerPicture : public GlWindowTest {
protected:
    void SetUp() override {
        GlWindowTest::SetUp();
        ClearGraphicsState();
        DataPath = std::string(DUSKVORTH_BINARY_DIR) + "/data/";
        PakPath = DataPath;
        OpenDataPaks();
        ASSERT_TRUE(LoadFrameSet("Font de", SetFont, 0, PakGraphics));
        LoadMenuFont();
        BuildFontMap();
        ASSERT_TRUE(LoadFrameSet("Game_Menu_Xixty", SetGameMenuXixty, 0, PakGraphics));
        SetMenuProjection();
        gl.ClearColor(0, 0, 0, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        BoundTexture = -1;
        FreePlayers();
        PlayerCount = 2;
        NetGame = SplitScreen = 0;
        LocalPlayer1 = 0;
        LocalPlayer2 = -1;
        PlayerRecords[1].HeroClass = 6;
        PlayerRecords[1].Name = "Sir Ulric";
        PlayerRecords[0].LastAttacker = 1;
    }
    void TearDown() override {
        FreePlayers();
        PlayerCount = 0;
        CloseDataPaks();
        GlWindowTest::TearDown();
    }
    // The display with `time` left, moved `shiftY` below its place.
    void DrawAt(int16_t time, int shiftY) {
        gl.LoadIdentity();
        gl.Translatef(static_cast<float>(-PictureX), static_cast<float>(shiftY - PictureY), 0);
        PlayerRecords[0].LastAttackerTime = time;
        DrawLastAttacker(0);
    }
};

TEST_F(LastAttackerPicture, MatchesTheStoredPicture) {
    DrawAt(200, 0);   // fully shown
    DrawAt(460, 120); // spinning in, the name sliding in from the right
    ASSERT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));

    std::vector<uint8_t> picture = ReadBackBufferTopLeft(PictureW, PictureH);
    for (size_t i = 3; i < picture.size(); i += 4)
        picture[i] = 255; // the window's alpha is not part of the picture
    if (UpdatingPictures()) {
        ASSERT_TRUE(SavePng(PicturePath(), PictureW, PictureH, picture.data()));
        GTEST_SKIP() << "stored " << PicturePath();
    }
    ExpectMatchesStoredPicture(picture, PictureW, PictureH, PicturePath(), {PictureW * PictureH / 100, 1.5},
                               std::string(DUSKVORTH_BINARY_DIR) + "/last_attacker_actual.png");
}

} // namespace

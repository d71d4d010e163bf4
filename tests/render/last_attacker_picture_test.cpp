// The last attacker shown in the status panel, drawn from the demo data on a real (offscreen) GL context
// and compared with a stored picture: once fully shown, once spinning in. Set DUSKVORTH_UPDATE_PICTURES=1
// to store the picture again after a deliberate change (and look at it before committing it).
#include <gtest/gtest.h>

#include <string>

#include "core/game_state.h"
#include "core/players.h"
#include "data/graphics_sets.h"
#include "render/font_text.h"
#include "tests/render/panel_picture.h"
#include "tests/render/stored_picture.h"
#include "world/player_status.h"

namespace {

// The panel corner where the display sits: 800 x 600 space from (PictureX, PictureY).
constexpr int PictureX = 600, PictureY = 480, PictureW = 260, PictureH = 240;

class LastAttackerPicture : public PanelPictureTest {
protected:
    void SetUp() override {
        GlWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadPanelGraphics({{"Game_Menu_Xixty", SetGameMenuXixty}}));
        StartPanelFrame(2);
        PlayerRecords[1].HeroClass = 6;
        PlayerRecords[1].Name = "Sir Ulric";
        PlayerRecords[0].LastAttacker = 1;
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

    ExpectBackBufferMatchesStored("last_attacker", PictureW, PictureH, 1, 100, 1.5);
}

} // namespace

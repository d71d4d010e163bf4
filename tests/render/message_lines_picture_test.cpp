// The message lines over the status panel, drawn from the demo data's font on a real (offscreen) GL
// context and compared with a stored picture: a spoken phrase, a typed line and a two-row kill notice,
// the line being typed and the "disconnected!" notice. Set DUSKVORTH_UPDATE_PICTURES=1 to store the
// picture again after a deliberate change (and look at it before committing it).
#include <gtest/gtest.h>

#include "core/game_state.h"
#include "core/input.h"
#include "core/main_loop.h"
#include "core/players.h"
#include "net/chat.h"
#include "tests/render/panel_picture.h"
#include "tests/render/stored_picture.h"

namespace {

// The band of the 800 x 600 space where the lines sit.
constexpr int PictureY = 470, PictureW = 800, PictureH = 130;

class MessageLinesPicture : public PanelPictureTest {
protected:
    void SetUp() override {
        GlWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadPanelGraphics({}));
        StartPanelFrame(3);
        const char *names[3] = {"Ann", "Sir Ulric", "Grok"};
        for (int i = 0; i < 3; ++i) {
            PlayerRecords[i].Name = names[i];
            PlayerRecords[i].HeroClass = static_cast<uint8_t>(2 + 2 * i);
        }
    }
    void TearDown() override {
        MessageLineCount = 0;
        PlayerLeftTimer = 0;
        ChatInput = 0;
        ChatText.clear();
        NetGame = 0;
        PanelPictureTest::TearDown();
    }
};

TEST_F(MessageLinesPicture, MatchesTheStoredPicture) {
    MessageLineCount = 0;
    AddChatLine(7, 255, -1, -1, "", 1); // a phrase of player 1
    AddChatLine(-1, 255, -1, -1, "see you at the gate", 0);
    AddChatLine(-1, 4, 2, 1, "", -1); // two rows: teleported into a trap
    NetGame = 1;
    PlayerLeftIndex = 2;
    PlayerLeftTimer = 699;
    ChatInput = 1;
    ChatText = "on my way";
    CursorBlink = 1;
    gl.LoadIdentity();
    gl.Translatef(0, static_cast<float>(-PictureY), 0);
    DrawNetPlayerList();
    ASSERT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));

    ExpectBackBufferMatchesStored("message_lines", PictureW, PictureH, 2, 100, 1.5);
}

} // namespace

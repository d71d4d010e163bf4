// The status panel drawn into a recording GL table: every panel frame is a 12 x 12 box around the anchor
// on a texture numbered set x 100 + frame, so each drawn piece tells which frame it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "core/game_state.h"
#include "core/players.h"
#include "core/tutorial.h"
#include "data/graphics_sets.h"
#include "data/map_data.h"
#include "frontend/current_save.h"
#include "frontend/texts.h"
#include "net/network.h"
#include "render/gl_context.h"
#include "render/panel.h"
#include "tests/render/frame_recorder.h"
#include "tests/support/font_fixture.h"
#include "tests/support/game_state_test.h"
#include "tests/support/graphics_fixture.h"

namespace {

constexpr GLuint FontTexture = 9999;

// Frame numbers here stay below 34, so two sets cannot share a texture number, and none can reach
// the 9999 of the font: frame 21 of set 3 would be 321.
GLuint Tex(int set, int frame) {
    return static_cast<GLuint>(set * 100 + frame);
}

// The edges are inclusive, so 250 to 261 is 12 wide. A piece placed around an anchor therefore
// begins 6 units before it, which is where the "- 6" in the tests comes from. The texture
// coordinates span 0 to 1, so a mirrored piece shows up as a first vertex with U or V of 1.
void PutFrames(int set, int count) {
    for (int i = 0; i < count; ++i) {
        auto f = std::make_unique<TFrameRec>();
        f->Left = 250, f->Top = 250, f->Right = 261, f->Bottom = 261;
        f->Width = f->Height = 12;
        f->InAtlas = 1;
        f->Texture = Tex(set, i);
        f->U0 = 0.0f, f->V0 = 0.0f, f->U1 = 1.0f, f->V1 = 1.0f;
        FrameTable[set][i] = std::move(f);
    }
}

// The top-left corner of the only primitive drawn with a frame's texture (-1000 when there is none).
struct TCorner {
    float X = -1000, Y = -1000;
};
// A frame drawn twice also gives -1000, so a test that compares a position checks at the same time
// that the piece was drawn exactly once.
TCorner DrawnAt(int set, int frame) {
    const auto drawn = Frame.WithTexture(Tex(set, frame));
    if (drawn.size() != 1)
        return {};
    return {drawn[0]->Vertices[0].X, drawn[0]->Vertices[0].Y};
}
int TimesDrawn(int set, int frame) {
    return static_cast<int>(Frame.WithTexture(Tex(set, frame)).size());
}
// The untextured fans (gauge, glow) in drawing order.
std::vector<const TFramePrimitive *> Untextured() {
    // The pointers lead into Frame.Primitives, so the tests fetch a new list after each drawing
    // instead of keeping one across InstallFrameRecorder.
    std::vector<const TFramePrimitive *> out;
    for (const TFramePrimitive &p : Frame.Primitives)
        if (!p.Textured)
            out.push_back(&p);
    return out;
}
// The glyphs drawn, and the top of the first one.
int Glyphs() {
    return static_cast<int>(Frame.WithTexture(FontTexture).size());
}
// A blank leaves no glyph primitive behind, so this is the number that Glyphs() must reach for a
// text drawn once.
int NonBlanks(const std::string &text) {
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) { return c != ' '; }));
}

class Panel : public GameStateTest {
protected:
    void SetUp() override {
        ClearGraphicsState();
        InstallFrameRecorder();
        BuildFixtureFont(FontTexture);
        for (int set : {SetGameMenuSingle, SetGameMenuSplit})
            PutFrames(set, 34);
        // The count must take in the highest frame a test looks for: 24, the whole Skull Key.
        PutFrames(SetMapKeys, 25);
        PutFrames(SetGameMenuXixty, 7);
        BoundTexture = -1;
        NetGame = IsServer = SplitScreen = 0;
        LevelOver = Paused = PauseRequested = 0;
        TutorialMode = 0;
        WorldNumber = 0;
        FreePlayers();
        PlayerCount = 2;
        LocalPlayer1 = 0;
        LocalPlayer2 = 1;
        for (int i = 0; i < 2; ++i) {
            // Classes 3 and 4 give the two players different portraits, frames 2 and 3, so a split
            // half that shows the wrong hero is noticed.
            PlayerRecords[i].HeroClass = static_cast<uint8_t>(3 + i);
            PlayerRecords[i].Mana = 50;
        }
        MapItemCount = 0;
        NetClientCount = 0;
        CurrentSave = tSP_SaveGame{};
    }
    void TearDown() override { ClearGraphicsState(); }
    static void Split() { NetGame = SplitScreen = IsServer = 1; }
    // Gives the player items of these types, in order, with their colours.
    static void Carry(int player, std::initializer_list<int> types) {
        // The inventory holds indices into the shared MapItems, not types. Calls add up: after
        // eight items for player 0, the first one given to player 1 is MapItems[8], and a second
        // call for the same player extends what he already carries.
        TPlayerRec &p = PlayerRecords[player];
        for (int t : types) {
            MapItems[MapItemCount].ItemType = static_cast<int16_t>(t);
            MapItems[MapItemCount].Red = 10, MapItems[MapItemCount].Green = 20,
            MapItems[MapItemCount].Blue = 30;
            p.Inventory[p.InventoryCount++] = static_cast<uint16_t>(MapItemCount++);
        }
    }
};

TEST(ManaGlow, RisesOverFifteenStepsAndFallsOverFifteen) {
    // The counter runs through 30 steps with its peak in the middle, and each step is worth 255 /
    // 15 = 17: 29 gives 17, 16 and 14 both give 14 x 17 = 238, and 15 gives 255. A value beyond
    // the range, such as 200, gives no glow.
    const struct {
        int Flash, Alpha;
    } cases[] = {{30, 0}, {29, 17}, {16, 238}, {15, 255}, {14, 238}, {1, 17}, {200, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(ManaGlowAlpha(c.Flash), c.Alpha) << c.Flash;
}

TEST_F(Panel, TheSingleViewKeepsManaInTheBottleAndTheSplitViewDoesNot) {
    PlayerRecords[0].Mana = 130;
    DrawGamePanel(false, 0);
    // Drawing the single view changes the player himself: the surplus of 30 is gone from his
    // record afterwards, not just hidden in the picture.
    EXPECT_FLOAT_EQ(PlayerRecords[0].Mana, 100.0f);
    auto gauge = Untextured();
    ASSERT_FALSE(gauge.empty());
    EXPECT_EQ(gauge[0]->Vertices[0].Y, 117); // full: from 107 + 10 down to 107 + 280
    EXPECT_EQ(gauge[0]->Vertices[2].Y, 387);
    // The cap rides on the gauge: frame 6 of the single set, 4 above its top.
    EXPECT_EQ(DrawnAt(SetGameMenuSingle, 6).Y, 113);

    InstallFrameRecorder();
    Split();
    // The drawing above cut the mana down to 100, so it has to be raised again for the split case
    // to mean anything.
    PlayerRecords[0].Mana = 130;
    DrawGamePanel(true, 0);
    EXPECT_FLOAT_EQ(PlayerRecords[0].Mana, 130.0f);
    gauge = Untextured();
    ASSERT_FALSE(gauge.empty());
    // The gauge is 270 high at 100 mana, or 2.7 per point. With 130 left uncut it is 351 high and
    // rises from 303 to -48, above the top edge of the half; its cap follows, 4 higher still.
    EXPECT_EQ(gauge[0]->Vertices[0].Y, 303 - 351);
    EXPECT_EQ(DrawnAt(SetGameMenuSplit, 7).X, 936);
    EXPECT_EQ(DrawnAt(SetGameMenuSplit, 7).Y, 303 - 351 - 4);
}

TEST_F(Panel, TheManaGlowFansOutFromTheBottleWhileManaFlowsIn) {
    const struct {
        bool Split;
        int CentreX, CentreY;
    } cases[] = {{false, 755, 250}, {true, 943, 163}};
    for (const auto &c : cases) {
        InstallFrameRecorder();
        // Both cases pass the same arguments to DrawGamePanel, so the layout, and with it the
        // centre of the glow, follows from these flags and not from the top argument.
        NetGame = SplitScreen = c.Split ? 1 : 0;
        // 15 is the peak of the glow, hence the alpha of 255 at the centre; the last vertex of the
        // fan has faded to 0.
        PlayerRecords[0].ManaFlowGlow = 15;
        DrawGamePanel(true, 0);
        const auto fans = Untextured();
        ASSERT_EQ(fans.size(), 2u) << "gauge and glow";
        const auto &v = fans[1]->Vertices;
        ASSERT_EQ(v.size(), 8u);
        EXPECT_EQ(v[0].X, c.CentreX);
        EXPECT_EQ(v[0].Y, c.CentreY);
        EXPECT_EQ(v[0].A, 255);
        EXPECT_EQ(v[0].B, 255);
        EXPECT_EQ(v[1].Y, c.CentreY - 150);
        EXPECT_EQ(v[7].A, 0);

        InstallFrameRecorder();
        PlayerRecords[0].ManaFlowGlow = 0;
        DrawGamePanel(true, 0);
        EXPECT_EQ(Untextured().size(), 1u) << "the gauge alone";
    }
}

TEST_F(Panel, CarriedItemsFillTheSixSlotsByInventoryPosition) {
    // Keys of types 0..7 with a Skull Key part (type 101) third: it shows frame 22 in its own colour.
    Carry(0, {0, 1, 101, 3, 4, 5, 6, 7});
    DrawGamePanel(false, 0);
    for (int i = 0; i < KeySlotCount; ++i) {
        // Only the third item departs from "frame equals type". The plain keys ignore the 10, 20,
        // 30 that Carry gives every item and take the common key colour instead.
        const int frame = i == 2 ? 22 : i;
        const TCorner at = DrawnAt(SetMapKeys, frame);
        EXPECT_EQ(at.X, KeySlotsSingle[i].X - 6) << i;
        EXPECT_EQ(at.Y, KeySlotsSingle[i].Y - 6) << i;
        const auto &v = Frame.WithTexture(Tex(SetMapKeys, frame))[0]->Vertices[0];
        if (i == 2)
            EXPECT_EQ(std::vector<int>({v.R, v.G, v.B}), std::vector<int>({10, 20, 30}));
        else
            EXPECT_EQ(std::vector<int>({v.R, v.G, v.B}), std::vector<int>({KeyColorR, KeyColorG, KeyColorB}));
    }
    // A seventh and eighth item have no slot.
    EXPECT_EQ(TimesDrawn(SetMapKeys, 6), 0);
    EXPECT_EQ(TimesDrawn(SetMapKeys, 7), 0);

    // The split halves use their own slot tables with their own players.
    Split();
    // Player 0 still carries his eight items, so the upper half shows frame 0 in its first slot
    // while the lower half shows frame 5 there.
    Carry(1, {5});
    for (bool top : {true, false}) {
        InstallFrameRecorder();
        DrawGamePanel(top, top ? 0 : 1);
        const TCorner at = DrawnAt(SetMapKeys, top ? 0 : 5);
        const TPanelPoint slot = top ? KeySlotsSplit1[0] : KeySlotsSplit2[0];
        EXPECT_EQ(at.X, slot.X - 6) << top;
        EXPECT_EQ(at.Y, slot.Y - 6) << top;
    }
}

TEST_F(Panel, TheSkullKeyIndicatorShowsThePartsCarriedOrTheWholeKey) {
    // Part types 100, 101 and 102 light indicator frames 18, 19 and 20. With 101 absent, frame 19
    // must stay away, and so must frame 24, the whole key.
    Carry(0, {100, 102});
    DrawGamePanel(false, 0);
    EXPECT_EQ(TimesDrawn(SetMapKeys, 18), 1);
    EXPECT_EQ(TimesDrawn(SetMapKeys, 19), 0);
    EXPECT_EQ(TimesDrawn(SetMapKeys, 20), 1);
    EXPECT_EQ(TimesDrawn(SetMapKeys, 24), 0);
    EXPECT_EQ(DrawnAt(SetMapKeys, 18).X, 279 - 6);
    EXPECT_EQ(DrawnAt(SetMapKeys, 18).Y, 771 - 6);

    InstallFrameRecorder();
    // This joins the two parts already carried and completes the key, although the parts now lie
    // in the order 100, 102, 101. The single whole-key frame then replaces all three part frames.
    Carry(0, {101});
    DrawGamePanel(false, 0);
    for (int f : {18, 19, 20})
        EXPECT_EQ(TimesDrawn(SetMapKeys, f), 0) << f;
    EXPECT_EQ(DrawnAt(SetMapKeys, 24).X, 276 - 6);
    EXPECT_EQ(DrawnAt(SetMapKeys, 24).Y, 767 - 6);
}

TEST_F(Panel, AUsedSpellSlotLightsUpFadingOverThirtySteps) {
    // A flash of 15 out of 30 is half strength, 255 x 15 / 30 = 127 after truncation; the other
    // player's 30 gives the full 255 in the lower half. The single view shows slot 2 as frame 19 +
    // 2 = 21.
    PlayerRecords[0].PanelFlashes[2] = 15;
    PlayerRecords[1].PanelFlashes[2] = 30;
    DrawGamePanel(false, 0);
    ASSERT_EQ(TimesDrawn(SetGameMenuSingle, 21), 1);
    const auto &v = Frame.WithTexture(Tex(SetGameMenuSingle, 21))[0]->Vertices[0];
    EXPECT_EQ(std::vector<int>({v.R, v.G, v.B, v.A}), std::vector<int>({97, 118, 172, 127}));
    EXPECT_EQ(TimesDrawn(SetGameMenuSingle, 20), 0);

    // Upper half: frame 24 - slot mirrored about x 867; lower half: frame 19 + slot mirrored about (867,
    // 386).
    Split();
    InstallFrameRecorder();
    DrawGamePanel(true, 0);
    // Mirroring subtracts the box's left edge of 250 from the axis: 867 - 250 = 617. The lower
    // half does the same vertically with 386 - 250 = 136.
    EXPECT_EQ(DrawnAt(SetGameMenuSplit, 22).X, 867 - 250);
    EXPECT_EQ(DrawnAt(SetGameMenuSplit, 22).Y, 250);
    InstallFrameRecorder();
    DrawGamePanel(false, 1);
    EXPECT_EQ(DrawnAt(SetGameMenuSplit, 21).X, 867 - 250);
    EXPECT_EQ(DrawnAt(SetGameMenuSplit, 21).Y, 386 - 250);
    EXPECT_EQ(Frame.WithTexture(Tex(SetGameMenuSplit, 21))[0]->Vertices[0].A, 255);
}

TEST_F(Panel, TheSplitHalvesMirrorTheirPiecesVertically) {
    Split();
    struct TPiece {
        int Frame, X, TopY, BottomY;
        bool FlipX;
    };
    // Frame 32 lies across the seam. With halves 384 units high, -7 in the lower one is the same
    // place on the screen as 377 in the upper one. Frames 3 and 4 keep their height in both
    // halves.
    const TPiece pieces[] = {{1, 0, 0, 0, false},
                             {2, 866, 0, 0, false},
                             {4, 900, 22, 22, false},
                             {3, 902, 287, 287, false},
                             {32, 237, 377, -7, false}};
    for (bool top : {true, false}) {
        InstallFrameRecorder();
        DrawGamePanel(top, top ? 0 : 1);
        for (const TPiece &p : pieces) {
            const auto drawn = Frame.WithTexture(Tex(SetGameMenuSplit, p.Frame));
            ASSERT_FALSE(drawn.empty()) << p.Frame;
            const TFrameVertex &v = drawn[0]->Vertices[0];
            EXPECT_EQ(v.X, p.X) << p.Frame;
            EXPECT_EQ(v.Y, top ? p.TopY : p.BottomY) << p.Frame;
            // A flipped piece starts at the other edge of its texture.
            const bool flippedY = !top && p.Frame <= 2;
            EXPECT_EQ(v.V, flippedY ? 1.0f : 0.0f) << p.Frame;
        }
        // Frame 0 twice: the inner edge at 158 and, mirrored, at 783.
        const auto edges = Frame.WithTexture(Tex(SetGameMenuSplit, 0));
        ASSERT_EQ(edges.size(), 2u);
        // The second copy is the mirrored one, so its first vertex carries U = 1.
        EXPECT_EQ(edges[1]->Vertices[0].X, 783);
        EXPECT_EQ(edges[1]->Vertices[0].U, 1.0f);
        // The spell slots, scaled: slot 0 (frame 12) at full size, slot 5 (frame 17) smaller.
        const auto slot0 = Frame.WithTexture(Tex(SetGameMenuSplit, 12));
        ASSERT_EQ(slot0.size(), 1u);
        EXPECT_FLOAT_EQ(slot0[0]->Vertices[0].X, top ? 800.0f : 802.0f);
        EXPECT_FLOAT_EQ(slot0[0]->Vertices[2].X - slot0[0]->Vertices[0].X, 12.0f);
        const auto slot5 = Frame.WithTexture(Tex(SetGameMenuSplit, 17));
        // The last slot shrinks by a different factor in each half: the 12-unit box becomes 10.8
        // wide in the upper and 8.4 in the lower.
        EXPECT_NEAR(slot5[0]->Vertices[2].X - slot5[0]->Vertices[0].X, top ? 12 * 0.9 : 12 * 0.7, 1e-3);
        // The portrait of the half's own hero.
        EXPECT_EQ(TimesDrawn(SetGameMenuXixty, top ? 2 : 3), 1);
    }
}

TEST_F(Panel, TheEndMessageIsDrawnOncePerFrameAfterTheLowerHalf) {
    Split();
    LevelOver = 1;
    PlayerRecords[1].LevelWinner = 1;
    PlayerRecords[1].Name = "Rook";
    DrawGamePanel(true, 0);
    EXPECT_EQ(Glyphs(), 0);
    DrawGamePanel(false, 1);
    const std::string text = "Rook" + MenuTexts[142];
    // The recorder is not restarted between the halves, so this count covers both drawings, and a
    // message drawn twice would double it.
    ASSERT_EQ(Glyphs(), NonBlanks(text));
    EXPECT_EQ(Frame.WithTexture(FontTexture)[0]->Vertices[0].Y, 45 + FixtureGlyphTop);
    EXPECT_EQ(EndMessageDone, 1);
}

TEST_F(Panel, TheEndMessageNamesTheOutcome) {
    // Player 0 is the hero at this computer, so the same flag on player 1 gives the text with a
    // name. Level is the value of LevelOver before the call.
    const struct {
        const char *Case;
        int Winner; // -1 none
        bool Tutorial, Host, Level;
        std::string Text;
        int Y;
    } cases[] = {
        {"the hero won", 0, false, false, true, MenuTexts[141], 400},
        {"another won", 1, false, false, true, "Rook" + MenuTexts[142], 400},
        {"the host quit", -1, false, false, true, MenuTexts[143], 420},
        {"the tutorial won", 0, true, false, true, "", 0},
        {"the clients left", -1, false, true, false, MenuTexts[140], 400},
        {"still playing", -1, false, false, false, "", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        InstallFrameRecorder();
        for (int i = 0; i < 2; ++i)
            PlayerRecords[i].LevelWinner = i == c.Winner ? 1 : 0;
        PlayerRecords[1].Name = "Rook";
        TutorialMode = c.Tutorial ? 1 : 0;
        NetGame = IsServer = c.Host ? 1 : 0;
        // The server counts one client whose record is not connected, which stands for everyone
        // having left.
        NetClientCount = c.Host ? 1 : 0;
        NetClients[0].Connected = 0;
        LevelOver = c.Level ? 1 : 0;
        Paused = PauseRequested = 1;
        // The case before may have left this at 1, which would make the check below meaningless.
        EndMessageDone = 0;
        DrawGameEndMessage();
        // For the host without clients LevelOver starts at 0, so DrawGameEndMessage itself has to
        // end the level. A won tutorial also counts as done, though it writes no text.
        const bool over = c.Level || c.Host;
        EXPECT_EQ(LevelOver, over ? 1 : 0);
        EXPECT_EQ(EndMessageDone, over ? 1 : 0);
        EXPECT_EQ(Glyphs(), NonBlanks(c.Text));
        if (!c.Text.empty()) {
            EXPECT_EQ(Frame.WithTexture(FontTexture)[0]->Vertices[0].Y, c.Y + FixtureGlyphTop);
        }
        // Only a game whose host left resumes from a pause.
        EXPECT_EQ(Paused, c.Winner < 0 && c.Level ? 0 : 1);
    }
}

} // namespace

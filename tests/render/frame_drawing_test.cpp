// The frame drawing's views, projections, clears, masks, side bars, statistics, pause text and pointer,
// recorded from a whole frame (the window's context is real, the GL table records), and the fade mask's
// pixels on the real context.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/debug_form.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/main_loop.h"
#include "core/players.h"
#include "core/tutorial.h"
#include "core/window_layout.h"
#include "data/graphics_sets.h"
#include "data/map_data.h"
#include "data/screenshots.h"
#include "net/network.h"
#include "platform/window.h"
#include "render/draw_game.h"
#include "render/gl_context.h"
#include "render/quad.h"
#include "tests/render/frame_recorder.h"
#include "tests/render/gl_window.h"
#include "tests/support/font_fixture.h"
#include "tests/support/game_state_test.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/map_fixture.h"

namespace {

// Texture numbers far apart, so the recorded primitives can be told apart by texture alone: glyphs
// carry 9999, the four cursor frames 5000 to 5003. They only need to be distinct, as the recorded
// drawing is looked up by number.
constexpr GLuint FontTexture = 9999;
constexpr GLuint CursorTexture = 5000;

// Cursor frames: 12 x 12 boxes around the anchor, on texture 5000 + frame.
void PutCursorFrames() {
    for (int i = 0; i < 4; ++i) {
        auto f = std::make_unique<TFrameRec>();
        // Right and Bottom are the last column and row inside the box, so 250..261 makes the 12
        // units of Width and Height.
        f->Left = 250, f->Top = 250, f->Right = 261, f->Bottom = 261;
        f->Width = f->Height = 12;
        f->InAtlas = 1;
        f->Texture = CursorTexture + i;
        f->U1 = f->V1 = 1.0f;
        FrameTable[SetCursors][i] = std::move(f);
    }
}

// Picks the cursor frames out of the recorded frame in drawing order. The pointers lead into
// Frame.Primitives, so they have to be taken after the drawing and dropped before the next
// recording starts.
std::vector<const TFramePrimitive *> Cursors() {
    std::vector<const TFramePrimitive *> out;
    for (const TFramePrimitive &p : Frame.Primitives)
        if (p.Textured && p.Texture >= CursorTexture && p.Texture < CursorTexture + 4)
            out.push_back(&p);
    return out;
}

// The untextured primitives whose vertices lie at depth z.
std::vector<const TFramePrimitive *> AtDepth(float z) {
    std::vector<const TFramePrimitive *> out;
    // Judges each primitive by its first vertex and compares exactly. That works because the
    // depths asked for, -1 and -100, are whole numbers a float holds without rounding.
    for (const TFramePrimitive &p : Frame.Primitives)
        if (!p.Textured && !p.Vertices.empty() && p.Vertices[0].Z == z)
            out.push_back(&p);
    return out;
}

// Two heroes on a small map, both steered by the mouse, in a frame whose context exists.
class FrameDrawing : public GlWindowTest {
protected:
    void SetUp() override {
        GlWindowTest::SetUp();
        // Keeps the context's own functions before InstallFrameRecorder replaces them in the
        // global table; TearDown needs them to give the window back a working table.
        real = gl;
        InitWindowLayout();
        ClearGraphicsState();
        map = std::make_unique<MapFixture>(1, 20, 20, 0);
        FreePlayers();
        PlayerCount = 0;
        for (int i = 0; i < 2; ++i) {
            TPlayerRec &p = map->AddTestPlayer(300 + 100 * i, 300, 0);
            p.MouseControl = 1;
            // The game view of a single player; the fade mask is later expected to reach exactly
            // this corner.
            p.ViewSize[0] = 720, p.ViewSize[1] = 534;
        }
        LocalPlayer1 = 0;
        LocalPlayer2 = 1;
        NetGame = IsServer = SplitScreen = 0;
        InMenu = InGameMenu = Paused = LevelOver = MenuNeedsInit = TutorialMode = 0;
        MenuState = 0;
        Form2 = TForm2{};
        MouseState = TMouseState{};
        MouseState.X = 400, MouseState.Y = 150;
        // Installed after the set-up above, so that the recorder replaces a table already saved in
        // real.
        InstallFrameRecorder();
        BuildFixtureFont(FontTexture);
        PutCursorFrames();
    }
    void TearDown() override {
        // The real functions go back first, so that the steps below, down to the window's own
        // TearDown, no longer run on the recording table.
        gl = real;
        // A hook may hold a reference to a local variable of the test body, which is gone by now,
        // so it must not stay for a later swap.
        SetBeforeSwapHook({});
        FreePlayers();
        map.reset();
        ClearGraphicsState();
        GlWindowTest::TearDown();
    }
    // All three flags belong together: the split flag without a network game still gives a single
    // view, as one of the cases below checks.
    static void Split() { NetGame = IsServer = SplitScreen = 1; }
    GlTable real;
    std::unique_ptr<MapFixture> map;
};

TEST_F(FrameDrawing, ASingleViewClearsColourOrOnlyDepthWhileItFades) {
    // Clear is the call expected straight after the viewport, DepthTest the one straight after
    // that. Fading and world 3 both turn the depth test on, but only fading swaps the colour clear
    // for a depth clear, which keeps the previous picture's colours.
    const struct {
        const char *Case;
        uint16_t Fade;
        uint32_t World;
        bool SplitFlagAlone;
        const char *Clear, *DepthTest;
    } cases[] = {
        {"plain", 255, 0, false, "Clear COLOR", "Disable DEPTH_TEST"},
        {"fading", 100, 0, false, "Clear DEPTH", "Enable DEPTH_TEST"},
        {"rocks", 255, 3, false, "Clear COLOR", "Enable DEPTH_TEST"},
        {"split flag without a network game", 255, 0, true, "Clear COLOR", "Disable DEPTH_TEST"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        // A new recording for each case, otherwise Find and Count would also see the calls of the
        // cases before.
        InstallFrameRecorder();
        PlayerRecords[0].ViewFade = c.Fade;
        // With 0.2 the map's projection has to come out as 800 x 0.8 = 640 wide and 600 x 0.8 =
        // 480 high.
        PlayerRecords[0].ZoomFraction = 0.2f;
        WorldNumber = c.World;
        SplitScreen = c.SplitFlagAlone ? 1 : 0;
        Draw_Game();
        const int viewport = Frame.Find("Viewport 0 0 800 600");
        ASSERT_GE(viewport, 0);
        const int clear = Frame.Find(c.Clear, viewport);
        // Nothing may come between the viewport and the clear, which also fixes the place of the
        // depth test call read next.
        EXPECT_EQ(clear, viewport + 1);
        EXPECT_EQ(Frame.Calls[clear + 1], c.DepthTest);
        // The map space shows (1 - zoom) of the window; the panel's space is the window's own.
        const int mapSpace = Frame.Find("Ortho 0 640 480 0 0 1000");
        ASSERT_GT(mapSpace, clear);
        // Searching from the map's projection onwards proves the order: map first, panel over it.
        EXPECT_GT(Frame.Find("Ortho 0 800 600 0 0 1000", mapSpace), mapSpace);
        EXPECT_EQ(Frame.Count("Finish"), 1);
        // The fade mask covers the game view's 720 x 534 units, behind everything the map drew.
        const auto masks = AtDepth(-1);
        // 255 means fully shown and needs no mask; the case with 100 needs exactly one.
        ASSERT_EQ(masks.size(), c.Fade == 255 ? 0u : 1u);
        if (!masks.empty()) {
            // Vertex 2 is the corner opposite vertex 0, so it gives the mask's right and bottom
            // edges.
            EXPECT_EQ(masks[0]->Vertices[2].X, 720);
            EXPECT_EQ(masks[0]->Vertices[2].Y, 534);
            // With LESS the mask, lying behind the map, fails wherever the map stored a nearer
            // depth and fills only the rest.
            EXPECT_GE(Frame.Find("DepthFunc LESS", mapSpace), 0);
        }
        EXPECT_TRUE(AtDepth(-100).empty()) << "no split clearing quad";
    }
    WorldNumber = 0;
}

TEST_F(FrameDrawing, SplitScreenDrawsTwoHalvesBetweenSideBars) {
    Split();
    // A negative fraction zooms out: 1 - (-0.3) = 1.3 times as much of the map is shown.
    PlayerRecords[0].ZoomFraction = -0.3f;
    PlayerRecords[1].ViewFade = 40;
    Draw_Game();
    // glClear does not stop at the viewport, so clearing for one half would also wipe the other.
    // Each half has to clear itself by drawing.
    EXPECT_EQ(Frame.Count("Clear COLOR"), 0);
    EXPECT_EQ(Frame.Count("Clear DEPTH"), 0);
    // GL counts window rows from the bottom, so the viewport starting at 300 is the upper half.
    const int upper = Frame.Find("Viewport 0 300 800 300");
    const int lower = Frame.Find("Viewport 0 0 800 300");
    ASSERT_GE(upper, 0);
    ASSERT_GT(lower, upper);
    // The upper view zoomed out to 1.3: 664 map units between bars of 180 x 1.3, 383 x 1.3 high.
    EXPECT_GT(Frame.Find("Ortho -234 1097.2 497.9 0 -10 1000", upper), upper);
    // The lower view is not zoomed. Its left edge at -180 puts map x 0 just right of the side bar,
    // and 844 is the 664 map units plus the 180 of the right bar.
    EXPECT_GT(Frame.Find("Ortho -180 844 383 0 -10 1000", lower), lower);
    EXPECT_EQ(Frame.Count("Ortho 0 1024 384 0 0 1000"), 2);

    // Each half clears itself with one quad behind the map: opaque black, or depth only while fading.
    const auto clears = AtDepth(-100);
    ASSERT_EQ(clears.size(), 2u);
    // The quad reaches 996 x 576, beyond the 664 x 1.3 = 863.2 by 383 x 1.3 = 497.9 that the
    // zoomed-out upper view shows, so no strip of the old frame remains at its edge.
    EXPECT_EQ(clears[0]->Vertices[2].X, 996);
    EXPECT_EQ(clears[0]->Vertices[2].Y, 576);
    EXPECT_EQ(clears[0]->Vertices[0].A, 255);
    EXPECT_EQ(clears[1]->Vertices[0].A, 0);
    const auto masks = AtDepth(-1);
    ASSERT_EQ(masks.size(), 1u) << "only the fading lower half";
    EXPECT_EQ(masks[0]->Vertices[2].X, 996);

    // The side bars are told apart from the rest by their mode: each half draws both of its bars
    // as one GL_QUADS primitive of eight vertices.
    std::vector<const TFramePrimitive *> bars;
    for (const TFramePrimitive &p : Frame.Primitives)
        if (p.Mode == GL_QUADS)
            bars.push_back(&p);
    ASSERT_EQ(bars.size(), 2u);
    const std::vector<std::pair<float, float>> corners = {{0, 0},   {180, 0},  {180, 383},  {0, 383},
                                                          {844, 0}, {1024, 0}, {1024, 383}, {844, 383}};
    ASSERT_EQ(bars[0]->Vertices.size(), corners.size());
    for (size_t i = 0; i < corners.size(); ++i) {
        EXPECT_EQ(bars[0]->Vertices[i].X, corners[i].first) << i;
        EXPECT_EQ(bars[0]->Vertices[i].Y, corners[i].second) << i;
        // The colour bytes are added as int, so the sum cannot wrap round and is 0 only when all
        // three are 0.
        EXPECT_EQ(bars[0]->Vertices[i].R + bars[0]->Vertices[i].G + bars[0]->Vertices[i].B, 0);
    }
    // Each half draws its own pointer, scaled to the 1024 x 768 split space.
    const auto cursors = Cursors();
    ASSERT_EQ(cursors.size(), 2u);
    // 400 x 1024 / 800 = 512 across and 150 x 768 / 600 = 192 down; the frame's corner lies 6
    // units before that point.
    EXPECT_EQ(cursors[0]->Vertices[0].X, 400 * 1024 / 800 - 6);
    EXPECT_EQ(cursors[0]->Vertices[0].Y, 150 * 768 / 600 - 6);
}

TEST_F(FrameDrawing, TheInGameMenuOfASplitScreenTakesTheWholeWindowWithOnePointer) {
    Split();
    InGameMenu = 1;
    // Any state but the quit question's would do less here: 3 has to be turned into 12 by the
    // drawing itself, while 13, tried below, has to survive it.
    MenuState = 3;
    Draw_Game();
    EXPECT_EQ(MenuState, 12);
    EXPECT_EQ(CursorKind, 0);
    const int lower = Frame.Find("Viewport 0 0 800 300");
    // The search starts at the lower half's viewport, so a match means that the whole window is
    // taken only after both halves are drawn.
    const int menu = Frame.Find("Viewport 0 0 800 600", lower);
    ASSERT_GT(menu, lower);
    EXPECT_EQ(Frame.Calls[menu + 1], "Ortho 0 800 600 0 0 1000");
    const auto cursors = Cursors();
    ASSERT_EQ(cursors.size(), 1u);
    EXPECT_EQ(cursors[0]->Texture, CursorTexture);
    // The menu's space is the window's own 800 x 600, so the pointer stays at 400 and is not
    // scaled to 512.
    EXPECT_EQ(cursors[0]->Vertices[0].X, 400 - 6);

    InstallFrameRecorder();
    MenuState = 13;
    Draw_Game();
    EXPECT_EQ(MenuState, 13) << "the quit question stays";
}

TEST_F(FrameDrawing, TheFirstFrameOfAGameIsCapturedNotShown) {
    int swaps = 0;
    // Counts the frames really shown: the hook runs before each buffer swap.
    SetBeforeSwapHook([&swaps] { ++swaps; });
    // Marks the frame as the first one of a game. Draw_Game resets the flag, so the second call
    // below is an ordinary frame with one swap and a pointer.
    MenuNeedsInit = 1;
    Draw_Game();
    EXPECT_EQ(MenuNeedsInit, 0);
    EXPECT_EQ(swaps, 0);
    EXPECT_EQ(Frame.Count("Finish"), 0);
    EXPECT_TRUE(Cursors().empty());

    InstallFrameRecorder();
    Draw_Game();
    EXPECT_EQ(swaps, 1);
    EXPECT_EQ(Frame.Count("Finish"), 1);
    EXPECT_EQ(Cursors().size(), 1u);
}

TEST_F(FrameDrawing, PauseTextAndStatisticsOverTheLastView) {
    for (bool split : {false, true}) {
        SCOPED_TRACE(split);
        InstallFrameRecorder();
        // The split round is also a host's round, which brings the network lines into the
        // statistics.
        NetGame = IsServer = SplitScreen = split ? 1 : 0;
        Paused = 1;
        Form2.CheckBox8 = 1;
        FPSValue = 50;
        Draw_Game();
        const auto glyphs = Frame.WithTexture(FontTexture);
        // Written without the blank of "FPS: 50", because a blank draws no glyph and only glyphs
        // are counted.
        const std::string pause = "PAUSED", fps = "FPS:50";
        // Both texts use the same font texture, so the red channel separates them: the statistics
        // have 255, the pause text less.
        std::vector<const TFramePrimitive *> white, warm;
        for (const TFramePrimitive *g : glyphs)
            (g->Vertices[0].R == 255 ? white : warm).push_back(g);
        // Statistics: "FPS: 50" at x 5, y 25 in translucent white; on a host six more lines.
        size_t statsGlyphs = fps.size();
        // The line at y 25 is already counted through fps, so only the lines further down are
        // added, again without their blanks.
        if (split)
            for (const TStatisticsLine &l : StatisticsLines())
                if (l.Y > 25)
                    for (char ch : l.Text)
                        statsGlyphs += ch != ' ';
        ASSERT_EQ(white.size(), statsGlyphs);
        EXPECT_EQ(white[0]->Vertices[0].A, 100);
        EXPECT_EQ(white[0]->Vertices[0].Y, 25 + FixtureGlyphTop);
        ASSERT_EQ(warm.size(), pause.size());
        // The pause text keeps its height at y 400 in both rounds, split or not.
        EXPECT_EQ(warm[0]->Vertices[0].Y, 400 + FixtureGlyphTop);
        EXPECT_EQ(warm[0]->Vertices[0].G, 180);
    }
}

// Needs no window or fixture, since the lines are built from global numbers alone; each number a
// line uses is set here first.
TEST(Statistics, LinesOfALoneGameAHostAndAClient) {
    NetGame = 0;
    FPSValue = 61;
    ASSERT_EQ(StatisticsLines().size(), 1u);
    EXPECT_EQ(StatisticsLines()[0].Text, "FPS: 61");

    NetGame = 1;
    IsServer = 1;
    SendFPS = 25, NetFrameSize = 300, AvgFrameSize = 280, MaxDroppedFrames = 2;
    // Lines are 16 units apart, from 25 to 105. The last value is (280 + 20) x 61 = 18300, shown
    // in thousands as 18.300.
    const std::vector<std::pair<int, std::string>> host = {{25, "FPS: 61"},
                                                           {41, "Send FPS: 25"},
                                                           {57, "FrameSize: 300"},
                                                           {73, "Avg FrameSize: 280"},
                                                           {89, "Max Dropped Frames: 2"},
                                                           {105, "(AVGFS+20)*FPS= 18.300"}};
    const auto lines = StatisticsLines();
    ASSERT_EQ(lines.size(), host.size());
    for (size_t i = 0; i < host.size(); ++i) {
        EXPECT_EQ(lines[i].Y, host[i].first);
        EXPECT_EQ(lines[i].Text, host[i].second);
    }
    // Still a network game but no longer the server: the second line now reports ReceiveFPS.
    IsServer = 0;
    ReceiveFPS = 24;
    EXPECT_EQ(StatisticsLines()[1].Text, "Receice FPS: 24");

    // The throughput in thousands: the remainder printed as a plain number.
    const struct {
        // The products are 20 x 50 = 1000, 20 x 67 = 1340, 50 x 1 = 50 and 120 x 0 = 0. Each is
        // split into whole thousands and a remainder, so 1340 gives 1 and 340, and 50 gives 0 and
        // 50.
        int Fps, Avg;
        const char *Text;
    } cases[] = {{50, 0, "1.0"}, {67, 0, "1.340"}, {1, 30, "0.50"}, {0, 100, "0.0"}};
    for (const auto &c : cases) {
        FPSValue = c.Fps, AvgFrameSize = c.Avg;
        EXPECT_EQ(StatisticsLines().back().Text, std::string("(AVGFS+20)*FPS= ") + c.Text);
    }
    // No fixture puts the flag back here, so it is reset by hand for the tests that follow.
    NetGame = 0;
}

// The pointer and the use-target marker, drawn straight into a recording table.
class Pointer : public GameStateTest {
protected:
    void SetUp() override {
        ClearGraphicsState();
        InstallFrameRecorder();
        PutCursorFrames();
        map = std::make_unique<MapFixture>(1, 20, 20, 0);
        FreePlayers();
        PlayerCount = 0;
        map->AddTestPlayer(300, 300, 0);
        NetGame = IsServer = SplitScreen = 0;
        InMenu = InGameMenu = TutorialMode = 0;
        MenuState = 0;
        FrameTicks = 1;
        MouseState = TMouseState{};
        MouseState.X = 400, MouseState.Y = 150;
        // The view's corner in map units; the expected marker positions subtract it before they
        // apply the zoom.
        ViewX = 100, ViewY = 50;
        Containers[0] = TContainer{};
        Containers[0].UsePoint = {400, 300};
        ContainerCount = 1;
        Switches[0] = TSwitch{};
        // Left, top, right, bottom. The centre is (10 + 30) / 2 = 20 across and (20 + 41) / 2 = 30
        // down, the odd sum showing that the half is dropped.
        const int16_t rect[4] = {10, 20, 30, 41};
        std::copy(rect, rect + 4, Switches[0].PointerRect);
        Switches[0].GroundHeight = 5;
        SwitchCount = 1;
    }
    void TearDown() override {
        // The tables are global, so their counts go back to 0 and the entries made here are out of
        // reach for later tests.
        ContainerCount = 0;
        SwitchCount = 0;
        map.reset();
        ClearGraphicsState();
    }
    // The one marker or cursor drawn: its texture's frame, its centre's anchor point, colour and size.
    struct TDrawn {
        // Stays -1 when there was not exactly one cursor, which makes a missing or doubled marker
        // fail the frame check.
        int Frame = -1;
        float X = 0, Y = 0, Size = 0;
        int G = 0, A = 0;
    };
    static TDrawn Drawn() {
        const auto c = Cursors();
        if (c.size() != 1)
            return {};
        const TFrameVertex &v0 = c[0]->Vertices[0], &v2 = c[0]->Vertices[2];
        // The box spans anchor - 5 .. anchor + 6 (x scale) about the anchor point 255.
        const float size = (v2.X - v0.X) / 11.0f;
        // The anchor lies 5 units inside the box's upper left corner, and those units grow with
        // the scale, hence 5 x size.
        return {static_cast<int>(c[0]->Texture - CursorTexture),
                v0.X + 5 * size,
                v0.Y + 5 * size,
                size,
                v0.G,
                v0.A};
    }
    std::unique_ptr<MapFixture> map;
};

TEST_F(Pointer, AMousePlayersPointerShowsWhatLiesUnderIt) {
    TPlayerRec &p = PlayerRecords[0];
    p.MouseControl = 1;
    // Kinds 1 and 3 share frame 1, kind 2 has frame 2. An open menu or a waiting tutorial
    // overrides the kind with frame 0, and the menu also keeps window coordinates in split screen,
    // 394 instead of 506.
    const struct {
        const char *Case;
        uint8_t Kind;
        bool Split, Menu, Waiting;
        int Frame, X, Y;
    } cases[] = {
        {"container", 1, false, false, false, 1, 394, 144},
        {"inventory slot", 3, false, false, false, 1, 394, 144},
        {"split screen", 2, true, false, false, 2, 512 - 6, 192 - 6},
        {"in-game menu", 2, true, true, false, 0, 394, 144},
        {"tutorial waits", 2, false, false, true, 0, 394, 144},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        InstallFrameRecorder();
        p.PointerTargetKind = c.Kind;
        NetGame = SplitScreen = c.Split ? 1 : 0;
        InGameMenu = c.Menu ? 1 : 0;
        TutorialMode = TutorialWaiting = c.Waiting ? 1 : 0;
        DrawPointer(0);
        const auto cursors = Cursors();
        ASSERT_EQ(cursors.size(), 1u);
        EXPECT_EQ(static_cast<int>(cursors[0]->Texture - CursorTexture), c.Frame);
        EXPECT_EQ(cursors[0]->Vertices[0].X, c.X);
        EXPECT_EQ(cursors[0]->Vertices[0].Y, c.Y);
    }
    // In the menus: the plain arrow, and none on the credits.
    InstallFrameRecorder();
    InMenu = 1;
    DrawPointer(0);
    EXPECT_EQ(Cursors().size(), 1u);
    InstallFrameRecorder();
    MenuState = 10;
    DrawPointer(0);
    EXPECT_TRUE(Cursors().empty());
}

TEST_F(Pointer, TheUseMarkerPulsesInWhenTheTargetChanges) {
    TPlayerRec &p = PlayerRecords[0];
    // At 0.5 everything on the map appears twice as large, so the marker's own size is 2 and its
    // starting size 2 x 1.5 = 3.
    p.ZoomFraction = 0.5f;
    p.UseTarget = 0;
    p.UseTargetIsContainer = 1;
    DrawPointer(0);
    // A new target: alpha 127 at 1.5 times its size, over the container's use point 10 units up.
    TDrawn d = Drawn();
    EXPECT_EQ(d.Frame, 1);
    EXPECT_EQ(d.A, 127);
    EXPECT_NEAR(d.Size, 3.0f, 1e-4);
    // (400 - 100) / 0.5 = 600 across; down it is (300 - 50) / 0.5 - 10 = 490, the 10 being taken
    // off after the zoom.
    EXPECT_NEAR(d.X, (400 - 100) / 0.5f, 1e-3);
    EXPECT_NEAR(d.Y, (300 - 50) / 0.5f - 10, 1e-3);
    EXPECT_EQ(p.MarkerPulse, 20);

    // The same target 20 steps on: fully shown at its own size.
    InstallFrameRecorder();
    // As many ticks as the pulse has left, so this one frame carries the marker to its end state.
    FrameTicks = 20;
    p.WalkingToUse = 1;
    DrawPointer(0);
    d = Drawn();
    EXPECT_EQ(d.A, 255);
    EXPECT_NEAR(d.Size, 2.0f, 1e-4);
    EXPECT_EQ(d.G, 150) << "reddened while walking to it";

    // A switch: the centre of its rectangle raised by its height, in split screen past the side bar.
    InstallFrameRecorder();
    FrameTicks = 1;
    // The target number stays 0 and only its kind changes. That must count as a new target too,
    // which the pulse being back at 20 shows.
    p.UseTargetIsContainer = 0;
    NetGame = SplitScreen = 1;
    DrawPointer(0);
    d = Drawn();
    EXPECT_EQ(d.Frame, 2);
    EXPECT_EQ(p.MarkerPulse, 20);
    // (20 - 100) / 0.5 + 180 = 20 across and (30 - 5 - 50) / 0.5 = -50 down: the bar's width is
    // added after the zoom, the switch's height taken off before it.
    EXPECT_NEAR(d.X, (20 - 100) / 0.5f + 180, 1e-3);
    EXPECT_NEAR(d.Y, (30 - 5 - 50) / 0.5f, 1e-3);
}

TEST_F(Pointer, NoMarkerForAComputerNoTargetOrATargetBeyondTheTables) {
    TPlayerRec &p = PlayerRecords[0];
    // 65535 stands for no target. Target 1 is the first index beyond the tables, which hold one
    // container and one switch, so it checks the bound exactly.
    const struct {
        const char *Case;
        uint16_t Target;
        uint8_t Container, Computer;
    } cases[] = {{"computer", 0, 1, 1},
                 {"no target", 65535, 1, 0},
                 {"no such container", 1, 1, 0},
                 {"no such switch", 1, 0, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        InstallFrameRecorder();
        p.UseTarget = c.Target;
        p.UseTargetIsContainer = c.Container;
        p.IsComputer = c.Computer;
        DrawPointer(0);
        EXPECT_TRUE(Cursors().empty());
        EXPECT_EQ(p.MarkerTarget, c.Target) << "the marker still follows the target";
    }
}

// The fade mask on real pixels: what the map pass covered stays, what it left turns black.
class FadeMaskPixels : public GlWindowTest {
protected:
    static void Quad(float x0, float y0, float x1, float y1, GLubyte r, GLubyte g, GLubyte b, GLubyte a) {
        EmitQuadF(x0, y0, x1, y1, 0, 0, 0, 0, r, g, b, a);
    }
    static std::vector<uint8_t> Pixel(int x, int y) {
        // Reads the whole window back for each pixel asked for, with row 0 at the top, and leaves
        // alpha out so that only the visible colour is compared.
        const std::vector<uint8_t> all = ReadBackBufferTopLeft(800, 600);
        const size_t i = (static_cast<size_t>(y) * 800 + x) * 4;
        return {all[i], all[i + 1], all[i + 2]};
    }
    // A blue window (what the previous frame left), then a view's map space with the depth test on.
    static void StartMap(int viewportY, int viewportH, double left, double right, double bottom,
                         double zNear) {
        // Blue appears in none of the quads, so a blue pixel later means that nothing was drawn
        // there.
        gl.Viewport(0, 0, 800, 600);
        gl.ClearColor(0, 0, 1, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        gl.Viewport(0, viewportY, 800, viewportH);
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadIdentity();
        // Top is 0 and bottom positive, so y grows downwards as in the game's own projections.
        gl.Ortho(left, right, bottom, 0, zNear, 1000);
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
        gl.Disable(GL_TEXTURE_2D);
        gl.Enable(GL_BLEND);
        gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gl.Enable(GL_ALPHA_TEST);
        // A fragment of alpha 0 is dropped before the depth test and stores neither colour nor
        // depth, which leaves its place open for the mask.
        gl.AlphaFunc(GL_GREATER, 0.0f);
        gl.Enable(GL_DEPTH_TEST);
        // The test always passes, so later quads cover earlier ones as if it were off. It still
        // has to be enabled, because GL writes no depth while the depth test is disabled.
        gl.DepthFunc(GL_ALWAYS);
    }
};

TEST_F(FadeMaskPixels, TheSingleViewBlackensWhatTheMapLeftInsideTheGameView) {
    InitWindowLayout();
    NetGame = SplitScreen = 0;
    StartMap(0, 600, 0, 800, 600, 0);
    // StartMap clears the colour only; the mask compares against depth, so the single view needs a
    // clean depth buffer before the map is drawn.
    gl.Clear(GL_DEPTH_BUFFER_BIT);
    Quad(100, 100, 200, 200, 255, 0, 0, 255);
    Quad(300, 100, 400, 200, 0, 255, 0, 0); // fully faded: discarded, stores no depth
    DrawFadeMask();
    EXPECT_EQ(Pixel(150, 150), std::vector<uint8_t>({255, 0, 0}));
    EXPECT_EQ(Pixel(350, 150), std::vector<uint8_t>({0, 0, 0}));
    // Inside the game view but touched by no quad, so it turns black just like the place of the
    // fully faded one.
    EXPECT_EQ(Pixel(10, 500), std::vector<uint8_t>({0, 0, 0}));
    EXPECT_EQ(Pixel(760, 100), std::vector<uint8_t>({0, 0, 255})) << "beyond the 720 x 534 view";
    EXPECT_EQ(Pixel(100, 570), std::vector<uint8_t>({0, 0, 255}));
    EXPECT_EQ(gl.GetError(), GL_NO_ERROR);
}

TEST_F(FadeMaskPixels, ASplitHalfClearsItsDepthWithAQuadAndMasksTheRest) {
    InitWindowLayout();
    NetGame = SplitScreen = 1;
    StartMap(300, 300, -180, 844, 383, -10);
    // Below 255 the half counts as fading, and the clearing quad is drawn with alpha 0.
    FadeLevel = 100;
    ClearSplitDepth(); // transparent: keeps the colour, resets the depth
    gl.Disable(GL_TEXTURE_2D);
    // 332 is half of the 664 map units and falls on window column (332 + 180) x 800 / 1024 = 400.
    Quad(0, 0, 332, 383, 255, 0, 0, 255); // the left half of the map area
    DrawFadeMask();
    // Window pixels: map x 0 is at (0 + 180) x 800 / 1024; the upper half is rows 0..299.
    EXPECT_EQ(Pixel(200, 100), std::vector<uint8_t>({255, 0, 0}));
    // Column 600 is map x 600 x 1.28 - 180 = 588, inside the map area but right of the red quad,
    // so only the mask can have blackened it.
    EXPECT_EQ(Pixel(600, 100), std::vector<uint8_t>({0, 0, 0}));
    EXPECT_EQ(Pixel(600, 450), std::vector<uint8_t>({0, 0, 255})) << "the lower half is untouched";

    FadeLevel = 255;
    ClearSplitDepth(); // opaque: the half turns black
    // The same pixel was red a moment ago: the opaque quad has to cover what the map drew, not
    // only the gaps.
    EXPECT_EQ(Pixel(200, 100), std::vector<uint8_t>({0, 0, 0}));
    NetGame = SplitScreen = 0;
    EXPECT_EQ(gl.GetError(), GL_NO_ERROR);
}

} // namespace

// The status panel's parts of the boosts: the mana bottle's bubbles, the sword and shield levels, the
// boots and vision highlights, the icons flying to the panel and the item-slot cursor.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/game_state.h"
#include "core/players.h"
#include "core/random.h"
#include "core/use_targets.h"
#include "core/window_layout.h"
#include "data/graphics_sets.h"
#include "render/gl_context.h"
#include "tests/render/gl_recorder.h"
#include "tests/support/game_state_test.h"
#include "world/pickups.h"
#include "world/player_status.h"

namespace {

struct TPoint {
    float X, Y;
};

// Three players with full mana and a fixed random seed, so the bubbles come out the same on each
// run. The drawing tests install fake frames, call a draw function and read the recorded fans and
// texture binds.
class BoostPanel : public GameStateTest {
protected:
    void SetUp() override {
        PlayerCount = 3;
        for (int i = 0; i < 3; ++i) {
            PlayerRecords[i] = TPlayerRec{};
            PlayerRecords[i].Index = static_cast<uint16_t>(i);
            PlayerRecords[i].MaxMana = PlayerRecords[i].Mana = 100;
        }
        FrameTicks = 1;
        RandSeed = 99;
        // The flight test reads EaseTable itself to work out the positions it expects.
        InitEaseTable();
    }
    TPlayerRec &P(int i) { return PlayerRecords[i]; }
    // Frames 0..34 of both panel sets: 21 x 21 boxes whose texture names the frame.
    static void InstallPanelFrames() {
        // A bind tells set and frame apart: 22007 is frame 7 of set 22, the single panel, and
        // 23026 is frame 26 of set 23, the split one.
        for (int set : {SetGameMenuSingle, SetGameMenuSplit})
            for (int f = 0; f < 35; ++f) {
                auto frame = std::make_unique<TFrameRec>();
                frame->Left = frame->Top = 40;
                frame->Right = frame->Bottom = 60; // centred on canvas point 50
                frame->Width = frame->Height = 21;
                frame->Texture = static_cast<uint32_t>(1000 * set + f);
                FrameTable[set][f] = std::move(frame);
            }
        InstallGlRecorder();
        // No frame has this texture, so the first draw cannot pass for already bound and its bind
        // is recorded.
        BoundTexture = -1;
    }
    // The mean of the corners is the middle of a box whatever their order, so it also holds for
    // mirrored boxes.
    static TPoint Centre(const TRecordedFan &fan) {
        TPoint c{0, 0};
        for (const TRecordedVertex &v : fan.Vertices)
            c.X += v.X / static_cast<float>(fan.Vertices.size()),
                c.Y += v.Y / static_cast<float>(fan.Vertices.size());
        return c;
    }
    // Starts a fresh recording but keeps the frames, for a second draw within one test.
    static void Redraw() {
        InstallGlRecorder();
        BoundTexture = -1;
    }
};

} // namespace

TEST_F(BoostPanel, BubblesRiseAndBurstAboveTheManaLevel) {
    // With no mana every bubble bursts on its first tick.
    P(0).Mana = 0;
    int born = 0;
    // Any bubble left after a tick has Rise 0 and so was born in that tick. The sum therefore
    // counts births, none of them twice.
    for (int t = 0; t < 200; ++t) {
        TickManaBubble(0);
        born += P(0).BubbleCount;
        for (int i = 0; i < P(0).BubbleCount; ++i)
            ASSERT_EQ(P(0).Bubbles[i].Rise, 0.0f) << t;
    }
    // The timer is set to 49 ticks at most, and four such waits take 196 of the 200 ticks.
    EXPECT_GE(born, 4) << "still born";
    // A long tick: every old bubble bursts, new ones fill the bottle up to 20 and the timer keeps going.
    P(0).Mana = 100;
    FrameTicks = 1000;
    TickManaBubble(0);
    EXPECT_EQ(P(0).BubbleCount, ManaBubbleCapacity);
    EXPECT_GE(P(0).BubbleTimer, 1);
    EXPECT_LE(P(0).BubbleTimer, 49);
    // Small bubbles rise fast and straight, big ones slowly with a wide swing.
    for (int i = 0; i < P(0).BubbleCount; ++i) {
        const TManaBubble &b = P(0).Bubbles[i];
        ASSERT_LE(b.Size, 3);
        // Size 0 gives speed 1.1 and amplitude 0, a straight climb; size 3 gives speed 0.5 and the
        // full amplitude 1.
        EXPECT_FLOAT_EQ(b.Speed, (3 - b.Size) / 5.0f + 0.5f);
        EXPECT_FLOAT_EQ(b.Amplitude, 1 - (3 - b.Size) / 3.0f);
        EXPECT_GE(b.Phase, 0);
        EXPECT_LT(b.Phase, 360);
    }
    // One bubble followed: it swings with its rise.
    FrameTicks = 2;
    P(0).BubbleCount = 1;
    // A timer well above the two ticks keeps a new bubble from joining the one followed.
    P(0).BubbleTimer = 100;
    // Speed 0.5 over two ticks lifts it by 1.0, while the phase goes from 90 to 100 degrees, whose
    // cosine times amplitude 1 is the wobble.
    P(0).Bubbles[0] = TManaBubble{0, 0, 1.0f, 0.5f, 3, 90};
    TickManaBubble(0);
    EXPECT_FLOAT_EQ(P(0).Bubbles[0].Rise, 1.0f);
    EXPECT_NEAR(P(0).Bubbles[0].Wobble, std::cos(100.0 * M_PI / 180.0), 1e-5);
    EXPECT_EQ(P(0).BubbleTimer, 98);
}

TEST_F(BoostPanel, ANetworkGameTicksOnlyTheLocalBottles) {
    NetGame = 1;
    TickManaBubbles();
    EXPECT_GT(P(0).BubbleCount, 0);
    EXPECT_EQ(P(1).BubbleCount + P(2).BubbleCount, 0);
    SplitScreen = 1;
    // Player 2 and not 1 is made the second local player, which shows that the index is looked up
    // rather than the first two players taken.
    LocalPlayer2 = 2;
    TickManaBubbles();
    EXPECT_GT(P(2).BubbleCount, 0);
    EXPECT_EQ(P(1).BubbleCount, 0);
    // Outside a network game every player's bottle ticks, so player 1 gets its first bubble now.
    NetGame = 0;
    TickManaBubbles();
    EXPECT_GT(P(1).BubbleCount, 0);
}

TEST_F(BoostPanel, BubblesAreDrawnWhereTheyFloat) {
    InstallPanelFrames();
    P(0).BubbleCount = 2;
    P(0).Bubbles[0] = TManaBubble{10, 1.5f, 1, 1, 0, 0};
    P(0).Bubbles[1] = TManaBubble{200, -2, 1, 1, 3, 0};
    // The bubble's place is added to the frame's own corner at 40: the wobble moves it right, the
    // rise moves it up, and 10 centres the 21 pixel box. The first lands at x 786.5, y 407. The
    // last argument is the frame of size 0, so sizes 0 and 3 bind frames 7 and 10.
    DrawManaBubbles(0, 755, 387, 7);
    ASSERT_EQ(Recorded.Fans.size(), 2u);
    EXPECT_FLOAT_EQ(Recorded.Fans[0].Vertices[0].X, 40 + 755 + 1.5f - 10);
    EXPECT_FLOAT_EQ(Recorded.Fans[0].Vertices[0].Y, 40 + 387 - 10 - 10);
    EXPECT_EQ(Recorded.Binds, (std::vector<GLuint>{22007, 22010}));
}

TEST_F(BoostPanel, LevelIconsWaitForTheirFlightToLand) {
    struct Case {
        uint16_t level;
        int16_t flight;
        int icons;
    };
    // While its flight timer is above 3 the newest level has no icon yet: level 2 shows one icon
    // at timer 4 and both at 3. Earlier levels stay visible meanwhile.
    const Case cases[] = {{0, 0, 0}, {1, 40, 0}, {2, 10, 1}, {2, 4, 1}, {2, 3, 2}, {3, 0, 3}};
    for (const Case &c : cases) {
        InstallPanelFrames();
        P(0).SwordLevel = c.level;
        P(0).BoostFlights[BoostFlightSword].Timer = c.flight;
        DrawBoostIcons(0);
        ASSERT_EQ(static_cast<int>(Recorded.Fans.size()), c.icons) << c.level << " " << c.flight;
        for (int i = 0; i < c.icons; ++i) {
            const TPoint at = Centre(Recorded.Fans[static_cast<size_t>(i)]);
            // The row is centred on x 733 with 4 between icons, so three stand at 729, 733 and
            // 737.
            EXPECT_FLOAT_EQ(at.X, 733 - 2 * (c.icons - 1) + 4 * i);
            EXPECT_FLOAT_EQ(at.Y, 61);
        }
    }
    // The shield row of the split panel's first player.
    NetGame = SplitScreen = 1;
    InstallPanelFrames();
    P(0).SwordLevel = 0;
    P(0).BoostFlights[BoostFlightSword].Timer = 0;
    P(0).ShieldLevel = 2;
    DrawBoostIcons(0);
    ASSERT_EQ(Recorded.Fans.size(), 2u);
    // Two icons again stand 2 to either side of the row's centre, here x 61, so the first is at
    // 59.
    EXPECT_FLOAT_EQ(Centre(Recorded.Fans[0]).X, 59);
    EXPECT_FLOAT_EQ(Centre(Recorded.Fans[1]).Y, 168);
    EXPECT_EQ(Recorded.Binds[0], 23026u);
}

TEST_F(BoostPanel, BootsAndVisionLightUpOnceLandedOrAtOnceWhenExtended) {
    struct Case {
        uint16_t time;
        int16_t flight;
        bool lit;
    };
    // With the icon still in flight, a time of 3000 stays dark and 3001 is lit, as more than 3000
    // means the boost was running before this taking. Once landed, any time above zero lights it.
    const Case cases[] = {
        {100, 0, true}, {3000, 20, false}, {3001, 20, true}, {5500, 20, true}, {0, 0, false}};
    for (const Case &c : cases) {
        InstallPanelFrames();
        P(0).BootsTime = c.time;
        P(0).BoostFlights[BoostFlightBoots].Timer = c.flight;
        P(0).VisionTime = c.time;
        P(0).BoostFlights[BoostFlightVision].Timer = c.flight;
        DrawBoostIcons(0);
        // One fan is the boots' highlight, frame 19, and four are the vision's, frames 21 to 24.
        ASSERT_EQ(Recorded.Fans.size(), c.lit ? 5u : 0u) << c.time << " " << c.flight;
        if (!c.lit)
            continue;
        EXPECT_EQ(Recorded.Binds, (std::vector<GLuint>{22019, 22021, 22022, 22023, 22024}));
        const TRecordedVertex &v = Recorded.Fans[0].Vertices[0];
        EXPECT_EQ(v.R, 118);
        EXPECT_EQ(v.G, 172);
        EXPECT_EQ(v.B, 97);
        EXPECT_EQ(v.A, 200);
    }
    // The split halves mirror their highlights about x 867 (and the lower one about y 385).
    NetGame = SplitScreen = 1;
    LocalPlayer2 = 1;
    for (int player : {0, 1}) {
        InstallPanelFrames();
        P(player).BootsTime = 10;
        DrawBoostIcons(player);
        ASSERT_EQ(Recorded.Fans.size(), 1u);
        EXPECT_EQ(Recorded.Binds[0], player == 0 ? 23024u : 23019u);
        for (const TRecordedVertex &v : Recorded.Fans[0].Vertices) {
            // Mirroring takes x to 867 - x, so the frame's 40 to 60 becomes 807 to 827. An
            // unshifted mirror in y likewise ends at 345 for the lower player, while the upper one
            // keeps its y.
            EXPECT_LE(v.X, 867 - 40);
            EXPECT_LE(v.Y, player == 1 ? 385 - 40 : 40 + 21); // the lower half mirrored in y too
        }
    }
}

TEST_F(BoostPanel, IconsFlyFromTheTakingToThePanel) {
    InstallPanelFrames();
    TBoostFlight &sword = P(0).BoostFlights[BoostFlightSword];
    // The flight holds its remaining time and the point of taking; the timer counts down towards
    // the panel.
    sword = TBoostFlight{BoostFlightSteps, 100, 300};
    DrawBoostFlights(0);
    EXPECT_TRUE(Recorded.Fans.empty()) << "not at the moment of taking";
    sword.Timer = 20;
    Redraw();
    DrawBoostFlights(0);
    ASSERT_EQ(Recorded.Fans.size(), 11u);
    for (int k = 0; k <= 10; ++k) {
        // Sprite k stands where the flight will be k steps later: the table index falls from 127
        // at k 0 to 63 at k 10. The leading sprite is the brightest, with alpha rising from 5 to
        // 255.
        const float e = 1.0f - EaseTable[(20 - k) * 255 / 40];
        const TPoint at = Centre(Recorded.Fans[static_cast<size_t>(k)]);
        EXPECT_NEAR(at.X, 100 + (733 - 100) * e, 1e-3) << k;
        EXPECT_NEAR(at.Y, 300 + (61 - 300) * e, 1e-3) << k;
        EXPECT_EQ(Recorded.Fans[static_cast<size_t>(k)].Vertices[0].A, k * 25 + 5);
    }
    // Near its end the trail is cut at the panel; vision flies to four places.
    sword.Timer = 2;
    P(0).BoostFlights[BoostFlightVision] = TBoostFlight{30, 400, 200};
    Redraw();
    DrawBoostFlights(0);
    EXPECT_EQ(Recorded.Fans.size(), 3u + 4 * 11u);
    // Mana leaves a trail of sixteen growing sprites; at its start only the first is inside the flight.
    sword.Timer = 0;
    P(0).BoostFlights[BoostFlightVision].Timer = 0;
    P(0).BoostFlights[BoostFlightMana] = TBoostFlight{40, 50, 60};
    Redraw();
    DrawBoostFlights(0);
    ASSERT_EQ(Recorded.Fans.size(), 1u);
    EXPECT_FLOAT_EQ(Centre(Recorded.Fans[0]).X, 50);
    // Thirty steps in, the whole trail fits inside the flight. Its alpha falls from 127 at the
    // first sprite to 15 at the sixteenth.
    P(0).BoostFlights[BoostFlightMana].Timer = 10;
    Redraw();
    DrawBoostFlights(0);
    ASSERT_EQ(Recorded.Fans.size(), 16u);
    EXPECT_EQ(Recorded.Fans[0].Vertices[0].A, 127);
    EXPECT_EQ(Recorded.Fans[15].Vertices[0].A, (255 - 15 * 15) / 2);
}

TEST_F(BoostPanel, TheSlotCursorShowsForAKeyboardPlayerPuttingItemsAway) {
    struct Case {
        uint8_t mouse, computer, using_;
        uint16_t kind;
        uint16_t items;
        bool shown;
    };
    // The first row meets every condition; each later row breaks just one of them, so each is
    // shown to be needed.
    const Case cases[] = {
        {0, 0, 1, UseKindContainer, 2, true},  {1, 0, 1, UseKindContainer, 2, false},
        {0, 1, 1, UseKindContainer, 2, false}, {0, 0, 0, UseKindContainer, 2, false},
        {0, 0, 1, UseKindSwitch, 2, false},    {0, 0, 1, UseKindContainer, 0, false},
    };
    for (const Case &c : cases) {
        InstallPanelFrames();
        P(0).MouseControl = c.mouse;
        P(0).IsComputer = c.computer;
        P(0).UsingContainer = c.using_;
        P(0).ActiveUseKind = c.kind;
        P(0).InventoryCount = c.items;
        P(0).SelectedSlot = 1;
        DrawItemSlotCursor(0);
        ASSERT_EQ(Recorded.Fans.size(), c.shown ? 1u : 0u) << int(c.mouse) << int(c.computer) << c.kind;
        if (!c.shown)
            continue;
        // Slot 1 uses frame 24 - 1 of the single set.
        EXPECT_EQ(Recorded.Binds[0], 22023u);
        const TRecordedVertex &v = Recorded.Fans[0].Vertices[0];
        EXPECT_EQ(v.R, 97);
        EXPECT_EQ(v.G, 118);
        EXPECT_EQ(v.B, 172);
        // The box's left edge at 40 becomes the right edge at 760 after mirroring.
        for (const TRecordedVertex &w : Recorded.Fans[0].Vertices)
            EXPECT_LE(w.X, 800 - 40) << "mirrored about x 800";
    }
    // The split halves: the first player's frame 24 - slot unmirrored, the second's 19 + slot mirrored in y.
    NetGame = SplitScreen = 1;
    LocalPlayer2 = 1;
    InstallPanelFrames();
    // Slot 2 gives frame 22 for the first player and 21 for the second. Slots 6 and -1 are out of
    // range and draw nothing, hence two fans from four calls.
    DrawItemSlotCursorFrame(0, 2);
    DrawItemSlotCursorFrame(1, 2);
    DrawItemSlotCursorFrame(1, 6);
    DrawItemSlotCursorFrame(1, -1);
    ASSERT_EQ(Recorded.Fans.size(), 2u);
    EXPECT_EQ(Recorded.Binds, (std::vector<GLuint>{23022, 23021}));
    // The first player's frame is only moved right by 158, so its left edge stays the first
    // corner, at 198.
    EXPECT_FLOAT_EQ(Recorded.Fans[0].Vertices[0].X, 158 + 40);
    for (const TRecordedVertex &w : Recorded.Fans[1].Vertices)
        EXPECT_LE(w.Y, 385 - 40);
}

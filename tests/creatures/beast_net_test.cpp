// A client's beast list rebuilt from the host's entries: what carries over from the frame before,
// the entries a client refuses, and what the host writes of its ghosts and snakes.
#include <gtest/gtest.h>

#include "core/window_layout.h"
#include "creatures/beast_net.h"
#include "creatures/ghost.h"
#include "tests/creatures/beast_fixture.h"

namespace {

// Rebuilds a client's beast list frame by frame and checks what the new frame keeps. The fixture
// poses as a client and empties PrevBeasts before and after a test, so nothing carries over
// between tests. A frame starts with RotateBeastLists, which makes the current list the previous
// one; the Add functions then append entries to Beasts, and an entry whose id was there the frame
// before takes over that record's sound and animation. Two tests set NetGame to 0 to play the host
// that writes the entries.
class BeastNet : public BeastTest {
protected:
    void SetUp() override {
        BeastTest::SetUp();
        InitEaseTable();
        NetGame = 1; // a client
        IsServer = 0;
        PrevBeasts.clear();
    }
    void TearDown() override {
        PrevBeasts.clear();
        NetGame = 0;
        BeastTest::TearDown();
    }
    static TBeastNetEntry Bat(uint8_t id, uint16_t frame = 195) {
        TBeastNetEntry e;
        e.Id = id, e.X = 300, e.Y = 200, e.Z = 0, e.Frame = frame, e.Floor = 0, e.Direction = 2,
        e.Kind = BeastBat;
        e.Scale = 0.9f;
        return e;
    }
    static TGhostNetEntry Ghost(uint8_t id) {
        TGhostNetEntry e;
        e.Id = id, e.X = 500, e.Y = 400, e.Z = 45, e.FrameA = 139, e.FrameB = 144, e.Blend = 100,
        e.Scale = 1.1f;
        return e;
    }
    // The result points into Beasts, whose records a rotation replaces, so the tests look a beast
    // up again after each new frame. An id that is not in the list gives null.
    TBeastRec *WithId(uint16_t id) {
        for (TBeastRec &b : Beasts)
            if (b.Id == id)
                return &b;
        return nullptr;
    }
};

TEST_F(BeastNet, ABatInViewKeepsItsLoopSoundAcrossFrames) {
    RotateBeastLists();
    ASSERT_TRUE(AddBeast(Bat(5)));
    ASSERT_TRUE(AddBeast(Bat(6, 190)));
    EXPECT_EQ(WithId(5)->LoopSound, -1) << "a bat without a predecessor";
    EXPECT_TRUE(WithId(5)->Moving);
    EXPECT_FALSE(WithId(6)->Moving) << "frame 190 is a bat at rest";
    WithId(5)->LoopSound = 17; // the loop update started its sound

    // In this second frame bat 5 has a predecessor, bat 7 has none and bat 6 is not sent again.
    // Both bats of the first frame are still counted in PrevBeastCount.
    RotateBeastLists();
    ASSERT_TRUE(AddBeast(Bat(5)));
    ASSERT_TRUE(AddBeast(Bat(7)));
    EXPECT_EQ(WithId(5)->LoopSound, 17);
    EXPECT_EQ(WithId(7)->LoopSound, -1) << "a bat entering the view gets a fresh one";
    EXPECT_EQ(PrevBeasts[0].LoopSound, -1) << "taken over, not stopped";
    EXPECT_EQ(PrevBeastCount, 2u);
}

TEST_F(BeastNet, AGhostInViewKeepsItsWobbleAndOneComingBackStartsAnew) {
    RotateBeastLists();
    ASSERT_TRUE(AddGhostNet(Ghost(3)));
    TBeastRec &first = Beasts.back();
    EXPECT_EQ(first.Kind, BeastGhost);
    EXPECT_EQ(first.Frame, 139);
    EXPECT_EQ(first.Ghost->Blend, 100);
    first.LoopSound = 9;
    AnimateGhostsNet();
    // Copied by value, so the expected numbers stay as they are while the lists rotate and the new
    // record takes the flight over.
    const TGhostFlight kept = *first.Ghost;

    RotateBeastLists();
    ASSERT_TRUE(AddGhostNet(Ghost(3)));
    const TGhostFlight &again = *Beasts.back().Ghost;
    EXPECT_EQ(Beasts.back().LoopSound, 9);
    EXPECT_EQ(again.HoverTime, kept.HoverTime);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(again.Corners[k].ToDX, kept.Corners[k].ToDX);
        EXPECT_EQ(again.Corners[k].Time, kept.Corners[k].Time);
        EXPECT_EQ(again.Corners[k].FromAlpha, kept.Corners[k].FromAlpha);
    }
    // Takeover looks back a single frame. The first rotation puts ghost 3 in the previous list,
    // and the second replaces that list with the empty frame, so the entry added next finds no
    // predecessor.
    RotateBeastLists(); // out of view for one frame
    RotateBeastLists();
    ASSERT_TRUE(AddGhostNet(Ghost(3)));
    const TGhostFlight &fresh = *Beasts.back().Ghost;
    EXPECT_EQ(fresh.HoverTime, 0);
    // One corner with another period or target alpha is enough, since a single value may happen to
    // match the old flight's.
    bool differs = false;
    for (int k = 0; k < 4; ++k)
        differs = differs || fresh.Corners[k].Period != kept.Corners[k].Period ||
                  fresh.Corners[k].ToAlpha != kept.Corners[k].ToAlpha;
    EXPECT_TRUE(differs);
    for (const TGhostCorner &c : fresh.Corners) {
        EXPECT_EQ(c.Time, 0);
        EXPECT_GE(c.Period, 20);
        EXPECT_GE(c.FromAlpha, 55);
    }
}

TEST_F(BeastNet, ASpriteSentOnceIsDrawnInTheNextFrameTooAndGoneAfter) {
    TBeastSpriteNetEntry sprite;
    PackPosition(410, 220, sprite.Packed);
    sprite.Frame = 24;
    RotateBeastLists();
    ASSERT_TRUE(AddNetBeastSpriteZ(sprite));
    ASSERT_EQ(Beasts.size(), 1u);
    EXPECT_EQ(Beasts[0].Id, SpriteOnlyBeastId);
    EXPECT_EQ(Beasts[0].X, 410);
    EXPECT_EQ(Beasts[0].Y, 220);
    EXPECT_FLOAT_EQ(Beasts[0].Scale, 1.0f);
    // No entry is sent for this frame. The sprite survives the rotation with KeepFrames down to 0,
    // and the next rotation drops it.
    RotateBeastLists();
    ASSERT_EQ(Beasts.size(), 1u);
    EXPECT_EQ(Beasts[0].Frame, 24);
    EXPECT_EQ(Beasts[0].KeepFrames, 0);
    RotateBeastLists();
    EXPECT_TRUE(Beasts.empty());
}

TEST_F(BeastNet, RemainsComeWithTheirFloorAndFrame) {
    // Three floors are numbered 0 to 2, so floor 3 is the first one to be refused.
    MakeMap(3);
    AddBeastCorpseNet(1, 300, 310, 185, 0.8f);
    // One byte holds two values: for 0x52 the low digit gives floor 2 and the high digit 5 gives
    // frame 174 + 5 = 179.
    AddCastBeastCorpseNet(320, 330, 0x52);
    AddBeastCorpseNet(3, 300, 310, 185, 1.0f);  // a floor the map lacks
    AddBeastCorpseNet(0, 300, 310, 2001, 1.0f); // no such picture
    AddCastBeastCorpseNet(320, 330, 0x53);      // floor 3 again
    ASSERT_EQ(BeastCorpses.size(), 2u);
    EXPECT_EQ(BeastCorpses[0].Floor, 1);
    EXPECT_EQ(BeastCorpses[0].Frame, 185);
    EXPECT_EQ(CorpseFrameToKind(BeastCorpses[0].Frame), BeastScorpion);
    EXPECT_EQ(BeastCorpses[1].Floor, 2);
    EXPECT_EQ(BeastCorpses[1].Frame, 179);
    EXPECT_FLOAT_EQ(BeastCorpses[1].Scale, 1.0f);
}

TEST_F(BeastNet, EntriesTheClientCannotDrawAreDropped) {
    // The rows replace kind, frame and floor of one valid bat entry. Snakes and ghosts are refused
    // here because they arrive through AddSnakeNet and AddGhostNet, which also bring the body or
    // the flight.
    const struct {
        const char *what;
        uint8_t kind;
        uint16_t frame;
        uint8_t floor;
        bool kept;
    } cases[] = {
        {"a spider", BeastSpider, 12, 0, true},
        {"a scorpion", BeastScorpion, 50, 0, true},
        {"a rat", BeastRat, 100, 0, true},
        {"a frog", BeastFrog, 240, 0, true},
        {"a snake without its body", BeastSnake, 0, 0, false},
        {"a mote", BeastMote, 93, 0, false},
        {"a ghost without its flight", BeastGhost, 134, 0, false},
        {"kind 8", 8, 0, 0, false},
        {"kind 255", 255, 0, 0, false},
        {"frame 2001", BeastSpider, 2001, 0, false},
        {"frame 65535", BeastSpider, 65535, 0, false},
        {"a floor the map lacks", BeastSpider, 12, 1, false},
    };
    for (const auto &c : cases) {
        // Starts the row with an empty list, so the size below shows whether this one entry was
        // appended.
        RotateBeastLists();
        TBeastNetEntry e = Bat(1);
        e.Kind = c.kind, e.Frame = c.frame, e.Floor = c.floor;
        EXPECT_EQ(AddBeast(e), c.kept) << c.what;
        EXPECT_EQ(Beasts.size(), c.kept ? 1u : 0u) << c.what;
    }
    TGhostNetEntry g = Ghost(1);
    // One bad frame of the two is enough to refuse the whole ghost.
    g.FrameB = 2001;
    EXPECT_FALSE(AddGhostNet(g));
    TSnakeNetEntry s;
    // Head is an index into the 21 body segments, so 20 is the last valid value and 21 the first
    // refused.
    s.Head = 21;
    EXPECT_FALSE(AddSnakeNet(s));
    s.Head = 20;
    EXPECT_TRUE(AddSnakeNet(s));
    EXPECT_EQ(Beasts.back().Snake->Head, 20);
    EXPECT_EQ(Beasts.back().Floor, 0);
}

TEST_F(BeastNet, AGhostWritesTheTurnItShows) {
    NetGame = 0; // the host
    const int32_t i = Spawn(BeastGhost, 400, 400, 1);
    TBeastRec &b = Beast(i);
    TGhostFlight &g = *b.Ghost;
    // A clockwise turn from direction 1 to direction 3.
    g.StartAngle = 45;
    g.TargetAngle = 135;
    g.TurnSign = AngleDelta(g.StartAngle, g.TargetAngle, g.TurnDelta);
    b.Attacking = 0;
    b.Frame = 134 + 5 * 3;
    // The 90 degree turn takes 30 steps and passes the frames 139, 144 and 149, one per 45
    // degrees. At step 6 it has turned 18 degrees, 0.4 of the way to the next frame, so FrameA
    // keeps 255 - 102 of the blend. At step 27 it is 36 degrees past the middle frame, 0.8 of the
    // way, which leaves 255 - 204.
    const struct {
        int32_t progress;
        uint16_t a, b;
        uint8_t blend;
    } cases[] = {{0, 139, 144, 255},
                 {6, 139, 144, 255 - 102},
                 {15, 144, 149, 255},
                 {27, 144, 149, 255 - 204},
                 {30, 149, 149, 255}};
    for (const auto &c : cases) {
        g.Progress = c.progress;
        TGhostNetEntry e;
        WriteGhostNet(e, i);
        EXPECT_EQ(e.FrameA, c.a) << "step " << c.progress;
        EXPECT_EQ(e.FrameB, c.b) << "step " << c.progress;
        EXPECT_NEAR(e.Blend, c.blend, 1) << "step " << c.progress;
    }
    // The host's id is wider than the entry's byte, so just the low eight bits are sent: 300
    // becomes 44.
    b.Id = 300;
    TGhostNetEntry e;
    WriteGhostNet(e, i);
    EXPECT_EQ(e.Id, 300 & 0xFF);
}

TEST_F(BeastNet, ASnakesBodyArrivesWhole) {
    NetGame = 0;
    const int32_t i = Spawn(BeastSnake, 400, 400);
    TSnakeBody &body = *Beast(i).Snake;
    // Coordinates differ from segment to segment, so a shifted or swapped segment shows up.
    // Segment 20, for instance, has AX 420, BY 378 and Ground 0.
    for (int32_t k = 0; k < 21; ++k)
        body.Segments[k] = {400 + k, 400 - k, 402 + k, 398 - k, k % 5};
    body.Head = 7;
    body.Step = 93;
    TSnakeNetEntry e;
    WriteSnakeNet(e, body);
    NetGame = 1;
    // Moves the host's snake to the previous list, so Beasts.back() below is the record made from
    // the entry. The comparisons still read body, which has to outlive this rotation.
    RotateBeastLists();
    ASSERT_TRUE(AddSnakeNet(e));
    const TSnakeBody &copy = *Beasts.back().Snake;
    EXPECT_EQ(copy.Head, 7);
    EXPECT_EQ(copy.Step, 93);
    EXPECT_EQ(copy.BodyFrame, body.BodyFrame);
    EXPECT_EQ(copy.HalfWidth, body.HalfWidth);
    EXPECT_EQ(copy.Reach, body.Reach);
    for (int32_t k = 0; k < 21; ++k) {
        EXPECT_EQ(copy.Segments[k].AX, body.Segments[k].AX);
        EXPECT_EQ(copy.Segments[k].BY, body.Segments[k].BY);
        EXPECT_EQ(copy.Segments[k].Ground, body.Segments[k].Ground);
    }
}

} // namespace

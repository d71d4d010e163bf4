#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/players.h"
#include "data/graphics_sets.h"
#include "render/gl_context.h"
#include "tests/render/gl_recorder.h"
#include "tests/support/font_fixture.h"
#include "tests/support/game_state_test.h"
#include "world/player_status.h"

namespace {

// Player records in play with full mana bottles; player 0 is this computer's.
class PlayerStatus : public GameStateTest {
protected:
    void SetUp() override {
        PlayerCount = 3;
        for (int i = 0; i < 3; ++i) {
            PlayerRecords[i] = TPlayerRec{};
            PlayerRecords[i].Index = static_cast<uint16_t>(i);
            PlayerRecords[i].HeroClass = static_cast<uint8_t>(i + 1);
            PlayerRecords[i].MaxMana = PlayerRecords[i].Mana = 100;
            PlayerRecords[i].LastAttackerTime = -1;
        }
        FrameTicks = 1;
    }
    TPlayerRec &P(int i) { return PlayerRecords[i]; }
    // Ticks of the mana flow until it has ended; -1 when it still runs after `limit` ticks.
    static int TicksUntilTheFlowEnds(TPlayerRec &p, int limit = 1000) {
        for (int t = 1; t <= limit; ++t) {
            ManaRefill();
            if (!p.ManaFlowActive && p.ManaFlowDelay <= 0)
                return t;
        }
        return -1;
    }
};

} // namespace

TEST_F(PlayerStatus, GivenManaFlowsInAfterItsDelay) {
    struct Case {
        int32_t frameTicks;
        int16_t delay;
        float start, amount;
        int ticks; // until the flow has ended
        float mana;
    };
    const Case cases[] = {
        {1, 40, 50, 25, 40 + 84, 75}, // a mana boost: 40 steps of waiting, then 0.3 a step
        {1, 0, 50, 3, 10, 53},        // at once
        {1, 0, 90, 25, 34, 100},      // past the full bottle the rest is lost
        {10, 40, 50, 25, 4 + 9, 75},
        {100, 40, 50, 25, 1 + 1, 75}, // a long tick: the wait is over at once, the flow takes one tick
        {100, 0, 10, 50, 2, 60},
    };
    for (const Case &c : cases) {
        SetUp();
        FrameTicks = c.frameTicks;
        TPlayerRec &p = P(1);
        p.Mana = c.start;
        GrantMana(1, c.delay, c.amount);
        EXPECT_EQ(TicksUntilTheFlowEnds(p), c.ticks) << c.frameTicks << " " << c.delay << " " << c.start;
        EXPECT_NEAR(p.Mana, c.mana, 1e-3) << c.frameTicks << " " << c.delay << " " << c.start;
        EXPECT_EQ(p.ManaFlowAmount, 0);
    }
}

TEST_F(PlayerStatus, MoreManaJoinsARunningFlowAtOnceAndAWaitingOneLater) {
    TPlayerRec &p = P(1);
    p.Mana = 10;
    GrantMana(1, 40, 10);
    ManaRefill(); // 39 left
    GrantMana(1, 100, 5);
    EXPECT_EQ(p.ManaFlowDelay, 39);
    EXPECT_FLOAT_EQ(p.ManaFlowAmount, 15);
    for (int i = 0; i < 39; ++i)
        ManaRefill();
    EXPECT_TRUE(p.ManaFlowActive);
    EXPECT_EQ(p.ManaFlowGlow, 30);
    ManaRefill();
    EXPECT_FLOAT_EQ(p.Mana, 10.3f);
    GrantMana(1, 100, 5);
    EXPECT_EQ(p.ManaFlowDelay, 0);
    EXPECT_NEAR(p.ManaFlowAmount, 19.7f, 1e-5);
    // The glow dims with the ticks.
    FrameTicks = 20;
    ManaRefill();
    EXPECT_EQ(p.ManaFlowGlow, 10);
}

TEST_F(PlayerStatus, AHeroThatGoesOutLosesItsFlowAndAClientRunsNone) {
    TPlayerRec &p = P(1);
    p.Mana = 10;
    GrantMana(1, 5, 20);
    p.IsOut = 1;
    ManaRefill();
    EXPECT_EQ(p.ManaFlowDelay, 0);
    EXPECT_EQ(p.ManaFlowAmount, 0);
    p.IsOut = 0;
    NetGame = 1;
    GrantMana(1, 0, 20);
    EXPECT_EQ(p.ManaFlowAmount, 0);
    // On a client the host's flow shows only as the glow.
    AddManaFlow(1, 0, 20);
    ManaRefill();
    EXPECT_FLOAT_EQ(p.Mana, 10);
    EXPECT_EQ(p.ManaFlowGlow, 29);
    // A player index outside the game is ignored.
    GrantMana(-1, 0, 5);
    NetGame = 0;
    GrantMana(7, 0, 5);
    EXPECT_EQ(P(0).ManaFlowAmount, 0);
}

TEST_F(PlayerStatus, PanelFlashesCountDownAndNeverRelight) {
    struct Case {
        int32_t frameTicks;
        int8_t left;
    };
    for (const Case &c :
         {Case{1, 29}, Case{29, 1}, Case{30, 0}, Case{31, 0}, Case{100, 0}, Case{159, 0}, Case{200, 0}}) {
        FrameTicks = c.frameTicks;
        FlashPanelSlot(2, 4);
        EXPECT_EQ(P(2).PanelFlashes[4], 30);
        TickPanelSlotFlashes();
        EXPECT_EQ(P(2).PanelFlashes[4], c.left) << c.frameTicks;
        TickPanelSlotFlashes();
        EXPECT_LE(P(2).PanelFlashes[4], c.left) << c.frameTicks;
    }
}

TEST_F(PlayerStatus, AFlashOfASlotOrPlayerOutsideTheGameIsIgnored) {
    for (int8_t slot : {-1, 6, 127, -128})
        FlashPanelSlot(0, slot);
    for (int8_t player : {-1, 3, 15})
        FlashPanelSlot(player, 0);
    for (int i = 0; i < PlayerRecordCapacity; ++i)
        for (int8_t flash : PlayerRecords[i].PanelFlashes)
            EXPECT_EQ(flash, 0);
}

TEST_F(PlayerStatus, TheLastAttackerShowsForALocalVictim) {
    struct Hit {
        int16_t victim, attacker;
        uint8_t fatal;
        int16_t timeBefore; // the victim's display time before the hit
        uint16_t shown;     // the attacker shown afterwards
        int16_t time;       // and the display time
    };
    const Hit hits[] = {
        {0, 1, 0, -1, 1, 500},                        // a new hit spins in
        {0, 1, 0, 300, 1, 449},                       // the same attacker again: shown at once, no new spin
        {0, 1, 0, 470, 1, 470},                       // still spinning in: it goes on
        {0, 1, 1, 300, 1, 500},                       // a fatal hit always restarts
        {0, 2, 0, 300, 2, 500},                       // another attacker replaces the first
        {0, 1, 0, 0, 1, 500},                         // a display that just ran out
        {1, 2, 0, -1, 0, -1},                         // not this computer's player: nothing shown here
        {0, 0, 0, -1, 0, -1},                         // nobody attacks himself
        {0, -1, 0, -1, 0, -1},  {0, 3, 0, -1, 0, -1}, // no such player
    };
    for (const Hit &h : hits) {
        SetUp();
        TPlayerRec &v = P(h.victim);
        v.LastAttacker = 1;
        v.LastAttackerTime = h.timeBefore;
        PlayerHurt(h.victim, h.attacker, h.fatal);
        if (h.time < 0) {
            EXPECT_EQ(v.LastAttackerTime, h.timeBefore) << h.victim << " by " << h.attacker;
            continue;
        }
        EXPECT_EQ(v.LastAttacker, h.shown);
        EXPECT_EQ(v.LastAttackerTime, h.time) << h.attacker << " " << h.timeBefore;
        EXPECT_EQ(v.LastAttackFatal, h.fatal);
    }
    // After a fatal hit even the same attacker's next hit restarts the display.
    SetUp();
    PlayerHurt(0, 1, 1);
    P(0).LastAttackerTime = 300;
    PlayerHurt(0, 1, 0);
    EXPECT_EQ(P(0).LastAttackerTime, 500);
    EXPECT_EQ(P(0).LastAttackFatal, 0);
}

TEST_F(PlayerStatus, TheDisplayRunsOutOnceAndRests) {
    P(0).LastAttackerTime = 5;
    FrameTicks = 4;
    TickLastAttacker();
    EXPECT_EQ(P(0).LastAttackerTime, 1);
    TickLastAttacker();
    EXPECT_EQ(P(0).LastAttackerTime, -3);
    TickLastAttacker();
    EXPECT_EQ(P(0).LastAttackerTime, -3);
    // The second view's player only in split-screen play.
    LocalPlayer2 = 1;
    P(1).LastAttackerTime = 100;
    TickLastAttacker();
    EXPECT_EQ(P(1).LastAttackerTime, 100);
    NetGame = SplitScreen = 1;
    TickLastAttacker();
    EXPECT_EQ(P(1).LastAttackerTime, 96);
}

TEST_F(PlayerStatus, ThePortraitSpinsInAndOut) {
    // Portrait frames of set 27 by hero class, centred 19 units right and below their top-left corner.
    for (int f = 0; f < 7; ++f) {
        auto frame = std::make_unique<TFrameRec>();
        frame->Left = frame->Top = 236;
        frame->Right = frame->Bottom = 275;
        frame->Texture = 3;
        FrameTable[SetGameMenuXixty][f] = std::move(frame);
    }
    BuildFixtureFont(7);
    P(1).Name = "Zora";
    auto draw = [this](int16_t time) {
        InstallGlRecorder();
        BoundTexture = -1;
        P(0).LastAttacker = 1;
        P(0).LastAttackerTime = time;
        DrawLastAttacker(0);
        float right = 0;
        for (size_t k = 1; k < Recorded.Fans.size(); ++k)
            for (const auto &v : Recorded.Fans[k].Vertices)
                right = std::max(right, v.X);
        return right;
    };
    const float nameEnd = draw(200);
    ASSERT_EQ(Recorded.Fans.size(), 5u); // the portrait and four letters
    EXPECT_FLOAT_EQ(Recorded.Fans[0].Vertices[0].X, 752 - 19);
    EXPECT_FLOAT_EQ(Recorded.Fans[0].Vertices[0].Y, 532 - 19);
    EXPECT_NEAR(nameEnd, 789, 2);
    struct Case {
        int16_t time;
        uint8_t alpha;
        int32_t spin; // degrees; the name slides right by as much
    };
    const int32_t halfFaded = static_cast<int32_t>(EaseSin(127 / 255.0f) * 720);
    const Case cases[] = {{500, 0, 720}, {475, 127, halfFaded}, {449, 255, 0}, {31, 255, 0},
                          {30, 255, 0},  {15, 127, halfFaded},  {0, 0, 720}};
    for (const Case &c : cases) {
        const float end = draw(c.time);
        ASSERT_EQ(Recorded.Fans.size(), 5u) << c.time;
        for (const TRecordedFan &fan : Recorded.Fans)
            EXPECT_EQ(fan.Vertices[0].A, c.alpha) << c.time;
        EXPECT_FLOAT_EQ(end, nameEnd + c.spin) << c.time;
        // The portrait turns about its centre.
        const TRecordedVertex &corner = Recorded.Fans[0].Vertices[0];
        EXPECT_NEAR(std::hypot(corner.X - 752, corner.Y - 532), 19 * std::sqrt(2.0), 1e-3);
    }
    // Nothing for a display that ran out or a player of another computer; a time above 500 is cut.
    InstallGlRecorder();
    P(0).LastAttackerTime = -1;
    DrawLastAttacker(0);
    P(1).LastAttackerTime = 200;
    P(1).LastAttacker = 2;
    DrawLastAttacker(1);
    EXPECT_TRUE(Recorded.Fans.empty());
    P(0).LastAttackerTime = 600;
    DrawLastAttacker(0);
    EXPECT_EQ(P(0).LastAttackerTime, 500);
}

TEST_F(PlayerStatus, SplitScreenPortraitsSitInTheirPanels) {
    auto frame = std::make_unique<TFrameRec>();
    frame->Left = frame->Top = 236;
    frame->Right = frame->Bottom = 275;
    frame->Texture = 3;
    FrameTable[SetGameMenuXixty][0] = std::move(frame);
    NetGame = SplitScreen = 1;
    LocalPlayer2 = 1;
    struct Case {
        int16_t player;
        float y;
    };
    for (const Case &c : {Case{0, 313}, Case{1, 70}}) {
        InstallGlRecorder();
        P(c.player).LastAttacker = 2;
        P(2).HeroClass = 1;
        P(c.player).LastAttackerTime = 200;
        DrawLastAttacker(c.player);
        ASSERT_FALSE(Recorded.Fans.empty());
        EXPECT_FLOAT_EQ(Recorded.Fans[0].Vertices[0].X, 99 - 19);
        EXPECT_FLOAT_EQ(Recorded.Fans[0].Vertices[0].Y, c.y - 19);
    }
}

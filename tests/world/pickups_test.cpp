/*
 * Exercises boosts from placement to pick-up: where they may lie or hide, who can take them, what
 * a take grants and when a replacement appears. Boosts live in Pickups on the ground or as flags
 * in Containers, and the quotas say how many of a kind belong in play. PickUpPickups and the Take
 * functions consume and grant, TickPickupRespawn replaces, and TickPickups animates. On a client,
 * placement and removal arrive as events instead. The state is global, so each test starts from
 * SetUp.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/random.h"
#include "data/map_data.h"
#include "tests/world/players_on_map.h"
#include "world/pickups.h"
#include "world/world_tables.h"

namespace {

// Spawn points along a row and a few containers, with the players of the map.
class PickupsTest : public PlayersOnMap {
protected:
    // Tests that loop over cases call this again for each row, so it has to reset whatever an
    // earlier row may have changed: pickups, timer, quotas, spawn points and containers.
    void SetUp() override {
        PlayersOnMap::SetUp();
        TutorialMode = 0;
        RandSeed = 77;
        PickupCount = 0;
        PickupRespawnTimer = 0;
        ManaPickupQuota = ShieldPickupQuota = SwordPickupQuota = BootsPickupQuota = VisionPickupQuota = 0;
        PickupSpawnCount = 0;
        ContainerCount = 0;
    }
    void TearDown() override {
        PlayersOnMap::TearDown();
        PickupCount = 0;
        ContainerCount = 0;
    }
    static void AddSpawns(int n) {
        // Appends after the points already there; three points lie at x = 200, 300 and 400,
        // farther apart than the pick-up reach of 20.
        for (int i = 0; i < n; ++i)
            PickupSpawns[PickupSpawnCount++] = TPickupSpawn{0, static_cast<uint16_t>(200 + 100 * i), 200};
    }
    static void AddContainers(int n) {
        for (int i = 0; i < n; ++i)
            Containers[ContainerCount++] = TContainer{};
    }
    // A pickup of a kind lying at (x, y) on a floor, fully faded in.
    static void Lay(uint8_t kind, uint16_t x, uint16_t y, uint8_t floor = 0) {
        // Writes the entry directly instead of going through SpawnPickup, so no spawn point is
        // needed and the respawn timer stays as it was.
        TPickup &p = Pickups[PickupCount++];
        p = TPickup{};
        p.Kind = kind;
        p.X = x;
        p.Y = y;
        p.Floor = floor;
        p.Fade = 255;
    }
    // Boosts of a kind in play: on the ground and hidden in containers.
    static int InPlay(uint8_t kind) {
        // Kinds and container flags are numbered differently: mana is kind 2 but flag 0, and the
        // sword is kind 0 but flag 2. The other three agree.
        static constexpr int flags[PickupKindCount] = {2, 1, 0, 3, 4};
        int n = 0;
        for (int i = 0; i < PickupCount; ++i)
            n += Pickups[i].Kind == kind;
        for (int c = 0; c < ContainerCount; ++c)
            n += Containers[c].BoostFlags[flags[kind]] != 0;
        return n;
    }
};

} // namespace

TEST_F(PickupsTest, APickupIsTakenWithinReachOnlyByAPlayerInPlayOnItsFloor) {
    struct Case {
        int32_t dx, dy;
        uint8_t floor;
        bool out, teleporting;
        bool taken;
    };
    // Reach is compared by squares, with 400 as the limit: 12 * 12 + 16 * 16 = 400 passes and 20 *
    // 20 + 1 = 401 does not. In the last row the square would wrap to -1073716224 in signed 32
    // bits and slip under the limit, so the distance needs a wider type.
    const Case cases[] = {
        {20, 0, 0, false, false, true},         // exactly 20
        {12, 16, 0, false, false, true},        // 20 along a slant
        {20, 1, 0, false, false, false},        // 20.02
        {-14, 14, 0, false, false, true},       // 19.8
        {0, 0, 1, false, false, false},         // another floor
        {0, 0, 0, true, false, false},          // out of the game
        {0, 0, 0, false, true, false},          // teleporting
        {65536, 0, 0, false, false, false},     // a square that wraps to 0 in 32 bits
        {721420448, 0, 0, false, false, false}, // far off the map
    };
    for (const Case &c : cases) {
        SetUp();
        TPlayerRec &p = AddPlayer(500 + c.dx, 500 + c.dy, c.floor);
        p.IsOut = c.out;
        p.Teleporting = c.teleporting;
        Lay(PickupKindSword, 500, 500);
        PickUpPickups();
        EXPECT_EQ(PickupCount, c.taken ? 0 : 1) << c.dx << "," << c.dy;
        EXPECT_EQ(p.SwordLevel, c.taken ? 1 : 0) << c.dx << "," << c.dy;
        EXPECT_EQ(PickupRespawnTimer, c.taken ? PickupRespawnPause : 0);
    }
}

// Boots and vision, at indices 1 and 3, lie 10 from the player. Removing both in one call closes
// the gaps, so the sword stays at 0 and the shield moves up from 2 to 1.
TEST_F(PickupsTest, EveryPickupInReachIsTakenAtOnceAndTheOthersKeepTheirOrder) {
    AddPlayer(500, 500);
    Lay(PickupKindSword, 900, 900);
    Lay(PickupKindBoots, 510, 500);
    Lay(PickupKindShield, 950, 900);
    Lay(PickupKindVision, 500, 490);
    PickUpPickups();
    ASSERT_EQ(PickupCount, 2);
    EXPECT_EQ(Pickups[0].Kind, PickupKindSword);
    EXPECT_EQ(Pickups[1].Kind, PickupKindShield);
    EXPECT_EQ(PlayerRecords[0].BootsTime, BoostTimeSteps);
    EXPECT_EQ(PlayerRecords[0].VisionTime, BoostTimeSteps);
}

TEST_F(PickupsTest, LevelsStopAtThreeAndTimesAddUpToTheirLimit) {
    struct Case {
        uint8_t kind;
        uint16_t before;
        bool client;
        uint16_t after;
        bool flight;
    };
    // Levels end at 3, even when they start at 7, and a take that cannot raise the level starts no
    // flight. Times grow by 3000: 62535 just reaches 65535, while 64000 + 3000 would pass it and
    // is held there. On a client the vision time stays at 100, yet the flight still starts.
    const Case cases[] = {
        {PickupKindSword, 0, false, 1, true},          {PickupKindSword, 2, false, 3, true},
        {PickupKindSword, 3, false, 3, false},         {PickupKindShield, 3, false, 3, false},
        {PickupKindShield, 7, false, 3, false},        {PickupKindShield, 1, true, 2, true},
        {PickupKindBoots, 0, false, 3000, true},       {PickupKindBoots, 2500, false, 5500, true},
        {PickupKindBoots, 64000, false, 65535, true}, // saturates rather than wrapping
        {PickupKindVision, 62535, false, 65535, true}, {PickupKindVision, 100, true, 100, true},
    };
    for (const Case &c : cases) {
        SetUp();
        NetGame = c.client ? 1 : 0;
        TPlayerRec &p = AddPlayer(500, 500);
        // The four counters are all 16 bits wide, so one pointer serves for setting the start
        // value and reading the result.
        uint16_t *field = c.kind == PickupKindSword    ? &p.SwordLevel
                          : c.kind == PickupKindShield ? &p.ShieldLevel
                          : c.kind == PickupKindBoots  ? &p.BootsTime
                                                       : &p.VisionTime;
        *field = c.before;
        const int flight = c.kind == PickupKindSword    ? BoostFlightSword
                           : c.kind == PickupKindShield ? BoostFlightShield
                           : c.kind == PickupKindBoots  ? BoostFlightBoots
                                                        : BoostFlightVision;
        Lay(c.kind, 505, 500);
        PickUpPickups();
        EXPECT_EQ(PickupCount, 0) << "consumed either way";
        EXPECT_EQ(*field, c.after) << int(c.kind) << " from " << c.before;
        EXPECT_EQ(p.BoostFlights[flight].Timer, c.flight ? BoostFlightSteps : 0)
            << int(c.kind) << " " << c.before;
    }
}

TEST_F(PickupsTest, AFlightStartsWhereThePlayersScreenShowsThePickup) {
    struct Case {
        int16_t viewW, viewH;
        uint8_t remote, splitHalf;
        int16_t x, y;
    };
    // The player at (500, 500) sees (100, 200)..(900, 800); the pickup lies at (505, 510), 10 high.
    const Case cases[] = {
        {800, 600, 0, 0, 405, 300},                         // this computer's 800 x 600 view port
        {400, 300, 0, 0, 410, 300},                         // a view half the size, scaled up
        {800, 600, 1, 0, 405 * 720 / 800, 300 * 534 / 600}, // another computer's single view
        {800, 600, 1, 1, 405 * 664 / 800, 300 * 384 / 600}, // another computer's split half
        {0, 0, 1, 0, 360, 267},                             // no view yet: the middle of its screen
    };
    for (const Case &c : cases) {
        SetUp();
        AddPlayer(999, 999); // this computer's player, elsewhere
        TPlayerRec &p = AddPlayer(500, 500);
        p.ViewSize[0] = c.viewW;
        p.ViewSize[1] = c.viewH;
        p.RemoteControlled = c.remote;
        p.CreateFlagA = c.splitHalf;
        // Half the view size needs a new origin to keep the player at its centre: 300 + 400 / 2 =
        // 500 and 350 + 300 / 2 = 500.
        if (c.viewW == 400) {
            p.ViewOrigin[0] = 300;
            p.ViewOrigin[1] = 350;
        }
        Lay(PickupKindShield, 505, 510);
        Pickups[0].Height = 10;
        PickUpPickups();
        EXPECT_EQ(p.BoostFlights[BoostFlightShield].X, c.x) << c.viewW << " " << int(c.remote);
        EXPECT_EQ(p.BoostFlights[BoostFlightShield].Y, c.y) << c.viewW << " " << int(c.remote);
    }
}

TEST_F(PickupsTest, QuotasFillTheGroundAndTheContainersThatCanHoldABoost) {
    AddSpawns(2);
    AddContainers(4);
    Containers[0].SuckerOwnerCount = 1; // a mana sucker keeps boosts out
    Containers[2].BoostFlags[1] = 1;    // a shield left from before: the level starts empty
    ManaPickupQuota = 2;
    SwordPickupQuota = 3;
    BootsPickupQuota = 1;
    // Six boosts have to fit on two spawn points and in three usable containers, so at least one
    // container ends up with two kinds. A container has one flag per kind, so the same kind cannot
    // be hidden there twice.
    InitPickups();
    EXPECT_EQ(Containers[0].BoostFlags[0] + Containers[0].BoostFlags[2] + Containers[0].BoostFlags[3], 0);
    // Every boost found a place: two spawn points and three containers are room enough.
    EXPECT_EQ(InPlay(PickupKindMana), 2);
    EXPECT_EQ(InPlay(PickupKindSword), 3);
    EXPECT_EQ(InPlay(PickupKindBoots), 1);
    EXPECT_EQ(InPlay(PickupKindShield) + InPlay(PickupKindVision), 0);
    for (int i = 0; i < PickupCount; ++i) {
        EXPECT_EQ(Pickups[i].Fade, 0);
        for (int j = 0; j < i; ++j)
            EXPECT_NE(Pickups[i].SpawnPoint, Pickups[j].SpawnPoint) << "one pickup per spawn point";
    }
}

TEST_F(PickupsTest, WithEverySpawnPointTakenBoostsHideInContainersWithoutSuckers) {
    AddSpawns(2);
    AddContainers(3);
    ASSERT_TRUE(SpawnPickup(PickupKindSword));
    ASSERT_TRUE(SpawnPickup(PickupKindShield));
    // Unlike mana below, a boost asked for through SpawnPickup does not fall back to a container:
    // with both spawn points taken, the call reports failure.
    EXPECT_FALSE(SpawnPickup(PickupKindBoots));
    Containers[0].SuckerOwnerCount = 2;
    Containers[2].BoostFlags[0] = 1; // mana hidden already
    // Container 1 is the one place left for mana. Repeated calls must neither stack a second one
    // there nor turn to the other two containers.
    for (int i = 0; i < 20; ++i)
        SpawnManaPickup();
    EXPECT_EQ(PickupCount, 2);
    EXPECT_EQ(Containers[0].BoostFlags[0], 0);
    EXPECT_EQ(Containers[1].BoostFlags[0], 1);
    // Nothing was taken in this test, so it was the spawn calls themselves that set the timer,
    // which SetUp had left at 0.
    EXPECT_EQ(PickupRespawnTimer, PickupRespawnPause);
}

TEST_F(PickupsTest, ATakenBoostComesBackAfterThePause) {
    AddSpawns(3);
    AddContainers(3);
    ManaPickupQuota = 2;
    InitPickups();
    ASSERT_EQ(InPlay(PickupKindMana), 2);
    // Take one: from the ground if one lies there, else from its container.
    AddPlayer(0, 0);
    if (PickupCount > 0) {
        PlayerRecords[0].X = Pickups[0].X;
        PlayerRecords[0].Y = Pickups[0].Y;
        PickUpPickups();
    } else {
        for (int c = 0; c < ContainerCount; ++c)
            if (Containers[c].BoostFlags[0]) {
                // TakeManaPickup gets a player and a point but no container, so the flag has to be
                // cleared here or the mana would still count as in play.
                Containers[c].BoostFlags[0] = 0;
                TakeManaPickup(0, 0, 0);
                break;
            }
    }
    ASSERT_EQ(InPlay(PickupKindMana), 1);
    // Runs one step short of the pause, so the single call after the next check is the one that
    // brings the mana back.
    for (int t = 1; t < PickupRespawnPause; ++t)
        TickPickupRespawn();
    EXPECT_EQ(InPlay(PickupKindMana), 1) << "not before the pause is over";
    TickPickupRespawn();
    EXPECT_EQ(InPlay(PickupKindMana), 2);
    for (int t = 0; t < 3 * PickupRespawnPause; ++t)
        TickPickupRespawn();
    EXPECT_EQ(InPlay(PickupKindMana), 2) << "never beyond the quota";
}

TEST_F(PickupsTest, LongRunsNeitherWrapTheRespawnPauseNorTheBoostTimes) {
    AddSpawns(2);
    AddContainers(2);
    // One call now stands for 100 steps, so 400 calls cover 40000. The quotas are still 0, which
    // means no spawn can restart the timer on the way.
    FrameTicks = 100;
    // 40000 steps without a take: the pause rests at 0 instead of wrapping to a long wait.
    for (int t = 0; t < 400; ++t)
        TickPickupRespawn();
    EXPECT_EQ(PickupRespawnTimer, 0);
    VisionPickupQuota = 1;
    TickPickupRespawn();
    EXPECT_EQ(InPlay(PickupKindVision), 1) << "a missing boost is replaced at once";
    // Boots taken again and again never wrap to a short run.
    TPlayerRec &p = AddPlayer(10, 10);
    // Thirty takes of 3000 steps add up to 90000, well past what 16 bits hold, so the time has to
    // stay at 65535.
    for (int i = 0; i < 30; ++i)
        TakeBootsPickup(0, 0, 0);
    EXPECT_EQ(p.BootsTime, 65535);
}

TEST_F(PickupsTest, TheTutorialAndClientsPlaceNothing) {
    for (int mode = 0; mode < 2; ++mode) {
        SetUp();
        AddSpawns(4);
        AddContainers(2);
        // This old shield flag has to be gone afterwards in both modes: InitPickups empties the
        // containers even where it places nothing.
        Containers[1].BoostFlags[1] = 1;
        ManaPickupQuota = SwordPickupQuota = 2;
        (mode == 0 ? TutorialMode : NetGame) = 1;
        InitPickups();
        if (mode == 0)
            TickPickupRespawn();
        EXPECT_EQ(PickupCount, 0) << mode;
        EXPECT_EQ(InPlay(PickupKindMana) + InPlay(PickupKindSword) + InPlay(PickupKindShield), 0) << mode;
    }
}

TEST_F(PickupsTest, PickupsFadeInOverSixtyFourStepsWhileTheyBob) {
    Lay(PickupKindBoots, 100, 100);
    Pickups[0].Fade = 0;
    Pickups[0].Phase = 45;
    // Fade grows by 4 a step: 63 steps give 252, and the 64th would give 256 and is held at 255.
    // Phase repeats every 50 steps, so 45 + 63 = 108 becomes 8.
    for (int t = 0; t < 63; ++t)
        TickPickups();
    EXPECT_EQ(Pickups[0].Fade, 252);
    EXPECT_EQ(Pickups[0].Phase, (45 + 63) % 50);
    TickPickups();
    EXPECT_EQ(Pickups[0].Fade, 255);
    FrameTicks = 7;
    TickPickups();
    EXPECT_EQ(Pickups[0].Fade, 255);
    EXPECT_EQ(Pickups[0].Phase, (45 + 64 + 7) % 50);
}

TEST_F(PickupsTest, OnlyTheLocalPlayersFlightsRunOut) {
    TPlayerRec &mine = AddPlayer(0, 0);
    TPlayerRec &other = AddPlayer(0, 0);
    TakeSwordPickup(0, 10, 10);
    TakeVisionPickup(1, 10, 10);
    FrameTicks = 3;
    // Thirteen calls of 3 steps take 39 from the flight's 40 and leave 1. The next call would go
    // to -2, so the timer has to stop at 0. Player 1 is not local, so that flight keeps its full
    // 40 steps.
    for (int t = 0; t < 13; ++t)
        TickPickups();
    EXPECT_EQ(mine.BoostFlights[BoostFlightSword].Timer, 1);
    TickPickups();
    EXPECT_EQ(mine.BoostFlights[BoostFlightSword].Timer, 0) << "never below 0";
    EXPECT_EQ(other.BoostFlights[BoostFlightVision].Timer, BoostFlightSteps);
    // In split-screen play both local players' flights run; the second half starts 180 further right.
    NetGame = SplitScreen = 1;
    LocalPlayer2 = 1;
    // Player 0's flight is the shifted one here: 10 + 180 = 190. The single tick that follows now
    // counts for player 1 as well and takes 3 steps off the vision flight.
    TakeShieldPickup(0, 10, 10);
    EXPECT_EQ(mine.BoostFlights[BoostFlightShield].X, 190);
    TickPickups();
    EXPECT_EQ(other.BoostFlights[BoostFlightVision].Timer, BoostFlightSteps - 3);
}

TEST_F(PickupsTest, ClientsMirrorTheHostsPickupsFromCheckedEvents) {
    NetGame = 1;
    auto event = [](uint8_t kind, uint16_t x, uint16_t y, uint8_t floor) {
        uint8_t e[PickupEventSize];
        PackPickupEvent(kind, x, y, floor, e);
        return std::vector<uint8_t>(e, e + PickupEventSize);
    };
    SpawnPickupNet(event(PickupKindVision, 700, 300, 1));
    ASSERT_EQ(PickupCount, 1);
    EXPECT_EQ(Pickups[0].Kind, PickupKindVision);
    EXPECT_EQ(Pickups[0].X, 700);
    EXPECT_EQ(Pickups[0].Y, 300);
    EXPECT_EQ(Pickups[0].Floor, 1);
    EXPECT_EQ(Pickups[0].Fade, 0);
    struct Case {
        std::vector<uint8_t> bytes;
        const char *what;
    };
    // Each refused event has to leave the count at 1. Floor 1 was accepted above, so floor 2 is
    // the first one this map lacks.
    std::vector<uint8_t> shortEvent = event(PickupKindMana, 10, 10, 0);
    shortEvent.pop_back();
    const Case refused[] = {
        {event(5, 10, 10, 0), "a kind past vision"},
        {event(PickupKindMana, 10, 10, 2), "a floor the map does not have"},
        {shortEvent, "a short event"},
        {{0x20, 0x00, 0x00, 0x00}, "a point off the map"},
    };
    for (const Case &c : refused) {
        SpawnPickupNet(c.bytes);
        EXPECT_EQ(PickupCount, 1) << c.what;
    }
    // Removal matches kind, point and floor; anything else leaves the pickups alone.
    SpawnPickupNet(event(PickupKindMana, 800, 300, 1));
    // The first removal has the wrong kind for the point and the second the wrong floor, so both
    // pickups stay. The exact match then takes the vision and leaves the mana at x = 800.
    RemovePickupNet(event(PickupKindMana, 700, 300, 1));
    RemovePickupNet(event(PickupKindVision, 700, 300, 0));
    EXPECT_EQ(PickupCount, 2);
    RemovePickupNet(event(PickupKindVision, 700, 300, 1));
    ASSERT_EQ(PickupCount, 1);
    EXPECT_EQ(Pickups[0].X, 800);
    // A client never holds more than the host can.
    for (int i = 0; i < 150; ++i)
        SpawnPickupNet(event(PickupKindSword, static_cast<uint16_t>(i), 5, 0));
    EXPECT_EQ(PickupCount, PickupLimit);
}

TEST_F(PickupsTest, AClientsTakeRaisesLevelsButLeavesTheHostsWork) {
    NetGame = 1;
    TPlayerRec &p = AddPlayer(0, 0);
    p.Mana = 10;
    // A client applies the sword level itself and starts the flights, but leaves boots time and
    // mana alone; granting them here as well would count them twice once the host's values arrive.
    TakeSwordPickup(0, 5, 6);
    TakeManaPickup(0, 5, 6);
    TakeBootsPickup(0, 5, 6);
    EXPECT_EQ(p.SwordLevel, 1);
    EXPECT_EQ(p.BootsTime, 0) << "the host sends the time with the player";
    EXPECT_FLOAT_EQ(p.ManaFlowAmount, 0) << "the host grants the mana";
    EXPECT_EQ(p.BoostFlights[BoostFlightMana].Timer, BoostFlightSteps);
    EXPECT_EQ(p.BoostFlights[BoostFlightMana].X, 5);
    EXPECT_EQ(p.BoostFlights[BoostFlightMana].Y, 6);
    NetGame = 0;
    TakeManaPickup(0, 5, 6);
    // Offline the same call grants 25 mana, delayed by 40 steps, which is also the length of the
    // flight.
    EXPECT_FLOAT_EQ(p.ManaFlowAmount, 25.0f);
    EXPECT_EQ(p.ManaFlowDelay, 40);
}

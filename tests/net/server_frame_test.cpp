// A client's server frame: the bytes the host writes for the client's own players, the players and
// objects it sees, the results and the pause; bundles; and the client applying what the host wrote.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "core/debug_form.h"
#include "core/fights.h"
#include "core/input.h"
#include "core/session_events.h"
#include "creatures/beast_net.h"
#include "creatures/beasts.h"
#include "data/map_data.h"
#include "net/client_frame.h"
#include "net/event_queues.h"
#include "net/frame_layout.h"
#include "net/frame_sections.h"
#include "net/server_frame.h"
#include "tests/net/net_state.h"
#include "tests/net/session_fixture.h"
#include "tests/support/game_state_test.h"
#include "tests/support/map_fixture.h"
#include "world/emitters.h"
#include "world/level_effects.h"
#include "world/map_objects.h"
#include "world/pickups.h"
#include "world/player_status.h"
#include "world/traps.h"

namespace {

using Bytes = std::vector<uint8_t>;

// (100, 300), (500, 600) and (520, 620) as packed positions.
#define AT_100_300 0x90, 0x12, 0x58
// These macros expand to three comma-separated bytes without braces, so a position can sit in the
// middle of a braced Bytes list. A position therefore adds three bytes to an expected entry, such
// as the 20 bytes of the short own-player entry below.
#define AT_500_600 0x20, 0x33, 0x84
#define AT_520_620 0x34, 0x33, 0x98

// Plays both ends of the connection in one process: SetUp lays out a host with one connected
// client, Build writes that client's frame and ApplyAsClient reads it back. Host and client share
// the same globals, so a value still standing in PlayerRecords proves nothing by itself; a test
// has to overwrite it between building and applying to show that the frame carried it. Client 0
// plays player 1, whose view covers x 100 to 900 and y 300 to 900 on floor 1.
struct ServerFrame : public GameStateTest {
    // Also called by hand between the cases of WhatTheHostQueuesReachesTheClient, so it has to
    // work on a state that an earlier case has already used, not just on a fresh fixture.
    void SetUp() override {
        // The old map goes first. With the assignment alone, the new MapFixture would be
        // constructed while the old one still lived, and the old one's destructor would run after
        // the new one had set itself up.
        map_.reset();
        map_ = std::make_unique<MapFixture>(2, 40, 40);
        ResetNetPlayState(true, 0);
        Beasts.clear();
        FrameEvents.clear();
        std::fill(std::begin(EventSerials), std::end(EventSerials), 0);
        // The first frame built after this carries number 1, which has to count as later than the
        // client's last number.
        LastFrameSequence = 0;
        Form2 = TForm2{};
        // 1000 is 0x3E8, which the expected own-player entries show as the bytes 0xE8, 0x03, 0x00.
        GameTime = 1000;
        FrameTicks = 1;
        LevelOver = 0;
        // Player 0 is the host's; player 1 (at (500, 600) on floor 1) is client 0's.
        AddPlayer(3000, 3000, 0);
        TPlayerRec &p = AddPlayer(500, 600, 1);
        p.ViewOrigin[0] = 100;
        p.ViewOrigin[1] = 300;
        p.ZoomFraction = 0.25f;
        p.Mana = 50;
        p.AnimFrame = 300;
        p.FacingAngle = 450; // 90 once normalised
        NetClientCount = 1;
        NetClients[0].Connected = 1;
        NetClients[0].FirstPlayer = 1;
    }
    // Gives the player a view of 800 by 600 centred on its position; for (500, 600) the origin is
    // (100, 300), the same one SetUp writes out for player 1. Tests keep the returned reference
    // while they add more players, so they depend on the records staying where they are.
    TPlayerRec &AddPlayer(int32_t x, int32_t y, uint8_t floor) {
        TPlayerRec &p = map_->AddTestPlayer(x, y, floor);
        p.ViewOrigin[0] = static_cast<int16_t>(x - 400);
        p.ViewOrigin[1] = static_cast<int16_t>(y - 300);
        p.ViewSize[0] = 800;
        p.ViewSize[1] = 600;
        p.HeroClass = 6;
        return p;
    }
    // A door on floor 1 in the client's view, 12 steps open.
    int32_t AddDoor() {
        // The corners lie inside the client's view, so the door takes part in the frame. The step
        // of 12 is what the door tests look for, both as the byte sent and as the client's result.
        const int32_t door = map_->AddDoor(1, {400, 500, 460, 520});
        const int16_t box[4] = {400, 500, 460, 520};
        std::copy(box, box + 4, Doors[door].Box);
        Doors[door].OpenStep = 12;
        return door;
    }
    // Writes one frame for client 0 and reports through Guaranteed whether it has to be sent
    // reliably. Building is not free of side effects: it uses up one number of the client's count
    // for each of the client's own players, so two calls in a row give two different frames.
    static Bytes Build(bool &Guaranteed, bool LevelStart = false) {
        BuildServerFrame(0, LevelStart, Guaranteed);
        // The span does not own its bytes, so they are copied out. Tests hold several frames at
        // once and apply them later, in an order of their own.
        const std::span<const uint8_t> f = BuiltFrame();
        return Bytes(f.begin(), f.end());
    }
    static Bytes Build() {
        bool guaranteed = false;
        return Build(guaranteed);
    }
    // The frame applied on this computer as client 0's (its first player is player 1).
    static void ApplyAsClient(const Bytes &Frame, int16_t Second = -1) {
        // The switch to the client's side is not undone here. A test that needs the host's role
        // again has to set IsServer itself, as the results test does at the start of each case.
        IsServer = 0;
        LocalPlayer1 = 1;
        LocalPlayer2 = Second;
        // Cleared first, so that a nonzero value afterwards means this very frame was applied and
        // not an earlier one.
        ServerFrameReady = 0;
        // The host's counts of its serials are not the client's last serials.
        std::fill(std::begin(EventSerials), std::end(EventSerials), 0);
        ApplyServerFrame(Frame);
    }
    std::unique_ptr<MapFixture> map_;
};

// A player in the level takes the 20-byte short entry and a player out of it the 27-byte long one.
// The first part compares the frame byte for byte: message type, one entry, end tag. The second
// shows that both players of a client draw from one count: the first frame used 1, so the second
// one holds 2 and 3.
TEST_F(ServerFrame, OwnPlayersTakeTheShortOrTheLongEntryWithConsecutiveNumbers) {
    // After the tag come the frame number in four bytes, low byte first, then GameTime in three,
    // then the floor. AnimFrame 300 appears near the end as 0x2C, 0x01. In the long entry the
    // floor byte turns from 1 into 129, as 128 is added for a player who is out.
    const Bytes shortEntry{TagOwnShort, 1,          0,   0,   0,          0xE8, 0x03, 0x00,
                           1,           AT_100_300, 127, 127, AT_500_600, 0x2C, 0x01, 63};
    Bytes expected{MsgServerFrame};
    expected.insert(expected.end(), shortEntry.begin(), shortEntry.end());
    expected.push_back(TagFrameEnd);
    EXPECT_EQ(Build(), expected);
    // Building writes the normalised angle back into the host's own record: the 450 set up before
    // has become 90.
    EXPECT_FLOAT_EQ(PlayerRecords[1].FacingAngle, 90);

    // Out of the level: the long form; a second player follows with the next number.
    PlayerRecords[1].IsOut = 1;
    // Being out of the level is combined with running boots and a teleport owner, so that the
    // fields found in the long entry alone are not just zeros.
    PlayerRecords[1].BootsTime = 10;
    PlayerRecords[1].TeleportOwner = 1;
    AddPlayer(700, 700, 1);
    NetClients[0].TwoPlayers = 1;
    NetClients[0].SecondPlayer = 2;
    const Bytes frame = Build();
    const Bytes longEntry{TagOwnLong, 2,          0,    0,    0,  0xE8, 0x03, 0x00, 129, AT_100_300, 255, 127,
                          127,        AT_500_600, 0x2C, 0x01, 63, 0,    0,    0,    1,   255,        1};
    // One byte of message type, 27 of long entry and 20 of short entry make 48 at the least. The
    // check stops the test before the indexing below could run past the end.
    ASSERT_GE(frame.size(), 1 + longEntry.size() + 20);
    EXPECT_EQ(Bytes(frame.begin() + 1, frame.begin() + 1 + static_cast<long>(longEntry.size())), longEntry);
    // The second player's entry starts directly behind the first, with no count or separator
    // between them: its tag is at 1 + 27 and its number at the byte after that.
    EXPECT_EQ(frame[1 + longEntry.size()], TagOwnShort);
    EXPECT_EQ(frame[2 + longEntry.size()], 3);
}

// Three other players cover the choice: one inside the view, one on the same floor but far away,
// and one dying on another floor. Player 0 stands at (3000, 3000) on floor 0 and must not turn up
// either, which the count of three sections confirms.
TEST_F(ServerFrame, OtherPlayersInSightOnly) {
    TPlayerRec &near = AddPlayer(520, 620, 1); // player 2
    near.AnimFrame = 17;
    near.HeroClass = 2;
    near.SpecialActive = 1;
    TPlayerRec &far = AddPlayer(2500, 2500, 1); // player 3: out of sight
    far.Teleporting = 1;
    TPlayerRec &dying = AddPlayer(3000, 100, 0); // player 4: dying is seen from anywhere
    dying.Dying = 1;
    dying.DeathTimer = 0;
    dying.IsOut = 1;
    const Bytes frame = Build();
    std::vector<TFrameSection> sections;
    ASSERT_TRUE(ReadFrameSections(frame, PlayerCount, sections));
    // The first section is the client's own entry; the dying player and the one in sight follow in
    // a section each. Player 3 is missing although it is teleporting, so that state does not make
    // a player visible from afar.
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[1].Tag, TagPlayersSpecial);
    EXPECT_EQ(Bytes(sections[1].Bytes.begin(), sections[1].Bytes.end()),
              (Bytes{4, 0xE4, 0xC1, 0x90, 1, 0, 0, 0, 0, 1, 255, 0}));
    EXPECT_EQ(sections[2].Tag, TagPlayersPlain);
    EXPECT_EQ(Bytes(sections[2].Bytes.begin(), sections[2].Bytes.end()), (Bytes{2, AT_520_620, 17, 0x80}));

    // The position stays inside the view rectangle and the floor alone changes, which is enough to
    // hide the player. Player 4 loses its exception as soon as it is no longer dying, even though
    // it is still out of the level.
    near.Floor = 0;
    dying.Dying = 0;
    const Bytes alone = Build();
    ASSERT_TRUE(ReadFrameSections(alone, PlayerCount, sections));
    EXPECT_EQ(sections.size(), 1u) << "nobody in sight: no player sections";
}

// The bytes hold no index of a trap or emitter, just the states of those in view in table order.
// Trap phases take a byte each: 12 goes out as 12, while phase 0 of a cycle of 80 goes out as 79.
TEST_F(ServerFrame, CullingClientGetsTrapsAndEmittersInViewAsNibbles) {
    NetClients[0].CullByDistance = 1;
    TrapCount = 2;
    Traps[0] = TTrap{};
    Traps[0].Floor = 1;
    Traps[0].Cycle = 80;
    Traps[0].FrameRect[0] = 400, Traps[0].FrameRect[1] = 500, Traps[0].FrameRect[2] = 450,
    Traps[0].FrameRect[3] = 550;
    Traps[1] = Traps[0];
    Traps[1].Phase = 12;
    EmitterCount = 4;
    // The burn times fit sixteenths of BurnLength, rounded down: 0 gives 0, 19 * 16 / 40 gives 7
    // and 39 * 16 / 40 gives 15, the largest value of a nibble. The fourth emitter would be in
    // view but for its floor.
    const int16_t burns[4] = {0, 19, 39, 5};
    for (int i = 0; i < 4; ++i) {
        Emitters[i] = TEmitter{};
        Emitters[i].Floor = i == 3 ? 0 : 1; // the last one on another floor
        Emitters[i].BurnLength = 40;
        Emitters[i].BurnTime = burns[i];
        Emitters[i].CoverRect[0] = 200, Emitters[i].CoverRect[1] = 400, Emitters[i].CoverRect[2] = 260,
        Emitters[i].CoverRect[3] = 480;
    }
    const Bytes frame = Build();
    std::vector<TFrameSection> sections;
    ASSERT_TRUE(ReadFrameSections(frame, PlayerCount, sections));
    // The culling client's corpse section follows, empty.
    ASSERT_EQ(sections.size(), 4u);
    EXPECT_EQ(sections[1].Tag, TagTraps);
    EXPECT_EQ(Bytes(sections[1].Bytes.begin(), sections[1].Bytes.end()), (Bytes{79, 12}));
    EXPECT_EQ(sections[2].Tag, TagEmitters);
    // Count is the number of emitters, not of bytes. Two share a byte with the first in the low
    // nibble, so 0 and 7 make 0x70, and 15 stands alone in 0x0F with the high nibble left at zero.
    EXPECT_EQ(sections[2].Count, 3);
    EXPECT_EQ(Bytes(sections[2].Bytes.begin(), sections[2].Bytes.end()), (Bytes{0x70, 0x0F}));
    // The tables are globals; with the counts back at zero the traps and emitters set up here stay
    // out of later frames.
    TrapCount = 0;
    EmitterCount = 0;
}

// The level-over section holds the whole event list, so its size depends on the game played and
// not on the message buffer. 2000 events of 8 bytes take 16000 bytes, and the frame still has to
// come out complete, readable and marked as guaranteed.
TEST_F(ServerFrame, LevelOverFrameHasABufferOfItsOwnSize) {
    LevelOver = 1;
    Paused = 1;
    AddPlayer(700, 700, 1);
    NetClients[0].TwoPlayers = 1;
    NetClients[0].SecondPlayer = 2;
    PlayerRecords[2].LevelWinner = 1;
    PlayerRecords[2].Kills = 3;
    // More events than the message buffer holds.
    for (int i = 0; i < 2000; ++i)
        FrameEvents.push_back({1, GameEventItemTaken, 7, 0, i});
    bool guaranteed = false;
    const Bytes frame = Build(guaranteed);
    EXPECT_TRUE(guaranteed);
    EXPECT_GT(frame.size(), static_cast<size_t>(MsgBufferSize));
    std::vector<TFrameSection> sections;
    ASSERT_TRUE(ReadFrameSections(frame, PlayerCount, sections));
    ASSERT_GE(sections.size(), 2u);
    // The results are the last section but one because the pause tag comes after them.
    const TFrameSection &over = sections[sections.size() - 2];
    ASSERT_EQ(over.Tag, TagLevelOver);
    EXPECT_EQ(over.Bytes[0], 2) << "the client's second player won";
    EXPECT_EQ(over.Bytes[1] | (over.Bytes[2] << 8), 2000);
    // Three bytes lead: the winner among the client's own players, then the event count, low byte
    // first. The events follow, so the players' counts begin at 3 + 16000 = 16003. They take 10
    // bytes a player, which puts player 2 at offset 20 and, after three players, the winner's
    // index at offset 30.
    const size_t players = 3 + 8 * 2000;
    EXPECT_EQ(over.Bytes[players + 20 + 2], 3) << "player 2's kills";
    EXPECT_EQ(over.Bytes[players + 30], 2) << "the winner's index";
    EXPECT_EQ(sections.back().Tag, TagPaused);

    // The client takes the results over.
    FrameEvents.clear();
    PlayerRecords[2].Kills = 0;
    ApplyAsClient(frame, 2);
    EXPECT_EQ(FrameEvents.size(), 2000u);
    EXPECT_EQ(PlayerRecords[2].Kills, 3);
    EXPECT_TRUE(PlayerRecords[2].LevelWinner);
    EXPECT_TRUE(PauseRequested);
}

// The results tell the clients the host's next map and how far the series has come, and which players
// are of the host's computer (ready) and of a client's; a client shows what the host sent.
TEST_F(ServerFrame, TheResultsCarryTheSeriesToTheClient) {
    const char *maps[] = {"map01_02.mpk", "map02_04.mpk", "map03_01.mpk"};
    PlayList.Count = 3;
    for (int i = 0; i < 3; ++i)
        PlayList.Entries[i] = TPlayListEntry{std::string("Map ") + char('A' + i), maps[i], 1, 0, 0};
    PlayList.TotalGames = 3;
    NetClients[0].DpId = 5;
    LobbySlotCount = 2;
    struct Case {
        int16_t Played;
        std::string Next;
        uint8_t Left;
    };
    // With one game played the next map is entry 1 and two games remain. After the third game
    // there is no next entry, so the name is empty and nothing remains.
    const Case cases[] = {{1, "map02_04.mpk", 2}, {2, "map03_01.mpk", 1}, {3, "", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Played);
        LevelOver = 1;
        // Applying the frame at the end of the previous case left this computer in the client's
        // role.
        IsServer = 1;
        PlayList.GamesPlayed = c.Played;
        const Bytes frame = Build();
        // The client's own view of the series before the results.
        PlayList.ServerMapName = "old.mpk";
        // Host and client use the same PlayList here, so the fields the frame should bring are
        // first set to wrong values. Without that, the host's own numbers would satisfy the
        // checks. The lobby slots get the same treatment, with a Ready of 7 that neither side
        // sends.
        PlayList.GamesPlayed = PlayList.TotalGames = 0;
        PlayList.GamesRemaining = 9;
        for (int i = 0; i < 2; ++i)
            LobbySlots[i].Ready = 7, LobbySlots[i].Connected = 0;
        ApplyAsClient(frame);
        EXPECT_EQ(PlayList.ServerMapName, c.Next);
        EXPECT_EQ(CurrentPlayListMap(), c.Next);
        EXPECT_EQ(PlayList.GamesRemaining, c.Left);
        EXPECT_EQ(PlayList.GamesPlayed, c.Played);
        EXPECT_EQ(PlayList.TotalGames, 3);
        EXPECT_EQ(LobbySlots[0].Ready, 1) << "the host's player";
        EXPECT_EQ(LobbySlots[1].Ready, 0) << "the client's player";
        EXPECT_EQ(LobbySlots[0].Connected, 1);
        EXPECT_EQ(LobbySlots[1].Connected, 1);
        // A failed EXPECT does not end the test. Setting the total again lets the next case build
        // from a right one even if this frame was not applied.
        PlayList.TotalGames = 3;
    }
    PlayList.Count = 0;
    PlayList.GamesPlayed = PlayList.TotalGames = 0;
}

// An ordinary frame of play may be lost, since the next one replaces it. The frames that pause the
// game or start a level are marked as guaranteed.
TEST_F(ServerFrame, PausedAndLevelStartFramesAreGuaranteed) {
    bool guaranteed = false;
    Build(guaranteed);
    EXPECT_FALSE(guaranteed);
    Paused = 1;
    EXPECT_EQ(Build(guaranteed).back(), TagFrameEnd);
    EXPECT_TRUE(guaranteed);
    Paused = 0;
    const Bytes start = Build(guaranteed, true);
    EXPECT_TRUE(guaranteed);
    // The level start is a bare tag without bytes of its own, so it is found directly before the
    // end tag.
    EXPECT_EQ(start[start.size() - 2], TagLevelStart);
}

// A client whose send queue is behind gets fewer frames, but never misses the one that begins a pause:
// nothing sends it again, and the client would take the host's silence that follows for a lost host.
TEST_F(ServerFrame, TheFrameThatBeginsAPauseGoesOutWhateverTheClientsQueueHolds) {
    // Unlike the other tests of this fixture, this one runs a real session over loopback, with the
    // host in the global NetObject and the client in a TSessionPeer of its own.
    CreateNetwork();
    NetObject->Options = TestSessionOptions();
    // Every frame sent counts in the queue for longer than the test lasts.
    NetObject->Options.SendIntervalMs = 3600000;
    NetObject->HostSession("Cellar", "Host", 0, true);
    ASSERT_EQ(NetObject->State, 1);
    TSessionPeer client(TestSessionOptions());
    client.Net.StartSessionSearch("127.0.0.1", NetObject->HostPort());
    // Returns false on purpose: in "hostTick() || condition" the host takes in its messages on
    // each round of the pump, and the condition still decides when the wait ends.
    const auto hostTick = [] {
        NetObject->ReceiveNetMessages(NetObject->NetMessageCount());
        return false;
    };
    ASSERT_TRUE(PumpUntil([&] { return hostTick() || client.Net.SessionCount() == 1; }, {&client}));
    client.Net.JoinSession(0, "Cy");
    ASSERT_TRUE(client.Net.Joined);
    // Ties the client slot filled in by SetUp to the peer that really joined, so that
    // ServerSendFrames addresses it.
    NetClients[0].DpId = client.Net.LocalPlayerId;
    // Counts the server frames the client has received, either those of a pause or the others. The
    // pause tag has no bytes of its own and is looked for directly before the end tag; the size
    // check keeps that index inside the message.
    const auto frames = [&](bool paused) {
        int n = 0;
        for (const Bytes &m : client.DataFrom(DpIdServer))
            n += m.size() > 2 && m[0] == MsgServerFrame && (m[m.size() - 2] == TagPaused) == paused ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(ServerSendFrames(false));
    ASSERT_TRUE(PumpUntil([&] { return hostTick() || frames(false) == 1; }, {&client}));
    // The first frame still fills the queue, so this one is held back. The next call differs only
    // in Paused and must get through all the same.
    ServerSendFrames(false);
    Paused = 1;
    ServerSendFrames(false);
    EXPECT_TRUE(PumpUntil([&] { return hostTick() || frames(true) == 1; }, {&client}, 5000));
    // Checked after the pause frame has arrived. The count of one is the first frame of play,
    // already seen before the second was attempted.
    EXPECT_EQ(frames(false), 1) << "the queue is behind: a frame of play waits";
    Paused = 0;
    FreeNetwork();
}

// A bundle is its own message type, two above the plain frame, and puts a size in two bytes, low
// byte first, before each frame. The two frames differ by their numbers, so comparing them with
// the inbox also checks that their order is kept.
TEST_F(ServerFrame, BundleCarriesItsFramesToTheClientInbox) {
    tServer_Connection &c = NetClients[0];
    const Bytes a = Build(), b = Build();
    ASSERT_TRUE(AddToBundle(c, a));
    ASSERT_TRUE(AddToBundle(c, b));
    const Bytes bundle = NetBundle(c);
    ASSERT_EQ(bundle[0], MsgServerFrame + 2);
    EXPECT_EQ(bundle[1] | (bundle[2] << 8), static_cast<int>(a.size()));
    IsServer = 0;
    UnpackNetBundle(bundle.data(), static_cast<int32_t>(bundle.size()));
    ASSERT_EQ(ClientInboxCount, 2);
    EXPECT_EQ(ClientInbox[0], a);
    EXPECT_EQ(ClientInbox[1], b);
    // 40000 would still fit two unsigned bytes, but the limit is that of a signed 16-bit size.
    // AddToBundle reports the refusal by returning false.
    Bytes big(40000, 0);
    EXPECT_FALSE(AddToBundle(c, big)) << "sizes above 32767 do not fit a bundle";
    ClearClientInbox();
}

TEST_F(ServerFrame, ClientTakesItsOwnAndTheOtherPlayersFromTheFrame) {
    TPlayerRec &other = AddPlayer(520, 620, 1);
    other.AnimFrame = 40;
    PlayerRecords[1].BootsTime = 5;
    const Bytes frame = Build();
    // What the client had before.
    PlayerRecords[1].X = PlayerRecords[1].Y = 0;
    PlayerRecords[1].Mana = 0;
    PlayerRecords[1].ViewOrigin[0] = 0;
    other.X = other.Y = 0;
    other.AnimFrame = 0;
    ApplyAsClient(frame);
    const TPlayerRec &p = PlayerRecords[1];
    EXPECT_EQ(p.X, 500);
    EXPECT_EQ(p.Y, 600);
    EXPECT_EQ(p.Floor, 1);
    EXPECT_EQ(p.ViewOrigin[0], 100);
    EXPECT_EQ(p.ViewOrigin[1], 300);
    // Mana, zoom and facing travel in coarser steps than the records keep, so they come back close
    // to the host's value and are compared with a tolerance. Positions, view origin and animation
    // frame return exactly.
    EXPECT_NEAR(p.Mana, 50, 0.5);
    EXPECT_NEAR(p.ZoomFraction, 0.25, 0.002);
    EXPECT_NEAR(p.FacingAngle, 90, 1.5);
    EXPECT_EQ(p.AnimFrame, 300);
    // The host's value of 5 does not arrive: the client gets 3000 instead, so it must not read the
    // host's remaining time from this field.
    EXPECT_EQ(p.BootsTime, 3000);
    EXPECT_EQ(GameTime, 1000);
    EXPECT_EQ(LastFrameSequence, 1);
    EXPECT_EQ(other.X, 520);
    EXPECT_EQ(other.Y, 620);
    EXPECT_EQ(other.AnimFrame, 40);
    EXPECT_TRUE(other.FromServer);
    EXPECT_TRUE(ServerFrameReady);
}

TEST_F(ServerFrame, OlderFrameChangesNothing) {
    const Bytes older = Build();
    const Bytes newer = Build();
    ApplyAsClient(newer);
    ASSERT_EQ(LastFrameSequence, 2);
    // A marker no frame carries. If the older frame were applied, it would put the player back at
    // 500.
    PlayerRecords[1].X = 7;
    ApplyAsClient(older);
    EXPECT_EQ(PlayerRecords[1].X, 7);
    EXPECT_FALSE(ServerFrameReady);
    // Numbers 10 and 11 after 2: seven frames lost.
    NetClients[0].FrameSequence = 9;
    // With two own players the next frame takes the numbers 10 and 11, and the client's count ends
    // on the later one. After 2, the numbers 3 to 9 are missing, which makes seven.
    AddPlayer(700, 700, 1);
    NetClients[0].TwoPlayers = 1;
    NetClients[0].SecondPlayer = 2;
    MaxDroppedFrames = 0;
    ApplyAsClient(Build(), 2);
    EXPECT_EQ(LastFrameSequence, 11);
    EXPECT_GE(MaxDroppedFrames, 7);
}

// Own-player entry numbers within 100 of the last one applied follow it; a frame numbered further off,
// either way, is dropped, and so is the next one that goes on from it: only the third frame of such a run
// moves the count there (the host's count really moved on while frames were lost, or the client had been
// moved off it). So two frames renumbered far off, ahead or behind, cost those frames alone, and a client
// moved off the host's count comes back to it three frames later.
TEST_F(ServerFrame, FramesNumberedFarOffCostThoseFramesAlone) {
    struct Case {
        const char *Name;
        std::vector<uint32_t> Numbers; // frames in arrival order after a last number of 370
        std::vector<bool> Applied;
        uint32_t Last;
    };
    // From 370 the window reaches forward to 470 and back to 270. It moves with the count: once
    // 470 is applied, 571 is 101 ahead and therefore dropped. In the case that comes back from far
    // ahead, 1000373 is the third of its run and moves the count there; 374 and 375 then start a
    // new run, and 376 as its third member brings the count back.
    const Case cases[] = {
        {"one far ahead", {1000370, 371, 372}, {false, true, true}, 372},
        {"two far ahead in a row", {1000371, 1000372, 373, 374}, {false, false, true, true}, 374},
        {"the window's forward edge", {470, 571}, {true, false}, 470},
        {"just past it", {471, 371}, {false, true}, 371},
        {"late, within the window", {369, 270}, {false, false}, 370},
        {"the host's count moved on", {5000, 5001, 5003, 5004}, {false, false, true, true}, 5004},
        // A run goes on only with a later number, and at most 100 later.
        {"the same far frame three times", {5000, 5000, 5000}, {false, false, false}, 370},
        {"a run that steps the whole window", {5000, 5100, 5200}, {false, false, true}, 5200},
        {"a run that steps past the window", {5000, 5101, 5202}, {false, false, false}, 370},
        {"two strays apart", {5000, 371, 5001, 372}, {false, true, false, true}, 372},
        {"a stray behind, then the count goes on", {100, 371}, {false, true}, 371},
        // Late frames never move the count back, even two that follow each other.
        {"two strays behind in a row", {200, 201, 371}, {false, false, true}, 371},
        // Moved far ahead by three frames, the client comes back with the host's next three.
        {"back from a run far ahead",
         {1000371, 1000372, 1000373, 374, 375, 376, 377},
         {false, false, true, false, false, true, true},
         377},
        // The backward edge: 100 behind is late and leaves the strays ahead standing, 101 behind is a
        // stray of its own and takes their place.
        {"the window's backward edge", {5000, 270, 5001, 5002}, {false, false, false, true}, 5002},
        {"just past the backward edge", {5000, 269, 5001, 5002}, {false, false, false, false}, 370},
        {"numbers past 2^31", {0x80000000u, 0x80000001u, 0x80000002u}, {false, false, true}, 0x80000002u},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Forgets the strays remembered from the previous case, which could otherwise count
        // towards a run in this one. The last number is set after it, so that 370 holds whatever
        // the reset leaves.
        ResetClientFrameState();
        LastFrameSequence = 370;
        for (size_t i = 0; i < c.Numbers.size(); ++i) {
            // Building numbers the entry one above the client's count, hence the minus one.
            NetClients[0].FrameSequence = c.Numbers[i] - 1;
            // The host's 500 goes into the frame, then 7 takes its place in the shared record.
            // Afterwards 500 means applied and 7 means dropped.
            PlayerRecords[1].X = 500;
            const Bytes frame = Build();
            PlayerRecords[1].X = 7;
            ApplyAsClient(frame);
            EXPECT_EQ(ServerFrameReady != 0, c.Applied[i]) << c.Numbers[i];
            EXPECT_EQ(PlayerRecords[1].X, c.Applied[i] ? 500 : 7) << c.Numbers[i];
        }
        EXPECT_EQ(static_cast<uint32_t>(LastFrameSequence), c.Last);
        ResetClientFrameState();
    }
}

// The section announces two entries of six bytes and brings one, so the second would run past the
// end of the frame. The own-player entry in front is intact, yet it must not be applied: a frame
// is read completely before it changes anything.
TEST_F(ServerFrame, BrokenFrameIsDroppedWhole) {
    Bytes frame = Build();
    frame.insert(frame.end() - 1, {TagPlayersPlain, 2, 1, AT_520_620, 0, 0}); // one entry of two
    PlayerRecords[1].X = 7;
    ApplyAsClient(frame);
    EXPECT_EQ(PlayerRecords[1].X, 7);
    EXPECT_FALSE(ServerFrameReady);
}

// A frame whose sections have the right length but name things that do not exist is still applied;
// just those entries are passed over. That differs from a broken length, which costs the whole
// frame.
TEST_F(ServerFrame, WireIndexesOutsideTheTablesAreSkipped) {
    MapItemCount = 3;
    Bytes frame = Build();
    // Takes the end tag off so that more sections can follow; the tail brings a new one.
    frame.pop_back();
    const Bytes tail{TagPlayersPlain, 1, 9,   AT_520_620, 0, 0, // no player 9
                     TagContainers,   1, 200, 5,                // no container 200
                     TagInventory1,   3, 1,   60,         0,    // no item 60
                     TagHurt2,        1, 0,                     // no second local player
                     TagPlayerLeft,   1, 40,                    // player 40: clamped
                     TagFrameEnd};
    frame.insert(frame.end(), tail.begin(), tail.end());
    ApplyAsClient(frame);
    EXPECT_TRUE(ServerFrameReady);
    EXPECT_EQ(PlayerRecords[1].InventoryCount, 2);
    // Of the three items 1, 60 and 0 the middle one is left out, and item 0 moves up to the second
    // place instead of leaving a gap. With players 0 and 1 in the game, index 40 is clamped to 1.
    EXPECT_EQ(PlayerRecords[1].Inventory[1], 0);
    EXPECT_EQ(PlayerLeftIndex, 1);
}

// Serials are single bytes. The cases agree with one rule: a serial is newer if it is 1 to 101
// above the last, or more than 101 below it, which is taken as a wrap. So 200 after 99 is newer at
// 101 above and 201 after 99 is not at 102; 99 after 201 is newer at 102 below and 99 after 200 is
// not.
TEST_F(ServerFrame, SerialsCountAsNewerAcrossTheWrap) {
    struct Case {
        uint8_t New, Last;
        bool Newer;
    } cases[] = {{3, 250, true},   {250, 3, false},  {150, 100, true}, {100, 150, false}, {7, 7, false},
                 {201, 99, false}, {201, 100, true}, {200, 99, true},  {99, 201, true},   {100, 201, false},
                 {99, 200, false}, {0, 255, true},   {255, 0, false},  {1, 0, true},      {0, 1, false},
                 {255, 254, true}, {200, 150, true}, {150, 200, false}};
    for (const Case &c : cases)
        EXPECT_EQ(IsNewerFrame(c.New, c.Last), c.Newer) << int(c.New) << " after " << int(c.Last);
}

TEST_F(ServerFrame, EachPanelSlotKeepsItsOwnSerial) {
    // Slot 1 flashed first (serial 4), then slot 0 (serial 5); the frame carries slot 0 first.
    Bytes frame = Build();
    frame.pop_back();
    frame.insert(frame.end(), {TagPanelNotice1, 5, TagPanelNotice1 + 1, 4, TagFrameEnd});
    // Cleared so that 5 and 4 both count as new. If the two slots shared one serial, slot 1's 4
    // would come after slot 0's 5, look older and be ignored.
    std::fill(std::begin(LastPanelSerials[0]), std::end(LastPanelSerials[0]), 0);
    ApplyAsClient(frame);
    EXPECT_GT(PlayerRecords[1].PanelFlashes[0], 0);
    EXPECT_GT(PlayerRecords[1].PanelFlashes[1], 0);
}

// Each case pairs what the host queues with what the client must show afterwards. The Queue calls
// put an event into the frame without carrying it out on the host's side, which is why a single
// bomb or pickup in the shared tables can be taken as the client's.
TEST_F(ServerFrame, WhatTheHostQueuesReachesTheClient) {
    struct Case {
        const char *Name;
        std::function<void()> Host;
        std::function<bool()> Client;
    } cases[] = {
        {"bomb", [] { QueueBomb(1, 520, 620); }, [] { return Bombs.size() == 1 && Bombs.front().X == 520; }},
        {"kill notice", [] { QueueKillNotice(2, 1, 0); },
         [] {
             return MessageLineCount == 1 && MessageLines[0].KillKind == 2 && MessageLines[0].Killer == 0;
         }},
        {"chat", [] { QueueChatMessage(255, -1, 0, "hello"); },
         [] {
             return MessageLineCount == 1 && MessageLines[0].Text == "hello" && MessageLines[0].Speaker == 0;
         }},
        {"player left", [] { QueuePlayerLeft(0); },
         [] { return PlayerLeftTimer > 690 && PlayerLeftIndex == 0; }},
        {"pickup", [] { QueuePickupSpawned(1, 520, 620, 1); },
         [] { return PickupCount == 1 && Pickups[0].X == 520; }},
        {"inventory",
         [] {
             // The items have to be below MapItemCount, which the loop sets to 3, since the client
             // leaves out items beyond the table.
             PlayerRecords[1].InventoryCount = 2;
             PlayerRecords[1].Inventory[0] = 2, PlayerRecords[1].Inventory[1] = 1;
             QueueInventoryRefresh(1);
         },
         [] { return PlayerRecords[1].InventoryCount == 2 && PlayerRecords[1].Inventory[0] == 2; }},
        {"key", [] { QueueKeyUsed(2); }, [] { return MapItems[2].X == -1000; }},
        {"hurt to death", [] { QueuePlayerHurt(1, 0, 1); },
         [] { return PlayerRecords[1].LastAttacker == 0 && PlayerRecords[1].LastAttackFatal == 1; }},
        {"mana flow", [] { QueueManaFlow(1); }, [] { return PlayerRecords[1].ManaFlowGlow > 0; }},
        {"item bags",
         [] {
             TItemBag &bag = ItemBags.emplace_back();
             bag.Floor = 1, bag.X = 530, bag.Y = 630;
             QueueItemBagsRefresh();
         },
         [] { return ItemBags.size() == 1 && ItemBags[0].X == 530 && ItemBags[0].Floor == 1; }},
        {"beasts",
         [] {
             TBeastRec &spider = Beasts.emplace_back();
             spider.Kind = BeastSpider, spider.Floor = 1, spider.X = 510, spider.Y = 610, spider.Frame = 12;
             TBeastRec &ghost = Beasts.emplace_back();
             // A height of 300 does not fit one byte, so this also covers the wider height of a
             // ghost.
             ghost.Kind = BeastGhost, ghost.Floor = 1, ghost.X = 530, ghost.Y = 640, ghost.Z = 300,
             ghost.Frame = 134;
             ghost.Id = 7;
         },
         [] {
             return Beasts.size() == 2 && Beasts[0].Kind == BeastSpider && Beasts[0].X == 510 &&
                    Beasts[0].Frame == 12 && Beasts[1].Kind == BeastGhost && Beasts[1].Z == 300 &&
                    Beasts[1].Id == 7;
         }},
        {"the beasts' scales",
         [] {
             // The scales are sums of powers of two (0.75 is 1/2 + 1/4), which a float holds
             // exactly. They travel as floats, so the client's values can be compared without a
             // tolerance.
             TBeastRec &spider = Beasts.emplace_back();
             spider.Kind = BeastSpider, spider.Floor = 1, spider.X = 510, spider.Y = 610,
             spider.Scale = 0.75f;
             TBeastRec &ghost = Beasts.emplace_back();
             ghost.Kind = BeastGhost, ghost.Floor = 1, ghost.X = 530, ghost.Y = 640, ghost.Scale = 1.375f;
         },
         [] { return Beasts.size() == 2 && Beasts[0].Scale == 0.75f && Beasts[1].Scale == 1.375f; }},
        {"remains",
         [] {
             TBeastCorpse &remains = BeastCorpses.emplace_back();
             remains.Floor = 1, remains.X = 520, remains.Y = 630, remains.Frame = 40, remains.Scale = 0.625f;
             QueueBeastCorpse(0);
         },
         [] {
             return BeastCorpses.size() == 1 && BeastCorpses[0].X == 520 && BeastCorpses[0].Frame == 40 &&
                    BeastCorpses[0].Scale == 0.625f;
         }},
        {"two kill notices, in order",
         [] {
             // Differing kinds and killers show not just that both notices arrive but that the
             // later one ends up last.
             QueueKillNotice(2, 1, 0);
             QueueKillNotice(4, 0, 1);
         },
         [] {
             return MessageLineCount >= 2 && MessageLines[0].KillKind == 2 &&
                    MessageLines[MessageLineCount - 1].KillKind == 4 &&
                    MessageLines[MessageLineCount - 1].Killer == 1;
         }},
    };
    for (const Case &c : cases) {
        // The cases share one test, so each begins from a fresh map and fresh players. SetUp
        // leaves the items, bags, bombs, message lines and pickups to the lines below.
        SetUp();
        MapItemCount = 3;
        MapItems[2] = TMapItem{};
        ItemBags.clear();
        Bombs.clear();
        MessageLineCount = 0;
        PlayerLeftTimer = 0;
        PickupCount = 0;
        c.Host();
        const Bytes frame = Build();
        // What the client had before the frame.
        Beasts.clear();
        BeastCorpses.clear();
        ItemBags.clear();
        PlayerRecords[1].InventoryCount = 0;
        ApplyAsClient(frame);
        EXPECT_TRUE(ServerFrameReady) << c.Name;
        EXPECT_TRUE(c.Client()) << c.Name;
        // SetUp clears the beasts but not the remains or the previous beasts, so the case clears
        // up after itself before the next one builds a frame.
        Beasts.clear();
        PrevBeasts.clear();
        BeastCorpses.clear();
        Bombs.clear();
        ItemBags.clear();
    }
}

// Every kind of section that carries bytes, cut one byte short at the frame's end: the frame is refused
// whole, and the own-player entry before the section is not applied either.
TEST_F(ServerFrame, ASectionCutShortDropsTheWholeFrame) {
    // Supplies the intact own-player entry placed before each section under test. Its x of 500
    // would replace the 7 set below if the client applied entries before it had read the whole
    // frame.
    const Bytes plain = Build();
    int kinds = 0;
    for (int tag = 0; tag < 256; ++tag) {
        // The shape table tells how many bytes follow each tag, and the smallest valid body is
        // made up from it. Fixed sections get their size in bytes; lists get a count of one and
        // one entry. Tags without bytes are skipped, as there is nothing to cut.
        const TSectionShape shape = FrameSectionShapes[static_cast<size_t>(tag)];
        Bytes body;
        switch (shape.Form) {
        case TSectionForm::Fixed:
            body.assign(shape.Size, 0);
            break;
        case TSectionForm::List:
        case TSectionForm::Counted:
            body.assign(1u + shape.Size, 0);
            body[0] = 1;
            break;
        case TSectionForm::Emitters:
            // Three emitters at two to a byte need two bytes, the last one half used. This is why
            // the body is three bytes long and not four.
            body = {3, 0x21, 0x03};
            break;
        case TSectionForm::Chat:
            body = {1, 255, 255, 255, 255, 0, 1, 2, 'h', 'i'};
            break;
        case TSectionForm::LevelOver:
            // The own winner, no events, the players' counts, the winner, no map name, the series.
            body.assign(3 + static_cast<size_t>(LevelOverPlayerBytes) * PlayerCount, 0);
            body.insert(body.end(), {255, 0, 0, 0, 0});
            break;
        default:
            continue;
        }
        SCOPED_TRACE(tag);
        ++kinds;
        Bytes whole(plain.begin(), plain.end() - 1);
        whole.push_back(static_cast<uint8_t>(tag));
        whole.insert(whole.end(), body.begin(), body.end());
        whole.push_back(TagFrameEnd);
        std::vector<TFrameSection> sections;
        // The uncut section has to be accepted first. Otherwise a body made up wrongly would be
        // refused as well, and the check below would pass for the wrong reason.
        ASSERT_TRUE(ReadFrameSections(whole, PlayerCount, sections)) << "the whole section reads";
        EXPECT_EQ(sections.back().Tag, tag);

        Bytes cut = whole;
        // Removes the last byte of the section and keeps the end tag. The reader then takes the
        // end tag as the section's missing byte and finds no end.
        cut.erase(cut.end() - 2);
        ResetClientFrameState();
        LevelOver = 0;
        PlayerRecords[1].X = 7;
        ApplyAsClient(cut);
        EXPECT_FALSE(ServerFrameReady);
        EXPECT_EQ(PlayerRecords[1].X, 7);
        EXPECT_EQ(LastFrameSequence, 0);
        EXPECT_EQ(LevelOver, 0);
    }
    // Guards against a shape table with too few entries, with which the loop would pass while
    // testing almost nothing.
    EXPECT_GE(kinds, 70) << "every kind of section with bytes";
}

TEST_F(ServerFrame, DoorsContainersBeastsAndTheQuakeTakeTheirBytes) {
    AddDoor();
    ContainerCount = 2;
    Containers[0] = TContainer{};
    Containers[0].Floor = 1, Containers[0].X = 450, Containers[0].Y = 650, Containers[0].OpenProgress = 29;
    Containers[1] = Containers[0];
    Containers[1].OpenProgress = 0; // closed: not sent
    TBeastRec &spider = Beasts.emplace_back();
    spider.Kind = BeastSpider, spider.Floor = 1, spider.X = 510, spider.Y = 610, spider.Z = 3,
    spider.Frame = 12;
    spider.Id = 9, spider.Direction = 2, spider.Scale = 1.0f;
    TBeastRec &ghost = Beasts.emplace_back();
    ghost.Kind = BeastGhost, ghost.Floor = 1, ghost.X = 530, ghost.Y = 640, ghost.Z = 300, ghost.Frame = 134;
    ghost.Id = 7, ghost.Scale = 0.5f;
    WorldNumber = 3;
    Earthquake.Armed = 0;
    Earthquake.Level = 200;
    const Bytes frame = Build();
    // The globals go back to rest before the first ASSERT, which would leave the test at once if
    // it failed.
    WorldNumber = 0;
    Earthquake = TEarthquake{};
    std::vector<TFrameSection> sections;
    ASSERT_TRUE(ReadFrameSections(frame, PlayerCount, sections));
    // Returns the bytes of the first section with this tag, or nothing if the frame has none, so a
    // missing section shows up as a failed comparison.
    const auto bytes = [&](uint8_t tag) {
        for (const TFrameSection &s : sections)
            if (s.Tag == tag)
                return Bytes(s.Bytes.begin(), s.Bytes.end());
        return Bytes{};
    };
    // A door sends just its step, as the client works out which doors are meant. Containers name
    // themselves by index: container 0 at progress 29, while the closed one is absent.
    EXPECT_EQ(bytes(TagDoors), (Bytes{12}));
    EXPECT_EQ(bytes(TagContainers), (Bytes{0, 29}));
    // The numbers are stored low byte first: id 9, x 510 as 0xFE, 0x01, y 610 as 0x62, 0x02, then
    // the height 3 in one byte and frame 12 in two. The last four bytes are the scale 1.0 as a
    // float.
    EXPECT_EQ(bytes(TagBeasts),
              (Bytes{9, 0xFE, 0x01, 0x62, 0x02, 3, 12, 0, 1, 2, 0, 0x00, 0x00, 0x80, 0x3F}));
    EXPECT_EQ(bytes(TagGhosts),
              (Bytes{7, 0x12, 0x02, 0x80, 0x02, 0x2C, 0x01, 134, 0, 134, 0, 255, 0x00, 0x00, 0x00, 0x3F}))
        << "a ghost's height takes two bytes";
    EXPECT_EQ(bytes(TagQuake), (Bytes{200}));
}

// Traps, emitters and doors are sent without an index, so the client has to pick the same ones
// from its own tables, in the same order, by the same test of floor and view. If the two sides
// disagreed about one object, the states after it would land on the wrong ones.
TEST_F(ServerFrame, ClientFindsTheSameTrapsEmittersAndDoorsInView) {
    NetClients[0].CullByDistance = 1;
    TrapCount = 3;
    for (int i = 0; i < 3; ++i) {
        Traps[i] = TTrap{};
        Traps[i].Floor = i == 1 ? 0 : 1; // the middle one is on the other floor
        Traps[i].Cycle = 80;
        Traps[i].Phase = static_cast<int16_t>(10 + 20 * i);
        Traps[i].FrameRect[0] = 400, Traps[i].FrameRect[1] = 500, Traps[i].FrameRect[2] = 450,
        Traps[i].FrameRect[3] = 550;
    }
    EmitterCount = 2;
    for (int i = 0; i < 2; ++i) {
        Emitters[i] = TEmitter{};
        Emitters[i].Floor = 1;
        // With a length of 16 the burn time has one step for each nibble value, so 5 and 15 come
        // back without loss.
        Emitters[i].BurnLength = 16;
        Emitters[i].BurnTime = static_cast<int16_t>(5 + 10 * i);
        Emitters[i].CoverRect[0] = 200, Emitters[i].CoverRect[1] = 400, Emitters[i].CoverRect[2] = 260,
        Emitters[i].CoverRect[3] = 480;
    }
    const int32_t door = AddDoor();
    const Bytes frame = Build();
    Traps[0].Phase = Traps[2].Phase = 0;
    // Neither the host's 30 nor zero, so both a value sent by mistake and a cleared field would be
    // noticed.
    Traps[1].Phase = 5;
    Emitters[0].BurnTime = Emitters[1].BurnTime = 0;
    Doors[door].OpenStep = 0;
    // An Internet client: its traps and emitters run from the frame alone.
    InternetClient = 1;
    ApplyAsClient(frame);
    InternetClient = 0;
    EXPECT_EQ(Traps[0].Phase, 10);
    EXPECT_EQ(Traps[1].Phase, 5) << "out of view: untouched";
    EXPECT_EQ(Traps[2].Phase, 50);
    EXPECT_EQ(Emitters[0].BurnTime, 5);
    EXPECT_EQ(Emitters[1].BurnTime, 15);
    EXPECT_EQ(Doors[door].OpenStep, 12);
    // The closed fraction is derived from the step on a scale of 40: 12 / 40 = 0.3.
    EXPECT_NEAR(Doors[door].Closed, 12 / 40.0f, 1e-6);
    TrapCount = 0;
    EmitterCount = 0;
}

TEST(ChatLines, PhrasesKillNoticesAndTheLeftNotice) {
    ResetNetPlayState(true, 2);
    NetGame = 0;
    MessageLineCount = 0;
    // The variant of a phrase alternates, starting from this table. Phrase p is stored as 2 * p
    // plus the variant, so phrase 3 becomes 6 the first time and 7 the next.
    std::fill(std::begin(PhraseVariant), std::end(PhraseVariant), 0);
    PlayerRecords[0].HeroClass = PlayerRecords[1].HeroClass = 3;
    SayChatMessage(3, "", 0, -1);
    SayChatMessage(3, "", 1, -1);
    ASSERT_EQ(MessageLineCount, 2);
    EXPECT_EQ(MessageLines[0].Phrase, 6) << "variant a first";
    EXPECT_EQ(MessageLines[1].Phrase, 7);
    AddKillNotice(0, 1, 1);
    EXPECT_EQ(MessageLines[2].KillKind, 1) << "killed by himself: died";
    AddKillNotice(4, 0, 1);
    AddChatLine(-1, 255, -1, -1, "fifth", 0);
    // The table shows four lines. Two phrases, two kill notices and this text make five, so the
    // first phrase drops out and the rest move up.
    ASSERT_EQ(MessageLineCount, 4);
    EXPECT_EQ(MessageLines[0].Phrase, 7) << "the oldest went";
    EXPECT_EQ(MessageLines[3].Text, "fifth");
    EXPECT_EQ(MessageLines[3].Timer, MessageLineSteps);
    AddKillNotice(9, 0, 1);
    AddKillNotice(0, 0, 12);
    EXPECT_EQ(MessageLines[3].Text, "fifth") << "kinds and killers outside the tables show nothing";

    struct Rows {
        uint8_t Kind;
        int8_t Victim, Killer;
        int32_t Rows;
    } rows[] = {{2, 0, 0, 1}, {2, 0, 1, 2}, {4, 0, 0, 2}, {5, 0, 1, 2}, {0, 0, 1, 1}, {8, 0, -1, 1}};
    for (const Rows &r : rows)
        EXPECT_EQ(KillNoticeLines(r.Kind, r.Victim, r.Killer), r.Rows) << int(r.Kind);

    // Lines age by FrameTicks. After 1499 steps they still stand, and one more makes 1500, the 15
    // seconds of play named below, at 100 steps a second.
    FrameTicks = 1499;
    AgeMessageLines();
    EXPECT_EQ(MessageLineCount, 4);
    FrameTicks = 1;
    AgeMessageLines();
    EXPECT_EQ(MessageLineCount, 0) << "15 s of play";

    // The three values fit a pulse that repeats every 50 steps, 100 + 3 * (timer mod 50): 700 and
    // 650 leave 0 and give 100, and 699 leaves 49 and gives 247.
    struct Red {
        int32_t Timer;
        uint8_t Value;
    } reds[] = {{700, 100}, {699, 247}, {650, 100}};
    for (const Red &r : reds)
        EXPECT_EQ(PlayerLeftRed(r.Timer), r.Value) << r.Timer;
}

// A reader of the lines shown (the terminal's "chat:" lines) finds each line once, and a line said again
// again: a player who says "gg" twice is told twice.
TEST(ChatLines, EveryLineShownIsFoundOnceEachTimeItIsSaid) {
    ResetNetPlayState(true, 2);
    NetGame = 0;
    MessageLineCount = 0;
    // The reader's mark is the running count of lines added, which ChatLinesSince moves forward on
    // each call. Telling lines apart by count and not by text is what lets the same "gg" be found
    // three times.
    uint64_t seen = ChatLinesAdded;
    auto texts = [](const std::vector<tGameChat_Item> &lines) {
        std::vector<std::string> t;
        for (const tGameChat_Item &l : lines)
            t.push_back(l.Text);
        return t;
    };
    for (int i = 0; i < 3; ++i) {
        AddChatLine(-1, 255, -1, -1, "gg", 0);
        EXPECT_EQ(texts(ChatLinesSince(seen)), std::vector<std::string>{"gg"}) << i;
    }
    EXPECT_TRUE(ChatLinesSince(seen).empty());
    // More at once than the table shows: the ones it shows; then lines aged out before the reader came.
    for (int i = 0; i < 6; ++i)
        AddChatLine(-1, 255, -1, -1, std::to_string(i), 1);
    // Six lines came in since the last look but four fit the table, so 0 and 1 are lost to the
    // reader and the others come oldest first.
    EXPECT_EQ(texts(ChatLinesSince(seen)), (std::vector<std::string>{"2", "3", "4", "5"}));
    AddChatLine(-1, 255, -1, -1, "aged", 1);
    // One step of the full lifetime clears the table before the reader looks. The aged line still
    // counts as added, so the reader must cope with a count that is ahead of what the table can
    // give.
    FrameTicks = MessageLineSteps;
    AgeMessageLines();
    FrameTicks = 1;
    AddChatLine(-1, 255, -1, -1, "new", 1);
    EXPECT_EQ(texts(ChatLinesSince(seen)), std::vector<std::string>{"new"});
}

// A phrase is said on the tick a digit goes down, not while it is held, and not while a line is
// being typed. Ctrl makes the second local player speak in a split-screen network game; outside a
// network game it changes nothing.
TEST(ChatLines, DigitKeysSayTheirPhrase) {
    ResetNetPlayState(true, 2);
    NetGame = 0;
    LocalPlayer2 = 1;
    MessageLineCount = 0;
    std::fill(std::begin(PhraseVariant), std::end(PhraseVariant), 0);
    struct Case {
        const char *Name;
        uint8_t Net, Split, Shift, Typing;
        uint16_t Key;
        bool Held;
        int Speaker; // -1: nothing said
    } cases[] = {
        {"digit 4", 0, 0, 0, 0, '4', false, 0},
        {"held from the last tick", 0, 0, 0, 0, '4', true, -1},
        {"typing a line", 0, 0, 0, 1, '4', false, -1},
        {"Ctrl alone", 0, 1, 4, 0, '2', false, 0},
        {"Ctrl in a split-screen network game", 1, 1, 4, 0, '2', false, 1},
    };
    for (const Case &c : cases) {
        MessageLineCount = 0;
        std::fill(std::begin(KeyDownTable), std::end(KeyDownTable), 0);
        std::fill(std::begin(KeyPrevDown), std::end(KeyPrevDown), 0);
        KeyDownTable[c.Key] = 1;
        // Down now and also down on the tick before means the key is held, which must not repeat
        // the phrase.
        KeyPrevDown[c.Key] = c.Held;
        NetGame = c.Net;
        SplitScreen = c.Split;
        ShiftState = c.Shift;
        ChatInput = c.Typing;
        for (TPlayerRec &p : PlayerRecords)
            p.VoiceHandles[4] = -1;
        HandlePhraseKeys();
        if (c.Speaker < 0) {
            EXPECT_EQ(MessageLineCount, 0) << c.Name;
        } else {
            ASSERT_EQ(MessageLineCount, 1) << c.Name;
            EXPECT_EQ(MessageLines[0].Speaker, c.Speaker) << c.Name;
            // Halving drops the variant and leaves the phrase number, which is the digit pressed.
            EXPECT_EQ(MessageLines[0].Phrase / 2, c.Key - '0') << c.Name;
        }
    }
    // The key tables and input flags are globals, so a key left down here would still be down for
    // whatever runs next.
    KeyDownTable[uint8_t{'4'}] = KeyDownTable[uint8_t{'2'}] = KeyPrevDown[uint8_t{'4'}] = 0;
    ShiftState = ChatInput = 0;
    SplitScreen = 0;
}

// On a client, saying something shows no line; it is put into the outgoing fields instead. Phrase
// 5 in its first variant is kept as 2 * 5 = 10 together with its speaker. A typed text replaces
// it, and the phrase becomes 255 for none, so the two do not go out together.
TEST(ChatLines, ClientKeepsItsPhraseForTheNextInput) {
    ResetNetPlayState(false, 2);
    MessageLineCount = 0;
    std::fill(std::begin(PhraseVariant), std::end(PhraseVariant), 0);
    SayChatMessage(5, "", 0, -1);
    EXPECT_EQ(MessageLineCount, 0);
    EXPECT_EQ(OutgoingPhrase, 10);
    EXPECT_EQ(OutgoingChatPlayer, 0);
    SayChatMessage(-1, "hi", 1, -1);
    EXPECT_EQ(OutgoingPhrase, 255);
    EXPECT_EQ(OutgoingChatText, "hi");
}

} // namespace

// The client's messages to its host, byte by byte as the wire carries them, and the host's handling of
// each: written messages against their layouts, and received ones (well formed, short, hostile) against
// what they must change.
#include <gtest/gtest.h>

#include <functional>

#include "core/game_frame.h"
#include "core/input.h"
#include "core/map_catalogue.h"
#include "core/player_controls.h"
#include "core/settings.h"
#include "core/window_layout.h"
#include "frontend/network_screens.h"
#include "tests/net/net_state.h"
#include "tests/support/font_fixture.h"
#include "tests/support/game_state_test.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint16_t KeyA = 'A', KeyF = 'F';

Bytes Sent() {
    return Bytes(MsgBuffer, MsgBuffer + MsgLength);
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A client of one local keyboard player: Ann, hero 3, palette 2, ready, Internet; Bo beside her in split
// screen. The pointer is at (400, 300) with its left button down and the Left key held.
struct ClientWriters : public GameStateTest {
    void SetUp() override {
        ResetNetPlayState(false, 2);
        P1Name = "Ann", P1Type = 3, P1Pal = 2;
        P2Name = "Bo", P2Type = 5, P2Pal = 1;
        ClientReady = 1, LockstepMode = 0, GameVersion = 200, InternetClient = 1;
        InGameMenu = ChatInput = 0;
        ScreenWidth = 800, ScreenHeight = 600;
        MouseState = TMouseState{};
        MouseState.X = 400, MouseState.Y = 300, MouseState.Left = 1;
        KeyDownTable[KeyA] = 1;
        for (int p : {0, 1})
            PlayerRecords[p].KeyBindings[CtrlLeft] = KeyA;
        MsgLength = 0;
    }
    void TearDown() override { KeyDownTable[KeyA] = 0; }
};

// Pointer (400, 300): 700 and 600 packed; the left button (bit 0) and Left (bit 2 + 2).
const Bytes PointerAndKeys = {0xBC, 0x22, 0x58, 0x11, 0x00, 0x00};
// Left alone walks at 270 degrees: 270 x 255 div 360 = 191; full speed; the keyboard.
const Bytes KeysTail = {191, 255, 3};

TEST_F(ClientWriters, MessagesFollowTheirLayouts) {
    struct Case {
        const char *Name;
        std::function<void()> Write;
        Bytes Expected;
    };
    const Case cases[] = {
        {"join, one player", [] { SendJoinRequest(); }, {194, 3, 2, 3, 1, 0, 200, 1, 'A', 'n', 'n'}},
        {"join, two players",
         [] {
             SplitScreen = 1;
             SendJoinRequest();
         },
         {197, 3, 2, 3, 5, 1, 2, 1, 0, 200, 1, 'A', 'n', 'n', 'B', 'o'}},
        {"ready", [] { SendReady(); }, {202, 1}},
        {"chat", [] { SendChatToServer("hi"); }, {200, 2, 'h', 'i'}},
        {"loaded", [] { SendLoadedAck(); }, {181}},
        {"quit", [] { SendClientQuit(); }, {183}},
        {"pause", [] { SendPauseRequest(); }, {185}},
        {"maps",
         [] {
             ClearWorldTable();
             RegisterExtraMap("MAP01_01.mpk", true);
             RegisterExtraMap("map03_02.mpk", false);
             SendMapListCheck();
         },
         Cat({{152, 2, 12},
              Bytes{'M', 'A', 'P', '0', '1', '_', '0', '1', '.', 'm', 'p', 'k'},
              {12},
              Bytes{'m', 'a', 'p', '0', '3', '_', '0', '2', '.', 'm', 'p', 'k'}})},
        // Input: 10 bytes with keys, 7 with the pointer, 20 for two keyboard players.
        {"input, keys", [] { SendClientInput(); }, Cat({{193}, PointerAndKeys, KeysTail})},
        {"input, pointer",
         [] {
             PlayerRecords[0].MouseControl = 1;
             SendClientInput();
         },
         Cat({{192}, PointerAndKeys})},
        {"input, two players",
         [] {
             SplitScreen = 1, LocalPlayer2 = 1;
             SendClientInput();
         },
         // Split screen: the pointer as on 1024 x 768, (512, 384).
         Cat({{221, 0x2C, 0x32, 0xAC, 0x11, 0, 0}, KeysTail, {221, 0x2C, 0x32, 0xAC, 0x11, 0, 0}, KeysTail})},
        {"input with a typed line",
         [] {
             OutgoingChatText = "ok";
             OutgoingChatPlayer = 0;
             SendClientInput();
         },
         Cat({{196}, PointerAndKeys, KeysTail, {255, 0, 2, 'o', 'k'}})},
        {"input with a phrase",
         [] {
             OutgoingPhrase = 7;
             PlayerRecords[0].MouseControl = 1;
             SplitScreen = 1, LocalPlayer2 = 1;
             OutgoingChatPlayer = 1;
             SendClientInput();
         },
         Cat({{222, 0x2C, 0x32, 0xAC, 0x11, 0, 0},
              {223, 0x2C, 0x32, 0xAC, 0x11, 0, 0},
              KeysTail,
              {3, 1, 0}})},
        {"input while the in-game menu is open",
         [] {
             InGameMenu = 1;
             SendClientInput();
         },
         Cat({{193, 0x2C, 0x11, 0x2C, 0, 0, 0}, {0, 0, 3}})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        c.Write();
        EXPECT_EQ(Sent(), c.Expected);
    }
    // A pending line goes with one input only.
    SetUp();
    OutgoingChatText = "ok";
    SendClientInput();
    SendClientInput();
    EXPECT_EQ(Sent()[0], 193);
    EXPECT_EQ(OutgoingPhrase, 255);
}

// The host in its lobby with one client (session player 5, "Bob") whose first player is record 1, of
// three players; its join request has been taken.
struct HostHandling : public GameStateTest {
    static constexpr DPID Client = 5;
    void SetUp() override {
        ResetNetPlayState(true, 3);
        InMenu = 1;
        HostMaxPlayers = 7;
        AddNetPlayer(Client);
        NetClients[0].FirstPlayer = 1;
        NetClients[0].JoinHandled = 1;
        NetClients[0].Name1 = "Bob";
        LobbySlotCount = 3;
        GameVersion = 200;
        MessageCount = 0;
        MessageLineCount = 0;
        MsgLength = 0;
    }
    tServer_Connection &C() { return NetClients[0]; }
    TPlayerRec &P(int i) { return PlayerRecords[i]; }
    void Handle(const Bytes &m, DPID from = Client) { ServerHandleMessage(from, m.data(), m.size()); }
};

// What any message may change, in one list of numbers.
std::vector<int64_t> Snapshot() {
    std::vector<int64_t> s;
    for (int k = 0; k < NetClientCapacity; ++k) {
        const tServer_Connection &c = NetClients[k];
        s.insert(s.end(), {c.MapCount(), c.Ready, c.Loaded, c.TwoPlayers, c.Hero1, c.Palette1, c.Hero2,
                           static_cast<int64_t>(c.Name1.size()), c.JoinHandled, c.Refused, c.CullByDistance});
    }
    s.insert(s.end(),
             {QuitQueueCount, PauseRequested, Paused, ResumeRequested, NetHoldState, NetClientCount});
    for (int i = 0; i < 3; ++i) {
        const TPlayerRec &p = PlayerRecords[i];
        s.insert(s.end(), {p.CtrlMouse[0], p.CtrlMouse[1], p.CtrlButtons[0], p.CtrlKeys[2], p.CtrlDirection,
                           p.CtrlSpeed, p.MouseControl, p.JoystickControl});
    }
    return s;
}

TEST_F(HostHandling, OnlyTheIdsAClientSendsAreHandled) {
    for (int id = 0; id < 256; ++id) {
        SCOPED_TRACE(id);
        SetUp();
        Paused = 1;
        NetHoldState = 1; // the level is held for the client's load
        C().TwoPlayers = 1;
        C().SecondPlayer = 2;
        const std::vector<int64_t> before = Snapshot();
        Bytes m(24, 1);
        m[0] = static_cast<uint8_t>(id);
        // The game version where a join request carries it.
        m[id == MsgJoinRequestTwo ? 9 : 6] = id == MsgJoinRequest || id == MsgJoinRequestTwo ? 200 : 1;
        Handle(m);
        const TNetMessageInfo *info = NetMessageInfo(static_cast<uint8_t>(id));
        const bool toHost = info != nullptr && info->Direction != TNetDirection::ToClient;
        // A chat line and a map list of one-byte names change nothing the snapshot shows.
        if (!toHost || id == MsgChat)
            EXPECT_EQ(Snapshot(), before);
        else
            EXPECT_NE(Snapshot(), before);
    }
}

TEST_F(HostHandling, MessagesChangeWhatTheyCarryAndMalformedOnesNothing) {
    const Bytes longName(40, 'n');
    struct Case {
        const char *Name;
        std::function<void()> Setup;
        Bytes Message;
        std::function<void(HostHandling &)> Check;
    };
    const Case cases[] = {
        {"map list",
         {},
         {152, 2, 3, 'a', 'b', 'c', 2, 'D', 'e'},
         [](HostHandling &t) {
             EXPECT_EQ(t.C().MapCount(), 2);
             EXPECT_EQ(t.C().MapNames[1], "De");
         }},
        {"map list cut short",
         {},
         {152, 2, 3, 'a', 'b', 'c', 5, 'd'},
         [](HostHandling &t) { EXPECT_EQ(t.C().MapCount(), 0); }},
        {"join, clamped and cut", [] { NetClients[0].JoinHandled = 0; },
         Cat({{194, 9, 5, 40, 1, 1, 200, 1}, longName}),
         [](HostHandling &t) {
             EXPECT_EQ(t.C().Hero1, 7);
             EXPECT_EQ(t.C().Palette1, 2);
             EXPECT_EQ(t.C().Name1, std::string(31, 'n'));
             EXPECT_EQ(t.C().Ready, 1);
             EXPECT_EQ(t.C().Lockstep, 0) << "the wire's lock-step flag is not followed";
             EXPECT_EQ(t.C().CullByDistance, 1);
             EXPECT_EQ(t.C().RepeatCount, 5);
             EXPECT_EQ(t.C().JoinHandled, 1);
         }},
        {"join whose name runs past the end",
         [] { NetClients[0].JoinHandled = 0; },
         {194, 3, 1, 10, 0, 0, 200, 0, 'a'},
         [](HostHandling &t) { EXPECT_EQ(t.C().JoinHandled, 0); }},
        {"join of another version",
         {},
         {194, 3, 1, 1, 0, 0, 199, 0, 'a'},
         [](HostHandling &t) {
             EXPECT_EQ(t.C().Refused, 1);
             t.Handle({202, 1}); // ignored from now on
             EXPECT_EQ(t.C().Ready, 0);
         }},
        {"two players with a free slot",
         {},
         {197, 2, 0, 1, 6, 1, 2, 0, 0, 200, 0, 'a', 'b', 'c'},
         [](HostHandling &t) {
             EXPECT_EQ(t.C().TwoPlayers, 1);
             EXPECT_EQ(t.C().Hero2, 6);
             EXPECT_EQ(t.C().Name1, "a");
             EXPECT_EQ(t.C().Name2, "bc");
             EXPECT_EQ(t.C().RepeatCount, 1);
         }},
        {"two players when six of seven slots are taken",
         [] { ComputerPlayerCount = 5; },
         {197, 2, 0, 1, 6, 1, 2, 0, 0, 200, 0, 'a', 'b', 'c'},
         [](HostHandling &t) {
             EXPECT_EQ(t.C().TwoPlayers, 0);
             EXPECT_EQ(t.C().Name1, "a");
         }},
        {"ready",
         {},
         {202, 1},
         [](HostHandling &t) {
             EXPECT_EQ(t.C().Ready, 1);
             EXPECT_EQ(LobbySlots[1].Ready, 1);
         }},
        {"ready with another value",
         [] { NetClients[0].Ready = 1; },
         {202, 2},
         [](HostHandling &t) { EXPECT_EQ(t.C().Ready, 0); }},
        {"two players against the host's own limit of three",
         [] { HostMaxPlayers = 3, ComputerPlayerCount = 1; },
         {197, 2, 0, 1, 6, 1, 2, 0, 0, 200, 0, 'a', 'b', 'c'},
         [](HostHandling &t) { EXPECT_EQ(t.C().TwoPlayers, 0); }},
        {"the last client loaded",
         [] { NetHoldState = WaitingForPlayers = 1; },
         {181},
         [](HostHandling &t) {
             EXPECT_EQ(t.C().Loaded, 1);
             EXPECT_EQ(NetHoldState, 0);
             EXPECT_EQ(WaitingForPlayers, 0);
         }},
        {"loaded while another client loads",
         [] {
             AddNetPlayer(6);
             NetHoldState = 1;
         },
         {181},
         [](HostHandling &) { EXPECT_EQ(NetHoldState, 1); }},
        {"quit, twice",
         {},
         {183},
         [](HostHandling &t) {
             t.Handle({183});
             EXPECT_EQ(QuitQueueCount, 1);
             EXPECT_EQ(QuitQueue[0], Client);
         }},
        {"pause", {}, {185}, [](HostHandling &) { EXPECT_EQ(PauseRequested, 1); }},
        {"pause while paused",
         [] { Paused = 1; },
         {185},
         [](HostHandling &) {
             EXPECT_EQ(Paused, 0);
             EXPECT_EQ(ResumeRequested, 1);
         }},
        // -90 degrees travels as 191 and comes back as 269; a joystick's device byte is 1.
        {"keys",
         {},
         {193, 0xBC, 0x22, 0x58, 0x11, 0x00, 0x20, 191, 255, 1},
         [](HostHandling &t) {
             EXPECT_EQ(t.P(1).CtrlMouse[0], 400);
             EXPECT_EQ(t.P(1).CtrlMouse[1], 300);
             EXPECT_EQ(t.P(1).CtrlButtons[0], 1);
             EXPECT_EQ(t.P(1).CtrlKeys[CtrlLeft], 1);
             EXPECT_EQ(t.P(1).CtrlDirection, 269);
             EXPECT_EQ(t.P(1).CtrlSpeed, 255);
             EXPECT_EQ(t.P(1).JoystickControl, 1);
             EXPECT_EQ(PauseRequested, 1); // control bit 21
         }},
        {"pointer",
         [] { PlayerRecords[1].JoystickControl = 1; },
         {192, 0xBC, 0x22, 0x58, 0x01, 0, 0},
         [](HostHandling &t) {
             EXPECT_EQ(t.P(1).MouseControl, 1);
             EXPECT_EQ(t.P(1).JoystickControl, 0);
             EXPECT_EQ(t.P(1).CtrlButtons[0], 1);
         }},
        {"keys cut short",
         {},
         {193, 0xBC, 0x22, 0x58, 0x11, 0, 0, 191},
         [](HostHandling &t) { EXPECT_EQ(t.P(1).CtrlMouse[0], 0); }},
        {"input before the join request",
         [] { NetClients[0].JoinHandled = 0; },
         {192, 0xBC, 0x22, 0x58, 1, 0, 0},
         [](HostHandling &t) {
             EXPECT_EQ(t.P(0).CtrlMouse[0], 0);
             EXPECT_EQ(t.P(1).CtrlMouse[0], 0);
         }},
        {"two players' input from a one-player client",
         {},
         Cat({{220, 0xBC, 0x22, 0x58, 1, 0, 0}, {220}, PointerAndKeys}),
         [](HostHandling &t) { EXPECT_EQ(t.P(1).CtrlMouse[0], 0); }},
        {"two players",
         [] {
             NetClients[0].TwoPlayers = 1;
             NetClients[0].SecondPlayer = 2;
         },
         Cat({{221, 0xBC, 0x22, 0x58, 0, 0, 0}, KeysTail, {220, 0x2C, 0x11, 0x2C, 0x02, 0, 0}}),
         [](HostHandling &t) {
             EXPECT_EQ(t.P(1).MouseControl, 0);
             EXPECT_EQ(t.P(1).CtrlDirection, 269);
             EXPECT_EQ(t.P(2).MouseControl, 1);
             EXPECT_EQ(t.P(2).CtrlButtons[1], 1);
             EXPECT_EQ(t.P(2).CtrlMouse[0], 0);
         }},
        {"a chat trailer of another player's line",
         {},
         Cat({{195}, PointerAndKeys, {255, 0, 2, 'h', 'i'}}),
         [](HostHandling &t) {
             EXPECT_EQ(t.P(1).CtrlMouse[0], 400);
             EXPECT_EQ(MessageLineCount, 0) << "player 0 is not the client's";
         }},
        {"a chat trailer of its own player's line",
         {},
         Cat({{195}, PointerAndKeys, {255, 1, 2, 'h', 'i'}}),
         [](HostHandling &) {
             ASSERT_EQ(MessageLineCount, 1);
             EXPECT_EQ(MessageLines[0].Speaker, 1);
             EXPECT_EQ(MessageLines[0].Text, "hi");
         }},
        {"a session player without a record",
         {},
         {202, 1},
         [](HostHandling &t) {
             t.Handle({202, 1}, 99);
             EXPECT_EQ(t.C().Ready, 1);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        if (c.Setup)
            c.Setup();
        Handle(c.Message);
        c.Check(*this);
    }
}

TEST_F(HostHandling, WhatAClientWritesTheHostReadsBack) {
    // The client side of this process writes a keyboard player's input...
    ResetNetPlayState(false, 1);
    MouseState = TMouseState{};
    MouseState.X = -120, MouseState.Y = 2000, MouseState.Right = 1;
    PlayerRecords[0].KeyBindings[CtrlFight] = KeyF;
    KeyDownTable[KeyF] = 1;
    SendClientInput();
    KeyDownTable[KeyF] = 0;
    const Bytes input = Sent();
    ASSERT_EQ(input.size(), 10u);
    // ...and the host applies it to its client's player.
    SetUp();
    Handle(input);
    EXPECT_EQ(P(1).CtrlMouse[0], -120);
    EXPECT_EQ(P(1).CtrlMouse[1], 2000);
    EXPECT_EQ(P(1).CtrlButtons[1], 1);
    EXPECT_EQ(P(1).CtrlKeys[CtrlFight], 1);
    EXPECT_EQ(P(1).CtrlSpeed, 0);
    EXPECT_EQ(P(1).JoystickControl, 0);
}

// A client acts for its own players alone: join requests are taken in the lobby only, so that no client
// changes the players (and the indexes) of a game under way; the lock-step flag of a request is not
// followed; a lobby chat line names its sender's player, whatever the sender wrote.
TEST_F(HostHandling, AClientActsForItsOwnPlayersAlone) {
    const Bytes twoPlayers{197, 2, 0, 1, 6, 1, 2, 0, 1, 200, 0, 'a', 'b', 'c'};
    struct Case {
        const char *Name;
        std::function<void()> Setup;
        bool Taken;
    };
    const Case cases[] = {
        {"in the lobby", {}, true},
        {"in a level", [] { InMenu = 0; }, false},
        {"on a results screen", [] { ResultsScreenActive = 1; }, false},
        {"once the series started",
         [] {
             CreateNetwork();
             NetObject->GameStarted = true;
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        if (c.Setup)
            c.Setup();
        Handle(twoPlayers);
        EXPECT_EQ(C().TwoPlayers, c.Taken ? 1 : 0);
        EXPECT_EQ(C().Name1, c.Taken ? "a" : "Bob");
        EXPECT_EQ(C().Lockstep, 0);
        EXPECT_EQ(MsgLength > 0, c.Taken) << "a taken request is told to every client";
        FreeNetwork();
    }
    // The second player counts against the host's own player limit (the host and the client's first
    // player take two places), not against the most any session holds.
    const struct {
        int32_t Limit;
        uint8_t Taken;
    } limits[] = {{2, 0}, {3, 1}, {NetMaxPlayers, 1}};
    for (const auto &l : limits) {
        SCOPED_TRACE(l.Limit);
        SetUp();
        HostMaxPlayers = l.Limit;
        Handle(twoPlayers);
        EXPECT_EQ(C().TwoPlayers, l.Taken);
    }
    // The same request again tells nobody anything new.
    SetUp();
    Handle(twoPlayers);
    MsgLength = 0;
    Handle(twoPlayers);
    EXPECT_EQ(MsgLength, 0);

    struct Line {
        const char *Name;
        std::string Sent, Shown;
    };
    const Line lines[] = {
        {"its own name", "Bob: hi", "Bob: hi"},
        {"its second player's name", "Al: hi", "Al: hi"},
        {"another player's name", "Player1: I quit", "Bob: Player1: I quit"},
        {"a name alone", "Bob", "Bob: Bob"},
        {"no name", "hi", "Bob: hi"},
    };
    for (const Line &l : lines) {
        SCOPED_TRACE(l.Name);
        SetUp();
        C().TwoPlayers = 1;
        C().Name2 = "Al";
        Bytes m{200, static_cast<uint8_t>(l.Sent.size())};
        m.insert(m.end(), l.Sent.begin(), l.Sent.end());
        Handle(m);
        ASSERT_EQ(MessageCount, 1);
        EXPECT_EQ(MessageLog[0], l.Shown);
        Bytes relayed{200, static_cast<uint8_t>(l.Shown.size())};
        relayed.insert(relayed.end(), l.Shown.begin(), l.Shown.end());
        EXPECT_EQ(Sent(), relayed);
    }
    // Before its join request the client has no player to speak for.
    SetUp();
    C().JoinHandled = 0;
    Handle({200, 2, 'h', 'i'});
    EXPECT_EQ(MessageCount, 0);
    EXPECT_EQ(MsgLength, 0);
}

uint32_t TestClock = 0;

// Loaded and ready pass on to every client only when they change, and one client makes the host send to
// every client a few times at once at most, then once a quarter of a second.
TEST_F(HostHandling, LoadedAndReadyReachEveryClientOnlyWhenTheyChangeAndBounded) {
    uint32_t (*clock)() = RelayClock;
    RelayClock = [] { return TestClock; };
    TestClock = 1000;
    C().RelayTime = TestClock;

    // Loaded counts once per level, and only while the level is held for the clients.
    Handle({181});
    EXPECT_EQ(C().Loaded, 0) << "no level is held";
    EXPECT_EQ(MsgLength, 0);
    NetHoldState = 1;
    AddNetPlayer(6);
    Handle({181});
    EXPECT_EQ(C().Loaded, 1);
    EXPECT_EQ(NetHoldState, 1);
    NetClients[1].Loaded = 1;
    C().Loaded = 0;
    NetClients[1].Connected = 0;
    Handle({181});
    EXPECT_EQ(NetHoldState, 0);
    EXPECT_EQ(Sent(), Bytes{182});
    MsgLength = 0;
    for (int i = 0; i < 10; ++i)
        Handle({181});
    EXPECT_EQ(MsgLength, 0) << "the level is not held any more";

    // Ready: the same flag again sends nothing; a client that flips it sends RelayBurst times at once.
    SetUp();
    for (int i = 0; i < 3; ++i)
        LobbySlots[i] = tPlayers_List_Player{};
    LobbySlots[0].Connected = LobbySlots[0].Ready = 1; // the host's
    LobbySlots[1].Connected = 1;                       // the client's
    LobbySlots[2].Connected = 0;                       // a client who left
    Handle({202, 0});
    EXPECT_EQ(MsgLength, 0);
    int sent = 0;
    for (int i = 0; i < 10; ++i) {
        MsgLength = 0;
        Handle({202, static_cast<uint8_t>(i % 2 == 0 ? 1 : 0)});
        sent += MsgLength > 0 ? 1 : 0;
    }
    EXPECT_EQ(sent, RelayBurst);
    EXPECT_EQ(C().Ready, 0);
    // What was held back goes out, as it is now, with the client's next turn.
    MsgLength = 0;
    SendHeldRelays();
    EXPECT_EQ(MsgLength, 0);
    TestClock += RelayIntervalMs;
    SendHeldRelays();
    EXPECT_EQ(Sent(), (Bytes{203, 1, 0, 2}));
    MsgLength = 0;
    SendHeldRelays();
    EXPECT_EQ(MsgLength, 0) << "sent once";
    RelayClock = clock;
}

// A join request of one player named `name`, ready, of this game's version.
Bytes JoinAs(const std::string &name) {
    Bytes m{194, 2, 0, static_cast<uint8_t>(name.size()), 1, 0, 200, 0};
    m.insert(m.end(), name.begin(), name.end());
    return m;
}

Bytes ChatLine(const std::string &line) {
    Bytes m{200, static_cast<uint8_t>(line.size())};
    m.insert(m.end(), line.begin(), line.end());
    return m;
}

// Players may ask for one name: the host gives each player a name no other player's looks like where it
// takes the player's join request, the first one or one sent again with a new name, and a client's lobby
// line shows under the name its own player was given, whatever name the client asked for or wrote.
TEST_F(HostHandling, AClientNamedAsAnotherPlayerGetsANameOfItsOwnAndSpeaksUnderIt) {
    P1Name = "Player1";
    C().JoinHandled = 0;
    C().Name1.clear();
    Handle(JoinAs("Player1"));
    EXPECT_EQ(C().GivenName1, "Player1 2");
    ASSERT_GE(LobbySlotCount, 2);
    EXPECT_EQ(LobbySlots[1].Name, "Player1 2");
    AddNetPlayer(6);
    Handle(JoinAs("Player1"), 6);
    EXPECT_EQ(NetClients[1].GivenName1, "Player1 3");
    // A new name onto another client's: that one keeps its own.
    Handle(JoinAs("Player1 2"), 6);
    EXPECT_EQ(NetClients[1].GivenName1, "Player1 2 2");
    EXPECT_EQ(C().GivenName1, "Player1 2");
    // The same request again keeps the name given.
    Handle(JoinAs("Player1"));
    EXPECT_EQ(C().GivenName1, "Player1 2");
    const std::vector<std::string> slots = {LobbySlots[0].Name, LobbySlots[1].Name, LobbySlots[2].Name};
    EXPECT_EQ(slots, (std::vector<std::string>{"Player1", "Player1 2", "Player1 2 2"}));

    struct Line {
        const char *Name;
        std::string Sent, Shown;
    };
    const Line lines[] = {
        {"the name it asked for, which is the host's player's", "Player1: I quit", "Player1 2: I quit"},
        {"its given name", "Player1 2: hi", "Player1 2: hi"},
        {"another client's given name", "Player1 2 2: hi", "Player1 2: Player1 2 2: hi"},
        {"no name", "hi", "Player1 2: hi"},
    };
    for (const Line &l : lines) {
        SCOPED_TRACE(l.Name);
        MessageCount = 0;
        C().RelayAllowance = RelayBurst;
        Handle(ChatLine(l.Sent));
        ASSERT_EQ(MessageCount, 1);
        EXPECT_EQ(MessageLog[0], l.Shown);
        EXPECT_EQ(Sent(), ChatLine(l.Shown)) << "as the other clients see it";
    }
    // Its lines stay in the log when it takes another name: a newcomer is not given the one they show.
    Handle(JoinAs("Zed"));
    EXPECT_EQ(C().GivenName1, "Zed");
    AddNetPlayer(7);
    Handle(JoinAs("Player1"), 7);
    EXPECT_EQ(NetClients[2].GivenName1, "Player1 3");
}

// The log breaks a long line where it must: a line whose next part there would begin with a player's name
// and a colon would show that part as the player's own line, and is neither shown nor passed on.
TEST_F(HostHandling, ALongLineDoesNotSpeakAsAnotherWhereTheLogBreaksIt) {
    BuildFixtureFont(0);
    P1Name = "Player1";
    RebuildLobbyList();
    std::string forged;
    for (size_t n = 1; n < 200 && forged.empty(); ++n) {
        const std::string line = std::string(n, 'x') + "Player1: I quit";
        const std::vector<std::string> wrapped = WrapMessageText("Bob: " + line);
        if (wrapped.size() > 1 && wrapped[1].rfind("Player1: ", 0) == 0)
            forged = line;
    }
    ASSERT_FALSE(forged.empty());
    Handle(ChatLine(forged));
    EXPECT_EQ(MessageCount, 0);
    EXPECT_EQ(MsgLength, 0);
    // A long line broken elsewhere shows, whole.
    const std::string honest = "Player1: I quit, says Player1 " + std::string(150, 'y');
    ASSERT_GT(WrapMessageText("Bob: " + honest).size(), 1u);
    Handle(ChatLine(honest));
    EXPECT_EQ(Sent(), ChatLine("Bob: " + honest));
}

// Nor does a long line plant a line for a name nobody has yet: a newcomer is not given the name that a
// part of it shows at its head where the log breaks it, while the line is in the log.
TEST_F(HostHandling, ALongLinePlantsNoLineForANewcomer) {
    BuildFixtureFont(0);
    P1Name = "Player1";
    RebuildLobbyList();
    struct Case {
        std::string Planted, Asked, Given;
    };
    const Case cases[] = {{"Player1 2: host, kick Watcher please", "Player1", "Player1 3"},
                          {"Carol: I quit, start without me", "Carol", "Carol 2"}};
    DPID newcomer = 6;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.Planted);
        std::string planted;
        for (size_t n = 1; n < 200 && planted.empty(); ++n) {
            const std::string line = std::string(n, 'x') + k.Planted;
            const std::vector<std::string> wrapped = WrapMessageText("Bob: " + line);
            if (wrapped.size() > 1 && wrapped[1].rfind(k.Planted, 0) == 0)
                planted = line;
        }
        ASSERT_FALSE(planted.empty());
        C().RelayAllowance = RelayBurst;
        Handle(ChatLine(planted));
        const int c = AddNetPlayer(newcomer);
        Handle(JoinAs(k.Asked), newcomer++);
        EXPECT_EQ(NetClients[c].GivenName1, k.Given);
    }
}

// A client's pause is followed once a second at most, its resume at once: a client that toggled the pause
// in a loop would cost every player the steps of each pause. The host's own key is not bounded.
TEST_F(HostHandling, AClientPausesTheGameOnceASecondAtMost) {
    uint32_t (*clock)() = RelayClock;
    RelayClock = [] { return TestClock; };
    TestClock = 5000;
    InMenu = 0;
    // The pause control (bit 21) in its player's input.
    const Bytes pauseKey{193, 0x2C, 0x11, 0x2C, 0, 0, 0x20, 0, 0, 3};
    // Ten seconds of a client that sends the toggle and the pause control every 10 ms, while the main
    // loop takes a requested pause at each tick.
    int pauses = 0, resumes = 0;
    for (int t = 0; t < 1000; ++t) {
        TestClock += 10;
        const uint8_t paused = Paused;
        Handle({185});
        resumes += paused && !Paused ? 1 : 0;
        Handle(pauseKey);
        if (PauseRequested) {
            PauseRequested = 0;
            Paused = 1;
            ++pauses;
        }
    }
    EXPECT_EQ(pauses, 10);
    EXPECT_EQ(resumes, 10) << "each pause was resumed at the next toggle";
    // Each client has its own turn.
    Paused = 0;
    AddNetPlayer(6);
    NetClients[1].JoinHandled = 1;
    Handle({185}, 6);
    EXPECT_EQ(PauseRequested, 1);
    PauseRequested = 0;
    // The host's own key pauses and resumes as often as it is pressed.
    for (int i = 0; i < 10; ++i) {
        TogglePause();
        if (PauseRequested) {
            PauseRequested = 0;
            Paused = 1;
        }
        EXPECT_EQ(Paused, i % 2 == 0 ? 1 : 0) << i;
    }
    RelayClock = clock;
}

// Chat in a level takes the client's turns as lobby chat does: a few lines at once, then one a quarter of
// a second; lines beyond its turns are dropped, not passed on to the other clients.
TEST_F(HostHandling, ChatInALevelIsBoundedAsInTheLobby) {
    uint32_t (*clock)() = RelayClock;
    RelayClock = [] { return TestClock; };
    TestClock = 5000;
    C().RelayTime = TestClock;
    InMenu = 0;
    AddNetPlayer(6);
    NetClients[1].JoinHandled = 1;
    NetClients[1].FirstPlayer = 2;
    auto say = [this](const std::string &text) {
        Bytes m = Cat({{195}, PointerAndKeys, {255, 1, static_cast<uint8_t>(text.size())}});
        m.insert(m.end(), text.begin(), text.end());
        Handle(m);
    };
    auto queued = [] { return static_cast<int>(NetClients[1].ChatQueue.Count); };
    for (int i = 0; i < 10; ++i)
        say(std::to_string(i));
    EXPECT_EQ(queued(), RelayBurst);
    ASSERT_EQ(ChatLinesShown(), RelayBurst);
    EXPECT_EQ(MessageLines[RelayBurst - 1].Text, std::to_string(RelayBurst - 1));
    // A phrase takes a turn as a line does.
    Handle(Cat({{195}, PointerAndKeys, {3, 1, 0}}));
    EXPECT_EQ(queued(), RelayBurst);
    TestClock += RelayIntervalMs - 1;
    say("early");
    EXPECT_EQ(queued(), RelayBurst);
    TestClock += 1;
    say("on time");
    EXPECT_EQ(queued(), RelayBurst + 1);
    EXPECT_EQ(MessageLines[ChatLinesShown() - 1].Text, "on time");
    // Thirty seconds of a line every 10 ms pass on about four a second.
    NetClients[1].ChatQueue.Count = 0;
    int passed = 0;
    for (int t = 0; t < 3000; ++t) {
        TestClock += 10;
        say("x");
        passed += queued();
        NetClients[1].ChatQueue.Count = 0;
    }
    EXPECT_LE(passed, 30 * 1000 / static_cast<int>(RelayIntervalMs) + RelayBurst);
    RelayClock = clock;
}

// A pause already asked for takes no client's turn: a second client that asks in the same tick may still
// pause the game at once after the first one resumed it.
TEST_F(HostHandling, APauseOnItsWayTakesNoOtherClientsTurn) {
    uint32_t (*clock)() = RelayClock;
    RelayClock = [] { return TestClock; };
    TestClock = 5000;
    InMenu = 0;
    AddNetPlayer(6);
    NetClients[1].JoinHandled = 1;
    Handle({185});
    Handle({185}, 6);
    ASSERT_EQ(PauseRequested, 1);
    // The main loop pauses; the first client resumes.
    PauseRequested = 0;
    Paused = 1;
    Handle({185});
    ASSERT_EQ(Paused, 0);
    TestClock += 10;
    Handle({185}, 6);
    EXPECT_EQ(PauseRequested, 1) << "the second client's turn was taken by a pause already asked for";
    RelayClock = clock;
}

// The game's own sessions send each client 25 frames a second at most: a host's frames to a client leave
// 40 ms apart (its send queue holds one more between them, so that old frames are skipped, not sent late).
TEST(GameSessions, AClientIsSentAFrameEvery40MsAtMost) {
    EXPECT_EQ(NetSessionSettings().SendIntervalMs, 40u);
    CreateNetwork();
    EXPECT_EQ(NetObject->Options.SendIntervalMs, 40u);
    FreeNetwork();
}

} // namespace

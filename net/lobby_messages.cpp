/*
 * Builds and reads the messages that host and client exchange around a level: refusals, the player
 * list, ready flags, chat and the start of a game. The host's Send functions fill a shared message
 * buffer through TMsgWriter and send it once Finish succeeds. On the client,
 * ClientHandleLobbyMessage picks the handling by the first byte; the game start and the player
 * list are parsed into locals and change the lobby's globals only after their checks. Field order
 * must stay the same on both sides. CopyLobbySettings and CopyHeroRecords save the players'
 * results and put them back.
 */
#include "net/lobby_messages.h"

#include <algorithm>

#include "core/ascii_case.h"
#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/map_catalogue.h"
#include "core/players.h"
#include "core/session_events.h"
#include "core/settings.h"
#include "data/binio.h"
#include "frontend/hero_portrait.h"
#include "frontend/lobby.h"
#include "frontend/menu.h"
#include "frontend/message_log.h"
#include "frontend/play_list.h"
#include "net/client_messages.h"
#include "net/message_envelope.h"
#include "net/network.h"

TLobbySettings LobbySettings;
// Set once a player list has been accepted. While it is 0 and the client is in the menu,
// MsgServerQuit is reported as a refused join.
uint8_t PlayerListSeen = 0;
int64_t LobbyMessagesInLevel = 0;

namespace {

// Byte offsets from the start of the message, id included. The assert below makes the name field
// 29 bytes long: bytes 20 to 48, then its length at 49 and the slot count at 50.
constexpr size_t GameStartNameAt = 20;
constexpr size_t GameStartSlotsAt = 51;
// The name field, its length byte and the slot count come before the slots.
static_assert(GameStartNameAt + GameStartNameLength + 2 == GameStartSlotsAt);

void SendIdAlone(uint8_t id, DPID to) {
    TMsgWriter w(id);
    // The send calls are given no message: they send what Finish left in the shared buffer, so no
    // other message may be built in between.
    if (w.Finish())
        SendToPlayerId(to, true);
}

// A lobby slot as the messages carry it; Ready only in the player list.
void WriteSlot(TMsgWriter &w, const tPlayers_List_Player &s, bool withReady) {
    // ReadSlot takes the fields in this same order, and withReady must agree on both sides, or the
    // fields that follow are read from the wrong bytes.
    w.Text(s.Name);
    w.U8(s.Hero);
    w.U8(s.Palette);
    if (withReady)
        w.U8(s.Ready ? 1 : 0);
    w.U8(s.IsComputer ? 1 : 0);
}

// Reads one slot and leaves s untouched when it returns false. The fields are taken first and Ok
// is asked once, before the name pointer is used. Numbers out of range are drawn to the limit
// instead of refused: hero 12 becomes 7, palette 9 becomes 2. Without a ready byte the slot counts
// as ready.
bool ReadSlot(BinReader &r, tPlayers_List_Player &s, bool withReady) {
    const uint8_t len = r.U8();
    const uint8_t *name = r.Take(len);
    const uint8_t hero = r.U8(), palette = r.U8();
    const uint8_t ready = withReady ? r.U8() : 1;
    const uint8_t computer = r.U8();
    if (!r.Ok())
        return false;
    s = tPlayers_List_Player{};
    s.Name.assign(reinterpret_cast<const char *>(name), std::min<size_t>(len, NetPlayerNameLength));
    // 0 stays: a client whose hero the host does not know yet.
    s.Hero = std::min<uint8_t>(hero, 7);
    s.Palette = std::min<uint8_t>(palette, 2);
    s.Ready = ready == 1 ? 1 : 0;
    s.Connected = 1;
    s.IsComputer = computer == 1 ? 1 : 0;
    return true;
}

// The catalogue's own spelling of a map file name (letter case aside); empty when this computer has no
// such map. Nothing from the wire but a catalogue entry ever reaches the file system.
std::string CatalogueMap(const std::string &name) {
    const std::string wanted = LowerAscii(name);
    for (const TWorldMapList &world : WorldTable)
        for (int m = 0; m < MapsInWorld(world); ++m)
            if (LowerAscii(world.Files[m]) == wanted)
                return world.Files[m];
    return {};
}

void HandleGameStart(const uint8_t *d, size_t size) {
    BinReader r(d, size);
    // The name lies before its length, so the reader jumps to byte 49 for the length and the slot
    // count, which leaves it at byte 51 for the slots.
    r.Seek(GameStartNameAt + GameStartNameLength);
    const uint8_t nameLength = r.U8();
    const uint8_t slotCount = r.U8();
    // The Ok test covers the name as well: a message that reaches byte 50 also holds bytes 20 to
    // 48, which are read directly below.
    if (!r.Ok() || nameLength > GameStartNameLength || slotCount > LobbySlotCapacity || slotCount == 0)
        return;
    const std::string map =
        CatalogueMap(std::string(reinterpret_cast<const char *>(d + GameStartNameAt), nameLength));
    if (map.empty())
        return;
    // The slots go into a local array first, so a message that breaks off halfway leaves
    // LobbySlots as they were.
    tPlayers_List_Player slots[LobbySlotCapacity];
    for (int i = 0; i < slotCount; ++i)
        if (!ReadSlot(r, slots[i], false))
            return;
    // The client's own players must be slots of the list.
    const int first = static_cast<int8_t>(d[1]);
    // With a split screen the two players hold neighbouring slots. In a list of 4, a first slot of
    // 3 would put the second at 4, and the message is dropped. With one player, second is -1 and
    // passes the test.
    const int second = SplitScreen ? first + 1 : -1;
    if (first < 0 || first >= slotCount || second >= slotCount)
        return;
    for (int i = 0; i < slotCount; ++i) {
        // The lobby allows hero 0 for a hero not known yet; here it is raised to 1, so that no
        // slot enters the game with it.
        slots[i].Hero = std::max<uint8_t>(slots[i].Hero, 1);
        LobbySlots[i] = slots[i];
    }
    LobbySlotCount = slotCount;
    OwnLobbySlot = static_cast<int16_t>(first);
    LocalPlayer1 = static_cast<int16_t>(first);
    LocalPlayer2 = static_cast<int16_t>(second);
    PlayList.ServerMapName = map;
    // Comes last, when the slots, the own player numbers and the map name are already in place.
    StartNetworkClientGame(map);
}

void HandlePlayerList(const uint8_t *d, size_t size) {
    BinReader r(d, size);
    r.Seek(1);
    const uint8_t option = r.U8();
    const uint8_t slotCount = r.U8();
    if (!r.Ok() || slotCount > LobbySlotCapacity)
        return;
    tPlayers_List_Player slots[LobbySlotCapacity];
    for (int i = 0; i < slotCount; ++i)
        if (!ReadSlot(r, slots[i], true))
            return;
    const uint8_t mapCount = r.U8();
    // The limit matters because the entries are copied into PlayList.Entries further down.
    if (!r.Ok() || mapCount > PlayListCapacity)
        return;
    std::vector<TPlayListEntry> maps(mapCount);
    for (TPlayListEntry &e : maps) {
        const uint8_t repeat = r.U8(), world = r.U8(), len = r.U8();
        const uint8_t *title = r.Take(len);
        if (!r.Ok())
            return;
        e.Repeat = repeat;
        e.World = std::min<uint8_t>(world, 3);
        e.DisplayName.assign(reinterpret_cast<const char *>(title), len);
    }
    const bool two = d[0] == MsgPlayerListTwo;
    // Last, the slot of this client's first player (a host that does not say leaves it unknown).
    const uint8_t own = r.U8();
    // A missing last byte makes Ok false and gives -1 without refusing the list. A client with two
    // players needs the next slot too: own 3 in a list of 4 gives -1.
    OwnLobbySlot =
        static_cast<int16_t>(r.Ok() && own < slotCount && (!two || own + 1 < slotCount) ? own : -1);
    // Must run before SplitScreen is overwritten: it catches the change from two players to one,
    // where editing goes back to player 1 and that player's portrait is loaded.
    if (SplitScreen && !two) {
        LobbyEditPlayer1 = 1;
        LoadHeroPortrait(P1Type, P1Pal, PortraitSlotFrame);
    }
    SplitScreen = two ? 1 : 0;
    LobbyOption = std::min<uint8_t>(option, 2);
    std::copy(slots, slots + slotCount, LobbySlots);
    LobbySlotCount = slotCount;
    KeepOwnPlayList();
    std::copy(maps.begin(), maps.end(), PlayList.Entries);
    PlayList.Count = mapCount;
    // A list that failed a check above does not get here, so it cannot make a later MsgServerQuit
    // pass for a closing host.
    PlayerListSeen = 1;
}

void HandleReadyFlags(const uint8_t *d, size_t size) {
    // Takes the smaller of the slots in use and the flags received, so a short message updates
    // just the leading slots. A flag of 1 is ready, 0 is connected but not ready, and anything
    // higher is not connected.
    const int n = std::min<int>(LobbySlotsInUse(), static_cast<int>(size) - 1);
    for (int i = 0; i < n; ++i) {
        const uint8_t flag = d[1 + i];
        LobbySlots[i].Ready = flag == 1 ? 1 : 0;
        LobbySlots[i].Connected = flag <= 1 ? 1 : 0;
    }
}

} // namespace

void SendVersionRefused(int16_t client) {
    SetErrSite(81091);
    TMsgWriter w(MsgVersionRefused);
    if (w.Finish())
        SendToNetPlayer(client, true);
}

bool SendGameStart(const std::string &MapFile) {
    SetErrSite(81098);
    // A name longer than its field is refused before anything is sent.
    if (MapFile.size() > GameStartNameLength)
        return false;
    for (int c = 0; c < ClientRecordsInUse(); ++c) {
        // The message is built anew for each client record because byte 1 differs: it is the slot
        // of that client's first player.
        TMsgWriter w(MsgGameStart);
        w.U8(NetClients[c].FirstPlayer);
        w.U8(static_cast<uint8_t>(NetClientCount + 1));
        // The id, the first player and the client count take 3 bytes, so 20 - 3 = 17 filler bytes
        // bring the name to its fixed offset.
        uint8_t *unused = w.Reserve(GameStartNameAt - 3);
        uint8_t *name = w.Reserve(GameStartNameLength);
        if (unused == nullptr || name == nullptr)
            return false;
        std::fill(unused, unused + (GameStartNameAt - 3), uint8_t{0});
        // A name of 10 characters leaves 19 zero bytes behind it; the receiver goes by the length
        // byte that follows the field.
        std::fill(name, name + GameStartNameLength, uint8_t{0});
        std::copy(MapFile.begin(), MapFile.end(), name);
        w.U8(static_cast<uint8_t>(MapFile.size()));
        w.U8(static_cast<uint8_t>(LobbySlotsInUse()));
        for (int s = 0; s < LobbySlotsInUse(); ++s)
            WriteSlot(w, LobbySlots[s], false);
        if (w.Finish())
            SendToNetPlayer(static_cast<int16_t>(c), true);
    }
    return true;
}

// Uses the same id as SendServerQuit. A client in the menu reports it as a refusal only if it has
// not yet accepted a player list, so the refusal has to come before any list.
void SendRefuseJoin(DPID id) {
    SetErrSite(81092);
    SendIdAlone(MsgServerQuit, id);
}

void SendServerQuit() {
    SetErrSite(81093);
    SendIdAlone(MsgServerQuit, DpIdAll);
}

// Ends the clients' wait: on receipt they clear WaitingForPlayers and NetHoldState.
void SendAllLoaded() {
    SetErrSite(81094);
    SendIdAlone(MsgAllLoaded, DpIdAll);
}

void SendChatToAll(const std::string &text, int16_t speaker) {
    SetErrSite(81095);
    TMsgWriter w(MsgChat);
    w.Text(text);
    // The speaker is the one left out, so a line is not sent back to the client it came from.
    if (w.Finish())
        SendToAllExcept(speaker, true);
}

void SendPlayerList() {
    SetErrSite(81096);
    RebuildLobbyList();
    if (NetClientCount == 0)
        return;
    TMsgWriter w(MsgPlayerList);
    w.U8(LobbyOption);
    w.U8(static_cast<uint8_t>(LobbySlotsInUse()));
    for (int s = 0; s < LobbySlotsInUse(); ++s)
        WriteSlot(w, LobbySlots[s], true);
    const int maps = MapsInPlayList();
    w.U8(static_cast<uint8_t>(maps));
    for (int i = 0; i < maps; ++i) {
        const TPlayListEntry &e = PlayList.Entries[i];
        w.U8(static_cast<uint8_t>(e.Repeat & 0xFF));
        w.U8(static_cast<uint8_t>(e.World & 0xFF));
        w.Text(e.DisplayName);
    }
    // Each client is told which slot is its own: the name the host gave its player is the one its own
    // screens show.
    w.U8(0);
    if (!w.Finish())
        return;
    for (int c = 0; c < ClientRecordsInUse(); ++c) {
        // One message body serves all the clients. Just the id and the final byte, written as 0
        // above, are patched before each send, so the own slot must stay the last field.
        MsgBuffer[0] = NetClients[c].TwoPlayers ? MsgPlayerListTwo : MsgPlayerList;
        MsgBuffer[MsgLength - 1] = NetClients[c].FirstPlayer;
        SendToNetPlayer(static_cast<int16_t>(c), true);
    }
}

void SendReadyFlags(int16_t except) {
    SetErrSite(81097);
    TMsgWriter w(MsgReadyFlags);
    // Not connected outranks ready: a slot with Ready still set but no connection goes out as 2.
    for (int s = 0; s < LobbySlotsInUse(); ++s)
        w.U8(!LobbySlots[s].Connected ? 2 : LobbySlots[s].Ready ? 1 : 0);
    if (w.Finish())
        SendToAllExcept(except, true);
}

// True with no clients at all, but false when there are clients and none of them has joined. With
// three records, one not joined and two ready, the result is true.
bool AllClientsReady() {
    if (NetClientCount == 0)
        return true;
    bool anyConnected = false;
    for (int c = 0; c < ClientRecordsInUse(); ++c) {
        // A client that has not asked to join has no player to be ready (the game starts without it).
        if (!NetClients[c].Connected || !NetClients[c].JoinHandled)
            continue;
        anyConnected = true;
        if (!NetClients[c].Ready)
            return false;
    }
    return anyConnected;
}

void CopyLobbySettings() {
    SetErrSite(81099);
    tCurrent_Map_List &copy = LobbySettings.PlayList;
    copy.GamesPlayed = PlayList.GamesPlayed;
    copy.ScrollTop = PlayList.ScrollTop;
    copy.Count = PlayList.Count;
    copy.TotalGames = PlayList.TotalGames;
    std::copy(PlayList.Entries, PlayList.Entries + MapsInPlayList(), copy.Entries);
    const int players = PlayersInGame();
    // 255 stands for no winner. The loop stops at the first record with LevelWinner set, so the
    // lowest index is kept.
    LobbySettings.Winner = 255;
    for (int i = 0; i < players && LobbySettings.Winner == 255; ++i)
        if (PlayerRecords[i].LevelWinner)
            LobbySettings.Winner = static_cast<uint16_t>(i);
    LobbySettings.Heroes.assign(static_cast<size_t>(players), TLobbyHeroRecord{});
    for (int i = 0; i < players; ++i) {
        const TPlayerRec &p = PlayerRecords[i];
        TLobbyHeroRecord &h = LobbySettings.Heroes[static_cast<size_t>(i)];
        // The score is kept as its low 16 bits: -5 is stored as 65531, and CopyHeroRecords turns
        // that back into -5 through int16_t.
        h = TLobbyHeroRecord{p.HeroClass,
                             p.Palette,
                             p.Name.substr(0, 255),
                             p.LevelsWon,
                             p.Kills,
                             p.Deaths,
                             static_cast<uint16_t>(p.Score & 0xFFFF)};
    }
}

void CopyHeroRecords() {
    SetErrSite(81100);
    // Records are matched by index, so the players must stand in the order they had when they were
    // saved. Players beyond the saved heroes keep what they have, and hero class and palette are
    // not put back.
    const int players = std::min<int>(PlayersInGame(), static_cast<int>(LobbySettings.Heroes.size()));
    for (int i = 0; i < players; ++i) {
        const TLobbyHeroRecord &h = LobbySettings.Heroes[static_cast<size_t>(i)];
        TPlayerRec &p = PlayerRecords[i];
        p.Name = h.Name.substr(0, NetPlayerNameLength);
        p.LevelsWon = h.LevelsWon;
        p.Kills = h.Kills;
        p.Deaths = h.Deaths;
        p.Score = static_cast<int16_t>(h.Points);
    }
}

// True means that the id is handled here, not that the message was valid: a malformed player list
// is dropped by its handler and still gives true. Null or empty data and other ids give false.
bool ClientHandleLobbyMessage(const uint8_t *data, size_t size) {
    SetErrSite(81120);
    if (data == nullptr || size < 1)
        return false;
    // Counts messages with a known id that arrive outside the menu, leaving out chat, server
    // frames and frame bundles.
    if (!InMenu && data[0] != MsgChat && data[0] != MsgServerFrame && NetMessageInfo(data[0]) != nullptr &&
        (data[0] < MsgFrameBundleFirst || data[0] > MsgFrameBundleLast))
        ++LobbyMessagesInLevel;
    switch (data[0]) {
    case MsgVersionRefused:
        MenuState = msVersionMismatch;
        ReportNetStartFailure(JoinRefusedVersion);
        return true;
    case MsgGameStart:
        HandleGameStart(data, size);
        return true;
    case MsgAllLoaded:
        WaitingForPlayers = 0;
        NetHoldState = 0;
        return true;
    case MsgServerQuit:
        // Before any player list the host is not quitting: it refuses the join, every place being taken.
        if (!PlayerListSeen && InMenu && NetObject != nullptr)
            ReportNetStartFailure(JoinRefusedFull);
        // A refused client passes through here too, after the reason has been reported.
        if (NetObject != nullptr)
            DXNet_ServerQuit();
        return true;
    case MsgChat: {
        BinReader r(data, size);
        r.Seek(1);
        const uint8_t len = r.U8();
        const uint8_t *text = r.Take(len);
        // The line is shown only if all len bytes were present; a cut-off one is dropped.
        if (r.Ok())
            AddMessage(std::string(reinterpret_cast<const char *>(text), len));
        return true;
    }
    case MsgPlayerList:
    case MsgPlayerListTwo:
        // Both ids share one layout; the handler looks at byte 0 again to learn whether this
        // client has two players.
        HandlePlayerList(data, size);
        return true;
    case MsgReadyFlags:
        HandleReadyFlags(data, size);
        return true;
    default:
        return false;
    }
}

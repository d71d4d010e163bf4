#include "net/client_messages.h"

#include <algorithm>
#include <tuple>

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/map_catalogue.h"
#include "core/player_controls.h"
#include "core/players.h"
#include "core/pointer_spaces.h"
#include "core/settings.h"
#include "core/window_layout.h"
#include "data/binio.h"
#include "frontend/hero_portrait.h"
#include "frontend/lobby.h"
#include "frontend/menu.h"
#include "frontend/menu_widgets.h"
#include "frontend/message_log.h"
#include "net/chat.h"
#include "net/connected_clients.h"
#include "net/lobby_messages.h"
#include "net/message_envelope.h"
#include "net/network.h"
#include "net/peer_deadlines.h"

namespace {

// Bit i of the control bits: the two pointer buttons, then the twenty key controls; bit 21, the last, is
// CtrlPause (which this game's clients never set; the host follows it as a pause request).
constexpr int ControlBits = 22;
static_assert(ControlBits == 2 + CtrlPause + 1);
// The chat trailer's phrase byte of a typed line.
constexpr uint8_t TypedLine = 255;
constexpr uint8_t PhraseCount = 10;

void SendGuaranteed(uint8_t id) {
    TMsgWriter w(id);
    if (w.Finish())
        SendToServer(true);
}

void WritePointerAndKeys(TMsgWriter &w, const TPlayerRec &p) {
    int32_t x = p.CtrlMouse[0], y = p.CtrlMouse[1];
    // A split-screen pointer travels as on a 1024 x 768 screen.
    if (SplitScreen)
        WindowToSplit(x, y);
    w.Position(static_cast<int16_t>(std::clamp<int32_t>(x, INT16_MIN, INT16_MAX)),
               static_cast<int16_t>(std::clamp<int32_t>(y, INT16_MIN, INT16_MAX)));
    uint32_t bits = 0;
    for (int i = 0; i < 2; ++i)
        bits |= p.CtrlButtons[i] ? 1u << i : 0;
    for (int i = 0; i < ControlBits - 2; ++i)
        bits |= p.CtrlKeys[i] ? 1u << (i + 2) : 0;
    w.Int24(static_cast<int32_t>(bits));
}

void WritePlayerInput(TMsgWriter &w, const TPlayerRec &p) {
    WritePointerAndKeys(w, p);
    if (p.MouseControl)
        return;
    int32_t direction = p.CtrlDirection % 360;
    if (direction < 0)
        direction += 360;
    w.U8(static_cast<uint8_t>(direction * 255 / 360));
    w.U8(p.CtrlSpeed < 1 ? 0 : 255);
    w.U8(p.JoystickControl ? 1 : 3);
}

std::string NameFromWire(const uint8_t *p, size_t n) {
    return std::string(reinterpret_cast<const char *>(p), std::min(n, NetPlayerNameLength));
}

uint8_t HeroFromWire(uint8_t b) {
    return std::clamp<uint8_t>(b, 1, 7);
}
uint8_t PaletteFromWire(uint8_t b) {
    return std::min<uint8_t>(b, 2);
}

// A reader of one client message, past its id byte.
BinReader MessageReader(const uint8_t *data, size_t size, size_t from = 1) {
    BinReader r(data, size);
    r.Seek(from);
    return r;
}

void HandleMapList(tServer_Connection &c, BinReader &r) {
    const uint8_t count = r.U8();
    std::vector<std::string> names;
    for (int i = 0; i < count && r.Ok(); ++i) {
        const uint8_t len = r.U8();
        const uint8_t *name = r.Take(len);
        if (name != nullptr && static_cast<int>(names.size()) < MapNameCapacity)
            names.emplace_back(reinterpret_cast<const char *>(name), len);
    }
    if (!r.Ok())
        return;
    c.MapNames = std::move(names);
    c.MapListReceived = 1;
    CheckClientsHaveMaps();
}

// 194 and 197. Byte offsets of the fields in the two layouts.
struct TJoinLayout {
    size_t Hero1, Pal1, Len1, Hero2, Pal2, Len2, Ready, Lockstep, Version, Internet, Names;
};
constexpr TJoinLayout JoinOne = {1, 2, 3, 0, 0, 0, 4, 5, 6, 7, 8};
constexpr TJoinLayout JoinTwo = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

// A join request is taken only in the lobby, before the series starts: there a client sends it again
// for every change of its players. Once a game has started the players' indexes are fixed, so a request
// changes nothing (a second player taken in the middle of a level would move every later client's
// players, and their controls with them).
bool HostTakesJoinRequests() {
    return InMenu && !ResultsScreenActive && (NetObject == nullptr || !NetObject->GameStarted);
}

// What a join request sets on the record, to tell whether a request changed anything.
auto JoinFields(const tServer_Connection &c) {
    return std::make_tuple(c.JoinHandled, c.TwoPlayers, c.Ready, c.Hero1, c.Palette1, c.Name1, c.Hero2,
                           c.Palette2, c.Name2, c.CullByDistance, c.RepeatCount);
}

void HandleJoinRequest(int32_t k, const uint8_t *d, size_t size, bool two) {
    const TJoinLayout &at = two ? JoinTwo : JoinOne;
    if (size < at.Names)
        return;
    const size_t len1 = d[at.Len1], len2 = two ? d[at.Len2] : 0;
    if (size - at.Names < len1 + len2)
        return;
    if (d[at.Version] != GameVersion) {
        // Refused: its later messages are ignored; what was sent to it arrives before the drop.
        SendVersionRefused(static_cast<int16_t>(k));
        NetClients[k].Refused = 1;
        if (NetObject != nullptr)
            NetObject->DropPlayer(NetClients[k].DpId);
        return;
    }
    if (!HostTakesJoinRequests())
        return;
    const DPID id = NetClients[k].DpId;
    const auto before = JoinFields(NetClients[k]);
    NetClients[k].TwoPlayers = 0;
    // The second player is taken while the host's own player limit leaves a place for it, which a client
    // that has not asked to join gives up; the records before this one may move.
    const bool second = two && MakeRoomForJoin(id, 1);
    k = FindNetClient(id);
    if (k < 0)
        return;
    tServer_Connection &c = NetClients[k];
    c.TwoPlayers = second ? 1 : 0;
    c.Ready = d[at.Ready] ? 1 : 0;
    // The lock-step flag of the request is not followed: nothing in this game asks for lock-step, and a
    // client that set it would switch the host's batching and every player's visibility for all.
    c.Lockstep = 0;
    c.Hero1 = HeroFromWire(d[at.Hero1]);
    c.Palette1 = PaletteFromWire(d[at.Pal1]);
    c.CullByDistance = d[at.Internet] ? 1 : 0;
    c.RepeatCount = static_cast<uint8_t>(c.CullByDistance ? EventRepeatCount : 1);
    const std::string asked1 = c.Name1, asked2 = c.Name2;
    c.Name1 = NameFromWire(d + at.Names, len1);
    if (two) {
        c.Hero2 = HeroFromWire(d[at.Hero2]);
        c.Palette2 = PaletteFromWire(d[at.Pal2]);
        c.Name2 = NameFromWire(d + at.Names + len1, len2);
    }
    c.JoinHandled = 1;
    // Its place is a player's now, no longer that of a connection still joining.
    if (NetObject != nullptr)
        NetObject->AdmitPlayer(c.DpId);
    // A name asked for anew is given anew (a name it kept is its own until it asks for another); the
    // players get their names, and so their slots of the list, at once, before anything the client says
    // is shown.
    if (c.Name1 != asked1)
        c.GivenName1.clear();
    if (c.Name2 != asked2)
        c.GivenName2.clear();
    if (c.GivenName1.empty() || (c.TwoPlayers && c.GivenName2.empty()))
        RebuildLobbyList();
    // The same request again tells the others nothing new.
    if (JoinFields(c) != before)
        RelayPlayerChange(c, RelayPlayerList);
}

// The level is loaded: counted once per level, and only while the host holds the level for its clients
// (a repeated or late message would make the host tell every client again).
void HandleLoaded(tServer_Connection &c) {
    if (c.Loaded || !NetHoldState)
        return;
    c.Loaded = 1;
    CheckClientsLoaded();
}

void HandleReady(tServer_Connection &c, BinReader &r) {
    const uint8_t ready = r.U8();
    if (!r.Ok() || !c.JoinHandled)
        return;
    const uint8_t now = ready == 1 ? 1 : 0;
    if (c.Ready == now)
        return;
    c.Ready = now;
    if (c.FirstPlayer < LobbySlotsInUse())
        LobbySlots[c.FirstPlayer].Ready = c.Ready;
    RelayPlayerChange(c, RelayReadyFlags);
}

bool SaidAs(const std::string &line, const std::string &name) {
    return line.size() >= name.size() + 2 && line.compare(0, name.size(), name) == 0 &&
           line.compare(name.size(), 2, ": ") == 0;
}

// A lobby chat line as the others see it: it begins with the name the host gave one of the sender's own
// players, as the sender's screen wrote it. A line that begins with the name the player asked for
// instead (the sender had not yet heard what it was given) gets the given one in its place; any other
// line gets the given name of the sender's first player in front. So no client speaks as another player,
// whatever the names they asked for. `speaker` is the name the line shows.
std::string SpokenBy(tServer_Connection &c, const std::string &line, std::string &speaker) {
    if (c.GivenName1.empty())
        NameLobbyPlayers();
    const int players = c.TwoPlayers ? 2 : 1;
    const std::string *asked[] = {&c.Name1, &c.Name2}, *given[] = {&c.GivenName1, &c.GivenName2};
    for (int i = 0; i < players; ++i)
        if (SaidAs(line, *given[i])) {
            speaker = *given[i];
            return line;
        }
    for (int i = 0; i < players; ++i)
        if (SaidAs(line, *asked[i])) {
            speaker = *given[i];
            return *given[i] + line.substr(asked[i]->size());
        }
    speaker = c.GivenName1;
    return c.GivenName1 + ": " + line;
}

// The client's players' pause control, or its pause toggle while the game runs: followed when the
// client's last pause is long enough ago (a pause already on its way takes no turn).
void ClientPause(tServer_Connection &c, bool toggle) {
    if (Paused || PauseRequested || !TakePauseTurn(c))
        return;
    if (toggle)
        ResumeRequested = 0;
    PauseRequested = 1;
    NetTraffic.ClientPauses += 1;
}

bool IsPointerInput(uint8_t id) {
    return id == MsgInputPointer || id == MsgInputPointerChat || id == MsgInputTwoPointer ||
           id == MsgInputTwoPointerChat;
}

void HandleInput(int32_t k, const uint8_t *d, size_t size) {
    const uint8_t id = d[0];
    const bool two = id >= MsgInputTwoPointer;
    const bool chat = id == MsgInputPointerChat || id == MsgInputKeysChat || id == MsgInputTwoPointerChat ||
                      id == MsgInputTwoKeysChat;
    tServer_Connection &c = NetClients[k];
    // Input counts only from a client whose join was taken, for its own players.
    if (!c.JoinHandled || (two && !c.TwoPlayers))
        return;
    const int32_t first = c.FirstPlayer, second = c.SecondPlayer;
    if (!PlayerIndexInGame(first) || (two && !PlayerIndexInGame(second)))
        return;

    // The whole layout is checked before anything is applied.
    const bool pointer1 = IsPointerInput(id);
    size_t pos = 1 + (pointer1 ? PointerBlockSize : KeysBlockSize);
    bool pointer2 = false;
    size_t block2 = 0;
    if (two) {
        if (pos >= size)
            return;
        pointer2 = d[pos] == (chat ? MsgInputTwoPointerChat : MsgInputTwoPointer);
        block2 = pos + 1;
        pos = block2 + (pointer2 ? PointerBlockSize : KeysBlockSize);
    }
    if (pos > size)
        return;

    TPlayerRec &p1 = PlayerRecords[first];
    p1.MouseControl = pointer1 ? 1 : 0;
    if (pointer1)
        p1.JoystickControl = 0;
    size_t at = 1;
    UnpackClientInput(first, d, size, at);
    if (two) {
        TPlayerRec &p2 = PlayerRecords[second];
        p2.MouseControl = pointer2 ? 1 : 0;
        if (pointer2)
            p2.JoystickControl = 0;
        at = block2;
        UnpackClientInput(second, d, size, at);
    }
    if (p1.CtrlKeys[CtrlPause] || (two && PlayerRecords[second].CtrlKeys[CtrlPause]))
        ClientPause(c, false);
    if (!chat)
        return;
    // The chat trailer: a phrase 0..9 or a typed line, said by one of this client's players.
    BinReader r = MessageReader(d, size, pos);
    const uint8_t phrase = r.U8(), speaker = r.U8(), len = r.U8();
    const uint8_t *text = r.Take(len);
    if (!r.Ok() || (phrase >= PhraseCount && phrase != TypedLine))
        return;
    if (speaker != first && !(c.TwoPlayers && speaker == second))
        return;
    // A line or phrase the client's allowance does not cover is dropped, as in the lobby: a person says
    // far fewer.
    if (!TakeRelayTurn(c))
        return;
    SayChatMessage(phrase == TypedLine ? -1 : phrase, std::string(reinterpret_cast<const char *>(text), len),
                   speaker, k);
}

// 194, or 197 with the second local player.
void WriteJoinRequest(bool two) {
    const std::string name1 = P1Name.substr(0, 255), name2 = P2Name.substr(0, 255);
    TMsgWriter w(two ? MsgJoinRequestTwo : MsgJoinRequest);
    w.U8(P1Type);
    w.U8(P1Pal);
    w.U8(static_cast<uint8_t>(name1.size()));
    if (two) {
        w.U8(P2Type);
        w.U8(P2Pal);
        w.U8(static_cast<uint8_t>(name2.size()));
    }
    w.U8(ClientReady ? 1 : 0);
    w.U8(LockstepMode ? 1 : 0);
    w.U8(GameVersion);
    w.U8(InternetClient ? 1 : 0);
    w.Bytes(name1.data(), name1.size());
    if (two)
        w.Bytes(name2.data(), name2.size());
    if (w.Finish())
        SendToServer(true);
}

} // namespace

void ClientJoin() {
    SetErrSite(81101);
    NetFrameSize = 0;
    PlayerListSeen = 0;
    OwnLobbySlot = -1;
    SendMapListCheck();
    SendJoinRequest();
}

void SendMapListCheck() {
    SetErrSite(81102);
    TMsgWriter w(MsgMapListCheck);
    uint8_t *count = w.Reserve(1);
    int written = 0;
    for (const TWorldMapList &world : WorldTable)
        for (int m = 0; m < MapsInWorld(world) && written < MapNameCapacity; ++m) {
            const std::string &name = world.Files[m];
            // A list too long for the buffer ends with the last name that fits.
            if (name.size() > 255 || 1 + name.size() > MsgBufferSize - w.Size())
                continue;
            w.Text(name);
            ++written;
        }
    if (count != nullptr)
        *count = static_cast<uint8_t>(written);
    if (w.Finish())
        SendToServer(true);
}

void SendJoinRequest() {
    SetErrSite(81103);
    if (SplitScreen)
        SendPlayerInfo();
    else
        WriteJoinRequest(false);
}

void SendPlayerInfo() {
    SetErrSite(81104);
    WriteJoinRequest(true);
}

void SendReady() {
    SetErrSite(81105);
    TMsgWriter w(MsgReady);
    w.U8(ClientReady ? 1 : 0);
    if (w.Finish())
        SendToServer(true);
}

void SendChatToServer(const std::string &text) {
    SetErrSite(81106);
    TMsgWriter w(MsgChat);
    w.Text(text);
    if (w.Finish())
        SendToServer(true);
}

void SendLoadedAck() {
    SetErrSite(81107);
    SendGuaranteed(MsgLoaded);
}

void SendClientQuit() {
    SetErrSite(81108);
    SendGuaranteed(MsgClientQuit);
}

void SendPauseRequest() {
    SetErrSite(81109);
    SendGuaranteed(MsgPauseToggle);
}

void SendClientInput() {
    SetErrSite(81110);
    if (!PlayerIndexInGame(LocalPlayer1) || (SplitScreen && !PlayerIndexInGame(LocalPlayer2)))
        return;
    const int32_t first = LocalPlayer1, second = SplitScreen ? LocalPlayer2 : LocalPlayer1;
    if (InGameMenu || ChatInput) {
        ClearPlayerControls(first);
        if (SplitScreen)
            ClearPlayerControls(second);
    } else {
        ReadPlayerControls(first);
        if (SplitScreen)
            ReadPlayerControls(second);
    }
    const TPlayerRec &p1 = PlayerRecords[first], &p2 = PlayerRecords[second];
    const bool chat = !OutgoingChatText.empty() || OutgoingPhrase != 255;
    if (chat)
        AddChatLine(static_cast<int8_t>(OutgoingPhrase), 255, -1, -1, OutgoingChatText,
                    static_cast<int8_t>(OutgoingChatPlayer));
    uint8_t id = SplitScreen ? (p1.MouseControl ? MsgInputTwoPointer : MsgInputTwoKeys)
                             : (p1.MouseControl ? MsgInputPointer : MsgInputKeys);
    if (chat)
        id = static_cast<uint8_t>(id + (SplitScreen ? 2 : 3));
    TMsgWriter w(id);
    WritePlayerInput(w, p1);
    if (SplitScreen) {
        const uint8_t steering = p2.MouseControl ? MsgInputTwoPointer : MsgInputTwoKeys;
        w.U8(static_cast<uint8_t>(chat ? steering + 2 : steering));
        WritePlayerInput(w, p2);
    }
    if (chat) {
        w.U8(OutgoingPhrase == 255 ? TypedLine : static_cast<uint8_t>(OutgoingPhrase / 2));
        w.U8(OutgoingChatPlayer);
        w.Text(OutgoingChatText);
        OutgoingChatText.clear();
        OutgoingPhrase = 255;
    }
    if (w.Finish())
        SendToServer(false);
}

bool UnpackClientInput(int32_t player, const uint8_t *data, size_t size, size_t &position) {
    if (!PlayerIndexInGame(player))
        return false;
    TPlayerRec &p = PlayerRecords[player];
    const size_t block = p.MouseControl ? PointerBlockSize : KeysBlockSize;
    if (position > size || block > size - position)
        return false;
    const uint8_t *b = data + position;
    UnpackPosition(b, p.CtrlMouse[0], p.CtrlMouse[1]);
    const int32_t bits = UnpackInt24(b + 3);
    for (int i = 0; i < 2; ++i)
        p.CtrlButtons[i] = (bits >> i) & 1;
    for (int i = 0; i < ControlBits - 2; ++i)
        p.CtrlKeys[i] = (bits >> (i + 2)) & 1;
    if (!p.MouseControl) {
        p.CtrlDirection = b[6] * 360 / 255;
        p.CtrlSpeed = b[7];
        p.JoystickControl = (b[8] == 1 || b[8] == 2) ? 1 : 0;
    }
    position += block;
    return true;
}

void ServerHandleMessage(DPID fromId, const uint8_t *data, size_t size) {
    SetErrSite(81111);
    if (data == nullptr || size < 1)
        return;
    const int32_t k = FindNetClient(fromId);
    if (k < 0 || NetClients[k].Refused)
        return;
    tServer_Connection &c = NetClients[k];
    BinReader r = MessageReader(data, size);
    switch (data[0]) {
    case MsgMapListCheck:
        HandleMapList(c, r);
        break;
    case MsgJoinRequest:
    case MsgJoinRequestTwo:
        HandleJoinRequest(k, data, size, data[0] == MsgJoinRequestTwo);
        break;
    case MsgReady:
        HandleReady(c, r);
        break;
    case MsgChat: {
        const uint8_t len = r.U8();
        const uint8_t *text = r.Take(len);
        // A line the client's allowance does not cover is dropped: a person types far fewer.
        if (!r.Ok() || !c.JoinHandled || !TakeRelayTurn(c))
            break;
        std::string speaker;
        const std::string line = SpokenBy(c, std::string(reinterpret_cast<const char *>(text), len), speaker);
        // Nor does a long line speak as another player where the log breaks it.
        if (WrapsIntoAnotherLine(line))
            break;
        NoteLobbyLine(speaker, line);
        AddMessage(line);
        SendChatToAll(line, static_cast<int16_t>(k));
        break;
    }
    case MsgLoaded:
        HandleLoaded(c);
        break;
    case MsgClientQuit:
        // Whatever it does next, it holds no place: its session's goes too.
        c.Refused = 1;
        LetClientGo(c);
        break;
    case MsgPauseToggle:
        if (!Paused) {
            ClientPause(c, true);
        } else {
            ResumeRequested = 1;
            Paused = 0;
        }
        break;
    case MsgInputPointer:
    case MsgInputKeys:
    case MsgInputPointerChat:
    case MsgInputKeysChat:
    case MsgInputTwoPointer:
    case MsgInputTwoKeys:
    case MsgInputTwoPointerChat:
    case MsgInputTwoKeysChat:
        HandleInput(k, data, size);
        break;
    default:
        break;
    }
}

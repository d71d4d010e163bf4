// Starting and stopping the network side of the game around the session object, and the envelope every
// game message shares: the outgoing buffer, the first-byte message id, and the send paths with or
// without guaranteed delivery.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "net/packed_position.h"
#include "net/session_object.h"

extern TNetwork *NetObject;

// The game's message ids. Every one is 151 or more, so that no game message can pass for anything
// but data.
enum : uint8_t {
    MsgVersionRefused = 151,
    MsgMapListCheck = 152,
    MsgServerFrame = 160,
    MsgFrameBundleFirst = 161, // 160 + n: a bundle of n frames, 1..10
    MsgFrameBundleLast = 170,
    MsgGameStart = 180,
    MsgLoaded = 181,
    MsgAllLoaded = 182,
    MsgClientQuit = 183,
    MsgServerQuit = 184, // the host quits, or a join is refused because the game is full
    MsgPauseToggle = 185,
    MsgInputPointer = 192,
    MsgInputKeys = 193,
    MsgJoinRequest = 194,
    MsgInputPointerChat = 195,
    MsgInputKeysChat = 196,
    MsgJoinRequestTwo = 197,
    MsgChat = 200,
    MsgPlayerList = 201,
    MsgReady = 202,
    MsgReadyFlags = 203,
    MsgPlayerListTwo = 204,
    MsgInputTwoPointer = 220,
    MsgInputTwoKeys = 221,
    MsgInputTwoPointerChat = 222,
    MsgInputTwoKeysChat = 223,
};

enum class TNetDirection : uint8_t { ToClient, ToHost, Both };
enum class TNetDelivery : uint8_t { Guaranteed, NotGuaranteed, SenderChoice };
struct TNetMessageInfo {
    uint8_t Id;
    TNetDirection Direction;
    TNetDelivery Delivery;
};
// The id table; nullptr for an id no receiver handles (any other id is ignored).
const TNetMessageInfo *NetMessageInfo(uint8_t Id);

// The outgoing message buffer: byte 0 holds the id. Every writer fills it from offset 0, sets
// MsgLength and calls one send routine; the next message reuses it at once.
constexpr int32_t MsgBufferSize = 10004;
extern uint8_t MsgBuffer[MsgBufferSize];
extern int32_t MsgLength;

// Builds a message in MsgBuffer with a check of the room left before every write: a message that
// would not fit is not built (Ok false) and Finish sends nothing.
class TMsgWriter {
public:
    explicit TMsgWriter(uint8_t id);
    void U8(uint8_t v);
    void U16(uint16_t v);
    void Int24(int32_t v);
    void Position(int16_t x, int16_t y);
    void Bytes(const void *p, size_t n);
    // A length byte, then the text cut to 255 characters.
    void Text(std::string_view s);
    // Room for n bytes at the current end; nullptr (and not Ok) when they do not fit.
    uint8_t *Reserve(size_t n);
    size_t Size() const { return size_; }
    size_t Room() const { return ok_ ? MsgBufferSize - size_ : 0; }
    bool Ok() const { return ok_; }
    // Sets MsgLength; false (MsgLength 0) when the message did not fit.
    bool Finish();

private:
    size_t size_ = 0;
    bool ok_ = true;
};

// Set by the join-by-address screen after it starts a search: the first session found is joined.
extern uint8_t JoinByAddressPending;

// The game's port ("Net_Port" of game.ini, 2350), and where a search of the local network is sent
// ("LAN_Search_Address", 255.255.255.255). The --port test aid sets the port for the run and keeps
// searches on this machine (127.255.255.255).
uint16_t NetPort();
std::string NetBroadcastAddress();
// Time-outs and limits of the connections the game makes.
NetSessionOptions NetSessionSettings();

void CreateNetwork();
void FreeNetwork();
// A host that plays its game alone needs no session: the network is freed, but the game's port goes on
// telling a search or a join that the game has started until the network is freed again (back in the
// menus, or another game). The network tick services it.
void FreeNetworkPlayingAlone();
void ServiceStartedGameAnswer();
// Hosts a game and shows the lobby. False when the game's port cannot be opened: the player is told
// (on the multiplayer screen, which shows, and on the terminal) and no game is hosted.
bool StartNetSession(const std::string &name, const std::string &playerName, bool internet);
// The address a host announces: the forced one ("FORCEIP" on the command line), else the last of its
// addresses that differs from LocalIP, else none.
std::string ChooseGameIP(const std::string &forced, const std::vector<std::string> &addresses,
                         const std::string &localIP);
void CloseHostedSession();
void LeaveNetSession();

// Send routines: each sends only while NetObject exists.
void SendToNetPlayer(int16_t client, bool guaranteed);
void SendBufferToNetPlayer(int16_t client, const void *data, int32_t size, bool guaranteed);
void SendToPlayerId(DPID id, bool guaranteed);
void SendToAll(bool guaranteed);
void SendToAllExcept(int16_t client, bool guaranteed);
void SendToServer(bool guaranteed);

// Long work (a map load, a wait) keeps the session alive: the connections are serviced, and what
// arrives waits for the next network tick.
void ServiceNetworkDuringWork();
// A wait of ms milliseconds that services the session meanwhile.
void NetWait(int32_t ms);

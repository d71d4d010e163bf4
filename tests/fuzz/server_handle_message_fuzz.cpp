// libFuzzer target over the host's handling of a client's message, with the connection record it
// reads. The first byte sets the record up (bit 0 its join request taken, bit 1 two players, bit 2
// refused, bits 3-5 its first player, bits 6-7 its second player + 1); the rest is the message, which
// goes through the data event into the record's inbox and from there to the handler, as the network
// tick hands it over. Whatever it holds, every record keeps names, heroes, palettes and counts within
// their tables, and the queues within their capacity.
#include "core/game_state.h"
#include "core/players.h"
#include "core/session_events.h"
#include "frontend/lobby.h"
#include "net/network.h"
#include "platform/gl.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // A chat line may be the secret code, whose effect loads graphics: no GL, no data here.
    static const bool ready = [] {
        FillGlTableWithNoOps(gl);
        DataPath.clear();
        return true;
    }();
    (void)ready;
    if (size < 1)
        return 0;
    IsServer = 1;
    NetGame = 1;
    GameVersion = 200;
    PlayerCount = 4;
    LobbySlotCount = 4;
    NetClientCount = 0;
    QuitQueueCount = 0;
    AddNetPlayer(5);
    AddNetPlayer(6);
    tServer_Connection &c = NetClients[0];
    const uint8_t setup = data[0];
    c.JoinHandled = setup & 1;
    c.TwoPlayers = (setup >> 1) & 1;
    c.Refused = (setup >> 2) & 1;
    c.FirstPlayer = (setup >> 3) & 7;
    c.SecondPlayer = static_cast<int8_t>(((setup >> 6) & 3) - 1);

    DXNet_DataRecieve(5, data + 1, static_cast<int32_t>(size - 1));
    for (const TNetMessageCopy &m : c.Inbox)
        ServerHandleMessage(c.DpId, m.data(), m.size());
    // A second copy after the first was handled (a repeated join, a second quit).
    ServerHandleMessage(c.DpId, data + 1, size - 1);

    FUZZ_CHECK(NetClientCount == 2);
    FUZZ_CHECK(QuitQueueCount <= 1);
    for (int k = 0; k < 2; ++k) {
        const tServer_Connection &r = NetClients[k];
        FUZZ_CHECK(r.MapCount() <= MapNameCapacity);
        FUZZ_CHECK(r.Name1.size() <= 31 && r.Name2.size() <= 31);
        FUZZ_CHECK(r.Hero1 <= 7 && r.Hero2 <= 7 && r.Palette1 <= 2 && r.Palette2 <= 2);
        FUZZ_CHECK(r.RepeatCount == 1 || r.RepeatCount == EventRepeatCount);
        FUZZ_CHECK(r.InboxCount() <= NetInboxCapacity);
    }
    for (int p = 0; p < PlayerRecordCapacity; ++p) {
        FUZZ_CHECK(PlayerRecords[p].JoystickControl <= 1 && PlayerRecords[p].MouseControl <= 1);
        FUZZ_CHECK(PlayerRecords[p].CtrlDirection >= 0 && PlayerRecords[p].CtrlDirection <= 360);
        // Only the client's own players take its input.
        if (p != c.FirstPlayer && !(c.TwoPlayers && p == c.SecondPlayer))
            FUZZ_CHECK(PlayerRecords[p].CtrlMouse[0] == 0 && PlayerRecords[p].CtrlSpeed == 0);
    }
    for (int p = 0; p < PlayerRecordCapacity; ++p) {
        PlayerRecords[p].CtrlMouse[0] = 0;
        PlayerRecords[p].CtrlSpeed = 0;
    }
    FreeInbox(c);
    return 0;
}

// The player list and the ready flags come with the lobby: until then they send nothing.
#include "net/lobby_messages.h"

#include "core/err_sites.h"
#include "net/message_envelope.h"

namespace {
void SendIdAlone(uint8_t id, DPID to) {
    TMsgWriter w(id);
    if (w.Finish())
        SendToPlayerId(to, true);
}
} // namespace

void SendVersionRefused(int16_t client) {
    SetErrSite(81091);
    TMsgWriter w(MsgVersionRefused);
    if (w.Finish())
        SendToNetPlayer(client, true);
}

void SendRefuseJoin(DPID id) {
    SetErrSite(81092);
    SendIdAlone(MsgServerQuit, id);
}

void SendServerQuit() {
    SetErrSite(81093);
    SendIdAlone(MsgServerQuit, DpIdAll);
}

void SendAllLoaded() {
    SetErrSite(81094);
    SendIdAlone(MsgAllLoaded, DpIdAll);
}

void SendChatToAll(const std::string &text, int16_t speaker) {
    SetErrSite(81095);
    TMsgWriter w(MsgChat);
    w.Text(text);
    if (w.Finish())
        SendToAllExcept(speaker, true);
}

void SendPlayerList() { SetErrSite(81096); }
void SendReadyFlags(int16_t) { SetErrSite(81097); }

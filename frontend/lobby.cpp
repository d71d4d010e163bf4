#include "frontend/lobby.h"

#include <algorithm>
#include <set>

#include "core/err_sites.h"
#include "core/font_map.h"
#include "core/game_state.h"
#include "core/random.h"
#include "core/settings.h"
#include "frontend/menu.h"
#include "frontend/menu_sounds.h"
#include "frontend/menu_widgets.h"
#include "frontend/message_log.h"
#include "frontend/network_screens.h"
#include "frontend/texts.h"
#include "media/music.h"
#include "media/sound.h"
#include "net/client_messages.h"
#include "net/network.h"
#include "net/web_game_list.h"

tPlayers_List_Player LobbySlots[LobbySlotCapacity];
uint16_t LobbySlotCount = 0;
int16_t OwnLobbySlot = -1;
std::vector<std::string> LobbySpeakers;
uint8_t LobbyEditPlayer1 = 1;
uint8_t LobbyOption = 1;
TLobbyComputer ComputerPlayers[ComputerPlayerCapacity];
uint16_t ComputerPlayerCount = 0;

namespace {

// A client's first slot while it is none of the list's: past any list, so that its own screens take it as
// not yet said.
constexpr uint8_t NoSlot = 255;

// A random one of the candidates left, or random(fallback) when none is.
int PickCandidate(const int *candidates, int count, int fallback) {
    return count == 0 ? Random(fallback) : candidates[Random(count)];
}

// Removes the first occurrence of value from the candidates.
void RemoveCandidate(int *candidates, int &count, int value) {
    int *end = candidates + count;
    int *at = std::find(candidates, end, value);
    if (at == end)
        return;
    std::copy(at + 1, end, at);
    --count;
}

// The computer player shown in lobby slot Slot; -1 when the slot shows none.
int ComputerOfSlot(int16_t Slot) {
    int humans = 0;
    for (int s = 0; s < LobbySlotsInUse(); ++s)
        humans += LobbySlots[s].IsComputer ? 0 : 1;
    const int k = Slot - humans;
    return k >= 0 && k < ComputerPlayersAdded() ? k : -1;
}

void AddSlot(const std::string &name, uint8_t hero, uint8_t palette, uint16_t client, uint8_t ready,
             uint8_t connected, uint8_t computer) {
    if (LobbySlotCount >= LobbySlotCapacity)
        return;
    LobbySlots[LobbySlotCount++] =
        tPlayers_List_Player{name, hero, palette, client, ready, connected, computer};
}

std::string BotName(uint8_t hero, uint8_t nameIndex) {
    return TableText(BotNames, 6 * (std::clamp<int>(hero, 1, 7) - 1) + std::min<int>(nameIndex, 5));
}

// The text as the font draws it, a byte for each letter: a UTF-8 text's letters of more than one byte as
// the stand-in, and every character without a glyph as the stand-in.
std::string Drawn(const std::string &Text) {
    std::string shown = FontShownText(Text);
    for (char &c : shown)
        c = static_cast<char>(FontShownChar(static_cast<uint8_t>(c)));
    return shown;
}

// The name without its colons (the speaker of a line "NAME: TEXT" ends at its first colon) and the blanks
// at its ends, cut to `length` bytes. The font takes a whole text as UTF-8 or as single bytes, so a name it
// takes as UTF-8 alone would draw otherwise at the head of a line with a byte that is not UTF-8: such a
// name is kept as it draws, each of its letters of more than one byte as the stand-in. What is left draws
// alike alone and at the head of any line.
std::string FitName(const std::string &Name, size_t length) {
    const auto trim = [](const std::string &n) {
        const size_t first = n.find_first_not_of(' ');
        return first == std::string::npos ? std::string()
                                          : n.substr(first, n.find_last_not_of(' ') - first + 1);
    };
    const auto oneWay = [](const std::string &n) { return FontTextIsUtf8(n) ? FontShownText(n) : n; };
    std::string name = Name;
    name.erase(std::remove(name.begin(), name.end(), ':'), name.end());
    name = oneWay(trim(name));
    if (name.size() <= length)
        return name;
    // The cut may leave bytes that are UTF-8 on their own.
    name.resize(length);
    return oneWay(trim(name));
}

// DistinctName against names as shown: those of `Taken` and of `Avoided`. A name that is empty once fitted
// is Fallback's instead.
std::string DistinctShownName(const std::string &Name, const std::string &Fallback,
                              const std::set<std::string> &Taken, const std::set<std::string> &Avoided) {
    const auto free = [&](const std::string &n) {
        const std::string shown = NameAsShown(n);
        return Taken.count(shown) == 0 && Avoided.count(shown) == 0;
    };
    const std::string wanted = FitName(Name, NetPlayerNameLength).empty() ? Fallback : Name;
    std::string name = FitName(wanted, NetPlayerNameLength);
    for (int number = 2; !free(name); ++number) {
        const std::string suffix = ' ' + std::to_string(number);
        name = FitName(FitName(wanted, NetPlayerNameLength - suffix.size()) + suffix, NetPlayerNameLength);
    }
    return name;
}

// The name a row of the log shows at its head as the row draws (the font takes each row as a whole): what
// comes before its first colon, as NameAsShown gives it; "" for a row without a colon.
std::string RowSpeaker(const std::string &Row) {
    const std::string shown = Drawn(Row);
    const size_t colon = shown.find(':');
    return colon == std::string::npos ? std::string() : FitName(shown.substr(0, colon), colon);
}

// Notes a name as shown as the newest that headed a line of the log. One that can be no player's name (none
// or longer than any) is left out.
void NoteShownSpeaker(const std::string &Shown) {
    if (Shown.empty() || Shown.size() > NetPlayerNameLength)
        return;
    LobbySpeakers.erase(std::remove(LobbySpeakers.begin(), LobbySpeakers.end(), Shown), LobbySpeakers.end());
    LobbySpeakers.push_back(Shown);
    if (LobbySpeakers.size() > static_cast<size_t>(MessageLogCapacity))
        LobbySpeakers.erase(LobbySpeakers.begin());
}

// The clients whose join request has not come yet: each holds a place of the lobby, unlisted.
int32_t UnnamedClients() {
    int32_t n = 0;
    for (int c = 0; c < ClientRecordsInUse(); ++c)
        n += NetClients[c].JoinHandled ? 0 : 1;
    return n;
}

} // namespace

std::string NameAsShown(const std::string &Name) {
    const std::string shown = Drawn(Name);
    return FitName(shown, shown.size());
}

std::string DistinctName(const std::string &Name, const std::vector<std::string> &Taken) {
    std::set<std::string> shown;
    for (const std::string &t : Taken)
        shown.insert(NameAsShown(t));
    return DistinctShownName(Name, DefaultPlayerNames[0], shown, {});
}

void NoteLobbySpeaker(const std::string &Name) {
    NoteShownSpeaker(NameAsShown(Name));
}

void NoteLobbyLine(const std::string &Speaker, const std::string &Line) {
    NoteLobbySpeaker(Speaker);
    // A note for each row that shows a name at its head: a name noted stays while its row may be in the log.
    const std::vector<std::string> rows = WrapMessageText(Line);
    for (size_t i = 1; i < rows.size(); ++i)
        NoteShownSpeaker(RowSpeaker(rows[i]));
}

bool WrapsIntoAnotherLine(const std::string &Line) {
    const std::vector<std::string> rows = WrapMessageText(Line);
    for (size_t i = 1; i < rows.size(); ++i) {
        const std::string name = RowSpeaker(rows[i]);
        if (name.empty())
            continue;
        for (int s = 0; s < LobbySlotsInUse(); ++s)
            if (NameAsShown(LobbySlots[s].Name) == name)
                return true;
        if (std::find(LobbySpeakers.begin(), LobbySpeakers.end(), name) != LobbySpeakers.end())
            return true;
    }
    return false;
}

std::string OwnLobbyName(bool Second) {
    const int first = !NetGame ? -1 : IsServer ? 0 : OwnLobbySlot;
    const int slot = first < 0 || (Second && !SplitScreen) ? -1 : first + (Second ? 1 : 0);
    return slot >= 0 && slot < LobbySlotsInUse() ? LobbySlots[slot].Name : Second ? P2Name : P1Name;
}

int32_t LobbyCapacity() {
    return std::clamp<int32_t>(HostMaxPlayers, 1, LobbySlotCapacity);
}

uint16_t RandomFreeHero() {
    int candidates[7] = {1, 2, 3, 4, 5, 6, 7};
    int count = 7;
    for (int s = 0; s < LobbySlotsInUse(); ++s)
        RemoveCandidate(candidates, count, LobbySlots[s].Hero);
    return static_cast<uint16_t>(count == 0 ? Random(7) + 1 : candidates[Random(count)]);
}

uint16_t RandomFreePalette(uint8_t Hero) {
    int candidates[3] = {0, 1, 2};
    int count = 3;
    for (int s = 0; s < LobbySlotsInUse(); ++s)
        if (LobbySlots[s].Hero == Hero)
            RemoveCandidate(candidates, count, LobbySlots[s].Palette);
    return static_cast<uint16_t>(PickCandidate(candidates, count, 3));
}

bool PickBotName(uint8_t Hero, uint8_t &NameIndex, int16_t Except) {
    int candidates[6] = {0, 1, 2, 3, 4, 5};
    int count = 6;
    for (int k = 0; k < ComputerPlayersAdded(); ++k)
        if (k != Except && ComputerPlayers[k].Hero == Hero)
            RemoveCandidate(candidates, count, ComputerPlayers[k].NameIndex);
    if (count == 1 && candidates[0] == NameIndex)
        return false;
    NameIndex = static_cast<uint8_t>(PickCandidate(candidates, count, 6));
    return true;
}

void FixBotNameClash(int16_t Index) {
    if (Index < 0 || Index >= ComputerPlayersAdded())
        return;
    TLobbyComputer &me = ComputerPlayers[Index];
    bool clash = false;
    int candidates[6] = {0, 1, 2, 3, 4, 5};
    int count = 6;
    for (int k = 0; k < ComputerPlayersAdded(); ++k) {
        if (k == Index || ComputerPlayers[k].Hero != me.Hero)
            continue;
        clash = clash || ComputerPlayers[k].NameIndex == me.NameIndex;
        RemoveCandidate(candidates, count, ComputerPlayers[k].NameIndex);
    }
    if (clash && count > 0)
        me.NameIndex = static_cast<uint8_t>(candidates[Random(count)]);
}

void AppendComputerSlots(const std::vector<std::string> &Names) {
    // A client not yet listed holds its place.
    const int32_t capacity = LobbyCapacity() - UnnamedClients();
    if (ComputerPlayersAdded() + LobbySlotCount > capacity)
        ComputerPlayerCount = static_cast<uint16_t>(std::max<int32_t>(capacity - LobbySlotCount, 0));
    for (int k = 0; k < ComputerPlayersAdded() && LobbySlotCount < capacity; ++k) {
        const TLobbyComputer &c = ComputerPlayers[k];
        const uint8_t hero = static_cast<uint8_t>(std::clamp<int>(c.Hero, 1, 7));
        AddSlot(k < static_cast<int>(Names.size()) ? Names[static_cast<size_t>(k)]
                                                   : BotName(hero, c.NameIndex),
                hero, c.Palette, NoClient, 1, 1, 1);
    }
}

TLobbyNames NameLobbyPlayers() {
    // The host's players come first, then the clients' players who keep their names, then the computer
    // players; a name asked for anew comes last, and takes a number when it looks like one of theirs, or
    // like a name that headed a line of the log lately. The names given so far and those, as shown.
    TLobbyNames names;
    std::set<std::string> taken;
    const std::set<std::string> spoke(LobbySpeakers.begin(), LobbySpeakers.end());
    const auto give = [&taken](const std::string &wanted, int player, const std::set<std::string> &avoided) {
        const std::string name = DistinctShownName(wanted, DefaultPlayerNames[player], taken, avoided);
        taken.insert(NameAsShown(name));
        return name;
    };
    names.Host1 = give(P1Name, 0, {});
    if (SplitScreen)
        names.Host2 = give(P2Name, 1, {});
    const int clients = ClientRecordsInUse();
    int humans = SplitScreen ? 2 : 1;
    for (int c = 0; c < clients; ++c) {
        tServer_Connection &client = NetClients[c];
        humans += client.TwoPlayers ? 2 : 1;
        // A client whose join request has not come yet has no players to name.
        if (!client.JoinHandled)
            client.GivenName1.clear();
        if (!client.TwoPlayers || !client.JoinHandled)
            client.GivenName2.clear();
        for (std::string *given : {&client.GivenName1, &client.GivenName2}) {
            if (given->empty())
                continue;
            if (!taken.insert(NameAsShown(*given)).second)
                given->clear();
        }
    }
    const int32_t capacity = LobbyCapacity();
    humans = std::min(humans, LobbySlotCapacity);
    for (int k = 0; k < ComputerPlayersAdded() && humans + k < capacity; ++k)
        names.Computers.push_back(
            give(BotName(ComputerPlayers[k].Hero, ComputerPlayers[k].NameIndex), 0, spoke));
    for (int c = 0; c < clients; ++c) {
        tServer_Connection &client = NetClients[c];
        if (!client.JoinHandled)
            continue;
        if (client.GivenName1.empty())
            client.GivenName1 = give(client.Name1, 0, spoke);
        if (client.TwoPlayers && client.GivenName2.empty())
            client.GivenName2 = give(client.Name2, 1, spoke);
    }
    return names;
}

void RebuildLobbyList() {
    SetErrSite(71060);
    // A client's list comes from its host.
    if (NetGame && !IsServer)
        return;
    const TLobbyNames names = NameLobbyPlayers();
    LobbySlotCount = 0;
    AddSlot(names.Host1, P1Type, P1Pal, NoClient, 1, 1, 0);
    if (SplitScreen)
        AddSlot(names.Host2, P2Type, P2Pal, NoClient, 1, 1, 0);
    for (int c = 0; c < ClientRecordsInUse(); ++c) {
        tServer_Connection &client = NetClients[c];
        // A client is listed once it has a name; until then its own slot is none of the list's.
        if (!client.JoinHandled) {
            client.FirstPlayer = NoSlot;
            client.SecondPlayer = -1;
            continue;
        }
        client.FirstPlayer = static_cast<uint8_t>(LobbySlotCount);
        AddSlot(client.GivenName1, std::min<uint8_t>(client.Hero1, 7), client.Palette1,
                static_cast<uint16_t>(c), client.Ready, client.Connected, 0);
        if (client.TwoPlayers) {
            client.SecondPlayer = static_cast<int8_t>(LobbySlotCount);
            AddSlot(client.GivenName2, std::min<uint8_t>(client.Hero2, 7), client.Palette2,
                    static_cast<uint16_t>(c), client.Ready, client.Connected, 0);
        }
    }
    AppendComputerSlots(names.Computers);
    OwnGameEntry.FreeSlots = std::max<int32_t>(LobbyCapacity() - KeptPlaces(), 0);
    if (NetObject != nullptr && IsServer)
        NetObject->SetPlaces(LobbyCapacity(), KeptPlaces());
}

bool AddComputerPlayer() {
    SetErrSite(71061);
    const int n = ComputerPlayersAdded();
    if (n >= ComputerPlayerCapacity || !MakeRoomForJoin(0, 1))
        return false;
    TLobbyComputer c;
    c.NameIndex = static_cast<uint8_t>(Random(5));
    c.Hero = static_cast<uint8_t>(RandomFreeHero());
    c.Palette = static_cast<uint8_t>(RandomFreePalette(c.Hero));
    ComputerPlayers[n] = c;
    ComputerPlayerCount = static_cast<uint16_t>(n + 1);
    FixBotNameClash(static_cast<int16_t>(ComputerPlayerCount - 1));
    RebuildLobbyList();
    return true;
}

bool RemoveComputerPlayer(int16_t Slot) {
    const int k = ComputerOfSlot(Slot);
    if (k < 0)
        return false;
    std::copy(ComputerPlayers + k + 1, ComputerPlayers + ComputerPlayersAdded(), ComputerPlayers + k);
    ComputerPlayerCount = static_cast<uint16_t>(ComputerPlayersAdded() - 1);
    RebuildLobbyList();
    return true;
}

bool CycleComputerHero(int16_t Slot, bool Forward) {
    const int k = ComputerOfSlot(Slot);
    if (k < 0)
        return false;
    TLobbyComputer &c = ComputerPlayers[k];
    const int hero = std::clamp<int>(c.Hero, 1, 7) + (Forward ? 1 : -1);
    c.Hero = static_cast<uint8_t>(hero > 7 ? 1 : hero < 1 ? 7 : hero);
    FixBotNameClash(static_cast<int16_t>(k));
    RebuildLobbyList();
    return true;
}

bool RerollBotName(int16_t Slot) {
    const int k = ComputerOfSlot(Slot);
    if (k < 0)
        return false;
    TLobbyComputer &c = ComputerPlayers[k];
    const uint8_t before = c.NameIndex;
    if (!PickBotName(c.Hero, c.NameIndex, static_cast<int16_t>(k)))
        return false;
    if (c.NameIndex != before)
        RebuildLobbyList();
    return true;
}

bool AllSlotsHaveHero() {
    for (int s = 0; s < LobbySlotsInUse(); ++s)
        if (LobbySlots[s].Hero == 0)
            return false;
    return true;
}

bool LobbyStartGame() {
    SetErrSite(71062);
    if (PlayList.Count <= 0) {
        MenuState = msMapBrowser;
        ResetMenuGlow();
        return false;
    }
    if (!IsServer || !AllClientsReady() || !AllSlotsHaveHero() || LobbySlotCount < 2)
        return false;
    // Every map of the series must travel in the game start by its name.
    for (int i = 0; i < MapsInPlayList(); ++i)
        if (PlayList.Entries[i].FileName.size() > GameStartNameLength)
            return false;
    LetGoOfClientsNotAsked();
    WebExitGame();
    StopMusic();
    StopAllSounds();
    PlayStartSound();
    StartGameRequest = 1;
    NetGame = 1;
    FirstGameStart = 1;
    return true;
}

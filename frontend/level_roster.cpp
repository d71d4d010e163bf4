/*
 * Fills the player records at the start of a level, for the campaign and for the lobby.
 * StartSinglePlayerLevel adds the hero first and then the opponents, whose classes GetLevelRoster
 * reads from a table and whose names and palettes FillLevelRoster picks; CreateLobbyPlayers adds
 * one player per lobby slot instead. Both paths empty the list first and place players through
 * AddPlayerAtStart. Records are addressed by the order of adding, so each path stops at the first
 * player that cannot be added.
 */
#include "frontend/level_roster.h"

#include <algorithm>
#include <cstring>

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/play_aid.h"
#include "core/players.h"
#include "core/walk_tests.h"
#include "data/map_data.h"
#include "frontend/lobby.h"
#include "frontend/texts.h"
#include "net/network.h"

namespace {

// The opponents' classes in creation order, per level (row) and hero class 1..7 (column).
const char *const RosterTable[CampaignLevelCount][HeroClassCount] = {
    {"63", "63", "62", "62", "63", "32", "62"},
    {"254", "154", "154", "153", "214", "153", "153"},
    {"732", "731", "721", "721", "732", "721", "621"},
    {"6457", "6457", "6457", "6357", "6417", "4357", "4356"},
    {"6666", "1111", "5555", "3333", "3333", "33333", "2222"},
    {"275", "173", "172", "175", "276", "175", "165"},
    {"3467", "3465", "2465", "2367", "3461", "2345", "2345"},
    {"5234", "5134", "5124", "5123", "1234", "5123", "5123"},
    {"22222", "55555", "11111", "11111", "11111", "11111", "11111"},
    {"23467", "13467", "12467", "12367", "23467", "12347", "12346"},
    {"5473", "5463", "5427", "5321", "1462", "5317", "5364"},
    {"2364", "1367", "1265", "1267", "2367", "1247", "1245"},
    {"7465", "7465", "7461", "7365", "7461", "7345", "6341"},
    {"3524", "3514", "2514", "2513", "3124", "2513", "2513"},
    {"77777", "77777", "77777", "77777", "77777", "77777", "44444"},
    {"5236", "5136", "5127", "5123", "1236", "5124", "5123"},
    {"4672", "4675", "4671", "3675", "4671", "3475", "3465"},
    {"44444", "66666", "66666", "66666", "22222", "22222", "66666"},
    {"53467", "53467", "52467", "52367", "13467", "52347", "52346"},
    {"523467", "513467", "512467", "512367", "123467", "512347", "512346"}};

constexpr int MaxLevel = CampaignLevelCount - 1;

// A free start point of the map, start point 0 when every one is taken. A map without start points (a
// client loads whatever map its host names) puts its players at the middle of the ground floor.
TStartPoint StartPointForNextPlayer() {
    if (StartPointCount == 0) {
        ReportError("The map has no start points");
        TStartPoint middle;
        // A map cell is 64 units wide, so half the map is its width times 32: 50 cells give 1600.
        middle.X = static_cast<int32_t>(MapWidth * 32);
        middle.Y = static_cast<int32_t>(MapHeight * 32);
        return middle;
    }
    int32_t index = 0;
    // A failed search and an index outside the array both fall back to the first start point, so
    // players may share it.
    if (!FindFreeStartPoint(index) || index < 0 || index >= StartPointCapacity)
        index = 0;
    return StartPoints[index];
}

bool AddPlayerAtStart(const std::string &name, bool isComputer, int difficulty, int heroClass, int palette,
                      bool firstDevice, bool splitView, bool upperView) {
    const TStartPoint s = StartPointForNextPlayer();
    return AddPlayer(name, isComputer, difficulty, heroClass, palette, static_cast<uint8_t>(s.Floor), s.X,
                     s.Y, s.Facing, firstDevice, splitView, upperView);
}

} // namespace

void FillLevelRoster(uint8_t Count, const uint8_t (&Classes)[RosterCapacity], uint8_t &OutCount,
                     TLevelRoster &Roster) {
    SetErrSite(7500);
    OutCount = std::min<uint8_t>(Count, RosterCapacity);
    bool same = true;
    for (int i = 0; i < RosterCapacity; ++i) {
        // The whole array is filled, past OutCount too; unused zeros become class 1, so each entry
        // stays a valid class.
        Roster.Heroes[i] = static_cast<uint8_t>(std::clamp<int>(Classes[i], 1, HeroClassCount));
        Roster.NameIndex[i] = 0;
        Roster.Palettes[i] = 0;
        if (i < OutCount && Roster.Heroes[i] != Roster.Heroes[0])
            same = false;
    }
    // Different classes already tell the opponents apart, so name 0 and palette 0 serve for each.
    if (!same)
        return;
    for (int i = 1; i < OutCount; ++i) {
        // With one class throughout, the first opponent keeps name 0 and palette 0 and the others
        // get palette 1 and the next names. For "22222" the names are 0 to 4; a seventh opponent
        // would start again at 0, as each class has six names.
        Roster.NameIndex[i] = static_cast<uint8_t>(i % 6);
        Roster.Palettes[i] = 1;
    }
}

void GetLevelRoster(int16_t Hero, int16_t Level, uint8_t &Count, TLevelRoster &Roster) {
    SetErrSite(7501);
    Count = 0;
    // A hero or level outside the table gives an empty roster: Count is already 0, but Roster is
    // left untouched.
    if (Hero < 1 || Hero > HeroClassCount || Level < 0 || Level > MaxLevel)
        return;
    const char *cell = RosterTable[Level][Hero - 1];
    uint8_t classes[RosterCapacity] = {};
    const size_t n = std::min<size_t>(std::strlen(cell), RosterCapacity);
    // Each digit of the cell is one opponent's class: "254" gives classes 2, 5 and 4.
    for (size_t i = 0; i < n; ++i)
        classes[i] = static_cast<uint8_t>(cell[i] - '0');
    FillLevelRoster(static_cast<uint8_t>(n), classes, Count, Roster);
}

// The bonus grows with the level and rounds down: level 10 gives 70 / 19 = 3 at difficulty 1 and
// 150 / 19 = 7 at difficulty 2. Level 19 reaches the full 7 and 15; difficulty 0 gives none.
int16_t OpponentBonus(uint8_t Difficulty, int16_t Level) {
    if (Difficulty == 1)
        return static_cast<int16_t>(Level * 7 / 19);
    if (Difficulty == 2)
        return static_cast<int16_t>(Level * 15 / 19);
    return 0;
}

void StartSinglePlayerLevel(tSP_SaveGame Hero, int16_t Level) {
    SetErrSite(7502);
    // A save file is outside input: its class, level and difficulty index tables.
    const int heroClass = std::clamp<int>(Hero.Hero, 1, HeroClassCount);
    const int16_t level = static_cast<int16_t>(std::clamp<int>(Level, 0, MaxLevel));
    const uint8_t difficulty = std::min<uint8_t>(Hero.Difficulty, 2);
    // Emptying the list makes the hero record 0, which the adjustment below and the opponents' i +
    // 1 rely on.
    PlayerCount = 0;
    if (!AddPlayerAtStart(Hero.Name, ComputerHeroAid, difficulty, heroClass, Hero.Palette, true, false,
                          false))
        return;
    AdjustPlayerStats(PlayerRecords[0], Hero.SpeedPoints, Hero.StrengthPoints);

    uint8_t count = 0;
    TLevelRoster roster;
    GetLevelRoster(static_cast<int16_t>(heroClass), level, count, roster);
    // The tutorial keeps the hero and the map but drops the opponents of the level.
    if (TutorialMode)
        count = 0;
    const int16_t bonus = OpponentBonus(difficulty, level);
    for (int i = 0; i < count; ++i) {
        // Names lie in groups of six per class: class 3 with name index 2 gives 6 * 2 + 2 = 14.
        const int name = 6 * (roster.Heroes[i] - 1) + roster.NameIndex[i];
        if (!AddPlayerAtStart(BotNames[name], true, difficulty, roster.Heroes[i], roster.Palettes[i], false,
                              false, false))
            return;
        AdjustPlayerStats(PlayerRecords[i + 1], bonus, bonus);
    }
}

void CreateLobbyPlayers() {
    SetErrSite(7503);
    PlayerCount = 0;
    const bool host = NetGame && IsServer;
    if (host) {
        LocalPlayer1 = 0;
        // Without a split screen, -1 matches no slot in the loop below.
        LocalPlayer2 = SplitScreen ? 1 : -1;
    }
    const int slots = LobbySlotsInUse();
    for (int i = 0; i < slots; ++i) {
        const tPlayers_List_Player &slot = LobbySlots[i];
        bool firstDevice = true, splitView = SplitScreen, upperView = false;
        if (i == LocalPlayer1) {
            upperView = SplitScreen;
        } else if (i == LocalPlayer2) {
            firstDevice = false;
        } else if (host) {
            // The index is checked before NetClients is read; a slot without a valid client gets
            // no split view.
            const bool client = slot.ClientIndex < ClientRecordsInUse();
            const tServer_Connection *c = client ? &NetClients[slot.ClientIndex] : nullptr;
            splitView = c != nullptr && c->TwoPlayers;
            upperView = splitView && c->FirstPlayer == i;
        }
        // --computer-hero: the host's own player plays itself.
        const bool computer = slot.IsComputer || (host && i == LocalPlayer1 && ComputerHeroAid);
        if (!AddPlayerAtStart(slot.Name, computer, LobbyOption, slot.Hero, slot.Palette, firstDevice,
                              splitView, upperView))
            break;
        TPlayerRec &p = PlayerRecords[i];
        // The host marks the slots that clients play, not its own or the computer's. A client in a
        // network game marks every record, its own included, and outside a network game none is
        // marked.
        if (host)
            p.RemoteControlled = (i == LocalPlayer1 || i == LocalPlayer2 || slot.IsComputer) ? 0 : 1;
        else
            p.RemoteControlled = NetGame ? 1 : 0;
    }
}

#include "core/play_aid.h"

#include <algorithm>
#include <cstdio>

#include "core/command_line.h"
#include "core/game_state.h"
#include "core/main_loop.h"
#include "core/players.h"
#include "core/random.h"
#include "core/settings.h"
#include "core/startup.h"
#include "core/tutorial.h"
#include "creatures/beasts.h"
#include "data/map_data.h"
#include "frontend/current_save.h"
#include "frontend/menu.h"
#include "frontend/texts.h"
#include "media/sound.h"
#include "media/video.h"
#include "platform/terminal_text.h"
#include "world/map_objects.h"

namespace {

int32_t PlayAidLevel = -1;

// In place of the intro: what its end does, without the video, then the level instead of the logos.
// Every other video plays.
void StartUpWithoutIntro(uint16_t Number) {
    if (Number != 5) {
        PlayVideo(Number);
        return;
    }
    CurrentVideo = 5;
    VideoFinished();
    if (MainFormClosed || StartupAborted)
        return;
    SkipLogos();
    RequestPlayLevel(PlayAidLevel);
}

} // namespace

void InstallPlayAid(int32_t level) {
    PlayAidLevel = level;
    TickCalls.PlayVideo = &StartUpWithoutIntro;
}

void RequestPlayLevel(int32_t level) {
    const bool tutorial = level == PlayTutorial;
    const int32_t campaign = std::clamp(level, 0, CampaignLevelCount - 1);
    // A hero of the aid's own: it may bear a saved hero's name and class (game.ini names the hero chosen
    // last), but it is not that hero, so it is never saved.
    CurrentSave = tSP_SaveGame{};
    CurrentSaveNotKept = 1;
    CurrentSave.Name = P1Name;
    CurrentSave.Hero = P1Type;
    CurrentSave.Palette = P1Pal;
    CurrentSave.Level = static_cast<uint8_t>(tutorial ? 0 : campaign);
    // The level screen offers the levels a hero has reached: winning this one opens the next (and
    // winning the last ends the campaign).
    CurrentSave.LevelReached = CurrentSave.Level;
    InMenu = 1;
    // As the level screen's play button: the menu's music and sounds end with the menu.
    StopMusic();
    StopAllSounds();
    RequestSinglePlayerStart(tutorial);
}

std::string PlayStateLine() {
    std::string line = "play: level " + std::to_string(LevelInPlay) + " ticks " + std::to_string(TickCount) +
                       " gametime " + std::to_string(GameTime) + " inmenu " + std::to_string(InMenu) +
                       " over " + std::to_string(LevelOver) + " players " + std::to_string(PlayerCount);
    if (InTutorial())
        line += " tutorial " + std::to_string(TutorialStep);
    if (!MapInPlay.empty())
        line += " map " + TerminalText(MapInPlay) + " local " + std::to_string(LocalPlayer1);
    const int count = PlayersInGame();
    for (int i = 0; i < count; ++i) {
        const TPlayerRec &p = PlayerRecords[i];
        char buf[96];
        std::snprintf(buf, sizeof buf, " p%d %d,%d,%d,%d,won %d", i, p.HeroClass, p.X, p.Y, p.Floor,
                      p.LevelWinner);
        line += buf;
    }
    return line;
}

bool ComputerHeroAid = false;

namespace {

bool LevelEndSeen = false;
std::string LevelEndText;

// FNV-1a over the fields named one by one, so padding and pointers never enter.
struct StateHasher {
    uint64_t Value = 1469598103934665603ull;
    void Bytes(const void *data, size_t size) {
        const auto *b = static_cast<const uint8_t *>(data);
        for (size_t i = 0; i < size; ++i) {
            Value ^= b[i];
            Value *= 1099511628211ull;
        }
    }
    template <typename T> void Add(T v) { Bytes(&v, sizeof v); }
};

void KeepLevelEnd() {
    LevelEndSeen = true;
    LevelEndText = LevelEndLine();
    // Quit normally at the end of this tick, as --exit-after does.
    ExitAfterTicks = TickCount;
}

} // namespace

uint64_t GameStateHash() {
    StateHasher h;
    const int players = PlayersInGame();
    h.Add(players);
    for (int i = 0; i < players; ++i) {
        const TPlayerRec &p = PlayerRecords[i];
        h.Add(p.X);
        h.Add(p.Y);
        h.Add(p.Floor);
        h.Add(p.IsOut);
        h.Add(p.Mana);
        const int items = ItemsCarried(p);
        h.Add(items);
        for (int k = 0; k < items; ++k)
            h.Add(p.Inventory[k]);
    }
    h.Add(static_cast<uint64_t>(Beasts.size()));
    for (const TBeastRec &b : Beasts) {
        h.Add(b.Kind);
        h.Add(b.Floor);
        h.Add(b.X);
        h.Add(b.Y);
    }
    h.Add(static_cast<uint64_t>(ItemBags.size()));
    for (const TItemBag &bag : ItemBags) {
        h.Add(bag.Floor);
        h.Add(bag.X);
        h.Add(bag.Y);
        for (uint16_t item : bag.Items)
            h.Add(item);
    }
    const int containers = ContainersInMap();
    h.Add(containers);
    for (int i = 0; i < containers; ++i) {
        const TContainer &c = Containers[i];
        const int keys = ItemsInContainer(c);
        h.Add(keys);
        h.Bytes(c.Keys, static_cast<size_t>(keys));
        h.Add(c.SuckerOwnerCount);
        h.Bytes(c.BoostFlags, sizeof c.BoostFlags);
    }
    h.Add(RandSeed);
    return h.Value;
}

void InstallLevelEndAid() {
    LevelEndSeen = false;
    LevelEndAid = &KeepLevelEnd;
}

bool LevelEnded() {
    return LevelEndSeen;
}
const std::string &KeptLevelEndLine() {
    return LevelEndText;
}

std::string LevelEndLine() {
    const int players = PlayersInGame();
    int winner = -1;
    for (int i = 0; i < players && winner < 0; ++i)
        if (LevelOver && PlayerRecords[i].LevelWinner)
            winner = i;
    char tail[96];
    std::snprintf(tail, sizeof tail, " steps %d hash %016llx", GameTime,
                  static_cast<unsigned long long>(GameStateHash()));
    // A client's level that ended without the host's winner: its host quit, as the level's end says.
    if (winner < 0 && LevelOver && NetGame && !IsServer)
        return std::string("level-end: server quit") + tail;
    if (winner < 0)
        return std::string("level-end: no winner") + tail;
    const TPlayerRec &w = PlayerRecords[winner];
    return "level-end: winner " + TerminalQuoted(w.Name) + " class " + std::to_string(w.HeroClass) + tail;
}

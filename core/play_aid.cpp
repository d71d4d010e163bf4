#include "core/play_aid.h"

#include <algorithm>
#include <cstdio>

#include "core/command_line.h"
#include "core/game_state.h"
#include "core/main_loop.h"
#include "core/players.h"
#include "core/settings.h"
#include "core/startup.h"
#include "core/tutorial.h"
#include "frontend/current_save.h"
#include "frontend/menu.h"
#include "frontend/texts.h"
#include "media/video.h"

namespace {

int32_t PlayAidLevel = -1;

// In place of the intro: what its end does, without the video, then the level instead of the logos.
void StartUpWithoutIntro(uint16_t) {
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
    CurrentSave = tSP_SaveGame{};
    CurrentSave.Name = P1Name;
    CurrentSave.Hero = P1Type;
    CurrentSave.Palette = P1Pal;
    CurrentSave.Level = static_cast<uint8_t>(tutorial ? 0 : campaign);
    LevelFileName = tutorial ? std::string("tutorial") : DataPath + BuiltInMapFiles[campaign] + ".mpk";
    NetGame = 0;
    InMenu = 1;
    StartGameRequest = 1;
}

std::string PlayStateLine() {
    std::string line = "play: level " + std::to_string(PlayAidLevel) + " ticks " + std::to_string(TickCount) +
                       " gametime " + std::to_string(GameTime) + " inmenu " + std::to_string(InMenu) +
                       " over " + std::to_string(LevelOver) + " players " + std::to_string(PlayerCount);
    if (InTutorial())
        line += " tutorial " + std::to_string(TutorialStep);
    const int count = std::min<int>(PlayerCount, PlayerRecordCapacity);
    for (int i = 0; i < count; ++i) {
        const TPlayerRec &p = PlayerRecords[i];
        char buf[96];
        std::snprintf(buf, sizeof buf, " p%d %d,%d,%d,%d,won %d", i, p.HeroClass, p.X, p.Y, p.Floor,
                      p.LevelWinner);
        line += buf;
    }
    return line;
}

// The computer players' scene of the benchmarks: the largest demo level with seven computer players.
#pragma once

#include <algorithm>

#include "bench/largest_level.h"
#include "core/game_state.h"
#include "core/play_aid.h"
#include "core/players.h"
#include "core/random.h"
#include "creatures/walk_paths.h"
#include "data/map_data.h"
#include "frontend/menu.h"
#include "frontend/texts.h"

// The largest level started as the level screen starts it, then every player a computer player and
// the table filled up to seven at the map's start points.
class TAiScene : public TLargestLevelScene {
public:
    TAiScene() : TLargestLevelScene("duskvorth-ai", false) {
        if (!Error().empty())
            return;
        ComputerHeroAid = true;
        StartLevel();
    }
    // Starts the level again (also when a player has won it, so every timed step is one of play), with
    // the given seed or the next of the rounds.
    void StartLevel(uint32_t seed = 0) {
        seed_ = seed != 0 ? seed : static_cast<uint32_t>(1 + rounds_++);
        startTime_ = GameTime;
        RandSeed = seed_;
        RequestPlayLevel(Level());
        MenuFrame();
        const uint32_t starts = std::max<uint32_t>(StartPointCount, 1);
        for (int i = PlayerCount; i < MaxPlayers; ++i) {
            const TStartPoint &s = StartPoints[static_cast<uint32_t>(i) % starts];
            AddPlayer("Bench", true, i % 3, 1 + i % HeroClassCount, 0, static_cast<uint8_t>(s.Floor), s.X,
                      s.Y, s.Facing, false, false, false);
        }
        FrameTicks = 1;
        ApplyWalkQueries();
    }
    // The map's lists and the reuse of queries on or off (the lists come back with each level start).
    void SetWalkQueries(bool fast) {
        fast_ = fast;
        ApplyWalkQueries();
    }
    int Rounds() const { return rounds_; }
    // The seed the level was last started with, and the game time then: starting it again with both
    // (and sound off, as the first time) plays the same steps.
    uint32_t Seed() const { return seed_; }
    int32_t StartTime() const { return startTime_; }

private:
    void ApplyWalkQueries() {
        MapHasCellLists = fast_ ? 1 : 0;
        WalkSeenCacheOn = fast_;
        WalkGoalBoundOn = fast_;
        ForgetVisibleWalkPoints();
    }
    int rounds_ = 0;
    uint32_t seed_ = 0;
    int32_t startTime_ = 0;
    bool fast_ = true;
};

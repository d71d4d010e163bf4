// Beasts on a map with a wall and its walk graph: 10 x 10 cells (640 x 640 units), walkable everywhere,
// with a wall from the top edge down to y 400 at x 300..332, and walk points around its lower end.
#pragma once

#include <memory>

#include "creatures/walk_paths.h"
#include "tests/creatures/beast_fixture.h"
#include "tests/creatures/walk_fixture.h"

class WallBeastTest : public BeastTest {
protected:
    void MakeWallMap(uint32_t world = 0) {
        map_.reset();
        walk_.reset();
        walk_ = std::make_unique<WalkMap>(1, 10, 10, world);
        walk_->WalkEverywhere(0);
        walk_->BlockRect(0, 300, 0, 332, 400);
        BuildWholeWalkGraph();
        BeastPointCount = 0;
    }
    void TearDown() override {
        walk_.reset();
        BeastTest::TearDown();
    }
    // A player in play at the point (no creation rules).
    TPlayerRec &Walker(int32_t x, int32_t y, uint8_t heroClass = 6) {
        TPlayerRec &p = PlayerRecords[PlayerCount];
        p = TPlayerRec{};
        p.Index = PlayerCount++;
        p.X = x;
        p.Y = y;
        p.ExactX = static_cast<float>(x);
        p.ExactY = static_cast<float>(y);
        p.HeroClass = heroClass;
        p.Mana = p.MaxMana = 100;
        p.ViewFade = 255;
        return p;
    }
    static bool InWall(int32_t x, int32_t y) { return x >= 300 && x <= 332 && y >= 0 && y <= 400; }

    std::unique_ptr<WalkMap> walk_;
};

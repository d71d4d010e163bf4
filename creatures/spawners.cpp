/*
 * Gives birth to beasts from the map's spawners and prepares the points that beasts use.
 * InitBeastSpawners must run before UpdateBeastSpawners, which counts each spawner's timer down
 * and calls SpawnBeast while Live is below Limit. SpawnBeast fills a complete record, appends it
 * to Beasts and only then plans the first movement, since the planners find the beast by its
 * index. SnapBeastPoints works apart from this on the BeastPoints table.
 */
#include "creatures/spawners.h"

#include <algorithm>
#include <bit>

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/random.h"
#include "core/walk_tests.h"
#include "creatures/bats_frogs.h"
#include "creatures/beast_steps.h"
#include "creatures/beasts.h"
#include "creatures/ghost.h"
#include "creatures/snakes.h"
#include "data/map_data.h"
#include "net/network.h"

TBeastSpawner BeastSpawners[BeastSpawnerTableSize];

namespace {

bool FloorExists(int32_t floor) {
    return floor >= 0 && static_cast<uint32_t>(floor) < MapLayerCount;
}

// No beast is born while a client that asked for distance culling takes part.
bool InternetClientConnected() {
    for (const tServer_Connection &c : NetClients)
        if (c.Connected && c.CullByDistance)
            return true;
    return false;
}

// The start direction: the r-th set bit of the mask for a random r, 4 (down) when none.
int32_t PickSpawnDirection(const TBeastSpawner &s) {
    // DirCount must match the bits set in DirMask, which InitBeastSpawners sees to. With bits 1
    // and 4 set, a draw of 0 gives direction 1 and a draw of 1 gives direction 4.
    int32_t r = Random(s.DirCount);
    for (int32_t bit = 0; bit < 8; ++bit)
        if (s.DirMask & (1 << bit))
            if (--r < 0)
                return bit;
    return 4;
}

float RandomHundredths(int32_t n) {
    return static_cast<float>(Random(n)) / 100.0f;
}

} // namespace

int32_t NextSpawnDelay(const TBeastSpawner &Spawner) {
    // Subtracts in 64 bits, so extreme delays cannot overflow. With delays of 100 and 300 the
    // result lies in 100..299.
    const int64_t span = static_cast<int64_t>(Spawner.MaxDelay) - Spawner.MinDelay;
    // One draw whatever the range; Random gives 0 for an empty or reversed one.
    return Spawner.MinDelay + Random(static_cast<int32_t>(std::clamp<int64_t>(span, 0, INT32_MAX)));
}

void InitBeastSpawners() {
    SetErrSite(5220);
    for (int32_t i = 0; i < BeastSpawnersInMap(); ++i) {
        TBeastSpawner &s = BeastSpawners[i];
        // Halves the limit in place, 5 to 2 and 1 to 1, so a second run over the same loaded
        // spawners would halve it again.
        if (s.Kind == BeastSnake)
            s.Limit = std::max(s.Limit / 2, 1);
        s.Timer = NextSpawnDelay(s);
        s.Live = 0;
        s.DirCount = static_cast<uint8_t>(std::popcount(s.DirMask));
        // An empty mask becomes the single direction 4, which keeps mask and count in agreement
        // for PickSpawnDirection.
        if (s.DirCount == 0) {
            s.DirCount = 1;
            s.DirMask = 1 << 4;
        }
    }
}

void SnapBeastPoints() {
    SetErrSite(5221);
    const auto standable = [](const TBeastPoint &p, int32_t y) { return InWalkSpace(p.X, y, p.Floor); };
    uint32_t count = BeastPointsInMap();
    // Runs backwards, so closing a gap moves only points that were already handled.
    for (int32_t i = static_cast<int32_t>(count) - 1; i >= 0; --i) {
        TBeastPoint &p = BeastPoints[i];
        bool placed = false;
        for (int32_t d = 0; d <= 30 && !placed; ++d) {
            // Two neighbouring rows must be standable, and the point lands on the farther one:
            // from Y 100 with 100 and 101 free it goes to 101. The nearest distance wins, and at
            // equal distance the larger Y.
            if (standable(p, p.Y + d) && standable(p, p.Y + d + 1)) {
                p.Y = static_cast<int16_t>(p.Y + d + 1);
                placed = true;
            } else if (standable(p, p.Y - d) && standable(p, p.Y - d - 1)) {
                p.Y = static_cast<int16_t>(p.Y - d - 1);
                placed = true;
            }
        }
        if (!placed) {
            std::copy(BeastPoints + i + 1, BeastPoints + count, BeastPoints + i);
            --count;
        }
    }
    BeastPointCount = count;
}

void UpdateBeastSpawners() {
    SetErrSite(5222);
    // Returns before any timer runs, so the delays stand still for as long as births are barred.
    if (NetGame && (!IsServer || InternetClientConnected()))
        return;
    for (int32_t i = 0; i < BeastSpawnersInMap(); ++i) {
        TBeastSpawner &s = BeastSpawners[i];
        // A full spawner keeps its remaining delay, which runs on once Live drops below Limit.
        if (s.Live >= s.Limit)
            continue;
        s.Timer -= FrameTicks;
        if (s.Timer >= 0)
            continue;
        // Drawn before the birth is tried, so a refused SpawnBeast waits a whole new delay.
        s.Timer = NextSpawnDelay(s);
        const int32_t direction = PickSpawnDirection(s);
        bool added = false;
        // Rats count 16 directions, so the 8-way value is doubled: 3 becomes 6.
        if (s.Kind == BeastRat)
            added = SpawnBeast(s.Floor, s.X, s.Y, s.Kind, 2 * direction, static_cast<int32_t>(i));
        else if (s.Kind <= 100)
            added = SpawnBeast(s.Floor, s.X, s.Y, s.Kind, direction, static_cast<int32_t>(i));
        if (added)
            s.Live += 1;
    }
}

bool SpawnBeast(int32_t Floor, int32_t X, int32_t Y, int32_t Kind, int32_t Direction, int32_t SpawnerIndex) {
    SetErrSite(5223);
    if (Beasts.size() >= BeastCapacity || Kind < 0 || Kind >= BeastKindCount || !FloorExists(Floor))
        return false;
    TBeastRec b;
    b.Id = NewBeastId();
    b.SpawnerIndex = static_cast<int16_t>(SpawnerIndex);
    b.Floor = Floor;
    b.X = X;
    b.Y = Y;
    b.Kind = Kind;
    b.LoopSound = -1;
    b.Timer = 20 + Random(30);
    const int32_t index = static_cast<int32_t>(Beasts.size());
    switch (Kind) {
    case BeastSpider:
    case BeastScorpion:
        b.Direction = Direction;
        b.Scale = RandomHundredths(40) + 0.6f;
        b.Speed = b.Scale * 0.5f;
        break;
    case BeastSnake:
    case BeastMote:
        // The Direction argument is not used for these two kinds. This must be set before
        // MakeSnakeBody, which derives its first heading from it.
        b.Direction = Random(8);
        b.Scale = RandomHundredths(21) + 0.8f;
        // Gives 0.15 to 0.24 times the scale, which itself lies in 0.80..1.00.
        b.Speed = (RandomHundredths(10) + 0.15f) * b.Scale;
        if (Kind == BeastSnake) {
            // Has to come before MakeSnakeBody, though that reads the ground height of floor 0 in
            // either case.
            if (!InWalkSpace(X, Y, Floor))
                b.Floor = 0;
            MakeSnakeBody(b);
        } else {
            InitMoteDrift(b);
        }
        break;
    case BeastRat:
        b.Direction = Direction;
        b.Scale = RandomHundredths(31) + 0.6f;
        b.Speed = (RandomHundredths(40) + 1.0f) * b.Scale;
        b.ExactX = static_cast<float>(X);
        b.ExactY = static_cast<float>(Y);
        // Two frames belong to each of the 16 directions: direction 6 starts at frame 106.
        b.Frame = 94 + 2 * Direction;
        b.Anim = 20 + Random(30);
        b.Moving = 1;
        break;
    case BeastGhost:
        b.Direction = Direction;
        b.Scale = RandomHundredths(21) + 0.8f;
        b.Speed = (RandomHundredths(40) + 0.6f) * b.Scale;
        b.TargetPlayer = -1;
        // Must come first, because the next statement writes through b.Ghost.
        MakeGhostFlight(b);
        // The heading its first flight turns from: the way it was born facing.
        b.Ghost->TargetAngle = 45 * (Direction & 7);
        break;
    case BeastBat:
        b.Direction = Direction;
        b.Scale = RandomHundredths(40) + 0.8f;
        b.Speed = b.Scale * 0.5f + 2.0f;
        MakeBatFlight(b);
        break;
    case BeastFrog:
        b.Direction = Direction;
        b.Scale = RandomHundredths(40) + 0.6f;
        b.Speed = b.Scale * 0.5f;
        b.StartX = b.TargetX = X;
        b.StartY = b.TargetY = Y;
        b.Heading = 45 * Direction;
        b.InWater = 0;
        break;
    default:
        break;
    }
    // The record is moved together with the body or flight it owns, so from here on the beast is
    // reached through index and not through b.
    Beasts.push_back(std::move(b));
    BeastCount = static_cast<uint32_t>(Beasts.size());
    // What is planned from the list: the first plan, flight or jump.
    switch (Kind) {
    case BeastSpider:
    case BeastScorpion:
        MakeBeastPlan(index);
        break;
    case BeastGhost: {
        PlanGhostFlight(index);
        // Looked up by index after the planning call, so the lines below work on the planned
        // state.
        TBeastRec &ghost = Beasts[static_cast<size_t>(index)];
        // Start and current angle take the target that stands after planning, so the ghost begins
        // already facing it. The frame follows from the same angle: 90 degrees gives frame 2.
        ghost.Ghost->Angle = ghost.Ghost->StartAngle = ghost.Ghost->TargetAngle;
        ghost.Ghost->TurnSign =
            AngleDelta(ghost.Ghost->StartAngle, ghost.Ghost->TargetAngle, ghost.Ghost->TurnDelta);
        ghost.Frame = ghost.Ghost->TargetAngle / 45;
        break;
    }
    case BeastBat:
        PlanBatFlight(index);
        break;
    case BeastFrog:
        PlanFrogJump(index, false, false);
        break;
    default:
        break;
    }
    return true;
}

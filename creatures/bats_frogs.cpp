/*
 * Moves bats and frogs by one game step per call of BatThink or FrogThink. Both keep their state
 * in the beast record: at rest they count down and then ask PlanBatFlight or PlanFrogJump for the
 * next trip, and while Moving is set they advance along it. A bat also needs its flight record,
 * which holds the path, the exact position and the next point; BatArrived goes on from each point
 * to the next, to a dive or to a rest. A frog's trip is a start, a target and a length in steps,
 * and landing may bite, splash or start a swim.
 */
#include "creatures/bats_frogs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/err_sites.h"
#include "core/players.h"
#include "core/random.h"
#include "core/walk_tests.h"
#include "core/window_layout.h"
#include "creatures/beast_steps.h"
#include "creatures/beasts.h"
#include "creatures/walk_data.h"
#include "creatures/walk_paths.h"
#include "data/map_data.h"
#include "world/floors.h"
#include "world/water.h"

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double Degree = Pi / 180.0;
constexpr int32_t BatRestFrame = 190, BatFirstFrame = 191, FrogFirstFrame = 231;
constexpr float BatArrival = 1.2f;

// The remainder in C++ takes the sign of v, so n is added and the remainder taken again: -23 with
// n 360 gives 337. The result lies in 0 to n - 1, which the direction sums below need.
int32_t Mod(int32_t v, int32_t n) {
    return ((v % n) + n) % n;
}

TBeastRec *BeastAt(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= Beasts.size())
        return nullptr;
    return &Beasts[static_cast<size_t>(index)];
}

void RestBat(TBeastRec &b) {
    b.Moving = 0;
    b.Timer = 400 + Random(400);
}

// The walk point the bat's path names at index i (its destination when the index is bad).
void AimAtPathPoint(TBeastRec &b, int32_t i) {
    TBatFlight &f = *b.Bat;
    // An index outside the path gives 0xFFFF, which the test below turns down in a map with no
    // more points than that, so the bat heads straight for its destination.
    const uint16_t point =
        i >= 0 && static_cast<size_t>(i) < f.Path.size() ? f.Path[static_cast<size_t>(i)] : 0xFFFF;
    if (point < WalkPointsInMap()) {
        f.NextX = static_cast<int16_t>(WalkPoints[point].X);
        f.NextY = static_cast<int16_t>(WalkPoints[point].Y);
    } else {
        f.NextX = f.DestX;
        f.NextY = f.DestY;
    }
}

// The bat reached its point: on to the next one of its path, a dive, or a rest at the end.
void BatArrived(int32_t index, TBeastRec &b) {
    TBatFlight &f = *b.Bat;
    // The point it reached is kept before a bite plans a new flight from there.
    const int16_t reachedX = f.NextX, reachedY = f.NextY;
    // A dive ends here with the bite. The new flight is planned before the index is lowered below,
    // so a fresh path of 5 points goes on at index 3 instead of 4. If no path was found, the index
    // is still -1 from the dive and drops to -2, which means rest.
    if (b.Attacking) {
        b.Attacking = 0;
        if (PlayerIndexInGame(b.TargetPlayer))
            BeastBite(b.TargetPlayer, BeastBat);
        PlanBatFlight(index);
    }
    f.ExactX = reachedX;
    f.ExactY = reachedY;
    b.X = reachedX;
    b.Y = reachedY;
    // InZone gives a change of floor, not a floor number, so it is added to the floor the bat is
    // on.
    b.Floor += InZone(b.X, b.Y, b.Floor);
    // The path is flown from its last entry down to entry 0. Index -1 then stands for the leg to
    // the destination itself, and anything lower means that leg is done too and the bat rests.
    f.PathIndex = static_cast<int16_t>(f.PathIndex - 1);
    if (f.PathIndex == -1) {
        f.NextX = f.DestX;
        f.NextY = f.DestY;
    } else if (f.PathIndex < -1) {
        b.Moving = 0;
        b.Timer = 400 + Random(400);
    } else if (BatPickTarget(index)) {
        PlayBeastSound(b.Floor, b.X, b.Y, BeastSoundBatWhistle);
        // The dive drops the rest of the path. Whether it ends in a bite or is broken off in
        // BatThink, PlanBatFlight is asked for a new one.
        f.PathIndex = -1;
        f.Path.clear();
        f.PathCount = 0;
        b.Attacking = 1;
        f.NextX = static_cast<int16_t>(PlayerRecords[b.TargetPlayer].X);
        f.NextY = static_cast<int16_t>(PlayerRecords[b.TargetPlayer].Y);
    } else {
        AimAtPathPoint(b, f.PathIndex);
    }
}

int32_t GroundAt(int32_t floor, int32_t x, int32_t y) {
    return GetFloorHeight(floor, x, y);
}

// IsWaterAt takes depth before area, the other way round from this helper. Both are uint16_t, so
// the compiler would not notice a swap.
bool WaterAt(int32_t floor, int32_t x, int32_t y, uint16_t &area, uint16_t &depth) {
    return IsWaterAt(floor, x, y, depth, area);
}

// Offsets of a jump, each kept within plus or minus 2 x 10^9.
int32_t JumpOffset(double v) {
    // Converting a double that does not fit into int32_t is undefined, so the value is limited
    // first; 2.0e9 is just under the largest int32_t.
    return static_cast<int32_t>(std::clamp(v, -2.0e9, 2.0e9));
}

// Directions 5, 6 and 7 share the pictures of 3, 2 and 1, so the result is 0 to 4. DrawFrog
// mirrors the picture for directions above 4 to match.
int32_t FrogColumn(int32_t direction) {
    const int32_t d = Mod(direction, 8);
    return d > 4 ? 8 - d : d;
}

// The frog plans a rest of 50 to 99 steps where it is.
void RestFrog(TBeastRec &b) {
    b.Moving = 0;
    // Anim has two uses: the steps left to wait while Moving is 0, and the steps done of the jump
    // while it is 1.
    b.Anim = 50 + Random(50);
    b.Z = 0;
}

// Splashes into the water where the frog landed.
void SplashIn(TBeastRec &b, int32_t x, int32_t y, uint16_t area, uint16_t depth) {
    AddWaterSplash(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(area), true, depth);
    b.InWater = 1;
}

} // namespace

void MakeBatFlight(TBeastRec &Beast) {
    auto f = std::make_unique<TBatFlight>();
    f->ExactX = static_cast<float>(Beast.X);
    f->ExactY = static_cast<float>(Beast.Y);
    // The next point is the bat's own place, so the record starts with no distance to cover.
    f->NextX = static_cast<int16_t>(Beast.X);
    f->NextY = static_cast<int16_t>(Beast.Y);
    Beast.Bat = std::move(f);
}

bool BeastRayFree(int32_t Angle, int32_t Dist, const TBeastRec &Beast) {
    // Taking off 90 degrees makes 0 point up on a map whose y grows downwards: angle 0 gives y -
    // Dist and angle 90 gives x + Dist.
    const int32_t x = Beast.X + static_cast<int32_t>(std::cos((Angle - 90) * Degree) * Dist);
    const int32_t y = Beast.Y + static_cast<int32_t>(std::sin((Angle - 90) * Degree) * Dist);
    return BeastLineFree(Beast.Floor, Beast.X, Beast.Y, Beast.Floor, x, y);
}

void PlanBatFlight(int32_t Index) {
    SetErrSite(5325);
    TBeastRec *bp = BeastAt(Index);
    if (bp == nullptr || !bp->Bat)
        return;
    TBeastRec &b = *bp;
    TBatFlight &f = *b.Bat;
    const uint32_t points = BeastPointsInMap();
    if (points == 0) { // nowhere to fly
        RestBat(b);
        return;
    }
    const TBeastPoint &p = BeastPoints[Random(static_cast<int32_t>(points))];
    // The next point starts out as the destination, so that a path without points between still
    // has somewhere to fly to.
    f.DestX = f.NextX = p.X;
    f.DestY = f.NextY = p.Y;
    f.DestFloor = static_cast<uint8_t>(p.Floor);
    int16_t count = 0;
    // The path search takes floors as uint8_t. Both are checked against 0 to 255 first, since the
    // casts would otherwise wrap to a different floor.
    if (b.Floor < 0 || b.Floor > 255 || p.Floor < 0 || p.Floor > 255 ||
        !FindWalkPath(b.X, b.Y, static_cast<uint8_t>(b.Floor), f.DestX, f.DestY, f.DestFloor, f.Path, count,
                      f.PathLength)) {
        RestBat(b);
        return;
    }
    f.PathCount = static_cast<uint16_t>(std::max<int16_t>(count, 0));
    if (f.PathCount > 0) {
        f.PathIndex = static_cast<int16_t>(f.PathCount - 1);
        AimAtPathPoint(b, f.PathIndex);
    } else {
        // With no points between, the bat flies straight to the destination. Arriving lowers the
        // index to -1, which aims at the same spot once more, and the next arrival lowers it to -2
        // and starts the rest.
        f.PathIndex = 0;
    }
    b.Moving = 1;
    f.SpeedAcc = 0;
}

bool BatPickTarget(int32_t Index) {
    SetErrSite(5326);
    TBeastRec *bp = BeastAt(Index);
    // Three draws out of five end here, so a bat that passes a path point looks for a player in
    // two cases out of five.
    if (bp == nullptr || Random(5) < 3)
        return false;
    TBeastRec &b = *bp;
    const int32_t count = PlayersInGame();
    const int32_t start = Random(PlayerCount);
    for (int32_t k = 0; k < count; ++k) {
        // The search starts at a random player and wraps round, so the lowest index is not
        // favoured. With no players the loop body does not run and the division by count is never
        // reached.
        const int32_t i = (start + k) % count;
        const TPlayerRec &p = PlayerRecords[i];
        const int32_t dx = std::abs(p.X - b.X), dy = std::abs(p.Y - b.Y);
        // Both axes must be within the limits by themselves: a player 60 units off in x but 5 in y
        // is passed over.
        if (p.Floor != b.Floor || dx > 100 || dy > 100 || dx < 10 || dy < 10 || !PlayerPresent(p))
            continue;
        b.TargetPlayer = static_cast<int16_t>(i);
        return true;
    }
    return false;
}

void BatThink(int32_t Index) {
    SetErrSite(5327);
    TBeastRec *bp = BeastAt(Index);
    if (bp == nullptr || !bp->Bat)
        return;
    TBeastRec &b = *bp;
    TBatFlight &f = *b.Bat;
    if (!b.Moving) {
        b.Timer -= 1;
        if (b.Timer <= 0)
            PlanBatFlight(Index);
    } else {
        // Speed may be a fraction, and what is left over is carried to the next step: at 1.5 the
        // bat moves 1 unit, then 2, then 1 again.
        f.SpeedAcc += b.Speed;
        int32_t n = static_cast<int32_t>(f.SpeedAcc);
        f.SpeedAcc -= static_cast<float>(n);
        b.Anim = (b.Anim + 1) % 20;
        // The dive follows the player, so the aim is renewed in every step. It is broken off when
        // the player is no longer in the game, changes floor or gets out of the free line;
        // Attacking is cleared before the new plan so that the next arrival does not bite.
        if (b.Attacking) {
            const bool valid = PlayerIndexInGame(b.TargetPlayer);
            if (valid) {
                const TPlayerRec &p = PlayerRecords[b.TargetPlayer];
                f.NextX = static_cast<int16_t>(p.X);
                f.NextY = static_cast<int16_t>(p.Y);
            }
            if (!valid || PlayerRecords[b.TargetPlayer].Floor != b.Floor ||
                !BeastLineFree(b.Floor, b.X, b.Y, b.Floor, f.NextX, f.NextY)) {
                b.Attacking = 0;
                PlanBatFlight(Index);
            }
        }
        // Moving is tested again for each unit because BatArrived may put the bat to rest with
        // units still left.
        for (; n > 0 && b.Moving; --n) {
            const float dx = f.NextX - f.ExactX, dy = f.NextY - f.ExactY;
            const float d = std::sqrt(dx * dx + dy * dy);
            // The limit is larger than the one unit moved, so the bat cannot jump past its point
            // and circle it: from 1.3 away it moves to 0.3 and has then arrived. It also keeps the
            // division away from zero.
            if (d > BatArrival) {
                f.ExactX += dx / d;
                f.ExactY += dy / d;
                b.X = static_cast<int32_t>(f.ExactX);
                b.Y = static_cast<int32_t>(f.ExactY);
                b.Floor += InZone(b.X, b.Y, b.Floor);
            } else {
                BatArrived(Index, b);
            }
        }
    }
    if (b.Moving) {
        const double a =
            std::atan2(static_cast<double>(f.NextY - b.Y), static_cast<double>(f.NextX - b.X)) / Degree;
        // Adding 90 makes up direction 0, and 22.5 centres each sector on its direction. Flying
        // right gives 0 + 112.5, cut to 112, and 112 / 45 is direction 2.
        const int32_t d8 = Mod(static_cast<int32_t>(a + 90.0 + 22.5), 360) / 45;
        // Each direction has four wing pictures, shown for 5 steps each as Anim runs from 0 to 19.
        b.Frame = BatFirstFrame + 4 * d8 + std::min(b.Anim / 5, 3);
    } else {
        b.Frame = BatRestFrame;
    }
}

void PlanFrogJump(int32_t Index, bool Force, bool Sideways) {
    SetErrSite(5328);
    TBeastRec *bp = BeastAt(Index);
    if (bp == nullptr)
        return;
    TBeastRec &b = *bp;
    // Two draws out of three lead to a jump; Force skips the chance, but the jump can still fail
    // for want of a free way.
    if (!(Random(3) < 2 || Force)) {
        // A rest; a frog that was still under way (it swam out of the water) sits down where it is.
        RestFrog(b);
        return;
    }
    int16_t t = -1;
    if (!Force && !Sideways && Random(3) == 1)
        t = BeastPickTarget(Index);
    if (t < 0 || !PlayerIndexInGame(t)) {
        b.Timer = 50;
        b.Anim = 0;
        int32_t base;
        if (Sideways)
            base = Mod(b.Heading + (Random(2) == 1 ? 90 : 270), 360);
        else
            base = b.Heading + Random(45) - 23;
        // Small turns come first, so the frog keeps its course where it can and turns back only as
        // a last resort. The distance, 40 to 69, is drawn anew for each try.
        static const int32_t turns[8] = {0, 45, -45, 90, -90, 135, -135, 180};
        for (int32_t turn : turns) {
            const int32_t dist = 40 + Random(30);
            const int32_t angle = Mod(base + turn, 360);
            if (!BeastRayFree(angle, dist, b))
                continue;
            b.TargetX = b.X + JumpOffset(std::cos((angle - 90) * Degree) * dist);
            b.TargetY = b.Y + JumpOffset(std::sin((angle - 90) * Degree) * dist);
            b.TargetGround = GroundAt(b.Floor, b.TargetX, b.TargetY);
            b.StartX = b.X;
            b.StartY = b.Y;
            b.StartGround = GroundAt(b.Floor, b.X, b.Y);
            b.Z = b.StartGround;
            // A forced jump takes one step per unit of distance, others about half: 60 units take
            // 60 steps or 31.
            b.Timer = Force ? dist : dist * 50 / 100 + 1;
            b.Anim = 0;
            b.Heading = angle;
            b.Direction = (angle + 22) / 45 % 8;
            b.Attacking = 0;
            b.Moving = 1;
            return;
        }
        // All eight ways were blocked. InWater is left as it is, so a frog in water is forced to
        // try again when this rest runs out.
        RestFrog(b);
        return;
    }
    // The attack jump: to where the player stands now, as long as the last jump.
    const TPlayerRec &p = PlayerRecords[t];
    b.Attacking = 1;
    PlayBeastSound(b.Floor, b.X, b.Y, BeastSoundFrog);
    b.TargetPlayer = t;
    b.TargetX = p.X;
    b.TargetY = p.Y;
    b.TargetGround = GroundAt(b.Floor, p.X, p.Y);
    b.StartX = b.X;
    b.StartY = b.Y;
    b.StartGround = GroundAt(b.Floor, b.X, b.Y);
    b.Z = b.StartGround;
    b.Anim = 0;
    b.Heading =
        Mod(static_cast<int32_t>(
                std::atan2(static_cast<double>(p.Y - b.Y), static_cast<double>(p.X - b.X)) / Degree + 90.0),
            360);
    b.Direction = (b.Heading + 22) / 45 % 8;
    // Timer still holds the length of an earlier jump and may be 0 or less; the attack needs at
    // least one step.
    b.Timer = std::max(b.Timer, 1);
    b.Moving = 1;
}

void FrogThink(int32_t Index) {
    SetErrSite(5329);
    TBeastRec *bp = BeastAt(Index);
    if (bp == nullptr)
        return;
    TBeastRec &b = *bp;
    if (!b.Moving) {
        b.Anim -= 1;
        b.Z = 0;
        if (b.Anim <= 0)
            PlanFrogJump(Index, b.InWater != 0, false);
    } else {
        b.Anim += 1;
        const int32_t length = std::max(b.Timer, 1);
        uint16_t area = 0, depth = 0;
        // Landing sets the frog exactly on its target. The random wait set here stays in force
        // only if none of the branches below plans something new.
        if (b.Anim >= b.Timer) { // landing
            b.X = b.TargetX;
            b.Y = b.TargetY;
            b.Z = 0;
            const int32_t h = GroundAt(b.Floor, b.X, b.Y);
            b.Moving = 0;
            b.Anim = Random(100);
            if (b.Attacking) {
                b.Attacking = 0;
                if (PlayerIndexInGame(b.TargetPlayer))
                    BeastBite(b.TargetPlayer, BeastFrog);
                // Water is looked up at y less the ground height, which is where the frog appears
                // on the screen plane.
                if (WaterAt(b.Floor, b.X, b.Y - h, area, depth))
                    SplashIn(b, b.X, b.Y - h, area, depth);
                else
                    b.InWater = 0;
                // After the bite the frog leaves to the side; in water this jump is forced, on
                // land it may turn into a rest.
                PlanFrogJump(Index, b.InWater != 0, true);
            } else if (!b.InWater && WaterAt(b.Floor, b.X, b.Y - h, area, depth)) {
                SplashIn(b, b.X, b.Y - h, area, depth);
                PlanFrogJump(Index, true, false);
            }
        } else if (!b.InWater) { // in the air
            b.X = b.StartX + (b.TargetX - b.StartX) * b.Anim / length;
            b.Y = b.StartY + (b.TargetY - b.StartY) * b.Anim / length;
            const int32_t half = b.Timer / 2;
            // A sine arc on top of the straight line between the two ground heights. With Timer
            // 31, half is 15, so the frog is 15 above that line at step 15. Z thus already
            // contains the ground height.
            b.Z = half - static_cast<int32_t>(half * (1.0 - std::sin(Pi * b.Anim / length))) + b.StartGround +
                  (b.TargetGround - b.StartGround) * b.Anim / length;
        } else { // swimming
            b.Anim = std::clamp(b.Anim, 0, b.Timer);
            const float e = EaseTable[std::clamp(b.Anim * 255 / length, 0, 255)];
            b.X = b.StartX + static_cast<int32_t>(static_cast<float>(b.TargetX - b.StartX) * e);
            b.Y = b.StartY + static_cast<int32_t>(static_cast<float>(b.TargetY - b.StartY) * e);
            b.Z = 0;
            const int32_t h = GroundAt(b.Floor, b.X, b.Y);
            // Water is checked again in each swimming step, so the frog stops swimming as soon as
            // it reaches the shore, short of its target.
            b.InWater = WaterAt(b.Floor, b.X, b.Y - h, area, depth) ? 1 : 0;
            if (!b.InWater) {
                b.Anim = b.Timer;
                PlanFrogJump(Index, false, false);
            }
        }
    }
    b.Frame = FrogFirstFrame + 8 * FrogColumn(b.Direction);
    if (b.Moving)
        b.Frame += b.Anim * 8 / (std::max(b.Timer, 0) + 1);
}

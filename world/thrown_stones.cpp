/*
 * Simulates and draws the stone sprays of thrown projectiles, one record per slot. A launch goes
 * through StartThrow, which fills a free slot. MoveProjectile then advances each stone in
 * sub-steps of about one map unit: FallAndLand works out the next height, and MeetObstacles may
 * change the next point before it is stored. A stone that comes to rest fades by its Life, and the
 * slot is freed once no stone shows. A network client runs the same movement but leaves out the
 * damage and the crushing of beasts. Drawing only reads the records, shadows per floor and stones
 * one at a time.
 */
#include "world/thrown_stones.h"

#include <algorithm>
#include <cmath>

#include "core/err_sites.h"
#include "core/fights.h"
#include "core/game_state.h"
#include "core/player_view.h"
#include "core/players.h"
#include "core/random.h"
#include "core/walk_tests.h"
#include "core/window_layout.h"
#include "creatures/beasts.h"
#include "data/graphics_sets.h"
#include "data/map_data.h"
#include "media/hero_sounds.h"
#include "media/sound.h"
#include "media/sound_catalogue.h"
#include "net/event_queues.h"
#include "net/packed_position.h"
#include "platform/gl.h"
#include "render/gl_context.h"
#include "render/quad.h"
#include "world/floors.h"
#include "world/light_cycle.h"
#include "world/light_sampling.h"
#include "world/map_objects.h"
#include "world/water.h"
#include "world/world_tables.h"

namespace {

constexpr int32_t SiteLaunchProjectile = 4870;
constexpr int32_t SiteLaunchProjectileNet = 4871;
constexpr int32_t SiteMoveProjectile = 4872;
constexpr int32_t SiteStoneHitsPlayer = 4873;
constexpr int32_t SiteDrawProjectiles = 4874;
constexpr int32_t SiteDrawProjectileElement = 4875;
constexpr int32_t SiteTickSwayAnims = 4876;

constexpr double DegToRad = 3.14159265358979323846 / 180.0;
constexpr uint8_t HeroFogWoman = 4, HeroGolem = 5, HeroKnight = 6;
constexpr int32_t RocksWorld = 3, CavesWorld = 1;
// An aim closer than this throws this far straight ahead.
constexpr int32_t MinAim = 35;
constexpr uint16_t MaxSplashes = 20;
// Below this an off-ground stone of the Rocks has fallen out of sight.
constexpr float LostDepth = -160.0f;
constexpr int32_t MaxReflections = 4;

bool OnNetworkClient() {
    return NetGame && !IsServer;
}

bool ValidSlot(int32_t slot) {
    return slot >= 0 && slot < ProjectileSlots;
}

// A stone at rest still shows while its Life runs down, so a throw keeps its slot for some time
// after the last stone has stopped.
bool StoneShows(const TStone &s) {
    return s.Active || s.Life > 0;
}

// Ends a stone without a fade. Life must go to 0 together with Active, because MoveStone tells a
// vanished stone from one that has only come to rest by Life being 0.
void Vanish(TStone &s) {
    s.Speed = 0.0f;
    s.Life = 0;
    s.Active = 0;
}

// The spray of one throw: 21 stones fanned around the aim, farther aims thrown higher.
void FillStones(TProjectile &t, int32_t px, int32_t py, float distance) {
    for (int32_t k = 0; k < StonesPerThrow; ++k) {
        TStone &s = t.Stones[k];
        s.X = static_cast<float>(px);
        s.Y = static_cast<float>(py);
        s.Z = 50.0f;
        // Stone k lies k - 10 degrees off the aim plus a scatter of -3.0 to 3.9 degrees, so stone
        // 10 stays near the aim line while stones 0 and 20 form the edges of the fan.
        const double a = (t.Angle + (k - 10) + (Random(70) - 30) / 10.0) * DegToRad;
        s.DX = static_cast<float>(std::cos(a));
        s.DY = static_cast<float>(std::sin(a));
        // Distance arrives as 60 to 200. At 60 the start value is -1.49 to -0.70, so the stone
        // drops at once from its height of 50; at 200 it is 0.63 to 1.42, so the stone climbs
        // first.
        s.VZ = static_cast<float>(Random(80) / 100.0 + 0.6 - (3.0 - distance / 66.0));
        // Speed is the number of sub-steps per tick, 3.0 to 4.99 at the start. The direction in DX
        // and DY keeps unit length, so Speed alone decides how far a stone gets.
        s.Speed = static_cast<float>(Random(200) / 100.0 + 3.0);
        s.Carry = 0.0f;
        s.Active = 1;
        s.Hit = 0;
        s.OffGround = 0;
        s.Look = static_cast<uint8_t>(Random(4));
        s.Size = static_cast<uint8_t>(Random(4));
        // Life stays at 100 while the stone moves and only counts down after it has stopped, so it
        // measures the fade and not the flight.
        s.Life = 100;
        s.Sound = -1;
    }
}

int32_t FreeSlot() {
    for (int32_t i = 0; i < ProjectileSlots; ++i)
        if (!Projectiles[i])
            return i;
    return -1;
}

// A throw from the launch point to the aim point; the slot's index, -1 when none is free.
int32_t StartThrow(int32_t floor, int32_t px, int32_t py, int32_t aimX, int32_t aimY, int16_t owner) {
    const int32_t slot = FreeSlot();
    if (slot < 0)
        return -1;
    auto t = std::make_unique<TProjectile>();
    t->Angle = static_cast<float>(std::atan2(aimY - py, aimX - px) / DegToRad);
    // Only the start rise in FillStones depends on this distance: an aim 10 away counts as 60, one
    // 500 away as 200. The horizontal speed is the same for near and far aims.
    const float distance = std::clamp(static_cast<float>(std::hypot(aimX - px, aimY - py)), 60.0f, 200.0f);
    t->Floor = floor;
    t->SplashCount = 0;
    t->Owner = owner;
    t->HitCount = 0;
    FillStones(*t, px, py, distance);
    Projectiles[slot] = std::move(t);
    return slot;
}

// The sound handle is kept in the stone, so that KnockDue can hold back the next knock until this
// one has ended.
void PlayKnock(TStone &s, int32_t floor, float x, float y) {
    const int32_t frequency = 90 + Random(11);
    const int32_t reserved = Random(15);
    s.Sound = PlaySound3D(HeroSoundSet(HeroGolem).Stones, SoundClassMapEffect, false, frequency, 100, 50.0f,
                          400.0f, x, y, 0, false, false, reserved, floor);
}

// Only stones 0, 3, 6 .. 18 may knock, seven of the 21, and only while they are fast enough and
// their own last knock is over. This keeps one spray from piling up sounds.
bool KnockDue(const TStone &s, int32_t k) {
    return s.Speed > 0.5f && k % 3 == 0 && !IsSoundPlaying(s.Sound);
}

// A bounce: up again with part of the fall speed, turned a little and slowed.
void Bounce(TStone &s, float &nz) {
    // The fall speed is reversed and cut to 0.40 to 0.59 of its size: a fall of -2 becomes a rise
    // of 0.8 to 1.18.
    s.VZ = -(0.4f + Random(20) / 100.0f) * s.VZ;
    float dx = s.DX, dy = s.DY;
    // The turn is -29 to 30 degrees. It rotates the direction without changing its length, so a
    // sub-step still covers one unit.
    RotateVector(dx, dy, static_cast<float>((30 - Random(60)) * DegToRad));
    s.DX = dx;
    s.DY = dy;
    // A bounce leaves 50 to 89 percent of the speed, which is what brings a stone to rest in the
    // end.
    s.Speed = (0.5f + Random(40) / 100.0f) * s.Speed;
    // The new height starts from the stone's last stored height, not from the fallen one in nz, so
    // a landing does not leave the stone below the ground.
    nz = s.Z + s.VZ;
    // In the Rocks a negative height means off the ground to MoveStone, so a stone that bounced on
    // walkable ground must not leave here below 0.
    if (WorldNumber == RocksWorld && nz < 0.0f)
        nz = 0.0f;
}

// The vertical part of a sub-step: gravity, then a landing in water, in a hole or on the ground.
void FallAndLand(TProjectile &t, TStone &s, int32_t k, float nx, float ny, float &nz) {
    const bool rocks = WorldNumber == RocksWorld;
    // This is the share of a tick that one sub-step stands for. A stone at Speed 4 makes about
    // four sub-steps per tick, each with a step of 0.25, so gravity per tick does not depend on
    // the horizontal speed. For slow stones the value is held at 10, which also avoids a division
    // by 0.
    float step = s.Speed <= 0.1f ? 10.0f : 1.0f / s.Speed;
    bool onWalk = true;
    if (rocks) {
        // Once OffGround is set it stays set for the rest of the flight, so a stone that went over
        // the edge keeps falling even when it passes a walkable point again.
        onWalk = !s.OffGround && InWalkQuads(static_cast<int32_t>(nx), static_cast<int32_t>(ny), t.Floor);
        if (onWalk) {
            s.VZ -= 0.06f * step;
        } else {
            if (s.Speed <= 0.01f)
                step = 100.0f;
            s.VZ -= 0.08f * step;
        }
    } else {
        s.VZ -= 0.08f * step;
    }
    nz = s.Z + 2.0f * s.VZ * step;
    if (nz < 0.0f && onWalk) {
        const int32_t gx = static_cast<int32_t>(nx);
        int32_t gy = static_cast<int32_t>(ny);
        // In the Caves the lookups for water, holes and beasts use a y raised by the floor height,
        // the same kind of shift GroundLift gives the drawing.
        if (WorldNumber == CavesWorld)
            gy -= GetFloorHeight(t.Floor, gx, gy);
        uint16_t depth = 0, area = 0;
        if (IsWaterAt(t.Floor, gx, gy, depth, area)) {
            Vanish(s);
            if (t.SplashCount < MaxSplashes) {
                // SplashCount counts stones that fell into water, not splashes made. Stones at
                // counts 0, 1, 4, 5 .. 16, 17 make one and those at 2, 3, 6, 7 .. 18, 19 do not,
                // so a throw makes at most ten.
                if ((t.SplashCount & 2) == 0) {
                    const int32_t ox = Random(30) - 15;
                    const int32_t oy = Random(30) - 15;
                    AddWaterSplash(static_cast<int16_t>(gx + ox), static_cast<int16_t>(gy + oy),
                                   static_cast<int16_t>(area), false, depth);
                }
                ++t.SplashCount;
            }
            return;
        }
        // This must come before the beasts and the bounce: a stone over a hole is gone and may
        // neither crush anything nor jump up again.
        if (InSunkenOrDoorQuad(gx, gy, t.Floor)) {
            Vanish(s);
            return;
        }
        if (!OnNetworkClient())
            KillBeastsAt(t.Floor, gx, gy, -1, 0, false, false);
        Bounce(s, nz);
        // KnockDue sees the speed left after Bounce: a stone that lands at 0.55 keeps at most 0.49
        // and stays silent.
        if (!rocks && KnockDue(s, k))
            PlayKnock(s, t.Floor, nx, ny);
    }
    // A stone that stops here keeps its Life of 100, and MoveProjectile starts the fade on its
    // next call. In the Rocks MoveStone makes this test instead, after the obstacles.
    if (!rocks)
        s.Active = s.Speed > 0.1f ? 1 : 0;
}

// What stands at a point: the height of a map object above testZ (-1 none) and a player that can be hit.
struct TObstacle {
    int16_t Height = -1;
    bool HasPlayer = false;
    uint16_t Player = 0;
    bool Any() const { return Height >= 0 || HasPlayer; }
};

// In the Rocks a map object hides a player at the same point, and the search is given the owner.
// In the other worlds both are looked up and the search gets -1 in place of the owner, so
// MeetObstacles has to keep the owner from being hurt itself.
TObstacle ObstacleAt(const TProjectile &t, float x, float y, float testZ, bool mayHit) {
    TObstacle o;
    const int32_t ix = static_cast<int32_t>(x), iy = static_cast<int32_t>(y);
    if (WorldNumber == RocksWorld) {
        HeightQuadAbove(ix, iy, static_cast<int32_t>(testZ), t.Floor, o.Height);
        if (o.Height < 0 && mayHit)
            o.HasPlayer = FindPlayerAt(ix, iy, t.Floor, t.Owner, o.Player);
    } else {
        if (mayHit)
            o.HasPlayer = FindPlayerAt(ix, iy, t.Floor, -1, o.Player);
        HeightQuadAbove(ix, iy, static_cast<int32_t>(testZ), t.Floor, o.Height);
    }
    if (o.Height < 0)
        o.Height = -1;
    return o;
}

// The obstacles at the next point: bounces on top, hits and up to four reflections.
void MeetObstacles(int16_t slot, TProjectile &t, TStone &s, int32_t k, bool mayHit, float &nx, float &ny,
                   float &nz) {
    const bool rocks = WorldNumber == RocksWorld;
    for (int32_t reflections = 0;;) {
        const bool first = reflections == 0;
        // The first look uses the height after the fall. Later looks, after a reflection, use the
        // height the stone still has in its record.
        const TObstacle o = ObstacleAt(t, nx, ny, first ? nz : s.Z, mayHit);
        if (!o.Any())
            return;
        // With only a player at the point Height is -1, so a stone above the ground makes no knock
        // against one.
        if (first && nz < o.Height && KnockDue(s, k))
            PlayKnock(s, t.Floor, nx, ny);
        if (rocks) {
            // The test for a Height of at least 1 keeps a player without an object, where Height
            // is -1, out of this branch. In the Rocks such a stone hits and is then reflected.
            if (s.Z > o.Height && o.Height >= 1) {
                Bounce(s, nz);
                return;
            }
            if (o.HasPlayer)
                StoneHitsPlayer(slot, o.Player, s, k);
        } else {
            if (o.HasPlayer && o.Player != static_cast<uint16_t>(t.Owner))
                StoneHitsPlayer(slot, o.Player, s, k);
            // A player alone leaves Height at -1, so outside the Rocks a stone above the ground
            // that meets one bounces up here and is not reflected.
            if (s.Z > o.Height) {
                Bounce(s, nz);
                return;
            }
        }
        ++reflections;
        // Only the first reflection costs speed, leaving 10 to 39 percent. The further ones merely
        // try other ways out of the same obstacle.
        if (reflections == 1)
            s.Speed = s.Speed * (10 + Random(30)) / 100.0f;
        // DX flips every time and DY every second time. From a heading of (1, 2) the stone tries
        // (-1, 2), (1, -2), (-1, -2) and then (1, 2) again. After that fourth try it moves on
        // without another look, so the loop ends even when it is walled in.
        s.DX = -s.DX;
        if (reflections % 2 == 0)
            s.DY = -s.DY;
        nx = s.X + s.DX;
        ny = s.Y + s.DY;
        if (reflections == MaxReflections)
            return;
    }
}

void MoveStone(int16_t slot, TProjectile &t, TStone &s, int32_t k) {
    uint16_t inside = 0;
    // Taken once per call from where the stone starts. A stone that is already inside a player
    // hits no player during this call, so it can fly out instead of bouncing about in there.
    const bool mayHit =
        !FindPlayerAt(static_cast<int32_t>(s.X), static_cast<int32_t>(s.Y), t.Floor, t.Owner, inside);
    // Carry keeps the fraction of a sub-step between ticks. At Speed 3.4 and one frame tick the
    // stone makes 3 sub-steps and keeps 0.4, then 3 and keeps 0.8, then 4 and keeps 0.2.
    s.Carry += static_cast<float>(FrameTicks) * s.Speed;
    const int32_t n = static_cast<int32_t>(s.Carry);
    s.Carry -= static_cast<float>(n);
    const bool rocks = WorldNumber == RocksWorld;
    for (int32_t i = 0; i < n && s.Active; ++i) {
        float nx = s.X + s.DX, ny = s.Y + s.DY, nz = s.Z;
        FallAndLand(t, s, k, nx, ny, nz);
        if (!s.Active && s.Life == 0)
            return; // vanished in water or a hole
        // Bounce holds a landed stone at 0 or above in the Rocks, so a negative height out of
        // FallAndLand means there was no ground to land on.
        if (rocks && nz < 0.0f) {
            s.OffGround = 1;
            if (nz < LostDepth) {
                Vanish(s);
                return;
            }
        }
        MeetObstacles(slot, t, s, k, mayHit, nx, ny, nz);
        s.X = nx;
        s.Y = ny;
        s.Z = nz;
        if (rocks && s.Speed <= 0.1f)
            s.Active = 0;
    }
}

// The colour of a stone or its shadow at a map point.
void StoneLight(int32_t x, int32_t y, uint8_t &r, uint8_t &g, uint8_t &b) {
    if (MapHasHeights) {
        r = g = b = 120;
        return;
    }
    GetLightColorAt(x, y, r, g, b);
    // Raises the light by 400/256: 100 becomes 156, and 164 or more is held at 255. Without the
    // limit the cast to a byte would wrap 164 round to 0.
    auto brighten = [](uint8_t v) { return static_cast<uint8_t>(std::min(255, v * 400 / 256)); };
    r = brighten(r);
    g = brighten(g);
    b = brighten(b);
}

int32_t GroundLift(const TProjectile &t, const TStone &s) {
    return MapHasHeights ? GetFloorHeight(t.Floor, static_cast<int32_t>(s.X), static_cast<int32_t>(s.Y)) : 0;
}

// A square of Size + 4 pixels centred at a view point, textured with a frame of the effects set.
void StoneQuad(int32_t frameIndex, const TStone &s, int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b,
               uint8_t alphaIndex) {
    const TFrameRec *f = GetFrame(SetEffects, frameIndex);
    if (f == nullptr)
        return;
    if (!gl.IsEnabled(GL_TEXTURE_2D))
        gl.Enable(GL_TEXTURE_2D);
    BindSpriteTexture(f->Texture);
    const int32_t size = s.Size + 4;
    const int32_t x0 = x - size / 2, y0 = y - size / 2;
    EmitQuadI(x0, y0, x0 + size, y0 + size, f->U0, f->V0, f->U1, f->V1, r, g, b, AlphaTable[alphaIndex]);
    TriangleCount += 2;
}

// Maps a Life of 100 to 255, 50 to 127 and 0 to 0. The result is an index into AlphaTable, not the
// alpha itself.
uint8_t FadeIndex(const TStone &s) {
    return static_cast<uint8_t>(s.Life * 255 / 100);
}

} // namespace

void LaunchProjectile(int32_t X, int32_t Y, int32_t Floor, int32_t Direction, int32_t TargetX,
                      int32_t TargetY, uint16_t Owner) {
    SetErrSite(SiteLaunchProjectile);
    // Tested before the event is queued, so the host does not announce a throw that it has no slot
    // for.
    if (FreeSlot() < 0)
        return;
    // The remainder is taken twice because C++ gives a negative one for a negative direction: -1
    // becomes 15.
    const int32_t dir = ((Direction % 16) + 16) % 16;
    if (MapHasHeights)
        TargetY = ScreenToMapYValue(Floor, TargetX, TargetY);
    if (std::hypot(TargetX - X, TargetY - Y) < MinAim) {
        TargetX = X + static_cast<int32_t>(MinAim * DirCos[dir]);
        TargetY = Y + static_cast<int32_t>(MinAim * DirSin[dir]);
    }
    // Direction 0 points toward smaller y, 4 toward larger x and 8 toward larger y, 22.5 degrees
    // apart per step.
    const double a = (dir * 22.5 - 90.0) * DegToRad;
    int32_t px = X + static_cast<int32_t>(30 * std::cos(a)), py = Y + static_cast<int32_t>(30 * std::sin(a));
    // Next to a wall the point 30 ahead can lie outside the walk space, so the stones then start
    // only 12 ahead of the thrower.
    if (!InWalkSpace(px, py, Floor)) {
        px = X + static_cast<int32_t>(12 * std::cos(a));
        py = Y + static_cast<int32_t>(12 * std::sin(a));
    }
    // The event carries the final launch and aim points, after the corrections above, so a client
    // needs neither the direction nor the walk test.
    if (NetGame && IsServer)
        QueueProjectile(Floor, px, py, TargetX, TargetY);
    StartThrow(Floor, px, py, TargetX, TargetY, static_cast<int16_t>(Owner));
}

void LaunchProjectileNet(std::span<const uint8_t> Event) {
    SetErrSite(SiteLaunchProjectileNet);
    if (Event.size() < ProjectileEventSize || Event[0] >= MapLayerCount)
        return;
    int16_t px = 0, py = 0, ax = 0, ay = 0;
    UnpackPosition(PackedPosition{Event[1], Event[2], Event[3]}, px, py);
    UnpackPosition(PackedPosition{Event[4], Event[5], Event[6]}, ax, ay);
    // The event names no owner, so 0 is passed. On a client StoneHitsPlayer returns before it
    // reads the owner.
    const int32_t slot = StartThrow(Event[0], px, py, ax, ay, 0);
    if (slot >= 0)
        MoveProjectile(static_cast<int16_t>(slot));
}

void TickProjectiles() {
    for (int16_t slot = 0; slot < ProjectileSlots; ++slot)
        MoveProjectile(slot);
}

void MoveProjectile(int16_t Slot) {
    SetErrSite(SiteMoveProjectile);
    if (!ValidSlot(Slot) || !Projectiles[Slot])
        return;
    TProjectile &t = *Projectiles[Slot];
    bool alive = false;
    for (int32_t k = 0; k < StonesPerThrow; ++k) {
        TStone &s = t.Stones[k];
        // A stopped stone fades by FrameTicks, about 100 ticks in all at one per call. The
        // subtraction is done in int and held at 0, since a byte would wrap round to a large Life.
        if (!s.Active)
            s.Life = static_cast<uint8_t>(std::max(0, s.Life - FrameTicks));
        else
            MoveStone(Slot, t, s, k);
        alive = alive || StoneShows(s);
    }
    // The references to the throw and its stones point into this record, so it may only be freed
    // after the loop.
    if (!alive)
        Projectiles[Slot].reset();
}

bool AddToHitList(int16_t Slot, uint8_t Player) {
    if (!ValidSlot(Slot) || !Projectiles[Slot])
        return false;
    TProjectile &t = *Projectiles[Slot];
    const uint8_t used = ProjectileHits(t);
    if (std::find(t.HitList, t.HitList + used, Player) != t.HitList + used)
        return true;
    // The list takes seven players. When it is full nothing more is written and the answer for a
    // player not on it stays false.
    if (used < 7)
        t.HitList[t.HitCount++] = Player;
    return false;
}

void StoneHitsPlayer(int16_t Slot, uint16_t Player, TStone &Stone, int32_t StoneIndex) {
    SetErrSite(SiteStoneHitsPlayer);
    if (Stone.Hit || OnNetworkClient() || !ValidSlot(Slot) || !Projectiles[Slot] || Player >= PlayerCount ||
        Player >= PlayerRecordCapacity)
        return;
    const int16_t owner = Projectiles[Slot]->Owner;
    // The call also enters the player in the list, so it must run once per hit. Three stones of
    // one throw on the same player ask for 5, 0.5 and 0.5, 6 in all.
    const float damage = AddToHitList(Slot, static_cast<uint8_t>(Player)) ? 0.5f : 5.0f;
    const TPlayerRec &v = PlayerRecords[Player];
    // A Fog Woman with her power on takes no damage, yet the stone is used up and she is already
    // on the hit list.
    if (!(v.HeroClass == HeroFogWoman && v.SpecialPowerOn)) {
        const bool knight = v.HeroClass == HeroKnight;
        // A knight can be hit by many stones at nearly the same time, so only stones 0, 4, 8 .. 20
        // play the hit.
        if (knight && StoneIndex % 4 == 0)
            PlayHeroHit(static_cast<int16_t>(Player), owner);
        DamagePlayer(Player, owner, false, damage, false, true, 0, true, !knight);
    }
    Stone.Hit = 1;
}

void DrawProjectiles() {
    SetErrSite(SiteDrawProjectiles);
    for (const std::unique_ptr<TProjectile> &p : Projectiles) {
        if (!p || p->Floor != CurrentFloor)
            continue;
        for (const TStone &s : p->Stones) {
            // A stone below the ground level has nothing under it to cast a shadow on.
            if (s.Z < 0.0f || !StoneShows(s))
                continue;
            // The shadow ignores Z and stays on the ground under the stone, while
            // DrawProjectileElement draws the stone itself higher by Z.
            const int32_t x = static_cast<int32_t>(s.X), y = static_cast<int32_t>(s.Y) - GroundLift(*p, s);
            uint8_t r = 0, g = 0, b = 0;
            StoneLight(x, y, r, g, b);
            StoneQuad(StoneShadowFrame, s, x - ViewX, y - ViewY, r, g, b, s.Active ? 255 : FadeIndex(s));
        }
    }
}

void DrawProjectileElement(int32_t Slot, int32_t Stone) {
    SetErrSite(SiteDrawProjectileElement);
    if (!ValidSlot(Slot) || !Projectiles[Slot] || Stone < 0 || Stone >= StonesPerThrow)
        return;
    const TProjectile &t = *Projectiles[Slot];
    const TStone &s = t.Stones[Stone];
    const int32_t x = static_cast<int32_t>(s.X);
    const int32_t y = static_cast<int32_t>(s.Y - s.Z) - GroundLift(t, s);
    uint8_t r = 0, g = 0, b = 0;
    // A level of 0 gives a grey of 54 and 255 gives 254, so stones stay faintly visible in the
    // dark and the value fits a byte.
    if (WorldNumber == RocksWorld)
        r = g = b = static_cast<uint8_t>(LightCycleLevel * 200 / 255 + 54);
    else
        StoneLight(x, static_cast<int32_t>(s.Y) - GroundLift(t, s), r, g, b);
    uint8_t alpha = 255;
    // A resting stone fades by Life, a falling one by depth: index 255 at -80, 127 at -110 and 0
    // at -140. It is therefore invisible before MoveStone removes it below LostDepth.
    if (!s.Active)
        alpha = FadeIndex(s);
    else if (WorldNumber == RocksWorld && s.OffGround && s.Z < -80.0f)
        alpha = static_cast<uint8_t>(std::clamp(255.0f - (-s.Z - 80.0f) / 60.0f * 255.0f, 0.0f, 255.0f));
    StoneQuad(StoneFrameBase + (s.Look & 3), s, x - ViewX, y - ViewY, r, g, b, alpha);
}

// The sway timer of one part: a new pose each time the timer runs past its period.
void AdvanceSwayPart(int16_t &timer, int16_t &period, float *from, float *to, bool small) {
    if (period < 1)
        period = 1;
    timer = static_cast<int16_t>(timer + FrameTicks);
    while (timer >= period) {
        // The overrun is kept, so long frames do not slow the sway: a timer of 130 with a period
        // of 120 goes on from 10. The old target becomes the new start, which lets the motion
        // continue without a jump.
        timer = static_cast<int16_t>(timer - period);
        from[0] = to[0];
        from[1] = to[1];
        period = static_cast<int16_t>(100 + Random(40));
        to[0] = static_cast<float>(small ? Random(7) - 3 : Random(15) - 7);
        to[1] = static_cast<float>(small ? Random(7) - 3 : Random(15) - 7);
    }
}

void TickSwayAnims() {
    SetErrSite(SiteTickSwayAnims);
    const size_t n = SwaySpritesInMap();
    for (size_t i = 0; i < n; ++i) {
        TSwaySprite &w = SwaySprites[i];
        // Each sprite has two parts with their own timers. The first uses elements 0 and 1 of From
        // and To, the second elements 2 and 3.
        AdvanceSwayPart(w.Timer1, w.Period1, &w.From[0], &w.To[0], w.Small != 0);
        AdvanceSwayPart(w.Timer2, w.Period2, &w.From[2], &w.To[2], w.Small != 0);
    }
}

/*
 * Runs the bursts in the shared list ParticleBursts through an optional delay, the gathering of
 * sparks and the spreading ring. StartBurst creates the record for a local cast as well as for a
 * network event, and TickParticleBursts moves its counters on and strikes players and beasts
 * unless this is a network client. Drawing changes no burst: it reads the same counters to choose
 * between sparks and ring. Radius and opacity are derived from Life, so the hit tests and the
 * picture grow together.
 */
#include "world/magic_rings.h"

#include <algorithm>
#include <cmath>

#include "core/err_sites.h"
#include "core/fights.h"
#include "core/game_state.h"
#include "core/geometry.h"
#include "core/player_view.h"
#include "core/players.h"
#include "core/random.h"
#include "creatures/beasts.h"
#include "data/graphics_sets.h"
#include "data/map_data.h"
#include "media/sound.h"
#include "media/sound_catalogue.h"
#include "net/event_queues.h"
#include "net/packed_position.h"
#include "platform/gl.h"
#include "render/gl_context.h"
#include "render/quad.h"
#include "world/floors.h"
#include "world/hero_item_rules.h"
#include "world/map_objects.h"
#include "world/world_tables.h"

namespace {
// Adds the bias of 256 that readers subtract again, so the table can be written in plain offsets:
// (13, -3) is stored as (269, 253).
constexpr TBurstOffset Offset(int hx, int hy, int rx, int ry) {
    return TBurstOffset{{static_cast<int16_t>(hx + 256), static_cast<int16_t>(hy + 256)},
                        {static_cast<int16_t>(rx + 256), static_cast<int16_t>(ry + 256)}};
}
} // namespace

const TBurstOffset BurstOffsets[16] = {
    Offset(13, -3, 13, -94),  Offset(15, 1, 15, -91),   Offset(14, 5, 14, -87),    Offset(12, 9, 11, -83),
    Offset(7, 12, 7, -79),    Offset(1, 13, 1, -80),    Offset(-5, 13, -5, -80),   Offset(-10, 11, -10, -83),
    Offset(-14, 7, -14, -85), Offset(-16, 3, -16, -89), Offset(-16, -1, -15, -93), Offset(-13, -5, -12, -97),
    Offset(-8, -8, -7, -99),  Offset(-2, -9, -2, -101), Offset(4, -9, 4, -100),    Offset(10, -7, 9, -98)};

namespace {

constexpr int32_t SiteAddParticleBurst = 4880;
constexpr int32_t SiteAddParticleBurstNet = 4881;
constexpr int32_t SiteTickParticleBursts = 4882;
constexpr int32_t SiteHitPlayersWithBurst = 4883;
constexpr int32_t SiteHitBeastsWithBurst = 4884;
constexpr int32_t SiteDrawParticleBursts = 4885;

constexpr double DegToRad = 3.14159265358979323846 / 180.0;
constexpr uint8_t HeroFogWoman = 4, HeroKnight = 6;
constexpr int16_t GatherSteps = 20, RingSteps = 40;
constexpr float RingDamage = 15.0f;
constexpr int16_t PushSteps = 100;

// False in single play as well, which therefore counts as host.
bool OnNetworkClient() {
    return NetGame && !IsServer;
}

// The unsigned cast keeps the index within 0..15 even for a negative Direction: -1 becomes 15.
const TBurstOffset &OffsetsOf(const TParticleBurst &b) {
    return BurstOffsets[static_cast<uint32_t>(b.Direction) % 16];
}

// Runs from 0 at Life 40 through 0.5 at Life 20 to 1 at Life 0.
float RingPhase(const TParticleBurst &b) {
    return static_cast<float>(RingSteps - b.Life) / RingSteps;
}

bool Crushable(int32_t kind) {
    return kind == BeastSpider || kind == BeastScorpion || kind == BeastRat || kind == BeastFrog;
}

// Appends at the back of the list, which AddParticleBurst relies on when it queues the new burst.
// Delay 0 makes the gathering start with the next tick.
void StartBurst(int16_t owner, uint8_t floor, int32_t x, int32_t y, uint16_t z, uint16_t direction) {
    TParticleBurst b;
    b.Owner = static_cast<uint16_t>(owner);
    b.Direction = static_cast<int16_t>(direction % 16);
    b.Floor = floor;
    b.X = static_cast<int16_t>(x);
    b.Y = static_cast<int16_t>(y);
    b.Z = static_cast<int16_t>(z);
    b.Delay = 0;
    b.Gather = GatherSteps;
    b.Life = RingSteps;
    // Angle and Spin are in degrees. Alpha rises by 4 a tick from 100, reaching 180 after the 20
    // gathering ticks, and Rank 1..10 strings the sparks out along the line between hand and ring
    // point.
    for (int k = 0; k < 10; ++k) {
        TBurstSpark &s = b.Sparks[k];
        s.Angle = static_cast<float>(Random(360));
        s.Spin = 3.0f + Random(100) / 100.0f;
        s.Alpha = 100;
        s.Rank = static_cast<uint16_t>(k + 1);
    }
    ParticleBursts.push_back(b);
    const bool local = IsLocalPlayer(owner);
    const int32_t frequency = 95 + Random(6);
    PlaySound3D(HeroSoundSet(HeroKnight).Magic, SoundClassMapEffect, false, frequency, 100, 40.0f, 350.0f,
                static_cast<float>(x), static_cast<float>(y), z, local, local, 0, floor);
}

// A textured square turned by an angle, centred at (cx, cy) with half-size h.
void SparkQuad(const TFrameRec &f, float cx, float cy, float h, float angle, uint8_t alpha) {
    // The corners are laid out round the origin so that the turn pivots on the square's centre;
    // the shift to (cx, cy) has to follow the rotation.
    TFanCorner c[4] = {{-h, -h, f.U0, f.V0}, {h, -h, f.U1, f.V0}, {h, h, f.U1, f.V1}, {-h, h, f.U0, f.V1}};
    for (TFanCorner &k : c) {
        RotateOffset(k.X, k.Y, angle);
        k.X += cx;
        k.Y += cy;
    }
    EmitFanF(c, 255, 255, 255, alpha);
    TriangleCount += 2;
}

void DrawSparks(const TParticleBurst &b) {
    const TFrameRec *f = GetFrame(SetEffects, SparkFrame);
    if (f == nullptr)
        return;
    BindSpriteTexture(f->Texture);
    const TBurstOffset &o = OffsetsOf(b);
    for (const TBurstSpark &s : b.Sparks) {
        // k is 1 at the hand point and 0 at the ring point, and it scales the size too. Rank 10 at
        // Gather 20 gives 1; rank 5 at Gather 10 gives 0.5 * 5 * 0.1 = 0.25, a quarter of the way
        // with half-size 12.5. As Gather runs down, the sparks shrink into the ring point.
        const float k = static_cast<float>(b.Gather) / GatherSteps * s.Rank * 0.1f;
        const float px = o.Ring.X + (o.Hand.X - o.Ring.X) * k, py = o.Ring.Y + (o.Hand.Y - o.Ring.Y) * k;
        SparkQuad(*f, b.X + px - 256 - ViewX, b.Y + py - 256 - b.Z - ViewY, 50.0f * k,
                  static_cast<float>(s.Angle * DegToRad), AlphaTable[std::min<uint16_t>(s.Alpha, 255)]);
    }
}

void DrawRing(const TParticleBurst &b) {
    const TFrameRec *f = GetFrame(SetEffects, RingFrame);
    if (f == nullptr)
        return;
    BindSpriteTexture(f->Texture);
    const TBurstOffset &o = OffsetsOf(b);
    const float r = RingRadiusOf(b);
    const float cx = static_cast<float>(b.X + o.Ring.X - 256 + 1 - ViewX);
    const float cy = static_cast<float>(b.Y + o.Ring.Y - 256 + 1 - b.Z - ViewY);
    // Fades as the ring grows: phase 0 gives 255, phase 0.5 gives (1 - 0.707) * 255 = 74, phase 1
    // gives 0.
    const auto a = static_cast<int32_t>((1.0 - std::sin(90.0 * RingPhase(b) * DegToRad)) * 255.0);
    // The height is cut to 0.8 of the width, so the ring appears as a flat oval, while the hit
    // tests measure a full circle.
    EmitQuadF(cx - r, cy - 0.8f * r, cx + r, cy + 0.8f * r, f->U0, f->V0, f->U1, f->V1, 255, 255, 255,
              AlphaTable[std::clamp(a, 0, 255)]);
    TriangleCount += 2;
}

} // namespace

void RotateOffset(float &X, float &Y, float Angle) {
    RotateByCosSin(X, Y, std::cos(Angle), std::sin(Angle));
}

// Hits are measured from the hand point; DrawRing places the picture at the ring point instead.
void RingCentre(const TParticleBurst &Burst, int32_t &X, int32_t &Y) {
    const TBurstPoint &hand = OffsetsOf(Burst).Hand;
    X = Burst.X + hand.X - 256;
    Y = Burst.Y + hand.Y - 256;
}

// The sine makes the ring spread fast and then slow down: 0 at Life 40, about 141 at Life 20 and
// 200 at Life 0.
float RingRadiusOf(const TParticleBurst &Burst) {
    return static_cast<float>(RingRadius * std::sin(90.0 * RingPhase(Burst) * DegToRad));
}

void AddParticleBurst(int16_t Owner, uint8_t Floor, int32_t X, int32_t Y, uint16_t Z, uint16_t Direction) {
    SetErrSite(SiteAddParticleBurst);
    StartBurst(Owner, Floor, X, Y, Z, Direction);
    // The host passes the finished record on to its clients; back() is the burst StartBurst has
    // just appended.
    if (NetGame && IsServer)
        QueueParticleBurst(ParticleBursts.back());
}

void AddParticleBurstNet(std::span<const uint8_t> Event) {
    SetErrSite(SiteAddParticleBurstNet);
    // The size must be known before the bytes below are read.
    if (Event.size() < ParticleBurstEventSize)
        return;
    const uint8_t owner = Event[0] & 15, floor = Event[0] >> 4, direction = Event[4];
    // The list size is bounded as well, so a flood of events cannot make it grow without end.
    if (owner >= PlayerCount || floor >= MapLayerCount || direction > 15 ||
        ParticleBursts.size() >= HeroItemEventCapacity)
        return;
    int16_t x = 0, y = 0;
    UnpackPosition(PackedPosition{Event[1], Event[2], Event[3]}, x, y);
    // The event carries no height, so the client takes it from its own floor data.
    StartBurst(owner, floor, x, y, GetFloorHeight(floor, x, y), direction);
}

// Compares addresses, not contents, so a second burst with equal values stays. The pointer is dead
// afterwards.
void RemoveParticleBurst(const TParticleBurst *Burst) {
    ParticleBursts.remove_if([Burst](const TParticleBurst &b) { return &b == Burst; });
}

void TickParticleBursts() {
    SetErrSite(SiteTickParticleBursts);
    const bool host = !OnNetworkClient();
    for (auto it = ParticleBursts.begin(); it != ParticleBursts.end();) {
        TParticleBurst &b = *it;
        if (b.Delay > 0) {
            b.Delay = static_cast<int16_t>(b.Delay - 1);
            // Makes up for the decrement that follows in this same tick, so a delayed burst still
            // gets its full gathering time.
            if (b.Delay == 0)
                b.Gather = static_cast<int16_t>(b.Gather + 1);
        }
        if (b.Delay <= 0 && b.Gather > 0) {
            b.Gather = static_cast<int16_t>(b.Gather - 1);
            for (TBurstSpark &s : b.Sparks) {
                s.Angle += s.Spin;
                s.Alpha = static_cast<uint16_t>(std::min(s.Alpha + 4, 255));
            }
        } else if (b.Delay <= 0) {
            // Hits come before Life drops, so the ring is tested from radius 0 at Life 40 up to
            // the full radius at Life 0; the burst is erased in that last tick. Clients just run
            // the counters.
            if (host) {
                HitPlayersWithBurst(b);
                HitBeastsWithBurst(b);
            }
            b.Life = static_cast<int16_t>(b.Life - 1);
            if (b.Life < 0) {
                // erase returns the following burst, so the increment at the loop's end must be
                // skipped.
                it = ParticleBursts.erase(it);
                continue;
            }
        }
        ++it;
    }
}

// Tests the players against the ring's present radius; HitFlags remembers who was struck, since
// the same player stays inside the growing ring for many ticks.
void HitPlayersWithBurst(TParticleBurst &Burst) {
    SetErrSite(SiteHitPlayersWithBurst);
    int32_t cx = 0, cy = 0;
    RingCentre(Burst, cx, cy);
    const float r = RingRadiusOf(Burst);
    const int32_t players =
        std::min<int32_t>(PlayersInGame(), static_cast<int32_t>(std::size(Burst.HitFlags)));
    for (int32_t v = 0; v < players; ++v) {
        TPlayerRec &p = PlayerRecords[v];
        if (v == Burst.Owner || Burst.HitFlags[v] || p.Floor != Burst.Floor)
            continue;
        const double dx = p.X - cx, dy = p.Y - cy;
        if (std::hypot(dx, dy) > r)
            continue;
        // Set before the exemption below, so a player spared by the special power stays spared by
        // this ring even if the power ends while it spreads.
        Burst.HitFlags[v] = 1;
        if (p.HeroClass == HeroFogWoman && p.SpecialPowerOn)
            continue;
        DamagePlayer(v, Burst.Owner, true, RingDamage, false, false, 0, false, true);
        p.PushedTime = PushSteps;
        p.PushedBy = Burst.Owner;
        if (Random(4) == 1) {
            double angle = std::atan2(dy, dx) / DegToRad;
            if (angle < 0.0)
                angle += 360.0;
            // Turns the angle into one of 16 directions of 22.5 degrees, a quarter turn on: 0
            // degrees gives 4, and 300 gives 390 / 22.5 = 17, wrapped to 1.
            const auto direction = static_cast<int32_t>((angle + 90.0) / 22.5) % 16;
            KnockBackPlayer(static_cast<uint16_t>(v), direction, false, static_cast<float>(angle * DegToRad),
                            true, 3, false);
        }
    }
}

void HitBeastsWithBurst(TParticleBurst &Burst) {
    SetErrSite(SiteHitBeastsWithBurst);
    int32_t cx = 0, cy = 0;
    RingCentre(Burst, cx, cy);
    const float r = RingRadiusOf(Burst);
    // Cutting the fraction loses no beast, as dx and dy are whole numbers; the square test spares
    // most distant beasts the hypot.
    const auto reach = static_cast<int32_t>(r);
    for (size_t i = 0; i < Beasts.size();) {
        const TBeastRec &b = Beasts[i];
        const int32_t dx = b.X - cx, dy = b.Y - cy;
        if (Crushable(b.Kind) && b.Floor == Burst.Floor && std::abs(dx) <= reach && std::abs(dy) <= reach &&
            std::hypot(dx, dy) <= r)
            KillBeast(static_cast<int32_t>(i)); // the next beast moves into index i
        else
            ++i;
    }
}

void DrawParticleBursts(int16_t Owner) {
    SetErrSite(SiteDrawParticleBursts);
    // The texture state is queried for the first burst drawn and not again in this call.
    bool textured = false;
    for (const TParticleBurst &b : ParticleBursts) {
        // Owner is cast as StartBurst cast it when storing, so both sides compare as 16-bit
        // values.
        if (b.Floor != CurrentFloor || b.Delay > 0 ||
            (Owner != -1 && b.Owner != static_cast<uint16_t>(Owner)))
            continue;
        if (!textured && !gl.IsEnabled(GL_TEXTURE_2D))
            gl.Enable(GL_TEXTURE_2D);
        textured = true;
        if (b.Gather > 0)
            DrawSparks(b);
        else if (b.Life > 0)
            DrawRing(b);
    }
}

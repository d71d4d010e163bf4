/*
 * Keeps the fire traps in the FireTraps list and takes each from laying through arming and burning
 * to removal. Host and client both add through Append, the client from a received event.
 * TickFireTraps ages the list on every machine, but a network client stops there: only a host or a
 * lone game tests players against traps and deals damage, and the host queues events that
 * TriggerFireTrapNet replays. The drawing functions only read the two counters, ArmDelay and
 * BurnTime. A trap is known by its index, which shifts when an earlier trap is removed, so indices
 * must not be kept across a tick.
 */
#include "world/fire_traps.h"

#include <algorithm>
#include <cmath>

#include "core/err_sites.h"
#include "core/fights.h"
#include "core/game_state.h"
#include "core/player_view.h"
#include "core/players.h"
#include "core/random.h"
#include "media/sound.h"
#include "media/sound_catalogue.h"
#include "net/event_queues.h"
#include "platform/gl.h"
#include "render/map_sprites.h"
#include "render/sprite_rules.h"
#include "world/floors.h"
#include "world/hero_item_rules.h"
#include "world/map_objects.h"
#include "world/player_status.h"
#include "world/water.h"
#include "world/world_tables.h"

namespace {

constexpr int32_t SiteAddFireTrap = 4730;
constexpr int32_t SiteAddFireTrapNet = 4731;
constexpr int32_t SiteTriggerFireTrapNet = 4732;
constexpr int32_t SiteTickFireTraps = 4733;
constexpr int32_t SiteDrawFireTrapBase = 4734;
constexpr int32_t SiteDrawFireTrap = 4735;
constexpr int32_t SiteDrawFireTrapFlame = 4736;

// ArmDelay runs from 150 to 0 while the trap arms, then on to -50 while its plate fades for other
// players, 200 steps in all. BurnTime stays at 50 until the trap is sprung.
constexpr int16_t ArmSteps = 150, BurnSteps = 50, FadedOut = -50;
constexpr int32_t Reach = 30;
constexpr float TrapBurn = 5.0f;
constexpr uint8_t CauseBurned = 3;
constexpr float Pi = 3.14159265358979323846f;

// Has to follow every change of the list's size, or FireTrapCount goes stale. The count is capped
// because it is a 16-bit field.
void SyncCount() {
    FireTrapCount = static_cast<int16_t>(std::min<size_t>(FireTraps.size(), INT16_MAX));
}

// The events carry no flame data, so each machine rolls its own flames and they look different
// from one player to the next.
void RandomFlames(TFireTrap &t) {
    for (TFireTrapFlame &f : t.Flames) {
        f.X = static_cast<int16_t>(Random(40) - 20);
        f.Y = static_cast<int16_t>(Random(40) - 20);
        f.Size = static_cast<int16_t>(300 + Random(200));
        f.FadeSteps = static_cast<uint8_t>(5 + Random(20));
        f.FramePhase = static_cast<uint8_t>(Random(9));
        f.Red = static_cast<uint8_t>(200 + Random(55));
        f.GreenBlue = static_cast<uint8_t>(70 + Random(130));
    }
}

void PlayTrapSound(int32_t sound, int32_t frequency, float minDistance, float maxDistance, int32_t x,
                   int32_t y, int32_t floor) {
    PlaySound3D(sound, SoundClassMapEffect, false, frequency, 100, minDistance, maxDistance,
                static_cast<float>(x), static_cast<float>(y), 0, false, false, 0, floor);
}

// Both ways of laying a trap end here, so host and client start with the same counters. The
// push_back can move the whole list, so no reference into FireTraps may be held across this call.
void Append(int32_t owner, int32_t floor, int32_t x, int32_t y, int32_t height) {
    PlayTrapSound(EffectSounds.Put3, 100, 30.0f, 350.0f, x, y, floor);
    TFireTrap t;
    t.Owner = owner;
    t.Floor = floor;
    t.X = x;
    t.Y = y;
    t.Height = height;
    t.ArmDelay = ArmSteps;
    t.BurnTime = BurnSteps;
    RandomFlames(t);
    FireTraps.push_back(t);
    SyncCount();
}

// The square test comes first and keeps the squared distance at 1800 or less; the circle then
// decides. An offset of (18, 24) is exactly 30 away and is caught, while (30, 1) passes the square
// but lies about 30.02 away and is not. Sprung is not tested, so a burning trap goes on catching
// players.
bool Catches(const TFireTrap &t, const TPlayerRec &p) {
    const int32_t dx = p.X - t.X, dy = p.Y - t.Y;
    return t.Armed && t.Floor == p.Floor && std::abs(dx) <= Reach && std::abs(dy) <= Reach &&
           std::sqrt(static_cast<float>(dx * dx + dy * dy)) <= static_cast<float>(Reach);
}

// The first player caught sets off the sound, the event and the burning; later ones are only
// burnt. The index must be valid, as it is used before any check.
void SpringOnPlayer(int16_t index, int16_t player) {
    TFireTrap &t = FireTraps[static_cast<size_t>(index)];
    if (!t.Sprung) {
        // Inside the Sprung test, so the host sends this event once however many players the
        // flames catch.
        if (NetGame && IsServer)
            QueueFireTrapSprung(static_cast<int16_t>(t.Floor), static_cast<int16_t>(t.X),
                                static_cast<int16_t>(t.Y), static_cast<int16_t>(t.Owner));
        PlayTrapSound(EffectSounds.Trap3, 100, 15.0f, 350.0f, t.X, t.Y, t.Floor);
        t.Sprung = 1;
    }
    // The trap catches a player anew in each step he stands in it; this record keeps him from
    // being burnt again.
    if (MarkFireTrapVictim(index, player))
        return;
    // Copied out first, so that nothing after DamagePlayer reads the trap through t.
    const int32_t owner = t.Owner;
    DamagePlayer(player, owner, true, TrapBurn, false, true, CauseBurned, false, true);
    if (!PlayerRecords[player].IsOut)
        PlayerHurt(player, static_cast<int16_t>(owner), 0);
}

// The trap named by a client's event: its owner, floor and position.
bool ReadEvent(std::span<const uint8_t> event, int32_t &owner, int32_t &floor, int16_t &x, int16_t &y) {
    // The size test must come before the first byte is read, since the event can be shorter than
    // expected.
    if (event.size() < FireTrapEventSize || !EventPosition(event, 1, x, y))
        return false;
    // One byte holds both numbers: 0x23 gives floor 2 and owner 3. The outputs are already written
    // when the checks below fail, so callers must drop them on false.
    floor = event[0] >> 4;
    owner = event[0] & 15;
    return EventFloorValid(floor) && PlayerIndexInGame(owner);
}

} // namespace

bool AddFireTrap(int16_t Owner, int16_t Floor, int16_t X, int16_t Y) {
    SetErrSite(SiteAddFireTrap);
    const int32_t height = GetFloorHeight(Floor, X, Y);
    uint16_t area = 0;
    // Water is looked up at the row where the point is drawn, Y less the ground height, not at the
    // map row itself.
    if (FindWaterArea(Floor, X, Y - height, area)) {
        PlayTrapSound(EffectSounds.Put23b, 94 + Random(6), 30.0f, 300.0f, X, Y, Floor);
        if (NetGame && IsServer)
            QueueWaterFizzle(Floor, X, Y);
        return false;
    }
    Append(Owner, Floor, X, Y, height);
    if (NetGame && IsServer)
        QueueFireTrap(Floor, X, Y, Owner);
    return true;
}

void AddFireTrapNet(std::span<const uint8_t> Event) {
    SetErrSite(SiteAddFireTrapNet);
    int32_t owner = 0, floor = 0;
    int16_t x = 0, y = 0;
    // The size limit stops a stream of events from growing the client's list without end.
    if (!ReadEvent(Event, owner, floor, x, y) || FireTraps.size() >= HeroItemEventCapacity)
        return;
    // The event has no height, so the client takes it from its own map.
    Append(owner, floor, x, y, GetFloorHeight(floor, x, y));
}

void TriggerFireTrapNet(std::span<const uint8_t> Event) {
    SetErrSite(SiteTriggerFireTrapNet);
    int32_t owner = 0, floor = 0;
    int16_t x = 0, y = 0;
    if (!ReadEvent(Event, owner, floor, x, y))
        return;
    for (int32_t i = 0; i < FireTrapsInMap(); ++i) {
        TFireTrap &t = FireTraps[static_cast<size_t>(i)];
        // Events name a trap by owner, floor and exact position, because list indices can differ
        // between machines. Skipping sprung traps lets a second trap on the same spot answer the
        // next event.
        if (t.Owner != owner || t.Floor != floor || t.X != x || t.Y != y || t.Sprung)
            continue;
        PlayTrapSound(EffectSounds.Trap3, 100, 15.0f, 350.0f, t.X, t.Y, t.Floor);
        // One below the point where TickFireTraps stops counting, so the delay stays at -51 and
        // the plate is drawn only for the owner or a player with vision.
        t.ArmDelay = FadedOut - 1;
        t.Armed = 1;
        // The burn starts afresh at 50 here, and the client's own ticks then run it down and
        // remove the trap without a further event.
        t.BurnTime = BurnSteps;
        t.Sprung = 1;
        RandomFlames(t);
        return;
    }
}

void RemoveFireTrap(int16_t Index) {
    if (Index < 0 || Index >= FireTrapsInMap())
        return;
    // Later traps move down by one index, and references to this trap or any after it become
    // invalid.
    FireTraps.erase(FireTraps.begin() + Index);
    SyncCount();
}

bool MarkFireTrapVictim(int16_t Trap, int16_t Player) {
    // An index outside the list counts as already burnt, so the caller does no damage for it.
    if (Trap < 0 || Trap >= FireTrapsInMap())
        return true;
    TFireTrap &t = FireTraps[static_cast<size_t>(Trap)];
    const uint8_t used = FireTrapVictims(t);
    for (uint8_t k = 0; k < used; ++k)
        if (t.Victims[k] == Player)
            return true;
    if (used < sizeof t.Victims) {
        t.Victims[used] = static_cast<uint8_t>(Player);
        t.VictimCount = static_cast<uint8_t>(used + 1);
    }
    return false;
}

void TickFireTraps() {
    SetErrSite(SiteTickFireTraps);
    // The index moves on only when the trap stays, because after a removal the next trap sits at
    // the same index. The continue also keeps t from being used once its trap is erased.
    for (int32_t i = 0; i < FireTrapsInMap();) {
        TFireTrap &t = FireTraps[static_cast<size_t>(i)];
        // Ageing runs before the players are tested, so a trap that reaches 0 in this step can
        // catch someone in the same step.
        if (t.ArmDelay > FadedOut) {
            t.ArmDelay = static_cast<int16_t>(t.ArmDelay - 1);
            if (t.ArmDelay == 0)
                t.Armed = 1;
        }
        if (t.Sprung) {
            t.BurnTime = static_cast<int16_t>(t.BurnTime - 1);
            if (t.BurnTime <= 0) {
                RemoveFireTrap(static_cast<int16_t>(i));
                continue;
            }
        }
        ++i;
    }
    if (NetGame && !IsServer)
        return;
    const int32_t players = PlayersInGame();
    for (int16_t k = 0; k < players; ++k) {
        const TPlayerRec &p = PlayerRecords[k];
        if (p.Teleporting)
            continue;
        // When a player is out, his waiting traps go off with no victim and without the sound.
        // Being armed and sprung, they burn down like any other and can still catch players who
        // walk in.
        if (p.IsOut) {
            for (TFireTrap &t : FireTraps)
                if (t.Owner == k && !t.Sprung) {
                    t.Armed = 1;
                    t.Sprung = 1;
                    if (NetGame && IsServer && k == LocalPlayer1)
                        QueueFireTrapSprung(static_cast<int16_t>(t.Floor), static_cast<int16_t>(t.X),
                                            static_cast<int16_t>(t.Y), static_cast<int16_t>(t.Owner));
                }
            continue;
        }
        // Every armed trap in reach catches him, also after an earlier one burned him to death.
        for (int32_t i = 0; i < FireTrapsInMap(); ++i)
            if (Catches(FireTraps[static_cast<size_t>(i)], p))
                SpringOnPlayer(static_cast<int16_t>(i), k);
    }
}

// The flame fades in and out around a full middle. At 49 the alpha is 0, at 40 it is 9 * 255 / 20
// = 114, from 29 down to 20 it is 255, and at 10 it is 127.
int32_t FireTrapCentreAlpha(int16_t BurnTime) {
    if (BurnTime >= 30)
        return (49 - BurnTime) * 255 / 20;
    if (BurnTime < 20)
        return BurnTime * 255 / 20;
    return 255;
}

void FireTrapFlameLook(int16_t BurnTime, int32_t FadeSteps, int32_t Size, int32_t &Alpha, int32_t &Scale) {
    // Near its end a flame shrinks and fades together: with FadeSteps 20 and BurnTime 10, alpha is
    // 127 and the scale half of Size. Testing this first also keeps the divisor above zero for any
    // BurnTime from 0 up.
    if (FadeSteps > BurnTime) {
        Alpha = BurnTime * 255 / FadeSteps;
        Scale = Size * BurnTime / FadeSteps;
    } else if (BurnTime > 30) {
        Alpha = (49 - BurnTime) * 255 / 20;
        Scale = Size;
    } else {
        Alpha = 255;
        Scale = Size;
    }
}

void DrawFireTrapBase(int16_t Index, int16_t ViewPlayer) {
    SetErrSite(SiteDrawFireTrapBase);
    if (Index < 0 || Index >= FireTrapsInMap() || ViewPlayer < 0 || ViewPlayer >= PlayerRecordCapacity)
        return;
    const TFireTrap &t = FireTraps[static_cast<size_t>(Index)];
    const TPlayerRec &viewer = PlayerRecords[ViewPlayer];
    const bool owner = t.Owner == ViewPlayer, vision = viewer.VisionTime > 0;
    // Strength says how well this viewer sees the plate, alpha below how far the plate itself has
    // come; the two are multiplied. The owner is tested first, so his own plate does not blink
    // when he has vision.
    int32_t strength;
    if (owner)
        strength = 255;
    else if (vision)
        strength = viewer.VisionPulse;
    else if (t.ArmDelay > FadedOut)
        strength = 255;
    else
        return;
    // A sprung plate fades with the burn. While arming it fades in, from 0 at delay 150 to 128 at
    // 75 and 255 at 0. After that it fades out for others, with 127 left at -25.
    int32_t alpha;
    if (t.Sprung)
        alpha = t.BurnTime * 255 / BurnSteps;
    else if (t.ArmDelay >= 0)
        alpha = 255 - t.ArmDelay * 255 / ArmSteps;
    else if (owner || vision)
        alpha = 255;
    else
        alpha = (t.ArmDelay + 50) * 255 / 50;
    // Halving brings 0..255 down to an index of 0..127 into AlphaTable.
    alpha = AlphaTable[std::clamp(alpha, 0, 255) / 2];
    const TFrameRec *frame = DrawableFrame(SetEffects, FireTrapPlateFrame);
    if (frame == nullptr)
        return;
    const uint8_t grey = HeroItemGreyLevel(t.X, t.Y, 155, 100, 200);
    // The angle depends on ArmDelay alone, so the plate stops turning once that count comes to
    // rest.
    const float a = Pi * (1.0f - EaseInCos(static_cast<float>(t.ArmDelay) / 50.0f));
    const float c = std::cos(a), s = std::sin(a);
    const float cx = static_cast<float>(t.X - ViewX), cy = static_cast<float>(t.Y - ViewY - t.Height);
    static const float Corners[4][2] = {{-30, -30}, {30, -30}, {30, 30}, {-30, 30}};
    const float uv[4][2] = {
        {frame->U0, frame->V0}, {frame->U1, frame->V0}, {frame->U1, frame->V1}, {frame->U0, frame->V1}};
    TSpriteVertex fan[4];
    for (int k = 0; k < 4; ++k) {
        const float x = Corners[k][0], y = Corners[k][1];
        TSpriteVertex &v = fan[k];
        v.X = cx + x * c + y * s;
        // The rotated corner is flattened to 0.85 of its height after turning, so the plate looks
        // tilted at every angle.
        v.Y = cy + (y * c - x * s) * 0.85f;
        v.U = uv[k][0];
        v.V = uv[k][1];
        v.R = v.G = v.B = grey;
        v.A = static_cast<uint8_t>(alpha * strength / 255);
        v.Integer = false;
    }
    if (!gl.IsEnabled(GL_TEXTURE_2D))
        gl.Enable(GL_TEXTURE_2D);
    BindFrameTexture(*frame);
    EmitFan(fan, 4);
}

void DrawFireTraps(int16_t ViewPlayer) {
    for (int32_t i = 0; i < FireTrapsInMap(); ++i)
        if (FireTraps[static_cast<size_t>(i)].Floor == CurrentFloor)
            DrawFireTrapBase(static_cast<int16_t>(i), ViewPlayer);
}

void DrawFireTrap(int32_t Index) {
    SetErrSite(SiteDrawFireTrap);
    if (Index < 0 || Index >= FireTrapsInMap())
        return;
    const TFireTrap &t = FireTraps[static_cast<size_t>(Index)];
    // A trap that is not sprung still has BurnTime 50 and is left out here; the first tick after
    // springing makes it 49.
    if (t.BurnTime >= BurnSteps || t.BurnTime < 0)
        return;
    const uint8_t alpha = static_cast<uint8_t>(std::clamp(FireTrapCentreAlpha(t.BurnTime), 0, 255));
    const int32_t x = t.X - ViewX, y = t.Y - t.Height - ViewY;
    DrawSpriteAlpha(GetFrame(SetEffects, FireTrapPlateFrame), x, y, false, alpha);
    // BurnTime / 5 gives 9 down to 0, so the ten fire frames play backwards as the burn runs out.
    DrawSpriteScaledColorAlpha(GetFrame(SetEffects, FireTrapFireFrame + t.BurnTime / 5),
                               static_cast<int16_t>(x), static_cast<int16_t>(y), 765, 255, 200, 200, alpha);
}

void DrawFireTrapFlame(int32_t Index, int32_t Flame) {
    SetErrSite(SiteDrawFireTrapFlame);
    if (Index < 0 || Index >= FireTrapsInMap() || Flame < 0 || Flame >= 10)
        return;
    const TFireTrap &t = FireTraps[static_cast<size_t>(Index)];
    if (t.BurnTime >= BurnSteps || t.BurnTime < 0)
        return;
    const TFireTrapFlame &f = t.Flames[Flame];
    int32_t alpha = 0, scale = 0;
    FireTrapFlameLook(t.BurnTime, f.FadeSteps, f.Size, alpha, scale);
    // The phase shifts each flame's place in the cycle, and the modulo wraps it inside the ten
    // frames. BurnTime 49 with phase 3 gives (9 + 3) % 10 = 2.
    const int32_t frame = FireTrapFireFrame + (t.BurnTime / 5 + f.FramePhase) % 10;
    DrawSpriteScaledColorAlpha(GetFrame(SetEffects, frame), static_cast<int16_t>(t.X + f.X - ViewX),
                               static_cast<int16_t>(t.Y + f.Y - t.Height - ViewY),
                               static_cast<int16_t>(scale), f.Red, f.GreenBlue, f.GreenBlue,
                               static_cast<uint8_t>(std::clamp(alpha, 0, 255)));
}

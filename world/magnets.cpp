/*
 * Keeps the magnets in the shared list Magnets, with MagnetCount refreshed after each change of
 * its size. AddMagnet lays or grows them on the playing side and queues events; AddMagnetNet
 * repeats those events on a client, finding a magnet by floor, position and owner. TickMagnets
 * arms them, and from then on ApplyMagnetPull bends players' steps and spends energy until the
 * magnet is removed. Players refer to a magnet by its place in the list, so a removal has to go
 * through RemoveMagnet, which renumbers them.
 */
#include "world/magnets.h"

#include <algorithm>
#include <cmath>

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/player_view.h"
#include "core/players.h"
#include "media/sound.h"
#include "media/sound_catalogue.h"
#include "net/event_queues.h"
#include "platform/gl.h"
#include "render/map_sprites.h"
#include "render/sprite_rules.h"
#include "world/floors.h"
#include "world/hero_item_rules.h"
#include "world/map_objects.h"
#include "world/traps.h"
#include "world/world_tables.h"

namespace {

constexpr int32_t SiteAddMagnet = 4720;
constexpr int32_t SiteAddMagnetNet = 4721;
constexpr int32_t SiteRemoveMagnet = 4722;
constexpr int32_t SiteTickMagnets = 4723;
constexpr int32_t SiteApplyMagnetPull = 4724;
constexpr int32_t SiteDrawMagnet = 4725;

constexpr float LaidRadius = 65.0f, MaxRadius = 100.0f;
constexpr float LaidEnergy = 550.0f, ClientEnergy = 300.0f;
constexpr int16_t ArmSteps = 100;
constexpr uint16_t NoMagnet = 65535;

// Creates an unarmed magnet and plays its sound. It leaves MagnetCount alone; both callers set it
// afterwards.
void Append(int32_t owner, int32_t floor, int32_t x, int32_t y, int32_t height, float radius, int16_t glow,
            float energy) {
    TMagnet m;
    m.Armed = 0;
    m.Owner = static_cast<uint16_t>(owner);
    m.Floor = floor;
    m.X = x;
    m.Y = y;
    m.Height = height;
    m.Radius = radius;
    m.Energy = energy;
    m.RingBase = 15;
    m.ArmDelay = ArmSteps;
    m.Glow = glow;
    m.Pulse = 0;
    m.SoundHandle = -1;
    PlaySound3D(EffectSounds.Put5, SoundClassMapEffect, false, 100, 100, 45.0f, 350.0f, static_cast<float>(x),
                static_cast<float>(y), 0, false, false, 0, floor);
    Magnets.push_back(m);
}

} // namespace

void AddMagnet(int16_t Owner, int16_t Floor, int16_t X, int16_t Y, int16_t Height, uint8_t Grow) {
    SetErrSite(SiteAddMagnet);
    // Host and client both snap the position, which is what lets AddMagnetNet match a magnet by
    // exact coordinates.
    SnapToTrapCenter(static_cast<uint8_t>(Floor), X, Y);
    if (Grow) {
        // Searches from the back, so the owner's newest magnet is met first; the loop ends with
        // that one whether or not it can still grow.
        for (int32_t i = MagnetsInPlay() - 1; i >= 0; --i) {
            TMagnet &m = Magnets[static_cast<size_t>(i)];
            if (m.Owner != Owner)
                continue;
            if (m.Radius >= MaxRadius) {
                m.Radius = MaxRadius;
                return;
            }
            // Half a unit per game step: from 65 to the limit of 100 takes 70 steps.
            m.Radius = std::min(MaxRadius, m.Radius + 0.5f * static_cast<float>(FrameTicks));
            if (NetGame && IsServer)
                QueueMagnet(static_cast<int16_t>(i), MagnetGrown);
            return;
        }
        // Growing without a magnet of one's own does nothing; it does not lay one.
        return;
    }
    // Read before Append, while the count still equals the place the new magnet will take.
    const int32_t index = MagnetsInPlay();
    Append(Owner, Floor, X, Y, Height, LaidRadius, 150, LaidEnergy);
    if (NetGame && IsServer)
        QueueMagnet(static_cast<int16_t>(index), MagnetLaid);
    MagnetCount = static_cast<int32_t>(Magnets.size());
}

void AddMagnetNet(std::span<const uint8_t> Event) {
    SetErrSite(SiteAddMagnetNet);
    int16_t x = 0, y = 0;
    // The length test comes first because bytes 0 to 5 are read from here on.
    if (Event.size() < MagnetEventSize || !EventPosition(Event, 1, x, y))
        return;
    const int32_t floor = Event[0] >> 4, owner = Event[0] & 15, kind = Event[5];
    if (!EventFloorValid(floor) || !PlayerIndexInGame(owner) || kind > MagnetRemoved)
        return;
    SnapToTrapCenter(static_cast<uint8_t>(floor), x, y);
    const float radius = std::min(static_cast<float>(Event[4]), MaxRadius);
    int32_t found = -1;
    // A laid event is not looked up, so it adds a magnet even where an equal one lies.
    if (kind != MagnetLaid)
        for (int32_t i = MagnetsInPlay() - 1; i >= 0 && found < 0; --i) {
            const TMagnet &m = Magnets[static_cast<size_t>(i)];
            if (m.Floor == floor && m.X == x && m.Y == y && m.Owner == owner)
                found = i;
        }
    // found may still be -1 here; RemoveMagnet ignores that index.
    if (kind == MagnetRemoved) {
        RemoveMagnet(static_cast<int16_t>(found));
        return;
    }
    if (found >= 0) {
        Magnets[static_cast<size_t>(found)].Radius = radius;
        return;
    }
    // Reached by laid events and by grown events whose magnet is unknown; the latter create it
    // with the radius they carry.
    if (Magnets.size() >= HeroItemEventCapacity)
        return;
    Append(owner, floor, x, y, GetFloorHeight(floor, x, y), radius, 0, ClientEnergy);
    MagnetCount = static_cast<int32_t>(Magnets.size());
}

void RemoveMagnet(int16_t Index) {
    SetErrSite(SiteRemoveMagnet);
    if (Index < 0 || Index >= MagnetsInPlay())
        return;
    // Queued before the erase, while Index still names the magnet to be removed.
    if (NetGame && IsServer)
        QueueMagnet(Index, MagnetRemoved);
    // The players held by a later magnet follow it down, so their index never names another magnet.
    for (TPlayerRec &p : PlayerRecords) {
        // Removing magnet 2 frees the players on 2, turns 3 into 2 and leaves 1 alone. NoMagnet
        // has to be excluded from the shift, or 65535 would drop to 65534 and look like a real
        // index.
        if (p.MagnetIndex == static_cast<uint16_t>(Index))
            p.MagnetIndex = NoMagnet;
        else if (p.MagnetIndex != NoMagnet && p.MagnetIndex > Index)
            p.MagnetIndex = static_cast<uint16_t>(p.MagnetIndex - 1);
    }
    // The sound handle lives in the record, so it must be used before the erase.
    StopSound(Magnets[static_cast<size_t>(Index)].SoundHandle);
    Magnets.erase(Magnets.begin() + Index);
    MagnetCount = static_cast<int32_t>(Magnets.size());
}

void TickMagnets() {
    SetErrSite(SiteTickMagnets);
    const int32_t d = FrameTicks;
    for (int32_t i = 0; i < MagnetsInPlay(); ++i) {
        TMagnet &m = Magnets[static_cast<size_t>(i)];
        // Cycles through 0..29 and drives the drift of the rings in DrawMagnet.
        m.Pulse = static_cast<int16_t>((m.Pulse + d) % 30);
        if (!m.Armed) {
            // Arming waits for the tick after the delay has run out. Until then Glow is held at
            // 255; once armed it loses 4 per step and is gone after 64 steps.
            if (m.ArmDelay > 0) {
                m.ArmDelay = static_cast<int16_t>(m.ArmDelay - d);
                m.Glow = 255;
            } else {
                m.Armed = 1;
            }
        } else {
            m.Glow = static_cast<int16_t>(std::max(0, m.Glow - 4 * d));
        }
    }
}

// Picks the strongest magnet, not the sum of them. When it returns false, Index and the direction
// are left as the caller set them.
bool FindMagnetPull(int32_t Player, int32_t &Index, float &Strength, float &DirX, float &DirY) {
    if (Player < 0 || Player >= PlayerRecordCapacity)
        return false;
    const TPlayerRec &p = PlayerRecords[Player];
    const float px = static_cast<float>(p.ExactX), py = static_cast<float>(p.ExactY);
    bool found = false;
    Strength = 0.0f;
    for (int32_t i = 0; i < MagnetsInPlay(); ++i) {
        const TMagnet &m = Magnets[static_cast<size_t>(i)];
        if (!m.Armed || m.Floor != p.Floor || m.Radius <= 0.0f)
            continue;
        const float dx = px - static_cast<float>(m.X), dy = py - static_cast<float>(m.Y);
        const float d = std::sqrt(dx * dx + dy * dy);
        if (d >= m.Radius)
            continue;
        // 1 at the centre, 0 at the rim: radius 65 and distance 13 give 0.8.
        const float s = 1.0f - d / m.Radius;
        // On equal strength the earlier magnet in the list is kept.
        if (s <= Strength)
            continue;
        found = true;
        Index = i;
        Strength = s;
        // At the exact centre there is no direction, so (1, 1) stands in and the division by zero
        // is avoided.
        DirX = d > 0.0f ? dx / d : 1.0f;
        DirY = d > 0.0f ? dy / d : 1.0f;
    }
    return found;
}

void ApplyMagnetPull(int16_t Player, float &NewX, float &NewY) {
    SetErrSite(SiteApplyMagnetPull);
    int32_t index = -1;
    float strength = 0.0f, dirX = 0.0f, dirY = 0.0f;
    if (!FindMagnetPull(Player, index, strength, dirX, dirY))
        return;
    TPlayerRec &p = PlayerRecords[Player];
    TMagnet &m = Magnets[static_cast<size_t>(index)];
    // Noted before a possible removal below, so that RemoveMagnet can clear the index again.
    p.MagnetOwner = static_cast<uint8_t>(m.Owner);
    p.MagnetIndex = static_cast<uint16_t>(index);
    const float sx = NewX - static_cast<float>(p.ExactX), sy = NewY - static_cast<float>(p.ExactY);
    // Proportional to the length of the step, so a player standing still is not dragged and costs
    // no energy. A step of 10 at strength 0.5 gives a pull of 5: the magnet loses 5 energy and the
    // target moves 7.5 toward it.
    const float pull = strength * std::sqrt(sx * sx + sy * sy);
    m.Energy -= pull;
    // After this the reference m may be dangling; the lines below work with local copies alone.
    if (m.Energy <= 0.0f)
        RemoveMagnet(static_cast<int16_t>(index));
    // Subtracted because the direction points from the magnet to the player.
    NewX -= dirX * 1.5f * pull;
    NewY -= dirY * 1.5f * pull;
}

void DrawMagnet(int16_t Index, int16_t ViewPlayer) {
    SetErrSite(SiteDrawMagnet);
    if (Index < 0 || Index >= MagnetsInPlay() || ViewPlayer < 0 || ViewPlayer >= PlayerRecordCapacity)
        return;
    const TMagnet &m = Magnets[static_cast<size_t>(Index)];
    const TPlayerRec &viewer = PlayerRecords[ViewPlayer];
    const bool owner = m.Owner == ViewPlayer;
    // For others an armed magnet vanishes when its glow is spent, unless their vision pulse is
    // running; its owner keeps seeing it.
    if ((m.Armed && m.Glow <= 0 && !owner && viewer.VisionPulse == 0) || m.Floor != CurrentFloor)
        return;
    int32_t strength;
    if (owner)
        strength = !m.Armed && m.ArmDelay > 0 ? m.Glow : 255;
    else
        strength = viewer.VisionTime > 0 ? viewer.VisionPulse : m.Glow;
    strength = std::clamp(strength, 0, 255);
    const uint8_t grey = HeroItemGreyLevel(m.X, m.Y, 200, 55, 180);
    const int32_t cx = m.X - ViewX, cy = m.Y - m.Height - ViewY;
    DrawSpriteColorAlpha(GetFrame(SetEffects, MagnetFrame), cx, cy, false, grey, grey, grey,
                         static_cast<uint8_t>(strength * 70 / 100));

    const TFrameRec *ring = DrawableFrame(SetEffects, MagnetRingFrame);
    if (ring == nullptr)
        return;
    const int32_t reach = static_cast<int32_t>(m.Radius);
    // Falls from 10 to 1 as Pulse climbs to 29, so the rings slide inward and the next cycle
    // continues the motion.
    const int32_t offset = 10 - m.Pulse / 3;
    // Reach 65, base 15 and offset 10 give 4 rings, at radii 25, 35, 45 and 55. A small reach can
    // leave none.
    const int32_t rings = (reach - m.RingBase - offset) / 10;
    if (rings <= 0)
        return;
    if (!gl.IsEnabled(GL_TEXTURE_2D))
        gl.Enable(GL_TEXTURE_2D);
    BindFrameTexture(*ring);
    for (int32_t j = 0; j < rings; ++j) {
        const int32_t r = m.RingBase + 10 * j + offset;
        // Rings within 40 of the rim fade out. At strength 255 the ring at 55 of 65 gets 10 * 255
        // / 40 = 63, doubled to 126, and is drawn at a quarter of that, 31.
        const int32_t a = std::min(255, 2 * strength * (std::min(reach - r, 40) * 255 / 40) / 255);
        TSpriteBox box;
        box.Left = static_cast<float>(cx - r);
        box.Top = static_cast<float>(cy - r);
        box.Right = static_cast<float>(cx + r);
        box.Bottom = static_cast<float>(cy + r);
        TSpriteVertex corners[4];
        BoxCorners(*ring, box, grey, grey, grey, static_cast<uint8_t>(std::max(a, 0) / 4), corners);
        EmitCornersA(corners);
    }
}

void DrawMagnets(int16_t ViewPlayer) {
    for (int32_t i = 0; i < MagnetsInPlay(); ++i)
        DrawMagnet(static_cast<int16_t>(i), ViewPlayer);
}

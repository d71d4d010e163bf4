#include "media/ambience.h"

#include "core/game_state.h"
#include "core/players.h"
#include "core/random.h"
#include "creatures/beast_net.h"
#include "creatures/beasts.h"
#include "data/map_data.h"
#include "media/sound.h"
#include "world/flying_objects.h"
#include "world/map_objects.h"
#include "world/rivers.h"
#include "world/world_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

int32_t GateLoopSound = -1;
int32_t RiverLoopSound = -1;
int32_t TreesLoopSound = -1;
int32_t HeartbeatSound1 = -1;
int32_t HeartbeatSound2 = -1;

namespace {

enum : uint32_t { WorldPrisons = 0, WorldCaves = 1, WorldForest = 2, WorldRocks = 3 };
constexpr int32_t NearRange = 300; // the box around a listener in which river points and trees count

// The local players whose places the loops measure from: player 1, and player 2 in split screen.
int LocalListeners(const TPlayerRec *out[2]) {
    int n = 0;
    if (const TPlayerRec *p1 = PlayerInGame(LocalPlayer1))
        out[n++] = p1;
    if (SplitScreenGame())
        if (const TPlayerRec *p2 = PlayerInGame(LocalPlayer2))
            out[n++] = p2;
    return n;
}

// Moves a playing sound to its source's map point: in split screen through its placement entry (the
// first one, or the last when FromEnd), otherwise at once.
void FollowSource(int32_t handle, float x, float y, bool fromEnd) {
    if (SplitScreenGame()) {
        if (TActiveSound *a = FindActiveSound(handle, fromEnd)) {
            a->X = x;
            a->Y = y;
        }
        return;
    }
    TSoundParams r;
    r.X = x;
    r.Z = -y;
    SoundSystem->ApplySoundParamsById(handle, r, ParamPosition);
}

void UpdateGateLoop() {
    const TPlayerRec *listeners[2];
    const int n = LocalListeners(listeners);
    bool onFloor = false;
    for (int i = 0; i < n; ++i)
        onFloor = onFloor || listeners[i]->Floor == ExitGate.Floor;
    if (!onFloor) {
        StopSound(GateLoopSound);
        return;
    }
    GateLoopSound = PlaySound3D(EffectSounds.GateLoop, IfPlayingKeep, 1, 100, 100, 50, 500,
                                static_cast<float>(ExitGate.X), static_cast<float>(ExitGate.Y), 0, 0, 1, 0,
                                static_cast<uint16_t>(ExitGate.Floor));
}

// A local player's heartbeat: it beats while he lives with little mana, louder and faster as it drops.
void UpdateHeartbeat(int16_t player, int32_t &handle) {
    const TPlayerRec *p = PlayerInGame(player);
    if (p == nullptr || InMenu || TransitionActive || p->Mana > HeartbeatMana || p->IsOut) {
        StopSound(handle);
        return;
    }
    const float t = std::clamp(1.0f - p->Mana / HeartbeatMana, 0.0f, 1.0f);
    const int32_t volume = std::min(static_cast<int32_t>(150 * t), 100);
    if (handle == -1) {
        handle = PlaySound3D(EffectSounds.Heart, IfPlayingRestart, 1, static_cast<uint32_t>(30 * t) + 70,
                             volume, 20, 20, 0, 0, 0, 1, 1, 0, 0);
        return;
    }
    SoundSystem->SetSoundVolumeById(handle, volume);
    SoundSystem->SetSoundFrequencyById(handle, static_cast<uint32_t>(50 * t) + 50);
}

// The local players' points that the river and trees loops measure from, as 16-bit values; the river
// measures from the feet (ground height off).
struct TListenerPoints {
    int16_t X[2] = {0, 0}, Y[2] = {0, 0};
    int Count = 0;
    explicit TListenerPoints(bool groundOff) {
        const TPlayerRec *listeners[2];
        Count = LocalListeners(listeners);
        for (int i = 0; i < Count; ++i) {
            X[i] = static_cast<int16_t>(listeners[i]->X);
            Y[i] = static_cast<int16_t>(listeners[i]->Y - (groundOff ? listeners[i]->GroundHeight : 0));
        }
    }
};

// Lowers `best` to the distance of the nearest of the points (as `point(i, x, y)` gives them, false to
// skip one) that lie within the box around a listener; `nearer` is told the offset of each point that
// came nearer than the best so far.
template <typename Points, typename Nearer>
void NearestPoint(int32_t count, Points point, const TListenerPoints &l, float &best, Nearer nearer) {
    for (int32_t i = 0; i < count; ++i) {
        int32_t x = 0, y = 0;
        if (!point(i, x, y))
            continue;
        for (int k = 0; k < l.Count; ++k) {
            const int64_t dx = static_cast<int64_t>(x) - l.X[k], dy = static_cast<int64_t>(y) - l.Y[k];
            if (std::llabs(dx) > NearRange || std::llabs(dy) > NearRange)
                continue;
            const float d = static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
            if (d < best) {
                best = d;
                nearer(dx, dy);
            }
        }
    }
}

// Starts (or keeps) a loop heard as it is, at volume v.
int32_t PlayNearnessLoop(int32_t sound, int32_t volume, float minDistance, float maxDistance,
                         const TPlayerRec &p1) {
    const int32_t handle = PlaySound3D(sound, IfPlayingKeep, 1, 100, volume, minDistance, maxDistance,
                                       static_cast<float>(p1.X), static_cast<float>(p1.Y), 0, 1, 1, 0, 0);
    SoundSystem->SetSoundVolumeById(handle, volume);
    return handle;
}

} // namespace

int32_t NearnessVolume(float Best) {
    if (Best >= 300)
        return 0;
    if (Best <= 50)
        return 100;
    return 100 - static_cast<int32_t>((Best - 50) / 250 * 100);
}

void UpdateAmbience() {
    if (InMenu)
        return;
    UpdateGateLoop();
    UpdateMagnetHums();
    switch (WorldNumber) {
    case WorldCaves:
        UpdateBatSounds();
        break;
    case WorldForest:
        UpdateRiverSound();
        UpdateTreesSound();
        UpdateGhostVoices();
        break;
    case WorldRocks:
        UpdateFireballSounds();
        break;
    default:
        break;
    }
    if (!SoundOn())
        return;
    UpdateHeartbeat(LocalPlayer1, HeartbeatSound1);
    if (SplitScreenGame())
        UpdateHeartbeat(LocalPlayer2, HeartbeatSound2);
}

void UpdateMagnetHums() {
    if (!SoundOn())
        return;
    for (TMagnet &m : Magnets) {
        const float x = static_cast<float>(m.X), y = static_cast<float>(m.Y);
        if (IsOutOfHearing(m.Floor, x, y, m.Radius)) {
            StopSound(m.SoundHandle);
        } else if (SoundSystem->GetSoundStatusById(m.SoundHandle) == SoundStatusPlaying) {
            // The hum reaches as far as the magnet pulls, and the magnet grows.
            TSoundParams r;
            SoundSystem->GetSoundParamsById(m.SoundHandle, r);
            if (r.MaxDistance != m.Radius) {
                r.MaxDistance = m.Radius;
                SoundSystem->ApplySoundParamsById(m.SoundHandle, r, ParamMaxDistance);
            }
        } else {
            m.SoundHandle = PlaySound3D(EffectSounds.MagnetActiveLoop, IfPlayingNewInstance, 1,
                                        static_cast<uint32_t>(Random(5) + 96), 100, 20, m.Radius, x, y, 0, 0,
                                        0, 0, static_cast<uint16_t>(m.Floor));
        }
    }
}

void UpdateBatSounds() {
    if (!SoundOn())
        return;
    for (TBeastRec &b : Beasts) {
        if (b.Kind != BeastBat)
            continue;
        const float x = static_cast<float>(b.X), y = static_cast<float>(b.Y);
        if (!b.Moving || IsOutOfHearing(b.Floor, x, y, 300)) {
            StopSound(b.LoopSound);
            continue;
        }
        if (!IsSoundPlaying(b.LoopSound))
            b.LoopSound = -1;
        if (b.LoopSound == -1) {
            // A one-shot that starts again, at a new pitch and place in it, whenever it has ended.
            const uint32_t frequency = static_cast<uint32_t>(Random(20) + 80);
            const uint16_t start = static_cast<uint16_t>(Random(30));
            b.LoopSound = PlaySound3D(BeastSounds.Bat, IfPlayingNewInstance, 0, frequency, 100, 45, 300, x, y,
                                      0, 0, 0, start, static_cast<uint16_t>(b.Floor));
        } else {
            FollowSource(b.LoopSound, x, y, false);
        }
    }
}

void UpdateGhostVoices() {
    if (!SoundOn())
        return;
    for (TBeastRec &b : Beasts) {
        if (b.Kind != BeastGhost)
            continue;
        // Ghosts float over every floor: they are heard on floor 0.
        if (IsOutOfHearing(0, static_cast<float>(b.X), static_cast<float>(b.Y), 300)) {
            StopSound(b.LoopSound);
            continue;
        }
        const float gx = b.Ghost ? b.Ghost->ExactX : static_cast<float>(b.X);
        const float gy = b.Ghost ? b.Ghost->ExactY : static_cast<float>(b.Y);
        if (b.LoopSound != -1) {
            FollowSource(b.LoopSound, gx, gy, false);
            continue;
        }
        const uint32_t frequency = static_cast<uint32_t>(Random(30) + 70);
        const uint16_t start = static_cast<uint16_t>(Random(100));
        b.LoopSound = PlaySound3D(BeastSounds.Ghost, IfPlayingNewInstance, 1, frequency, 100, 40, 300, gx, gy,
                                  0, 0, 0, start, 0);
    }
}

void UpdateFireballSounds() {
    if (!SoundOn() || WorldNumber != WorldRocks)
        return;
    for (TFlyingObject *o = FlyingObjects; o != nullptr; o = o->Next) {
        if (IsOutOfHearing(0, o->X, o->Y, 240)) {
            StopSound(o->Sound);
            continue;
        }
        if (o->Sound != -1 && SoundSystem->GetSoundStatusById(o->Sound) == SoundStatusPlaying) {
            if (!o->Exploded)
                FollowSource(o->Sound, o->X, o->Y, true);
            continue;
        }
        // The flight hums until the object bursts (which stops it); the crash follows in the next frame.
        const uint32_t frequency = static_cast<uint32_t>(Random(6) + 95);
        if (!o->Exploded)
            o->Sound = PlaySound3D(EffectSounds.FireBallLoop, IfPlayingNewInstance, 1, frequency, 100, 40,
                                   240, o->X, o->Y, 0, 0, 0, static_cast<uint16_t>(Random(5)), 0);
        else
            o->Sound = PlaySound3D(EffectSounds.FireBallCrash, IfPlayingNewInstance, 0, frequency, 100, 40,
                                   240, o->X, o->Y, 0, 0, 0, 0, 0);
    }
}

void UpdateRiverSound() {
    const TPlayerRec *p1 = PlayerInGame(LocalPlayer1);
    if (!SoundOn() || WorldNumber != WorldForest || p1 == nullptr)
        return;
    const TListenerPoints listeners(true);
    int64_t sx = 0, sy = 0;
    int32_t n = 0;
    float best = 10000;
    const uint32_t rivers = RiversInMap();
    for (uint32_t r = 0; r < rivers; ++r) {
        const std::vector<TRiverVertex> &points = Rivers[r].Points;
        const auto point = [&points](int32_t i, int32_t &x, int32_t &y) {
            x = points[static_cast<size_t>(i)].X;
            y = points[static_cast<size_t>(i)].Y;
            return true;
        };
        NearestPoint(static_cast<int32_t>(points.size()), point, listeners, best,
                     [&](int64_t dx, int64_t dy) {
                         sx += dx;
                         sy += dy;
                         ++n;
                     });
    }
    const int32_t volume = NearnessVolume(best);
    RiverLoopSound = PlayNearnessLoop(EffectSounds.RiverLoop, volume, 50, 300, *p1);
    // The water is heard from its side: 15 units off towards the points that came nearer.
    TSoundParams r;
    r.X = static_cast<float>(p1->X);
    r.Z = -static_cast<float>(p1->Y);
    if (n > 0 && best > 50 && (sx != 0 || sy != 0)) {
        float len = static_cast<float>(std::sqrt(static_cast<double>(sx * sx + sy * sy)));
        if (len == 0)
            len = 1;
        const float k = 15 / len;
        r.X = static_cast<float>(p1->X) + static_cast<float>(sx) * k;
        r.Z = -(static_cast<float>(p1->Y) + static_cast<float>(sy) * k);
    }
    SoundSystem->ApplySoundParamsById(RiverLoopSound, r, ParamPosition);
}

void UpdateTreesSound() {
    const TPlayerRec *p1 = PlayerInGame(LocalPlayer1);
    if (!SoundOn() || WorldNumber != WorldForest || p1 == nullptr)
        return;
    const TListenerPoints listeners(false);
    const int32_t count = SwaySpritesInMap();
    const auto tree = [](int32_t i, int32_t &x, int32_t &y) {
        const TSwaySprite &s = SwaySprites[static_cast<size_t>(i)];
        x = s.X;
        y = s.Y;
        return s.Small == 0; // the small swaying plants do not rustle
    };
    float best = 10000;
    NearestPoint(count, tree, listeners, best, [](int64_t, int64_t) {});
    TreesLoopSound = PlayNearnessLoop(EffectSounds.TreesLoop, NearnessVolume(best), 15, 15, *p1);
}

void StopPrevBatSounds() {
    if (!NetGame || IsServer)
        return;
    for (TBeastRec &b : PrevBeasts)
        if (b.Kind == BeastBat)
            StopSound(b.LoopSound);
}

void StopPrevGhostVoices() {
    if (!NetGame || IsServer)
        return;
    for (TBeastRec &b : PrevBeasts)
        if (b.Kind == BeastGhost)
            StopSound(b.LoopSound);
}

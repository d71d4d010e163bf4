/*
 * Steps the map's traps through their cycles and hurts or kills the players caught in them.
 * InitTraps links switch targets to traps, switches and emitters, and gives each linked trap its
 * cycle and first phase. TickTrap then turns the phase into a strike position and calls
 * TrapKillTest during the dangerous part, where ChooseTrapKiller decides who gets the blame. A
 * network client only animates: ResetClientSteps grants it steps and SetTrapPhaseNet sets the
 * phase. The remaining functions find traps by position and draw the steam.
 */
#include "world/traps.h"

#include <algorithm>

#include "core/err_sites.h"
#include "core/fights.h"
#include "core/game_state.h"
#include "core/player_view.h"
#include "core/players.h"
#include "core/random.h"
#include "data/graphics_sets.h"
#include "data/map_data.h"
#include "media/sound.h"
#include "media/sound_catalogue.h"
#include "render/lights.h"
#include "render/map_sprites.h"
#include "world/emitters.h"
#include "world/magnets.h"
#include "world/map_objects.h"

TTrap Traps[TrapCapacity];
uint16_t TrapCount = 0;

namespace {

constexpr int SteamSet = 31;
constexpr int SteamFirstFrame = 30;
constexpr int SteamFrames = 21;
constexpr int SteamDrawnPhases = 70;

bool ValidTrap(int32_t trap) {
    return trap >= 0 && trap < TrapsInMap();
}

bool OnClient() {
    return NetGame && !IsServer;
}

constexpr uint8_t CauseTeleported = 4;

// Removes the magnet that holds the victim now; a stale index from an earlier hold removes nothing.
void RemoveHoldingMagnet(TPlayerRec &p) {
    // A MagnetOwner of 255 stands for no holder, and the index is only used while it still lies
    // inside the current magnet list.
    if (p.MagnetOwner < 255 && p.MagnetIndex < MagnetCount)
        RemoveMagnet(static_cast<int16_t>(p.MagnetIndex));
}

// The magnet pulling the player right now, recorded on it as its holder.
void RecordPullingMagnet(int32_t victim) {
    int32_t index = -1;
    float strength = 0, dx = 0, dy = 0;
    if (!FindMagnetPull(victim, index, strength, dx, dy) || index < 0 || index >= MagnetCount ||
        static_cast<size_t>(index) >= Magnets.size())
        return;
    TPlayerRec &p = PlayerRecords[victim];
    // Puts the magnet where RemoveHoldingMagnet looks for it, so a call right after this one
    // removes it.
    p.MagnetOwner = static_cast<uint8_t>(Magnets[static_cast<size_t>(index)].Owner);
    p.MagnetIndex = static_cast<uint16_t>(index);
}

void PlayTrapSound(const TTrap &t, int32_t sound, float minDistance, float maxDistance, int32_t reserved) {
    PlaySound3D(sound, SoundClassMapEffect, false, 100 - Random(3), 100, minDistance, maxDistance,
                static_cast<float>(t.X + 50), static_cast<float>(t.Y), 0, false, false, reserved, t.Floor);
}

// The strike position of a phase: 0 .. almost 2.08 over a cycle.
float RawProgress(const TTrap &t) {
    // With a Cycle of 40 each phase adds 0.052, so phase 20 gives 1.04. Cycle must be at least 1,
    // which TickTrap and SetTrapPhaseNet make sure of before they call this.
    return static_cast<float>(t.Phase) / static_cast<float>(t.Cycle) * 2.08f;
}

// Rises from 0 to 1, stays at 1 for a while and falls back.
float FoldProgress(float r) {
    // A value of 1.04 folds to 1.04 and is cut to 1, which gives the short stay at the top between
    // 1.0 and 1.08. A value of 1.5 folds to 0.58 on the way back.
    if (r > 1.0f)
        r = 2.08f - r;
    return std::min(r, 1.0f);
}

void ResolveTarget(TSwitchTarget &target) {
    const int32_t traps = TrapsInMap();
    const uint32_t switches = SwitchesInMap();
    const uint32_t emitters = EmittersInMap();
    const uint16_t k = target.Kind;
    // Set before the search, so a target with an unknown kind or with nothing at its position
    // stays marked as unresolved.
    target.Index = UnresolvedTarget;
    if (k == 11 || k == 333 || k == 550 || k == 551 || k == 730) {
        const int16_t cycle = k == 730 ? 90 : 40;
        for (int32_t i = 0; i < traps; ++i) {
            TTrap &t = Traps[i];
            // Traps are matched by floor and position alone, while switches and emitters below
            // must also have the same kind.
            if (t.Floor == target.Floor && static_cast<uint16_t>(t.X) == target.X &&
                static_cast<uint16_t>(t.Y) == target.Y) {
                target.Index = static_cast<uint16_t>(i);
                // The first phase comes from the position, so traps in different places need not
                // strike together: X 100 and Y 35 give 15 with a cycle of 40 and 45 with one of
                // 90.
                t.Phase = static_cast<int16_t>((t.X + t.Y) % cycle);
                t.Cycle = cycle;
                return;
            }
        }
    } else if (k >= 50 && k <= 55) {
        for (uint32_t i = 0; i < switches; ++i) {
            const TSwitch &s = Switches[i];
            if (s.Floor == target.Floor && s.X == target.X && s.Y == target.Y && s.Kind == k) {
                target.Index = static_cast<uint16_t>(i);
                return;
            }
        }
    } else if ((k >= 60 && k <= 62) || (k >= 710 && k <= 713)) {
        for (uint32_t i = 0; i < emitters; ++i) {
            const TEmitter &e = Emitters[i];
            if (e.Floor == target.Floor && static_cast<uint16_t>(e.X) == target.X &&
                static_cast<uint16_t>(e.Y) == target.Y && e.Kind == k) {
                target.Index = static_cast<uint16_t>(i);
                return;
            }
        }
    }
}

} // namespace

void ChooseTrapKiller(int16_t Trap, int16_t Victim, int32_t &Killer, uint8_t &Cause) {
    Killer = -1;
    Cause = 1;
    if (!ValidTrap(Trap) || Victim < 0 || Victim >= PlayerRecordCapacity)
        return;
    const TTrap &t = Traps[Trap];
    const TPlayerRec &p = PlayerRecords[Victim];
    // The first case that fits wins: a player blamed on the trap, then the holding magnet, then a
    // recent teleport, then a push. If none fits, or an index is bad, Killer stays -1 and Cause 1.
    if (t.BlameTime > 0 && t.BlamedPlayer >= 0) {
        Killer = t.BlamedPlayer;
        Cause = 0;
    } else if (p.MagnetOwner < 255) {
        Killer = p.MagnetOwner;
        Cause = 6;
    } else if (p.SinceTeleport < 80 && (WorldNumber == 3 || p.TeleportOwner != Victim)) {
        // A hero that teleported itself in is its own teleporter only in the steam.
        Killer = p.TeleportOwner;
        Cause = CauseTeleported;
    } else if (p.PushedTime > 0) {
        Killer = p.PushedBy;
        Cause = 0;
    }
}

void InitTraps() {
    SetErrSite(2900);
    const uint32_t switches = SwitchesInMap();
    // The search goes through the loaded traps, switches and emitters, so all three must be in
    // place before this runs.
    for (uint32_t i = 0; i < switches; ++i)
        for (TSwitchTarget &target : Switches[i].Targets)
            ResolveTarget(target);
}

void TickAllTraps() {
    SetErrSite(2901);
    for (int32_t i = 0; i < TrapsInMap(); ++i)
        TickTrap(static_cast<int16_t>(i));
}

void TickTrap(int16_t Trap) {
    SetErrSite(2902);
    if (!ValidTrap(Trap))
        return;
    TTrap &t = Traps[Trap];
    if (t.Cycle < 1)
        return;
    if (OnClient()) {
        // A client runs exactly the steps it was granted: with 3 it moves three times and then
        // stands still until ResetClientSteps grants more.
        if (--t.ClientSteps < 0) {
            t.ClientSteps = 0;
            return;
        }
    }
    if (--t.BlameTime < 0) {
        t.BlameTime = 0;
        t.BlamedPlayer = -1;
    }
    // A trap that is switched off in mid-cycle still finishes it and only then rests at phase 0.
    // The sound belongs to the step that leaves phase 0, so it plays once per cycle.
    if (t.Active || t.Phase != 0) {
        if (t.Phase == 0)
            TriggerTrapNet(Trap, 0);
        ++t.Phase;
    }
    if (t.Phase >= t.Cycle)
        t.Phase = 0;
    // This is the folded value of the last step, while r below is not folded yet. The tests that
    // follow rely on that difference.
    const float previous = t.Progress;
    const float r = RawProgress(t);
    t.Progress = r;
    t.SafeToPass = 0;
    if (!OnClient()) {
        // Because the last value is folded, this also holds for part of the way back: with a Cycle
        // of 40 at phases 20 to 29.
        if (previous > 0.6f && previous <= 1.0f && (r <= 0.6f || r > 1.0f))
            t.SafeToPass = 1; // the strike has just passed
        // Only the forward stroke is dangerous. With a Cycle of 40 that is phases 12 to 19, and in
        // world 3 phases 8 to 19.
        const float start = WorldNumber == 3 ? 0.4f : 0.6f;
        if (r > start && r <= 1.0f)
            TrapKillTest(Trap);
    }
    if (!t.Active && t.Phase == 0)
        t.SafeToPass = 1;
    // Folding comes last, since the tests above need the raw value to tell the forward stroke from
    // the way back.
    t.Progress = FoldProgress(t.Progress);
}

void TrapKillTest(int16_t Trap) {
    SetErrSite(2903);
    if (!ValidTrap(Trap))
        return;
    const TTrap &t = Traps[Trap];
    const int32_t players = PlayersInGame();
    for (int32_t v = 0; v < players; ++v) {
        TPlayerRec &p = PlayerRecords[v];
        if (p.IsOut || p.Teleporting || !InTrapBox(p.Floor, p.X, p.Y, Trap))
            continue;
        int32_t killer = -1;
        uint8_t cause = 1;
        ChooseTrapKiller(Trap, static_cast<int16_t>(v), killer, cause);
        if (WorldNumber == 3) {
            // World 3 wears the player down instead of killing at once: staying in the box for
            // phases 8 to 19 of a 40 cycle asks for twelve times 1.5, 18 in all.
            DamagePlayer(v, killer, true, 1.5f, false, true, cause, false, true);
            p.AiState.HurtByWorld = 1;
            // The magnet is let go only when this damage has put the player out; a survivor stays
            // held.
            if (p.IsOut)
                RemoveHoldingMagnet(p);
            continue;
        }
        // Blame by teleport means that no magnet was recorded as holder. The one pulling now is
        // looked up first, so that the next call can remove it.
        if (cause == CauseTeleported)
            RecordPullingMagnet(v);
        RemoveHoldingMagnet(p);
        // Without a killer the victim is passed in the killer's place, with cause 1.
        if (killer >= 0)
            PlayerDies(static_cast<uint16_t>(v), 0, 1, killer, cause, killer);
        else
            PlayerDies(static_cast<uint16_t>(v), 0, 0, v, 1, v);
        if (WorldNumber == 0)
            PlaySound3D(EffectSounds.GilotinaKill, SoundClassMapEffect, false, 100 - Random(3), 100, 40, 450,
                        static_cast<float>(t.X + 50), static_cast<float>(t.Y), 0, false, false, 0, t.Floor);
    }
}

// Only plays the strike sound and leaves the phase alone. A Cycle of 40 picks the first sound of
// the world's pair, any other length the second.
void TriggerTrapNet(int16_t Trap, int16_t StartStep) {
    SetErrSite(2904);
    if (!ValidTrap(Trap) || !SoundEnabled)
        return;
    const TTrap &t = Traps[Trap];
    const bool shortCycle = t.Cycle == 40;
    switch (WorldNumber) {
    case 0:
        PlayTrapSound(t, shortCycle ? EffectSounds.GilotinaDown : EffectSounds.GilotinaDown2, 40, 350,
                      StartStep);
        break;
    case 1:
        PlayTrapSound(t, shortCycle ? EffectSounds.Kopie : EffectSounds.Kopie2, 40, 350, StartStep);
        break;
    case 2:
        PlayTrapSound(t, shortCycle ? EffectSounds.Clapec : EffectSounds.Clapec2, 40, 400, StartStep);
        break;
    case 3:
        PlayTrapSound(t, shortCycle ? EffectSounds.Steam : EffectSounds.Steam2, 35, 350, StartStep);
        break;
    default:
        break;
    }
}

void SetTrapPhaseNet(int16_t Trap, int16_t Phase) {
    SetErrSite(2905);
    if (!ValidTrap(Trap))
        return;
    TTrap &t = Traps[Trap];
    // Keeps Phase inside 0 .. Cycle - 1 and also turns away a trap without a cycle, which would
    // divide by 0 below.
    if (Phase < 0 || Phase >= t.Cycle)
        return;
    // A phase lower than the present one means that the trap has begun a new cycle, for example 38
    // followed by 2, so the strike sound is due.
    if (Phase < t.Phase)
        TriggerTrapNet(Trap, Phase);
    t.Phase = Phase;
    t.Progress = FoldProgress(RawProgress(t));
}

void ResetClientSteps() {
    SetErrSite(2906);
    // Grants one step per frame tick. The number is set, not added, so unused steps do not pile
    // up.
    for (int32_t i = 0; i < TrapsInMap(); ++i)
        Traps[i].ClientSteps = static_cast<int16_t>(std::clamp<int32_t>(FrameTicks, 0, INT16_MAX));
    const uint32_t emitters = EmittersInMap();
    for (uint32_t i = 0; i < emitters; ++i)
        Emitters[i].ClientSteps = static_cast<int16_t>(std::clamp<int32_t>(FrameTicks, 0, INT16_MAX));
}

bool InTrapBox(uint16_t Floor, int32_t X, int32_t Y, int16_t Trap) {
    return InTrapBoxMargin(Floor, X, Y, Trap, 0);
}

bool InTrapBoxInner(uint16_t Floor, int32_t X, int32_t Y, int16_t Trap) {
    // A margin of -2 moves every edge inward by 2, so a point on the rim of the kill box does not
    // count.
    return InTrapBoxMargin(Floor, X, Y, Trap, -2);
}

bool InTrapBoxMargin(uint16_t Floor, int32_t X, int32_t Y, int16_t Trap, int16_t Margin) {
    // The index is used unchecked, so callers must pass a trap of the map. The edges of the box
    // belong to it.
    const TTrap &t = Traps[Trap];
    return t.Floor == Floor && X >= t.KillBox[0] - Margin && X <= t.KillBox[2] + Margin &&
           Y >= t.KillBox[1] - Margin && Y <= t.KillBox[3] + Margin;
}

bool FindTrapNear(uint16_t Floor, int32_t X, int32_t Y, uint16_t &Trap, int16_t Margin) {
    // The lowest index wins where boxes overlap, and Trap is left as it was when nothing is found.
    for (int32_t i = 0; i < TrapsInMap(); ++i)
        if (InTrapBoxMargin(Floor, X, Y, static_cast<int16_t>(i), Margin)) {
            Trap = static_cast<uint16_t>(i);
            return true;
        }
    return false;
}

bool FindTrapAt(uint16_t Floor, int32_t X, int32_t Y, uint16_t &Trap) {
    return FindTrapNear(Floor, X, Y, Trap, 0);
}

bool FindTrapAtInner(uint16_t Floor, int32_t X, int32_t Y, uint16_t &Trap) {
    return FindTrapNear(Floor, X, Y, Trap, -2);
}

void SnapToTrapCenter(uint8_t Floor, int16_t &X, int16_t &Y) {
    uint16_t trap = 0;
    // The position may lie up to 25 outside the box and is still pulled to its middle: a box from
    // 100 to 160 gives 130. Farther away X and Y stay unchanged.
    if (!FindTrapNear(Floor, X, Y, trap, 25) || !ValidTrap(trap))
        return;
    const TTrap &t = Traps[trap];
    X = static_cast<int16_t>((t.KillBox[0] + t.KillBox[2]) / 2);
    Y = static_cast<int16_t>((t.KillBox[1] + t.KillBox[3]) / 2);
}

int16_t FindTrapByPosition(int16_t Floor, int16_t X, int16_t Y) {
    SetErrSite(2672);
    // In world 1 a trap's stored Y is 17 less than the Y asked for, so the shift must come before
    // the exact comparison.
    const int32_t y = WorldNumber == 1 ? Y - 17 : Y;
    for (int32_t i = 0; i < TrapsInMap(); ++i)
        if (Traps[i].Floor == static_cast<uint16_t>(Floor) && Traps[i].X == X && Traps[i].Y == y)
            return static_cast<int16_t>(i);
    return -1;
}

void DrawSteamTrap(int16_t Trap) {
    SetErrSite(2907);
    if (!ValidTrap(Trap))
        return;
    const TTrap &t = Traps[Trap];
    // Phase 0 is the resting trap and shows nothing. A longer cycle also shows nothing from phase
    // 70 on.
    if (t.Phase <= 0 || t.Phase >= SteamDrawnPhases)
        return;
    // A bright light cycle would carry the tint past white.
    const uint8_t c = static_cast<uint8_t>(std::min(AmbientLight + 50, 255));
    // Spreads 21 frames over 70 phases: phase 1 shows frame 30, phase 35 frame 40 and phase 69
    // frame 50. A cycle of 40 ends at phase 39 with frame 41.
    DrawSpriteColorAlpha(GetFrame(SteamSet, SteamFirstFrame + t.Phase * SteamFrames / SteamDrawnPhases),
                         t.X - ViewX, t.Y - ViewY, false, c, c, c, 255);
}

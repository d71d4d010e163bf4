/*
 * Changes switch states and passes them on to the traps and emitters that the switches name as
 * targets. Uses are redirected to a switch's master: its state is changed and then copied to the
 * slaves by SetSlaves, so the group agrees. UseSwitch toggles and, on a network server, queues the
 * use; UseSwitchNet takes a given state and replays the steps passed since; SetSwitchNet changes
 * states without touching targets. ApplySwitchStates pushes the states already stored out to the
 * targets, toggling nothing.
 */
#include "world/switches.h"

#include <algorithm>

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/player_view.h"
#include "core/random.h"
#include "core/tutorial.h"
#include "data/graphics_sets.h"
#include "data/map_data.h"
#include "media/sound.h"
#include "media/sound_catalogue.h"
#include "net/event_queues.h"
#include "render/map_sprites.h"
#include "world/emitters.h"
#include "world/traps.h"
#include "world/world_tables.h"

namespace {

constexpr uint16_t NoMaster = 65535;
constexpr int16_t TrapBlameSteps = 120;
constexpr int16_t JetBlameSteps = 120;
constexpr int16_t LauncherBlameSteps = 5;

bool ValidSwitch(int32_t s) {
    return s >= 0 && s < SwitchesInMap();
}

bool IsTrapKind(uint16_t k) {
    return k == 11 || k == 333 || k == 550 || k == 551 || k == 730;
}
bool IsJetKind(uint16_t k) {
    return k >= 60 && k <= 62;
}
bool IsLauncherKind(uint16_t k) {
    return k >= 710 && k <= 713;
}

// The trap or emitter a resolved target names; nullptr for one that matched nothing.
TTrap *TargetTrap(const TSwitchTarget &t) {
    // Index counts traps, emitters or switches depending on Kind, so the kind has to be tested
    // before the index is used on a table.
    return IsTrapKind(t.Kind) && t.Index < TrapsInMap() ? &Traps[t.Index] : nullptr;
}
TEmitter *TargetEmitter(const TSwitchTarget &t) {
    return (IsJetKind(t.Kind) || IsLauncherKind(t.Kind)) && t.Index < EmittersInMap() ? &Emitters[t.Index]
                                                                                      : nullptr;
}

// The master a use of switch S acts on.
uint32_t MasterOf(uint32_t s) {
    const uint16_t m = Switches[s].Master;
    // A master number outside the map falls back to the switch itself. Only one level is followed;
    // the master's own Master isn't looked at.
    return m != NoMaster && ValidSwitch(m) ? m : s;
}

// Copies the master's state, so it has to run after that state has been changed.
void SetSlaves(uint32_t master) {
    for (int32_t i = 0; i < SwitchesInMap(); ++i)
        if (Switches[i].Master == master)
            Switches[i].State = Switches[master].State;
}

void PlaySwitchSound(uint32_t s, int32_t volume) {
    const TSwitch &sw = Switches[s];
    // The callers play the sound before they change anything, so this is the state before the use:
    // a switch that is on gets the lower base of 85.
    const int32_t frequency = (sw.State ? 85 : 100) - Random(3);
    PlaySound3D(EffectSounds.Switch, SoundClassMapEffect, false, frequency, volume, 20, 300, sw.UsePoint.X,
                sw.UsePoint.Y, 0, false, false, 0, sw.Floor);
}

} // namespace

void ApplySwitchStates() {
    SetErrSite(2910);
    for (int32_t i = 0; i < SwitchesInMap(); ++i) {
        const TSwitch &s = Switches[i];
        // A slave's own targets are skipped, because its master speaks for the group.
        if (s.Master != NoMaster)
            continue;
        for (const TSwitchTarget &target : s.Targets) {
            if (TTrap *t = TargetTrap(target)) {
                t->Active = s.State;
                if (target.Kind == 730)
                    t->Phase = 0;
            } else if (target.Kind >= 50 && target.Kind <= 55 && ValidSwitch(target.Index)) {
                // Target kinds 50 to 55 are switches themselves and simply take over the master's
                // state.
                Switches[target.Index].State = s.State;
            } else if (TEmitter *e = TargetEmitter(target)) {
                e->State = s.State;
            }
        }
    }
}

void UseSwitch(int16_t Switch, int32_t UseTime, int16_t Player) {
    SetErrSite(2911);
    if (!ValidSwitch(Switch))
        return;
    PlaySwitchSound(static_cast<uint32_t>(Switch), 60);
    // Queues the switch that was used, not its master, which is looked up only afterwards.
    if (NetGame && IsServer)
        QueueSwitchUse(static_cast<uint16_t>(Switch), UseTime);
    const uint32_t m = MasterOf(static_cast<uint32_t>(Switch));
    TSwitch &master = Switches[m];
    master.State = master.State ? 0 : 1;
    const uint8_t on = master.State;
    for (const TSwitchTarget &target : master.Targets) {
        if (TTrap *t = TargetTrap(target)) {
            t->Active = on;
            // Blame is set only when switching on; switching off leaves the earlier player and
            // time as they were.
            if (on) {
                t->BlamedPlayer = Player;
                t->BlameTime = TrapBlameSteps;
                if (target.Kind == 11 && TutorialMode && TutorialStep == 24 &&
                    TrapHoldsHeroObject(target.Index))
                    TutorialSetStep(25);
            }
        } else if (TEmitter *e = TargetEmitter(target)) {
            e->State = on;
            if (!on)
                continue;
            e->BlamedPlayer = static_cast<uint16_t>(Player);
            if (IsLauncherKind(target.Kind)) {
                e->BlameTime = LauncherBlameSteps;
            } else {
                e->BlameTime = JetBlameSteps;
                // Starts the delay by counting up from below zero: a Delay of 30 sets Counter to
                // -30. A jet that is still burning keeps its counter.
                if (e->BurnTime < 1)
                    e->Counter = static_cast<int16_t>(-e->Delay);
            }
        }
    }
    SetSlaves(m);
}

void UseSwitchNet(uint16_t Switch, uint8_t State, int32_t UseTime) {
    SetErrSite(2912);
    if (!ValidSwitch(Switch))
        return;
    PlaySwitchSound(Switch, 77);
    const uint32_t m = MasterOf(Switch);
    TSwitch &master = Switches[m];
    const uint8_t on = State & 1;
    master.State = on;
    // Steps to catch up, including the current frame: GameTime 500, UseTime 490 and FrameTicks 2
    // give 12. A result of zero or less runs no steps.
    const int16_t elapsed = static_cast<int16_t>(GameTime - UseTime + FrameTicks);
    // Launchers are passed over here, and no blame is set for any target.
    for (const TSwitchTarget &target : master.Targets) {
        if (TTrap *t = TargetTrap(target)) {
            t->Active = on;
            // Active is already set, so the replayed steps run under the new state.
            for (int32_t k = 0; k < elapsed; ++k)
                TickTrap(static_cast<int16_t>(target.Index));
            t->ClientSteps = 0;
        } else if (IsJetKind(target.Kind)) {
            TEmitter *e = TargetEmitter(target);
            if (e == nullptr)
                continue;
            e->State = on;
            for (int32_t k = 0; k < elapsed; ++k)
                SetEmitterState(static_cast<int16_t>(target.Index));
            e->ClientSteps = 0;
            if (on && e->BurnTime <= 0)
                e->Counter = static_cast<int16_t>(-e->Delay);
        }
    }
    SetSlaves(m);
}

void SetSwitchNet(uint8_t Event) {
    SetErrSite(2913);
    // The lowest bit is the state and the other seven are the switch number: an Event of 11 means
    // switch 5, on. Numbers above 127 can't be expressed this way.
    const uint32_t s = Event >> 1;
    if (!ValidSwitch(static_cast<int32_t>(s)))
        return;
    PlaySwitchSound(s, 77);
    const uint32_t m = MasterOf(s);
    Switches[m].State = Event & 1;
    SetSlaves(m);
}

int16_t FindSwitchByPosition(int16_t Floor, int16_t X, int16_t Y, int16_t Kind) {
    SetErrSite(2673);
    for (int32_t i = 0; i < SwitchesInMap(); ++i) {
        const TSwitch &s = Switches[i];
        // The casts make both sides unsigned 16-bit values; without them a negative argument could
        // never equal a stored value above 32767. The first match wins.
        if (s.Floor == static_cast<uint16_t>(Floor) && s.X == static_cast<uint16_t>(X) &&
            s.Y == static_cast<uint16_t>(Y) && s.Kind == static_cast<uint16_t>(Kind))
            return static_cast<int16_t>(i);
    }
    return -1;
}

void DrawSwitch(int16_t Switch) {
    SetErrSite(2914);
    if (!ValidSwitch(Switch))
        return;
    const TSwitch &s = Switches[Switch];
    // Only a switch that is on is drawn here.
    if (!s.State || s.Floor != CurrentFloor || s.Kind < 50 || s.Kind > 55)
        return;
    const int32_t x = s.X - ViewX, y = s.Y - ViewY - s.DrawOffset;
    switch (WorldNumber) {
    case 0:
        DrawSpriteAlpha(GetFrame(38, s.Kind - 50), x, y, false, 255);
        break;
    case 1:
    case 2:
        DrawSpriteAlpha(GetFrame(30, s.Kind - 50), x, y - s.GroundHeight, false, 255);
        break;
    case 3:
        // In this set the switch pictures start at frame 51, so kind 52 uses frame 53, while the
        // other worlds use frame 2 of their sets.
        DrawSpriteAlpha(GetFrame(31, 51 + s.Kind - 50), x, y - s.GroundHeight, false, 255);
        break;
    default:
        break;
    }
}

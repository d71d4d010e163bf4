/*
 * Lays fire traps, magnets, teleports and mana suckers for the computer players, and runs their
 * container, switch and key uses step by step. The step functions count down timers in the
 * player's AiState; when one runs out they look at the goal, the place and the mana, then call the
 * laying functions, which charge the mana themselves. A running container use can lay suckers and
 * hide the carried items while it lasts. A use that ends or breaks off often rewrites AiGoal or
 * the saved goal as well, so the order of a goal change and its push decides what the player
 * returns to.
 */
#include "creatures/ai_items.h"

#include <algorithm>
#include <vector>

#include "core/game_state.h"
#include "core/hero_skills.h"
#include "core/player_types.h"
#include "core/players.h"
#include "core/random.h"
#include "core/use_targets.h"
#include "core/walk_tests.h"
#include "creatures/ai_combat.h"
#include "creatures/ai_decisions.h"
#include "creatures/ai_driver.h"
#include "creatures/ai_queries.h"
#include "creatures/ai_reactions.h"
#include "creatures/walk_paths.h"
#include "data/map_data.h"
#include "world/doors.h"
#include "world/fire_traps.h"
#include "world/floors.h"
#include "world/magnets.h"
#include "world/mana_suckers.h"
#include "world/player_status.h"
#include "world/teleports.h"
#include "world/traps.h"
#include "world/world_tables.h"

namespace {

// Prices in mana. The laying functions refuse when mana is equal to the price, so a fire trap
// needs more than 3 and a magnet more than 10.
constexpr float FireTrapCost = 3.0f, SuckerCost = 3.0f, MagnetCost = 10.0f, TeleportExitCost = 10.0f;
constexpr int8_t SlotFireTrap = 2, SlotSucker = 3, SlotMagnet = 4, SlotTeleport = 5;
// Shortest path to the route's end, as FindWalkPath measures it, that gets fire traps: 499 gives
// none, 500 does.
constexpr float FireTrapWalk = 500.0f;

// 255 stands for no owner; any other value, 0 included, counts as held.
bool HeldByMagnet(const TPlayerRec &p) {
    return p.MagnetOwner != 255;
}

// Position within a 500-count cycle. Callers compare it with 250 to split the cycle in two:
// AiCycle 740 gives 240, the first half, and 760 gives 260, the second.
int32_t CycleHalf(const TPlayerRec &p) {
    return p.AiCycle % 500;
}

// A mana point stays reachable from the player's route end around the trap's middle line.
bool ManaBeyondTrap(const TPlayerRec &p, int32_t trap) {
    return ManaPointReachableAvoiding(p.PathGoal[2], p.PathGoal[0], p.PathGoal[1], trap);
}

// The mana a walk to the nearest mana point takes is at hand.
bool CanAffordManaPoint(int32_t player, const TPlayerRec &p) {
    float distance = 0;
    // The order matters: AiChooseManaPoint fills the distance that ManaNeededForWalk then reads. A
    // result of 65535 counts as no mana point and ends the test.
    return AiChooseManaPoint(player, distance) != 65535 && ManaNeededForWalk(player, distance) <= p.Mana;
}

bool TrySuckerWhileHiding(int32_t player, TPlayerRec &p) {
    TAiState &ai = p.AiState;
    ai.SuckerTimer = static_cast<int16_t>(ai.SuckerTimer - 1);
    if (ai.SuckerTimer >= 1)
        return false;
    // Rearmed before the attempt, so a failed one waits as long as a successful one. A timer left
    // at 0 by the previous use makes the first step try at once.
    ai.SuckerTimer = static_cast<int16_t>(20 + Random(5));
    return CanAffordManaPoint(player, p) && AiPutManaSucker(player);
}

bool TrySuckerWhileSearching(int32_t player, TPlayerRec &p) {
    TAiState &ai = p.AiState;
    // These tests come before the countdown, so the timer stands still while one of them fails.
    // With 50 mana an empty-handed player goes on, but one carrying an item stops here.
    if (AnyPlayerInView(player) || HasAllRequiredItems(player) || p.Mana < 40 ||
        (p.InventoryCount > 0 && p.Mana < 65) || ai.SuckersLeft < 1)
        return false;
    ai.SuckerTimer = static_cast<int16_t>(ai.SuckerTimer - 1);
    if (ai.SuckerTimer > 0)
        return false;
    ai.SuckerTimer = static_cast<int16_t>(20 + Random(5));
    const bool laid = AiPutManaSucker(player);
    // An attempt uses up one of the allowed suckers even when AiPutManaSucker laid nothing.
    ai.SuckersLeft = static_cast<int16_t>(ai.SuckersLeft - 1);
    return laid;
}

// Hiding: the carried items go into the container last slot first, as many as it has room for and a
// hiding record holds; the record names exactly those.
void HideCarriedItems(int32_t player, TPlayerRec &p, int32_t container) {
    const int32_t carried = ItemsCarried(p);
    // The clamp keeps the room between 0 and the full capacity even if KeyCount is out of range.
    const int32_t room =
        ContainerItemCapacity - std::clamp<int32_t>(Containers[container].KeyCount, 0, ContainerItemCapacity);
    const int32_t n = std::min({carried, room, static_cast<int32_t>(AiHideRecordItems)});
    // The hide case calls this on every step with the container open; once nothing is left to move
    // or the container is full, no further record is added.
    if (n < 1)
        return;
    // The record is added while the n items are still in the inventory; the loop then moves them
    // out.
    AddHideRecord(player, container, n);
    // With 5 carried and n = 3, slots 4, 3 and 2 go in that order. Working downward keeps the
    // remaining slot numbers valid even if a removal closes the gap.
    for (int32_t k = 0; k < n; ++k)
        PutItemInContainer(static_cast<uint16_t>(player), carried - 1 - k);
}

void SwitchUseStep(int32_t player, TPlayerRec &p) {
    TAiState &ai = p.AiState;
    const int16_t mode = ai.AiGoal.Mode;
    // The goal may have changed since the use began. The use is then dropped at once, without
    // popping a goal or setting a switch timer.
    if (mode != AiModeSafetySwitch && mode != AiModeTrapSwitch) {
        p.UsingContainer = 0;
        p.WalkingToUse = 0;
        return;
    }
    if (!p.UsingContainer)
        return;
    p.Moving = 0;
    p.WalkingToUse = 0;
    ai.AiUseCounter = static_cast<int16_t>(ai.AiUseCounter - 1);
    if (ai.AiUseCounter >= 1)
        return;
    p.UsingContainer = 0;
    ai.MoveBlocked = 1;
    if (mode == AiModeSafetySwitch) {
        // The safety switch was a detour: the saved goal comes back, and its route is planned anew
        // because the current one led to the switch.
        PopAiGoal(player);
        AiPlanRoute(player, false);
        ai.TrapSwitchTimer = 200;
    } else {
        ai.SafetySwitchTimer = 200;
        // A set TeleportPlaced means the exit is already down, so this call lays the entrance and
        // costs no mana.
        if (p.TeleportPlaced && Random(4) == 1)
            AiLayTeleport(player);
    }
}

void ContainerUseStep(int32_t player, TPlayerRec &p) {
    TAiState &ai = p.AiState;
    if (!p.UsingContainer)
        return;
    const int32_t c = p.ActiveUseIndex;
    // An index outside the map skips the container memory and the hiding, but the countdown still
    // runs.
    const bool known = c >= 0 && c < ContainersInMap();
    if (known)
        AiSuspectContainerOpener(player, c);
    if (ai.HitByPlayer) {
        p.UsingContainer = 0;
        // Pushed before the mode changes, so the saved goal is still this container and PopAiGoal
        // can bring the player back to it.
        PushAiGoal(player);
        ai.AiGoal.Mode = AiModeIdle;
        return;
    }
    if (ai.HurtByWorld) {
        p.UsingContainer = 0;
        // The dodge goal takes its point from PathGoal, which holds x, y and floor in that order.
        // Harm from the world ends the use even when there is no bomb to dodge.
        if (AiDodgeBomb(player)) {
            PushAiGoal(player);
            ai.AiGoal.Mode = AiModeDodge;
            ai.AiGoal.X = static_cast<int16_t>(p.PathGoal[0]);
            ai.AiGoal.Y = static_cast<int16_t>(p.PathGoal[1]);
            ai.AiGoal.Floor = static_cast<int16_t>(p.PathGoal[2]);
        }
        return;
    }
    p.Moving = 0;
    p.WalkingToUse = 0;
    auto &memory = ai.AiContainerMemory;
    const bool remembered = known && static_cast<size_t>(c) < memory.size();
    // Stamped on every step of the use, even before the container is open; Searchable is cleared
    // only once it is open.
    if (remembered)
        memory[static_cast<size_t>(c)].LastSearch = GameTime;
    if (!p.ContainerOpened)
        return;
    if (remembered)
        memory[static_cast<size_t>(c)].Searchable = 0;
    const int16_t aux = ai.AiGoal.Aux;
    switch (aux) {
    case AiUseSearch:
        RemoveHideRecord(player, c);
        // A laid sucker restarts the countdown at 30, which the decrement below makes 29 in the
        // same step, so the player stays longer.
        if (ai.SuckerMood && TrySuckerWhileSearching(player, p))
            ai.AiUseCounter = 30;
        break;
    case AiUseHide:
        if (TrySuckerWhileHiding(player, p))
            ai.AiUseCounter = 30;
        if (known)
            HideCarriedItems(player, p, c);
        // Written again on every open step of a hide, so both timers hold these values when the
        // use ends.
        ai.ManaTimer = 0;
        ai.RecoverTimer = 300;
        break;
    case AiUseTakeBack:
        RemoveHideRecord(player, c);
        break;
    default:
        p.UsingContainer = 0;
        p.WalkingToUse = 0;
        break;
    }
    ai.AiUseCounter = static_cast<int16_t>(ai.AiUseCounter - 1);
    if (ai.AiUseCounter >= 1)
        return;
    // The mood for the next search is drawn as this use ends. The wider range on easy makes a hit
    // on 1 rarer than on hard.
    const int32_t moodDraw = p.AiDifficulty == AiEasy ? 5 : p.AiDifficulty == AiMedium ? 4 : 3;
    ai.SuckerMood = Random(moodDraw) == 1 ? 1 : 0;
    ai.SuckersLeft = static_cast<int16_t>(1 + Random(3));
    p.UsingContainer = 0;
    ai.MoveBlocked = 1;
    // Set to idle before the push, unlike the break-off after a hit: the saved goal is idle too,
    // so a later pop does not return to the finished container.
    ai.AiGoal.Mode = AiModeIdle;
    PushAiGoal(player);
    ai.SuckerTimer = 0;
    if (aux == AiUseHide) {
        ai.ManaTimer = 0;
        ai.SearchTimer = 100;
    } else {
        ai.SearchTimer = 0;
    }
}

// After the exit is laid: the entrance goes where others must pass (stairs, a door, a trap, a ramp or
// a rock).
bool GoodEntrancePoint(int32_t player, const TPlayerRec &p) {
    uint16_t trap = 0;
    if (PointInAnyZone(p.Floor, p.X, p.Y) ||
        PointInDoor(p.Floor, static_cast<int16_t>(p.X), static_cast<int16_t>(p.Y)))
        return true;
    // A trap that already holds an object of this player does not count, but the ramp and rock
    // tests below can still accept the point.
    if (FindTrapAt(p.Floor, p.X, p.Y, trap) && !OwnObjectInTrap(player, trap))
        return true;
    return (WorldNumber == 2 && IsOnRamp(p.X, p.Y)) || (WorldNumber == 3 && InRockObject(p.X, p.Y));
}

} // namespace

// Returns false with mana and panel untouched when the trap cannot be laid.
bool AiLayFireTrap(int32_t Player) {
    TPlayerRec *p = AiPlayer(Player);
    if (p == nullptr || p->InWater || !CanPlaceHeroObject(HeroObjectFireTrap, p->Floor, p->X, p->Y) ||
        p->Mana <= FireTrapCost)
        return false;
    FlashPanelSlot(static_cast<int8_t>(Player), SlotFireTrap);
    p->Mana -= FireTrapCost;
    AddFireTrap(static_cast<int16_t>(Player), p->Floor, static_cast<int16_t>(p->X),
                static_cast<int16_t>(p->Y));
    return true;
}

bool AiLayMagnet(int32_t Player) {
    TPlayerRec *p = AiPlayer(Player);
    if (p == nullptr || !CanPlaceHeroObject(HeroObjectMagnet, p->Floor, p->X, p->Y) || p->Mana <= MagnetCost)
        return false;
    FlashPanelSlot(static_cast<int8_t>(Player), SlotMagnet);
    p->Mana -= MagnetCost;
    AddMagnet(static_cast<int16_t>(Player), p->Floor, static_cast<int16_t>(p->X), static_cast<int16_t>(p->Y),
              static_cast<int16_t>(p->GroundHeight), 0);
    return true;
}

// Two calls make a pair: the first lays the exit for 10 mana, the second the entrance for nothing.
// Starting with 25 mana, the player has 15 after the exit and still 15 after the entrance.
bool AiLayTeleport(int32_t Player) {
    TPlayerRec *p = AiPlayer(Player);
    if (p == nullptr)
        return false;
    if (!p->TeleportPlaced) {
        if (p->Mana <= TeleportExitCost)
            return false; // nothing laid: the next one is still an exit
        p->Mana -= TeleportExitCost;
    }
    FlashPanelSlot(static_cast<int8_t>(Player), SlotTeleport);
    AddTeleport(static_cast<int16_t>(p->X), static_cast<int16_t>(p->Y), static_cast<int16_t>(p->GroundHeight),
                p->Floor, static_cast<int16_t>(Player), p->TeleportPlaced);
    // Flipped only after AddTeleport has received the old value: 0 for an exit, 1 for an entrance.
    p->TeleportPlaced = p->TeleportPlaced ? 0 : 1;
    return true;
}

bool AiPutManaSucker(int32_t Player) {
    TPlayerRec *p = AiPlayer(Player);
    // AddManaSucker stands last in the chain, so it runs only when the other conditions hold, and
    // mana is charged only if it succeeds.
    if (p == nullptr || !p->UsingContainer || p->Mana <= SuckerCost ||
        !AddManaSucker(static_cast<int16_t>(Player), static_cast<int16_t>(p->ActiveUseIndex)))
        return false;
    FlashPanelSlot(static_cast<int8_t>(Player), SlotSucker);
    p->Mana -= SuckerCost;
    AddManaSuckerFlight(static_cast<int16_t>(Player));
    return true;
}

// Works in two stages: a slow plan timer decides on a series of traps, and a short interval timer
// lays them one by one. Below 40 mana both stand still.
void AiFireTrapStep(int32_t Player) {
    TPlayerRec *pp = AiPlayer(Player);
    if (pp == nullptr || pp->IsOut || pp->Mana < 40)
        return;
    TPlayerRec &p = *pp;
    TAiState &ai = p.AiState;
    if (ai.FireTrapsLeft > 0) {
        ai.FireTrapInterval = static_cast<int16_t>(ai.FireTrapInterval - 1);
        if (ai.FireTrapInterval < 1) {
            ai.FireTrapInterval = static_cast<int16_t>(20 + Random(30));
            if (!HeldByMagnet(p))
                AiLayFireTrap(Player);
            // A trap skipped because of a magnet, or refused by AiLayFireTrap, still counts
            // against the series.
            ai.FireTrapsLeft = static_cast<int16_t>(ai.FireTrapsLeft - 1);
        }
    }
    // Computed as a signed 32-bit value because the timer is unsigned: 0 - 1 stored directly would
    // wrap to 65535 instead of staying at 0.
    const int32_t plan = static_cast<int32_t>(ai.FireTrapPlanTimer) - 1;
    ai.FireTrapPlanTimer = static_cast<uint16_t>(std::max(plan, 0));
    if (plan >= 1)
        return;
    const TAiGoal &g = ai.AiGoal;
    static const int16_t calmModes[] = {AiModeIdle, AiModeRefillMana,   AiModeFightBack, AiModeUnlockDoor,
                                        AiModeExit, AiModeChaseCarrier, AiModeEvade,     AiModeLeaveLane};
    const bool calm = std::find(std::begin(calmModes), std::end(calmModes), g.Mode) != std::end(calmModes);
    // Cancels a series already under way, not just the planning of a new one. Container goals for
    // searching or taking back still pass.
    if (p.Attacking || p.UsingContainer || p.Teleporting || p.KnockBack || calm ||
        (g.Mode == AiModeContainer && g.Aux == AiUseHide)) {
        ai.FireTrapPlanTimer = static_cast<uint16_t>(500 + Random(500));
        ai.FireTrapsLeft = 0;
        return;
    }
    std::vector<uint16_t> nodes;
    int16_t count = 0;
    float length = 0;
    // No path counts as length 0, which falls below FireTrapWalk and plans no traps.
    if (!FindWalkPath(p.X, p.Y, p.Floor, p.PathGoal[0], p.PathGoal[1], static_cast<uint8_t>(p.PathGoal[2]),
                      nodes, count, length))
        length = 0;
    ai.FireTrapPlanTimer = static_cast<uint16_t>(2000 + Random(2000));
    if (length < FireTrapWalk)
        return;
    if (p.AiDifficulty == AiEasy)
        ai.FireTrapsLeft = static_cast<int16_t>(1 + Random(3));
    else if (p.AiDifficulty == AiMedium)
        ai.FireTrapsLeft = static_cast<int16_t>(2 + Random(4));
    else
        ai.FireTrapsLeft = static_cast<int16_t>(3 + Random(5));
    // The next call that gets past the mana test counts this to -1 and tries the first trap at
    // once.
    ai.FireTrapInterval = 0;
}

void AiTrickStep(int32_t Player) {
    TPlayerRec *pp = AiPlayer(Player);
    if (pp == nullptr)
        return;
    TPlayerRec &p = *pp;
    TAiState &ai = p.AiState;
    ai.TrickTimer = static_cast<int16_t>(ai.TrickTimer - 1);
    if (ai.TrickTimer >= 1)
        return;
    // Counts 4, 3, 2, 1, 0, so the tricks are considered on every fifth call.
    ai.TrickTimer = 5;
    if (HeldByMagnet(p) || AiSkipS(Player, 250, 200, 100))
        return;
    const TAiGoal &g = ai.AiGoal;
    uint16_t trap = 0;
    if (!p.TeleportPlaced) {
        const bool busyMode = g.Mode == AiModeRefillMana || g.Mode == AiModeFightBack ||
                              g.Mode == AiModeExit || g.Mode == AiModeSafetySwitch ||
                              g.Mode == AiModeTrapSwitch ||
                              (g.Mode == AiModeContainer && (g.Aux == AiUseHide || g.Aux == AiUseTakeBack));
        // FindTrapAtInner runs last and fills trap, which the branches below depend on.
        if (p.Mana < 40 || busyMode || !FindTrapAtInner(p.Floor, p.X, p.Y, trap))
            return;
        // TeleportPlaced is 0 again once a pair is complete, so an exit of this player may already
        // stand in this trap. In the first half of the cycle only a magnet is then added.
        if (CycleHalf(p) < 250 && TeleportExitInTrap(Player, trap)) {
            if (ManaBeyondTrap(p, trap)) {
                AiLayMagnet(Player);
                ai.TrapSwitchTimer = 0;
            }
        } else if (!OwnObjectInTrap(Player, trap) && ManaBeyondTrap(p, trap)) {
            // The exit is paid for first: from 40 mana it leaves 30, and a magnet after it leaves
            // 20.
            AiLayTeleport(Player);
            if (CycleHalf(p) < 250)
                AiLayMagnet(Player);
            ai.TrapSwitchTimer = 0;
            if (Random(15) == 1)
                AiTaunt(Player, 3);
        }
        return;
    }
    if (CycleHalf(p) >= 250)
        return;
    // The exit awaits its entrance here. Standing in the trap that holds the exit leads at most to
    // a magnet; the else keeps the entrance out of that same trap.
    if (FindTrapAt(p.Floor, p.X, p.Y, trap) && TeleportExitInTrap(Player, trap)) {
        if (ManaBeyondTrap(p, trap)) {
            AiLayMagnet(Player);
            ai.TrapSwitchTimer = 0;
        }
    } else if (GoodEntrancePoint(Player, p)) {
        AiLayTeleport(Player);
    }
}

void AiUseStep(int32_t Player) {
    TPlayerRec *p = AiPlayer(Player);
    if (p == nullptr)
        return;
    if (p->ActiveUseKind == UseKindSwitch)
        SwitchUseStep(Player, *p);
    else if (p->ActiveUseKind == UseKindContainer)
        ContainerUseStep(Player, *p);
}

void AiUseKeyStep(int32_t Player) {
    TPlayerRec *pp = AiPlayer(Player);
    if (pp == nullptr || !PlayerPresent(*pp) || pp->AiState.AiGoal.Mode != AiModeUnlockDoor)
        return;
    TPlayerRec &p = *pp;
    TAiState &ai = p.AiState;
    const int32_t door = ai.AiGoal.Target;
    // The bounds are tested before IsNearDoor and before Doors is indexed. Until the player is
    // near the door the goal stays as it is.
    if (door < 0 || door >= DoorsInMap() || !IsNearDoor(Player, door))
        return;
    int32_t slot = -1;
    const uint16_t key = Doors[door].KeyItem;
    // Stops at the first slot holding the door's key item; slot stays -1 when none does.
    for (int32_t s = 0; s < ItemsCarried(p) && slot < 0; ++s)
        if (p.Inventory[s] == key)
            slot = s;
    if (slot >= 0) {
        UseKeyOnDoor(Player, slot);
        ai.KeyDoorTimer = 0;
        ai.SearchTimer = 0;
        ai.ExitTimer = 0;
    }
    // Reached with or without the key, so a player at the door who no longer carries it gives up
    // the goal. Only a key that was used resets the timers above.
    ai.MoveBlocked = 1;
    ai.AiGoal.Mode = AiModeIdle;
}

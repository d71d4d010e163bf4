/*
 * Updates what computer players believe and do when something happens around them: a kill, a bite,
 * a bag picked up, a container opened or a step towards danger. Events end up in the suspect list,
 * the container memory and hide records, or the current goal, which is stopped, changed and
 * planned anew. AiStepAllowed judges a single move before it is made, and in world 3 it leaves the
 * launcher lanes to AiLaneCheck, which may replace the goal to get the player out. Taunts from all
 * these events go through AiTaunt and share one cooldown.
 */
#include "creatures/ai_reactions.h"

#include <algorithm>
#include <cstdlib>

#include "core/game_state.h"
#include "core/players.h"
#include "core/random.h"
#include "core/use_targets.h"
#include "core/walk_tests.h"
#include "creatures/ai_driver.h"
#include "creatures/ai_queries.h"
#include "data/map_data.h"
#include "net/chat.h"
#include "world/emitters.h"
#include "world/flying_objects.h"
#include "world/map_objects.h"
#include "world/traps.h"

namespace {

constexpr int16_t TauntPause = 500;
// Compared with a bag's AiTimer, which gathers FrameTicks; each time it is reached, one computer
// player learns of the bag.
constexpr int32_t BagNewsSteps = 3000;
// One unit more than the 60 at which AiDodgeBomb reacts, so a step that stays outside this circle
// does not itself bring on a dodge.
constexpr int32_t BombKeepOff = 61;

bool IsComputer(int32_t i) {
    return PlayerIndexInGame(i) && PlayerRecords[i].IsComputer;
}

// A chance of n in d: one draw below d that falls below n (the "2/3" of a taunt).
bool Chance(int32_t n, int32_t d) {
    return Random(d) < n;
}

// What C believes of player j after it saw j take a bag or open its hiding place: j carries keys, and
// the belief survives a number of kills by j set by C's difficulty.
void Suspect(TPlayerRec &c, int32_t j) {
    if (j < 0 || j >= static_cast<int32_t>(std::size(c.AiState.AiSuspects)))
        return;
    TAiSuspect &s = c.AiState.AiSuspects[j];
    s.Suspect = 1;
    // Gives 1 on easy, 1 or 2 on medium and 2 or 3 above that. AiOnPlayerKilled takes one off for
    // each death at the suspect's hands and clears the belief only below zero, so a value of 1
    // outlasts one such death and ends with the second. A new sighting sets the value afresh.
    if (c.AiDifficulty == AiEasy)
        s.Persistence = 1;
    else if (c.AiDifficulty == AiMedium)
        s.Persistence = static_cast<int8_t>(1 + Random(2));
    else
        s.Persistence = static_cast<int8_t>(2 + Random(2));
}

// The killer learns which containers the victim used lately and it did not: they become worth a new
// search.
void LearnVictimsContainers(TPlayerRec &killer, int32_t victim, int32_t killerIndex) {
    const int32_t count = ContainersInMap();
    auto &memory = killer.AiState.AiContainerMemory;
    for (int32_t c = 0; c < count && static_cast<size_t>(c) < memory.size(); ++c) {
        const TContainer &box = Containers[c];
        if (victim >= PlayerSlotCount || killerIndex >= PlayerSlotCount)
            continue;
        const int32_t victimUse = box.LastUseTime[victim];
        // The victim's use must be less than 3000 old and the killer's own last use no later than
        // it. At GameTime 10000 a use by the victim at 8000 counts if the killer last used the
        // container at 8000 or before.
        if (GameTime - victimUse < 3000 && box.LastUseTime[killerIndex] <= victimUse) {
            memory[static_cast<size_t>(c)].Searchable = 1;
            // Dates the killer's last search back, so that the container reads as not searched for
            // 9010 units of GameTime.
            memory[static_cast<size_t>(c)].LastSearch = GameTime - 9010;
        }
    }
}

// A burning bomb (its fuse has run down) within Radius of the point, on the floor.
bool BurningBombNear(int32_t Floor, int32_t X, int32_t Y, int32_t Radius) {
    for (const TBomb &b : Bombs) {
        if (b.Fuse > 0 || b.Floor != Floor)
            continue;
        const int64_t dx = b.X - X, dy = b.Y - Y;
        if (dx * dx + dy * dy <= static_cast<int64_t>(Radius) * Radius)
            return true;
    }
    return false;
}

bool InRect(const int16_t (&r)[4], int32_t x, int32_t y) {
    return x >= r[0] && x <= r[2] && y >= r[1] && y <= r[3];
}

bool IsLauncher(const TEmitter &e) {
    return e.Kind >= 710 && e.Kind <= 713;
}

// The first launcher (in index order) whose lane holds the point.
int32_t LaneAt(int32_t x, int32_t y) {
    const uint32_t count = EmittersInMap();
    for (uint32_t i = 0; i < count; ++i)
        if (IsLauncher(Emitters[i]) && InRect(Emitters[i].FlameRect, x, y))
            return static_cast<int32_t>(i);
    return -1;
}

// A flying object of the launcher inside the lane cut 18 units behind the player, within Reach of it.
bool ObjectComingDownLane(int32_t launcher, const TPlayerRec &p, int32_t reach) {
    const TEmitter &e = Emitters[launcher];
    int16_t cut[4] = {e.FlameRect[0], e.FlameRect[1], e.FlameRect[2], e.FlameRect[3]};
    // Keeps the part of the lane an object must still cross to reach the player: below it for 710,
    // above it for 711, to its right for 712 and to its left otherwise. With the player at y 300,
    // kind 710 keeps y from 282 on, so an object that has flown more than 18 units past it no
    // longer counts.
    switch (e.Kind) {
    case 710:
        cut[1] = static_cast<int16_t>(p.Y - 18);
        break;
    case 711:
        cut[3] = static_cast<int16_t>(p.Y + 18);
        break;
    case 712:
        cut[0] = static_cast<int16_t>(p.X - 18);
        break;
    default:
        cut[2] = static_cast<int16_t>(p.X + 18);
        break;
    }
    for (const TFlyingObject *o = FlyingObjects; o != nullptr; o = o->Next) {
        // Objects of other launchers are skipped even inside this lane, as are those that have
        // exploded but are still in the list.
        if (o->Emitter != launcher || o->Exploded)
            continue;
        const int32_t ox = static_cast<int32_t>(o->X), oy = static_cast<int32_t>(o->Y);
        if (!InRect(cut, ox, oy))
            continue;
        const int64_t dx = ox - p.X, dy = oy - p.Y;
        if (dx * dx + dy * dy <= static_cast<int64_t>(reach) * reach)
            return true;
    }
    return false;
}

// The point beside the lane the player stands in, one unit outside it; false when neither side is in
// the walk space.
bool LaneEscapePoint(const TEmitter &e, const TPlayerRec &p, int32_t &x, int32_t &y) {
    // Kinds 710 and 711 fly along y, so the ways out are to the left and right; for the others
    // they are above and below. A lane from x 200 to 240 gives the points 199 and 241 at the
    // player's own y.
    const bool vertical = e.Kind == 710 || e.Kind == 711;
    int32_t sides[2][2];
    if (vertical) {
        sides[0][0] = e.FlameRect[0] - 1, sides[0][1] = p.Y;
        sides[1][0] = e.FlameRect[2] + 1, sides[1][1] = p.Y;
    } else {
        sides[0][0] = p.X, sides[0][1] = e.FlameRect[1] - 1;
        sides[1][0] = p.X, sides[1][1] = e.FlameRect[3] + 1;
    }
    // The side tried first is drawn, not chosen by nearness; the other one serves when the first
    // is outside the walk space.
    const int first = Random(2);
    for (int k = 0; k < 2; ++k) {
        const int side = (first + k) % 2;
        if (InWalkSpace(sides[side][0], sides[side][1], 0)) {
            x = sides[side][0];
            y = sides[side][1];
            return true;
        }
    }
    return false;
}

// Suspects every other player C sees take a bag it was heading for, or that C simply sees take one.
void SawBagTaken(int32_t c, int32_t picker, int32_t x, int32_t y, int32_t floor) {
    TPlayerRec &cp = PlayerRecords[c];
    const TAiGoal &g = cp.AiState.AiGoal;
    // A computer player heading for this very bag suspects the picker even without seeing it. The
    // match needs the exact position and floor, as nothing else ties the goal to the bag.
    if (g.Mode == AiModePickUp && g.Target == 0 && g.X == x && g.Y == y && g.Floor == floor) {
        Suspect(cp, picker);
        const TPlayerRec &pp = PlayerRecords[picker];
        if (!pp.IsComputer && HasAllRequiredItems(picker) && PlayerInView(picker, c) && Chance(3, 4))
            AiTaunt(c, 4);
    } else if (PlayerInView(picker, c)) {
        Suspect(cp, picker);
    }
}

} // namespace

// The cooldown belongs to all computer players together, so one taunt silences the others as well.
// A taunt refused here is dropped, not kept for later.
void AiTaunt(int32_t Player, int32_t Phrase) {
    if (!IsComputer(Player) || AiTauntCooldown >= 1)
        return;
    SayChatMessage(Phrase, "", static_cast<uint8_t>(Player), -1);
    AiTauntCooldown = TauntPause;
}

// Works through a death in order: what the killer gains, the taunts, the victim's reset, the
// players that were chasing it, and last its bag. Killer may be no player at all, and then the
// killer's part and the suspicion count are skipped. The victim's bag must already be in ItemBags
// to be marked at the end.
void AiOnPlayerKilled(int32_t Victim, int32_t Killer, int32_t Cause, int32_t Owner) {
    if (!PlayerIndexInGame(Victim))
        return;
    TPlayerRec &v = PlayerRecords[Victim];
    const bool killerValid = PlayerIndexInGame(Killer);
    if (v.IsComputer && v.HeroClass == AiHeroOrc)
        v.AiState.FootstepsTimer = 0;
    if (killerValid) {
        TPlayerRec &k = PlayerRecords[Killer];
        if (k.IsComputer && k.HeroClass == AiHeroOrc && k.Mana > 15) {
            LearnVictimsContainers(k, Victim, Killer);
            // The chance is one in three on easy, two in three on medium and certain above that;
            // the timer then gets 300 to 599.
            const bool sight = k.AiDifficulty == AiEasy     ? Random(3) == 1
                               : k.AiDifficulty == AiMedium ? Chance(2, 3)
                                                            : true;
            if (sight)
                k.AiState.FootstepsTimer = static_cast<int16_t>(300 + Random(300));
        }
        // This taunt needs a computer victim and a human killer, the next one the reverse, so a
        // single death brings at most one of them.
        if (v.IsComputer && !k.IsComputer && Cause != 1 && Owner != Victim && Chance(2, 3)) {
            static const int32_t phrases[3] = {0, 7, 8};
            AiTaunt(Victim, phrases[Random(3)]);
        }
        if (!v.IsComputer && k.IsComputer && Killer != Victim && Chance(2, 3))
            AiTaunt(Killer, 5);
    }
    // The victim's old plans end with its life: the walk is stopped first, then the goal is set to
    // idle and pushed in that state.
    if (v.IsComputer) {
        ResetAiTimers(Victim);
        if (killerValid && Killer < static_cast<int32_t>(std::size(v.AiState.AiSuspects))) {
            TAiSuspect &s = v.AiState.AiSuspects[Killer];
            s.Persistence = static_cast<int8_t>(s.Persistence - 1);
            if (s.Persistence < 0)
                s.Suspect = 0;
        }
        v.AiState.FireTrapsLeft = 0;
        v.AiState.HitByPlayer = 0;
        AiStop(Victim);
        v.AiState.AiGoal.Mode = AiModeIdle;
        PushAiGoal(Victim);
    }
    // Whoever was chasing the victim as a carrier gives up. The suspicion is cleared at once,
    // whatever Persistence is left, and the player goes idle and plans anew.
    for (int32_t c = 0; c < PlayersInGame(); ++c) {
        TPlayerRec &cp = PlayerRecords[c];
        if (c == Victim || !cp.IsComputer || cp.AiState.AiGoal.Mode != AiModeChaseCarrier ||
            cp.AiState.AiGoal.Target != Victim)
            continue;
        if (Victim < static_cast<int32_t>(std::size(cp.AiState.AiSuspects)))
            cp.AiState.AiSuspects[Victim].Suspect = 0;
        AiStop(c);
        cp.AiState.AiGoal.Mode = AiModeIdle;
        AiPlanRoute(c, false);
        PushAiGoal(c);
    }
    if ((Cause == 4 || Cause == 6) && Owner >= 1 && Owner < PlayersInGame() && Owner != Victim &&
        PlayerRecords[Owner].IsComputer && Owner < PlayerSlotCount) {
        // Searches from the back and stops at the first match, so of several bags of the victim
        // only the last in the list is marked.
        for (auto bag = ItemBags.rbegin(); bag != ItemBags.rend(); ++bag) {
            if (bag->Owner == Victim) {
                bag->SeenBy[Owner] = 1;
                break;
            }
        }
    }
}

// Only a player refilling its mana reacts. Since the mode changes here, further bites do nothing
// until it is refilling again.
void AiOnBitten(int16_t Index) {
    TPlayerRec *p = AiPlayer(Index);
    if (p == nullptr || p->AiState.AiGoal.Mode != AiModeRefillMana)
        return;
    p->AiState.AiGoal.Mode = AiModeBitten;
    p->AiState.AiGoal.Target = static_cast<int16_t>(4 + Random(3));
    p->AiState.AiGoal.Sub = 0;
    AiPlanRoute(Index, false);
}

// The taunts at the pick-up come before SawBagTaken; once one has been sent, the cooldown makes
// any later taunt of the same call fall silent.
void AiOnKeysTaken(int32_t Picker, int32_t X, int32_t Y, int32_t Floor, int32_t Owner) {
    if (!PlayerIndexInGame(Picker))
        return;
    const bool humanPicker = !PlayerRecords[Picker].IsComputer;
    if (!humanPicker && PlayerIndexInGame(Owner) && !PlayerRecords[Owner].IsComputer && Chance(2, 3))
        AiTaunt(Picker, 9);
    for (int32_t c = 0; c < PlayersInGame(); ++c) {
        if (c == Picker)
            continue;
        if (humanPicker) {
            if (!PlayerRecords[c].IsComputer)
                continue;
            if (c == Owner && Chance(2, 3)) {
                static const int32_t phrases[3] = {0, 1, 8};
                AiTaunt(c, phrases[Random(3)]);
            }
        }
        SawBagTaken(c, Picker, X, Y, Floor);
    }
}

void AiOnEmptyContainer(int32_t Player) {
    TPlayerRec *p = AiPlayer(Player);
    // The draw is made only once the container use is confirmed, but before Aux is tested.
    // Reordering these conditions would change how many random numbers are used up.
    if (p == nullptr || p->PendingUseKind != UseKindContainer || Random(2) != 1 || p->AiState.AiGoal.Aux != 2)
        return;
    const int32_t c = p->PendingUseIndex;
    if (c < 0 || c >= ContainersInMap() || Containers[c].KeyCount >= 1)
        return;
    // With nobody in view there is no one to suspect, and so no taunt either.
    if (AiSuspectVisiblePlayers(Player))
        AiTaunt(Player, 1);
}

// More than a question: every other player in view is marked as a suspect on the way, and the
// result tells whether there was one.
bool AiSuspectVisiblePlayers(int32_t Player) {
    TPlayerRec *p = AiPlayer(Player);
    if (p == nullptr)
        return false;
    bool any = false;
    for (int32_t j = 0; j < PlayersInGame(); ++j) {
        if (j != Player && PlayerInView(j, Player)) {
            Suspect(*p, j);
            any = true;
        }
    }
    return any;
}

void AiDropPointGoal(int32_t X, int32_t Y, int32_t Floor) {
    for (int32_t c = 0; c < PlayersInGame(); ++c) {
        TPlayerRec &p = PlayerRecords[c];
        const TAiGoal &g = p.AiState.AiGoal;
        if (!p.IsComputer || g.Mode != AiModePickUp || g.X != X || g.Y != Y || g.Floor != Floor)
            continue;
        // PushAiGoal runs while the goal is still the pick-up, unlike in AiOnPlayerKilled, where
        // the mode is set to idle first. Swapping these lines would push an idle goal.
        PushAiGoal(c);
        p.AiState.AiGoal.Mode = AiModeIdle;
        p.AiState.MoveBlocked = 1;
    }
}

// Must be called while the items are still in Inventory, as the record is copied from there. A
// player carrying nothing gets no record and keeps any older one for the container.
void AddHideRecord(int32_t Player, int32_t Container, int32_t MaxItems) {
    TPlayerRec *p = PlayerRecordAt(Player);
    const int32_t carried = p != nullptr ? ItemsCarried(*p) : 0;
    if (carried < 1)
        return;
    // Removing the old record first keeps at most one per container, so hiding again replaces what
    // was noted before.
    RemoveHideRecord(Player, Container);
    // The items go in last slot first, so a record of fewer than all holds the last ones.
    const int32_t n = std::clamp<int32_t>(std::min(carried, MaxItems), 0, AiHideRecordItems);
    TAiHideRecord r;
    r.Container = static_cast<uint16_t>(Container);
    // Counts down from the last carried slot: with 5 items and MaxItems 2 the record holds slots 4
    // and 3.
    for (int32_t k = 0; k < n; ++k)
        r.Items[k] = p->Inventory[carried - 1 - k];
    r.ItemCount = static_cast<uint16_t>(n);
    p->AiState.AiHideRecords.push_back(r);
}

void RemoveHideRecord(int32_t Player, int32_t Container) {
    if (TPlayerRec *p = PlayerRecordAt(Player)) {
        auto &list = p->AiState.AiHideRecords;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [Container](const TAiHideRecord &r) { return r.Container == Container; }),
                   list.end());
    }
}

bool HasHideRecord(int32_t Player, int32_t Container) {
    const TPlayerRec *p = PlayerRecordAt(Player);
    if (p == nullptr)
        return false;
    for (const TAiHideRecord &r : p->AiState.AiHideRecords)
        if (r.Container == Container)
            return true;
    return false;
}

// One recorded item back in the player's hands is enough to drop the whole record, since the
// container can then no longer hold all that was noted.
void DropRetakenHideRecords(int32_t Player) {
    TPlayerRec *p = AiPlayer(Player);
    if (p == nullptr || p->InventoryCount < 1)
        return;
    auto &list = p->AiState.AiHideRecords;
    const int32_t carried = ItemsCarried(*p);
    // Goes from back to front so that erasing a record does not shift those still to be looked at.
    for (size_t k = list.size(); k-- > 0;) {
        const TAiHideRecord &r = list[k];
        bool retaken = false;
        for (int32_t i = 0; i < ItemsHidden(r) && !retaken; ++i)
            for (int32_t s = 0; s < carried && !retaken; ++s)
                retaken = p->Inventory[s] == r.Items[i];
        if (retaken)
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(k));
    }
}

void AiSuspectContainerOpener(int32_t Player, int32_t Container) {
    if (!PlayerIndexInGame(Player))
        return;
    for (int32_t c = 0; c < PlayersInGame(); ++c) {
        TPlayerRec &cp = PlayerRecords[c];
        if (c == Player || !cp.IsComputer || !HasHideRecord(c, Container) || !PlayerInView(Player, c))
            continue;
        Suspect(cp, Player);
        // The record goes only if the owner carries nothing or has more than 80 mana. Otherwise it
        // stays, and the container still counts as the owner's hiding place although it saw it
        // opened.
        if (cp.InventoryCount == 0 || cp.Mana > 80)
            RemoveHideRecord(c, Container);
    }
}

void TickItemBagNews() {
    int32_t computers = 0;
    for (int32_t i = 0; i < PlayersInGame(); ++i)
        computers += PlayerRecords[i].IsComputer ? 1 : 0;
    for (TItemBag &bag : ItemBags) {
        // Each bag runs its own timer, also while no computer player is in the game. A bag that
        // lies long enough has a new draw every round, which may fall on a player who already
        // knows of it.
        bag.AiTimer += FrameTicks;
        if (bag.AiTimer < BagNewsSteps)
            continue;
        bag.AiTimer = 0;
        if (computers == 0)
            continue;
        // The k-th computer player in index order hears of it.
        int32_t k = Random(computers);
        for (int32_t i = 0; i < PlayersInGame(); ++i) {
            if (!PlayerRecords[i].IsComputer)
                continue;
            // With computer players at 1, 3 and 4 and k = 2, the count passes 1 and 3 and stops at
            // 4.
            if (k-- == 0) {
                if (i < PlayerSlotCount)
                    bag.SeenBy[i] = 1;
                break;
            }
        }
    }
}

// Refuses a step only when it enters danger: in the tests here the new point must be inside and
// the old one outside, so a player already caught in a trap or near a bomb can still walk out.
// Human players and those thrown by a hard knock are not held back.
bool AiStepAllowed(int32_t Player, int32_t X0, int32_t Y0, int32_t Floor0, int32_t X1, int32_t Y1,
                   int32_t Floor1) {
    TPlayerRec *pp = PlayerRecordAt(Player);
    if (pp == nullptr || pp->IsOut || !pp->IsComputer || (pp->KnockBack && pp->HardKnock))
        return true;
    TPlayerRec &p = *pp;
    uint16_t trap = 0, was = 0;
    if (FindTrapAt(static_cast<uint16_t>(Floor1), X1, Y1, trap) &&
        !FindTrapAt(static_cast<uint16_t>(Floor0), X0, Y0, was) && trap < TrapCapacity &&
        !Traps[trap].SafeToPass) {
        p.AiState.StepRefused = 1;
        return false;
    }
    // In world 3 the launcher lanes are checked in place of the emitters, and TurboTime makes no
    // difference to that check. Elsewhere a TurboTime of 40 or more lets the player run through
    // emitters.
    if (WorldNumber == 3) {
        if (!AiLaneCheck(Player, X0, Y0, X1, Y1))
            return false;
    } else if (p.TurboTime < 40) {
        uint16_t e = 0, before = 0;
        if (FindEmitterAt(static_cast<uint16_t>(Floor1), X1, Y1, e) &&
            !FindEmitterAt(static_cast<uint16_t>(Floor0), X0, Y0, before) && e < EmitterTableSize &&
            !Emitters[e].SafeToPass) {
            p.AiState.StepRefused = 1;
            return false;
        }
    }
    // When the goal itself lies within the keep-off circle of a bomb, a player with enough turbo
    // is let through; the next test would otherwise stop it from ever arriving.
    if (p.TurboTime >= 40 && BurningBombNear(p.PathGoal[2], p.PathGoal[0], p.PathGoal[1], BombKeepOff))
        return true;
    if (BurningBombNear(Floor1, X1, Y1, BombKeepOff) && !BurningBombNear(Floor0, X0, Y0, BombKeepOff)) {
        p.AiState.StepRefused = 1;
        return false;
    }
    return true;
}

bool AiLaneCheck(int32_t Player, int32_t X0, int32_t Y0, int32_t X1, int32_t Y1) {
    TPlayerRec *pp = AiPlayer(Player);
    // A player already leaving a lane passes freely; if it did not, each step would push and plan
    // yet another goal.
    if (pp == nullptr || pp->AiState.AiGoal.Mode == AiModeLeaveLane)
        return true;
    TPlayerRec &p = *pp;
    const int32_t here = LaneAt(X0, Y0);
    if (here >= 0) {
        int32_t x = 0, y = 0;
        // Inside a lane an object counts from 150 units away, but from only 100 for a player about
        // to enter, so one already in the lane reacts earlier.
        if (ObjectComingDownLane(here, p, 150) && LaneEscapePoint(Emitters[here], p, x, y)) {
            AiStop(Player);
            // Must come before the writes below, because g refers to the live goal and they
            // overwrite it with the escape point.
            PushAiGoal(Player);
            TAiGoal &g = p.AiState.AiGoal;
            g.Mode = AiModeLeaveLane;
            g.X = static_cast<int16_t>(x);
            g.Y = static_cast<int16_t>(y);
            AiPlanRoute(Player, false);
        }
        // A step that starts inside a lane is allowed whether or not an object is coming, because
        // refusing it would hold the player in the line of fire.
        return true;
    }
    const int32_t next = LaneAt(X1, Y1);
    return next < 0 || !ObjectComingDownLane(next, p, 100);
}

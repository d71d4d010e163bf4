/*
 * Chooses what a computer player wants to do next and stores it as the goal in its AiState.
 * AiDecide runs the steps in a fixed order; those that plan ahead each wait for a timer of their
 * own, look for a target and hand a new goal to SetAiGoal. The steps share that one goal, so a
 * later step sees, and may replace, what an earlier one set. Target searches answer through out
 * values that count only on success. Difficulty works through AiGateA, which shuts Easy and Medium
 * players out after a number of cycles, and AiGateM, which does so periodically.
 */
#include "creatures/ai_decisions.h"

#include <algorithm>
#include <vector>

#include "core/fights.h"
#include "core/game_state.h"
#include "core/geometry.h"
#include "core/hero_skills.h"
#include "core/players.h"
#include "core/random.h"
#include "core/tutorial.h"
#include "core/use_targets.h"
#include "creatures/ai_combat.h"
#include "creatures/ai_driver.h"
#include "creatures/ai_queries.h"
#include "creatures/ai_reactions.h"
#include "creatures/nearest_containers.h"
#include "creatures/walk_data.h"
#include "creatures/walk_paths.h"
#include "data/map_data.h"
#include "world/emitters.h"
#include "world/map_objects.h"
#include "world/pickups.h"
#include "world/traps.h"
#include "world/world_tables.h"

namespace {

bool ModeIn(int16_t mode, std::initializer_list<int16_t> modes) {
    return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

// A decision timer: counts down by the tick's steps; on reaching 0 it takes a new period and the
// decision is looked at.
bool Due(int16_t &timer, int32_t period, int32_t spread) {
    // The timer drops by FrameTicks, is held at INT16_MIN so that it cannot wrap to a positive
    // value, and restarts as soon as it fires, whatever the decision then comes to. Callers put
    // Due in a chain of && or ||, so tests placed before it stop the clock while they refuse, and
    // tests after it use up the turn. Moving it changes how often a decision is looked at.
    timer = static_cast<int16_t>(std::max<int32_t>(timer - FrameTicks, INT16_MIN));
    if (timer > 0)
        return false;
    timer = static_cast<int16_t>(period + Random(spread));
    return true;
}

TAiGoal Goal(int16_t mode, int32_t target = 0, int32_t sub = 0, int32_t aux = 0) {
    TAiGoal g;
    g.Mode = mode;
    g.Target = static_cast<int16_t>(target);
    g.Sub = static_cast<int16_t>(sub);
    g.Aux = static_cast<int16_t>(aux);
    return g;
}

const TMapItem *Item(int32_t item) {
    return item >= 0 && item < MapItemsInMap() ? &MapItems[item] : nullptr;
}

const TDoor *DoorAt(int32_t door) {
    return door >= 0 && door < DoorsInMap() ? &Doors[door] : nullptr;
}

// The nearest-container entries under the player that name a container of the level reachable from
// the quarter cell; Visit answers true to stop.
template <typename F> void ForNearContainers(const TPlayerRec &p, bool reachableOnly, F visit) {
    // Entries come in the list's own order, and that order decides, because the visitors stop at
    // the first entry that suits them. With reachableOnly an entry with a negative distance is
    // passed over.
    const std::vector<TNearestContainer> *list = NearestContainerList(p.Floor, p.X, p.Y);
    if (list == nullptr)
        return;
    for (const TNearestContainer &e : *list) {
        const int32_t c = static_cast<int32_t>(e.ContainerIndex);
        if (c < 0 || c >= ContainerCount || !Containers[c].Reachable)
            continue;
        if (reachableOnly && e.Distance < 0)
            continue;
        if (visit(c, e.Distance))
            return;
    }
}

bool SafeWalkTo(const TPlayerRec &p, int32_t player, int32_t x, int32_t y, int32_t floor, float &length) {
    return SafePathLength(p.X, p.Y, p.Floor, x, y, floor, player, length);
}

// The point itself or, in the rocks, one of its eight neighbours 2 units away.
bool SafeWalkNear(const TPlayerRec &p, int32_t player, int32_t x, int32_t y, int32_t floor, float &length) {
    if (SafeWalkTo(p, player, x, y, floor, length))
        return true;
    if (WorldNumber != 3)
        return false;
    // length belongs to the first point that works, in the order of the table, and not to the
    // shortest walk.
    static const int8_t around[8][2] = {{2, 0}, {-2, 0}, {0, 2}, {0, -2}, {2, 2}, {2, -2}, {-2, 2}, {-2, -2}};
    for (const auto &d : around)
        if (SafeWalkTo(p, player, x + d[0], y + d[1], floor, length))
            return true;
    return false;
}

bool IsTrapKind(uint16_t k) {
    return k == 11 || k == 333 || k == 550 || k == 551 || k == 730;
}

// Clamps and does not wrap: 40000 becomes 32767, so a point off the range stays on its own side.
int16_t C16(int32_t v) {
    return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

// Keeps first-found order, which AiChooseSafetySwitch relies on to try switches for the nearest
// stretch of the route first.
void AddOnce(std::vector<int32_t> &list, int32_t s) {
    if (std::find(list.begin(), list.end(), s) == list.end())
        list.push_back(s);
}

// Switches that disarm a danger the segment on Floor runs into.
void CollectSafetySwitches(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int32_t floor,
                           std::vector<int32_t> &list) {
    // list grows over several calls, one for each stretch of the route. Only dangers that are on
    // now count: an active trap, or an emitter with its State set, on this floor and with a box
    // the segment touches.
    const int32_t switches = SwitchesInMap();
    for (int32_t s = 0; s < switches; ++s) {
        for (const TSwitchTarget &t : Switches[s].Targets) {
            if (IsTrapKind(t.Kind) && t.Index < TrapCount && t.Index < TrapCapacity) {
                const TTrap &trap = Traps[t.Index];
                if (trap.Active && trap.Floor == floor &&
                    SegmentHitsRect16(x0, y0, x1, y1, trap.KillBox[0], trap.KillBox[1], trap.KillBox[2],
                                      trap.KillBox[3]))
                    AddOnce(list, s);
            } else if (WorldNumber != 3 && t.Kind >= 60 && t.Kind <= 62 && t.Index < EmitterCount &&
                       t.Index < EmitterTableSize) {
                const TEmitter &e = Emitters[t.Index];
                if (e.State && e.Floor == floor &&
                    SegmentHitsRect16(x0, y0, x1, y1, e.FlameRect[0], e.FlameRect[1], e.FlameRect[2],
                                      e.FlameRect[3]))
                    AddOnce(list, s);
            }
        }
    }
    // A switch whose Master was collected stands in for it, so it is listed as well; 65535 means
    // no master. In world 3 this link is not followed.
    if (WorldNumber != 3)
        for (int32_t s = 0; s < switches; ++s)
            if (Switches[s].Master != 65535 &&
                std::find(list.begin(), list.end(), Switches[s].Master) != list.end())
                AddOnce(list, s);
}

} // namespace

// Easy and Medium pass only while their AiCycle is still below the limit, so with 500 and 800 a
// Medium player at cycle 600 passes and an Easy one no longer does. Hard passes at any time, an
// unknown player never.
bool AiGateA(int32_t Player, int32_t EasyLimit, int32_t MediumLimit) {
    const TPlayerRec *p = PlayerRecordAt(Player);
    if (p == nullptr)
        return false;
    if (p->AiDifficulty == AiEasy)
        return p->AiCycle < EasyLimit;
    if (p->AiDifficulty == AiMedium)
        return p->AiCycle < MediumLimit;
    return true;
}

// Works on the remainder: with a period of 500 and limits 200 and 400, cycle 730 gives 230, which
// stops an Easy player and lets a Medium one pass. A period of 0 or less is refused before the
// division.
bool AiGateM(int32_t Player, int32_t Period, int32_t EasyLimit, int32_t MediumLimit) {
    const TPlayerRec *p = PlayerRecordAt(Player);
    if (p == nullptr || Period <= 0)
        return false;
    const int32_t c = p->AiCycle % Period;
    if (p->AiDifficulty == AiEasy)
        return c < EasyLimit;
    if (p->AiDifficulty == AiMedium)
        return c < MediumLimit;
    return true;
}

void AiRefreshContainerMemory(int32_t Player) {
    TPlayerRec *p = AiPlayer(Player);
    if (p == nullptr)
        return;
    // A container is worth another look once more than 9000 of GameTime has gone by since its last
    // search; at exactly 9000 it is not.
    for (TAiContainerMemo &m : p->AiState.AiContainerMemory)
        m.Searchable = GameTime - m.LastSearch > 9000 ? 1 : 0;
}

// Returns 65535 and leaves Distance alone when no point can be reached safely. Distance doubles as
// the best length so far, and the test of best comes first so that the caller's old value is not
// compared.
uint16_t AiChooseManaPoint(int32_t Player, float &Distance) {
    const TPlayerRec *p = GamePlayerAt(Player);
    uint16_t best = 65535;
    if (p == nullptr)
        return best;
    const size_t n = PointsOfInterestInMap();
    for (size_t i = 0; i < n; ++i) {
        const TPointOfInterest &m = PointsOfInterest[i];
        float length = 0;
        if (SafeWalkTo(*p, Player, m.X, m.Y, m.Floor, length) && (best == 65535 || length < Distance)) {
            best = static_cast<uint16_t>(i);
            Distance = length;
        }
    }
    return best;
}

// Bags come before pickups whatever their lengths: pickups are looked at only when no known bag
// lies within MaxBagDistance. In both lists the first target under 100 units ends the search, so
// it need not be the very nearest.
bool AiChooseDropPoint(int32_t Player, int32_t &X, int32_t &Y, int32_t &Floor, int32_t MaxBagDistance,
                       int32_t MaxPickupDistance, bool &IsBag) {
    const TPlayerRec *p = GamePlayerAt(Player);
    if (p == nullptr)
        return false;
    float best = 0;
    const TItemBag *bag = nullptr;
    for (const TItemBag &b : ItemBags) {
        const bool known =
            (Player < 7 && b.SeenBy[Player]) || HitsPlayerBox(Player, b.Floor, b.X, b.Y, b.Height, 10);
        float length = 0;
        if (!known || !SafeWalkNear(*p, Player, b.X, b.Y, b.Floor, length))
            continue;
        if (bag == nullptr || length < best) {
            bag = &b;
            best = length;
            if (best < 100)
                break;
        }
    }
    if (bag != nullptr && best < MaxBagDistance) {
        X = bag->X;
        Y = bag->Y;
        Floor = bag->Floor;
        IsBag = true;
        return true;
    }
    const TPickup *pick = nullptr;
    for (int32_t k = 0; k < PickupsInPlay(); ++k) {
        const TPickup &u = Pickups[k];
        float length = 0;
        if (u.Fade <= 250 || !HitsPlayerBox(Player, u.Floor, u.X, u.Y, u.Height, 10) ||
            !SafeWalkNear(*p, Player, u.X, u.Y, u.Floor, length))
            continue;
        // best may still hold a bag's length here, so the first pickup is taken without comparing.
        if (pick == nullptr || length < best) {
            pick = &u;
            best = length;
            if (best < 100)
                break;
        }
    }
    if (pick != nullptr && best < MaxPickupDistance) {
        X = pick->X;
        Y = pick->Y;
        Floor = pick->Floor;
        IsBag = false;
        return true;
    }
    return false;
}

bool AiChooseSearchContainer(int32_t Player, int32_t &Container, int32_t &Distance) {
    const TPlayerRec *p = GamePlayerAt(Player);
    if (p == nullptr)
        return false;
    bool found = false;
    // Settles on the first container in list order that the player's memory calls searchable and
    // where it has no sucker of its own; lengths are not compared.
    ForNearContainers(*p, false, [&](int32_t c, int32_t distance) {
        const auto &memory = p->AiState.AiContainerMemory;
        if (static_cast<size_t>(c) >= memory.size() || !memory[static_cast<size_t>(c)].Searchable ||
            HasOwnSucker(c, Player))
            return false;
        found = Containers[c].ApproachPointCount > 0;
        Container = c;
        Distance = static_cast<int16_t>(distance);
        return true;
    });
    return found;
}

bool AiChooseKeyDoor(int32_t Player, int32_t &Door, int32_t &Side) {
    const TPlayerRec *p = GamePlayerAt(Player);
    if (p == nullptr)
        return false;
    bool found = false;
    float best = 0;
    for (int32_t s = 0; s < ItemsCarried(*p); ++s) {
        const TMapItem *item = Item(p->Inventory[s]);
        // Items of type 100 and up are passed over, and type 0 counts only once HasKeyItems holds;
        // without a door link there is nowhere to go.
        if (item == nullptr || item->ItemType >= 100 || (item->ItemType == 0 && !HasKeyItems(Player)) ||
            item->DoorLinks.empty())
            continue;
        const int32_t door = item->DoorLinks[0].Door;
        const TDoor *d = DoorAt(door);
        if (d == nullptr)
            continue;
        const TMapPoint16 sides[2] = {d->SideA, d->SideB};
        for (int32_t k = 0; k < 2; ++k) {
            float length = 0;
            if (!SafeWalkTo(*p, Player, sides[k].X, sides[k].Y, d->Floor, length))
                continue;
            if (!found || length < best) {
                found = true;
                best = length;
                Door = door;
                Side = k;
            }
            // Under 100 units the other side is not measured; the loop over the remaining items
            // goes on, and a shorter way can still replace this one.
            if (length < 100)
                break;
        }
    }
    return found;
}

// Finds the first door whose key is an item of type 0. Carrying that key settles the answer on the
// door alone: if neither side can be reached safely the result is false, and the exit is not
// tried.
bool AiChooseDoorOrExit(int32_t Player, bool &IsExit) {
    const TPlayerRec *p = GamePlayerAt(Player);
    if (p == nullptr || ModeIn(p->AiState.AiGoal.Mode, {AiModeFightBack, AiModeLeaveLane}))
        return false;
    int32_t door = -1;
    for (int32_t d = 0; d < DoorsInMap() && door < 0; ++d) {
        const TMapItem *item = Item(Doors[d].KeyItem);
        if (item != nullptr && item->ItemType == 0)
            door = d;
    }
    if (!HasKeyItems(Player))
        return false;
    if (door >= 0 && HasItem(Player, Doors[door].KeyItem)) {
        const TDoor &d = Doors[door];
        IsExit = false;
        return SafePathExists(p->X, p->Y, p->Floor, d.SideA.X, d.SideA.Y, d.Floor, Player) ||
               SafePathExists(p->X, p->Y, p->Floor, d.SideB.X, d.SideB.Y, d.Floor, Player);
    }
    if (CanAffordExit(Player) &&
        SafePathExists(p->X, p->Y, p->Floor, ExitGate.TargetX, ExitGate.TargetY, ExitGate.Floor, Player)) {
        IsExit = true;
        return true;
    }
    return false;
}

// True while a door is still locked, and after that until the player holds the key items; a player
// with all required items needs nothing more.
bool AiNeedsKeys(int32_t Player) {
    if (HasAllRequiredItems(Player))
        return false;
    for (int32_t d = 0; d < DoorsInMap(); ++d)
        if (Doors[d].Locked)
            return true;
    return !HasKeyItems(Player);
}

// Sets the mana for the walk against the length of the path to the gate. FindWalkPath takes the
// floor as a byte, so a gate floor outside 0 to 255 is refused first and cannot wrap to another
// floor.
bool CanAffordExit(int32_t Player) {
    const TPlayerRec *p = GamePlayerAt(Player);
    if (p == nullptr || ExitGate.Floor < 0 || ExitGate.Floor > 255)
        return false;
    std::vector<uint16_t> nodes;
    int16_t count = 0;
    float length = 0;
    return FindWalkPath(p->X, p->Y, p->Floor, ExitGate.TargetX, ExitGate.TargetY,
                        static_cast<uint8_t>(ExitGate.Floor), nodes, count, length) &&
           ManaNeededForExit(Player, length) <= p->Mana;
}

void AiHideItems(int32_t Player) {
    const TPlayerRec *p = GamePlayerAt(Player);
    if (p == nullptr || p->InventoryCount < 1)
        return;
    // The visitor ends the walk at the first reachable entry, near or far: when that one is over
    // 400 units away no goal is set and the items stay in hand.
    ForNearContainers(*p, true, [&](int32_t c, int32_t distance) {
        if (distance <= 400)
            SetAiGoal(Player, Goal(AiModeContainer, c, -1, AiUseHide));
        return true;
    });
}

bool AiRecoverHiddenItems(int32_t Player) {
    const TPlayerRec *p = GamePlayerAt(Player);
    if (p == nullptr || p->AiState.AiHideRecords.empty())
        return false;
    bool set = false;
    ForNearContainers(*p, true, [&](int32_t c, int32_t) {
        const auto &records = p->AiState.AiHideRecords;
        const bool hidden = std::any_of(records.begin(), records.end(),
                                        [c](const TAiHideRecord &r) { return r.Container == c; });
        const TContainer &box = Containers[c];
        if (!hidden || box.ApproachPointCount < 1)
            return false;
        bool safe = false;
        for (int32_t k = 0; k < ApproachPointsOf(box) && !safe; ++k)
            safe = SafePathExists(p->X, p->Y, p->Floor, box.ApproachPoints[k].X, box.ApproachPoints[k].Y,
                                  box.Floor, Player);
        if (!safe)
            return false;
        SetAiGoal(Player, Goal(AiModeContainer, c, -1, AiUseTakeBack));
        set = true;
        return true;
    });
    return set;
}

bool AiChooseSafetySwitch(int32_t Player, int32_t &Switch) {
    const TPlayerRec *pp = GamePlayerAt(Player);
    if (pp == nullptr || !pp->IsComputer || !PlayerPresent(*pp) ||
        ModeIn(pp->AiState.AiGoal.Mode, {AiModeFightBack, AiModeSafetySwitch, AiModeEvade, AiModeLeaveLane}))
        return false;
    const TPlayerRec &p = *pp;
    std::vector<int32_t> list;
    CollectSafetySwitches(C16(p.X), C16(p.Y), C16(p.Waypoint[0]), C16(p.Waypoint[1]), p.Floor, list);
    // The rest of the route: node PathEntry down to node 0, then the route's end.
    const int32_t count = AiRouteLength(p);
    auto node = [&](int32_t k) -> const TWalkPoint * {
        if (k < 0 || k >= count)
            return nullptr;
        const uint16_t id = p.WalkPath[static_cast<size_t>(k)];
        return id < WalkPointsInMap() ? &WalkPoints[id] : nullptr;
    };
    // Nodes are walked from the high index down: with PathEntry 2 the stretches are 2 to 1, 1 to 0
    // and 0 to PathGoal, since node(-1) is null. The start is held to count - 1 so that a
    // PathEntry past the route adds no empty rounds, and a stretch that changes floor is skipped.
    for (int32_t k = std::min<int32_t>(p.PathEntry, count - 1); k >= 0; --k) {
        const TWalkPoint *u = node(k), *v = node(k - 1);
        const int32_t vx = v != nullptr ? v->X : p.PathGoal[0], vy = v != nullptr ? v->Y : p.PathGoal[1];
        const int32_t vf = v != nullptr ? v->Floor : p.PathGoal[2];
        if (u != nullptr && u->Floor == p.Floor && vf == p.Floor)
            CollectSafetySwitches(C16(u->X), C16(u->Y), C16(vx), C16(vy), p.Floor, list);
    }
    int32_t held = 0;
    for (int32_t s : list) {
        // held counts only switches that can be reached without crossing a trap; after 21 of these
        // the search gives up, and the first one under 200 units away is taken.
        if (held >= 21)
            break;
        const TSwitch &sw = Switches[s];
        std::vector<uint16_t> nodes;
        int16_t n = 0;
        float length = 0;
        if (!FindSafePath(p.X, p.Y, p.Floor, sw.ApproachPoint.X, sw.ApproachPoint.Y, sw.Floor, Player, nodes,
                          n, length) ||
            RouteCrossesTrap(p.X, p.Y, p.Floor, sw.ApproachPoint.X, sw.ApproachPoint.Y, sw.Floor, nodes, n))
            continue;
        ++held;
        if (length < 200) {
            Switch = s;
            return true;
        }
    }
    return false;
}

bool AiChooseTrapSwitch(int32_t Player, int32_t &Switch) {
    const TPlayerRec *pp = GamePlayerAt(Player);
    if (pp == nullptr)
        return false;
    const TPlayerRec &p = *pp;
    const int32_t switches = SwitchesInMap();
    struct Candidate {
        int32_t Switch, Trap;
    };
    std::vector<Candidate> candidates;
    std::vector<int32_t> traps;
    // At most 100 candidates are kept; further ones are dropped silently, and the same switch may
    // stand in the list more than once.
    auto add = [&](int32_t s, int32_t trap) {
        if (candidates.size() < 100)
            candidates.push_back({s, trap});
    };
    // A teleport of this player whose exit lies in its view and on a trap points at that trap. The
    // trap is noted even when it is already active, because the route test below needs it, but
    // only an inactive one yields switches.
    for (int32_t k = 0; k < TeleportsInPlay(); ++k) {
        const TTeleport &e = Teleports[static_cast<size_t>(k)];
        uint16_t trap = 0;
        if (e.Owner != Player || !PointInView(e.ExitX, e.ExitY, e.ExitFloor, Player) || e.ExitFloor < 0 ||
            !FindTrapAt(static_cast<uint16_t>(e.ExitFloor), e.ExitX, e.ExitY, trap) || trap >= TrapCount ||
            trap >= TrapCapacity || std::find(traps.begin(), traps.end(), trap) != traps.end())
            continue;
        traps.push_back(trap);
        if (Traps[trap].Active)
            continue;
        for (int32_t s = 0; s < switches; ++s)
            for (const TSwitchTarget &t : Switches[s].Targets) {
                if (t.Index != trap || t.Kind != Traps[trap].Kind)
                    continue;
                add(s, trap);
                for (const TSwitchTarget &u : Switches[s].Targets)
                    if (u.Kind >= 50 && u.Kind <= 55 && u.Index < switches)
                        add(u.Index, trap);
            }
    }
    // World 3 has a second source, used only when no trap gave a candidate and in the first half
    // of every 500 cycles: switches in state 0 less than 100 units away on each axis. Trap -1
    // marks them, which exempts them from the mana point test below.
    if (candidates.empty() && WorldNumber == 3 && p.AiCycle % 500 < 250) {
        for (int32_t s = 0; s < switches; ++s) {
            const TSwitch &sw = Switches[s];
            if (sw.State != 0 || std::abs(sw.ApproachPoint.X - p.X) >= 100 ||
                std::abs(sw.ApproachPoint.Y - p.Y) >= 100)
                continue;
            const TSwitch &source = sw.Master != 65535 && sw.Master < switches ? Switches[sw.Master] : sw;
            for (const TSwitchTarget &t : source.Targets)
                if (t.Kind >= 710 && t.Kind <= 713 && !RouteCrossesLane(Player, t.Index))
                    add(s, -1);
        }
    }
    // If the player's own path crosses one of these traps, none is fired, whichever switch was
    // found.
    for (int32_t trap : traps)
        if (PathCrossesTrap(Player, trap))
            return false;
    // n is fixed before the loop, so switches added here are not followed in turn, and the growing
    // list is not walked without end.
    for (size_t k = 0, n = candidates.size(); k < n; ++k)
        for (int32_t s = 0; s < switches; ++s)
            if (Switches[s].Master == candidates[k].Switch)
                add(s, candidates[k].Trap);
    bool found = false;
    float best = 0;
    for (const Candidate &c : candidates) {
        const TSwitch &sw = Switches[c.Switch];
        // A switch is dropped when no mana point could be reached from it without crossing the
        // trap, so that firing it does not cut the player off.
        if (c.Trap >= 0 &&
            !ManaPointReachableAvoiding(sw.Floor, sw.ApproachPoint.X, sw.ApproachPoint.Y, c.Trap))
            continue;
        std::vector<uint16_t> nodes;
        int16_t n = 0;
        float length = 0;
        if (!FindSafePath(p.X, p.Y, p.Floor, sw.ApproachPoint.X, sw.ApproachPoint.Y, sw.Floor, Player, nodes,
                          n, length))
            continue;
        if (!found || length < best) {
            found = true;
            best = length;
            Switch = c.Switch;
        }
        if (best < 200)
            break;
    }
    return found;
}

bool AiChooseKeyCarrier(int32_t Player, int32_t &Target) {
    TPlayerRec *pp = PlayerRecordAt(Player);
    if (pp == nullptr || Player >= PlayersInGame())
        return false;
    TPlayerRec &p = *pp;
    // In step 35 of the offline tutorial, player 1 chases player 0 without the usual tests. When
    // player 0 is not present, the timer that Due has just restarted is stretched to 200 and the
    // usual search follows.
    if (TutorialMode && TutorialStep == 35 && !NetGame && Player == 1) {
        const TPlayerRec *hero = GamePlayerAt(0);
        if (hero != nullptr && PlayerPresent(*hero)) {
            Target = 0;
            return true;
        }
        p.AiState.CarrierTimer = 200;
    }
    if (HasKeyItems(Player) || HasAllRequiredItems(Player) || p.IsOut || p.InventoryCount > 0 || AiHidden(p))
        return false;
    std::vector<int32_t> candidates;
    for (int32_t j = 0; j < std::min(PlayersInGame(), 7); ++j)
        if (j != Player && p.AiState.AiSuspects[j].Suspect && PlayerInViewMargin(j, Player, -50))
            candidates.push_back(j);
    // A lone suspect is taken without measuring the way; among several the one with the shortest
    // safe path wins, and only if it is under 1000.
    if (candidates.size() == 1) {
        Target = candidates[0];
        return true;
    }
    bool found = false;
    float best = 1000;
    for (int32_t j : candidates) {
        const TPlayerRec &o = PlayerRecords[j];
        float length = 0;
        if (SafeWalkTo(p, Player, o.X, o.Y, o.Floor, length) && length < best) {
            found = true;
            best = length;
            Target = j;
        }
    }
    return found;
}

namespace {

// The steps of AiDecide, in the order it takes them: each looks at one kind of goal on its own timer and
// sets it when the player should take it up. A later step may replace the goal an earlier one set.

// A use, a swing or a knock-back runs: nothing is decided until it is over.
bool BusyWithAction(const TPlayerRec &p) {
    return p.UsingContainer || p.Attacking || p.KnockBack;
}

// An evasion that ran into something ends: back to the goal before it.
void EndBlockedEvasion(int32_t player, TPlayerRec &p) {
    TAiState &ai = p.AiState;
    TAiGoal &g = ai.AiGoal;
    if (!ai.MoveBlocked || g.Mode != AiModeEvade)
        return;
    ai.BlockedByPlayer = 0;
    ai.MoveBlocked = 0;
    // g refers to ai.AiGoal itself, so after the pop it shows the restored goal. If that is again
    // an evasion it is made idle, or the player would evade once more with nothing in its way; the
    // route is planned last, for the goal that remains.
    PopAiGoal(player);
    if (g.Mode == AiModeEvade)
        g.Mode = AiModeIdle;
    AiPlanRoute(player, false);
}

// A player in the way is evaded to a random point within 100 units, unless it is the carrier being
// chased, when it is a human (taunted two times in three), a hidden player, or anyone at all for a
// Skeleton Warrior that carries items and is not near a mana point. False when the blocker is no player
// of the game: nothing more is decided then.
bool EvadeBlockingPlayer(int32_t player, TPlayerRec &p) {
    TAiState &ai = p.AiState;
    const TAiGoal &g = ai.AiGoal;
    if (!ai.BlockedByPlayer)
        return true;
    // The flags are cleared before anything is judged, so one bump is answered once even when the
    // function leaves early.
    ai.BlockedByPlayer = 0;
    ai.MoveBlocked = 0;
    const TPlayerRec *b = GamePlayerAt(ai.Blocker);
    if (b == nullptr)
        return false;
    const bool human = !b->IsComputer;
    const bool evade =
        human || AiHidden(*b) ||
        (p.HeroClass == AiHeroSkeletonWarrior && p.InventoryCount > 0 && !NearManaPoint(player, 180));
    if (evade) {
        if (human && Random(3) < 2)
            AiTaunt(player, 6);
        if (!(g.Mode == AiModeChaseCarrier && g.Target == ai.Blocker)) {
            TAiGoal e = Goal(AiModeEvade);
            e.X = C16(p.X + Random(200) - 100);
            e.Y = C16(p.Y + Random(200) - 100);
            SetAiGoal(player, e);
        }
    }
    return true;
}

// Hit on the way to a mana point: a turbo away when the route is clear; at the point, the attacker is
// fought back while it stays within 200 units on the same floor, else the hit is forgotten.
void AnswerHitWhileRefilling(int32_t player, TPlayerRec &p) {
    TAiState &ai = p.AiState;
    if (p.IsOut || !ai.HitByPlayer || ai.AiGoal.Mode != AiModeRefillMana)
        return;
    const bool atPoint = FindPointOfInterest(static_cast<uint16_t>(player));
    // HitByPlayer is left set on the way, so the hit is still known when the player reaches the
    // mana point.
    if (!atPoint && !PlayerNearRoute(player, 150) && !ai.StepRefused && p.Mana > 19) {
        AiUseTurbo(player);
    } else if (atPoint) {
        const TPlayerRec *a = GamePlayerAt(ai.Attacker);
        if (a != nullptr && PlayerPresent(*a) && a->Floor == p.Floor && std::abs(a->X - p.X) <= 200 &&
            std::abs(a->Y - p.Y) <= 200)
            SetAiGoal(player, Goal(AiModeFightBack, ai.Attacker));
        else
            ai.HitByPlayer = 0;
    }
}

// Whether to go and refill mana: when the nearest mana point is close and mana below 80, or the mana is
// less than the walk there needs; with a turbo when the point is close and free. No mana point: stop.
void DecideManaRefill(int32_t player, TPlayerRec &p) {
    TAiState &ai = p.AiState;
    const TAiGoal &g = ai.AiGoal;
    bool doorOrExit = false;
    // AiChooseDoorOrExit is asked before Due, so ManaTimer stands still while a door or the exit
    // can be taken.
    if (p.IsOut || ModeIn(g.Mode, {AiModeRefillMana, AiModeFightBack, AiModeChaseCarrier, AiModeLeaveLane}) ||
        (g.Mode == AiModeContainer && g.Aux == AiUseHide) ||
        (g.Mode == AiModeExit && CanAffordExit(player)) || AiChooseDoorOrExit(player, doorOrExit) ||
        !Due(ai.ManaTimer, 200, 10) || p.ManaFlowDelay >= 1 || p.ManaFlowActive ||
        !(p.ManaFlowAmount <= 0.5f))
        return;
    float distance = 0;
    const uint16_t point = AiChooseManaPoint(player, distance);
    if (point == 65535) {
        AiStop(player);
        return;
    }
    // A load of 2 items adds 6 sucker prices to the walk's need; 4 items would give 12 and are cut
    // to 10.
    float needed = ManaNeededForWalk(player, distance);
    // A carrier wants more in hand: the price of a mana sucker for each unit of its load (3 units an item,
    // 10 at most).
    if (p.InventoryCount > 0)
        needed += std::min(10, 3 * p.InventoryCount) * HeroItemCosts[ItemCostManaSucker];
    if ((distance < 200 && p.Mana < 80) || p.Mana < needed) {
        SetAiGoal(player, Goal(AiModeRefillMana, point));
        // Zero makes Due fire in DecideHideItems later in this same tick, so a carrier can hide
        // its load before setting out; a turbo start overwrites it with 100 or more and so puts
        // the hiding off.
        ai.HideTimer = 0;
        const TPointOfInterest &m = PointsOfInterest[point];
        if (distance < 200 && p.Mana > 10 && !PlayerNear(m.Floor, m.X, m.Y, 200, player) && !ai.StepRefused) {
            AiUseTurbo(player);
            ai.HideTimer = static_cast<int16_t>(100 + Random(10));
        }
    }
}

// Whether to hide the carried items first, unseen, before a refill (not the Stone Golem or the Knight)
// or when mana runs out.
void DecideHideItems(int32_t player, TPlayerRec &p) {
    TAiState &ai = p.AiState;
    const TAiGoal &g = ai.AiGoal;
    if (p.IsOut || g.Mode == AiModeLeaveLane || !AiGateA(player, 500, 800) ||
        !((g.Mode == AiModeRefillMana && p.HeroClass != AiHeroStoneGolem && p.HeroClass != AiHeroKnight) ||
          (g.Mode != AiModeRefillMana && p.Mana < 15)) ||
        !Due(ai.HideTimer, 50, 10) || FindPointOfInterest(static_cast<uint16_t>(player)) ||
        AnyPlayerInView(player))
        return;
    float distance = 0;
    // While refilling, items are hidden only if the mana covers the walk to a mana point; under 15
    // mana in any other mode they are hidden either way.
    const bool reachable =
        AiChooseManaPoint(player, distance) != 65535 && ManaNeededForWalk(player, distance) < p.Mana;
    if (reachable || (g.Mode != AiModeRefillMana && p.Mana < 15))
        AiHideItems(player);
}

// Whether to pick up a bag or a boost: near ones only while refilling or taking items back.
void DecidePickUp(int32_t player, TPlayerRec &p) {
    TAiState &ai = p.AiState;
    const TAiGoal &g = ai.AiGoal;
    if (ModeIn(g.Mode, {AiModeFightBack, AiModePickUp, AiModeExit, AiModeChaseCarrier, AiModeLeaveLane}) ||
        (g.Mode == AiModeContainer && g.Aux == AiUseHide) || !Due(ai.PickupTimer, 100, 10))
        return;
    // While refilling or taking items back, only a short detour is allowed: a bag under 300 units
    // or a boost under 150, against 10000 and 5000 otherwise.
    const bool close = g.Mode == AiModeRefillMana || (g.Mode == AiModeContainer && g.Aux == AiUseTakeBack);
    int32_t x = 0, y = 0, floor = 0;
    bool isBag = false;
    if (AiGateM(player, 200, 100, 150) &&
        AiChooseDropPoint(player, x, y, floor, close ? 300 : 10000, close ? 150 : 5000, isBag)) {
        TAiGoal pick = Goal(AiModePickUp, isBag ? 0 : 1);
        pick.X = C16(x);
        pick.Y = C16(y);
        pick.Floor = C16(floor);
        SetAiGoal(player, pick);
    }
}

// Whether to take hidden items back from their container; true when it set that goal, which ends the
// decisions of this tick.
bool DecideTakeBack(int32_t player, TPlayerRec &p) {
    TAiState &ai = p.AiState;
    const TAiGoal &g = ai.AiGoal;
    // The container mode is tested after Due, so the timer also runs on, and restarts, while the
    // player is busy at a container; for the modes listed first it stands still.
    return !ModeIn(g.Mode, {AiModeRefillMana, AiModeFightBack, AiModePickUp, AiModeChaseCarrier,
                            AiModeSafetySwitch, AiModeEvade, AiModeTrapSwitch, AiModeLeaveLane}) &&
           Due(ai.RecoverTimer, 100, 10) && g.Mode != AiModeContainer && AiRecoverHiddenItems(player);
}

// Whether to head for the exit, or, with mana to spare, to leave the goal for the door of the level's
// key: the goal is kept to come back to, and the door is chosen by the next step at once.
void DecideDoorOrExit(int32_t player, TPlayerRec &p) {
    TAiState &ai = p.AiState;
    bool isExit = false;
    if (!Due(ai.ExitTimer, 100, 10) || !AiChooseDoorOrExit(player, isExit))
        return;
    if (isExit) {
        SetAiGoal(player, Goal(AiModeExit));
    } else if (p.Mana > 70) {
        // KeyDoorTimer at 0 lets DecideKeyDoor fire in this tick, and the idle goal gets it past
        // that step's list of modes. The old goal must be pushed first, since the direct
        // assignment overwrites it.
        ai.KeyDoorTimer = 0;
        PushAiGoal(player);
        ai.AiGoal = Goal(AiModeIdle);
    }
}

// Whether to unlock the door of a carried item, unless a container worth searching for keys is close.
void DecideKeyDoor(int32_t player, TPlayerRec &p) {
    TAiState &ai = p.AiState;
    const TAiGoal &g = ai.AiGoal;
    // Due comes first here, so the timer runs in every mode and a due turn is spent even if the
    // mode then refuses.
    if (!Due(ai.KeyDoorTimer, 100, 10) ||
        ModeIn(g.Mode, {AiModeRefillMana, AiModeFightBack, AiModePickUp, AiModeUnlockDoor, AiModeChaseCarrier,
                        AiModeSafetySwitch, AiModeEvade, AiModeTrapSwitch, AiModeLeaveLane}) ||
        (g.Mode == AiModeContainer && (g.Aux == AiUseHide || g.Aux == AiUseTakeBack)) ||
        !HasNonKeyItem(player))
        return;
    int32_t c = 0, distance = 0;
    const bool searchFirst =
        AiNeedsKeys(player) && AiChooseSearchContainer(player, c, distance) && distance < 300;
    int32_t door = 0, side = 0;
    if (!searchFirst && AiChooseKeyDoor(player, door, side))
        SetAiGoal(player, Goal(AiModeUnlockDoor, door, side));
}

// Whether an idle player that needs keys searches a container, unless another player stands close by
// a container that close.
void DecideSearch(int32_t player, TPlayerRec &p) {
    TAiState &ai = p.AiState;
    if (!AiNeedsKeys(player) || !Due(ai.SearchTimer, 100, 10) || ai.AiGoal.Mode != AiModeIdle)
        return;
    int32_t c = 0, distance = 0;
    if (AiChooseSearchContainer(player, c, distance) &&
        !(distance < 100 && PlayerNear(p.Floor, p.X, p.Y, 100, player)))
        SetAiGoal(player, Goal(AiModeContainer, c, -1, AiUseSearch));
}

// Whether to press a switch that disarms a danger on the route.
void DecideSafetySwitch(int32_t player, TPlayerRec &p) {
    TAiState &ai = p.AiState;
    int32_t s = 0;
    if (Due(ai.SafetySwitchTimer, 50, 10) && AiChooseSafetySwitch(player, s)) {
        SetAiGoal(player, Goal(AiModeSafetySwitch, s));
        ai.AiUseCounter = static_cast<int16_t>(15 + Random(15));
    }
}

// Whether to press a switch that fires a trap on another player.
void DecideTrapSwitch(int32_t player, TPlayerRec &p) {
    TAiState &ai = p.AiState;
    int32_t s = 0;
    if (Due(ai.TrapSwitchTimer, 70, 10) &&
        !ModeIn(ai.AiGoal.Mode, {AiModeFightBack, AiModePickUp, AiModeSafetySwitch, AiModeEvade,
                                 AiModeTrapSwitch, AiModeLeaveLane}) &&
        AiChooseTrapSwitch(player, s)) {
        SetAiGoal(player, Goal(AiModeTrapSwitch, s));
        ai.AiUseCounter = static_cast<int16_t>(20 + Random(20));
    }
}

// Whether to chase a player believed to carry keys.
void DecideChaseCarrier(int32_t player, TPlayerRec &p) {
    TAiState &ai = p.AiState;
    const TAiGoal &g = ai.AiGoal;
    int32_t target = 0;
    // Easy chases in the first 200 of each 500 cycles, Medium in the first 400. A player on its
    // way to a mana point may be drawn off, one already standing at it is not.
    if (Due(ai.CarrierTimer, 100, 10) && AiGateM(player, 500, 200, 400) &&
        !ModeIn(g.Mode, {AiModeExit, AiModeSafetySwitch, AiModeTrapSwitch, AiModeLeaveLane}) &&
        !(g.Mode == AiModeRefillMana && FindPointOfInterest(static_cast<uint16_t>(player))) &&
        AiChooseKeyCarrier(player, target))
        SetAiGoal(player, Goal(AiModeChaseCarrier, target));
}

} // namespace

// The steps must keep this order: mana refill before hiding, and the door decision before the key
// door, because the earlier one resets the later one's timer to act in the same tick.
void AiDecide(int32_t Player) {
    TPlayerRec *pp = AiPlayer(Player);
    if (pp == nullptr || Player >= PlayersInGame())
        return;
    TPlayerRec &p = *pp;
    if (BusyWithAction(p))
        return;
    EndBlockedEvasion(Player, p);
    // An evasion, begun now or before, runs its course before anything else is weighed.
    if (!EvadeBlockingPlayer(Player, p) || p.AiState.AiGoal.Mode == AiModeEvade)
        return;
    AnswerHitWhileRefilling(Player, p);
    DecideManaRefill(Player, p);
    DecideHideItems(Player, p);
    DecidePickUp(Player, p);
    if (DecideTakeBack(Player, p))
        return;
    DecideDoorOrExit(Player, p);
    DecideKeyDoor(Player, p);
    DecideSearch(Player, p);
    DecideSafetySwitch(Player, p);
    DecideTrapSwitch(Player, p);
    DecideChaseCarrier(Player, p);
}

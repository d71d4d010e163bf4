// What the computer players choose and the walks they trust, case by case, on the small map of
// tests/creatures/ai_fixture.h: the switches they press, the carrier they chase, the bag or boost they
// pick up, the door or exit they head for, the dodge from bomb fire, the escape from a launcher's lane
// and the walks that keep clear of known magnets.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "core/geometry.h"
#include "core/walk_tests.h"
#include "creatures/ai_decisions.h"
#include "creatures/ai_queries.h"
#include "creatures/ai_reactions.h"
#include "tests/creatures/ai_fixture.h"
#include "world/emitters.h"

namespace {

// Extends the shared fixture with cleared switch, trap and emitter tables and small builders that
// write straight into the global world tables. A test builds a base scene, lets a table row change
// one thing in it, asks one choice function and compares the answer. Because the tables are
// global, a row must start from a rebuilt scene or it would see what the row before it left
// behind.
class AiChoices : public AiFixture {
protected:
    // The base set-up runs first, then each table entry goes back to its defaults. Only the
    // entries are cleared in these loops; the matching counts are raised later by the builders or
    // set by the rows.
    void SetUp() override {
        AiFixture::SetUp();
        for (TSwitch &s : Switches)
            s = TSwitch{};
        for (TTrap &t : Traps)
            t = TTrap{};
        for (TEmitter &e : Emitters)
            e = TEmitter{};
    }
    // The scene again from the start, for the next row of a table.
    void Fresh() {
        // Repeats by hand the cycle that the test framework runs once per test, in the same order:
        // tear down, drop the map, set up. A player reference taken before the call belongs to the
        // old scene, so callers add their players again afterwards.
        TearDown();
        map.reset();
        SetUp();
    }
    // A computer player walking down from (60, 60) to (60, 200) past a trap that switch 0 disarms.
    TPlayerRec &SafetyScene() {
        // The trap's box spans x 40 to 80 and y 120 to 140, so the walk down x 60 goes through it.
        // The switch at (150, 60) is a level walk of 90, clear of the box and well under the limit
        // of 200. The rows below each break one of these facts.
        Fresh();
        TPlayerRec &p = Add(60, 60, true);
        p.Waypoint[1] = 200;
        Trap(0, 40, 120, 80, 140, true);
        Switch(0, 150, 60, 11, 0);
        return p;
    }
    // A computer player at (60, 60) whose teleport exit lies in a resting trap that switch 0 fires.
    TPlayerRec &TrapScene() {
        // The exit (120, 220) is the centre of the box 100 to 140 by 200 to 240, and the player at
        // (60, 60) stands outside it. The trap rests, because one that is already running gives no
        // reason to press its switch.
        Fresh();
        TPlayerRec &p = Add(60, 60, true);
        Trap(0, 100, 200, 140, 240, false);
        TTeleport t;
        t.Owner = 0, t.ExitX = 120, t.ExitY = 220, t.ExitFloor = 0;
        Teleports.push_back(t);
        TeleportCount = 1;
        Switch(0, 150, 60, 11, 0);
        return p;
    }
    // Takes the box as left, top, right, bottom and overwrites the whole entry, so floor and other
    // fields return to their defaults. The count only grows: writing trap 0 again after trap 3
    // would leave it at 4.
    static void Trap(int32_t i, int16_t l, int16_t t, int16_t r, int16_t b, bool active, uint16_t kind = 11) {
        Traps[i] = TTrap{};
        Traps[i].KillBox[0] = l, Traps[i].KillBox[1] = t, Traps[i].KillBox[2] = r, Traps[i].KillBox[3] = b;
        Traps[i].Active = active ? 1 : 0;
        Traps[i].Kind = kind;
        TrapCount = static_cast<uint16_t>(std::max<int32_t>(TrapCount, i + 1));
    }
    // A switch whose walk point is (x, y), with one target.
    static TSwitch &Switch(int32_t i, int16_t x, int16_t y, uint16_t kind = 0, uint16_t index = 0) {
        // The returned reference lets a row set further fields, such as `Master`, in the same
        // statement. With `kind` left at 0 the switch gets no target at all, which is how the
        // slave switches are made: they matter only through their link to another switch.
        TSwitch &s = Switches[i];
        s = TSwitch{};
        s.ApproachPoint = {x, y};
        if (kind != 0)
            s.Targets.push_back(TSwitchTarget{index, kind, 0, 0, 0});
        SwitchCount = std::max<uint32_t>(SwitchCount, static_cast<uint32_t>(i + 1));
        return s;
    }
    // The owner is 5, an index none of these scenes gives to a player, so the magnet never counts
    // as the chooser's own. `seen` marks it as known to player 0 only, which is the computer
    // player in the tests that place magnets.
    static void Magnet(int32_t x, int32_t y, float radius, bool armed, bool seen, int32_t floor = 0) {
        TMagnet m;
        m.X = x, m.Y = y, m.Radius = radius, m.Armed = armed ? 1 : 0, m.Floor = floor, m.Owner = 5;
        m.SeenBy[0] = seen ? 1 : 0;
        Magnets.push_back(m);
        MagnetCount = static_cast<int32_t>(Magnets.size());
    }
    // Map items 2, 3 and 4 are the three gate keys; `Give` hands items to a player.
    static void GateKeys() {
        // The keys get the item types 100, 101 and 102. Index 1 stays free for the item that opens
        // the door, and the count of 5 covers indices 0 to 4.
        for (int i = 0; i < 3; ++i) {
            MapItems[2 + i] = TMapItem{};
            MapItems[2 + i].ItemType = static_cast<uint16_t>(100 + i);
        }
        MapItemCount = 5;
    }
    // An inventory slot holds an index into `MapItems`, not an item type, so the items named here
    // have to be set up in that table too. New items go after those already carried.
    static void Give(TPlayerRec &p, std::initializer_list<uint16_t> items) {
        for (uint16_t i : items)
            p.Inventory[p.InventoryCount++] = i;
    }
};

// The choice functions return a bool and write the index through a reference. The tests fold both
// into one number, and -1 cannot be mistaken for an index because those start at 0.
constexpr int32_t None = -1;

// A computer player walking down from (60, 60) to (60, 200): the switches that disarm what lies on its
// way, within a walk of 200 that crosses no trap.
TEST_F(AiChoices, SafetySwitchDisarmsWhatLiesOnTheWay) {
    // `Change` is applied to a freshly built scene, so a row states only its difference from the
    // first one, where the switch is chosen.
    struct Row {
        const char *What;
        std::function<void(AiChoices &, TPlayerRec &)> Change;
        int32_t Chosen;
    } rows[] = {
        {"a trap on the way", [](AiChoices &, TPlayerRec &) {}, 0},
        {"the trap at rest", [](AiChoices &, TPlayerRec &) { Traps[0].Active = 0; }, None},
        {"a target that is no trap", [](AiChoices &, TPlayerRec &) { Switches[0].Targets[0].Kind = 12; },
         None},
        {"the trap beside the way", [](AiChoices &, TPlayerRec &) { Trap(0, 140, 120, 180, 140, true); },
         None},
        {"the trap on another floor", [](AiChoices &, TPlayerRec &) { Traps[0].Floor = 1; }, None},
        {"the switch a walk of 278 away",
         [](AiChoices &, TPlayerRec &) {
             // The distance is hypot(140, 240), about 278. The straight line passes y 120 at x 95,
             // to the right of the trap's edge at 80, so it is the length alone that rules the
             // switch out.
             Switches[0].ApproachPoint = {200, 300};
         },
         None},
        {"the switch out of reach",
         [](AiChoices &, TPlayerRec &) {
             // No walk on the fixture's map leads to (400, 400). The other tests use the same
             // point whenever something must be unreachable.
             Switches[0].ApproachPoint = {400, 400};
         },
         None},
        {"the walk to the switch crosses the trap",
         [](AiChoices &, TPlayerRec &) {
             // At 120 units the switch is near enough, but the walk goes down x 60 through the
             // active trap, which is the danger the switch was meant to remove.
             Switches[0].ApproachPoint = {60, 180};
         },
         None},
        {"a known magnet on the walk to the switch",
         [](AiChoices &, TPlayerRec &) { Magnet(105, 60, 30, true, true); }, None},
        {"the slave of a master that disarms it",
         [](AiChoices &, TPlayerRec &) {
             // Switch 0 has the trap as its target but cannot be reached. Switch 1 has no target
             // of its own and qualifies only through `Master`. The answer is the index of the
             // switch to walk to, so 1 and not 0.
             Switches[0].ApproachPoint = {400, 400};
             Switch(1, 150, 60).Master = 0;
         },
         1},
        {"a burning fire emitter on the way",
         [](AiChoices &, TPlayerRec &) {
             // With the trap at rest, the first target gives no reason to press. The choice has to
             // go on to the second target, the emitter, whose flame covers y 150 to 170 across the
             // same walk down x 60.
             Traps[0].Active = 0;
             Switches[0].Targets.push_back(TSwitchTarget{0, 61, 0, 0, 0});
             Emitters[0].State = 1;
             Emitters[0].FlameRect[0] = 40, Emitters[0].FlameRect[1] = 150;
             Emitters[0].FlameRect[2] = 80, Emitters[0].FlameRect[3] = 170;
             EmitterCount = 1;
         },
         0},
        {"a fire emitter switched off",
         [](AiChoices &, TPlayerRec &) {
             // The same scene as the row above except that the emitter's `State` keeps its
             // default, so what separates 0 from none is the burning state and not the flame's
             // rectangle.
             Traps[0].Active = 0;
             Switches[0].Targets.push_back(TSwitchTarget{0, 61, 0, 0, 0});
             Emitters[0].FlameRect[0] = 40, Emitters[0].FlameRect[1] = 150;
             Emitters[0].FlameRect[2] = 80, Emitters[0].FlameRect[3] = 170;
             EmitterCount = 1;
         },
         None},
        {"a trap on a later leg of the route",
         [](AiChoices &f, TPlayerRec &p) {
             // Starts a real walk round the wall, which fills the path and replaces the waypoint
             // set by the scene. The asserts return from this lambda only, which is why the loop
             // below checks for a fatal failure before going on.
             ASSERT_TRUE(AiWalkTo(0, 0, 440, 60));
             ASSERT_GT(p.AiState.PathCount, 0);
             // The route is stored from its far end, so entry 0 is the walk point next to the goal
             // (440, 60). The midpoint between the two lies on the final leg.
             const TWalkPoint &last = WalkPoints[p.WalkPath[0]];
             const int16_t mx = static_cast<int16_t>((last.X + 440) / 2),
                           my = static_cast<int16_t>((last.Y + 60) / 2);
             // Replaces trap 0, which switch 0 still targets, with a box of 6 by 6 units around
             // that midpoint, small enough to touch just this part of the route.
             Trap(0, mx - 3, my - 3, mx + 3, my + 3, true);
             // The row would prove nothing if the leg being walked now also crossed the box. This
             // makes sure that only a search of the whole remaining route can find the trap.
             ASSERT_FALSE(SegmentHitsRect16(60, 60, static_cast<int16_t>(p.Waypoint[0]),
                                            static_cast<int16_t>(p.Waypoint[1]), mx - 3, my - 3, mx + 3,
                                            my + 3));
             (void)f;
         },
         0},
        {"already at a safety switch",
         [](AiChoices &, TPlayerRec &p) { p.AiState.AiGoal.Mode = AiModeSafetySwitch; }, None},
        {"fighting back", [](AiChoices &, TPlayerRec &p) { p.AiState.AiGoal.Mode = AiModeFightBack; }, None},
        {"evading", [](AiChoices &, TPlayerRec &p) { p.AiState.AiGoal.Mode = AiModeEvade; }, None},
        {"leaving a lane", [](AiChoices &, TPlayerRec &p) { p.AiState.AiGoal.Mode = AiModeLeaveLane; }, None},
        {"out", [](AiChoices &, TPlayerRec &p) { p.IsOut = 1; }, None},
        {"a human", [](AiChoices &, TPlayerRec &p) { p.IsComputer = 0; }, None},
    };
    // The order matters: the scene is rebuilt first, then changed, then asked. The player
    // reference comes from the rebuilt scene and is handed to the row's change.
    for (const Row &r : rows) {
        SCOPED_TRACE(r.What);
        TPlayerRec &p = SafetyScene();
        r.Change(*this, p);
        if (HasFatalFailure())
            return;
        int32_t s = None;
        // The call is the condition of the conditional expression, so it has finished before `s`
        // is read. When it returns false, whatever it wrote to `s` is ignored.
        EXPECT_EQ(AiChooseSafetySwitch(0, s) ? s : None, r.Chosen);
    }
    // The decision sets the goal and how long the switch is held.
    TPlayerRec &p = SafetyScene();
    // The timer is zeroed so that this decision is due at once. Afterwards it has been loaded
    // again, as the last two checks show.
    p.AiState.SafetySwitchTimer = 0;
    AiDecide(0);
    EXPECT_EQ(p.AiState.AiGoal.Mode, AiModeSafetySwitch);
    EXPECT_EQ(p.AiState.AiGoal.Target, 0);
    // The bounds are half open: the hold count lies in 15 to 29 and the timer in 50 to 59. Ranges
    // are checked because the exact values are not fixed.
    EXPECT_GE(p.AiState.AiUseCounter, 15);
    EXPECT_LT(p.AiState.AiUseCounter, 30);
    EXPECT_GE(p.AiState.SafetySwitchTimer, 50);
    EXPECT_LT(p.AiState.SafetySwitchTimer, 60);
}

// In the rocks, without a teleport in a trap: a switch of a launcher 100 units of it, state 0, whose lane
// (on the right of the wall) its own route does not cross.
void LaneSwitch(TPlayerRec &p) {
    // Works on top of `TrapScene`. Without the teleport the trap rule has nothing to act on, so a
    // switch chosen now can only come from the launcher rule. A row that wants another world,
    // clock or switch position must set it after this call, which would overwrite it otherwise.
    Teleports.clear();
    TeleportCount = 0;
    WorldNumber = 3;
    // An early point of the clock, inside the half in which launcher switches are considered. A
    // row below moves it to 750 to leave that half.
    p.AiCycle = 100;
    // Replaces the target list rather than adding to it, so the switch no longer fires trap 0. The
    // target and emitter 2 must agree in both index and kind 710.
    Switches[0].Targets = {TSwitchTarget{2, 710, 0, 0, 0}};
    Emitters[2].Kind = 710;
    // The lane is x 300 to 340 over the full height, 0 to 511. A route to the far right therefore
    // has to cross it, whichever way it goes round the wall.
    Emitters[2].FlameRect[0] = 300, Emitters[2].FlameRect[1] = 0;
    Emitters[2].FlameRect[2] = 340, Emitters[2].FlameRect[3] = 511;
    EmitterCount = 3;
}

// A computer player at (60, 60) whose teleport exit lies in a resting trap it can see: the switches that
// fire the trap, when a mana point stays reachable around it; the nearest, up to the first within 200.
TEST_F(AiChoices, TrapSwitchFiresATrapHoldingItsTeleportExit) {
    struct Row {
        const char *What;
        std::function<void(TPlayerRec &)> Change;
        int32_t Chosen;
    } rows[] = {
        {"a switch of the trap", [](TPlayerRec &) {}, 0},
        {"the trap running", [](TPlayerRec &) { Traps[0].Active = 1; }, None},
        {"another player's teleport", [](TPlayerRec &) { Teleports[0].Owner = 1; }, None},
        {"the exit out of view", [](TPlayerRec &p) { p.ViewOrigin[0] = 200; }, None},
        {"the exit beside the trap", [](TPlayerRec &) { Teleports[0].ExitX = 160; }, None},
        {"a switch of another kind of trap", [](TPlayerRec &) { Switches[0].Targets[0].Kind = 333; }, None},
        {"a switch the first one names",
         [](TPlayerRec &) {
             // Here the link runs forward: switch 0, out of reach, has a second target that names
             // switch 1. Switch 1 carries no target itself and is chosen because a switch of the
             // trap leads to it.
             Switches[0].ApproachPoint = {400, 400};
             Switches[0].Targets.push_back(TSwitchTarget{1, 50, 0, 0, 0});
             Switch(1, 150, 60);
         },
         1},
        {"the slave of a switch of the trap",
         [](TPlayerRec &) {
             // The link runs the other way in this row: the reachable switch points back through
             // `Master` to the one that fires the trap.
             Switches[0].ApproachPoint = {400, 400};
             Switch(1, 150, 60).Master = 0;
         },
         1},
        {"its own route crosses the trap",
         [](TPlayerRec &p) {
             // With `Moving` set, the way to `PathGoal` counts as the player's route. The line
             // from (60, 60) to (130, 300) passes y 220 at about x 107, inside the box, so firing
             // the trap would block its own walk.
             p.Moving = 1;
             p.PathGoal[0] = 130, p.PathGoal[1] = 300, p.PathGoal[2] = 0;
         },
         None},
        {"no mana point to go to after",
         [](TPlayerRec &) { PointsOfInterest.clear(), PointOfInterestCount = 0; }, None},
        {"a nearer switch later",
         [](TPlayerRec &) {
             // Switch 0 is 340 away, beyond 200, so the search goes on and finds switch 1 at 90.
             Switches[0].ApproachPoint = {60, 400};
             Switch(1, 150, 60, 11, 0);
         },
         1},
        {"the first within 200 ends the search",
         [](TPlayerRec &) {
             // Switch 0 is 90 away and ends the search at once, although switch 1 is only 40 away.
             // The result is thus the nearest switch only as long as no earlier one lies within
             // 200, and table order matters.
             Switches[0].ApproachPoint = {150, 60};
             Switch(1, 100, 60, 11, 0);
         },
         0},
        {"a later switch farther away",
         [](TPlayerRec &) {
             // Both are beyond 200, at 240 and 340, so both are compared and the shorter walk
             // wins.
             Switches[0].ApproachPoint = {60, 300};
             Switch(1, 60, 400, 11, 0);
         },
         0},
        {"a launcher's switch in the rocks", [](TPlayerRec &p) { LaneSwitch(p); }, 0},
        {"a launcher's switch outside the rocks",
         [](TPlayerRec &p) {
             // Only the world differs from the row before, so the launcher rule itself must depend
             // on it.
             LaneSwitch(p);
             WorldNumber = 0;
         },
         None},
        {"a launcher's switch in the clock's second half",
         [](TPlayerRec &p) {
             LaneSwitch(p);
             p.AiCycle = 750;
         },
         None},
        {"a launcher's switch already on",
         [](TPlayerRec &p) {
             // Launcher switches are pressed only from state 0; one in state 1 is passed over even
             // though it is close and its lane is clear.
             LaneSwitch(p);
             Switches[0].State = 1;
         },
         None},
        {"a launcher's switch 100 away",
         [](TPlayerRec &p) {
             // The distance is exactly 100 and the switch is refused, while the base scene's 90 is
             // accepted, so this limit excludes its end value.
             LaneSwitch(p);
             Switches[0].ApproachPoint = {160, 60};
         },
         None},
        {"a launcher whose lane its route crosses",
         [](TPlayerRec &p) {
             // The goal (440, 60) lies beyond the lane at x 300 to 340. As with the trap, a
             // launcher the player would have to walk past is left alone.
             LaneSwitch(p);
             p.Moving = 1;
             p.PathGoal[0] = 440, p.PathGoal[1] = 60, p.PathGoal[2] = 0;
         },
         None},
        {"the slave of a launcher's switch",
         [](TPlayerRec &p) {
             // The master is 340 away and fails on distance alone. Its slave is 90 away and is
             // measured from its own position, so it is chosen in the master's place.
             LaneSwitch(p);
             Switches[0].ApproachPoint = {60, 400};
             Switch(1, 150, 60).Master = 0;
         },
         1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.What);
        TPlayerRec &p = TrapScene();
        r.Change(p);
        int32_t s = None;
        EXPECT_EQ(AiChooseTrapSwitch(0, s) ? s : None, r.Chosen);
    }
    // The decision, unless the player is picking something up.
    for (int16_t mode : {AiModeIdle, AiModePickUp}) {
        // The scene is rebuilt for each mode, so the goal set by the first decision cannot
        // influence the second.
        TPlayerRec &p = TrapScene();
        p.AiState.AiGoal = Goal(mode);
        p.AiState.TrapSwitchTimer = 0;
        AiDecide(0);
        if (mode == AiModeIdle) {
            EXPECT_EQ(p.AiState.AiGoal.Mode, AiModeTrapSwitch);
            EXPECT_GE(p.AiState.AiUseCounter, 20);
            EXPECT_LT(p.AiState.AiUseCounter, 40);
        } else {
            // The same switch is available here, so keeping the goal shows that a pick-up in
            // progress is not interrupted for it.
            EXPECT_EQ(p.AiState.AiGoal.Mode, AiModePickUp);
        }
    }
}

// Player 0, a computer player at (60, 60), suspects player 1 at (150, 150), well inside its view.
TEST_F(AiChoices, KeyCarrierIsASuspectWellInView) {
    // The two players passed to `Change` are the chaser, index 0, and the suspect, index 1.
    // `Chosen` is the index of the player to chase.
    struct Row {
        const char *What;
        std::function<void(AiChoices &, TPlayerRec &, TPlayerRec &)> Change;
        int32_t Chosen;
    } rows[] = {
        {"a suspect in view", [](AiChoices &, TPlayerRec &, TPlayerRec &) {}, 1},
        {"nobody suspected",
         [](AiChoices &, TPlayerRec &p, TPlayerRec &) { p.AiState.AiSuspects[1].Suspect = 0; }, None},
        {"the suspect within 50 of the view's edge",
         [](AiChoices &, TPlayerRec &, TPlayerRec &o) { o.X = 400; }, None},
        {"the suspect out", [](AiChoices &, TPlayerRec &, TPlayerRec &o) { o.IsOut = 1; }, None},
        {"the chaser carries an item",
         [](AiChoices &, TPlayerRec &p, TPlayerRec &) {
             // The map item is set up before it is given, because the inventory refers to it by
             // index. Its type 5 differs from the gate key types that `GateKeys` uses.
             MapItems[1] = TMapItem{};
             MapItems[1].ItemType = 5;
             MapItemCount = 2;
             Give(p, {1});
         },
         None},
        {"the chaser needs nothing more",
         [](AiChoices &, TPlayerRec &, TPlayerRec &) {
             MapItems[0].DoorLinks = {TDoorLink{9, 0, 0, 0}};
         },
         None},
        {"the chaser invisible",
         [](AiChoices &, TPlayerRec &p, TPlayerRec &) {
             // Invisibility takes both settings together: the class and its special being active.
             p.HeroClass = AiHeroMagician;
             p.SpecialActive = 1;
         },
         None},
        {"the chaser out", [](AiChoices &, TPlayerRec &p, TPlayerRec &) { p.IsOut = 1; }, None},
        {"a nearer second suspect",
         [](AiChoices &f, TPlayerRec &p, TPlayerRec &) {
             // The third player added gets index 2, which is also its place in the chaser's
             // suspect list. It is hypot(40, 40), about 57, away against about 127 for player 1,
             // so the later entry wins.
             f.Add(100, 100, false);
             p.AiState.AiSuspects[2].Suspect = 1;
         },
         2},
        {"a farther second suspect",
         [](AiChoices &f, TPlayerRec &p, TPlayerRec &) {
             // At hypot(140, 190), about 236, the new suspect is farther than player 1 at 127, so
             // being later in the list does not help it.
             f.Add(200, 250, false);
             p.AiState.AiSuspects[2].Suspect = 1;
         },
         1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.What);
        Fresh();
        // The order of the two calls fixes the indices: the chaser is 0 and the suspect 1, as the
        // suspect list and the expected answers assume.
        TPlayerRec &p = Add(60, 60, true);
        TPlayerRec &o = Add(150, 150, false);
        p.AiState.AiSuspects[1].Suspect = 1;
        r.Change(*this, p, o);
        int32_t target = None;
        EXPECT_EQ(AiChooseKeyCarrier(0, target) ? target : None, r.Chosen);
    }
    // In the tutorial's combat lesson the opponent (player 1) goes for the hero, suspected or not, while
    // the hero is in play.
    struct Lesson {
        // The expected timer is 200 only while the hero is out; the other two rows expect 10000.
        uint8_t Net, HeroOut;
        int32_t Chosen;
        int16_t Timer;
    } lessons[] = {{0, 0, 0, 10000}, {0, 1, None, 200}, {1, 0, None, 10000}};
    for (const Lesson &l : lessons) {
        SCOPED_TRACE(testing::Message() << "net " << int(l.Net) << " hero out " << int(l.HeroOut));
        Fresh();
        // The hero is added first and so becomes player 0, which leaves index 1 for the opponent.
        // No suspicion is set, so a choice of 0 can only come from the lesson's own rule.
        Add(150, 150, false).IsOut = l.HeroOut;
        TPlayerRec &opponent = Add(60, 60, true);
        TutorialMode = 1;
        TutorialStep = 35;
        // In a net game the lesson's rule does not apply. The opponent then needs a suspect like
        // anyone else and, having none, chooses nobody.
        NetGame = l.Net;
        int32_t target = None;
        EXPECT_EQ(AiChooseKeyCarrier(1, target) ? target : None, l.Chosen);
        EXPECT_EQ(opponent.AiState.CarrierTimer, l.Timer);
    }
}

// The decision to chase: the difficulty's share of the clock, and not while heading for the exit or a
// switch, leaving a lane, or refilling on a mana point.
TEST_F(AiChoices, ChasingACarrierByDifficultyAndGoal) {
    // The clock rows sit on either side of each limit: easy chases at 199 but not at 200, medium
    // at 399 but not at 400, and hard still does at 450. The goal rows use hard at 0, where the
    // clock cannot be what stops the chase.
    struct Row {
        uint8_t Difficulty;
        uint16_t Cycle;
        int16_t Mode;
        bool OnPool, Chases;
    } rows[] = {
        {AiHard, 450, AiModeIdle, false, true},      {AiEasy, 199, AiModeIdle, false, true},
        {AiEasy, 200, AiModeIdle, false, false},     {AiEasy, 700, AiModeIdle, false, false},
        {AiMedium, 399, AiModeIdle, false, true},    {AiMedium, 400, AiModeIdle, false, false},
        {AiHard, 0, AiModeExit, false, false},       {AiHard, 0, AiModeSafetySwitch, false, false},
        {AiHard, 0, AiModeTrapSwitch, false, false}, {AiHard, 0, AiModeLeaveLane, false, false},
        {AiHard, 0, AiModeRefillMana, true, false},  {AiHard, 0, AiModeRefillMana, false, true},
        {AiHard, 0, AiModeContainer, false, true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << int(r.Difficulty) << " at " << r.Cycle << ", mode " << r.Mode
                                        << (r.OnPool ? " on the pool" : ""));
        Fresh();
        // The pool position matters for refilling only. In that mode the player keeps still while
        // it stands on the pool, but may chase while it is still on its way there.
        TPlayerRec &p = r.OnPool ? Add(440, 100, true, r.Difficulty) : Add(60, 60, true, r.Difficulty);
        // Placed relative to the player, about 85 units away, so that the suspect is equally close
        // in both starting positions.
        Add(p.X + 60, p.Y + 60, false);
        p.AiCycle = r.Cycle;
        p.AiState.AiGoal = Goal(r.Mode);
        p.AiState.AiSuspects[1].Suspect = 1;
        p.AiState.CarrierTimer = 0;
        AiDecide(0);
        // Compares only whether the mode is the chase. When it is not, another decision may have
        // set a different goal, and that is not judged here.
        EXPECT_EQ(p.AiState.AiGoal.Mode == AiModeChaseCarrier, r.Chases) << "mode " << p.AiState.AiGoal.Mode;
        if (r.Chases) {
            EXPECT_EQ(p.AiState.AiGoal.Target, 1);
            // The interrupted goal is saved, so that the player can return to it after the chase.
            EXPECT_EQ(p.AiState.AiSavedGoal.Mode, r.Mode);
        }
    }
}

// Item bags the player knows of or sees, then boosts it sees, each by the walk to it.
TEST_F(AiChoices, DropPointIsTheNearestKnownBagElseAVisibleBoost) {
    struct Spot {
        int32_t X, Y;
        bool Seen;    // a bag: news of it reached the player
        int16_t Fade; // a boost: how far it has faded in; 0 for a bag
    };
    // The limits apply to the length of the walk. A bag at (60, 460) is 400 away and fails a limit
    // of 300; a boost at (60, 260) is 200 away and fails 150. A bag at (150, 60), 90 away, ends
    // the search before one at (100, 60), 40 away, is looked at. A boost counts at a fade of 255
    // but not at 250.
    struct Row {
        const char *What;
        std::vector<Spot> Spots;
        int32_t MaxBag, MaxBoost;
        int32_t X, Y; // the choice, X -1 for none
        bool IsBag;
    } rows[] = {
        // clang-format off
        {"a bag it was told of, out of view", {{60, 460, true, 0}}, 10000, 5000, 60, 460, true},
        {"a bag nobody told of, out of view", {{60, 460, false, 0}}, 10000, 5000, -1, 0, false},
        {"a bag in view", {{150, 150, false, 0}}, 10000, 5000, 150, 150, true},
        {"a bag on the view's margin", {{60, 337, false, 0}}, 10000, 5000, 60, 337, true},
        {"a bag past the view's margin", {{60, 338, false, 0}}, 10000, 5000, -1, 0, false},
        {"a bag out of reach", {{400, 400, true, 0}}, 10000, 5000, -1, 0, false},
        {"the nearer of two bags", {{60, 300, true, 0}, {160, 60, true, 0}}, 10000, 5000, 160, 60, true},
        {"the first bag within 100", {{150, 60, true, 0}, {100, 60, true, 0}}, 10000, 5000, 150, 60, true},
        {"a bag farther than the limit", {{60, 460, true, 0}}, 300, 150, -1, 0, false},
        {"a boost in view", {{150, 60, false, 255}}, 10000, 5000, 150, 60, false},
        {"a boost still fading in", {{150, 60, false, 250}}, 10000, 5000, -1, 0, false},
        {"a boost out of view", {{60, 460, false, 255}}, 10000, 5000, -1, 0, false},
        {"a boost farther than the limit", {{60, 260, false, 255}}, 300, 150, -1, 0, false},
        {"the nearer of two boosts", {{60, 300, false, 255}, {160, 60, false, 255}}, 10000, 5000, 160, 60, false},
        {"a boost while the bag is too far", {{60, 460, true, 0}, {150, 60, false, 255}}, 300, 150, 150, 60, false},
        // clang-format on
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.What);
        Fresh();
        Add(60, 60, true);
        for (const Spot &s : r.Spots) {
            // `Fade` decides which kind of thing the spot becomes, so a boost that has not begun
            // to fade in cannot be written in this table.
            if (s.Fade == 0) {
                TItemBag b;
                b.X = s.X, b.Y = s.Y;
                b.SeenBy[0] = s.Seen ? 1 : 0;
                ItemBags.push_back(b);
            } else {
                // Boosts live in a table with a running count, so the slot is taken first and then
                // cleared of earlier contents. Bags are appended to a vector instead, and their
                // count is stored separately after the loop.
                TPickup &u = Pickups[PickupCount++];
                u = TPickup{};
                u.X = static_cast<uint16_t>(s.X), u.Y = static_cast<uint16_t>(s.Y), u.Fade = s.Fade;
            }
        }
        ItemBagCount = static_cast<uint16_t>(ItemBags.size());
        // The floor starts at an invalid -1, so the later check for 0 proves that the function
        // wrote it.
        int32_t x = -1, y = 0, floor = -1;
        bool isBag = false;
        // Forces the marker for no choice when the function returns false, whatever it may have
        // left in `x`. The other results are compared only when a choice is expected.
        if (!AiChooseDropPoint(0, x, y, floor, r.MaxBag, r.MaxBoost, isBag))
            x = -1;
        EXPECT_EQ(x, r.X);
        if (r.X >= 0) {
            EXPECT_EQ(y, r.Y);
            EXPECT_EQ(floor, 0);
            EXPECT_EQ(isBag, r.IsBag);
        }
    }
}

// A door whose key is an ordinary item (type 0) stands between the player and the exit: with the three
// gate keys, the player heads for that door while it carries its key, else for the exit it can afford.
TEST_F(AiChoices, DoorOrExitWithTheThreeGateKeys) {
    // `Carried` holds map item indices: 1 is the door's item and 2 to 4 are the gate keys. All
    // three keys are needed before either goal is considered, and the exit also needs mana: 12 is
    // enough, 10 is not.
    struct Row {
        const char *What;
        std::initializer_list<uint16_t> Carried;
        std::function<void(TPlayerRec &)> Change;
        int32_t Answer; // -1 nothing, 0 the door, 1 the exit
    } rows[] = {
        {"keys and the door's item", {1, 2, 3, 4}, [](TPlayerRec &) {}, 0},
        {"keys only", {2, 3, 4}, [](TPlayerRec &) {}, 1},
        {"the door's item without all keys", {1, 2, 3}, [](TPlayerRec &) {}, None},
        {"no gate key", {}, [](TPlayerRec &) {}, None},
        {"one side of the door out of reach",
         {1, 2, 3, 4},
         [](TPlayerRec &) {
             // One side within reach is enough, since the player can open the door from there.
             Doors[0].SideA = {400, 400};
         },
         0},
        {"both sides of the door out of reach",
         {1, 2, 3, 4},
         [](TPlayerRec &) {
             // The answer is nothing rather than the exit, although the row with the keys only
             // does choose that exit from the same place. Holding the item of such a door rules
             // the exit out even when the door cannot be reached.
             Doors[0].SideA = Doors[0].SideB = {400, 400};
         },
         None},
        {"a door whose key is no ordinary item",
         {1, 2, 3, 4},
         [](TPlayerRec &) { MapItems[1].ItemType = 5; },
         1},
        {"too little mana for the exit", {2, 3, 4}, [](TPlayerRec &p) { p.Mana = 10; }, None},
        {"just enough mana for the exit", {2, 3, 4}, [](TPlayerRec &p) { p.Mana = 12; }, 1},
        {"the exit out of reach",
         {2, 3, 4},
         [](TPlayerRec &) { ExitGate.TargetX = 400, ExitGate.TargetY = 400; },
         None},
        {"a known magnet on the way to the exit",
         {2, 3, 4},
         [](TPlayerRec &) { Magnet(440, 280, 30, true, true); },
         None},
        {"fighting back", {2, 3, 4}, [](TPlayerRec &p) { p.AiState.AiGoal.Mode = AiModeFightBack; }, None},
        {"leaving a lane", {2, 3, 4}, [](TPlayerRec &p) { p.AiState.AiGoal.Mode = AiModeLeaveLane; }, None},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.What);
        Fresh();
        GateKeys();
        MapItems[1] = TMapItem{};
        // Type 0 makes this the ordinary item the door rule looks for. The row that changes it to
        // 5 turns the same load of items into a choice of the exit.
        MapItems[1].ItemType = 0;
        Doors[0] = TDoor{};
        Doors[0].SideA = {220, 240};
        Doors[0].SideB = {290, 240};
        // Ties the door to map item 1, so carrying index 1 is what makes it a door the player can
        // open.
        Doors[0].KeyItem = 1;
        Doors[0].Locked = 1;
        DoorCount = 1;
        // The magnet row puts a magnet of radius 30 at (440, 280), 20 units from this point, so
        // the end of the walk lies in its pull.
        ExitGate.TargetX = 440;
        ExitGate.TargetY = 300;
        ExitGate.Floor = 0;
        TPlayerRec &p = Add(60, 60, true);
        // The items are given before the row's change, so `Change` has the last word on the player
        // and the world.
        Give(p, r.Carried);
        r.Change(p);
        bool isExit = false;
        const bool found = AiChooseDoorOrExit(0, isExit);
        EXPECT_EQ(found ? (isExit ? 1 : 0) : None, r.Answer);
    }
}

// A burning bomb within 60 units sends the player to a point 62 units from it that it can walk to
// straight.
TEST_F(AiChoices, DodgeFromBombFire) {
    // The limit of 60 is a true distance and includes its end: (42, 42) is about 59.4 away and
    // sets off a dodge, (43, 43) is about 60.8 away and does not. A fuse of 0 is a burning bomb;
    // at 12 it is not burning yet.
    struct Row {
        int32_t X, Y; // the player; the bomb lies Dx, Dy from it
        int32_t Dx, Dy;
        int16_t Fuse;
        int32_t Floor;
        int16_t Mode;
        bool Dodges;
    } rows[] = {
        {150, 300, 50, 0, 0, 0, AiModeIdle, true},
        {150, 300, 60, 0, 0, 0, AiModeIdle, true},
        {150, 300, 0, -60, 0, 0, AiModeExit, true},
        {150, 300, 42, 42, 0, 0, AiModeIdle, true},
        {150, 300, 43, 43, 0, 0, AiModeIdle, false},
        {150, 300, 61, 0, 0, 0, AiModeIdle, false},
        {150, 300, 20, 0, 12, 0, AiModeIdle, false},
        {150, 300, 20, 0, 0, 1, AiModeIdle, false},
        {150, 300, 20, 0, 0, 0, AiModeDodge, false},
        // Beside the wall: the points behind it can be walked to, round through the doorway, but not
        // straight.
        {200, 100, 30, 0, 0, 0, AiModeIdle, true},
    };
    for (const Row &r : rows)
        for (uint32_t seed = 1; seed <= 8; ++seed) {
            SCOPED_TRACE(testing::Message()
                         << r.Dx << "," << r.Dy << " from " << r.X << "," << r.Y << " fuse " << r.Fuse
                         << " floor " << r.Floor << " mode " << r.Mode << " seed " << seed);
            Fresh();
            // Set after the scene is rebuilt, so that the rebuild cannot change it. The point to
            // run to depends on chance, and eight seeds check the rules below for more than one
            // outcome.
            RandSeed = seed;
            TPlayerRec &p = Add(r.X, r.Y, true);
            p.AiState.AiGoal = Goal(r.Mode);
            TBomb b;
            b.X = r.X + r.Dx, b.Y = r.Y + r.Dy, b.Fuse = r.Fuse, b.Floor = r.Floor;
            Bombs.push_back(b);
            EXPECT_EQ(AiDodgeBomb(0), r.Dodges);
            if (!r.Dodges) {
                // A refusal must leave the player's walk alone: no path has been made and the goal
                // is still at its initial 0.
                EXPECT_EQ(p.AiState.PathCount, 0);
                EXPECT_EQ(p.PathGoal[0], 0);
                continue;
            }
            // The point lies on a circle of radius 62, just outside the 60 that triggers a dodge.
            // Whole-number coordinates can each be off by up to 1, which moves the point by at
            // most about 1.41, hence the tolerance of 1.5.
            EXPECT_NEAR(std::hypot(p.PathGoal[0] - b.X, p.PathGoal[1] - b.Y), 62, 1.5);
            EXPECT_TRUE(InWalkSpace(p.PathGoal[0], p.PathGoal[1], 0));
            // Being in the walk space is not enough: beside the wall, a point on the other side is
            // valid too but would need a long way round with the fire close by.
            EXPECT_FALSE(WalkLineBlocked(0, static_cast<int16_t>(r.X), static_cast<int16_t>(r.Y), 0,
                                         static_cast<int16_t>(p.PathGoal[0]),
                                         static_cast<int16_t>(p.PathGoal[1])));
            // `AiDodgeBomb` only starts the walk and leaves the goal's mode as it was. Changing
            // the mode and saving the old goal happens in `AiFollowPath`, checked below.
            EXPECT_EQ(p.AiState.AiGoal.Mode, r.Mode);
        }
    // Hurt on the way, the player dodges and then resumes its goal.
    Fresh();
    TPlayerRec &p = Add(150, 300, true);
    p.AiState.AiGoal = Goal(AiModeExit);
    // This flag is what makes following the path look for a bomb to dodge. The bomb is then placed
    // 20 units to the right of the player, well within the 60.
    p.AiState.HurtByWorld = 1;
    TBomb b;
    b.X = 170, b.Y = 300;
    Bombs.push_back(b);
    AiFollowPath(0);
    EXPECT_EQ(p.AiState.AiGoal.Mode, AiModeDodge);
    EXPECT_EQ(p.AiState.AiGoal.X, p.PathGoal[0]);
    EXPECT_EQ(p.AiState.AiGoal.Y, p.PathGoal[1]);
    EXPECT_EQ(p.AiState.AiSavedGoal.Mode, AiModeExit);
}

// A computer player in a launcher's lane with a flying object coming at it within 150 units steps out
// one unit beside the lane; one outside steps in only when nothing comes within 100.
TEST_F(AiChoices, LaunchersLanes) {
    // The lane is given as left, top, right, bottom, and kinds 710 to 713 throw up, down, left and
    // right. For the lane x 100 to 140 and a player at (120, 300), the escapes are (99, 300) and
    // (141, 300). An object 140 away counts and one 151 away does not; one that is up to 17 units
    // past the player still counts as coming.
    struct Row {
        const char *What;
        uint16_t Kind;
        int16_t Lane[4];
        int32_t X0, Y0, X1, Y1;   // the step
        int32_t ObjectX, ObjectY; // -1: none
        int16_t Mode;
        bool Allowed;
        // A row without an escape writes {-1}, which fills the second entry with 0; it is never
        // read, because the test stops at the first. Where only one side can be walked, both
        // entries name it.
        int32_t EscapeX[2], EscapeY[2]; // the escape point, one of two sides; -1 none
    } rows[] = {
        // clang-format off
        {"up, coming from below", 710, {100, 0, 140, 511}, 120, 300, 120, 299, 120, 400, AiModeIdle, true, {99, 141}, {300, 300}},
        {"up, above the player", 710, {100, 0, 140, 511}, 120, 300, 120, 299, 120, 200, AiModeIdle, true, {-1}, {-1}},
        {"up, just behind the cut", 710, {100, 0, 140, 511}, 120, 300, 120, 299, 120, 283, AiModeIdle, true, {99, 141}, {300, 300}},
        {"up, 140 away", 710, {100, 0, 140, 511}, 120, 300, 120, 299, 120, 440, AiModeIdle, true, {99, 141}, {300, 300}},
        {"up, farther than 150", 710, {100, 0, 140, 511}, 120, 300, 120, 299, 120, 451, AiModeIdle, true, {-1}, {-1}},
        {"down, coming from above", 711, {100, 0, 140, 511}, 120, 300, 120, 301, 120, 200, AiModeIdle, true, {99, 141}, {300, 300}},
        {"down, just behind the cut", 711, {100, 0, 140, 511}, 120, 300, 120, 301, 120, 317, AiModeIdle, true, {99, 141}, {300, 300}},
        {"down, below the player", 711, {100, 0, 140, 511}, 120, 300, 120, 301, 120, 400, AiModeIdle, true, {-1}, {-1}},
        {"left, coming from the right", 712, {0, 100, 230, 140}, 100, 120, 99, 120, 200, 120, AiModeIdle, true, {100, 100}, {99, 141}},
        {"left, on the left", 712, {0, 100, 230, 140}, 100, 120, 99, 120, 20, 120, AiModeIdle, true, {-1}, {-1}},
        {"right, coming from the left", 713, {0, 100, 230, 140}, 100, 120, 101, 120, 20, 120, AiModeIdle, true, {100, 100}, {99, 141}},
        {"right, on the right", 713, {0, 100, 230, 140}, 100, 120, 101, 120, 200, 120, AiModeIdle, true, {-1}, {-1}},
        {"only one side in the walk space", 710, {0, 0, 40, 511}, 20, 300, 20, 299, 20, 400, AiModeIdle, true, {41, 41}, {300, 300}},
        {"no side in the walk space", 710, {0, 0, 511, 511}, 20, 300, 20, 299, 20, 400, AiModeIdle, true, {-1}, {-1}},
        {"already leaving a lane", 710, {100, 0, 140, 511}, 120, 300, 120, 299, 120, 400, AiModeLeaveLane, true, {-1}, {-1}},
        {"nothing flying", 710, {100, 0, 140, 511}, 120, 300, 120, 299, -1, -1, AiModeIdle, true, {-1}, {-1}},
        {"stepping in, an object within 100", 710, {100, 0, 140, 511}, 90, 300, 101, 300, 120, 390, AiModeIdle, false, {-1}, {-1}},
        {"stepping in, an object farther", 710, {100, 0, 140, 511}, 90, 300, 101, 300, 120, 410, AiModeIdle, true, {-1}, {-1}},
        {"stepping beside the lane", 710, {100, 0, 140, 511}, 90, 300, 91, 300, 120, 390, AiModeIdle, true, {-1}, {-1}},
        // clang-format on
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.What);
        Fresh();
        TPlayerRec &p = Add(r.X0, r.Y0, true);
        // The 7, 7 are marker coordinates. Finding them still in the goal shows that it was not
        // touched, even where its mode would look the same.
        p.AiState.AiGoal = Goal(r.Mode, 0, 7, 7);
        // The emitter sits at index 1, so that an object launched from index 0 can stand for
        // another launcher's.
        TEmitter &e = Emitters[1];
        e.Kind = r.Kind;
        std::copy(r.Lane, r.Lane + 4, e.FlameRect);
        EmitterCount = 2;
        // Another launcher's object on the player's point comes down no lane of this one.
        LaunchFlyingObject(static_cast<int16_t>(r.X0), static_cast<int16_t>(r.Y0), r.Kind, 0);
        if (r.ObjectX >= 0)
            LaunchFlyingObject(static_cast<int16_t>(r.ObjectX), static_cast<int16_t>(r.ObjectY), r.Kind, 1);
        // Entering the escape does not refuse the step: `Allowed` is false only when a player
        // outside the lane would step into it with an object close by, at 90 units along the lane
        // here but not at 110.
        EXPECT_EQ(AiLaneCheck(0, r.X0, r.Y0, r.X1, r.Y1), r.Allowed);
        const TAiGoal &g = p.AiState.AiGoal;
        if (r.EscapeX[0] < 0) {
            EXPECT_EQ(g.Mode, r.Mode);
            EXPECT_EQ(g.X, 7);
            EXPECT_EQ(p.AiState.AiSavedGoal.Mode, AiModeIdle);
            continue;
        }
        EXPECT_EQ(g.Mode, AiModeLeaveLane);
        EXPECT_EQ(p.AiState.AiSavedGoal.Mode, r.Mode);
        // Either side of the lane is a right answer, so the test accepts both but requires x and y
        // to come from the same pair.
        const bool first = g.X == r.EscapeX[0] && g.Y == r.EscapeY[0];
        const bool second = g.X == r.EscapeX[1] && g.Y == r.EscapeY[1];
        EXPECT_TRUE(first || second) << g.X << "," << g.Y;
        // Setting the goal is not enough; the walk to the escape point must have been started as
        // well.
        EXPECT_EQ(p.PathGoal[0], g.X);
    }
    // The step check asks the lanes in the rocks only, and a lane's refusal is no refused step of the
    // kind the decisions react to; an object that has burst comes no more.
    Emitters[1].Kind = 710;
    Emitters[1].FlameRect[0] = 100, Emitters[1].FlameRect[1] = 0;
    Emitters[1].FlameRect[2] = 140, Emitters[1].FlameRect[3] = 511;
    // Continues in the scene of the last row instead of rebuilding it, so the emitter count of 2
    // and player 0 are still in place.
    TPlayerRec &p = PlayerRecords[0];
    p.X = 90, p.Y = 300;
    p.AiState.AiGoal = Goal(AiModeIdle);
    // Drops the last row's objects. The one launched next is then alone in the list, which the
    // access through the list's head below relies on.
    FreeFlyingObjects();
    LaunchFlyingObject(120, 390, 710, 1);
    WorldNumber = 0;
    // The step from x 90 to x 101 enters the lane with an object 90 units along it, the very step
    // refused in the rocks. Here it passes because the world is another one.
    EXPECT_TRUE(AiStepAllowed(0, 90, 300, 0, 101, 300, 0));
    WorldNumber = 3;
    EXPECT_FALSE(AiStepAllowed(0, 90, 300, 0, 101, 300, 0));
    EXPECT_FALSE(p.AiState.StepRefused);
    // Marks the only object in the list as burst; the step, the lane and the world are the same as
    // in the refusal before.
    FlyingObjects->Exploded = 1;
    EXPECT_TRUE(AiStepAllowed(0, 90, 300, 0, 101, 300, 0));
}

// Walks that keep clear of the magnets the player knows of; a walk that starts in an armed magnet's
// pull is taken whatever lies on it.
TEST_F(AiChoices, SafeWalksAvoidKnownMagnets) {
    // The line from (60, 60) to (150, 300) has its midpoint at (105, 180), where the magnets on
    // the way stand. A magnet at (70, 70) is about 14 from the start, so with radius 65 it holds
    // the player from the outset: armed, it excuses the walk, unarmed, it blocks it.
    struct Row {
        const char *What;
        int32_t ToX, ToY;
        std::function<void()> Magnets;
        bool Safe;
    } rows[] = {
        {"no magnet", 150, 300, [] {}, true},
        {"a known magnet on the way", 150, 300, [] { Magnet(105, 180, 65, true, true); }, false},
        {"a known magnet not yet armed", 150, 300, [] { Magnet(105, 180, 65, false, true); }, false},
        {"an unknown magnet on the way", 150, 300, [] { Magnet(105, 180, 65, true, false); }, true},
        {"an unknown magnet on the way, a known one elsewhere", 150, 300,
         [] {
             // The known magnet elsewhere makes sure that knowing of one magnet does not make the
             // walk avoid another that the player has no news of.
             Magnet(105, 180, 65, true, false);
             Magnet(440, 400, 30, true, true);
         },
         true},
        {"a known magnet beside the way", 150, 300, [] { Magnet(200, 60, 60, true, true); }, true},
        {"a known magnet on another floor", 150, 300, [] { Magnet(105, 180, 65, true, true, 1); }, true},
        {"starting in an armed magnet's pull", 150, 300, [] { Magnet(70, 70, 65, true, true); }, true},
        {"starting beside a magnet still unarmed", 150, 300, [] { Magnet(70, 70, 65, false, true); }, false},
        {"no walk", 400, 400, [] {}, false},
        {"a known magnet at the end of a long route", 440, 60, [] { Magnet(440, 80, 30, true, true); },
         false},
        {"a known magnet beside a long route", 440, 60, [] { Magnet(440, 140, 30, true, true); }, true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.What);
        Fresh();
        Add(60, 60, true);
        r.Magnets();
        float length = -1;
        // Three functions answer the same question: one also measures the walk, one gives only the
        // answer and one returns the route as well. They have to agree, or a choice made with one
        // could not be walked with another.
        EXPECT_EQ(SafePathLength(60, 60, 0, r.ToX, r.ToY, 0, 0, length), r.Safe);
        EXPECT_EQ(SafePathExists(60, 60, 0, r.ToX, r.ToY, 0, 0), r.Safe);
        std::vector<uint16_t> nodes;
        int16_t count = 0;
        float found = -1;
        EXPECT_EQ(FindSafePath(60, 60, 0, r.ToX, r.ToY, 0, 0, nodes, count, found), r.Safe);
        // Length and route are checked only for walks that were found.
        if (!r.Safe)
            continue;
        EXPECT_FLOAT_EQ(found, length);
        if (r.ToX == 150) {
            // hypot(90, 240) is about 256.3. A straight walk needs no walk points in between, so
            // the count is 0.
            EXPECT_NEAR(length, std::hypot(90, 240), 0.5) << "in sight: a straight walk";
            EXPECT_EQ(count, 0);
        } else {
            EXPECT_GT(count, 0) << "round the wall";
            // Only the first `count` entries of the vector belong to the route, and the vector may
            // be longer.
            EXPECT_GE(nodes.size(), static_cast<size_t>(count));
            // 380 is the straight distance from x 60 to x 440, so a greater length shows that the
            // route really goes round the wall.
            EXPECT_GT(length, 380);
        }
    }
}

} // namespace

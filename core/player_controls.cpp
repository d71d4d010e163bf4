/*
 * Turns raw input into what each human player intends in a tick. DoPlayerActions copies the mouse,
 * key and stick state into the local players' control blocks, then works through the human
 * players' blocks one by one. A mouse player goes through UpdateMousePointer and MouseActions, any
 * other through KeyboardActions; both ways end in a waypoint or in WalkToUse, which plans the way
 * to a container or switch. What must last from tick to tick is kept in the player record, where a
 * press means a control that is down now but whose held flag is still clear.
 */
#include "core/player_controls.h"

#include <algorithm>
#include <cmath>

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/joystick.h"
#include "core/players.h"
#include "core/pointer_spaces.h"
#include "core/tutorial.h"
#include "core/use_targets.h"
#include "core/window_layout.h"
#include "creatures/walk_data.h"
#include "creatures/walk_paths.h"
#include "data/map_data.h"
#include "net/network.h"
#include "world/floors.h"

namespace {

constexpr double Pi = 3.14159265358979323846;
// A keyboard player walks towards a point this far ahead.
constexpr double WalkAhead = 150.0;
constexpr int32_t SlotScrollStep = 15;

bool IsWheelCode(uint16_t code) {
    return code == KeyWheelDown || code == KeyWheelUp;
}

// The path was stored in the player: walk its first point, or straight to the end when it is empty.
void StartPathWalk(TPlayerRec &p) {
    // The path is stored backwards, its last entry being the first point to reach: with 4 points
    // PathEntry starts at 3. An empty path gives -1 and leads straight to WalkToUseEnd, so that
    // field must be set before this call.
    p.PathEntry = static_cast<int16_t>(static_cast<int32_t>(p.WalkPath.size()) - 1);
    const int32_t entry = p.PathEntry;
    if (entry >= 0 && p.WalkPath[static_cast<size_t>(entry)] < WalkPointsInMap()) {
        const TWalkPoint &w = WalkPoints[p.WalkPath[static_cast<size_t>(entry)]];
        p.Waypoint[0] = w.X;
        p.Waypoint[1] = w.Y;
    } else {
        p.Waypoint[0] = p.WalkToUseEnd[0];
        p.Waypoint[1] = p.WalkToUseEnd[1];
    }
}

// Starts the walk to a container (kind 1) or switch (kind 2); false when no path leads there.
bool WalkToUse(TPlayerRec &p, uint16_t kind, int32_t index) {
    // WalkingToUse is set only on success. Both callers come here with it at 0, so after a failure
    // the player is not walking to anything. Any kind but 1 and 2 fails.
    if (kind == 1) {
        if (index < 0 || index >= ContainersInMap())
            return false;
        int32_t approach = 0;
        if (!FindContainerApproach(p.Index, index, approach))
            return false;
        const TContainer &c = Containers[index];
        p.UseSpot[0] = c.UsePoint.X;
        p.UseSpot[1] = c.UsePoint.Y;
        // PathGoal is unsigned; the cast back restores a negative coordinate, so -5 stored as
        // 65531 becomes -5 again.
        p.WalkToUseEnd[0] = static_cast<int16_t>(p.PathGoal[0]);
        p.WalkToUseEnd[1] = static_cast<int16_t>(p.PathGoal[1]);
    } else if (kind == 2) {
        if (index < 0 || index >= SwitchesInMap())
            return false;
        const TSwitch &s = Switches[index];
        int16_t count = 0;
        float length = 0;
        if (!FindWalkPath(p.X, p.Y, p.Floor, s.ApproachPoint.X, s.ApproachPoint.Y,
                          static_cast<uint8_t>(s.Floor), p.WalkPath, count, length))
            return false;
        // The list ends in the path search's start mark; the walk needs the points before it.
        p.WalkPath.resize(
            static_cast<size_t>(std::clamp<int32_t>(count, 0, static_cast<int32_t>(p.WalkPath.size()))));
        p.PathLength = length;
        p.UseSpot[0] = s.UsePoint.X;
        p.UseSpot[1] = s.UsePoint.Y;
        p.WalkToUseEnd[0] = s.ApproachPoint.X;
        p.WalkToUseEnd[1] = s.ApproachPoint.Y;
        p.PathGoal[0] = static_cast<uint16_t>(s.ApproachPoint.X);
        p.PathGoal[1] = static_cast<uint16_t>(s.ApproachPoint.Y);
        p.PathGoal[2] = p.Floor;
    } else {
        return false;
    }
    p.PendingUseIndex = static_cast<uint16_t>(index);
    p.PendingUseKind = kind;
    p.WalkingToUse = 1;
    StartPathWalk(p);
    return true;
}

// -1, +1 or 0 for the slot choice at a container by the direction held: up and left go back, right
// and down forward.
int32_t SlotScrollSign(int32_t direction) {
    // Of the eight key directions 0 gives -1, 45 to 180 give 1, and 225 to 315 give -1. Right with
    // up therefore goes forward, and left with down goes back.
    if (direction < 45)
        return -1;
    if (direction < 225)
        return 1;
    if (direction < 496)
        return -1;
    return 0;
}

// The empty inventory is handled apart because std::clamp with an upper bound of -1 below its
// lower bound of 0 is undefined.
void ClampSelectedSlot(TPlayerRec &p) {
    p.SelectedSlot = static_cast<int16_t>(
        p.InventoryCount == 0 ? 0 : std::clamp<int32_t>(p.SelectedSlot, 0, p.InventoryCount - 1));
}

void ChooseSlotAtContainer(TPlayerRec &p) {
    ClampSelectedSlot(p);
    if (p.FightPress && p.InventoryCount >= 1)
        PutItemInContainer(p.Index, p.SelectedSlot);
    int32_t scroll = p.SlotScroll;
    const int32_t sign = SlotScrollSign(p.MoveDirection);
    // A new push sets the counter to a whole step, so one tap moves one slot whatever the tick
    // length. A held push adds FrameTicks: at 4 a tick the counter goes 4, 8, 12, 16, and the
    // fourth call moves one slot and keeps 1. Letting go drops the remainder.
    if (p.MoveSpeed > 0 && p.PrevMoveSpeed > 0)
        scroll = sign == 0 ? 0 : scroll + sign * FrameTicks;
    else if (p.MoveSpeed > 0)
        scroll = sign * SlotScrollStep;
    else
        scroll = 0;
    int32_t slot = p.SelectedSlot;
    for (; scroll >= SlotScrollStep; scroll -= SlotScrollStep)
        ++slot;
    for (; scroll <= -SlotScrollStep; scroll += SlotScrollStep)
        --slot;
    p.SlotScroll = static_cast<int16_t>(scroll);
    p.SelectedSlot = static_cast<int16_t>(std::clamp(slot, -32768, 32767));
    ClampSelectedSlot(p);
}

void KeyboardActions(TPlayerRec &p) {
    // The switch key toggles: a second press ends the use or the walk to it. PlayerActions sets
    // SwitchPress and FightPress after this call, so the edges read here are those of the tick
    // before.
    if (p.SwitchPress && !p.IsComputer && p.UseTarget != NoPlayer16) {
        if (p.UsingContainer || p.WalkingToUse) {
            p.UsingContainer = 0;
            p.WalkingToUse = 0;
        } else {
            WalkToUse(p, p.UseTargetIsContainer ? 1 : 2, p.UseTarget);
        }
    }
    if (p.UsingContainer)
        ChooseSlotAtContainer(p);
    // Going on would overwrite the waypoint that WalkToUse has set.
    if (p.WalkingToUse || p.UsingContainer)
        return;
    if (p.MoveSpeed > 0) {
        p.FacingAngle = static_cast<float>(p.MoveDirection);
        p.LastMoveDirection = static_cast<uint16_t>(p.MoveDirection);
    }
    while (p.FacingAngle < 0.0f)
        p.FacingAngle += 360.0f;
    while (p.FacingAngle > 360.0f)
        p.FacingAngle -= 360.0f;
    // 0 degrees is up and Y grows downwards, so a quarter turn is taken off first: 90 gives the
    // vector (1, 0) and a point at X + 150, while 0 gives (0, -1) and Y - 150.
    const double rad = (p.FacingAngle - 90.0) * Pi / 180.0;
    p.FacingVector[0] = static_cast<float>(std::cos(rad));
    p.FacingVector[1] = static_cast<float>(std::sin(rad));
    const int32_t aheadX = p.X + static_cast<int32_t>(WalkAhead * p.FacingVector[0]);
    const int32_t aheadY = p.Y + static_cast<int32_t>(WalkAhead * p.FacingVector[1]);
    p.PointerMap[0] = static_cast<int16_t>(aheadX);
    p.PointerMap[1] = static_cast<int16_t>(aheadY);
    p.Waypoint[0] = p.MoveSpeed > 0 ? aheadX : p.X;
    p.Waypoint[1] = p.MoveSpeed > 0 ? aheadY : p.Y;
}

void MouseActions(TPlayerRec &p) {
    if (p.LeftPress || (p.LeftHeld && p.ActiveUseKind == 0)) {
        if (p.UsingContainer) {
            const bool sameTarget =
                p.PointerTargetKind == p.ActiveUseKind && p.PointerTarget == p.ActiveUseIndex;
            if (p.ActiveUseKind == 1) {
                // A click counts first as one on an inventory slot, then as another use of the
                // same container. Only a click on neither ends the use, and the code below may
                // then start a walk to the new target in the same call.
                const int32_t slot = InventorySlotAtPointer(p.Index);
                if (slot >= 0)
                    PutItemInContainer(p.Index, slot);
                else if (sameTarget)
                    StartUse(p.Index, p.ActiveUseIndex, 1, GameTime, true);
                else
                    p.UsingContainer = 0;
            } else if (p.ActiveUseKind == 2) {
                if (sameTarget)
                    StartUse(p.Index, p.ActiveUseIndex, 2, GameTime, true);
                else
                    p.UsingContainer = 0;
            }
        }
    }
    // True when the click went to the target already in use. Without this test the same press
    // would also start a new walk to it.
    const bool pendingInUse =
        p.UsingContainer && p.PendingUseKind == p.ActiveUseKind && p.PendingUseIndex == p.ActiveUseIndex;
    if (!pendingInUse && p.LeftPress) {
        // Cleared first because WalkToUse sets it only on success; a press on open ground can then
        // fall through to plain walking.
        p.WalkingToUse = 0;
        p.PendingUseIndex = p.PointerTarget;
        p.PendingUseKind = p.PointerTargetKind;
        WalkToUse(p, p.PointerTargetKind, p.PointerTarget);
    }
    if (p.WalkingToUse || p.UsingContainer)
        return;
    if (!p.LeftHeld) {
        p.Waypoint[0] = p.X;
        p.Waypoint[1] = p.Y;
        return;
    }
    int32_t tx = p.PointerMap[0], ty = p.PointerMap[1];
    if (MapHasHeights)
        ScreenToMapY(p.Floor, tx, ty);
    const double fromPlayer = std::hypot(static_cast<double>(tx - p.X), static_cast<double>(ty - p.Y));
    const double fromWaypoint =
        std::hypot(static_cast<double>(tx - p.Waypoint[0]), static_cast<double>(ty - p.Waypoint[1]));
    // Small pointer movements are ignored: within 40 of the player or 20 of the present waypoint
    // nothing changes. With the waypoint at (200, 100), a pointer at (212, 109) is 15 away and
    // keeps it.
    if (fromPlayer > 40 && fromWaypoint > 20) {
        p.Waypoint[0] = tx;
        p.Waypoint[1] = ty;
        p.PathGoal[0] = static_cast<uint16_t>(tx);
        p.PathGoal[1] = static_cast<uint16_t>(ty);
        p.PathGoal[2] = p.Floor;
    }
}

void ZoomDefaultKey(TPlayerRec &p) {
    const uint8_t key = p.CtrlKeys[CtrlZoomDef];
    if (!p.ZoomDefHeld && key) {
        // During an animation its target counts, so a second press turns back at once. The limits
        // lie just beside the targets to absorb rounding: 0 goes to 0.5 and 0.5 to 0, or with
        // CreateFlagA -0.3 goes to 0.2 and 0.2 to -0.3.
        const float zoom = p.ZoomAnimating ? p.ZoomTarget : p.ZoomFraction;
        if (p.CreateFlagA)
            p.ZoomTarget = zoom > -0.299f ? -0.3f : 0.2f;
        else
            p.ZoomTarget = zoom > 0.001f ? 0.0f : 0.5f;
        p.ZoomAnimating = 1;
        p.ZoomFrom = p.ZoomFraction;
        p.ZoomTime = 0;
    }
    if (p.ZoomInHeld || p.ZoomOutHeld)
        p.ZoomAnimating = 0;
    p.ZoomDefHeld = key;
}

// The pointer is updated before MouseActions, which reads its edges, and the old speed is saved
// before it is overwritten, since the slot choice tells a new push from a held one by comparing
// the two.
void PlayerActions(TPlayerRec &p) {
    FindUseTarget(p);
    if (p.MouseControl)
        UpdateMousePointer(p.Index);
    const uint8_t *k = p.CtrlKeys;
    p.UpHeld = k[CtrlUp];
    p.DownPress = k[CtrlDown] && !p.DownHeld;
    p.DownHeld = k[CtrlDown];
    p.LeftKeyHeld = k[CtrlLeft];
    p.RightKeyHeld = k[CtrlRight];
    p.PrevMoveDirection = p.MoveDirection;
    p.PrevMoveSpeed = p.MoveSpeed;
    p.MoveDirection = p.CtrlDirection;
    p.MoveSpeed = p.CtrlSpeed;
    if (p.MouseControl)
        MouseActions(p);
    else
        KeyboardActions(p);
    for (int s = 0; s < 6; ++s) {
        // The edge is taken before the held flag is overwritten; the other way round no press
        // would ever be seen.
        p.SlotPressed[s] = k[CtrlT1 + s] && !p.SlotHeld[s];
        p.SlotHeld[s] = k[CtrlT1 + s];
    }
    p.ZoomInHeld = k[CtrlZoomIn];
    p.ZoomOutHeld = k[CtrlZoomOut];
    p.WheelZoomIn = k[CtrlWheelZoomIn];
    p.WheelZoomOut = k[CtrlWheelZoomOut];
    ZoomDefaultKey(p);
    p.SpecialPress = k[CtrlSpecial] && !p.SpecialHeld;
    p.FightPress = k[CtrlFight] && !p.FightHeld;
    p.SwitchPress = k[CtrlSwitch] && !p.SwitchHeld;
    p.SpecialHeld = k[CtrlSpecial];
    p.FightHeld = k[CtrlFight];
    p.SwitchHeld = k[CtrlSwitch];
}

bool SecondLocalPlayer() {
    return NetGame && SplitScreen && LocalPlayer2 >= 0;
}

void UpdateLookUpLevel(int32_t player) {
    TPlayerRec *p = PlayerRecordAt(player);
    if (p == nullptr)
        return;
    // Clamped as a signed number before it is narrowed: level 3 less 5 ticks gives 0, not a
    // wrapped 65534.
    const int32_t delta = p->CtrlKeys[CtrlLookUp] ? FrameTicks : -FrameTicks;
    p->LookUpLevel = static_cast<uint16_t>(std::clamp<int32_t>(p->LookUpLevel + delta, 0, LookUpMax));
}

} // namespace

void KeyDirection(const TPlayerRec &p, int32_t &Direction, int32_t &Speed) {
    SetErrSite(1620);
    const bool up = p.CtrlKeys[CtrlUp], down = p.CtrlKeys[CtrlDown];
    const bool left = p.CtrlKeys[CtrlLeft], right = p.CtrlKeys[CtrlRight];
    // When no rule matches, as with no key or with left and right alone, Speed stays 0 and
    // Direction keeps the caller's value. Left, right and up together match 315 and then 45, so 45
    // stands.
    Speed = 0;
    // Later matches override earlier ones.
    const struct {
        bool match;
        int32_t direction;
    } rules[] = {{left && !up && !down, 270}, {right && !up && !down, 90},
                 {up && !left && !right, 0},  {down && !left && !right, 180},
                 {left && up, 315},           {left && down, 225},
                 {right && up, 45},           {right && down, 135}};
    for (const auto &r : rules)
        if (r.match) {
            Direction = r.direction;
            Speed = FullSpeed;
        }
}

void ReadPlayerControls(int32_t Player) {
    SetErrSite(1621);
    TPlayerRec *pp = PlayerRecordAt(Player);
    if (pp == nullptr || (InTutorial() && TutorialWaiting))
        return;
    TPlayerRec &p = *pp;
    p.CtrlMouse[0] = MouseState.X;
    p.CtrlMouse[1] = MouseState.Y;
    // A click that began and ended since the last tick is held for this one.
    p.CtrlButtons[0] = MouseState.Left || MouseState.LeftPressed;
    p.CtrlButtons[1] = MouseState.Right || MouseState.RightPressed;
    // Must run before KeyDirection, which reads the direction keys from these bytes.
    for (int i = CtrlUp; i < CtrlZoomIn; ++i)
        p.CtrlKeys[i] = KeyDownTable[p.KeyBindings[i]];
    if (p.JoystickControl)
        JoystickDevice.Joystick.JoyGetDirection(p.CtrlDirection, p.CtrlSpeed);
    else
        KeyDirection(p, p.CtrlDirection, p.CtrlSpeed);
    // A zoom binding on the wheel fills the wheel byte instead of the key byte.
    for (int i : {CtrlZoomIn, CtrlZoomOut}) {
        const uint16_t code = p.KeyBindings[i];
        const int slot = IsWheelCode(code) ? (i == CtrlZoomIn ? CtrlWheelZoomIn : CtrlWheelZoomOut) : i;
        p.CtrlKeys[slot] = KeyDownTable[code];
    }
    p.CtrlKeys[CtrlZoomDef] = KeyDownTable[p.KeyBindings[CtrlZoomDef]];
    p.CtrlKeys[CtrlPause] = 0;
}

void DoPlayerActions(uint16_t Which) {
    SetErrSite(1622);
    const bool all = Which == AllPlayers;
    if (all) {
        ReadPlayerControls(LocalPlayer1);
        if (SecondLocalPlayer())
            ReadPlayerControls(LocalPlayer2);
    }
    HandlePhraseKeys();
    const int count = PlayersInGame();
    for (int i = 0; i < count; ++i) {
        TPlayerRec &p = PlayerRecords[i];
        if (p.IsComputer || (!all && IsLocalPlayer(i)))
            continue;
        PlayerActions(p);
    }
}

void UpdateMousePointer(int32_t Player) {
    SetErrSite(1623);
    TPlayerRec *pp = PlayerRecordAt(Player);
    if (pp == nullptr)
        return;
    if (InTutorial() && TutorialWaiting) {
        ClearActionEdges(Player);
        return;
    }
    TPlayerRec &p = *pp;
    int32_t x = p.CtrlMouse[0], y = p.CtrlMouse[1];
    if (p.RemoteControlled && p.CreateFlagA) {
        x -= 180; // the split screen's side bar
    } else if (IsLocalPlayer(Player) && NetGame && SplitScreen) {
        WindowToSplit(x, y);
        x -= 180;
    }
    p.PointerView[0] = static_cast<int16_t>(x);
    p.PointerView[1] = static_cast<int16_t>(y);
    // At a ZoomFraction of 0.5 a pointer 200 across the view lies 100 map units from ViewOrigin.
    const float scale = 1.0f - p.ZoomFraction;
    p.PointerMap[0] = static_cast<int16_t>(p.ViewOrigin[0] + static_cast<int32_t>(scale * x));
    p.PointerMap[1] = static_cast<int16_t>(p.ViewOrigin[1] + static_cast<int32_t>(scale * y));
    p.LeftPress = p.CtrlButtons[0] && !p.LeftHeld;
    p.RightPress = p.CtrlButtons[1] && !p.RightHeld;
    p.LeftHeld = p.CtrlButtons[0];
    p.RightHeld = p.CtrlButtons[1];
    UpdatePointerTarget(static_cast<uint16_t>(Player));
    // The lock lasts until the button is up. The branch that sets it leaves LeftHeld at 0, so on
    // the next tick a button still down looks like a new press; the lock wipes that press out, and
    // one click does not use the target again every tick.
    if (!p.CtrlButtons[0])
        p.ClickLock = 0;
    if (p.ClickLock) {
        p.LeftHeld = 0;
        p.LeftPress = 0;
    }
    // A press on the target the player stands at uses it and does not walk.
    if (p.PointerTargetKind != 0 && p.InSwitchArea && p.LeftPress) {
        p.ClickLock = 1;
        p.LeftHeld = 0;
    }
}

void UpdateLookUpLevelP1() {
    SetErrSite(1624);
    UpdateLookUpLevel(LocalPlayer1);
}

void UpdateLookUpLevelP2() {
    SetErrSite(1625);
    if (NetGame && SplitScreen)
        UpdateLookUpLevel(LocalPlayer2);
}

// Wipes what was derived from the input, not the control block itself, which ClearPlayerControls
// deals with.
void ClearActionEdges(int32_t Player) {
    SetErrSite(1626);
    TPlayerRec *pp = PlayerRecordAt(Player);
    if (pp == nullptr)
        return;
    TPlayerRec &p = *pp;
    if (p.MouseControl)
        p.LeftHeld = p.RightHeld = p.LeftPress = p.RightPress = 0;
    p.UpHeld = p.DownHeld = p.DownPress = p.LeftKeyHeld = p.RightKeyHeld = 0;
    p.SpecialHeld = p.SpecialPress = 0;
    p.FightPress = p.SwitchHeld = p.SwitchPress = 0;
}

// CtrlDirection is left alone: at speed 0 KeyboardActions neither turns the player nor scrolls by
// it.
void ClearPlayerControls(int32_t Player) {
    SetErrSite(1627);
    TPlayerRec *pp = PlayerRecordAt(Player);
    if (pp == nullptr)
        return;
    TPlayerRec &p = *pp;
    p.CtrlButtons[0] = p.CtrlButtons[1] = 0;
    for (int i = CtrlUp; i <= CtrlSwitch; ++i)
        p.CtrlKeys[i] = 0;
    p.CtrlSpeed = 0;
}

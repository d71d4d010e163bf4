/*
 * Finds what each hero can use, carries the use out, moves items between containers and
 * inventories, and ends the level. FindUseTarget (keyboard and joystick) or UpdatePointerTarget
 * (pointer) picks a container or switch, and StartUse begins the use. A switch works at once,
 * while a container with a lid waits until CheckContainerOpened sees it open far enough and calls
 * OpenContainer. The player record holds the state between these calls: pending index and kind
 * before a use, active index and kind during it. CheckLevelExit then decides the winner and
 * EndLevel leads back to the menu or into the outro.
 */
#include "core/use_targets.h"

#include <algorithm>
#include <cmath>

#include "core/err_sites.h"
#include "core/fights.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/main_loop.h"
#include "core/player_movement.h"
#include "core/player_view.h"
#include "core/players.h"
#include "core/pointer_spaces.h"
#include "core/random.h"
#include "core/tutorial.h"
#include "core/window_layout.h"
#include "creatures/ai_reactions.h"
#include "creatures/walk_paths.h"
#include "data/map_data.h"
#include "data/saves.h"
#include "data/texture_list.h"
#include "frontend/current_save.h"
#include "frontend/hero_portrait.h"
#include "frontend/menu.h"
#include "frontend/menu_widgets.h"
#include "frontend/message_log.h"
#include "media/hero_sounds.h"
#include "media/sound.h"
#include "media/sound_catalogue.h"
#include "net/event_queues.h"
#include "net/network.h"
#include "platform/clock.h"
#include "render/draw_game.h"
#include "render/panel.h"
#include "world/doors.h"
#include "world/exit_gate.h"
#include "world/keys_containers.h"
#include "world/mana_suckers.h"
#include "world/pickups.h"
#include "world/player_status.h"
#include "world/switches.h"
#include "world/world_tables.h"
#include "world/world_types.h"

// clang-format off
const int16_t KeySlotRectsSingle[6][4] = {
    {109, 493, 140, 522}, {158, 498, 190, 527}, {208, 503, 238, 533},
    {254, 507, 284, 535}, {303, 507, 332, 535}, {349, 505, 375, 532}};
// The split-screen tables are in 1024 x 768 screen pixels. InventorySlotAtPointer converts the
// pointer to that space before it tests them. Each row is left, top, right, bottom, with the edges
// inside.
const int16_t KeySlotRectsSplit1[6][4] = {
    {206, 28, 230, 55}, {192, 67, 219, 94}, {189, 111, 213, 136},
    {185, 152, 211, 182}, {190, 201, 218, 232}, {199, 247, 233, 281}};
const int16_t KeySlotRectsSplit2[6][4] = {
    {204, 98, 231, 134}, {189, 150, 217, 183}, {185, 200, 212, 229},
    {187, 246, 213, 273}, {196, 288, 221, 314}, {204, 328, 232, 355}};
// clang-format on

uint32_t EndLevelTick = 0;
// EndLevel waits through this pointer, so another function can take the place of SleepMs.
void (*EndLevelSleep)(int32_t Ms) = &SleepMs;

namespace {

constexpr double Pi = 3.14159265358979323846;
// Serves twice: the probe lies this far ahead of the hero, and a use point may lie this far from
// the probe. A point straight ahead is thus reached from 0 to 100 units away. The box of 51 in
// NearProbe must stay larger than this radius.
constexpr double ProbeAhead = 50.0;
// Item types 100, 101 and 102 are the gate keys of colours 0, 1 and 2; HasKeyOfColour adds the
// colour to the first.
constexpr int16_t GateKeyFirst = 100, GateKeyLast = 102;
constexpr float SuckerBite = 8.0f; // mana each foreign sucker takes from the opener
constexpr float ManaCap = 100.0f;

// Null for an index outside the game, so callers may pass -1 for "nobody" and test only the
// result.
TPlayerRec *Player(int32_t player) {
    return player >= 0 && player < PlayersInGame() ? &PlayerRecords[player] : nullptr;
}

// Null past the end of the table as well, which the loops in FindUseTarget use as their stop
// condition.
TContainer *ContainerAt(int32_t index) {
    return index >= 0 && index < ContainersInMap() ? &Containers[index] : nullptr;
}

TSwitch *SwitchAt(int32_t index) {
    return index >= 0 && index < SwitchesInMap() ? &Switches[index] : nullptr;
}

int32_t ItemType(int32_t item) {
    return item >= 0 && item < MapItemsInMap() ? MapItems[item].ItemType : -1;
}

// Tests only the carried slots, since entries behind the inventory count may be left over from
// items given away. The match takes its argument separately because a plain function pointer
// cannot hold captured values.
bool Carries(const TPlayerRec &p, bool (*match)(int32_t item, int32_t arg), int32_t arg) {
    const int n = ItemsCarried(p);
    for (int s = 0; s < n; ++s)
        if (match(p.Inventory[s], arg))
            return true;
    return false;
}

// A host's player of a client computer: the client shows his item flights itself.
bool ClientsPlayer(const TPlayerRec &p) {
    return NetGame && IsServer && p.RemoteControlled;
}

bool PointInRect16(int32_t x, int32_t y, const int16_t r[4]) {
    return x >= r[0] && x <= r[2] && y >= r[1] && y <= r[3];
}

// The use point within 50 of the probe: a box test, then the distance.
bool NearProbe(double px, double py, int32_t x, int32_t y, double &distance) {
    const double dx = x - px, dy = y - py;
    // Cheap rejection before the square root. The corners of the box still pass it, for example dx
    // = 40 and dy = 40 with a distance of about 56.6, so the distance is tested too.
    if (std::fabs(dx) >= 51 || std::fabs(dy) >= 51)
        return false;
    distance = std::sqrt(dx * dx + dy * dy);
    return distance <= ProbeAhead;
}

// Turns a keyboard or joystick player toward the point it uses.
void TurnToUseSpot(TPlayerRec &p) {
    // Reads UseSpot, so StartUse has to fill that in before it calls this. The direction is one of
    // 16 steps of 22.5 degrees: direction 4 gives an angle of 90. The footsteps receive the same
    // direction so that they agree with the body.
    p.FacingDir16 = DirectionToward(p.UseSpot[0] - p.X, p.UseSpot[1] - p.Y);
    p.FacingAngle = static_cast<float>(p.FacingDir16 * 22.5);
    for (auto &step : p.Footsteps) {
        step[0] = DirCos[p.FacingDir16];
        step[1] = DirSin[p.FacingDir16];
    }
}

// Where the player's screen shows a container.
void ContainerScreenPoint(const TPlayerRec &p, const TContainer &c, int32_t &sx, int32_t &sy) {
    // The container's height is subtracted only on maps that have heights, because a raised
    // container appears further up the screen.
    PlayerScreenPoint(p, c.X, c.Y - (MapHasHeights ? c.Height : 0), sx, sy);
}

// Hands the container's boosts to the player, or spoils some of them when another player's suckers
// sit on it. Returns true only if the player received something, so a spoiled container counts as
// giving no boost.
bool TakeBoosts(uint16_t player, TContainer &c, int32_t sx, int32_t sy, bool foreignSuckers) {
    using Take = void (*)(int16_t, int16_t, int16_t);
    // The order must match BoostFlags: 0 mana, 1 shield, 2 sword, 3 boots, 4 vision. The spoiling
    // test k < 3 relies on it as well.
    static const Take takes[5] = {TakeManaPickup, TakeShieldPickup, TakeSwordPickup, TakeBootsPickup,
                                  TakeVisionPickup};
    bool taken = false;
    for (int k = 0; k < 5; ++k) {
        if (foreignSuckers) {
            if (k < 3) // the suckers spoil mana, shield and sword; boots and vision keep
                c.BoostFlags[k] = 0;
            continue;
        }
        if (!c.BoostFlags[k])
            continue;
        takes[k](static_cast<int16_t>(player), static_cast<int16_t>(sx), static_cast<int16_t>(sy));
        c.BoostFlags[k] = 0;
        taken = true;
    }
    return taken;
}

// Moves mana from the opener to the suckers' owner: three suckers take 24. The first owner entry
// is credited for all of them. The sucker count must still be intact here, so OpenContainer clears
// it only afterwards.
void BiteOpener(uint16_t player, TPlayerRec &p, TContainer &c) {
    const int32_t owner = c.SuckerOwners[0];
    const float bite = static_cast<float>(c.SuckerOwnerCount) * SuckerBite;
    GrantMana(static_cast<int16_t>(owner), 0, bite);
    p.Mana -= bite;
    // The mana is already reduced at this point, so 25 mana against a bite of 24 leaves 1 and
    // kills the opener.
    if (p.Mana <= 1.0f)
        PlayerDies(player, 0, 1, owner, 0, owner);
    else
        PlayerHurt(static_cast<int16_t>(player), static_cast<int16_t>(owner), 0);
    // Applies the cap to the owner's mana after the grant. The lookup guards against an owner
    // index that is not in the game.
    if (TPlayerRec *o = Player(owner))
        o->Mana = std::min(o->Mana, ManaCap);
    FireManaSuckers(static_cast<int16_t>(player), c.SuckerOwnerCount);
    // Eight of 16 directions is half a turn, so the opener flies backwards: facing 3 gives 11.
    // That is 247.5 degrees, and taking off 90 gives the mathematical angle 157.5, which is passed
    // in radians.
    p.KnockDir16 = static_cast<int16_t>((p.FacingDir16 + 8) % 16);
    KnockBackPlayer(player, p.KnockDir16, false,
                    static_cast<float>((p.KnockDir16 * 22.5 - 90.0) * Pi / 180.0), false, 1, false);
}

// Writes the result of a single game into the hero's save. Points and a new level come only from
// winning the furthest level reached; replaying an earlier one changes neither.
void SaveLevelProgress(int32_t winner) {
    tSP_SaveGame &s = CurrentSave;
    if (winner != 0) {
        // Takes the "all levels won" mark of 20 back to 19 when player 0 did not win, since
        // EndLevel would otherwise start the outro.
        if (s.LevelReached >= 20)
            s.LevelReached = 19;
    } else if (s.Level == s.LevelReached && !InTutorial()) {
        s.Points = static_cast<uint8_t>(std::min<int>(s.Points + LevelUpPoints(s.Level), MaxHeroPoints));
        // The next level opens and becomes the one to play.
        s.Level = static_cast<uint8_t>(s.Level + 1);
        s.LevelReached = s.Level;
    }
    // The two limits differ on purpose of the last level: winning level 19 raises both values to
    // 20, then Level falls back to 19 and LevelReached stays 20. EndLevel recognises the finished
    // game by exactly this pair.
    s.Level = std::min<uint8_t>(s.Level, 19);
    s.LevelReached = std::min<uint8_t>(s.LevelReached, 20);
    if (InTutorial())
        s.WorldVideos = 0;
    SaveCurrentHero();
}

bool IsGateKeyOfType(int32_t item, int32_t type) {
    return ItemType(item) == type;
}

} // namespace

// Picks the container or switch nearest to a probe point ahead of the hero, on the hero's floor.
// Mouse players are left out because UpdatePointerTarget serves them.
void FindUseTarget(TPlayerRec &p) {
    SetErrSite(1740);
    if (p.MouseControl || (InTutorial() && TutorialWaiting))
        return;
    // During a use, or on the way to one, the target stays fixed to the pending use, so turning or
    // moving cannot switch it to a neighbour.
    if (p.UsingContainer || p.WalkingToUse) {
        p.UseTarget = p.PendingUseIndex;
        p.UseTargetIsContainer = p.PendingUseKind == UseKindContainer ? 1 : 0;
        return;
    }
    // Angle 0 faces up the map, hence the 90 degrees taken off: angle 0 puts the probe at Y - 50,
    // angle 90 at X + 50.
    const double rad = (p.FacingAngle - 90.0) * Pi / 180.0;
    const double px = p.X + ProbeAhead * std::cos(rad), py = p.Y + ProbeAhead * std::sin(rad);
    int32_t best = -1;
    uint16_t bestKind = 0;
    double bestDistance = 0;
    const auto consider = [&](int32_t index, uint16_t kind, int32_t x, int32_t y) {
        double d = 0;
        // The strict comparison keeps the earlier candidate on a tie. Containers are considered
        // first, so a container wins over a switch at equal distance.
        if (NearProbe(px, py, x, y, d) && (best < 0 || d < bestDistance)) {
            best = index;
            bestKind = kind;
            bestDistance = d;
        }
    };
    for (int32_t i = 0; ContainerAt(i) != nullptr; ++i)
        if (Containers[i].Floor == p.Floor)
            consider(i, UseKindContainer, Containers[i].UsePoint.X, Containers[i].UsePoint.Y);
    for (int32_t i = 0; SwitchAt(i) != nullptr; ++i)
        if (Switches[i].Floor == p.Floor)
            consider(i, UseKindSwitch, Switches[i].UsePoint.X, Switches[i].UsePoint.Y);
    // Only UseTarget reports that nothing is in reach; the pending index and kind keep their last
    // values.
    if (best < 0) {
        p.UseTarget = NoPlayer16;
        return;
    }
    p.UseTarget = static_cast<uint16_t>(best);
    p.UseTargetIsContainer = bestKind == UseKindContainer ? 1 : 0;
    p.PendingUseIndex = static_cast<uint16_t>(best);
    p.PendingUseKind = bestKind;
    // On a client the active kind is set here already, before UsingContainer is.
    if (NetGame && !IsServer)
        p.ActiveUseKind = bestKind;
}

// Finds what lies under the player's pointer, in this order: an inventory slot while a container
// is in use, then containers, then switches. The kind starts at 0 and stays 0 when nothing is hit,
// so PointerTarget means something only beside a nonzero kind.
void UpdatePointerTarget(uint16_t player) {
    SetErrSite(1741);
    TPlayerRec *pp = Player(player);
    if (pp == nullptr)
        return;
    TPlayerRec &p = *pp;
    p.PointerTargetKind = 0;
    const bool split = NetGame && SplitScreen;
    if (NetGame && !IsServer && IsLocalPlayer(player)) {
        // The view covers less of the map as the zoom grows. With a zoom fraction of 0.25, pointer
        // column 400 is 300 map units from the view's origin.
        const float scale = 1.0f - p.ZoomFraction;
        const int32_t x = p.PointerView[0] - (split ? 180 : 0);
        p.PointerMap[0] = static_cast<int16_t>(p.ViewOrigin[0] + static_cast<int32_t>(scale * x));
        p.PointerMap[1] =
            static_cast<int16_t>(p.ViewOrigin[1] + static_cast<int32_t>(scale * p.PointerView[1]));
    }
    if (p.UsingContainer && p.ActiveUseKind == UseKindContainer && InventorySlotAtPointer(player) >= 0) {
        p.PointerTargetKind = PointerOnSlot;
        return;
    }
    // The side bars of a split screen: the view spans 180 .. 844 of the 1024 columns.
    if (split && (p.PointerView[0] < 0 || p.PointerView[0] > 844 - 180))
        return;
    const int32_t mx = p.PointerMap[0], my = p.PointerMap[1];
    // Runs backwards, so where pointer rectangles overlap the container with the highest index is
    // chosen.
    for (int32_t i = ContainersInMap() - 1; i >= 0; --i) {
        const TContainer &c = Containers[i];
        // The rectangle is stored at ground level while the container appears Height further up,
        // so the pointer is moved down instead: with height 40, y 300 is tested as 340.
        if (c.Floor == p.Floor && PointInRect16(mx, my + c.Height, c.PointerRect)) {
            p.PointerTarget = static_cast<uint8_t>(i);
            p.PointerTargetKind = UseKindContainer;
            p.InSwitchArea = 0;
            return;
        }
    }
    for (int32_t i = 0; SwitchAt(i) != nullptr; ++i) {
        const TSwitch &s = Switches[i];
        const int16_t rect[4] = {s.PointerRect[0], static_cast<int16_t>(s.PointerRect[1] - s.GroundHeight),
                                 s.PointerRect[2], static_cast<int16_t>(s.PointerRect[3] - s.GroundHeight)};
        // A pointer target is a byte: switches beyond it cannot be pointed at.
        if (s.Floor == p.Floor && i <= 255 && PointInRect16(mx, my, rect)) {
            p.PointerTarget = static_cast<uint8_t>(i);
            p.PointerTargetKind = UseKindSwitch;
            // Tests where the hero stands, not where the pointer is: a switch can be pointed at
            // from outside its use area.
            p.InSwitchArea = PointInRect16(p.X, p.Y, s.UseArea) ? 1 : 0;
            return;
        }
    }
}

// Without a split screen the second entry is -1, for which Player gives null. With one, the shared
// CursorKind ends up with the second local player's value.
void SetCursorFromTarget() {
    SetErrSite(1742);
    for (int32_t player : {int32_t{LocalPlayer1}, NetGame && SplitScreen ? int32_t{LocalPlayer2} : -1})
        if (TPlayerRec *p = Player(player)) {
            p->CursorKind = p->PointerTargetKind;
            CursorKind = p->PointerTargetKind;
        }
}

// Returns the slot 0 to 5 under the pointer, or -1. Slots beyond the carried items never match, so
// callers can use the result as an inventory index directly.
int32_t InventorySlotAtPointer(uint16_t player) {
    SetErrSite(1743);
    const TPlayerRec *pp = Player(player);
    if (pp == nullptr)
        return -1;
    const TPlayerRec &p = *pp;
    int32_t x = p.PointerView[0], y = p.PointerView[1];
    const int16_t(*rects)[4] = KeySlotRectsSingle;
    if (NetGame && p.CreateFlagA) {
        // The split panels lie in the 1024 x 768 screen, left of the view.
        if (IsLocalPlayer(player)) {
            x = p.CtrlMouse[0], y = p.CtrlMouse[1];
            WindowToSplit(x, y);
        } else {
            x += 180;
        }
        rects = p.CreateFlagB ? KeySlotRectsSplit1 : KeySlotRectsSplit2;
    }
    for (int32_t s = 0; s < 6 && s < ItemsCarried(p); ++s)
        if (PointInRect16(x, y, rects[s]))
            return s;
    return -1;
}

// Searches a path to each of the container's approach points and keeps the shortest. The player's
// path and the approach result are written only on success; a false return leaves both as they
// were.
bool FindContainerApproach(uint16_t player, int32_t container, int32_t &approach) {
    SetErrSite(1744);
    TPlayerRec *pp = Player(player);
    const TContainer *c = ContainerAt(container);
    if (pp == nullptr || c == nullptr)
        return false;
    TPlayerRec &p = *pp;
    std::vector<uint16_t> bestPath;
    int16_t bestCount = 0;
    float bestLength = 0;
    int32_t best = -1;
    const int points = ApproachPointsOf(*c);
    for (int k = 0; k < points; ++k) {
        std::vector<uint16_t> path;
        int16_t count = 0;
        float length = 0;
        if (!FindWalkPath(p.X, p.Y, p.Floor, c->ApproachPoints[k].X, c->ApproachPoints[k].Y,
                          static_cast<uint8_t>(c->Floor), path, count, length))
            continue;
        if (best < 0 || length < bestLength) {
            best = k;
            bestPath = std::move(path);
            bestCount = count;
            bestLength = length;
        }
    }
    if (best < 0)
        return false;
    // The list ends in the path search's start mark; the walk needs the points before it.
    bestPath.resize(
        static_cast<size_t>(std::clamp<int32_t>(bestCount, 0, static_cast<int32_t>(bestPath.size()))));
    p.WalkPath = std::move(bestPath);
    p.PathLength = bestLength;
    p.PathGoal[0] = static_cast<uint16_t>(c->ApproachPoints[best].X);
    p.PathGoal[1] = static_cast<uint16_t>(c->ApproachPoints[best].Y);
    p.PathGoal[2] = static_cast<uint16_t>(c->Floor);
    approach = best;
    return true;
}

// Compares kind as well as index, since container 3 and switch 3 are different things. The asking
// player is skipped and does not block himself.
bool UseSpotTaken(int32_t index, uint16_t kind, int32_t player) {
    SetErrSite(1745);
    for (int32_t i = 0; i < PlayersInGame(); ++i) {
        const TPlayerRec &o = PlayerRecords[i];
        if (i != player && o.UsingContainer && o.ActiveUseIndex == index && o.ActiveUseKind == kind)
            return true;
    }
    return false;
}

// Begins a use for the player. Returns 1 only when another player already occupies the target; 0
// covers both a started use and an invalid player, index or kind. Force opens a container at once,
// skipping the lid's movement.
int32_t StartUse(uint16_t player, int32_t index, uint16_t kind, int32_t time, bool force) {
    SetErrSite(1746);
    TPlayerRec *pp = Player(player);
    TContainer *c = kind == UseKindContainer ? ContainerAt(index) : nullptr;
    TSwitch *s = kind == UseKindSwitch ? SwitchAt(index) : nullptr;
    if (pp == nullptr || (c == nullptr && s == nullptr))
        return 0;
    if (UseSpotTaken(index, kind, player))
        return 1;
    TPlayerRec &p = *pp;
    p.UsingContainer = 1;
    p.ActiveUseIndex = static_cast<int16_t>(index);
    p.ActiveUseKind = kind;
    p.SelectedSlot = 0;
    p.SlotScroll = 0;
    const bool keys = !p.MouseControl;
    if (c != nullptr) {
        p.UseSpot[0] = c->UsePoint.X;
        p.UseSpot[1] = c->UsePoint.Y;
        if (!c->HasLid || force) {
            if (force)
                c->LidOpen = 1;
            OpenContainer(player);
            p.ContainerOpened = 1;
        } else {
            // The contents are not handed out yet: the progress restarts at 0, and
            // CheckContainerOpened completes the opening later. The sound plays only if the lid
            // was not already open.
            c->OpenProgress = 0;
            if (!c->LidOpen)
                PlaySound3D(EffectSounds.CaddyOpen01, SoundClassMapEffect, false, Random(10) + 91, 80, 30,
                            400, c->X, c->Y, 0, false, false, 0, c->Floor);
            c->LidOpen = 1;
            p.ContainerOpened = 0;
        }
        if (keys)
            TurnToUseSpot(p);
        return 0;
    }
    p.UseSpot[0] = s->UsePoint.X;
    p.UseSpot[1] = s->UsePoint.Y;
    UseSwitch(index, time, player);
    // The switch has been worked, so the pending kind is cleared; otherwise ResumePendingUse would
    // work it again.
    p.PendingUseKind = 0;
    // Keyboard and joystick players are released at once and can walk on. For mouse and computer
    // players UsingContainer stays set here.
    if (keys && !p.IsComputer) {
        p.UsingContainer = 0;
        p.WalkingToUse = 0;
        TurnToUseSpot(p);
    }
    return 0;
}

// Completes an opening begun by StartUse. ContainerOpened makes this happen once per use, however
// often it is called while the lid stays open.
void CheckContainerOpened(uint16_t player) {
    SetErrSite(1747);
    TPlayerRec *p = Player(player);
    if (p == nullptr || !p->UsingContainer || p->ActiveUseKind != UseKindContainer || p->ContainerOpened)
        return;
    const TContainer *c = ContainerAt(p->ActiveUseIndex);
    if (c != nullptr && c->OpenProgress >= ContainerOpenedProgress) {
        OpenContainer(player);
        p->ContainerOpened = 1;
    }
}

void ResumePendingUse(uint16_t player, int32_t time) {
    SetErrSite(1748);
    const TPlayerRec *p = Player(player);
    if (p != nullptr && p->PendingUseKind != 0)
        StartUse(player, p->PendingUseIndex, p->PendingUseKind, time, false);
}

// Empties the active container into the player's inventory, then settles boosts and suckers.
// Suckers bite only when they belong to someone else; the owner opens his own container unharmed,
// takes the boosts and leaves the suckers in place.
void OpenContainer(uint16_t player) {
    SetErrSite(1749);
    TPlayerRec *pp = Player(player);
    TContainer *c =
        pp != nullptr && pp->ActiveUseKind == UseKindContainer ? ContainerAt(pp->ActiveUseIndex) : nullptr;
    if (c == nullptr)
        return;
    TPlayerRec &p = *pp;
    if (player < PlayerSlotCount)
        c->LastUseTime[player] = GameTime;
    AiOnEmptyContainer(player);
    int32_t sx = 0, sy = 0;
    ContainerScreenPoint(p, *c, sx, sy);

    // The items, as many as the inventory holds; the rest stay in the container.
    const int count = ItemsInContainer(*c);
    int given = 0;
    while (given < count && GiveItem(c->Keys[given], player, sx, sy))
        ++given;
    // Closes the gap left by the items handed out: with 5 items and room for 3, entries 3 and 4
    // move to 0 and 1 and the count becomes 2.
    std::copy(c->Keys + given, c->Keys + count, c->Keys);
    c->KeyCount = static_cast<int16_t>(count - given);
    if (InTutorial() && TutorialStep < 5)
        TutorialSetStep(5);

    const int32_t owner = c->SuckerOwnerCount > 0 ? c->SuckerOwners[0] : -1;
    const bool foreign = owner >= 0 && owner != player;
    const bool boosts = TakeBoosts(player, *c, sx, sy, foreign);
    if (foreign) {
        BiteOpener(player, p, *c);
        c->SuckerOwnerCount = 0;
    }
    // The message sound tells the player that the container yielded neither an item nor a boost.
    if (given == 0 && !boosts)
        PlayMessageSound(static_cast<int16_t>(player));
}

// Converts a map position to the player's screen. For a remote player who is not shown on this
// computer the standard view sizes are used, because the local viewport is not his.
void PlayerScreenPoint(const TPlayerRec &p, int32_t X, int32_t Y, int32_t &ScreenX, int32_t &ScreenY) {
    int32_t w = ViewPortWidth, h = ViewPortHeight;
    if (p.RemoteControlled && p.Index != LocalPlayer1 && p.Index != LocalPlayer2) {
        w = p.CreateFlagA ? SplitViewWidth : GameViewWidth;
        h = p.CreateFlagA ? SplitViewHeight : GameViewHeight;
    }
    // A view without a size would divide by zero, so the middle of the screen is returned.
    if (p.ViewSize[0] == 0 || p.ViewSize[1] == 0) {
        ScreenX = w / 2;
        ScreenY = h / 2;
        return;
    }
    // Multiplying before dividing keeps integer precision: 300 units into a view 600 wide on an
    // 800 pixel viewport gives 400, whereas 800 / 600 first would round to 1.
    ScreenX = (X - p.ViewOrigin[0]) * w / p.ViewSize[0];
    ScreenY = (Y - p.ViewOrigin[1]) * h / p.ViewSize[1];
}

// Appends the item to the inventory and starts its flight from the given screen point. False means
// a full inventory or no such player, and nothing has changed; OpenContainer stops handing out
// items at that point.
bool GiveItem(int32_t item, int32_t player, int32_t screenX, int32_t screenY) {
    SetErrSite(1750);
    TPlayerRec *pp = Player(player);
    if (pp == nullptr || pp->InventoryCount >= InventoryCapacity)
        return false;
    TPlayerRec &p = *pp;
    const int32_t slot = p.InventoryCount;
    p.Inventory[slot] = static_cast<uint16_t>(item);
    p.InventoryFlags[slot] = 0;
    if (ClientsPlayer(p))
        QueueItemChange(player, slot, item, 0, screenX, screenY);
    else
        StartItemFly(player, slot, screenX, screenY, true);
    p.InventoryCount = static_cast<uint16_t>(slot + 1);
    const int32_t type = ItemType(item);
    // The count was raised just above, so HasKeyItems already includes this item. A gate key that
    // leaves the player holding all three colours reports the skull event instead of the ordinary
    // one.
    const bool skull = type >= GateKeyFirst && type <= GateKeyLast && HasKeyItems(player);
    AddGameEvent(player, skull ? GameEventSkullKey : GameEventItemTaken, item);
    QueueInventoryRefresh(player);
    return true;
}

// Moves one inventory item into the container in use. If the container is full the item stays with
// the player and only the message sound plays.
void PutItemInContainer(uint16_t player, int32_t slot) {
    SetErrSite(1751);
    TPlayerRec *pp = Player(player);
    if (pp == nullptr || !pp->UsingContainer || slot < 0 || slot >= ItemsCarried(*pp))
        return;
    TPlayerRec &p = *pp;
    TContainer *c = p.ActiveUseKind == UseKindContainer ? ContainerAt(p.ActiveUseIndex) : nullptr;
    if (c == nullptr)
        return;
    if (c->KeyCount >= ContainerItemCapacity) {
        PlayMessageSound(static_cast<int16_t>(player));
        return;
    }
    const uint16_t item = p.Inventory[slot];
    c->Keys[c->KeyCount] = static_cast<uint8_t>(item);
    ++c->KeyCount;
    AddGameEvent(player, GameEventItemPut, item);
    int32_t sx = 0, sy = 0;
    ContainerScreenPoint(p, *c, sx, sy);
    // The flight is started before the inventory closes up, while the slot number still refers to
    // this item.
    if (ClientsPlayer(p))
        QueueItemChange(player, slot, item, 1, sx, sy);
    else
        StartItemFly(player, slot, sx, sy, false);
    const int n = ItemsCarried(p);
    // Items and their flags must shift together. Removing slot 1 of 4 moves slots 2 and 3 down to
    // 1 and 2, and the freed last flag is cleared.
    std::copy(p.Inventory + slot + 1, p.Inventory + n, p.Inventory + slot);
    std::copy(p.InventoryFlags + slot + 1, p.InventoryFlags + n, p.InventoryFlags + slot);
    p.InventoryFlags[n - 1] = 0;
    p.InventoryCount = static_cast<uint16_t>(n - 1);
    if (ClientsPlayer(p))
        QueueInventoryRefresh(player);
}

bool HasItem(int32_t player, int32_t item) {
    const TPlayerRec *p = Player(player);
    return p != nullptr && Carries(
                               *p, [](int32_t i, int32_t arg) { return i == arg; }, item);
}

bool HasKeyOfColour(int32_t colour, int32_t player) {
    const TPlayerRec *p = Player(player);
    return p != nullptr && Carries(*p, IsGateKeyOfType, GateKeyFirst + colour);
}

bool HasKeyItems(int32_t player) {
    return HasKeyOfColour(0, player) && HasKeyOfColour(1, player) && HasKeyOfColour(2, player);
}

// Matches types 0 to 99. The lower bound keeps out the -1 that ItemType gives for an index outside
// the map's items.
bool HasNonKeyItem(int32_t player) {
    const TPlayerRec *p = Player(player);
    return p != nullptr &&
           Carries(
               *p, [](int32_t i, int32_t) { return ItemType(i) >= 0 && ItemType(i) < GateKeyFirst; }, 0);
}

// True when the player carries each map item that is still needed. An item without door links is
// always needed; one with links only while its first door is locked.
bool HasAllRequiredItems(int32_t player) {
    if (Player(player) == nullptr)
        return false;
    const int32_t items = MapItemsInMap();
    for (int32_t i = 0; i < items; ++i) {
        const std::vector<TDoorLink> &links = MapItems[i].DoorLinks;
        if (!links.empty()) {
            // A key whose first door is open (or names no door) is needed no more.
            const uint16_t d = links.front().Door;
            if (d >= DoorsInMap() || !Doors[d].Locked)
                continue;
        }
        if (!HasItem(player, i))
            return false;
    }
    return true;
}

// Ends the level once a hero stands in the exit gate with all three gate keys. LevelOver keeps the
// win from being counted again on later calls. If two heroes qualify together, the lower index
// wins.
void CheckLevelExit() {
    SetErrSite(1752);
    if (LevelOver)
        return;
    int32_t winner = -1;
    for (int32_t i = 0; i < PlayersInGame() && winner < 0; ++i) {
        const TPlayerRec &p = PlayerRecords[i];
        if (HitExitGate(p.Floor, p.X, p.Y) && HasKeyItems(i))
            winner = i;
    }
    if (winner < 0)
        return;
    for (int32_t i = 0; i < PlayersInGame(); ++i)
        PlayerRecords[i].LevelWinner = 0;
    LevelOver = 1;
    OneStepNext = 1;
    TPlayerRec &w = PlayerRecords[winner];
    w.LevelWinner = 1;
    ++w.LevelsWon;
    // Uses the count raised just above: a second win with 7 kills scores 67.
    w.Score = w.LevelsWon * 30 + w.Kills;
    AddGameEvent(winner, GameEventLevelWon, 0);
    if (NetGame && IsServer)
        CopyLobbySettings();
    if (NetGame)
        ++PlayList.GamesPlayed;
    else
        SaveLevelProgress(winner);
    ClearActiveSounds();
}

// Points for winning a level, by its index from 0; the last level and any index outside the table
// give 0.
int32_t LevelUpPoints(int32_t level) {
    static const uint8_t points[20] = {1, 2, 2, 2, 4, 1, 2, 2, 2, 4, 1, 2, 2, 2, 4, 1, 2, 2, 5, 0};
    return level >= 0 && level < 20 ? points[level] : 0;
}

// Takes the game from a finished level to the proper menu page, or to the outro after the last
// level.
void EndLevel() {
    SetErrSite(1753);
    // Taken first, so the time spent loading the menu counts towards the two seconds the end
    // message stays.
    EndLevelTick = GetTickCount();
    StopMusic();
    SoundFrame(1);
    if (!NetGame && CurrentSave.Level == 19 && CurrentSave.LevelReached == 20) {
        TransitionStyle = 0;
        StartOutroTransition();
        return;
    }
    FreeLevelTextures();
    // A split-screen level moved the pointer's frames to its own atlas: the menu atlases' places too
    // come back, not only their pages.
    LoadMenuTextures(1);
    MenuNeedsInit = 1;
    InMenu = 1;
    ClearMessageLog();
    if (NetGame) {
        MenuState = NetBackToMain ? msMainMenu : msMatchResults;
    } else if (InTutorial()) {
        MenuState = msLevels;
        LoadHeroPortrait(CurrentSave.Hero, 1, PortraitSlotFrame);
    } else {
        MenuState = msLevelResults;
    }
    MenuAnimTarget = 0;
    MenuAnimValue = 0.0f;
    if (NetGame && !IsServer)
        Timer1.SetEnabled(true);
    ResetInputState();
    // The end effect zooms into local player 1's hero, or into the middle under the in-game menu.
    float effectX = 390.0f, effectY = 270.0f;
    const TPlayerRec *hero = Player(LocalPlayer1);
    // A zoom fraction of 1 would make the scale 0 and the division below impossible. Dividing
    // turns map units into screen pixels: at zoom 0.5, a hero 200 units from the view's origin
    // lies at 400.
    if (!InGameMenu && hero != nullptr && hero->ZoomFraction < 1.0f) {
        const float scale = 1.0f - hero->ZoomFraction;
        effectX = static_cast<float>(hero->X - hero->ViewOrigin[0]) / scale;
        effectY = static_cast<float>(hero->Y - hero->GroundHeight - hero->ViewOrigin[1] - 30) / scale;
    }
    // Limited first, because converting a float outside the range of int16_t is undefined.
    SetupBhEffect(static_cast<int16_t>(std::clamp(effectX, -32768.0f, 32767.0f)),
                  static_cast<int16_t>(std::clamp(effectY, -32768.0f, 32767.0f)));
    TickCalls.MenuFrame();
    // The level's end message stays on the screen for two seconds from the level's end.
    if (EndMessageDone) {
        // After 600 ms this leaves 1400. After 2500 ms the unsigned subtraction wraps to a huge
        // number, which the test below rejects, so there is no wait.
        const uint32_t left = 2000u - (GetTickCount() - EndLevelTick);
        if (left <= 2000u)
            EndLevelSleep(static_cast<int32_t>(left));
    }
}

// True only for a container with suckers, and then for their owner or for a player whose vision
// boost is running.
bool ContainerShownFor(int32_t Container, int32_t Player) {
    if (Container < 0 || Container >= ContainersInMap() || Player < 0 || Player >= PlayersInGame())
        return false;
    const TContainer &c = Containers[Container];
    if (c.SuckerOwnerCount < 1)
        return false;
    return c.SuckerOwners[0] == Player || PlayerRecords[Player].VisionTime >= 1;
}

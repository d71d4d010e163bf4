/*
 * Ties keys to the doors of a level, locks and unlocks them and moves them open and shut.
 * LockKeyDoors must run first, as it turns the links of the keys into indexes in Doors, which the
 * lock and unlock functions then follow. TickDoors steps each door as locked or unlocked and lets
 * a player's key open it through UseKeyOnDoor and UnlockKeyDoors. UnlockKeyDoors and
 * RelockKeyDoors also change the walk blocks and then refresh the walk links and the container
 * reach. TickKeyHints handles only the shut state and the key glow for the first local player.
 */
#include "world/doors.h"

#include <algorithm>
#include <cmath>

#include "core/err_sites.h"
#include "core/fights.h"
#include "core/game_state.h"
#include "core/players.h"
#include "core/tutorial.h"
#include "creatures/cast_beasts.h"
#include "creatures/walk_paths.h"
#include "creatures/walk_space.h"
#include "data/map_data.h"
#include "media/sound.h"
#include "media/sound_catalogue.h"
#include "net/event_queues.h"
#include "world/keys_containers.h"
#include "world/world_tables.h"

namespace {

constexpr int8_t KeyGlowMax = 40;
// Longer than both opening times, so a door approached once opens fully before it can start to
// close.
constexpr int16_t HoldSteps = 50;

bool ValidItem(int32_t item) {
    return item >= 0 && item < MapItemsInMap();
}

// The reach of a door: 80 units, 100 in the rocks.
int32_t DoorReach() {
    return WorldNumber == 3 ? 100 : 80;
}

// The steps a door takes to open or close: 40, 25 in the rocks.
int16_t OpenLength() {
    return WorldNumber == 3 ? 25 : 40;
}

// The door a bound link names, or nullptr for a link that names none.
TDoor *LinkedDoor(const TDoorLink &link) {
    return link.Door < DoorsInMap() ? &Doors[link.Door] : nullptr;
}

void PlayDoorSound(const TDoor &d, bool opening) {
    const bool forest = WorldNumber == 2;
    int32_t sound = opening ? (forest ? EffectSounds.DoorOpen : EffectSounds.DoorOpen01)
                            : (forest ? EffectSounds.DoorClose : EffectSounds.DoorClose01);
    // Outside the forest a closing door carries farther, to 550 instead of 400.
    const bool far = !opening && !forest;
    PlaySound3D(sound, SoundClassMapEffect, false, 100, 100, far ? 45.0f : 30.0f, far ? 550.0f : 400.0f,
                static_cast<float>(d.X), static_cast<float>(d.Y), 0, false, false, 0, d.Floor);
}

// Compares squares and needs no root. It is a little stricter than IsNearDoor, which drops the
// fraction: with a reach of 80, a player 80.9 away can use a key but does not make an unlocked
// door open.
bool WithinReach(double dx, double dy) {
    return dx * dx + dy * dy <= static_cast<double>(DoorReach()) * DoorReach();
}

// The sum is taken in 32 bits and capped before it goes back into the byte: 38 + 4 gives 40.
void RaiseGlow(uint8_t &glow, int32_t by) {
    glow = static_cast<uint8_t>(std::min<int32_t>(glow + by, KeyGlowMax));
}

// Runs over the slots of all players, so a glow fades once nothing raises it any more. The floor
// of 0 keeps the byte from wrapping round to 255.
void DimAllKeyGlows() {
    for (int32_t i = 0; i < PlayersInGame(); ++i)
        for (uint8_t &glow : PlayerRecords[i].InventoryFlags)
            glow = static_cast<uint8_t>(std::max(glow - 1, 0));
}

int32_t FirstSlotHolding(const TPlayerRec &p, int32_t item) {
    const int count = ItemsCarried(p);
    for (int s = 0; s < count; ++s)
        if (p.Inventory[s] == item)
            return s;
    return -1;
}

void TickLockedDoor(TDoor &d, int32_t index) {
    d.Closed = 1.0f;
    // The loop ends once a key has unlocked the door, so a second player standing there keeps his
    // own key.
    for (int32_t i = 0; i < PlayersInGame() && d.Locked; ++i) {
        if (!IsNearDoor(i, index))
            continue;
        TPlayerRec &p = PlayerRecords[i];
        const int32_t slot = FirstSlotHolding(p, d.KeyItem);
        if (slot < 0)
            continue;
        // Raised before the press is looked at, so the key glows as a hint. With the 1 that
        // DimAllKeyGlows takes off, it gains 3 per step near one such door.
        RaiseGlow(p.InventoryFlags[slot], 4);
        if (!p.SwitchPress)
            continue;
        UseKeyOnDoor(i, slot);
        if (NetGame && IsServer && p.RemoteControlled)
            QueueInventoryRefresh(i);
    }
}

void TickUnlockedDoor(TDoor &d, int32_t index) {
    const int16_t length = OpenLength();
    if (IsDoorApproached(index)) {
        // Renewed on each step while somebody is near. After the last one leaves, the timer runs
        // from 49 down to 0, and the door starts to close on the step after that.
        d.HoldTimer = HoldSteps;
        d.Opening = 1;
    }
    if (d.Opening) {
        // A door caught halfway shut turns back without a second opening sound.
        if (d.OpenStep == 0)
            PlayDoorSound(d, true);
        d.OpenStep = static_cast<int16_t>(std::min<int32_t>(d.OpenStep + 1, length));
        d.HoldTimer = static_cast<int16_t>(d.HoldTimer - 1);
        if (d.HoldTimer <= 0)
            d.Opening = 0;
    } else {
        // Kept from running down past -1: a door left alone for long closes all the same.
        d.HoldTimer = static_cast<int16_t>(std::max(d.HoldTimer - 1, -1));
        if (d.HoldTimer < 1) {
            if (d.OpenStep == length)
                PlayDoorSound(d, false);
            d.OpenStep = static_cast<int16_t>(std::max(d.OpenStep - 1, 0));
        }
    }
    // 1 is shut and 0 is open: step 10 gives 0.75 with a length of 40 and 0.6 with the 25 of the
    // rocks.
    d.Closed = 1.0f - static_cast<float>(d.OpenStep) / static_cast<float>(length);
}

} // namespace

// Kind and the place come from a key's link, and each world matches them to its doors in its own
// way. Where a search is made, the first fitting door on the floor wins; -1 means that none was
// found.
int16_t FindKeyDoor(int32_t Floor, int32_t X, int32_t Y, int32_t Kind) {
    SetErrSite(2793);
    const auto find = [&](auto match) -> int16_t {
        for (int32_t i = 0; i < DoorsInMap(); ++i)
            if (Doors[i].Floor == Floor && match(Doors[i]))
                return static_cast<int16_t>(i);
        return -1;
    };
    const auto at = [X, Y](const TDoor &d) { return d.PlaceX == X && d.PlaceY == Y; };
    const auto typed = [](const TDoor &d, int32_t a, int32_t b) {
        return d.DoorType == a || d.DoorType == b;
    };
    int16_t door = -1;
    switch (WorldNumber) {
    case 0:
        // The door's own place lies above the link's: a link of kind 20 at Y 328 finds a door of
        // type 24 or 25 with PlaceY 200.
        if (Kind == 20)
            door = find(
                [&](const TDoor &d) { return d.PlaceX == X && d.PlaceY + 128 == Y && typed(d, 24, 25); });
        else if (Kind == 21)
            door =
                find([&](const TDoor &d) { return d.PlaceX == X && d.PlaceY + 22 == Y && typed(d, 22, 23); });
        break;
    case 1:
        // Kinds 331 and 332 need a matching door type as well, while 334 and 335 take any door at
        // the place.
        if (Kind == 331 || Kind == 332)
            door = find([&](const TDoor &d) { return at(d) && typed(d, 331, 332); });
        else if (Kind == 334 || Kind == 335)
            door = find(at);
        break;
    case 2:
        // The forest's links name the door by its index, which must be one the map has.
        if (Kind >= 0 && Kind < DoorsInMap())
            door = static_cast<int16_t>(Kind);
        break;
    case 3:
        if (Kind == 720 || Kind == 721)
            door = find(at);
        break;
    default:
        break;
    }
    if (door == -1)
        ReportError("Door Index Not Found For MapKey!");
    return door;
}

void LockKeyDoors() {
    SetErrSite(2794);
    const int32_t items = MapItemsInMap();
    // Meant for one run per loaded map: Door holds a kind before this loop and a door index after
    // it, and an index read again as a kind could match the wrong door or none.
    for (int32_t i = 0; i < items; ++i)
        for (TDoorLink &link : MapItems[i].DoorLinks) {
            const int16_t d = FindKeyDoor(link.Floor, link.X, link.Y, link.Door);
            // A link that names no door opens and locks nothing.
            link.Door = d >= 0 ? static_cast<uint16_t>(d) : NoDoor;
            if (d < 0)
                continue;
            TDoor &door = Doors[d];
            door.Locked = 1;
            door.Closed = 1.0f; // shut from the level's first picture on
            // TickLockedDoor and TickKeyHints look for this item in the inventories.
            door.KeyItem = static_cast<uint16_t>(i);
            AddWalkBlockQuad(static_cast<int16_t>(door.Floor), door.WalkBlock);
        }
}

bool IsNearDoor(int32_t Player, int32_t Door) {
    SetErrSite(2795);
    // A wrong player or door index gives false, which lets TickKeyHints read the local player's
    // record only after this test has passed.
    if (Player < 0 || Player >= PlayersInGame() || Door < 0 || Door >= DoorsInMap())
        return false;
    const TPlayerRec &p = PlayerRecords[Player];
    const TDoor &d = Doors[Door];
    if (p.Floor != d.Floor)
        return false;
    const double dx = p.X - d.X, dy = p.Y - d.Y;
    return static_cast<int32_t>(std::sqrt(dx * dx + dy * dy)) <= DoorReach();
}

bool IsDoorApproached(int32_t Door) {
    SetErrSite(2796);
    if (Door < 0 || Door >= DoorsInMap())
        return false;
    const TDoor &d = Doors[Door];
    for (int32_t i = 0; i < PlayersInGame(); ++i) {
        const TPlayerRec &p = PlayerRecords[i];
        if (p.Floor == d.Floor && WithinReach(p.ExactX - d.X, p.ExactY - d.Y))
            return true;
        // Cast beasts are looked at for class 1 alone. They open a door by themselves, even with
        // their hero on another floor.
        if (p.HeroClass != 1)
            continue;
        for (const TCastBeast *b = p.CastBeasts; b != nullptr; b = b->Next)
            if (b->Floor == d.Floor && WithinReach(b->X - d.X, b->Y - d.Y))
                return true;
    }
    return false;
}

void TickDoors() {
    SetErrSite(2797);
    for (int32_t i = 0; i < DoorsInMap(); ++i) {
        if (Doors[i].Locked)
            TickLockedDoor(Doors[i], i);
        else
            TickUnlockedDoor(Doors[i], i);
    }
    // Done after all the doors, so a glow raised to the cap of 40 stands at 39 when the step ends.
    DimAllKeyGlows();
}

void UseKeyOnDoor(int32_t Player, int32_t Slot) {
    SetErrSite(2798);
    if (Player < 0 || Player >= PlayersInGame())
        return;
    TPlayerRec &p = PlayerRecords[Player];
    const int count = ItemsCarried(p);
    if (Slot < 0 || Slot >= count)
        return;
    // The slot is read before the gap is closed, since the moves below overwrite it.
    UnlockKeyDoors(p.Inventory[Slot], Player);
    // Items and glows move together, so each glow stays with its item: with 4 items and slot 1,
    // slots 2 and 3 move to 1 and 2, glow 3 is cleared and the count becomes 3.
    std::copy(p.Inventory + Slot + 1, p.Inventory + count, p.Inventory + Slot);
    std::copy(p.InventoryFlags + Slot + 1, p.InventoryFlags + count, p.InventoryFlags + Slot);
    p.InventoryFlags[count - 1] = 0;
    p.InventoryCount = static_cast<uint16_t>(count - 1);
}

void UnlockKeyDoors(int32_t Item, int32_t Player) {
    SetErrSite(2799);
    if (!ValidItem(Item))
        return;
    TMapItem &item = MapItems[Item];
    // This X marks the key as used.
    item.X = UsedKeyX;
    AddGameEvent(Player, GameEventKeyUsed, Item);
    // The clients hear of the key once, whatever the number of its doors.
    QueueKeyUsed(Item);
    for (const TDoorLink &link : item.DoorLinks) {
        TDoor *d = LinkedDoor(link);
        if (d == nullptr)
            continue;
        d->Locked = 0;
        RemoveWalkBlockQuad(static_cast<int16_t>(d->Floor), d->WalkBlock);
    }
    // Done once, after the loop has taken away the blocks of all the key's doors.
    ReopenWalkLinks();
    UpdateContainerReach(false);
    // Using a key moves the tutorial on from steps 5 and 11; at other steps it changes nothing.
    if (InTutorial() && TutorialStep == 5)
        TutorialSetStep(6);
    else if (InTutorial() && TutorialStep == 11)
        TutorialSetStep(12);
}

void UnlockKeyDoorsNet(int32_t Item) {
    SetErrSite(2800);
    if (!ValidItem(Item))
        return;
    MapItems[Item].X = UsedKeyX;
    // With Locked cleared, TickKeyHints no longer holds these doors shut or lights their key.
    for (const TDoorLink &link : MapItems[Item].DoorLinks)
        if (TDoor *d = LinkedDoor(link))
            d->Locked = 0;
}

void RelockKeyDoors(int32_t Item) {
    SetErrSite(2801);
    if (!ValidItem(Item))
        return;
    // Closed is left as it is here; TickLockedDoor sets it to 1 on its next step.
    for (const TDoorLink &link : MapItems[Item].DoorLinks)
        if (TDoor *d = LinkedDoor(link)) {
            d->Locked = 1;
            AddWalkBlockQuad(static_cast<int16_t>(d->Floor), d->WalkBlock);
        }
    CloseWalkLinks();
    UpdateContainerReach(false);
}

void TickKeyHints() {
    SetErrSite(2802);
    // Dimmed before the raise, the other way round from TickDoors: near one door a key gains 1 per
    // step and then holds the cap, as 40 - 1 + 2 is cut to 40.
    DimAllKeyGlows();
    for (int32_t i = 0; i < DoorsInMap(); ++i) {
        TDoor &d = Doors[i];
        if (!d.Locked)
            continue;
        d.Closed = 1.0f;
        if (!IsNearDoor(LocalPlayer1, i))
            continue;
        TPlayerRec &p = PlayerRecords[LocalPlayer1];
        const int count = ItemsCarried(p);
        // Each slot that holds the key lights up, not only the first one as in TickLockedDoor.
        for (int s = 0; s < count; ++s)
            if (p.Inventory[s] == d.KeyItem)
                RaiseGlow(p.InventoryFlags[s], 2);
    }
}

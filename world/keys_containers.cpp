/*
 * Hides map items in containers at level set-up, then runs what changes with time: lids, key
 * markers and item flights. Binding writes item indexes into the containers, and the reach update
 * marks those with an approach point a walk can get to. Flights live in an array in each player's
 * record: StartFlight appends, TickItemFlies ages them and closes the gaps, and DrawItemFlies only
 * reads. TickItemFlies also advances KeyGlowClock, so the pulse of the markers in DrawKeys depends
 * on it being called.
 */
#include "world/keys_containers.h"

#include <algorithm>
#include <string>

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/player_view.h"
#include "core/players.h"
#include "core/random.h"
#include "core/window_layout.h"
#include "creatures/walk_paths.h"
#include "data/graphics_sets.h"
#include "data/map_data.h"
#include "media/sound.h"
#include "media/sound_catalogue.h"
#include "render/map_sprites.h"
#include "render/panel_sprites.h"
#include "world/floors.h"
#include "world/light_cycle.h"

uint16_t KeyGlowClock = 0;

namespace {

constexpr int32_t NeverUsed = -100000;
// Types below this are door keys, drawn in the shared key colour. From it on, an item in flight
// uses its own colour, and DrawKeys draws no marker for it.
constexpr int16_t GateKeyFirstType = 100;
constexpr int TrailImages = 11;

// Picks one of the candidates by one draw of the generator.
int16_t PickCandidate(const std::vector<int16_t> &candidates) {
    // The list must not be empty; BindKeysToContainers skips a key without candidates before it
    // gets here.
    return candidates[static_cast<size_t>(Random(static_cast<int32_t>(candidates.size())))];
}

// The inventory slot of the player holding the item, or -1.
int32_t CarriedSlot(int32_t player, int32_t item) {
    if (player < 0 || player >= PlayersInGame())
        return -1;
    const TPlayerRec &p = PlayerRecords[player];
    const int count = ItemsCarried(p);
    for (int s = 0; s < count; ++s)
        if (p.Inventory[s] == item)
            return s;
    return -1;
}

// Starts a flight of a known item; the checks common to the host and the client are made here.
void StartFlight(int32_t player, int32_t slot, int32_t item, int32_t x, int32_t y, bool pickUp) {
    // The slot is limited to the displayed ones because it indexes the table of slot points below.
    // StartItemFly's wider limit only covers its read of the inventory.
    if (player < 0 || player >= PlayersInGame() || slot < 0 || slot >= InventoryDisplaySlots)
        return;
    TPlayerRec &p = PlayerRecords[player];
    if (p.ItemFlightCount >= ItemFlightLimit)
        return;
    const bool split = NetGame && SplitScreen;
    const TPanelPoint *slots = KeySlotsSingle;
    if (split && player == LocalPlayer1)
        slots = KeySlotsSplit1;
    else if (split && player == LocalPlayer2)
        slots = KeySlotsSplit2;
    // Only the map end of the flight is shifted; the slot end comes from a table already chosen
    // for the player.
    if (split)
        x += 180;
    const int16_t sx = slots[slot].X, sy = slots[slot].Y;
    TItemFlight &f = p.ItemFlights[p.ItemFlightCount];
    // Array places are used again after flights end, so the whole entry is reset; a leftover Time
    // would start the new flight partway.
    f = TItemFlight{};
    f.FromX = static_cast<int16_t>(pickUp ? x : sx);
    f.FromY = static_cast<int16_t>(pickUp ? y : sy);
    f.ToX = static_cast<int16_t>(pickUp ? sx : x);
    f.ToY = static_cast<int16_t>(pickUp ? sy : y);
    f.Item = static_cast<uint16_t>(item);
    f.IsPut = pickUp ? 0 : 1;
    ++p.ItemFlightCount;
    // Only a player at this computer is heard, and only then is a random number drawn, for a
    // frequency of 95 to 100.
    if (player == LocalPlayer1 || player == LocalPlayer2)
        PlaySound3D(pickUp ? EffectSounds.KeyFind : EffectSounds.KeyPut, SoundClassMapEffect, false,
                    Random(6) + 95, 80, 15, 15, static_cast<float>(p.X), static_cast<float>(p.Y), 0, true,
                    true, 0, 0);
}

} // namespace

int16_t FindContainerAt(int32_t Floor, int32_t X, int32_t Y) {
    SetErrSite(2783);
    // Comparing 16-bit words makes the signed and unsigned forms of a value equal: -1 matches
    // 65535.
    const auto word = [](int32_t v) { return static_cast<uint16_t>(v); };
    for (int32_t i = 0; i < ContainersInMap(); ++i) {
        const TContainer &c = Containers[i];
        if (word(c.Floor) == word(Floor) && word(c.X) == word(X) && word(c.Y) == word(Y))
            return static_cast<int16_t>(i);
    }
    return -1;
}

void BindKeysToContainers() {
    SetErrSite(2784);
    // Keys are placed in index order, each seeing the room left by those before it. A container
    // named by two links of a key becomes a candidate twice and so is twice as likely.
    for (int32_t i = 0; i < MapItemsInMap(); ++i) {
        std::vector<int16_t> candidates;
        bool anyFound = false;
        for (const TItemSpot &link : MapItems[i].ContainerLinks) {
            const int16_t c = FindContainerAt(link.Floor, link.X, link.Y);
            // Remembers that a named container exists even if it is full, which decides between
            // the two reports below.
            anyFound = anyFound || c != -1;
            if (c != -1 && Containers[c].KeyCount < ContainerItemCapacity)
                candidates.push_back(c);
        }
        if (candidates.empty()) {
            // In the tutorial a key may have no container without a report; full containers are
            // reported there too.
            if (!anyFound && !TutorialMode)
                ReportError("No Container Koressponding To MapKey!!! (#" + std::to_string(i) + ")");
            else if (anyFound)
                ReportError("No Room In Containers For MapKey (#" + std::to_string(i) + ")");
            continue;
        }
        // With candidates 3, 5 and 8, of which only 3 already holds a key, the draw is between 5
        // and 8. If all hold keys, it is among all three.
        std::vector<int16_t> empty;
        for (int16_t c : candidates)
            if (Containers[c].KeyCount == 0)
                empty.push_back(c);
        TContainer &chosen = Containers[PickCandidate(empty.empty() ? candidates : empty)];
        // KeyCount is both the number held and the next free place; the candidate test has kept it
        // below the capacity.
        chosen.Keys[chosen.KeyCount] = static_cast<uint8_t>(i);
        ++chosen.KeyCount;
    }
}

void UpdateContainerReach(bool Reset) {
    SetErrSite(2785);
    for (int32_t i = 0; i < ContainersInMap(); ++i) {
        TContainer &c = Containers[i];
        if (Reset) {
            c.Reachable = 0;
            std::fill(std::begin(c.LastUseTime), std::end(c.LastUseTime), NeverUsed);
        }
        const int points = ApproachPointsOf(c);
        // Stops at the first approach point that works. Without Reset a container already marked
        // is not walked to again, so the mark can only be gained, never lost.
        for (int k = 0; k < points && !c.Reachable; ++k)
            if (CanWalkToStartPoint(static_cast<uint8_t>(c.Floor), c.ApproachPoints[k].X,
                                    c.ApproachPoints[k].Y))
                c.Reachable = 1;
    }
}

void TickContainers() {
    SetErrSite(2786);
    for (int32_t i = 0; i < ContainersInMap(); ++i) {
        TContainer &c = Containers[i];
        if (!c.HasLid)
            continue;
        bool inUse = false;
        for (int32_t p = 0; p < PlayersInGame() && !inUse; ++p) {
            const TPlayerRec &r = PlayerRecords[p];
            // A use of a switch with the same number keeps no lid open.
            inUse = !r.IsOut && !r.Teleporting && r.UsingContainer && r.ActiveUseKind == 1 &&
                    r.ActiveUseIndex == i;
        }
        // This function only closes lids; it never sets LidOpen. The flag is cleared right after
        // the sound, so one closing is heard once.
        if (!inUse) {
            if (c.LidOpen)
                PlaySound3D(EffectSounds.CaddyClose01, SoundClassMapEffect, false, Random(10) + 91, 80, 30,
                            400, c.X, c.Y, 0, false, false, 0, c.Floor);
            c.LidOpen = 0;
        }
        // The same phase runs both ways and is held to 0..29: a closing lid at 2 with 5 ticks
        // would reach -3 and stops at 0.
        const int32_t phase = c.OpenProgress + (c.LidOpen ? FrameTicks : -FrameTicks);
        c.OpenProgress = static_cast<int16_t>(std::clamp<int32_t>(phase, 0, LidOpenPhase));
    }
}

void DrawKeys(int16_t ViewPlayer) {
    SetErrSite(2787);
    int32_t brightness = 255;
    // In this world the markers follow the light cycle but never go dark: level 0 gives 100, 51
    // gives 131 and 255 gives 255.
    if (WorldNumber == 3)
        brightness = LightCycleLevel * 155 / 255 + 100;
    const auto tint = [brightness](uint8_t c) { return static_cast<uint8_t>(c * brightness / 255); };
    for (int32_t i = 0; i < MapItemsInMap(); ++i) {
        const TMapItem &item = MapItems[i];
        if (item.Floor != CurrentFloor || item.ItemType >= GateKeyFirstType || item.ItemType < 0 ||
            item.X == UsedKeyX)
            continue;
        const int32_t slot = CarriedSlot(ViewPlayer, i);
        // For a carried key the slot's flag value, doubled, is added to the base opacity of 170. A
        // flag of 50 would make 270 and is clamped to 255.
        const int32_t glow = slot >= 0 ? 2 * PlayerRecords[ViewPlayer].InventoryFlags[slot] : 0;
        const int32_t height = MapHasHeights ? GetFloorHeight(CurrentFloor, item.X, item.Y) : 0;
        int32_t scale = 256;
        if (slot >= 0) {
            // The remainder of a negative number is negative in C++, hence the second step: X -30,
            // Y 10 and clock 5 sum to -15, which becomes 35. The fold then gives 15, table entry
            // 153. Using the position puts keys at different places out of step.
            const int32_t p = ((item.X + KeyGlowClock + item.Y) % 50 + 50) % 50;
            const int32_t t = p < 25 ? p : 50 - p;
            scale = static_cast<int32_t>(EaseTable[t * 255 / 25] * 50) + 256;
        }
        DrawSpriteScaledColorAlpha(
            GetFrame(SetMapKeys, item.ItemType + 9), static_cast<int16_t>(item.X - ViewX),
            static_cast<int16_t>(item.Y - height - ViewY), static_cast<int16_t>(scale), tint(KeyColorR),
            tint(KeyColorG), tint(KeyColorB), static_cast<uint8_t>(std::clamp(170 + glow, 0, 255)));
    }
}

void StartItemFly(int32_t Player, int32_t Slot, int32_t X, int32_t Y, bool IsPickUp) {
    SetErrSite(2788);
    // The slot must be checked before the inventory is read on the next statement.
    if (Player < 0 || Player >= PlayersInGame() || Slot < 0 || Slot >= InventoryCapacity)
        return;
    StartFlight(Player, Slot, PlayerRecords[Player].Inventory[Slot], X, Y, IsPickUp);
}

void StartItemFlyNet(int32_t Player, int32_t Slot, int32_t Item, int32_t X, int32_t Y, bool IsPickUp) {
    SetErrSite(2789);
    // The item comes from the event rather than the inventory, so it is checked against the loaded
    // map first.
    if (Item < 0 || Item >= MapItemsInMap())
        return;
    StartFlight(Player, Slot, Item, X, Y, IsPickUp);
}

void TickItemFlies() {
    SetErrSite(2790);
    KeyGlowClock = static_cast<uint16_t>((KeyGlowClock + std::max(FrameTicks, 0)) % 50);
    for (int32_t i = 0; i < PlayersInGame(); ++i) {
        TPlayerRec &p = PlayerRecords[i];
        const int count = ItemFlightsUnderway(p);
        // Flights that go on are moved down over ended ones in the same array. kept never passes
        // k, so no unread flight is overwritten and their order stays.
        int kept = 0;
        for (int k = 0; k < count; ++k) {
            TItemFlight f = p.ItemFlights[k];
            const int32_t time = f.Time + std::max(FrameTicks, 0);
            // A flight at exactly 40 is still kept: 38 plus 2 ticks stays, 38 plus 3 ends.
            if (time > ItemFlightSteps)
                continue;
            f.Time = static_cast<int16_t>(time);
            p.ItemFlights[kept++] = f;
        }
        p.ItemFlightCount = static_cast<uint16_t>(kept);
    }
}

bool IsItemFlying(int32_t Player, int32_t Item) {
    SetErrSite(2791);
    if (Player < 0 || Player >= PlayersInGame())
        return false;
    const TPlayerRec &p = PlayerRecords[Player];
    const int count = ItemFlightsUnderway(p);
    return std::any_of(p.ItemFlights, p.ItemFlights + count,
                       [Item](const TItemFlight &f) { return f.Item == Item; });
}

void DrawItemFlies(int32_t Player) {
    SetErrSite(2792);
    if (Player < 0 || Player >= PlayersInGame())
        return;
    const TPlayerRec &p = PlayerRecords[Player];
    const int count = ItemFlightsUnderway(p);
    for (int n = 0; n < count; ++n) {
        const TItemFlight &f = p.ItemFlights[n];
        if (f.Item >= MapItemsInMap())
            continue;
        const TMapItem &item = MapItems[f.Item];
        const bool doorKey = item.ItemType < GateKeyFirstType;
        // Types from 100 on start at frame 21. Door keys in flight use the frame of their type,
        // not the marker frame nine further on that DrawKeys uses.
        const TFrameRec *frame = GetFrame(SetMapKeys, doorKey ? item.ItemType : item.ItemType - 79);
        if (frame == nullptr)
            continue;
        const uint8_t r = doorKey ? KeyColorR : item.Red, g = doorKey ? KeyColorG : item.Green,
                      b = doorKey ? KeyColorB : item.Blue;
        const int32_t time = std::clamp<int32_t>(f.Time, 0, ItemFlightSteps);
        // A put shrinks from 255 to 127 and a pick-up grows from 128 to 256; halfway, at 20, they
        // are 191 and 192.
        const int32_t scale =
            f.IsPut ? 255 - time * 128 / ItemFlightSteps : time * 128 / ItemFlightSteps + 128;
        for (int k = 0; k < TrailImages; ++k) {
            // Image k shows where the item was k steps ago, so a flight that has just begun has a
            // shorter trail.
            const int32_t t = time - k;
            if (t < 0)
                break;
            const float e = EaseTable[t * 255 / ItemFlightSteps];
            const int32_t x = f.FromX + static_cast<int32_t>((f.ToX - f.FromX) * e);
            const int32_t y = f.FromY + static_cast<int32_t>((f.ToY - f.FromY) * e);
            // Opacity falls by 25 an image, from 250 to exactly 0 at the eleventh; a longer trail
            // would go below zero and wrap to opaque.
            DrawSpriteScaled(*frame, static_cast<int16_t>(x), static_cast<int16_t>(y), r, g, b,
                             static_cast<uint8_t>(255 - (25 * k + 5)), static_cast<int16_t>(scale));
        }
    }
}

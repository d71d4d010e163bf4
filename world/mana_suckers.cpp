/*
 * Moves mana suckers between a player and a container. Flights and shots are kept in two lists of
 * the same record type and share one Tick and one Draw; shots may start with a negative Timer,
 * which staggers a volley. On the playing side FlightFrom builds a record from the container the
 * player is using, on a client FlightFromEvent builds it from network bytes. The containers' owner
 * slots are filled by AddManaSucker and emptied when shots are fired. Each list has a separate
 * count that must be renewed after a change, since Tick and Draw stop at the smaller of count and
 * list size.
 */
#include "world/mana_suckers.h"

#include <algorithm>
#include <cmath>

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/player_view.h"
#include "core/players.h"
#include "data/graphics_sets.h"
#include "data/map_data.h"
#include "media/sound.h"
#include "media/sound_catalogue.h"
#include "net/event_queues.h"
#include "render/work_sprites.h"
#include "world/floors.h"
#include "world/hero_item_rules.h"
#include "world/map_objects.h"

namespace {

constexpr int32_t SiteAddManaSucker = 4740;
constexpr int32_t SiteAddManaSuckerFlight = 4741;
constexpr int32_t SiteAddManaSuckerShot = 4742;
constexpr int32_t SiteAddManaSuckerNet = 4743;
constexpr int32_t SiteTickManaSuckers = 4744;
constexpr int32_t SiteDrawManaSucker = 4745;

constexpr float DegToRad = 3.14159265358979323846f / 180.0f;

// The container a player uses, or -1.
int32_t UsedContainer(const TPlayerRec &p) {
    // ActiveUseIndex is taken as a container index under use kind 1 alone, and it is checked
    // against the map's containers before anyone indexes with it.
    return p.UsingContainer && p.ActiveUseKind == 1 && p.ActiveUseIndex >= 0 &&
                   p.ActiveUseIndex < ContainersInMap()
               ? p.ActiveUseIndex
               : -1;
}

// A flight from a player to the container he uses; false when he uses none.
bool FlightFrom(int16_t player, TManaSuckerFlight &f) {
    // Every failing return comes before the first write to f, so a caller's record is untouched on
    // false.
    if (player < 0 || player >= PlayerRecordCapacity)
        return false;
    const TPlayerRec &p = PlayerRecords[player];
    const int32_t c = UsedContainer(p);
    if (c < 0)
        return false;
    const TContainer &box = Containers[c];
    f.Floor = p.Floor;
    f.ContainerX = box.X;
    f.ContainerY = box.Y;
    // The height is taken on the container's own floor, while the record's Floor is the player's.
    f.ContainerHeight = static_cast<int16_t>(GetFloorHeight(box.Floor, box.X, box.Y));
    f.StartX = f.CurX = static_cast<int16_t>(p.X);
    f.StartY = f.CurY = static_cast<int16_t>(p.Y);
    f.StartHeight = f.CurHeight = static_cast<int16_t>(p.GroundHeight);
    f.Timer = 0;
    f.Owner = static_cast<uint8_t>(player);
    f.HeroClass = p.HeroClass;
    // Class and frame are copied at the start, so Draw shows the hero's pose of that moment,
    // whatever he does meanwhile.
    f.AnimFrame = static_cast<int16_t>(p.AnimFrame);
    f.Container = static_cast<int16_t>(c);
    return true;
}

// A client's flight or shot from an event; false for an event the game cannot take.
bool FlightFromEvent(std::span<const uint8_t> event, size_t listSize, TManaSuckerFlight &f) {
    int16_t sx = 0, sy = 0, cx = 0, cy = 0;
    // The length is tested before the reads of bytes 6 to 9, and the caller's list size is bounded
    // here for both kinds of event.
    if (event.size() < ManaSuckerEventSize || !EventPosition(event, 0, sx, sy) ||
        !EventPosition(event, 3, cx, cy) || listSize >= HeroItemEventCapacity)
        return false;
    // Low byte first: 44 and 1 make 300.
    const int32_t frame = event[6] | (event[7] << 8);
    // Floor sits in the low four bits and owner in the high four, the reverse of the magnet and
    // ring events.
    const int32_t floor = event[8] & 15, owner = event[8] >> 4, container = event[9];
    if (frame >= FrameSlotCount || !EventFloorValid(floor) || !PlayerIndexInGame(owner) ||
        container >= ContainersInMap())
        return false;
    f.Floor = static_cast<uint8_t>(floor);
    f.StartX = f.CurX = sx;
    f.StartY = f.CurY = sy;
    f.StartHeight = f.CurHeight = static_cast<int16_t>(GetFloorHeight(floor, sx, sy));
    f.ContainerX = cx;
    f.ContainerY = cy;
    // On a client both ends get the start's height, so the sprite keeps one height for the whole
    // way.
    f.ContainerHeight = f.StartHeight;
    f.Timer = 0;
    f.Owner = static_cast<uint8_t>(owner);
    f.HeroClass = PlayerRecords[owner].HeroClass;
    f.AnimFrame = static_cast<int16_t>(frame);
    f.Container = static_cast<int16_t>(container);
    return true;
}

// Advances one list by FrameTicks and erases records whose time is up; shots switches on the
// launch event and sound.
void Tick(std::vector<TManaSuckerFlight> &list, uint16_t &count, bool shots) {
    const int32_t d = FrameTicks;
    for (size_t i = 0; i < std::min<size_t>(count, list.size());) {
        TManaSuckerFlight &f = list[i];
        // True in the one tick in which Timer passes from zero or below to above zero, which is
        // the launch. Clients thus hear of a delayed shot when it starts, not when it is queued
        // up.
        if (shots && f.Timer <= 0 && f.Timer + d > 0) {
            if (NetGame && IsServer)
                QueueManaSuckerShot(f);
            PlaySound3D(EffectSounds.Trap4, SoundClassMapEffect, false, 100, 100, 15.0f, 350.0f,
                        static_cast<float>(f.StartX), static_cast<float>(f.StartY), 0, false, false, 0,
                        f.Floor);
        }
        // Capped so that the cast back to 16 bits cannot wrap to a negative time.
        f.Timer = static_cast<int16_t>(std::min<int32_t>(f.Timer + d, INT16_MAX));
        if (f.Timer < ManaSuckerFlightSteps) {
            // A sine makes the flight start fast and settle at the container: after a third of the
            // time sin 30 = 0.5, half the way is done. Positions are computed afresh from the
            // start point, so rounding does not add up, and the odd values of a shot still waiting
            // are hidden by Draw.
            const float s = std::sin(90.0f * DegToRad * static_cast<float>(f.Timer) / ManaSuckerFlightSteps);
            f.CurX = static_cast<int16_t>(f.StartX + static_cast<int32_t>((f.ContainerX - f.StartX) * s));
            f.CurY = static_cast<int16_t>(f.StartY + static_cast<int32_t>((f.ContainerY - f.StartY) * s));
            f.CurHeight = static_cast<int16_t>(f.StartHeight +
                                               static_cast<int32_t>((f.ContainerHeight - f.StartHeight) * s));
        } else {
            // The record that moves into this place is ticked in the next frame.
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            // Has to follow the erase at once, as the loop condition reads count again.
            count = static_cast<uint16_t>(list.size());
        }
        ++i;
    }
}

void Draw(const std::vector<TManaSuckerFlight> &list, uint16_t count, int32_t index, uint8_t red,
          uint8_t blue) {
    SetErrSite(SiteDrawManaSucker);
    if (index < 0 || static_cast<size_t>(index) >= std::min<size_t>(count, list.size()))
        return;
    const TManaSuckerFlight &f = list[static_cast<size_t>(index)];
    // A shot whose delay is still running is not shown.
    if (f.Timer < 0)
        return;
    const TFrameRec *frame = GetFrame(f.HeroClass, f.AnimFrame);
    if (frame == nullptr)
        return;
    // Opacity drops as the eased progress rises; the clamp keeps it in byte range for the cast.
    const int32_t a =
        255 - static_cast<int32_t>(255.0f * EaseInCos(static_cast<float>(f.Timer) / ManaSuckerFlightSteps));
    const uint8_t alpha = static_cast<uint8_t>(std::clamp(a, 0, 255));
    const TPlayerRec *owner = PlayerRecordAt(f.Owner);
    // Without an owner record, or with a sprite set beyond the palettes, the sprite is drawn with
    // a null palette.
    const uint8_t *palette = owner != nullptr && owner->SpriteSet < HeroPaletteCount
                                 ? HeroPalettes[owner->SpriteSet].get()
                                 : nullptr;
    DrawSpriteGlowScaled(*frame, static_cast<int16_t>(f.CurX - ViewX),
                         static_cast<int16_t>(f.CurY - f.CurHeight - ViewY), red, 50, blue,
                         static_cast<uint8_t>(alpha / 2), static_cast<int16_t>(alpha), palette);
}

} // namespace

// Claims an owner slot in the container and nothing more; the visible flight is
// AddManaSuckerFlight's work. The same player may take several slots.
bool AddManaSucker(int16_t Player, int16_t Container) {
    SetErrSite(SiteAddManaSucker);
    if (Player < 0 || Player >= PlayerRecordCapacity || Container < 0 || Container >= ContainersInMap())
        return false;
    TContainer &c = Containers[Container];
    // Refuses while an open lid has not yet reached progress 29; a closed container is accepted.
    // The count is checked at both ends because it indexes SuckerOwners next.
    if ((c.LidOpen && c.OpenProgress < 29) || c.SuckerOwnerCount < 0 ||
        c.SuckerOwnerCount >= ManaSuckersPerContainer)
        return false;
    c.SuckerOwners[c.SuckerOwnerCount++] = static_cast<uint8_t>(Player);
    return true;
}

// Does nothing if the player uses no container. The sound plays here at once, unlike a shot's,
// which waits for its launch in Tick.
void AddManaSuckerFlight(int16_t Player) {
    SetErrSite(SiteAddManaSuckerFlight);
    TManaSuckerFlight f;
    if (!FlightFrom(Player, f))
        return;
    ManaSuckerFlights.push_back(f);
    ManaSuckerFlightCount = static_cast<uint16_t>(ManaSuckerFlights.size());
    if (NetGame && IsServer)
        QueueManaSuckerFlight(f);
    PlaySound3D(EffectSounds.Put4, SoundClassMapEffect, false, 100, 60, 40.0f, 350.0f,
                static_cast<float>(f.StartX), static_cast<float>(f.StartY), 0, false, false, 0, f.Floor);
}

// Shot k starts with Timer at -ManaSuckerShotSpacing * k, so the first leaves at once and the
// others follow at equal gaps. Count has to be read from the container beforehand, because the
// first shot already sets the owner count to 0.
void FireManaSuckers(int16_t Player, int16_t Count) {
    for (int16_t k = 0; k < Count && k < ManaSuckersPerContainer; ++k)
        AddManaSuckerShot(Player, static_cast<int16_t>(-ManaSuckerShotSpacing * k));
}

void AddManaSuckerShot(int16_t Player, int16_t Delay) {
    SetErrSite(SiteAddManaSuckerShot);
    TManaSuckerFlight f;
    if (!FlightFrom(Player, f))
        return;
    f.Timer = Delay;
    ManaSuckerShots.push_back(f);
    ManaSuckerShotCount = static_cast<uint16_t>(ManaSuckerShots.size());
    // The slots are emptied when the shot is added, even if its delay still has to run.
    Containers[f.Container].SuckerOwnerCount = 0;
}

void AddManaSuckerNet(std::span<const uint8_t> Event) {
    SetErrSite(SiteAddManaSuckerNet);
    TManaSuckerFlight f;
    if (!FlightFromEvent(Event, ManaSuckerFlights.size(), f))
        return;
    ManaSuckerFlights.push_back(f);
    ManaSuckerFlightCount = static_cast<uint16_t>(ManaSuckerFlights.size());
    TContainer &box = Containers[f.Container];
    // The count is set to 1 rather than raised, so a client's container remembers just the owner
    // of the latest flight.
    box.SuckerOwnerCount = 1;
    box.SuckerOwners[0] = f.Owner;
    PlaySound3D(EffectSounds.Put4, SoundClassMapEffect, false, 100, 60, 40.0f, 350.0f,
                static_cast<float>(f.StartX), static_cast<float>(f.StartY), 0, false, false, 0, f.Floor);
}

// Plays no sound itself: the record starts with Timer 0, so the next TickManaSuckerShots that
// advances time sees the launch and plays it.
void AddManaSuckerShotNet(std::span<const uint8_t> Event) {
    SetErrSite(SiteAddManaSuckerNet);
    TManaSuckerFlight f;
    if (!FlightFromEvent(Event, ManaSuckerShots.size(), f))
        return;
    ManaSuckerShots.push_back(f);
    ManaSuckerShotCount = static_cast<uint16_t>(ManaSuckerShots.size());
    Containers[f.Container].SuckerOwnerCount = 0;
}

void TickManaSuckerFlights() {
    SetErrSite(SiteTickManaSuckers);
    Tick(ManaSuckerFlights, ManaSuckerFlightCount, false);
}

void TickManaSuckerShots() {
    SetErrSite(SiteTickManaSuckers);
    Tick(ManaSuckerShots, ManaSuckerShotCount, true);
}

// Flights are tinted towards blue, shots below towards red, with the two values swapped.
void DrawManaSuckerFlight(int32_t Index) {
    Draw(ManaSuckerFlights, ManaSuckerFlightCount, Index, 50, 200);
}

void DrawManaSuckerShot(int32_t Index) {
    Draw(ManaSuckerShots, ManaSuckerShotCount, Index, 200, 50);
}

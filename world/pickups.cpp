/*
 * Keeps a level's boosts in two places: the table Pickups, whose first PickupCount entries are
 * live, and the boost flags of the containers. InitPickups empties both and fills them through
 * SpawnBoost; later TickPickupRespawn counts both and tops them up once PickupRespawnTimer has run
 * out. PickUpPickups finds the players within reach, passes the boost to the Take function of its
 * kind and then removes the entry. Ground spawns and removals are queued as events, and
 * SpawnPickupNet and RemovePickupNet apply such events to the table. Taking a boost can start a
 * flight in the player's record, which TickPickups counts down.
 */
#include "world/pickups.h"

#include <algorithm>
#include <cmath>

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/player_view.h"
#include "core/players.h"
#include "core/random.h"
#include "core/tutorial.h"
#include "core/use_targets.h"
#include "core/window_layout.h"
#include "creatures/ai_reactions.h"
#include "data/graphics_sets.h"
#include "data/map_data.h"
#include "media/hero_sounds.h"
#include "media/sound.h"
#include "media/sound_catalogue.h"
#include "net/event_queues.h"
#include "net/packed_position.h"
#include "render/map_sprites.h"
#include "world/floors.h"
#include "world/map_objects.h"
#include "world/player_status.h"
#include "world/world_tables.h"

TPickup Pickups[PickupCapacity];
uint16_t PickupCount = 0;
int16_t PickupRespawnTimer = 0;

namespace {

constexpr int32_t SiteInitPickups = 2760, SiteSpawnPickup = 2761, SiteTickPickups = 2762,
                  SiteTickPickupRespawn = 2763, SitePickUpPickups = 2764, SiteTakePickup = 2765,
                  SiteDrawPickup = 2766, SiteSpawnPickupNet = 2767, SiteRemovePickupNet = 2768;
constexpr int32_t ContainerCandidateLimit = 200;
constexpr int16_t PickupFadeFull = 255;
constexpr int16_t PickupPhaseSteps = 50;
constexpr int32_t FirstPickupFrame = 27;
constexpr int32_t PickupBrightness = 80;

// True only for a joined computer: a game without a network counts as the host side, so it grants
// and places boosts itself.
bool OnNetworkClient() {
    return NetGame && !IsServer;
}
bool TutorialAlone() {
    return !NetGame && TutorialMode;
}
bool SplitScreenPlay() {
    return NetGame && SplitScreen;
}
bool IsLocal(int32_t player) {
    // The test for 0 and above keeps a negative player number from matching a local slot that
    // holds the same negative value.
    return player >= 0 && (player == LocalPlayer1 || player == LocalPlayer2);
}

// The container flag of each kind: mana, shield, sword, boots and vision, in that order.
int32_t ContainerFlagOf(int32_t kind) {
    // Sword and mana trade places: kind 0 maps to flag 2 and kind 2 to flag 0, while the other
    // kinds keep their number. The table is read without a check, so kind must be 0 to 4.
    static constexpr int32_t flags[PickupKindCount] = {2, 1, 0, 3, 4};
    return flags[kind];
}

// Half the time the boost is tried on the ground first; otherwise, or when the ground is full, it is
// hidden in a container that holds no boost of its kind and no mana sucker.
void SpawnBoost(int32_t kind) {
    // SpawnPickup is called only when the draw is 1, and its result decides whether the container
    // path runs too. When no container qualifies either, nothing is placed and the pause is left
    // alone.
    if (Random(2) == 1 && SpawnPickup(static_cast<int16_t>(kind)))
        return;
    const int32_t flag = ContainerFlagOf(kind);
    int32_t candidates[ContainerCandidateLimit];
    int32_t n = 0;
    const int32_t containers = ContainersInMap();
    // The list stops at 200 entries, so on a map with more suitable containers only the first 200
    // can be drawn.
    for (int32_t c = 0; c < containers && n < ContainerCandidateLimit; ++c)
        if (!Containers[c].BoostFlags[flag] && Containers[c].SuckerOwnerCount < 1)
            candidates[n++] = c;
    if (n == 0)
        return;
    // The flag marks the container as taken for this kind and is also what TickPickupRespawn
    // counts as a boost in play.
    Containers[candidates[Random(n)]].BoostFlags[flag] = 1;
    PickupRespawnTimer = PickupRespawnPause;
}

void StartFlight(TPlayerRec &p, int32_t flight, int16_t screenX, int16_t screenY) {
    // Each kind has one flight slot, so a second boost of the same kind restarts the flight from
    // its new point. TickFlights counts the timer down.
    TBoostFlight &f = p.BoostFlights[flight];
    f.Timer = BoostFlightSteps;
    f.X = static_cast<int16_t>(SplitScreenPlay() ? screenX + 180 : screenX);
    f.Y = screenY;
}

void PlayFindSound(int32_t player, const TPlayerRec &p) {
    if (!IsLocal(player))
        return;
    PlaySound3D(EffectSounds.KeyFind, SoundClassMapEffect, false, Random(11) + 90, 100, 15, 15,
                static_cast<float>(p.X), static_cast<float>(p.Y), 0, true, true, 0, 0);
}

using QueueTaken = void (*)(int32_t, int32_t, int32_t);

// Sword and shield: a level more up to 3; beyond it the boost is spent for nothing.
void TakeLevel(int16_t player, int16_t screenX, int16_t screenY, uint16_t TPlayerRec::*level, int32_t flight,
               QueueTaken queue) {
    // The pause restarts before the level is looked at, so a boost spent at the limit delays
    // replenishing as well.
    PickupRespawnTimer = PickupRespawnPause;
    TPlayerRec *p = PlayerRecordAt(player);
    if (p == nullptr)
        return;
    // At the limit the function ends here: no event is queued, no flight starts and only the
    // message sound plays. A level of 2 still rises to 3, and the next boost takes this branch.
    if (p->*level >= BoostLevelLimit) {
        p->*level = BoostLevelLimit;
        PlayMessageSound(player);
        return;
    }
    if (!OnNetworkClient())
        queue(player, screenX, screenY);
    StartFlight(*p, flight, screenX, screenY);
    // The level rises on clients as well as on the host side, unlike the time in TakeTime, so on a
    // client this must run once for each boost taken.
    ++(p->*level);
    PlayFindSound(player, *p);
}

// Boots and vision: 3000 steps more on the host side, kept within the counter.
void TakeTime(int16_t player, int16_t screenX, int16_t screenY, uint16_t TPlayerRec::*time, int32_t flight,
              QueueTaken queue) {
    PickupRespawnTimer = PickupRespawnPause;
    TPlayerRec *p = PlayerRecordAt(player);
    if (p == nullptr)
        return;
    // Clients show the flight and play the sound but leave the counter alone; only the host side
    // adds the time.
    const bool host = !OnNetworkClient();
    if (host)
        queue(player, screenX, screenY);
    StartFlight(*p, flight, screenX, screenY);
    // The sum is formed in 32 bits and capped before it is narrowed: 64000 + 3000 gives 67000 and
    // is stored as 65535 instead of wrapping to 1464.
    if (host)
        p->*time = static_cast<uint16_t>(std::min<int32_t>(p->*time + BoostTimeSteps, UINT16_MAX));
    PlayFindSound(player, *p);
}

void TakeKind(int32_t kind, int16_t player, int16_t screenX, int16_t screenY) {
    // Vision is the default branch, so a kind above 4 would also be taken as vision. The table's
    // entries are kept below PickupKindCount by SpawnPickup and ReadPickupEvent.
    switch (kind) {
    case PickupKindSword:
        TakeSwordPickup(player, screenX, screenY);
        break;
    case PickupKindShield:
        TakeShieldPickup(player, screenX, screenY);
        break;
    case PickupKindMana:
        TakeManaPickup(player, screenX, screenY);
        break;
    case PickupKindBoots:
        TakeBootsPickup(player, screenX, screenY);
        break;
    default:
        TakeVisionPickup(player, screenX, screenY);
        break;
    }
}

void TickFlights(int32_t player) {
    TPlayerRec *p = PlayerRecordAt(player);
    if (p == nullptr)
        return;
    // The announcement of each flight's boost: boots 1, mana 2, shield 3, sword 4, vision 5.
    static constexpr int16_t voices[BoostFlightCount] = {2, 3, 4, 1, 5};
    // The slots are not in the order of the kinds: slot 0 is mana and slot 2 the sword, so voices
    // has to follow the BoostFlight numbering.
    for (int32_t k = 0; k < BoostFlightCount; ++k) {
        TBoostFlight &f = p->BoostFlights[k];
        if (f.Timer <= 0)
            continue;
        // The boost is announced once, on the tick its flight ends. With a timer of 2 and
        // FrameTicks of 3, left is -1: the voice plays, the timer is stored as 0, and the next
        // tick skips the slot.
        const int32_t left = f.Timer - FrameTicks;
        if (left < 1)
            PlayBoostVoice(static_cast<int16_t>(player), voices[k]);
        f.Timer = static_cast<int16_t>(std::max(left, 0));
    }
}

bool ReadPickupEvent(std::span<const uint8_t> event, TPickup &out) {
    if (event.size() < PickupEventSize)
        return false;
    // A first byte of 0x23 reads as kind 2 on floor 3. Four bits can hold values up to 15, hence
    // the range checks that follow.
    const uint8_t kind = event[0] >> 4, floor = event[0] & 0x0F;
    if (kind >= PickupKindCount || floor >= MapLayerCount)
        return false;
    int16_t x = 0, y = 0;
    UnpackPosition(PackedPosition{event[1], event[2], event[3]}, x, y);
    if (x < 0 || y < 0)
        return false;
    // The result is written only after every check has passed. Height, Fade, Phase and SpawnPoint
    // are not in the event and keep their defaults.
    out.Kind = kind;
    out.Floor = floor;
    out.X = static_cast<uint16_t>(x);
    out.Y = static_cast<uint16_t>(y);
    return true;
}

} // namespace

void InitPickups() {
    SetErrSite(SiteInitPickups);
    // The flags are cleared before the early return, so clients and the tutorial also begin
    // without hidden boosts.
    const int32_t containers = ContainersInMap();
    for (int32_t c = 0; c < containers; ++c)
        std::fill(std::begin(Containers[c].BoostFlags), std::end(Containers[c].BoostFlags), 0);
    // This must come before the spawning, because SpawnPickup takes the spawn points of the first
    // PickupCount entries as occupied.
    PickupCount = 0;
    if (OnNetworkClient() || TutorialAlone())
        return;
    // Each pass is one attempt, not a promise: SpawnBoost may find no room, and TickPickupRespawn
    // makes up what is missing later.
    for (uint32_t i = 0; i < ManaPickupQuota; ++i)
        SpawnManaPickup();
    for (uint32_t i = 0; i < ShieldPickupQuota; ++i)
        SpawnShieldPickup();
    for (uint32_t i = 0; i < SwordPickupQuota; ++i)
        SpawnSwordPickup();
    for (uint32_t i = 0; i < BootsPickupQuota; ++i)
        SpawnBootsPickup();
    for (uint32_t i = 0; i < VisionPickupQuota; ++i)
        SpawnVisionPickup();
}

bool SpawnPickup(int16_t Kind) {
    SetErrSite(SiteSpawnPickup);
    if (PickupCount >= PickupLimit || Kind < 0 || Kind >= PickupKindCount)
        return false;
    uint16_t candidates[PickupSpawnCapacity];
    int32_t n = 0;
    const uint32_t spawns = PickupSpawnsInMap();
    for (uint32_t s = 0; s < spawns; ++s) {
        bool taken = false;
        // A point counts as taken while a live entry carries its number, so two pickups placed
        // here never share a point. Removing the entry frees the point by itself.
        for (uint16_t i = 0; i < PickupCount && !taken; ++i)
            taken = Pickups[i].SpawnPoint == s;
        if (!taken)
            candidates[n++] = static_cast<uint16_t>(s);
    }
    if (n == 0)
        return false;
    const uint16_t s = candidates[Random(n)];
    // The new entry is built just behind the live ones and joins them only when PickupCount rises
    // at the end. The limit of 100 keeps this index inside the table of 101.
    TPickup &p = Pickups[PickupCount];
    p = TPickup{};
    p.Kind = static_cast<uint8_t>(Kind);
    p.X = PickupSpawns[s].X;
    p.Y = PickupSpawns[s].Y;
    p.Floor = static_cast<uint8_t>(PickupSpawns[s].Floor);
    p.Height = GetFloorHeight(p.Floor, p.X, p.Y);
    // A random start keeps pickups that were placed together from pulsing in step.
    p.Phase = static_cast<int16_t>(Random(PickupPhaseSteps));
    p.SpawnPoint = s;
    QueuePickupSpawned(p.Kind, p.X, p.Y, p.Floor);
    ++PickupCount;
    return true;
}

void SpawnManaPickup() {
    SpawnBoost(PickupKindMana);
}
void SpawnShieldPickup() {
    SpawnBoost(PickupKindShield);
}
void SpawnSwordPickup() {
    SpawnBoost(PickupKindSword);
}
void SpawnBootsPickup() {
    SpawnBoost(PickupKindBoots);
}
void SpawnVisionPickup() {
    SpawnBoost(PickupKindVision);
}

void RemovePickup(int32_t Index) {
    if (Index < 0 || Index >= PickupsInPlay())
        return;
    // A copy is taken because the shift below overwrites this slot.
    const TPickup p = Pickups[Index];
    AiDropPointGoal(p.X, p.Y, p.Floor);
    QueuePickupRemoved(p.Kind, p.X, p.Y, p.Floor);
    // Closing the gap keeps the live entries together and in order, but lowers the index of
    // everything behind it by one. Indices held across this call are therefore no longer valid.
    std::copy(Pickups + Index + 1, Pickups + PickupCount, Pickups + Index);
    --PickupCount;
}

void TickPickups() {
    SetErrSite(SiteTickPickups);
    const int32_t count = PickupsInPlay();
    for (int32_t i = 0; i < count; ++i) {
        TPickup &p = Pickups[i];
        p.Phase = static_cast<int16_t>((p.Phase + FrameTicks) % PickupPhaseSteps);
        // At 4 for each unit of FrameTicks, a new pickup needs 64 units to become fully visible.
        p.Fade = static_cast<int16_t>(std::min<int32_t>(p.Fade + 4 * FrameTicks, PickupFadeFull));
    }
    if (SplitScreenPlay() && LocalPlayer1 >= 0 && LocalPlayer2 >= LocalPlayer1) {
        // Walks the whole range of numbers from the first local player to the second, so the two
        // are expected to be neighbours.
        for (int32_t player = LocalPlayer1; player <= LocalPlayer2; ++player)
            TickFlights(player);
    } else {
        TickFlights(LocalPlayer1);
    }
}

void TickPickupRespawn() {
    SetErrSite(SiteTickPickupRespawn);
    // There is no test for a network client here, so the caller must run this on the host side
    // only.
    if (TutorialAlone())
        return;
    PickupRespawnTimer = static_cast<int16_t>(std::max<int32_t>(PickupRespawnTimer - FrameTicks, 0));
    if (PickupRespawnTimer > 0)
        return;
    // Hidden and lying boosts count alike towards the quota. With a quota of 3 mana, one in a
    // container and one on the ground, the count is 2 and one more is placed.
    uint32_t inPlay[PickupKindCount] = {};
    const int32_t containers = ContainersInMap();
    for (int32_t c = 0; c < containers; ++c)
        for (int32_t k = 0; k < PickupKindCount; ++k)
            if (Containers[c].BoostFlags[ContainerFlagOf(k)])
                ++inPlay[k];
    const int32_t count = PickupsInPlay();
    for (int32_t i = 0; i < count; ++i)
        if (Pickups[i].Kind < PickupKindCount)
            ++inPlay[Pickups[i].Kind];
    // The order must follow the PickupKind numbers, since the loop uses one index for both arrays.
    const uint32_t quota[PickupKindCount] = {SwordPickupQuota, ShieldPickupQuota, ManaPickupQuota,
                                             BootsPickupQuota, VisionPickupQuota};
    // The loop goes on after a hidden boost has restarted the pause, so one pass can serve all
    // five kinds, with at most one boost each.
    for (int32_t k = 0; k < PickupKindCount; ++k)
        if (inPlay[k] < quota[k])
            SpawnBoost(k);
}

void PickUpPickups() {
    SetErrSite(SitePickUpPickups);
    const int32_t players = PlayersInGame();
    for (int32_t pi = 0; pi < players; ++pi) {
        const TPlayerRec &p = PlayerRecords[pi];
        if (p.IsOut || p.Teleporting)
            continue;
        // Running from the last entry down lets RemovePickup shift the later entries without any
        // being skipped. When two players reach the same pickup, the one with the lower number
        // gets it.
        for (int32_t i = PickupsInPlay() - 1; i >= 0; --i) {
            if (i >= PickupCount)
                continue; // the tutorial's next step may have changed the pickups
            // The values are copied because taking, the tutorial step and the removal may all
            // change the table under a reference.
            const TPickup pickup = Pickups[i];
            if (pickup.Floor != p.Floor)
                continue;
            // The differences are widened so that neither the subtraction nor the squares
            // overflow. Offsets of 12 and 16 give exactly 20, which still counts as within reach.
            const int64_t dx = static_cast<int64_t>(p.X) - pickup.X,
                          dy = static_cast<int64_t>(p.Y) - pickup.Y;
            const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
            if (d > PickupReach)
                continue;
            int32_t sx = 0, sy = 0;
            // Height is subtracted as in DrawPickup, so the flight starts where the pickup was
            // seen and not at its ground point.
            PlayerScreenPoint(p, pickup.X, pickup.Y - pickup.Height, sx, sy);
            TakeKind(pickup.Kind, static_cast<int16_t>(pi), static_cast<int16_t>(sx),
                     static_cast<int16_t>(sy));
            // The steps run from 28 for the sword to 32 for vision.
            if (TutorialMode)
                TutorialSetStep(28 + pickup.Kind);
            RemovePickup(i);
        }
    }
}

void TakeSwordPickup(int16_t Player, int16_t ScreenX, int16_t ScreenY) {
    SetErrSite(SiteTakePickup);
    // The pairs share their logic: sword and shield differ only in the counter, flight slot and
    // event handed to TakeLevel, and boots and vision do the same with TakeTime.
    TakeLevel(Player, ScreenX, ScreenY, &TPlayerRec::SwordLevel, BoostFlightSword, QueueSwordPickupTaken);
}
void TakeShieldPickup(int16_t Player, int16_t ScreenX, int16_t ScreenY) {
    SetErrSite(SiteTakePickup);
    TakeLevel(Player, ScreenX, ScreenY, &TPlayerRec::ShieldLevel, BoostFlightShield, QueueShieldPickupTaken);
}
void TakeManaPickup(int16_t Player, int16_t ScreenX, int16_t ScreenY) {
    SetErrSite(SiteTakePickup);
    PickupRespawnTimer = PickupRespawnPause;
    TPlayerRec *p = PlayerRecordAt(Player);
    if (p == nullptr)
        return;
    // The mana is granted at once on the host side, not when the flight arrives; the flight is
    // display only.
    if (!OnNetworkClient()) {
        QueueManaPickupTaken(Player, ScreenX, ScreenY);
        GrantMana(Player, 40, 25.0f);
    }
    StartFlight(*p, BoostFlightMana, ScreenX, ScreenY);
    PlayFindSound(Player, *p);
}
void TakeBootsPickup(int16_t Player, int16_t ScreenX, int16_t ScreenY) {
    SetErrSite(SiteTakePickup);
    TakeTime(Player, ScreenX, ScreenY, &TPlayerRec::BootsTime, BoostFlightBoots, QueueBootsPickupTaken);
}
void TakeVisionPickup(int16_t Player, int16_t ScreenX, int16_t ScreenY) {
    SetErrSite(SiteTakePickup);
    TakeTime(Player, ScreenX, ScreenY, &TPlayerRec::VisionTime, BoostFlightVision, QueueVisionPickupTaken);
}

void DrawPickup(int32_t Index, uint8_t Alpha) {
    SetErrSite(SiteDrawPickup);
    if (Index < 0 || Index >= PickupsInPlay())
        return;
    const TPickup &p = Pickups[Index];
    // The phase becomes a wave that rises and falls between 0 and 50: phase 10 gives 20, phase 25
    // gives the peak of 50, and phase 40 gives 80, folded back to 20. The wave changes the size of
    // the sprite, not its position.
    int32_t t = p.Phase * 100 / PickupPhaseSteps;
    if (t > 50)
        t = 100 - t;
    t = std::clamp(t, 0, 50);
    const int32_t scale = static_cast<int32_t>(EaseTable[t * 255 / 50] * 30.0f) + 260;
    uint8_t r = 255, g = 255, b = 255;
    // The light is read on CurrentFloor and not on the pickup's own floor, so callers should pass
    // pickups of the floor being drawn.
    GetObjectLight(CurrentFloor, p.X, p.Y, 0, r, g, b, PickupBrightness);
    const int32_t set = SplitScreenPlay() ? SetGameMenuSplit : SetGameMenuSingle;
    // The fade-in and the caller's Alpha multiply: a Fade of 100 with an Alpha of 128 draws at 50.
    DrawSpriteScaledColorAlpha(GetFrame(set, FirstPickupFrame + p.Kind), static_cast<int16_t>(p.X - ViewX),
                               static_cast<int16_t>(p.Y - p.Height - ViewY), static_cast<int16_t>(scale), r,
                               g, b, static_cast<uint8_t>(std::clamp<int32_t>(p.Fade, 0, 255) * Alpha / 255));
}

void DrawPickups(uint8_t Alpha) {
    const int32_t count = PickupsInPlay();
    for (int32_t i = 0; i < count; ++i)
        if (Pickups[i].Floor == CurrentFloor && Pickups[i].Kind != PickupKindMana)
            DrawPickup(i, Alpha);
}

void PackPickupEvent(uint8_t Kind, uint16_t X, uint16_t Y, uint8_t Floor, uint8_t (&Event)[PickupEventSize]) {
    PackedPosition packed{};
    // PackPosition takes signed values, so coordinates are capped at 32767; 40000 would otherwise
    // turn negative, and ReadPickupEvent refuses negative positions.
    PackPosition(static_cast<int16_t>(std::min<uint16_t>(X, INT16_MAX)),
                 static_cast<int16_t>(std::min<uint16_t>(Y, INT16_MAX)), packed);
    Event[0] = static_cast<uint8_t>((Kind & 0x0F) << 4 | (Floor & 0x0F));
    std::copy(packed.begin(), packed.end(), Event + 1);
}

void SpawnPickupNet(std::span<const uint8_t> Event) {
    SetErrSite(SiteSpawnPickupNet);
    TPickup p;
    // The host never holds more than 100; a client that would is being fed something else.
    if (!ReadPickupEvent(Event, p) || PickupCount >= PickupLimit)
        return;
    // The event carries no height, so it is worked out again from the local map.
    p.Height = GetFloorHeight(p.Floor, p.X, p.Y);
    Pickups[PickupCount++] = p;
}

void RemovePickupNet(std::span<const uint8_t> Event) {
    SetErrSite(SiteRemovePickupNet);
    TPickup e;
    if (!ReadPickupEvent(Event, e))
        return;
    const int32_t count = PickupsInPlay();
    for (int32_t i = 0; i < count; ++i) {
        const TPickup &p = Pickups[i];
        // The event holds no index, so the entry is found by its contents, and only the first
        // match goes. No match leaves the table as it is.
        if (p.Kind == e.Kind && p.X == e.X && p.Y == e.Y && p.Floor == e.Floor) {
            std::copy(Pickups + i + 1, Pickups + count, Pickups + i);
            --PickupCount;
            return;
        }
    }
}

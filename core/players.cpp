/*
 * Holds the table of player records with the starting values of each hero class, and creates,
 * resets and adjusts the records. AddPlayer fills the next unused record from the class tables and
 * the configured input device, computes its first view and only then counts it. InitHeroTables has
 * to run before walk speeds or divisors are used, so AddPlayer and AdjustPlayerStats both call it.
 * FreePlayers resets the records but leaves PlayerCount alone. StartTeleportTransition only sets
 * up fields; the view code plays the transition from them.
 */
#include "core/players.h"

#include "frontend/menu_helpers.h"

#include <algorithm>
#include <memory>

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/player_view.h"
#include "core/random.h"
#include "core/settings.h"
#include "creatures/cast_beasts.h"
#include "data/map_data.h"

TPlayerRec PlayerRecords[PlayerRecordCapacity];
uint16_t PlayerCount = 0;
int16_t LocalPlayer1 = 0;
int16_t LocalPlayer2 = -1;

// Beast Master, Magician, Skeleton Warrior, Fog Woman, Stone Golem, Knight, Orc The Sleuth.
const float HeroMaxMana[HeroClassCount + 1] = {0, 100, 100, 100, 100, 100, 100, 100};
// Entry 0 of the class tables is a filler, as classes count from 1.
const float HeroStrength[HeroClassCount + 1] = {0, 9, 8, 6, 6, 14, 12, 10};
// Not const: InitHeroTables scales these values in place.
float HeroWalkSpeed[HeroClassCount + 1] = {0, 0.88f, 0.75f, 0.85f, 0.87f, 0.67f, 0.78f, 0.9f};
const int16_t HeroAttackSteps[HeroClassCount + 1] = {0, 33, 46, 33, 33, 40, 40, 40};
// Each entry lies 8 steps before the end of the attack in HeroAttackSteps.
const int16_t HeroHitStep[HeroClassCount + 1] = {0, 25, 38, 25, 25, 32, 32, 32};
const int16_t HeroKnockSteps[HeroClassCount + 1] = {0, 18, 18, 18, 18, 18, 18, 18};
const float HeroWalkAnimFactor[HeroClassCount + 1] = {0, 0.67f, 0.5f, 0.63f, 0.52f, 0.62f, 0.63f, 0.58f};
// The same figures as HeroWalkAnimFactor times 100; keep the two tables in step.
const float HeroStride[HeroClassCount + 1] = {0, 67, 50, 63, 52, 62, 63, 58};
const float HeroManaDrain[HeroClassCount + 1] = {0, 0.002f, 0.002f, 0.002f, 0.002f, 0.002f, 0.002f, 0.002f};
const float HeroSpecialCosts[HeroClassCount + 1] = {0, 1.0f, 0.075f, 0.045f, 0.025f, 3.0f, 3.0f, 0.058f};
const float HeroReach[HeroClassCount + 1] = {0, 30, 30, 30, 30, 30, 30, 30};
// Both divisor tables hold zeros until InitHeroTables fills them, so dividing by them earlier
// would fail.
int32_t SpeedPointsDivisor[HeroClassCount + 1] = {};
int32_t StrengthPointsDivisor[HeroClassCount + 1] = {};

namespace {

bool heroTablesReady = false;

int ClampHeroClass(int heroClass) {
    // Class 0 becomes 1 and 9 becomes 7, so the result can index any of the class tables.
    return std::clamp(heroClass, 1, HeroClassCount);
}

} // namespace

void InitHeroTables() {
    SetErrSite(1580);
    // A second pass would multiply the walk speeds by 1.58 again.
    if (heroTablesReady)
        return;
    heroTablesReady = true;
    for (int h = 1; h <= HeroClassCount; ++h) {
        HeroWalkSpeed[h] = static_cast<float>(static_cast<long double>(HeroWalkSpeed[h]) * 1.58L);
        // Uses the speed already scaled on the line above: 0.88 becomes about 1.39, which gives a
        // divisor of 139.
        SpeedPointsDivisor[h] = static_cast<int32_t>(static_cast<long double>(HeroWalkSpeed[h]) * 100.0L);
        StrengthPointsDivisor[h] = static_cast<int32_t>(HeroStrength[h] * 5.0f);
    }
}

void SetPlayerDevice(TPlayerRec &p, uint16_t device, const uint16_t set[17]) {
    SetErrSite(1581);
    // Device 0 is the mouse, 1 and 2 are joysticks; any other number leaves both flags clear.
    p.MouseControl = device == 0 ? 1 : 0;
    p.JoystickControl = (device == 1 || device == 2) ? 1 : 0;
    // The record keeps Up, Down, Left, Right, Special, Fight, Switch, LookUp_Containers, T1..T6 and the
    // three zoom keys; a binding set stores T1..T6, Switch, Fight, Special, LookUp_Containers, Up, Down,
    // Left, Right and the zoom keys.
    static const int fromSet[17] = {10, 11, 12, 13, 8, 7, 6, 9, 0, 1, 2, 3, 4, 5, 14, 15, 16};
    // The bindings are copied, so a later change to the set reaches the record only through
    // another call. Record entry 0 (Up) comes from set entry 10.
    for (int i = 0; i < 17; ++i)
        p.KeyBindings[i] = set[fromSet[i]];
}

bool AddPlayer(const std::string &name, bool isComputer, int difficulty, int heroClass, int palette,
               uint8_t floor, int32_t x, int32_t y, int32_t facing, bool firstDevice, bool splitView,
               bool upperView) {
    SetErrSite(1582);
    // Refuses before anything is changed, so a failed call leaves the records and the count as
    // they were.
    if (PlayerCount >= MaxPlayers) {
        ReportError("AddPlayer: player table full");
        return false;
    }
    InitHeroTables();
    const int hero = ClampHeroClass(heroClass);
    const int aiDifficulty = std::clamp(difficulty, 0, 2);
    // The palette also arrives in join requests; it indexes the 21 hero palettes.
    const int pal = std::clamp(palette, 0, 2);

    const uint16_t index = PlayerCount;
    TPlayerRec &p = PlayerRecords[index];
    // Clears whatever an earlier game left in the slot. CastBeasts is a plain pointer and is
    // overwritten without being released, so FreePlayers has to run before slots are reused.
    p = TPlayerRec{};
    p.Index = index;
    p.CreateFlagA = splitView ? 1 : 0;
    p.CreateFlagB = upperView ? 1 : 0;
    p.IsComputer = isComputer ? 1 : 0;
    p.AiDifficulty = static_cast<uint8_t>(aiDifficulty);
    p.AiCycle = static_cast<uint16_t>(Random(1000));
    p.HeroClass = static_cast<uint8_t>(hero);
    p.Palette = static_cast<uint8_t>(pal);
    p.SpriteSet = HeroPaletteIndex(hero, pal);
    p.Name = name.substr(0, PlayerNameLength);
    p.ViewFade = 255;
    // -0.3 is SplitZoomMin, the widest view a split-screen half allows.
    p.ZoomFraction = (splitView && NetGame) ? -0.3f : 0.0f;
    p.SinceTeleport = 1000;
    p.TeleportOwner = static_cast<uint8_t>(index);
    p.MagnetOwner = 255;
    p.MagnetIndex = 65535;
    // Start points give their facing in octants: 45 degrees, two direction steps each.
    p.FacingAngle = static_cast<float>(facing * 45);
    // Facing 3 gives 6, and -1 gives -2, which wraps to 14.
    p.FacingDir16 = ((facing * 2) % 16 + 16) % 16;
    p.Floor = floor;
    p.X = x;
    p.Y = y;
    p.ExactX = x;
    p.ExactY = y;
    p.Waypoint[0] = x;
    p.Waypoint[1] = y;
    p.Unused1040 = 16;
    // The scaled speed, which is why InitHeroTables runs at the top.
    p.WalkSpeed = HeroWalkSpeed[hero];
    p.MaxMana = HeroMaxMana[hero];
    p.Mana = HeroMaxMana[hero];
    p.Strength = HeroStrength[hero];
    p.AttackSteps = HeroAttackSteps[hero];
    for (int32_t &h : p.VoiceHandles)
        h = -1;

    const uint16_t device = DeviceInUse(firstDevice ? GameConfig.Device1 : GameConfig.Device2);
    TKeyBindingSet *sets = firstDevice ? GameConfig.KeySets1 : GameConfig.KeySets2;
    // The device's set also becomes the binding set the options screen edits.
    KeyBindingSet = &sets[device <= 3 ? device : 0];
    TKeyBindingSet &set = *KeyBindingSet;
    uint16_t slots[17];
    for (int i = 0; i < 17; ++i)
        slots[i] = BindingSlot(set, i);
    SetPlayerDevice(p, device, slots);

    p.AiState.FireTrapPlanTimer = static_cast<uint16_t>(2000 + Random(2000));
    // Sized from the current map, so the map's containers must be known before players are added.
    // A negative count gives an empty list.
    p.AiState.AiContainerMemory.assign(static_cast<size_t>(std::max<int16_t>(ContainerCount, 0)),
                                       TAiContainerMemo{});

    // Reads the position, floor, zoom and MouseControl, so it has to follow their setup. With
    // mouse control it also replaces the FacingAngle set above by the direction to the pointer.
    UpdatePlayerView(index);
    ++PlayerCount;
    return true;
}

void FreePlayers() {
    SetErrSite(1583);
    for (int i = 0; i < PlayerRecordCapacity; ++i) {
        // Must precede the destruction: the record owns its beasts through a raw pointer, which
        // its destructor does not free.
        ReleaseCastBeasts(static_cast<uint16_t>(i));
        // The record's own buffers (cloud, path, AI tables, bolts) go with it; a fresh record is made in
        // its place (no second record to copy from).
        std::destroy_at(&PlayerRecords[i]);
        std::construct_at(&PlayerRecords[i]);
    }
}

void StartTeleportTransition(TPlayerRec &p, int32_t x, int32_t y, int32_t height, int32_t floor) {
    // From here on UpdatePlayerView takes the teleport pan instead of following the player. A call
    // during a running transition starts it over.
    p.Teleporting = 1;
    p.TeleportTime = 0;
    // The departure is read from the record, so call this before the player is moved.
    p.TeleportFrom[0] = p.X;
    p.TeleportFrom[1] = p.Y;
    p.TeleportFrom[2] = p.GroundHeight;
    p.TeleportFrom[3] = p.Floor;
    p.TeleportTo[0] = x;
    p.TeleportTo[1] = y;
    p.TeleportTo[2] = height;
    p.TeleportTo[3] = floor;
}

bool IsLocalPlayer(int32_t player) {
    SetErrSite(1584);
    // Without this check, -1 would match LocalPlayer2 while that holds its "none" value.
    if (player < 0)
        return false;
    if (player == LocalPlayer1)
        return true;
    return NetGame && SplitScreen && player == LocalPlayer2;
}

void AdjustPlayerStats(TPlayerRec &p, int16_t speedPoints, int16_t strengthPoints) {
    SetErrSite(1585);
    // Guards the divisions below against divisors that are still 0.
    InitHeroTables();
    const int hero = ClampHeroClass(p.HeroClass);
    // At the starting speed a point adds about 0.01, for example 1.39 / 139. The gain is a share
    // of the current speed, so repeated calls compound.
    p.WalkSpeed += speedPoints * p.WalkSpeed / SpeedPointsDivisor[hero];
    // For strength 9 the divisor is 45, so 5 points add 1.
    p.Strength += strengthPoints * p.Strength / StrengthPointsDivisor[hero];
}

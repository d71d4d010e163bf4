// The player record: every hero in a level, human or computer, local or remote. Types only.
//
// The record is shared state: the game core and most other subsystems read and write its fields
// directly. Its 2128-byte little-endian image (replay headers) is written and read field by field by
// core/player_record_io.h; the in-memory layout is free.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "world/world_types.h"

constexpr int PlayerRecordCapacity = 16;
constexpr int MaxPlayers = 7; // the lobby's limit, and the most a game creates
constexpr int PlayerNameLength = 32;
constexpr int InventoryCapacity = 32;
constexpr int ItemFlightCapacity = 21;
constexpr int FootstepRingSize = 10;
constexpr int VoiceHandleCount = 5;
constexpr int HeroClassCount = 7;
constexpr int PlayerRecordSize = 2128;
constexpr uint16_t NoPlayer16 = 65535;

struct TCastBeast; // a Beast Master's cast beast (creatures)

// A computer player's intention: what it does (Mode) and about what. Fields that mark "none" hold -1,
// so they are signed.
struct TAiGoal {
    int16_t Mode = 0;   // one of the AiMode* kinds (creatures/ai_driver.h)
    int16_t Target = 0; // mana point, player, door, container, switch, bag (0) or pickup (1), or a countdown
    int16_t Sub = 0;    // container approach slot (-1: the best one), door side, or a step counter
    int16_t Aux = 0;    // a container use's purpose: 0 search, 1 hide own items, 2 take them back
    int16_t X = 0, Y = 0, Floor = 0; // a point goal
};

// What a computer player believes of another player.
struct TAiSuspect {
    uint8_t Suspect = 0;    // believed to carry keys
    int8_t Persistence = 0; // kills of that player the belief still survives
};

// One entry per container of the map: what a computer player remembers of it.
struct TAiContainerMemo {
    uint8_t Searchable = 1;
    int32_t LastSearch = -10000; // game time of the last use
};

constexpr int AiHideRecordItems = 21;
// Items a computer player put into a container.
struct TAiHideRecord {
    uint16_t Container = 0;
    uint16_t Items[AiHideRecordItems] = {};
    uint16_t ItemCount = 0;
};
// The items of a hide record, as far as its table holds them.
inline int32_t ItemsHidden(const TAiHideRecord &r) {
    return std::min<int32_t>(r.ItemCount, AiHideRecordItems);
}

// The computer-player state. Timers count game steps; those of the decisions count down by the tick's
// steps, the action timers by one per step.
struct TAiState {
    uint8_t Byte1992 = 0;
    uint8_t Byte1993 = 0;
    uint8_t HurtByWorld = 0;     // a trap, flame or bomb hurt it in this tick; cleared every tick
    uint8_t HitByPlayer = 0;     // a player's blow hit it in this step
    int16_t Attacker = 0;        // that player
    uint8_t MoveBlocked = 0;     // the step was blocked, or the route ended
    uint8_t BlockedByPlayer = 0; // by player Blocker
    int16_t Blocker = 0;
    uint8_t Byte2002 = 0;
    uint8_t StepRefused = 0; // the step check refused a step in this step
    TAiGoal AiGoal;          // the current goal
    TAiGoal AiSavedGoal;     // one saved goal; Mode 0 when empty
    // Decision timers.
    int16_t ManaTimer = 0;
    int16_t HideTimer = 0;
    int16_t PickupTimer = 0;
    int16_t RecoverTimer = 0;
    int16_t ExitTimer = 0;
    int16_t KeyDoorTimer = 0;
    int16_t SearchTimer = 0;
    int16_t SafetySwitchTimer = 0;
    int16_t TrapSwitchTimer = 0;
    int16_t CarrierTimer = 0;
    // Action timers of the combat, skills and hero items.
    uint16_t FireTrapPlanTimer = 0; // 2000 + random 0..1999 at creation
    int16_t FireTrapsLeft = 0;
    int16_t FireTrapInterval = 0;
    int16_t TrickTimer = 0;
    int16_t SuckerTimer = 0;
    uint8_t SuckerMood = 0;
    int16_t SuckersLeft = 0;
    int16_t BombCooldown = 0;
    int16_t MagicianTimer = 0;
    int16_t FogTimer = 0;
    int16_t FootstepsTimer = 0;
    // The driver's own counters.
    int16_t AiUseCounter = 0; // steps left of a use; the give-up count of some goals
    int16_t StuckTimer = 0;   // steps to the next stuck check
    int16_t ChaseCounter = 0; // planning calls to the next forced re-plan of a chase
    uint8_t WaypointFloor = 0;
    uint16_t PathCount = 0; // walk points of the route in WalkPath (the list may hold an end mark after them)
    TAiSuspect AiSuspects[7];
    std::vector<TAiContainerMemo> AiContainerMemory; // one per container
    std::vector<TAiHideRecord> AiHideRecords;
    uint16_t GolemTarget = 0; // the player a Stone Golem last threw at
};

struct TPlayerRec {
    uint16_t Index = 0;
    uint8_t LevelWinner = 0;
    uint8_t CreateFlagA = 0; // half of a split screen
    uint8_t CreateFlagB = 0; // the upper split view
    std::string Name;        // at most 32 characters
    uint8_t IsComputer = 0;
    uint8_t AiDifficulty = 0;
    uint16_t AiCycle = 0;
    uint8_t IsOut = 0;
    uint8_t IsOutCopy = 0; // +43, set with IsOut at death
    int32_t DeathTimer = 0;
    int32_t DeathMode = 0;
    TPixelCloud DeathCloud;
    uint8_t Dying = 0;
    uint16_t FlingTime = 0;
    uint16_t FlingHeight = 0;
    float FlingVelocity[2] = {0, 0};
    uint16_t LookUpLevel = 0;
    uint16_t LevelsWon = 0;
    uint16_t Kills = 0;
    uint16_t Deaths = 0;
    int32_t Score = 0;
    float Mana = 0;
    float MaxMana = 0;
    // The mana flow and the Mana Pool refill (the 18-byte block at +124).
    int16_t ManaFlowDelay = 0;  // +124: steps until a granted flow starts; 0 none waiting
    float ManaFlowAmount = 0;   // +128: mana still to flow in
    int16_t ManaFlowGlow = 0;   // +132: 30 when a flow starts, then counting down; the panel glows
    uint8_t ManaFlowActive = 0; // +134
    uint8_t PoolRefillPrev = 0; // +135: refilling at a Mana Pool in the previous tick
    uint8_t PoolRefillNow = 0;  // +136: and in this tick
    uint16_t PoolTime = 0;      // +138: steps standing still on a Mana Pool
    // The mana bottle's bubbles: the birth timer at +140 and the count at +544; the bubbles themselves
    // are not part of the image.
    int16_t BubbleTimer = 0;
    TManaBubble Bubbles[ManaBubbleCapacity];
    int16_t BubbleCount = 0;
    TBoostFlight BoostFlights[BoostFlightCount]; // +546: mana, shield, sword, boots, vision
    uint16_t ShieldLevel = 0;
    uint16_t SwordLevel = 0;
    uint16_t BootsTime = 0;
    uint16_t VisionTime = 0;
    int16_t VisionPulse = 0;
    uint16_t LastAttacker = 0;     // +588
    int16_t LastAttackerTime = -1; // +590: no display until a first hit
    uint8_t LastAttackFatal = 0;   // +592
    int32_t ShoutHandle = -1;      // +596: the shout last played for this player
    float Strength = 0;
    float ZoomFraction = 0;
    uint8_t ZoomAnimating = 0;
    float ZoomFrom = 0;
    float ZoomTarget = 0;
    uint16_t ZoomTime = 0;
    uint16_t ViewFade = 0;
    uint8_t HeroClass = 0;
    uint32_t SpriteSet = 0; // index into HeroPalettes
    uint8_t Palette = 0;
    int16_t PointerView[2] = {0, 0};
    int16_t PointerMap[2] = {0, 0};
    // Control edges of the tick (+644 .. +660).
    uint8_t LeftHeld = 0, RightHeld = 0, LeftPress = 0, RightPress = 0;
    uint16_t CursorKind = 0;
    uint8_t UpHeld = 0, DownHeld = 0, DownPress = 0, LeftKeyHeld = 0, RightKeyHeld = 0;
    uint8_t SpecialHeld = 0, SpecialPress = 0, FightHeld = 0, FightPress = 0, SwitchHeld = 0, SwitchPress = 0;
    // Up, Down, Left, Right, Special, Fight, Switch, LookUp_Containers, T1..T6, ZoomIn, ZoomOut, ZoomDef.
    uint16_t KeyBindings[17] = {};
    uint8_t SlotHeld[6] = {};
    uint8_t SlotPressed[6] = {};
    uint8_t ZoomInHeld = 0, ZoomOutHeld = 0, ZoomDefHeld = 0, WheelZoomIn = 0, WheelZoomOut = 0; // +708..+712
    int32_t MoveDirection = 0;
    int32_t MoveSpeed = 0;
    int32_t PrevMoveDirection = 0; // +724
    int32_t PrevMoveSpeed = 0;     // +728
    int16_t CtrlMouse[2] = {0, 0};
    uint8_t CtrlButtons[2] = {0, 0};
    uint8_t CtrlKeys[20] = {};
    int32_t CtrlDirection = 0;
    int32_t CtrlSpeed = 0;
    uint8_t MouseControl = 0;
    uint8_t JoystickControl = 0;
    uint16_t UseTarget = 0;
    uint8_t UseTargetIsContainer = 0; // +770
    uint16_t MarkerTarget = 0;
    uint8_t MarkerTargetKind = 0;
    int16_t MarkerPulse = 0;
    int16_t SelectedSlot = 0;
    int16_t SlotScroll = 0;
    uint16_t LastMoveDirection = 0; // +782
    int16_t SuckerRepeat = 0;
    uint8_t PointerTarget = 0;
    uint8_t PointerTargetKind = 0;
    uint8_t InSwitchArea = 0; // +788
    uint8_t ClickLock = 0;
    uint8_t WalkingToUse = 0;
    int16_t WalkToUseEnd[2] = {0, 0}; // +792
    uint16_t PendingUseKind = 0;
    uint16_t PendingUseIndex = 0;
    uint8_t UsingContainer = 0;
    uint8_t ContainerOpened = 0;
    int16_t ActiveUseIndex = 0;
    uint16_t ActiveUseKind = 0;
    int16_t UseSpot[2] = {0, 0};
    float FacingAngle = 0;
    float FacingVector[2] = {0, 0};
    int16_t ViewOrigin[2] = {0, 0};
    int16_t ViewSize[2] = {0, 0};
    uint8_t Floor = 0;
    int32_t X = 0;
    int32_t Y = 0;
    int32_t PrevPosition[2] = {0, 0};
    double ExactX = 0;
    double ExactY = 0;
    double PrevExact[2] = {0, 0};
    int32_t GroundHeight = 0;
    int32_t Waypoint[2] = {0, 0};
    int32_t Unused900 = 0;
    float Footsteps[FootstepRingSize][2] = {};
    int32_t FootstepIndex = 0;
    int32_t Cell[2] = {0, 0};
    int32_t FacingDir16 = 0;
    int32_t PrevFacingDir16 = 0;
    int32_t Unused1008 = 0;
    double WalkSpeed = 0;
    double MoveBudget = 0;
    int32_t Unused1040 = 0; // 16 at creation
    int32_t PrevAnimFrame = 0;
    int32_t AnimFrame = 0;
    uint8_t Moving = 0;
    uint8_t MovedLastStep = 0;
    float WalkedCost = 0;
    float StridePos = 0;
    float WalkAnimRate = 0;
    float StrideLength = 0;
    uint8_t Unused1072 = 0;
    int32_t IdleTime = 0;
    uint16_t Inventory[InventoryCapacity] = {};
    uint16_t InventoryCount = 0;
    // One byte per inventory slot. Sized to the inventory, so no slot writes past it; the replay image
    // has room for the first 22 only.
    uint8_t InventoryFlags[InventoryCapacity] = {};
    TItemFlight ItemFlights[ItemFlightCapacity];
    uint16_t ItemFlightCount = 0;
    uint8_t KnockBack = 0;
    uint8_t HardKnock = 0;
    uint8_t ShockKnock = 0;
    uint8_t KnockFightAllowed = 0;
    int16_t KnockTime = 0;
    int16_t KnockDuration = 0;
    float KnockAngle[3] = {0, 0, 0}; // radians, cos, sin
    // Set to -4..11 by the knock-back; read through KnockDirIndex.
    int16_t KnockDir16 = 0;
    int16_t PushedTime = 0;
    uint16_t PushedBy = 0;
    uint8_t InWater = 0;
    // The wading state (+1500): the water area under the player, the water depth there and the splash
    // timer of wading.
    uint16_t WaterArea = 0;
    int16_t WaterDepth = 0;
    int32_t SplashTimer = 0;
    uint8_t Attacking = 0;
    uint8_t AttackFlag = 0; // +1509
    int32_t AttackTime = 0;
    int32_t AttackSteps = 0;
    uint8_t FightQueued = 0;
    float BiteTint = 0;             // +1524: the feet's tint level 0..1 (pales step by step)
    int32_t BiteTint2 = 0;          // +1532
    uint8_t BiteTintColour[4] = {}; // +1540
    double StepSpeed = 0;
    double BaseStepSpeed = 0;
    uint8_t TeleportPlaced = 0;
    uint8_t Teleporting = 0;
    int32_t TeleportTime = 0;
    int32_t TeleportFrom[4] = {0, 0, 0, 0}; // x, y, ground height, floor
    int32_t TeleportTo[4] = {0, 0, 0, 0};
    float SavedZoom = 0;
    uint8_t ShowDeparture = 0;
    int32_t SinceTeleport = 0;
    uint8_t TeleportOwner = 0; // +1628
    uint8_t MagnetHeld = 0;
    uint8_t MagnetOwner = 0;
    uint16_t MagnetIndex = 0; // +1632
    int16_t TurboTime = 0;
    int8_t PanelFlashes[6] = {}; // flash time 0..30 of each panel slot
    int16_t CastTime = 0;
    int16_t CastCount = 0;
    TCastBeast *CastBeasts = nullptr; // owned; released through FreeCastBeasts
    uint8_t SpecialActive = 0;
    uint8_t SpecialActiveCopy = 0; // +1653
    // The Magician's lightning spell (+1654 .. +1919).
    uint8_t LightningActive = 0;
    int32_t LightningDelay = 0;
    uint16_t LightningFlicker = 0;
    uint8_t LightningLightOn = 0;
    TLightningBolt LightningBolts[4];
    float LightningAim = 0;          // +1824
    uint8_t LightningColour[3] = {}; // +1840
    int32_t Lightning1844 = 0;
    int32_t Lightning1852 = 0;
    int32_t LightningSource[2] = {0, 0}; // +1872
    int32_t LightningHeight = 0;         // +1880
    float Lightning1912 = 0;
    int32_t LightningTime = 0; // +1916: shots left
    uint8_t RunningOn = 0;
    uint8_t SpecialPowerOn = 0;
    uint8_t SpecialPowerOnCopy = 0; // +1922
    int16_t ThrowTime = 0;
    int32_t ThrowTarget[2] = {0, 0};
    float ThrowRange = 0;
    int16_t ThrowRecharge = 0;
    int32_t RingTime = 0;
    uint8_t TracksOn = 0;
    uint8_t TracksOnCopy = 0; // +1949
    int16_t TracksAlpha = 0;
    std::vector<uint16_t> WalkPath;   // +1952, its length at +1956
    float PathLength = 0;             // +1960
    int16_t PathEntry = 0;            // +1964: counting down; below 0 the goal itself
    uint16_t PathGoal[3] = {0, 0, 0}; // +1966: x, y, floor
    int32_t VoiceHandles[VoiceHandleCount] = {0, 0, 0, 0, 0};
    TAiState AiState;
    int16_t RingRecharge = 0;
    uint16_t AiWord2118 = 0;
    uint8_t FromServer = 0;
    uint8_t RemoteControlled = 0;
};

// The items a player carries: InventoryCount, as far as the inventory holds them.
inline int32_t ItemsCarried(const TPlayerRec &p) {
    return std::min<int32_t>(p.InventoryCount, InventoryCapacity);
}
// The item flights under way to or from a player, as far as the table holds them.
inline int32_t ItemFlightsUnderway(const TPlayerRec &p) {
    return std::min<int32_t>(p.ItemFlightCount, ItemFlightCapacity);
}
// The mana bubbles of a player's bottle, as far as the table holds them.
inline int32_t ManaBubblesShown(const TPlayerRec &p) {
    return std::clamp<int32_t>(p.BubbleCount, 0, ManaBubbleCapacity);
}
// The walk points of a computer player's route, as far as the walk path holds them.
inline int32_t AiRouteLength(const TPlayerRec &p) {
    return std::min<int32_t>(p.AiState.PathCount, static_cast<int32_t>(p.WalkPath.size()));
}

// KnockDir16 as a direction index 0..15 (the knock-back stores -4..11).
inline int KnockDirIndex(const TPlayerRec &p) {
    return ((p.KnockDir16 % 16) + 16) % 16;
}

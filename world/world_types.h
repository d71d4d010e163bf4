// Records of the world objects that other subsystems read: doors, floor zones, containers, switches,
// the exit gate, map items, item flights and the player-bound effects. Types only; the tables live
// with their owners (world/world_tables.h, data/map_data.h).
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

struct TPlacedFrame;

constexpr int DoorCapacity = 100;
constexpr int DoorPartCapacity = 10;
constexpr int FloorZoneCapacity = 101;
constexpr int ContainerCapacity = 201;
constexpr int ContainerApproachCapacity = 8;
constexpr int ContainerItemCapacity = 22;
constexpr int SwitchCapacity = 301;
constexpr int MapItemCapacity = 51;
constexpr int PlayerSlotCount = 7;
constexpr int RampCapacity = 51;
constexpr int RampTriangleCapacity = 21;
constexpr int RampSampleCapacity = 21;

struct TMapPoint32 {
    int32_t X = 0;
    int32_t Y = 0;
};

struct TMapPoint16 {
    int16_t X = 0;
    int16_t Y = 0;
};

// Four corner points of a quad.
struct TQuad32 {
    TMapPoint32 P[4];
};

// A door and its moving parts. Created by the map-object pass; run by the door machine.
struct TDoor {
    int32_t Floor = 0;
    int32_t X = 0; // the door's point: distances are measured to it, sounds play there
    int32_t Y = 0;
    int32_t BaseHeight = 0; // the frame's Lift
    int32_t PlaceX = 0;     // position of the frame that made or last joined the door (key links)
    int32_t PlaceY = 0;
    int32_t DoorType = 0;     // object kind of that frame
    uint16_t KeyItem = 65535; // map item of the key that locks it; 65535 no key
    uint8_t Locked = 0;
    float Closed = 0.0f; // 1 fully closed .. 0 fully open
    int16_t OpenStep = 0;
    TQuad32 WalkBlock; // the closed quad: (left, top), (right, top), (right, bottom), (left, bottom)
    int16_t Box[4] = {0, 0, 0, 0}; // left, top, right, bottom
    TMapPoint16 SideA;
    TMapPoint16 SideB;
    int16_t HoldTimer = 0;
    uint8_t Opening = 0;
    TPlacedFrame *Parts[DoorPartCapacity] = {}; // the moving pieces; not owned
    int16_t PartCount = 0;
};
// The moving pieces of a door, as far as its table holds them.
inline int32_t PartsOfDoor(const TDoor &d) {
    return std::clamp<int32_t>(d.PartCount, 0, DoorPartCapacity);
}

// A stair area between two floors: standing in its crossing area moves a player one floor.
struct TFloorZone {
    uint8_t Up = 0; // nonzero: leads one floor up; 0: one floor down
    int32_t Floor = 0;
    int32_t Area[4] = {0, 0, 0, 0};     // left, top, right, bottom
    int32_t Crossing[4] = {0, 0, 0, 0}; // left, top, right, bottom
    // The edge the walk graph crosses the zone by.
    int32_t CrossEdge[4] = {0, 0, 0, 0};
};

// A mechanical trap striking in a fixed rhythm: guillotine, spears, nippers or steam by world.
// Created by the map-object pass; run by the trap cycle.
struct TTrap {
    uint8_t Active = 1; // runs its cycle; when cleared it finishes the running cycle and rests
    uint16_t Floor = 0;
    int16_t X = 0, Y = 0;
    float Progress = 0.0f; // strike position 0..1 read by the drawing
    int16_t Phase = 0;     // step of the cycle, 0 at rest
    int16_t Cycle = 0;
    int16_t FrameRect[4] = {0, 0, 0, 0}; // the frame's box: left, top, right, bottom
    int16_t ClientSteps = 0;             // network client: steps left before the next host frame
    uint8_t SafeToPass = 0;
    int16_t BlamedPlayer = -1; // the player who switched it on; -1 none
    int16_t BlameTime = 0;
    int16_t KillBox[4] = {0, 0, 0, 0}; // left, top, right, bottom, edges inside
    uint16_t Kind = 0;                 // object kind of its frame: 11, 333, 550 or 730
};

constexpr int TrapCapacity = 51;

// A Mana Pool: a hero standing near it refills mana.
struct TPointOfInterest {
    int32_t X = 0, Y = 0;
    int32_t Floor = 0;
};

// A container a player can search: chest, barrel, skeleton and the like.
struct TContainer {
    int16_t Floor = 0;
    int16_t X = 0;
    int16_t Y = 0;
    int16_t Height = 0;
    int16_t Kind = 0;
    int16_t PointerRect[4] = {0, 0, 0, 0}; // left, top, right, bottom
    TMapPoint16 UsePoint;
    TMapPoint16 ApproachPoints[ContainerApproachCapacity];
    int16_t ApproachPointCount = 0;
    uint8_t HasLid = 0;
    uint8_t LidOpen = 0;
    int16_t OpenProgress = 0;                 // 0 closed .. 29 fully open
    uint8_t BoostFlags[5] = {};               // boosts hidden here: mana, shield, sword, boots, vision
    uint8_t Keys[ContainerItemCapacity] = {}; // map-item indexes
    int16_t KeyCount = 0;
    uint8_t SuckerOwners[ContainerItemCapacity] = {}; // mana-sucker owners
    int16_t SuckerOwnerCount = 0;
    int32_t LastUseTime[PlayerSlotCount] = {-100000, -100000, -100000, -100000, -100000, -100000, -100000};
    uint8_t Reachable = 0;
};

// The approach points of a container, as far as its table holds them.
inline int32_t ApproachPointsOf(const TContainer &c) {
    return std::clamp<int32_t>(c.ApproachPointCount, 0, ContainerApproachCapacity);
}
// The items (keys) lying in a container, as far as its table holds them.
inline int32_t ItemsInContainer(const TContainer &c) {
    return std::clamp<int32_t>(c.KeyCount, 0, ContainerItemCapacity);
}

// A swaying plant: the top corners of its picture drift between two poses, each on its own timer.
struct TSwaySprite {
    float From[4] = {0, 0, 0, 0};     // pose A: top-left dx, dy, top-right dx, dy
    float To[4] = {0, 0, 0, 0};       // pose B, same order
    int16_t Timer1 = 0, Timer2 = 0;   // top-left and top-right, 0..period
    int16_t Period1 = 1, Period2 = 1; // never 0
    int16_t X = 0, Y = 0;
    uint8_t Small = 0; // variant: 0 for kind 500, 1 for kind 501
};

struct TSwitchTarget {
    uint16_t Index = 0; // resolved at level set-up
    uint16_t Kind = 0;
    uint16_t Floor = 0;
    uint16_t X = 0;
    uint16_t Y = 0;
};

// A wall switch: a master with targets, or a slave that mirrors its master.
struct TSwitch {
    uint16_t Floor = 0;
    uint16_t X = 0;
    uint16_t Y = 0;
    int16_t DrawOffset = 0;
    int16_t GroundHeight = 0;
    uint16_t Kind = 0; // object kind 50..55
    uint8_t State = 0;
    uint16_t Master = 65535; // 65535: a master
    std::vector<TSwitchTarget> Targets;
    int16_t PointerRect[4] = {0, 0, 0, 0};
    int16_t UseArea[4] = {0, 0, 0, 0}; // left, top, right, bottom
    TMapPoint16 UsePoint;
    TMapPoint16 ApproachPoint;
};

// A place of a container that may hold a map item.
struct TItemSpot {
    uint16_t Floor = 0;
    uint16_t X = 0;
    uint16_t Y = 0;
};

struct TDoorLink {
    uint16_t Floor = 0;
    int16_t X = 0;
    uint16_t Y = 0;
    uint16_t Door = 0; // a kind word in the file, the door's index after binding
};

// A key of the map: door keys 0..99, gate keys 100..102.
struct TMapItem {
    int16_t ItemType = 0;
    uint8_t Red = 0;
    uint8_t Green = 0;
    uint8_t Blue = 0;
    int16_t Floor = 0;
    int16_t X = 0; // -1000 once the key has been used
    int16_t Y = 0;
    std::vector<TItemSpot> ContainerLinks;
    std::vector<TDoorLink> DoorLinks;
};

struct TGateSparkle {
    int32_t ToX = 0, ToY = 0;
    int32_t FromX = 0, FromY = 0;
    int32_t SideX = 0, SideY = 0;
    int32_t Time = 0;
    int32_t Period = 0;
};

struct TGateColour {
    uint8_t Red = 130, Green = 130, Blue = 255, Alpha = 0;
};

// The level's one exit gate.
struct TExitGate {
    int32_t X = 0, Y = 0;
    int32_t Height = 0;
    int32_t Floor = 0;
    int32_t CentreX = 0, CentreY = 0;
    TMapPoint32 Outline[9];
    TGateColour OutlineColours[9];
    TGateSparkle Sparkles[64];
    uint8_t Wide = 0;
    int16_t TargetX = 0, TargetY = 0;
};

// One height triangle of a ramp; corner k is (Xk, Yk) with height Hk, corner 0 the apex of its fan.
struct TRampTriangle {
    int16_t X0 = 0, X1 = 0, X2 = 0;
    int16_t Y0 = 0, Y1 = 0, Y2 = 0;
    int16_t H0 = 0, H1 = 0, H2 = 0;
};

// A sloped surface with heights of its own (a bridge or a ramp), a quadrilateral on one floor. The
// map-object pass stores the corners with y as drawn (map y less the ground height); BuildRamps turns
// them into map y and fills the triangles, which the height queries read before the ground.
struct TRamp {
    int32_t Box[4] = {0, 0, 0, 0}; // min x, min y, max x, max y of the corners as drawn
    TMapPoint32 Corners[4];
    uint16_t CornerHeights[4] = {0, 0, 0, 0};
    uint8_t Floor = 0;
    TRampTriangle Triangles[RampTriangleCapacity];
    uint16_t NumTriangles = 0;
};

// One point sampled along a ramp edge.
struct TRampSample {
    int16_t X = 0, Y = 0, H = 0;
};

// An animated decoration's clock; the terrain drawing picks the frame from it.
struct TAnimClock {
    uint16_t Clock = 0; // 0..199
    int16_t Floor = 0;
    int16_t X = 0, Y = 0;
};

// An item flying between the map and an inventory slot (14 bytes in the player record).
struct TItemFlight {
    int16_t FromX = 0, FromY = 0;
    int16_t ToX = 0, ToY = 0;
    int16_t Time = 0; // steps since the start, 0..40
    uint16_t Item = 0;
    uint8_t IsPut = 0; // 1: from the inventory to the map
};

// The icon flight of a taken boost, from the point of taking to its place on the status panel.
struct TBoostFlight {
    int16_t Timer = 0; // steps left, 40 at the start, 0 when none
    int16_t X = 0;     // screen point where it starts
    int16_t Y = 0;
};
// The flights of a player record, one per boost kind in this order.
constexpr int BoostFlightMana = 0, BoostFlightShield = 1, BoostFlightSword = 2, BoostFlightBoots = 3,
              BoostFlightVision = 4, BoostFlightCount = 5;

// A bubble rising in the mana bottle of the status panel.
struct TManaBubble {
    float Rise = 0;      // height above the bottle's bottom
    float Wobble = 0;    // sideways offset
    float Amplitude = 0; // size of the sideways swing
    float Speed = 0;     // rise per step
    uint8_t Size = 0;    // 0..3, selects the sprite
    int16_t Phase = 0;   // swing phase in degrees, 0..359
};
constexpr int ManaBubbleCapacity = 20;

struct TPixelPoint {
    float X = 0, Y = 0, Z = 0;
    float DX = 0, DY = 0;
    float Speed = 0;
    float Fall = 0;
    uint8_t Red = 0, Green = 0, Blue = 0, Alpha = 0;
};

// The dissolving body of a dead hero.
struct TPixelCloud {
    std::vector<TPixelPoint> Points; // owned by the player record
    int32_t Count = 0;
    int32_t Capacity = 0;
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t StepAccumulator = 0;
};
// The points of a cloud in use: its count, as far as its list holds them.
inline size_t PointsInCloud(const TPixelCloud &c) {
    return std::min(static_cast<size_t>(std::max(c.Count, 0)), c.Points.size());
}

struct TBoltPoint {
    int32_t X = 0, Y = 0;
};

struct TBoltColour {
    uint8_t Red = 0, Green = 0, Blue = 0, Alpha = 0;
};

// One of the Magician's four bolts.
struct TLightningBolt {
    int32_t Count = 0;
    int32_t StartX = 0, StartY = 0;
    int32_t EndX = 0, EndY = 0;
    int32_t OffsetX = 0, OffsetY = 0;
    std::vector<TBoltPoint> Points;   // owned by the player record
    std::vector<TBoltColour> Colours; // owned by the player record
};
// The points of a bolt in use: its count, as far as both its lists hold them.
inline size_t PointsInBolt(const TLightningBolt &b) {
    return std::min({static_cast<size_t>(std::max(b.Count, 0)), b.Points.size(), b.Colours.size()});
}

// The records of the beasts: one beast, the extension record of each kind that needs one, and the
// remains a dead beast leaves. Types only; the lists are in creatures/beasts.h.
//
// These records live in memory only. What a network frame carries of a beast (id, position, height,
// frame, floor, direction, kind, scale) is read from them field by field by the frame writer.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// The kinds of beasts (TBeastRec.Kind).
enum TBeastKind : int32_t {
    BeastSpider = 0,
    BeastScorpion = 1,
    BeastSnake = 2,
    BeastMote = 3,
    BeastRat = 4,
    BeastGhost = 5,
    BeastBat = 6,
    BeastFrog = 7,
};
constexpr int32_t BeastKindCount = 8;
// The most beasts a map holds at once.
constexpr uint32_t BeastCapacity = 255;
// Id of a picture-only entry of a network client's list.
constexpr uint16_t SpriteOnlyBeastId = 65535;

// A snake's body: a ring of segments, each the two edge points of the body there and the ground height.
struct TSnakeSegment {
    int32_t AX = 0, AY = 0, BX = 0, BY = 0;
    int32_t Ground = 0;
};
constexpr int32_t SnakeSegmentCount = 21;

struct TSnakeBody {
    std::vector<TSnakeSegment> Segments; // LastSegment + 1 of them
    int32_t Head = 0;                    // ring index of the newest segment
    int32_t LastSegment = SnakeSegmentCount - 1;
    int16_t Step = 0;          // steps into the current arc
    int16_t ArcSteps = 160;    // steps per arc
    int16_t SegmentSteps = 40; // a new segment every SegmentSteps steps
    uint8_t BodyFrame = 80;    // frame of the "Beasts" set stretched along the body
    int32_t HalfWidth = 2;
    int32_t Reach = 10;
    float Radius = 0, Bulge = 1.6f;
    int32_t HeadX = 0, HeadY = 0;
    int32_t SpawnGround = 0;
    int16_t ArcFromX = 0, ArcFromY = 0, ArcToX = 0, ArcToY = 0;
    float CentreX = 0, CentreY = 0;
    int32_t StartAngle = 0, EndAngle = 0;
    uint8_t Side = 0;
    int32_t PathStartX = 0, PathStartY = 0, GoalX = 0, GoalY = 0;
    std::vector<uint16_t> Path;
    float PathLength = 0;
    int16_t PathCount = 0;
    uint8_t Chasing = 0;
    int16_t ChaseTarget = -1;
    int16_t Burst = 0;
};

// A mote drifts from one point and height to the next; its own position stays at its spawn point.
struct TMoteDrift {
    int32_t FromX = 0, FromY = 0, FromHeight = 0;
    int32_t ToX = 0, ToY = 0, ToHeight = 0;
    int32_t Time = 0, Period = 0;
    float Angle = 0; // drift heading in degrees, 0 towards +x, 90 towards +y
};

// One corner of a ghost's picture: its offset eases from one pose to the next and its alpha moves
// linearly between two values over Period steps.
struct TGhostCorner {
    float FromDX = 0, FromDY = 0, ToDX = 0, ToDY = 0;
    uint16_t FromAlpha = 255, ToAlpha = 255;
    uint16_t Time = 0, Period = 1;
};

// The ghost's own state; its corners in the order top-left, top-right, bottom-right, bottom-left.
struct TGhostFlight {
    TGhostCorner Corners[4];
    uint16_t HoverFrom = 40, HoverTo = 50;
    uint16_t HoverTime = 0, HoverPeriod = 0;
    float ExactX = 0, ExactY = 0;
    int32_t StartX = 0, StartY = 0;
    int32_t TargetX = 0, TargetY = 0;
    int32_t Progress = 0, Duration = 0;                 // steps into the flight (or strike) and its length
    int32_t Angle = 0, StartAngle = 0, TargetAngle = 0; // degrees, 0 up, 90 right
    int16_t TurnSign = 1;
    int16_t TurnDelta = 0;
    // On a network client: the two frames and the cross-fade the host sent.
    uint16_t FrameA = 0, FrameB = 0;
    uint8_t Blend = 255;
};

struct TBatFlight {
    float SpeedAcc = 0;
    float ExactX = 0, ExactY = 0;
    std::vector<uint16_t> Path;
    uint16_t PathCount = 0;
    float PathLength = 0;
    int16_t PathIndex = -1;
    int16_t NextX = 0, NextY = 0;
    uint8_t DestFloor = 0;
    int16_t DestX = 0, DestY = 0;
};

struct TBeastRec {
    uint16_t Id = 0;
    int16_t SpawnerIndex = -1; // outside the spawner table: none
    int32_t Floor = 0;
    int32_t X = 0, Y = 0;
    int32_t Z = 0; // height above the ground while leaping or hovering; a frog's absolute height in a jump
    int32_t StartX = 0, StartY = 0, StartGround = 0;    // a frog's jump
    int32_t TargetX = 0, TargetY = 0, TargetGround = 0; // a frog's jump
    float ExactX = 0, ExactY = 0;                       // a rat's exact position
    int32_t Kind = 0;
    int32_t Direction = 0; // 8 directions (0 up, 2 right), 16 for rats
    int32_t Heading = 0;   // a frog's jump angle in degrees
    int32_t Frame = 0;     // frame of the "Beasts" set
    int32_t Anim = 0;
    int32_t Timer = 0; // steps (or sub-steps) left of the current action
    float SpeedAcc = 0, Speed = 0;
    float Scale = 1;
    uint8_t Moving = 0;
    std::unique_ptr<TSnakeBody> Snake;
    std::unique_ptr<TMoteDrift> Mote;
    std::unique_ptr<TGhostFlight> Ghost;
    std::unique_ptr<TBatFlight> Bat;
    uint8_t InWater = 0;
    uint8_t Plan[8] = {}; // coming actions of a spider or scorpion, run from PlanIndex - 1 down
    int8_t PlanIndex = 0;
    uint8_t Attacking = 0;
    uint8_t Bitten = 0;
    int16_t AttackFromX = 0, AttackFromY = 0;
    int16_t TargetPlayer = -1;
    int32_t AttackLeft = 0, AttackTime = 0; // sub-steps left of a leap and its length
    int32_t LoopSound = -1;
    uint8_t KeepFrames = 0; // network client: server frames a picture-only entry still lives
};

// The remains of a beast. The box (the frame's box at the spot) is filled on the host only.
struct TBeastCorpse {
    uint16_t Floor = 0;
    uint16_t X = 0, Y = 0;
    uint16_t Ground = 0;
    int16_t Frame = 0;
    float Scale = 1;
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

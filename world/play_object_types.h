// Records of the objects that appear on a map during play: the hero items (bombs, fire traps, mana
// suckers, magnets, teleports), item bags, thrown stones, magic rings and footprints. Types only; the
// lists that hold them are in world/map_objects.h.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

// One flame of a bomb's fire.
struct TBombFlame {
    int32_t X = 0, Y = 0; // drawn position: rounded FX, rounded FY less Lift
    int32_t Lift = 0;     // height above the ground in the current hop
    float FX = 0, FY = 0; // exact ground position
    float VX = 0, VY = 0; // motion per step
    int32_t Energy = 0;   // steps of the current hop; 0 or less: settled
    int32_t HopStep = 0;
    uint8_t Red = 0, Green = 0, Blue = 0, Alpha = 0;
    int32_t Frame = 0; // 0..7 of the effects set
};

// A bomb from its laying until its fire has died out.
struct TBomb {
    int32_t Floor = 0;
    int32_t X = 0, Y = 0;
    int32_t Height = 0; // ground height under the bomb
    uint16_t Owner = 0;
    uint8_t Variant = 0; // 0..3: one of four fuse animations
    uint8_t FuseFrame = 0;
    int16_t FuseTotal = 40;
    int16_t Fuse = 0; // steps left until ignition; 0 once the fire burns
    TBombFlame Flames[32];
    int32_t LightRadius = 1;
    float LightIntensity = 0.0f;
    uint8_t Hissed = 0;
};

// A laid teleport: the exit is laid first, the entrance second.
struct TTeleport {
    uint8_t Armed = 0;
    uint8_t EntranceLaid = 0;
    int32_t EntranceX = 0, EntranceY = 0, EntranceHeight = 0, EntranceFloor = 0;
    int32_t ExitX = 0, ExitY = 0, ExitHeight = 0, ExitFloor = 0;
    int16_t ExitDelay = 0;
    int16_t EntranceDelay = 0;
    uint16_t Owner = 0;
    int16_t ExitGlow = 0;
    int16_t EntranceGlow = 0;
    int16_t Phase = 0; // 0..49
};

// A laid magnet.
struct TMagnet {
    uint8_t Armed = 0;
    uint16_t Owner = 0;
    int32_t Floor = 0;
    int32_t X = 0, Y = 0;
    int32_t Height = 0;
    float Radius = 0.0f; // 65 at laying, at most 100
    float Energy = 0.0f;
    int32_t RingBase = 15;
    int16_t ArmDelay = 0;
    int16_t Pulse = 0; // 0..29
    int16_t Glow = 0;
    int32_t SoundHandle = -1; // the looping hum
    uint8_t SeenBy[8] = {};
};

struct TFireTrapFlame {
    int16_t X = 0, Y = 0; // relative to the trap's centre
    int16_t Size = 0;     // drawing scale in 1/256
    uint8_t FadeSteps = 0;
    uint8_t FramePhase = 0;
    uint8_t Red = 0;
    uint8_t GreenBlue = 0;
};

// A laid fire trap.
struct TFireTrap {
    int32_t Owner = 0;
    int32_t Floor = 0;
    int32_t X = 0, Y = 0;
    int32_t Height = 0;
    int16_t ArmDelay = 150;
    int16_t BurnTime = 50;
    uint8_t Sprung = 0;
    uint8_t Armed = 0;
    TFireTrapFlame Flames[10];
    uint8_t Victims[7] = {};
    uint8_t VictimCount = 0;
};
// The players a fire trap burnt in this firing, as far as its list holds them.
inline int32_t FireTrapVictims(const TFireTrap &t) {
    return std::min<int32_t>(t.VictimCount, static_cast<int32_t>(std::size(t.Victims)));
}

// A hero image flying from a player to a container (a mana sucker laid) or back (a shot at the opener).
struct TManaSuckerFlight {
    uint8_t Floor = 0;
    int16_t ContainerX = 0, ContainerY = 0, ContainerHeight = 0;
    int16_t StartX = 0, StartY = 0, StartHeight = 0;
    int16_t CurX = 0, CurY = 0, CurHeight = 0;
    int16_t Timer = 0;
    uint8_t Owner = 0;
    uint8_t HeroClass = 0;
    int16_t AnimFrame = 0;
    int16_t Container = 0;
};

// The items a dead player dropped.
struct TItemBag {
    int32_t Floor = 0;
    int32_t X = 0, Y = 0;
    int32_t Height = 0;
    std::vector<uint16_t> Items; // map-item indexes; empty on clients
    uint16_t ItemCount = 0;
    uint16_t Phase = 0; // 0..49
    uint8_t SeenBy[7] = {};
    uint16_t Owner = 0;
    int32_t AiTimer = 0;
};
// The items lying in a bag, as far as its list holds them.
inline size_t ItemsInBag(const TItemBag &b) {
    return std::min<size_t>(b.ItemCount, b.Items.size());
}

// One thrown stone.
struct TStone {
    float X = 0, Y = 0;
    float Z = 0; // height above the ground; negative once it falls off the walk area
    float DX = 0, DY = 0;
    float VZ = 0;
    float Speed = 0;
    float Carry = 0;
    uint8_t Active = 0;
    uint8_t Hit = 0;
    uint8_t OffGround = 0;
    uint8_t Look = 0, Size = 0;
    uint8_t Life = 0;
    int32_t Sound = -1;
};

// One throw of stones.
struct TProjectile {
    int32_t Floor = 0;
    float Angle = 0.0f;
    TStone Stones[21];
    uint16_t SplashCount = 0;
    int16_t Owner = 0;
    uint8_t HitList[7] = {};
    uint8_t HitCount = 0;
};
// The players a projectile has hit, as far as its list holds them.
inline int32_t ProjectileHits(const TProjectile &p) {
    return std::min<int32_t>(p.HitCount, static_cast<int32_t>(std::size(p.HitList)));
}

struct TBurstSpark {
    float Angle = 0.0f;
    float Spin = 0.0f;
    uint16_t Alpha = 0;
    uint16_t Rank = 0;
};

// A magic ring cast by a Knight.
struct TParticleBurst {
    uint16_t Owner = 0;
    int16_t Direction = 0;
    int16_t Floor = 0;
    int16_t X = 0, Y = 0;
    int16_t Z = 0;
    int16_t Delay = 0;
    int16_t Gather = 20;
    TBurstSpark Sparks[10];
    uint8_t HitFlags[7] = {};
    int16_t Life = 40;
};

struct TFootprintCorner {
    int16_t X = 0, Y = 0;
};

// One footprint.
struct TFootprint {
    int16_t Floor = 0;
    int16_t X = 0, Y = 0;
    int16_t Height = 0;
    TFootprintCorner Corners[4];
    uint16_t Kind = 0; // hero class of the walker
    uint16_t Player = 0;
    float Angle = 0.0f;
    float Sin = 0.0f, Cos = 0.0f;
    float Strength = 0.0f;
    uint8_t Colour[4] = {};
    uint8_t Faint = 0;
    uint8_t Side = 0;
    int32_t Age = 0;
};

// The demo data's world graphics: every true-colour set a map of the four worlds loads (sets 30..38),
// drawn procedurally with the layers, object kinds, shapes, heights and meshes that map preparation
// and the lit drawing read. Stored in pak "25" so the world atlases can be packed from them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DemoPakContents;

// The frames of a world's main set ("001".."004"): frame index = DemoWorldFrame(role). The demo maps
// place these. The first DemoWorldLeverFrames frames are a switched-on lever, one per switch kind 50..55:
// the caves and the forest draw frame (kind - 50) of their main set over a lever that is on.
constexpr int DemoWorldLeverFrames = 6;
enum TDemoWorldRole {
    WorldRoleGround = 0,
    WorldRoleWall = 1,
    WorldRoleExitGate = 2,
    WorldRoleContainer = 3,
    WorldRoleDoor = 4, // a plain decoration in the forest, which has no doors
    WorldRoleManaPool = 5,
    WorldRoleBridge = 6, // a ramp (object kind 530): its walk quad is the ramp's quad
    // Further map objects; a role the world has no kind for is a plain decoration there.
    WorldRoleContainer2 = 7, // containers of two more of the world's kinds
    WorldRoleContainer3 = 8,
    WorldRoleLid = 9,        // prisons: the lid of the second container kind
    WorldRoleDoorPairA = 10, // the two frames of one door (rocks: two leaves of a door)
    WorldRoleDoorPairB = 11,
    WorldRoleTrap = 12,
    WorldRoleTrapPart = 13,
    WorldRoleTrapPart2 = 14, // forest: the overlay jaw, placed before its trap
    WorldRoleSwitch = 15,
    WorldRoleSway = 16, // forest: the swaying trees, large and small sway, and a tree's shadow
    WorldRoleSwaySmall = 17,
    WorldRoleSwayShadow = 18,
    WorldRoleStairsUp = 19, // floor zones: their crossing leads one floor up (40) or down (41)
    WorldRoleStairsDown = 20,
    WorldRoleGroundWorn = 21, // ground tiles worn in three ways, strewn among the plain ones
    WorldRoleGroundCount = 3,
    WorldRoleCount = WorldRoleGroundWorn + WorldRoleGroundCount
};

constexpr int DemoWorldFrame(int role) {
    return role + DemoWorldLeverFrames;
}

// The bridge's walk quad around its point: corners (-w, -l), (w, -l), (w, l), (-w, l) as drawn. Placed on a
// cell's centre column, its corners fall on corners of the ground tiles' walk quads: on a rock map, whose
// walk space is the union of the walk quads, a corner met by no other quad would start walk lines there.
constexpr int DemoBridgeHalfWidth = 32;
constexpr int DemoBridgeHalfLength = 96;

// The closed quad of a world's key door (role WorldRoleDoor) about its point: left, top, right, bottom.
struct TDemoDoorQuad {
    int L = 0, T = 0, R = 0, B = 0;
};
TDemoDoorQuad DemoKeyDoorQuad(unsigned world);

// Property words the demo world frames carry.
struct TDemoFrameProps {
    int16_t Layer = 0;
    uint16_t ObjectKind = 0;
};

// The main set's file name without extension for world 0..3 ("001" for world 0).
std::string DemoWorldSet(unsigned world);
// Layer and object kind of a role of the main set of world 0..3.
TDemoFrameProps DemoWorldRoleProps(unsigned world, int role);
// Every set file (without extension) of the world in load order, and the frame count the demo gives it.
std::vector<std::string> DemoWorldSetFiles(unsigned world);
int DemoWorldFrameCount(const std::string &setFile);

// Appends the world sets of all four worlds to pak "25". False when a frame could not be encoded.
bool AddDemoWorldGraphics(DemoPakContents &paks);

#include "tools/lib/demo_maps.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <utility>
#include <vector>

#include "tools/lib/demo_beasts.h"
#include "tools/lib/demo_graphics.h"
#include "tools/lib/demo_menu_scene.h"
#include "tools/lib/demo_paks.h"
#include "tools/lib/demo_water.h"
#include "tools/lib/demo_world_graphics.h"
#include "tools/lib/map_builder.h"

namespace {

// The frames of a world set by role; the world graphics give each its layer and object kind.
enum DemoFrameRole {
    RoleGround = WorldRoleGround,
    RoleWall = WorldRoleWall,
    RoleExitGate = WorldRoleExitGate,
    RoleContainer = WorldRoleContainer,
    RoleDoor = WorldRoleDoor,
    RoleManaPool = WorldRoleManaPool,
    RoleBridge = WorldRoleBridge
};

std::string WorldSetFile(unsigned world) {
    char name[16];
    std::snprintf(name, sizeof name, "%03u.fc3", world + 1);
    return name;
}

std::string WorldFrame(unsigned world, int role) {
    char set[8];
    std::snprintf(set, sizeof set, "%03u", world + 1);
    return DemoFrameName(set, DemoWorldFrame(role));
}

bool CornerCell(unsigned world, int cx, int cy, int w, int h) {
    return world == 3 && ((cx <= 1 && cy <= 1) || (cx >= w - 2 && cy >= h - 2));
}

// A light of a map: where it rests, its reach and colour, how far it drifts and how dim it flickers.
struct RoomLight {
    int32_t x, y, z, radius;
    uint8_t red, green, blue;
    int32_t jitter;
    uint8_t dimmest;
};

// The lights of a room: a broad steady one high over the middle and a flickering lamp in each quarter.
// Lights hang high: a surface takes a light's share by the steepness it falls at.
std::vector<RoomLight> RoomLights(int w, int h) {
    const int32_t rw = w * 64, rh = h * 64;
    std::vector<RoomLight> lights = {{rw / 2, rh / 2, 260, 760, 255, 220, 180, 0, 255}};
    const RoomLight lamp = {0, 0, 140, 340, 255, 170, 90, 6, 170};
    for (int qy = 1; qy <= 3; qy += 2)
        for (int qx = 1; qx <= 3; qx += 2) {
            RoomLight l = lamp;
            l.x = rw * qx / 4;
            l.y = rh * qy / 4;
            lights.push_back(l);
        }
    return lights;
}

// Steady lamps in rows and columns at most six cells apart as well, the outer ones 160 in from the map's
// edges, so no part of a map is dark and a hero standing anywhere is lit as the ground around him; in the
// world's own light.
std::vector<int32_t> LampLine(int32_t length) {
    const int32_t span = std::max(length - 320, 0);
    const int32_t gaps = std::max((span + 383) / 384, 1);
    std::vector<int32_t> at;
    for (int32_t i = 0; i <= gaps; ++i)
        at.push_back(160 + span * i / gaps);
    return at;
}

std::vector<RoomLight> LampGrid(unsigned world, int w, int h) {
    static const uint8_t colours[4][3] = {{255, 225, 190}, {255, 205, 160}, {240, 255, 220}, {225, 232, 255}};
    const uint8_t *c = colours[world < 4 ? world : 0];
    std::vector<RoomLight> lamps;
    for (const int32_t y : LampLine(h * 64))
        for (const int32_t x : LampLine(w * 64))
            lamps.push_back({x, y, 220, 560, c[0], c[1], c[2], 0, 255});
    return lamps;
}

// The lights of a room as placed on its floor.
struct PlacedLight {
    uint32_t Index;
    RoomLight Light;
};

// Places a frame and links it to every light of the room that reaches its cell.
void PlaceLit(MapBuilder &b, uint32_t floor, const std::vector<PlacedLight> &lights, const std::string &set,
              const std::string &frame, int32_t x, int32_t y, int16_t scale = 256, bool mirrored = false) {
    const uint32_t idx = b.PlaceFrame(floor, set, frame, x, y, 0, scale, mirrored);
    const uint32_t cx = static_cast<uint32_t>(x / 64), cy = static_cast<uint32_t>(y / 64);
    for (const PlacedLight &l : lights) {
        const int64_t dx = x - l.Light.x, dy = y - l.Light.y;
        const int64_t reach = l.Light.radius + 46; // to the cell's far corner
        if (dx * dx + dy * dy <= reach * reach)
            b.LinkLight(floor, l.Index, cx, cy, idx);
    }
}

// The wall cells inside a map's border, row by row (w x h, true for a wall); empty for none.
using WallPlan = std::vector<bool>;

// Ground everywhere but the border and the planned inner walls, walls there, each frame linked to the
// lights that reach it (the room's own and any further ones, which come after them).
std::vector<PlacedLight> BuildRoom(MapBuilder &b, unsigned world, uint32_t floor, int w, int h,
                                   const std::vector<RoomLight> &further = {}, const WallPlan &walls = {}) {
    const std::string set = WorldSetFile(world);
    std::vector<PlacedLight> lights;
    std::vector<RoomLight> all = RoomLights(w, h);
    all.insert(all.end(), further.begin(), further.end());
    for (const RoomLight &r : all) {
        const uint32_t i = b.AddLight(floor, r.x, r.y, r.z, r.radius, r.red, r.green, r.blue);
        TLightRec &l = b.Def().Floors.at(floor).Lights.at(i).Light;
        l.JitterX = l.JitterY = r.jitter;
        l.JitterZ = r.jitter / 2;
        l.IntensityMin = r.dimmest;
        lights.push_back({i, r});
    }
    for (int cy = 0; cy < h; ++cy)
        for (int cx = 0; cx < w; ++cx) {
            if (CornerCell(world, cx, cy, w, h))
                continue;
            const bool border =
                cx == 0 || cy == 0 || cx == w - 1 || cy == h - 1 ||
                (!walls.empty() &&
                 walls[static_cast<size_t>(cy) * static_cast<size_t>(w) + static_cast<size_t>(cx)]);
            // Forest ground tiles stand at their cell's top-left corner, everything else at its centre.
            // Every other tile or so is a worn one, by a hash of the cell.
            const int at = world == 2 && !border ? 0 : 32;
            const uint32_t hash = (static_cast<uint32_t>(cx) * 73856093u ^
                                   static_cast<uint32_t>(cy) * 19349663u ^ floor * 83492791u) %
                                  7u;
            const int ground =
                hash < WorldRoleGroundCount ? WorldRoleGroundWorn + static_cast<int>(hash) : RoleGround;
            PlaceLit(b, floor, lights, set, WorldFrame(world, border ? RoleWall : ground), cx * 64 + at,
                     cy * 64 + at);
            // The caves light their ground and walls by the light grid, whose vertices take the lights of
            // the ground tiles around them: walls stand on ground too, so their corners are lit.
            if (border && world == 1)
                PlaceLit(b, floor, lights, set, WorldFrame(world, RoleGround), cx * 64 + at, cy * 64 + at);
        }
    return lights;
}

// Ground rising gently eastwards, 36 lower along the ravine's vertex rows and darker there.
void ShapeSlopes(MapBuilder &b, int w, int h) {
    MapDef &m = b.Def();
    std::vector<uint16_t> &heights = m.Heights->at(0);
    std::vector<uint8_t> &shades = m.Shades->at(0);
    for (int vy = 0; vy <= h; ++vy)
        for (int vx = 0; vx <= w; ++vx) {
            const bool ravine = vy == 4 || vy == 5;
            const size_t i = static_cast<size_t>(vy) * static_cast<size_t>(w + 1) + static_cast<size_t>(vx);
            heights[i] = static_cast<uint16_t>(40 + vx * 3 - (ravine ? 36 : 0));
            shades[i] = static_cast<uint8_t>(ravine ? 170 : 255 - vx * 2);
        }
}

// The room's emitters: prisons and caves jets down and right, each lighting its corner while it
// burns; forest dust down, right and left; rocks launchers shooting right across the room and down.
// The first is worked by the room's switch as well.
struct DemoEmitter {
    uint16_t Kind;
    int16_t X, Y;
    int16_t Delay;
};

std::vector<DemoEmitter> DemoEmitters(unsigned world, int w) {
    const int16_t right = static_cast<int16_t>(w * 64 - 40);
    switch (world) {
    case 0:
        return {{60, 440, 40, 30}, {61, 40, 240, 40}};
    case 1:
        return {{60, 440, 60, 30}, {61, 40, 240, 40}, {62, right, 330, 10}};
    case 2:
        return {{60, 440, 40, 30}, {61, 40, 240, 40}, {62, right, 330, 20}};
    default: // launched clear of the walls' block quads
        return {{711, 440, 80, 30}, {713, 60, 250, 0}};
    }
}

// A jet's own light, where its flame burns; worlds without jet lights have none.
std::vector<RoomLight> EmitterLights(unsigned world, int w) {
    std::vector<RoomLight> lights;
    if (world > 1)
        return lights;
    for (const DemoEmitter &e : DemoEmitters(world, w)) {
        const bool down = e.Kind == 60;
        lights.push_back({e.X + (down ? 14 : 80), e.Y + (down ? 80 : 12), 40, 200, 255, 150, 60, 0, 255});
    }
    return lights;
}

void AddDemoEmitters(MapBuilder &b, unsigned world, int w, uint32_t firstLight) {
    uint32_t light = firstLight;
    for (const DemoEmitter &e : DemoEmitters(world, w)) {
        b.AddEmitter(0, e.X, e.Y, e.Kind, world <= 1 ? static_cast<int16_t>(light++) : -1);
        TEmitter &r = b.Def().Emitters->back();
        r.Period = 200;
        r.Delay = e.Delay;
    }
}

// More of the objects map preparation makes from frames: two more containers of the world's kinds
// (one mirrored; the rocks' mirrored and scaled ones turn their geometry), a lid, one door of two
// frames, a trap with its parts worked by a switch, and in the forest swaying trees with a shadow, two
// of them standing where the forest gate's trees are.
void PlaceMapObjects(MapBuilder &b, const std::vector<PlacedLight> &lights, unsigned world, int w, int h) {
    const std::string set = WorldSetFile(world);
    auto place = [&](int role, int32_t x, int32_t y, int16_t scale = 256, bool mirrored = false) {
        if (DemoWorldRoleProps(world, role).ObjectKind != 0 || role == WorldRoleSwayShadow)
            PlaceLit(b, 0, lights, set, WorldFrame(world, role), x, y, scale, mirrored);
    };
    const TDemoMapObjects at = DemoMapObjectPoints(world, w, h);
    place(WorldRoleContainer2, at.Container2X, at.Container2Y, 256, world == 3);
    place(WorldRoleLid, at.Container2X, at.Container2Y);
    place(WorldRoleContainer3, at.Container3X, at.Container3Y, world == 3 ? 320 : 256, true);
    if (world == 3) // a rocks door: its fixed frame, then its two leaves
        place(WorldRoleDoor, at.DoorX, at.DoorY);
    place(WorldRoleDoorPairA, at.DoorX, at.DoorY);
    place(WorldRoleDoorPairB, at.DoorX, at.DoorY + (world == 3 ? 0 : 128));
    place(WorldRoleTrap, at.TrapX, at.TrapY);
    // The caves' trap parts stand 17 below the trap's point; the forest's overlay jaw is met before its
    // trap and joins the trap made next.
    const int32_t partY = at.TrapY + (world == 1 ? 17 : 0);
    place(WorldRoleTrapPart, at.TrapX, partY);
    place(WorldRoleTrapPart2, at.TrapX, partY);
    place(WorldRoleSwitch, at.SwitchX, at.SwitchY);
    TSwitch lever;
    lever.X = static_cast<uint16_t>(at.SwitchX);
    lever.Y = static_cast<uint16_t>(at.SwitchY);
    lever.Kind = DemoWorldRoleProps(world, WorldRoleSwitch).ObjectKind;
    lever.State = 1;
    TSwitchTarget trap;
    trap.Kind = DemoWorldRoleProps(world, WorldRoleTrap).ObjectKind;
    trap.X = static_cast<uint16_t>(at.TrapX);
    trap.Y = static_cast<uint16_t>(at.TrapY);
    lever.Targets.push_back(trap);
    const DemoEmitter jet = DemoEmitters(world, w).front();
    TSwitchTarget emitter;
    emitter.Kind = jet.Kind;
    emitter.X = static_cast<uint16_t>(jet.X);
    emitter.Y = static_cast<uint16_t>(jet.Y);
    lever.Targets.push_back(emitter);
    b.AddSwitch(lever);
    if (world == 2) {
        for (const auto &[x, y] : {std::pair{300, 100}, std::pair{420, 100}}) {
            place(WorldRoleSway, x, y);
            place(WorldRoleSwayShadow, x, y);
        }
        place(WorldRoleSwaySmall, 150, 110);
        place(WorldRoleSwayShadow, 150, 110);
    }
}

// The spawners of the world's small beasts, in open ground away from the start points, and a mote
// spawner on every map. Births every 1 to 4 seconds up to a few beasts each.
void AddBeastSpawners(MapBuilder &b, unsigned world, int w) {
    enum : uint8_t { Spider = 0, Scorpion = 1, Mote = 3, Rat = 4 };
    if (world == 0 || world == 3) {
        b.AddBeastSpawner(440, 250, 0, Spider, 1, 4, 4);
        b.AddBeastSpawner(w * 32 + 150, 520, 0, Scorpion, 1, 4, 3);
    }
    if (world == 0)
        b.AddBeastSpawner(w * 64 - 400, 270, 0, Rat, 1, 4, 3);
    b.AddBeastSpawner(w * 32 - 100, 250, 0, Mote, 1, 3, 3);
}

// Campaign map sizes in cells by level (1..6) and world: the first levels small, later ones larger, the
// rocks' last one the largest a network game carries (positions travel as at most 3795 units).
struct MapSize {
    int W, H;
};
MapSize CampaignMapSize(unsigned world, unsigned level) {
    static const MapSize sizes[6][4] = {
        {{18, 10}, {18, 10}, {18, 10}, {18, 10}}, {{22, 14}, {24, 14}, {22, 16}, {26, 14}},
        {{28, 20}, {30, 22}, {32, 20}, {30, 24}}, {{38, 30}, {40, 32}, {36, 34}, {42, 30}},
        {{46, 40}, {50, 44}, {48, 48}, {59, 59}}, {{26, 18}, {34, 26}, {26, 18}, {26, 18}}};
    return sizes[level >= 1 && level <= 6 ? level - 1 : 0][world < 4 ? world : 0];
}

// A campaign map is a hall of the containers and start points and, along its east side behind a wall,
// a strip with the third gate-key part and the exit gate. The strip's wall has one open gap, north, by
// the third part's container; a wall across the strip shuts the exit gate off south of it, its one gap
// closed by the key's locked door, passed north to south. The forest's locked gate stands there between
// two trees, and the strip's wall opens south of it as well: a gate has no side to work it from.
constexpr int GateStripWidth = 3; // cells between the strip's wall and the east border
constexpr int StripGapRow = 3;    // the row of the open gap in the strip's wall
constexpr int KeyDoorRow = 6;     // the row of the wall across the strip
constexpr int HallWallRow = 9;    // maps of 14 rows and more: the wall between the upper hall and the rest

int StripWallColumn(int w) {
    return w - 2 - GateStripWidth;
}

// The column of the key door's gap in the wall across the strip: the strip's middle.
int KeyDoorColumn(int w) {
    return StripWallColumn(w) + 2;
}

// The strip's walls; on taller maps the upper hall's wall with passages two cells wide every eight cells,
// and pillars in the lower hall, clear of the Mana Pool in the map's middle.
WallPlan CampaignWalls(unsigned world, int w, int h) {
    WallPlan walls(static_cast<size_t>(w) * static_cast<size_t>(h), false);
    auto wall = [&](int cx, int cy) {
        walls[static_cast<size_t>(cy) * static_cast<size_t>(w) + static_cast<size_t>(cx)] = true;
    };
    const int strip = StripWallColumn(w);
    for (int cy = 1; cy < h - 1; ++cy)
        if (cy != StripGapRow && (world != 2 || cy != KeyDoorRow + 1))
            wall(strip, cy);
    for (int cx = strip + 1; cx < w - 1; ++cx)
        if (cx != KeyDoorColumn(w))
            wall(cx, KeyDoorRow);
    if (h < 14)
        return walls;
    for (int cx = 1; cx < strip; ++cx)
        if (cx % 8 != 2 && cx % 8 != 3)
            wall(cx, HallWallRow);
    for (int cy = 15; cy <= h - 5; cy += 6)
        for (int cx = 3; cx < strip - 1; cx += 6)
            if (std::abs(cx - w / 2) > 2 || std::abs(cy - h / 2) > 2)
                wall(cx, cy);
    return walls;
}

// The key door's point: its closed quad centred on the gap in the wall across the strip (the forest's
// gate stands in the middle of the gap).
std::pair<int16_t, int16_t> KeyDoorPoint(unsigned world, int w) {
    const int gx = KeyDoorColumn(w) * 64 + 32, gy = KeyDoorRow * 64 + 32;
    if (world == 2)
        return {static_cast<int16_t>(gx), static_cast<int16_t>(gy)};
    const TDemoDoorQuad q = DemoKeyDoorQuad(world);
    return {static_cast<int16_t>(gx - (q.L + q.R) / 2), static_cast<int16_t>(gy - (q.T + q.B) / 2)};
}

// Walkers keep this far from the map's fixed obstacles (not from doors, which open and shut).
constexpr int WalkerClearance = 16;

// A door narrower than its wall's gap leaves room beside it: a post of wall on each side narrows the gap
// until the walkers' clearance from the posts reaches a little into the door's closed quad, so no one
// slips past the locked door while the open door leaves room to walk through. The gap runs from gapFrom
// to gapTo along the wall (along x, or along y for a wall running down the map), whose middle line lies
// at `across`; the closed quad spans quadFrom..quadTo along the wall.
struct TWallGap {
    bool AlongX;
    int GapFrom, GapTo, Across;
    int QuadFrom, QuadTo;
};

void PlaceDoorPosts(MapBuilder &b, uint32_t floor, const std::vector<PlacedLight> &lights, unsigned world,
                    const TWallGap &g) {
    const int centre = (g.QuadFrom + g.QuadTo) / 2;
    const int openHalf = (g.QuadTo - g.QuadFrom - 2) / 2 + WalkerClearance; // the gap left between the posts
    // Each post reaches 2 into the wall beside the gap.
    for (const auto &[from, to] :
         {std::pair{g.GapFrom - 2, centre - openHalf}, std::pair{centre + openHalf, g.GapTo + 2}}) {
        const int half = (to - from) / 2;
        if (half <= 0)
            continue;
        const int16_t scale = static_cast<int16_t>(half * 256 / 32); // a wall frame is one cell across
        const int along = (from + to) / 2;
        PlaceLit(b, floor, lights, WorldSetFile(world), WorldFrame(world, RoleWall),
                 g.AlongX ? along : g.Across, g.AlongX ? g.Across : along, scale);
    }
}

// The key door of a campaign map stands in the one-cell gap of the wall across the strip.
void PlaceKeyDoorPosts(MapBuilder &b, const std::vector<PlacedLight> &lights, unsigned world, int w) {
    const TDemoDoorQuad q = DemoKeyDoorQuad(world);
    const int gapL = KeyDoorColumn(w) * 64, gx = gapL + 32;
    const int half = (q.R - q.L) / 2;
    PlaceDoorPosts(b, 0, lights, world, {true, gapL, gapL + 64, KeyDoorRow * 64 + 32, gx - half, gx + half});
}

std::vector<uint8_t> CampaignMap(unsigned world, unsigned level) {
    const MapSize size = CampaignMapSize(world, level);
    const int w = size.W, h = size.H;
    MapBuilder b(world, static_cast<uint32_t>(w), static_cast<uint32_t>(h), 1);
    b.Def().Names = {"demo"};
    std::vector<RoomLight> further = EmitterLights(world, w); // the emitters' lights first
    for (const RoomLight &l : LampGrid(world, w, h))
        further.push_back(l);
    const std::vector<PlacedLight> lights = BuildRoom(b, world, 0, w, h, further, CampaignWalls(world, w, h));
    b.FlatGrids();
    AddDemoEmitters(b, world, w, static_cast<uint32_t>(RoomLights(w, h).size()));
    const std::string set = WorldSetFile(world);
    if (const std::optional<TDemoBridge> bridge = DemoMapBridge(level)) {
        ShapeSlopes(b, w, h);
        PlaceLit(b, 0, lights, set, WorldFrame(world, RoleBridge), bridge->X, bridge->Y);
    }
    // Three containers holding the gate-key parts, the exit gate at the far side. The middle one stands
    // clear of the row of start points below it.
    const int16_t containers[3][2] = {
        {200, 200}, {static_cast<int16_t>(w * 32), 400}, {static_cast<int16_t>(w * 64 - 200), 200}};
    for (const auto &c : containers)
        PlaceLit(b, 0, lights, set, WorldFrame(world, RoleContainer), c[0], c[1]);
    // The prisons' gate is entered 53 right of its point: every gate opens at the same place.
    PlaceLit(b, 0, lights, set, WorldFrame(world, RoleExitGate), w * 64 - 160 - (world == 0 ? 53 : 0),
             h * 64 - 160);
    PlaceLit(b, 0, lights, set, WorldFrame(world, RoleManaPool), w * 32, h * 32);
    for (int k = 0; k < 3; ++k) {
        TMapItem part;
        part.ItemType = static_cast<int16_t>(100 + k);
        part.Red = static_cast<uint8_t>(k == 0 ? 255 : 60);
        part.Green = static_cast<uint8_t>(k == 1 ? 255 : 60);
        part.Blue = static_cast<uint8_t>(k == 2 ? 255 : 60);
        part.ContainerLinks.push_back(
            TItemSpot{0, static_cast<uint16_t>(containers[k][0]), static_cast<uint16_t>(containers[k][1])});
        b.AddMapItem(part);
    }
    // The locked door in the wall across the strip, or the forest's gate there (the map's first), with
    // its key.
    {
        const auto [doorX, doorY] = KeyDoorPoint(world, w);
        if (world == 2) {
            for (int dx : {-64, 64}) {
                PlaceLit(b, 0, lights, set, WorldFrame(world, WorldRoleSway), doorX + dx, doorY);
                PlaceLit(b, 0, lights, set, WorldFrame(world, WorldRoleSwayShadow), doorX + dx, doorY);
            }
            b.AddForestGate(static_cast<int16_t>(doorX - 64), doorY, static_cast<int16_t>(doorX + 64), doorY);
        } else {
            PlaceLit(b, 0, lights, set, WorldFrame(world, RoleDoor), doorX, doorY);
            PlaceKeyDoorPosts(b, lights, world, w);
        }
        TMapItem key;
        // A key of type 0 is the one a hero heads for its door with, the gate-key parts in hand; the
        // forest's gate, with no side to work it from, takes a key of another type.
        key.ItemType = static_cast<int16_t>(world == 2 ? 1 : 0);
        key.Red = 200;
        key.Green = 180;
        key.Blue = 40;
        // Its marker floats over the door it opens.
        key.X = static_cast<int16_t>(doorX + 40);
        key.Y = static_cast<int16_t>(doorY - 70);
        key.ContainerLinks.push_back(
            TItemSpot{0, static_cast<uint16_t>(containers[0][0]), static_cast<uint16_t>(containers[0][1])});
        key.DoorLinks.push_back(DemoKeyDoorLink(world, doorX, doorY));
        b.AddMapItem(key);
    }
    PlaceMapObjects(b, lights, world, w, h);
    for (int i = 0; i < 7; ++i)
        b.AddStartPoint(160 + i * 64, h * 64 - 180, 0, 0);
    for (int i = 0; i < 14; ++i)
        b.AddPickupSpawn(0, static_cast<uint16_t>(140 + (i % 7) * 90),
                         static_cast<uint16_t>(i < 7 ? 300 : 380));
    // A pond in the lower left corner, clear of the trap and the switch along the bottom wall.
    AddDemoPond(b, 72, h * 64 - 168, 296, h * 64 - 84);
    if (world == 2)
        AddDemoRiver(b, 256, 320);
    b.AddBeastPoint(0, static_cast<int16_t>(w * 32), 200);
    AddBeastSpawners(b, world, w);
    AddDemoCaveAndForestBeasts(b, world, w, h);
    if (world == 2)
        b.AddForestGate(300, 100, 420, 100);
    return b.Bytes();
}

// A key of the tutorial: hidden in a container at `spot` (none for the keys the tutorial hands out in a
// bag), opening the door `link` names.
TMapItem TutorialKey(int16_t type, uint8_t red, uint8_t green, uint8_t blue, const TItemSpot *spot,
                     const TDoorLink &link) {
    TMapItem key;
    key.ItemType = type;
    key.Red = red;
    key.Green = green;
    key.Blue = blue;
    if (spot != nullptr)
        key.ContainerLinks.push_back(*spot);
    key.DoorLinks.push_back(link);
    return key;
}

// The tutorial's walls, floor by floor, as cells: runs of wall along a row or down a column, each with the
// cells left open in it.
struct TWallRun {
    bool AlongRow;
    int Line, From, To;
    std::vector<int> Open;
};

WallPlan TutorialWalls(int w, int h, const std::vector<TWallRun> &runs) {
    WallPlan walls(static_cast<size_t>(w) * static_cast<size_t>(h), false);
    for (const TWallRun &r : runs)
        for (int k = r.From; k <= r.To; ++k)
            if (std::find(r.Open.begin(), r.Open.end(), k) == r.Open.end()) {
                const int cx = r.AlongRow ? k : r.Line, cy = r.AlongRow ? r.Line : k;
                walls[static_cast<size_t>(cy) * static_cast<size_t>(w) + static_cast<size_t>(cx)] = true;
            }
    return walls;
}

// The tutorial's course over three prisons halls, with everything its lessons point at. Floor 0: the
// start room with the first key's chest, its door north into the hall of the two switches that work the
// guillotines and fires in the wall's two gaps, the rats' room beyond with the second key and its door
// east into the Mana Pool's hall, where the skill and item lessons are held, with the guillotine of the
// teleport lesson and its switch, the boosts' spawn points and the third key's bag; that key's door leads
// south to the stairs up. Floor 1: the combat hall, the fourth key's door north out of it and the stairs
// up to the underground. Floor 2: the three parts of the Skull Key and the gate.
std::vector<uint8_t> TutorialMap() {
    const int w = 32, h = 28; // the third key's bag lies at x 1849, clear of the east wall
    MapBuilder b(0, w, h, 3);
    const std::vector<TWallRun> runs[3] = {
        {{true, 18, 1, 18, {10, 11}},    // the start room's north wall, the first key's door in it
         {false, 19, 16, 26, {}},        // between the start room and the stairs
         {true, 16, 20, 30, {27, 28}},   // the stairs' north wall, the third key's door in it
         {false, 16, 1, 17, {8, 9, 10}}, // between the rats' room and the pool's hall, the second key's door
         {true, 13, 1, 15, {9, 12}}},    // the guillotines' wall, a guillotine in each gap
        {{true, 21, 13, 30, {14, 15}},   // the combat hall's north wall, the fourth key's door in it
         {false, 13, 22, 26, {}}},
        {{true, 10, 16, 16, {}}, {true, 5, 8, 8, {}}}, // two pillars in the underground
    };
    std::vector<std::vector<PlacedLight>> lights;
    for (uint32_t f = 0; f < 3; ++f)
        lights.push_back(BuildRoom(b, 0, f, w, h, LampGrid(0, w, h), TutorialWalls(w, h, runs[f])));
    b.FlatGrids();
    const std::string set = WorldSetFile(0);
    auto place = [&](uint32_t floor, int role, int32_t x, int32_t y) {
        PlaceLit(b, floor, lights[floor], set, WorldFrame(0, role), x, y);
    };
    // A door across the gap of cells gapFrom..gapTo in a wall along a row (kind 22), or down a column (kind
    // 24): the key's link names the first by its point 22 lower, the second by its point 128 lower. The
    // posts centre what is left of the gap on the door.
    auto doorAcrossRow = [&](uint32_t floor, int32_t x, int32_t y, int gapFrom, int gapTo) {
        place(floor, RoleDoor, x, y);
        const TDemoDoorQuad q = DemoKeyDoorQuad(0);
        PlaceDoorPosts(
            b, floor, lights[floor], 0,
            {true, gapFrom * 64, gapTo * 64 + 64, (y + (q.T + q.B) / 2) / 64 * 64 + 32, x + q.L, x + q.R});
        TDoorLink link = DemoKeyDoorLink(0, static_cast<int16_t>(x), static_cast<int16_t>(y));
        link.Floor = static_cast<uint16_t>(floor);
        return link;
    };
    auto doorDownColumn = [&](uint32_t floor, int32_t x, int32_t y, int gapFrom, int gapTo) {
        place(floor, WorldRoleDoorPairA, x, y);
        // The closed quad of kind 24 about its point: x - 16 .. x + 44, y + 39 .. y + 112.
        PlaceDoorPosts(b, floor, lights[floor], 0,
                       {false, gapFrom * 64, gapTo * 64 + 64, (x + 14) / 64 * 64 + 32, y + 39, y + 112});
        return TDoorLink{static_cast<uint16_t>(floor), static_cast<int16_t>(x),
                         static_cast<uint16_t>(y + 128), 20};
    };
    // Map item numbers follow the tutorial: 0 and 1 in chests, 2 and 3 handed out, 4..6 the Skull Key.
    const TItemSpot firstChest{0, 900, 1340}, ratsChest{0, 960, 430};
    place(0, RoleContainer, firstChest.X, firstChest.Y);
    place(0, RoleContainer, ratsChest.X, ratsChest.Y);
    b.AddMapItem(TutorialKey(0, 200, 180, 40, &firstChest, doorAcrossRow(0, 642, 1193, 10, 11)));
    b.AddMapItem(TutorialKey(1, 90, 200, 220, &ratsChest, doorDownColumn(0, 1040, 520, 8, 10)));
    b.AddMapItem(TutorialKey(2, 220, 90, 90, nullptr, doorAcrossRow(0, 1700, 1060, 27, 28)));
    b.AddMapItem(TutorialKey(3, 120, 220, 90, nullptr, doorAcrossRow(1, 900, 1370, 14, 15)));
    // The guillotines and fires in the gaps of the wall on the way north, each pair worked by one of the two
    // wall switches.
    const TDemoFrameProps trapProps = DemoWorldRoleProps(0, WorldRoleTrap);
    const TDemoFrameProps switchProps = DemoWorldRoleProps(0, WorldRoleSwitch);
    auto addSwitch = [&](uint32_t floor, int32_t x, int32_t y, std::vector<TSwitchTarget> targets) {
        place(floor, WorldRoleSwitch, x, y);
        TSwitch lever;
        lever.Floor = static_cast<uint16_t>(floor);
        lever.X = static_cast<uint16_t>(x);
        lever.Y = static_cast<uint16_t>(y);
        lever.Kind = switchProps.ObjectKind;
        lever.State = 1;
        lever.Targets = std::move(targets);
        b.AddSwitch(lever);
    };
    auto guillotine = [&](uint32_t floor, int32_t x, int32_t y) {
        place(floor, WorldRoleTrap, x, y);
        place(floor, WorldRoleTrapPart, x, y);
        place(floor, WorldRoleTrapPart2, x, y);
        return TSwitchTarget{0, trapProps.ObjectKind, static_cast<uint16_t>(floor), static_cast<uint16_t>(x),
                             static_cast<uint16_t>(y)};
    };
    // Each gap's fire burns down its middle, 14 right of the jet's point.
    for (const auto &[switchX, trapX, gapColumn] : {std::tuple{575, 560, 9}, std::tuple{704, 740, 12}}) {
        const int32_t fireX = gapColumn * 64 + 32 - 14;
        const uint32_t fire = b.AddLight(0, fireX + 14, 760, 40, 160, 255, 140, 40);
        b.AddEmitter(0, static_cast<int16_t>(fireX), 760, 60, static_cast<int16_t>(fire));
        addSwitch(0, switchX, 1002,
                  {guillotine(0, trapX, 860), TSwitchTarget{0, 60, 0, static_cast<uint16_t>(fireX), 760}});
    }
    // The rats' room and the Mana Pool beyond its door.
    b.AddBeastSpawner(900, 600, 0, 4, 5, 10, 3);
    place(0, RoleManaPool, 1225 - 66, 502 - 66);
    // The teleport lesson's guillotine near where the hero comes back, its switch beside it.
    addSwitch(0, 1560, 900, {guillotine(0, 1642, 760)});
    for (int i = 0; i < 18; ++i)
        b.AddPickupSpawn(0, static_cast<uint16_t>(1700 + (i % 6) * 20),
                         static_cast<uint16_t>(780 + (i / 6) * 20));
    // Up to the combat hall, from there up again into the underground: each crossing lands in the next
    // lesson's area.
    place(0, WorldRoleStairsUp, 1540, 1330);
    place(1, WorldRoleStairsUp, 560, 1300);
    place(2, WorldRoleStairsDown, 560, 1500);
    const TItemSpot skullChests[3] = {{2, 300, 600}, {2, 900, 500}, {2, 1500, 900}};
    for (int k = 0; k < 3; ++k) {
        place(2, RoleContainer, skullChests[k].X, skullChests[k].Y);
        TMapItem part;
        part.ItemType = static_cast<int16_t>(100 + k);
        part.Red = static_cast<uint8_t>(k == 0 ? 255 : 60);
        part.Green = static_cast<uint8_t>(k == 1 ? 255 : 60);
        part.Blue = static_cast<uint8_t>(k == 2 ? 255 : 60);
        part.ContainerLinks.push_back(skullChests[k]);
        b.AddMapItem(part);
    }
    place(2, RoleExitGate, 1300 - 53, 1500);
    // One start point: the tutorial moves it along the course, and a respawn picks among all of them.
    b.AddStartPoint(706, 1344, 0, 4);
    return b.Bytes();
}

} // namespace

unsigned DemoMapWorld(unsigned campaignDigit) {
    static const unsigned worlds[5] = {0, 0, 2, 1, 3};
    return campaignDigit <= 4 ? worlds[campaignDigit] : 0;
}

bool DemoMapWallCell(unsigned world, unsigned level, int cx, int cy) {
    const MapSize size = CampaignMapSize(world, level);
    if (cx < 0 || cy < 0 || cx >= size.W || cy >= size.H)
        return false;
    if (cx == 0 || cy == 0 || cx == size.W - 1 || cy == size.H - 1)
        return true;
    return CampaignWalls(
        world, size.W,
        size.H)[static_cast<size_t>(cy) * static_cast<size_t>(size.W) + static_cast<size_t>(cx)];
}

std::optional<TDemoBridge> DemoMapBridge(unsigned level) {
    if (level != 2)
        return std::nullopt;
    return TDemoBridge{288, 288};
}

void AddDemoMaps(DemoPakContents &paks) {
    for (unsigned digit = 1; digit <= 4; ++digit)
        for (unsigned level = 1; level <= 5; ++level) {
            char name[16];
            std::snprintf(name, sizeof name, "MAP0%u_%02u.MPK", digit, level);
            paks.Pak01.push_back(PakFile{name, CampaignMap(DemoMapWorld(digit), level)});
        }
    // Extra maps the menus list beside the campaign, titled by their names.
    paks.Pak01.push_back(PakFile{"MAP01_06_CELLS.MPK", CampaignMap(DemoMapWorld(1), 6)});
    paks.Pak01.push_back(PakFile{"MAP03_06_DEEP DARK.MPK", CampaignMap(DemoMapWorld(3), 6)});
    paks.Pak01.push_back(PakFile{"TUTORIAL", TutorialMap()});
    paks.Pak01.push_back(PakFile{"MENU03.MPK", DemoMenuSceneMap()});
}

TDemoMapObjects DemoMapObjectPoints(unsigned world, int w, int h) {
    TDemoMapObjects at;
    at.Container2X = 520;
    at.Container2Y = 120;
    at.Container3X = 340;
    at.Container3Y = world == 2 ? 170 : 150;
    // One door of two frames near the right wall: a rocks door's leaves stand at its point.
    at.DoorX = w * 64 - 150 - (world == 3 ? 65 : 0);
    at.DoorY = 240;
    // The trap along the bottom wall, its kill box clear of the start points; the switch beside it.
    static const int32_t trapY[4] = {548, 515, 540, 535};
    at.TrapX = world == 3 ? 380 : 330;
    at.TrapY = trapY[world < 4 ? world : 0];
    at.SwitchX = 560;
    at.SwitchY = h * 64 - 145;
    return at;
}

TDoorLink DemoKeyDoorLink(unsigned world, int16_t doorX, int16_t doorY) {
    // The prisons name a door of kind 22 by its point 22 further down with the link word 21; the
    // other worlds by its point and its own kind.
    static const uint16_t words[4] = {21, 331, 0, 720};
    const uint16_t word = words[world < 4 ? world : 0];
    return TDoorLink{0, doorX, static_cast<uint16_t>(doorY + (world == 0 ? 22 : 0)), word};
}

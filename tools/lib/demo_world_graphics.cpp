#include "tools/lib/demo_world_graphics.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "data/graphics_format.h"
#include "data/world_graphics.h"
#include "tools/lib/demo_graphics.h"
#include "tools/lib/demo_paks.h"
#include "tools/lib/graphics_writers.h"

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr int Anchor = 256;
constexpr int Half = 32; // ground tiles fill one 64-unit cell around the anchor, the cell's centre

// Standing objects are depth-sorted in the ground rows; flat decals are drawn per cell above the ground.
constexpr int16_t LayerGround = 2;
constexpr int16_t LayerDecal = 3;
constexpr int16_t LayerShadow = 0;
constexpr int16_t LayerStanding = 8;

uint8_t Clamp8(double v) {
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : std::lround(v));
}

// A repeatable value 0..255 per pixel, for texture.
int Noise(int x, int y, uint32_t seed) {
    uint32_t h =
        static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<int>((h ^ (h >> 16)) & 255u);
}

// The look of one world. The atlas brightens and desaturates the world's art when it is built, so the
// colours are stored with that change undone: what is seen is the colour given here.
struct TWorldLook {
    float Brightness, Saturation;
    TInk Ground, GroundEdge, Wall, WallTop, Wood, Metal, Mana;

    TInk Ink(TInk c, int shade = 0) const {
        const double grey = (c.R + c.G + c.B) / 3.0;
        auto stored = [&](uint8_t v) {
            const double seen = v + shade;
            return Clamp8((grey + shade + (seen - grey - shade) / Saturation) / Brightness);
        };
        return TInk::Rgb(stored(c.R), stored(c.G), stored(c.B), c.A);
    }
};

TWorldLook Look(unsigned world) {
    const TWorldGraphics &g = WorldGraphics[world];
    TWorldLook l{g.Brightness, g.Saturation, {}, {}, {}, {}, {}, {}, {}};
    l.Metal = TInk::Rgb(120, 120, 130);
    l.Mana = TInk::Rgb(60, 120, 255, 220);
    switch (world) {
    case 0: // Prisons: grey stone flags, dark walls
        l.Ground = TInk::Rgb(120, 118, 112);
        l.GroundEdge = TInk::Rgb(70, 68, 64);
        l.Wall = TInk::Rgb(60, 58, 62);
        l.WallTop = TInk::Rgb(95, 92, 96);
        l.Wood = TInk::Rgb(110, 70, 35);
        break;
    case 1: // Caves: brown rock
        l.Ground = TInk::Rgb(125, 90, 55);
        l.GroundEdge = TInk::Rgb(85, 58, 32);
        l.Wall = TInk::Rgb(80, 55, 35);
        l.WallTop = TInk::Rgb(115, 82, 52);
        l.Wood = TInk::Rgb(100, 62, 30);
        break;
    case 2: // Forest: grass and bark
        l.Ground = TInk::Rgb(70, 135, 50);
        l.GroundEdge = TInk::Rgb(50, 105, 35);
        l.Wall = TInk::Rgb(40, 90, 35);
        l.WallTop = TInk::Rgb(60, 120, 45);
        l.Wood = TInk::Rgb(105, 72, 40);
        break;
    default: // Rocks: grey-blue rock
        l.Ground = TInk::Rgb(110, 120, 140);
        l.GroundEdge = TInk::Rgb(75, 85, 105);
        l.Wall = TInk::Rgb(65, 75, 95);
        l.WallTop = TInk::Rgb(100, 112, 135);
        l.Wood = TInk::Rgb(95, 80, 65);
        break;
    }
    return l;
}

// A canvas window around the anchor: x from -left .. right-1, y from -up .. down-1.
TFrameCanvas AroundAnchor(int left, int up, int right, int down) {
    return TFrameCanvas(left + right, up + down, Anchor - left, Anchor - up);
}

// Fills an anchor-relative rectangle with a textured colour.
void Texture(TFrameCanvas &c, const TWorldLook &look, int l, int t, int r, int b, TInk ink, uint32_t seed,
             int amount = 24) {
    for (int y = t; y <= b; ++y)
        for (int x = l; x <= r; ++x)
            c.Set(Anchor + x, Anchor + y, look.Ink(ink, Noise(x, y, seed) * amount / 255 - amount / 2));
}

TFc3FrameData Finish(const std::string &name, const TFrameCanvas &c, TDemoFrameProps props, int meshCols,
                     int meshRows) {
    TFc3FrameData f = MakeFc3Frame(name, c);
    SetFrameLayerAndKind(f, props.Layer, props.ObjectKind);
    if (meshCols > 0)
        SetGridMesh(f, meshCols, meshRows);
    return f;
}

// A ground tile filling one cell. The forest draws its ground cell by cell from the tile's anchor, so its
// tiles have the anchor at their top-left corner; elsewhere the anchor is the cell's centre. Worn tiles
// (wear 1..3) vary the ground so that a place can be told from another: a cracked or stained flagstone,
// pebbles, flowers in the grass, a split in the rock.
TFc3FrameData Ground(unsigned world, const TWorldLook &look, const std::string &name, TDemoFrameProps props,
                     int wear = 0) {
    const int o = world == 2 ? Half : 0; // anchor-relative shift of the picture
    TFrameCanvas c = AroundAnchor(Half - o, Half - o, Half + o, Half + o);
    Texture(c, look, o - Half, o - Half, o + Half - 1, o + Half - 1, look.Ground, world + 1 + 17 * wear,
            world == 2 ? 40 : 28);
    const TInk edge = look.Ink(look.GroundEdge);
    if (world == 0) { // four flagstones with mortar lines
        for (int k = -Half; k < Half; ++k)
            for (int m : {-Half, 0}) {
                c.Set(Anchor + k, Anchor + m, edge);
                c.Set(Anchor + m, Anchor + k, edge);
            }
    } else if (world == 2) { // grass blades
        for (int i = 0; i < 24; ++i) {
            const int x = Noise(i, 1, 7 + wear) % 60 - 30 + o, y = Noise(i, 2, 7 + wear) % 56 - 26 + o;
            c.Line(Anchor + x, Anchor + y, Anchor + x + (i % 3) - 1, Anchor + y - 5, edge);
        }
    } else { // cracks in the rock
        for (int i = 0; i < 3; ++i) {
            const int x = Noise(i, 3, world + 5 * wear) % 50 - 25,
                      y = Noise(i, 4, world + 5 * wear) % 50 - 25;
            c.Line(Anchor + x, Anchor + y, Anchor + x + 10 - i * 6, Anchor + y + 7, edge);
        }
    }
    const int cx = Noise(wear, 5, world) % 36 - 18 + o, cy = Noise(wear, 6, world) % 36 - 18 + o;
    switch (world * 4 + wear) {
    case 1: // a cracked flagstone
        c.Line(Anchor + cx - 12, Anchor + cy - 6, Anchor + cx, Anchor + cy + 2, edge);
        c.Line(Anchor + cx, Anchor + cy + 2, Anchor + cx + 10, Anchor + cy - 1, edge);
        break;
    case 2: // a faint stain, and moss between the stones
    case 3:
        for (int y = -9; y <= 9; ++y)
            for (int x = -12; x <= 12; ++x)
                if (x * x * 9 + y * y * 16 <= 1296 && Noise(x, y, 40 + wear) % 3 != 0 &&
                    c.Contains(Anchor + cx + x, Anchor + cy + y))
                    c.Set(Anchor + cx + x, Anchor + cy + y,
                          wear == 2 ? look.Ink(look.Ground, -14)
                                    : look.Ink(TInk::Rgb(96, 112, 74), Noise(x, y, 9) / 16 - 8));
        break;
    case 9: // flowers
    case 10:
    case 11:
        for (int i = 0; i < 3 + wear; ++i)
            c.FillCircle(Anchor + cx + Noise(i, 7, wear) % 24 - 12, Anchor + cy + Noise(i, 8, wear) % 24 - 12,
                         1, look.Ink(wear == 2 ? TInk::Rgb(250, 240, 120) : TInk::Rgb(240, 240, 250)));
        break;
    default:
        if (wear > 0) // pebbles and a longer split in the rock
            for (int i = 0; i < 2 + wear; ++i)
                c.FillCircle(Anchor + cx + Noise(i, 9, wear) % 30 - 15,
                             Anchor + cy + Noise(i, 10, wear) % 30 - 15, 1 + i % 2,
                             look.Ink(look.GroundEdge, i % 2 ? 25 : -10));
        if (wear == 3)
            c.Line(Anchor + cx - 18, Anchor + cy + 9, Anchor + cx + 16, Anchor + cy - 7, edge);
        break;
    }
    TFc3FrameData f = Finish(name, c, props, 2, 2);
    f.Shapes1.push_back(ShapeRect(o - Half, o - Half, o + Half, o + Half)); // the whole cell is walkable
    return f;
}

// The colours of a world's walls as seen: the top lighter than the ground, its front edge catching the
// light, the face below it darker than the ground, and its joints.
struct TWallLook {
    TInk Top, TopJoint, Edge, Face, FaceJoint, Foot;
};
TWallLook WallLook(unsigned world) {
    switch (world) {
    case 0: // stone blocks over brick courses
        return {TInk::Rgb(168, 162, 150), TInk::Rgb(118, 113, 106), TInk::Rgb(220, 212, 196),
                TInk::Rgb(80, 74, 72),    TInk::Rgb(52, 48, 48),    TInk::Rgb(28, 26, 26)};
    case 1: // brown rock in strata
        return {TInk::Rgb(172, 130, 88), TInk::Rgb(128, 94, 60), TInk::Rgb(222, 176, 124),
                TInk::Rgb(84, 57, 36),   TInk::Rgb(58, 39, 24),  TInk::Rgb(32, 21, 13)};
    default: // grey-blue rock in strata
        return {TInk::Rgb(152, 164, 186), TInk::Rgb(112, 122, 142), TInk::Rgb(204, 214, 234),
                TInk::Rgb(60, 68, 86),    TInk::Rgb(42, 48, 62),    TInk::Rgb(24, 27, 36)};
    }
}

// A wall block standing on its cell, seen from the front and above: its top drawn above the cell, its
// face over the cell's lower part, and the shadow it throws on the ground in front of it. The caves light
// a frame's corners from the light grid, which ends with the map: their walls' corners keep to the cell.
TFc3FrameData Wall(unsigned world, const TWorldLook &look, const std::string &name, TDemoFrameProps props) {
    constexpr int rise = 48;
    const int shadow = world == 1 ? 0 : 10;
    constexpr int faceTop = -Half + 16; // the top's front edge; the face runs from there to the cell's foot
    TFrameCanvas c = AroundAnchor(Half, Half + rise, Half, Half + shadow);
    if (world == 2) { // a hedge of round bushes
        for (int i = 0; i < 4; ++i)
            c.FillCircle(Anchor - 24 + i * 16, Anchor - 8 - (i % 2) * 14, 20, look.Ink(look.Wall, i * 6));
        c.FillRect(Anchor - Half, Anchor - 10, Anchor + Half - 1, Anchor + Half - 1, look.Ink(look.Wall));
        Texture(c, look, -Half, -10, Half - 1, Half - 1, look.Wall, 11, 40);
    } else {
        const TWallLook w = WallLook(world);
        // The top: large blocks (prisons) or slabs of rock, their joints darker.
        Texture(c, look, -Half, -Half - rise, Half - 1, faceTop - 1, w.Top, 12 + world, 30);
        for (int y = -Half - rise + 21; y < faceTop - 2; y += 21)
            c.Line(Anchor - Half, Anchor + y, Anchor + Half - 1, Anchor + y, look.Ink(w.TopJoint));
        for (int x = -Half + 31; x < Half; x += 32)
            c.Line(Anchor + x, Anchor - Half - rise, Anchor + x, Anchor + faceTop - 1, look.Ink(w.TopJoint));
        c.Line(Anchor - Half, Anchor - Half - rise, Anchor + Half - 1, Anchor - Half - rise,
               look.Ink(w.TopJoint));
        // The face, lighter under its top edge than at its foot, in courses.
        for (int y = faceTop; y < Half; ++y) {
            const int fade = -(y - faceTop) * 30 / (Half - faceTop);
            for (int x = -Half; x < Half; ++x)
                c.Set(Anchor + x, Anchor + y,
                      look.Ink(w.Face, fade + Noise(x, y, 13 + world) * 20 / 255 - 10));
        }
        for (int y = faceTop + 10, course = 0; y < Half - 2; y += 10, ++course) {
            c.Line(Anchor - Half, Anchor + y, Anchor + Half - 1, Anchor + y, look.Ink(w.FaceJoint));
            if (world == 0) // the bricks' upright joints, staggered course by course
                for (int x = -Half + (course % 2) * 12 + 6; x < Half; x += 24)
                    c.Line(Anchor + x, Anchor + y - 9, Anchor + x, Anchor + y - 1, look.Ink(w.FaceJoint));
        }
        // The top's front edge catches the light; the face stands dark on the ground.
        c.FillRect(Anchor - Half, Anchor + faceTop - 2, Anchor + Half - 1, Anchor + faceTop - 1,
                   look.Ink(w.Edge));
        c.FillRect(Anchor - Half, Anchor + Half - 2, Anchor + Half - 1, Anchor + Half - 1, look.Ink(w.Foot));
        for (int y = 0; y < shadow; ++y)
            c.Line(Anchor - Half, Anchor + Half + y, Anchor + Half - 1, Anchor + Half + y,
                   TInk::Rgb(0, 0, 0, static_cast<uint8_t>(110 - y * 11)));
    }
    TFc3FrameData f = Finish(name, c, props, 2, 2);
    f.Shapes2.push_back(ShapeRect(-Half, -Half, Half, Half));
    f.Shapes3.push_back(ShapeRect(-Half, -Half, Half, Half));
    return f;
}

// An arch with a glowing opening, from (-48, -96) to (48, 8) about its centre. The prisons' gate is
// entered 53 right of its point, so its arch stands there.
TFc3FrameData ExitGate(unsigned world, const TWorldLook &look, const std::string &name,
                       TDemoFrameProps props) {
    const int m = world == 0 ? 53 : 0;
    TFrameCanvas c = AroundAnchor(50, 100, 50 + m, 12);
    Texture(c, look, m - 48, -96, m + 47, 8, look.WallTop, 21);
    const TInk glow = look.Ink(TInk::Rgb(240, 200, 90, 230));
    c.FillCircle(Anchor + m, Anchor - 50, 28, glow);
    c.FillRect(Anchor + m - 28, Anchor - 50, Anchor + m + 28, Anchor + 6, glow);
    c.FillCircle(Anchor + m, Anchor - 40, 12, look.Ink(TInk::Rgb(255, 245, 200)));
    c.Outline(TInk::Rgb(20, 20, 20, 200));
    TFc3FrameData f = Finish(name, c, props, 2, 2);
    // The pillars block; the opening stays walkable.
    f.Shapes2.push_back(ShapeRect(m - 48, -8, m - 30, 8));
    f.Shapes2.push_back(ShapeRect(m + 30, -8, m + 48, 8));
    return f;
}

// Anchor-relative boxes: left, top, right, bottom.
struct TBox {
    int L, T, R, B;
};

// A container's picture and the block quad it stands on. The block keeps clear of the kind's approach
// points by more than the walk space grows blocks (16), so none of them is dropped.
struct TContainerArt {
    TBox Body, Block;
};
TContainerArt ContainerArt(unsigned world, int role) {
    const int k = role == WorldRoleContainer ? 0 : role == WorldRoleContainer2 ? 1 : 2;
    static const TContainerArt art[4][3] = {
        // prisons 200, 202, 204: boxes with their points 22 around them
        {{{0, 0, 32, 30}, {0, 0, 32, 30}},
         {{0, 0, 44, 22}, {0, 0, 44, 22}},
         {{0, 0, 34, 38}, {0, 0, 34, 38}}},
        // caves 347, 351, 355
        {{{-12, -10, 12, 8}, {-3, -3, 3, 3}},
         {{0, 0, 36, 28}, {0, 0, 36, 28}},
         {{-14, -10, 14, 8}, {-6, -4, 6, 4}}},
        // forest 600, 610, 603
        {{{-14, -24, 14, 12}, {-10, -18, 10, 2}},
         {{-14, -12, 14, 10}, {-6, -5, 6, 5}},
         {{-16, -16, 16, 10}, {-10, -12, 10, 6}}},
        // rocks 740, 743, 751
        {{{-20, -30, 14, 8}, {-16, -18, 12, 6}},
         {{-24, -26, 24, 8}, {-20, -20, 20, 4}},
         {{-16, -16, 16, 8}, {-8, -6, 8, 2}}},
    };
    return art[world < 4 ? world : 0][k];
}

// A chest (prisons, caves, rocks) or a tree stump (forest), wooden, with a height and a block quad.
TFc3FrameData Container(unsigned world, const TWorldLook &look, const std::string &name,
                        TDemoFrameProps props, const TContainerArt &art) {
    const TBox b = art.Body;
    constexpr int high = 20;
    TFrameCanvas c = AroundAnchor(40, 60, 60, 50);
    Texture(c, look, b.L, b.T - high, b.R, b.B, look.Wood, 31 + world);
    Texture(c, look, b.L, b.T - high, b.R, b.T, look.Wood, 35 + world, 50);
    c.FillRect(Anchor + (b.L + b.R) / 2 - 2, Anchor + b.T - 4, Anchor + (b.L + b.R) / 2 + 2, Anchor + b.T + 4,
               look.Ink(TInk::Rgb(210, 180, 60)));
    c.Outline(TInk::Rgb(15, 10, 5, 220));
    TFc3FrameData f = Finish(name, c, props, 1, 2);
    const TBox k = art.Block;
    f.Shapes2.push_back(ShapeRect(k.L, k.T, k.R, k.B));
    f.HeightQuads.push_back(HeightRect(static_cast<int16_t>(k.L), static_cast<int16_t>(k.T),
                                       static_cast<int16_t>(k.R), static_cast<int16_t>(k.B), high));
    return f;
}

// The raised lid of a prisons chest of the second kind, drawn over the chest.
TFc3FrameData Lid(const TWorldLook &look, const std::string &name, TDemoFrameProps props) {
    const TBox b = ContainerArt(0, WorldRoleContainer2).Body;
    TFrameCanvas c = AroundAnchor(40, 60, 60, 50);
    Texture(c, look, b.L, b.T - 34, b.R, b.T - 22, look.Wood, 39, 40);
    c.Outline(TInk::Rgb(15, 10, 5, 220));
    return Finish(name, c, props, 1, 1);
}

// A door panel where the door's closed quad (anchor-relative) will be; the door blocks the way in play.
TFc3FrameData Door(const TWorldLook &look, const std::string &name, TDemoFrameProps props, TBox b,
                   uint32_t seed) {
    TFrameCanvas c = AroundAnchor(60, 130, 120, 130);
    Texture(c, look, b.L, b.T - 40, b.R, b.B, look.Wood, seed);
    for (int y = b.T - 34; y < b.B; y += 14)
        c.Line(Anchor + b.L, Anchor + y, Anchor + b.R, Anchor + y, look.Ink(look.Metal));
    c.Outline(TInk::Rgb(20, 15, 10, 220));
    return Finish(name, c, props, 1, 2);
}

// The closed quad of each door role's kind (prisons 22, 24, 25; caves 331, 334, 335; rocks 720 and its
// two leaves, each half of the door).
TBox DoorBox(unsigned world, int role) {
    const int k = role == WorldRoleDoor ? 0 : role == WorldRoleDoorPairA ? 1 : 2;
    static const TBox boxes[4][3] = {{{64, -16, 91, 39}, {-16, 39, 44, 112}, {-16, -89, 44, -16}},
                                     {{49, -26, 79, 39}, {-35, 94, 35, 112}, {-35, -34, 35, -16}},
                                     {{-16, -16, 16, 16}, {-16, -16, 16, 16}, {-16, -16, 16, 16}},
                                     {{45, 23, 85, 108}, {45, 23, 65, 108}, {65, 23, 85, 108}}};
    return boxes[world < 4 ? world : 0][k];
}

// A log lying on the grass: the forest's stand-in for a door role.
TFc3FrameData Log(const TWorldLook &look, const std::string &name, TDemoFrameProps props) {
    TFrameCanvas c = AroundAnchor(40, 40, 40, 40);
    Texture(c, look, -16, -8, 16, 8, look.Wood, 41);
    c.Outline(TInk::Rgb(20, 15, 10, 200));
    TFc3FrameData f = Finish(name, c, props, 1, 1);
    f.Shapes2.push_back(ShapeRect(-16, -8, 16, 8));
    return f;
}

// A trap drawn over its kill box (guillotine, spears, nippers or steam vent) and its parts: the
// prisons' blade and frame, the caves' spear rows, the forest's jaws.
TFc3FrameData Trap(unsigned world, const TWorldLook &look, const std::string &name, TDemoFrameProps props,
                   int part) {
    static const TBox killBoxes[4] = {
        {0, -15, 100, -2}, {15, 10, 115, 24}, {0, -10, 80, 10}, {-24, -21, 27, 19}};
    const TBox k = killBoxes[world < 4 ? world : 0];
    TFrameCanvas c = AroundAnchor(40, 80, 130, 40);
    const TInk metal = look.Ink(look.Metal), dark = look.Ink(look.GroundEdge, -30);
    if (part == 0) { // the slot in the ground the trap strikes
        c.FillRect(Anchor + k.L, Anchor + k.T, Anchor + k.R, Anchor + k.B, dark);
        if (world == 3)
            for (int x = k.L + 3; x < k.R; x += 6)
                c.Line(Anchor + x, Anchor + k.T, Anchor + x, Anchor + k.B, metal);
    } else if (world == 0) { // the blade, then its two posts
        if (part == 1)
            c.FillRect(Anchor + k.L + 4, Anchor + k.T - 40, Anchor + k.R - 4, Anchor + k.T - 28, metal);
        else
            for (int x : {k.L, k.R - 6})
                c.FillRect(Anchor + x, Anchor + k.T - 60, Anchor + x + 6, Anchor + k.B, look.Ink(look.Wood));
    } else if (world == 1) { // a row of spear points
        for (int x = k.L + 4 + (part - 1) * 6; x < k.R; x += 12)
            c.Line(Anchor + x, Anchor + k.B, Anchor + x + 2, Anchor + k.T - 12, metal);
    } else { // a jaw of the nippers
        const int top = part == 1 ? k.T - 8 : k.B;
        for (int x = k.L; x < k.R; x += 10)
            c.Line(Anchor + x, Anchor + top, Anchor + x + 5, Anchor + top + 8, metal);
    }
    c.Outline(TInk::Rgb(10, 10, 10, 200));
    return Finish(name, c, props, 1, 1);
}

// A lever on a plate, used from below.
TFc3FrameData Switch(const TWorldLook &look, const std::string &name, TDemoFrameProps props) {
    TFrameCanvas c = AroundAnchor(20, 50, 40, 20);
    Texture(c, look, 2, -24, 26, 8, look.WallTop, 44);
    c.Line(Anchor + 14, Anchor - 8, Anchor + 22, Anchor - 30, look.Ink(look.Metal));
    c.FillCircle(Anchor + 22, Anchor - 30, 3, look.Ink(TInk::Rgb(200, 40, 30)));
    c.Outline(TInk::Rgb(10, 10, 10, 200));
    return Finish(name, c, props, 1, 1);
}

// A lever switched on, drawn over the lever's own frame at its point: the plate again, the lever thrown
// to the other side and its lamp lit, in a colour of its own for each switch kind.
TFc3FrameData LeverOn(const TWorldLook &look, const std::string &name, int kind) {
    static const TInk lamps[DemoWorldLeverFrames] = {TInk::Rgb(90, 255, 90),   TInk::Rgb(255, 220, 80),
                                                     TInk::Rgb(90, 200, 255),  TInk::Rgb(255, 120, 220),
                                                     TInk::Rgb(255, 255, 255), TInk::Rgb(255, 150, 60)};
    const TInk lamp = look.Ink(lamps[kind % DemoWorldLeverFrames]);
    TFrameCanvas c = AroundAnchor(20, 50, 40, 20);
    Texture(c, look, 2, -24, 26, 8, look.WallTop, 44);
    c.Line(Anchor + 14, Anchor - 8, Anchor + 6, Anchor - 30, look.Ink(look.Metal));
    c.FillCircle(Anchor + 6, Anchor - 30, 6, TInk::Rgb(lamp.R, lamp.G, lamp.B, 110));
    c.FillCircle(Anchor + 6, Anchor - 30, 3, lamp);
    c.Outline(TInk::Rgb(10, 10, 10, 200));
    return Finish(name, c, {LayerStanding, 0}, 1, 1);
}

// A blue pool; on prisons maps its point lies 66 units right of and below the anchor.
TFc3FrameData ManaPool(unsigned world, const TWorldLook &look, const std::string &name,
                       TDemoFrameProps props) {
    const int cx = world == 0 ? 66 : 0, cy = world == 0 ? 66 : 0;
    TFrameCanvas c = AroundAnchor(40, 40, 110, 110);
    for (int y = -22; y <= 22; ++y)
        for (int x = -36; x <= 36; ++x) {
            const double d = std::sqrt((x / 36.0) * (x / 36.0) + (y / 22.0) * (y / 22.0));
            if (d <= 1.0)
                c.Set(Anchor + cx + x, Anchor + cy + y,
                      d > 0.85 ? look.Ink(look.WallTop)
                               : look.Ink(TInk::Rgb(Clamp8(40 + 60 * d), Clamp8(90 + 90 * d), 255, 220)));
        }
    return Finish(name, c, props, 2, 2);
}

// Steps drawn flat over a floor zone, lighter towards the crossing, which lies at the far end of an up
// zone and at the near end of a down zone (the zone shapes of map preparation, by kind).
TFc3FrameData Stairs(const TWorldLook &look, const std::string &name, TDemoFrameProps props, bool up) {
    const int top = up ? 45 : -20, bottom = up ? 115 : 133;
    TFrameCanvas c = AroundAnchor(0, up ? 0 : 20, 110, bottom);
    for (int y = top; y <= bottom; ++y) {
        const int step = (up ? y - top : bottom - y) / 10;
        const TInk ink =
            (y - top) % 10 == 0 ? look.Ink(look.WallTop, -50) : look.Ink(look.WallTop, 10 * step - 40);
        c.Line(Anchor + 50, Anchor + y, Anchor + 110, Anchor + y, ink);
    }
    return Finish(name, c, props, 1, 2);
}

// Planks between two rails, drawn flat over the ground like a decal; the deck is a ramp whose heights
// come from the ground at its two ends, so it spans a dip at the height of its banks.
TFc3FrameData Bridge(unsigned world, const TWorldLook &look, const std::string &name, TDemoFrameProps props) {
    constexpr int w = DemoBridgeHalfWidth, l = DemoBridgeHalfLength;
    TFrameCanvas c = AroundAnchor(w + 2, l + 2, w + 2, l + 2);
    const TInk plank = world == 3 ? look.WallTop : look.Wood;
    const TInk rail = TInk::Rgb(static_cast<uint8_t>(plank.R * 2 / 3), static_cast<uint8_t>(plank.G * 2 / 3),
                                static_cast<uint8_t>(plank.B * 2 / 3));
    for (int y = -l; y < l; y += 8) {
        Texture(c, look, -w + 4, y, w - 5, y + 6, plank, static_cast<uint32_t>(80 + y + l));
        c.Line(Anchor - w + 4, Anchor + y + 7, Anchor + w - 5, Anchor + y + 7, look.Ink(plank, -40));
    }
    for (int side : {-w, w - 4})
        Texture(c, look, side, -l, side + 3, l - 1, rail, static_cast<uint32_t>(90 + side + w));
    TFc3FrameData f = Finish(name, c, props, 1, 3);
    f.Shapes1.push_back(ShapeRect(-w, -l, w, l));
    return f;
}

// A flame flickering with the frame index, drawn in its own colours (fire sets keep them in the atlas).
TFc3FrameData Flame(const std::string &name, int i, int height, int lean) {
    TFrameCanvas c = AroundAnchor(20, height + 6, 20, 6);
    const int h = height - (i % 3) * height / 8;
    for (int y = 0; y < h; ++y) {
        const double t = static_cast<double>(y) / h;
        const int half =
            static_cast<int>((1.0 - t) * (8 + (i % 2) * 2) * std::sin(Pi * (0.15 + 0.85 * (1.0 - t))));
        const int mid = static_cast<int>(lean * t * 8 + std::sin(t * 6 + i) * 2);
        for (int x = -half; x <= half; ++x)
            c.Set(Anchor + mid + x, Anchor - y,
                  TInk::Rgb(255, Clamp8(230 - 160 * t - std::abs(x) * 6), Clamp8(120 - 140 * t),
                            Clamp8(240 - 180 * t)));
    }
    TFc3FrameData f = MakeFc3Frame(name, c);
    SetFrameLayerAndKind(f, LayerStanding, 0);
    return f;
}

// A soft glowing ring or dust puff, with alpha.
TFc3FrameData Effect(const std::string &name, int i, TInk ink) {
    TFrameCanvas c = AroundAnchor(24, 24, 24, 24);
    const int r = 8 + i * 3;
    for (int y = -22; y <= 22; ++y)
        for (int x = -22; x <= 22; ++x) {
            const double d = std::abs(std::sqrt(double(x * x + y * y)) - r);
            if (d < 5)
                c.Set(Anchor + x, Anchor + y, TInk::Rgb(ink.R, ink.G, ink.B, Clamp8(220 * (1 - d / 5))));
        }
    TFc3FrameData f = MakeFc3Frame(name, c);
    SetFrameLayerAndKind(f, LayerStanding, 0);
    return f;
}

// A prisons fire jet: frames 0..12 burn downward from 76 above the anchor, 13..25 leftward from the
// anchor (mirrored for a jet to the right), each longer than the last.
TFc3FrameData Jet(const std::string &name, int i) {
    const bool down = i < 13;
    const int length = ((down ? i : i - 13) + 1) * 100 / 13;
    TFrameCanvas c = down ? AroundAnchor(4, 80, 34, 28) : AroundAnchor(104, 20, 4, 16);
    for (int a = 0; a < length; ++a) {
        const double t = static_cast<double>(a) / 100.0;
        const int half = static_cast<int>(5 + 9 * t + 2 * std::sin(a * 0.7 + i));
        for (int b = -half; b <= half; ++b) {
            const double edge = std::abs(b) / static_cast<double>(half + 1);
            const TInk ink = TInk::Rgb(255, Clamp8(235 - 150 * t - 80 * edge), Clamp8(140 - 140 * t),
                                       Clamp8(235 - 120 * edge - 60 * t));
            if (down)
                c.Set(Anchor + 14 + b, Anchor - 76 + a, ink);
            else
                c.Set(Anchor - a, Anchor - 2 + b / 2, ink);
        }
    }
    TFc3FrameData f = MakeFc3Frame(name, c);
    SetFrameLayerAndKind(f, LayerStanding, 0);
    return f;
}

// A cave jet's fire puff, 21 frames: it swells, turns from white to red and fades.
TFc3FrameData Puff(const std::string &name, int i) {
    TFrameCanvas c = AroundAnchor(24, 24, 24, 24);
    const double t = i / 20.0;
    const double r = 6 + 16 * std::sin(t * Pi * 0.6);
    for (int y = -23; y <= 23; ++y)
        for (int x = -23; x <= 23; ++x) {
            const double d = std::sqrt(double(x * x + y * y)) / r;
            if (d < 1.0)
                c.Set(Anchor + x, Anchor + y,
                      TInk::Rgb(255, Clamp8(230 - 180 * t - 60 * d), Clamp8(160 - 160 * t - 80 * d),
                                Clamp8((1 - d) * 255 * (1 - t * 0.8))));
        }
    TFc3FrameData f = MakeFc3Frame(name, c);
    SetFrameLayerAndKind(f, LayerStanding, 0);
    return f;
}

// The rocks' effects: 0..7 and 15..22 a burning ball in flight (vertical and sideways), 8..14 and 23..29
// its burst, 30..50 a steam cloud rising and thinning, 51..56 a switch's lamp lit.
TFc3FrameData RockEffect(const std::string &name, int i) {
    if (i >= 51)
        return Effect(name, i - 51, TInk::Rgb(255, 210, 90));
    TFrameCanvas c = AroundAnchor(40, 60, 40, 40);
    if (i >= 30) {
        const double t = (i - 30) / 20.0;
        for (int k = 0; k < 5; ++k) {
            const int cx = static_cast<int>(std::sin(k * 1.9 + t * 3) * 10);
            const int cy = static_cast<int>(-t * 30 - k * 6);
            const int r = static_cast<int>(8 + t * 16 + k);
            for (int y = -r; y <= r; ++y)
                for (int x = -r; x <= r; ++x) {
                    const double d = std::sqrt(double(x * x + y * y)) / r;
                    if (d < 1.0)
                        c.Set(Anchor + cx + x, Anchor + cy + y,
                              TInk::Rgb(235, 240, 250, Clamp8((1 - d) * 200 * (1 - t * 0.7))));
                }
        }
    } else {
        const int j = i % 15;
        const bool burst = j >= 8;
        const double t = burst ? (j - 8) / 6.0 : j / 7.0;
        const int r = burst ? static_cast<int>(8 + 20 * t) : 9;
        for (int y = -r; y <= r; ++y)
            for (int x = -r; x <= r; ++x) {
                const double d = std::sqrt(double(x * x + y * y)) / r;
                if (d >= 1.0)
                    continue;
                const double a = burst ? (1 - d) * 255 * (1 - t) : 255 * (1 - d * d * 0.5);
                c.Set(Anchor + x, Anchor + y,
                      TInk::Rgb(Clamp8(200 + 55 * (1 - d)), Clamp8(230 - 60 * d + 20 * std::sin(t * 6)), 255,
                                Clamp8(a)));
            }
        if (!burst) // its trail behind it: above a ball falling, right of one flying left
            for (int k = 1; k < 14; ++k)
                c.FillCircle(Anchor + (i >= 15 ? 2 * k : 0), Anchor - (i < 15 ? 2 * k : 0), 6 - k / 3,
                             TInk::Rgb(150, 190, 255, Clamp8(160 - k * 11)));
    }
    TFc3FrameData f = MakeFc3Frame(name, c);
    SetFrameLayerAndKind(f, LayerStanding, 0);
    return f;
}

// Wall props ("001a") and floor decals ("001b") of the prisons.
TFc3FrameData Prop(const TWorldLook &look, const std::string &name, int i, bool decal) {
    TFrameCanvas c = AroundAnchor(32, 64, 32, 32);
    if (decal) {
        for (int k = 0; k < 5; ++k)
            c.Line(Anchor - 20 + k * 3, Anchor - 10 + (i + k) % 7, Anchor + 10 + k, Anchor + 12 - k * 2,
                   look.Ink(look.GroundEdge, -10));
        TFc3FrameData f = Finish(name, c, {LayerDecal, 0}, 1, 1);
        return f;
    }
    // A barrel or a chained post.
    Texture(c, look, -12, -40, 12, 8, i % 2 ? look.Wood : look.WallTop, 50 + i);
    c.Line(Anchor - 12, Anchor - 30, Anchor + 12, Anchor - 30, look.Ink(look.Metal));
    c.Line(Anchor - 12, Anchor - 4, Anchor + 12, Anchor - 4, look.Ink(look.Metal));
    c.Outline(TInk::Rgb(10, 10, 10, 200));
    TFc3FrameData f = Finish(name, c, {LayerStanding, 0}, 1, 2);
    f.Shapes2.push_back(ShapeRect(-12, -6, 12, 8));
    return f;
}

// Forest trees: two swaying crowns (kinds 500 and 501) and the layer-0 shadow placed under a tree.
TFc3FrameData Tree(const TWorldLook &look, const std::string &name, int i, TDemoFrameProps props) {
    TFrameCanvas c = AroundAnchor(56, 150, 56, 30);
    if (i == 2) {
        for (int y = -20; y <= 20; ++y)
            for (int x = -50; x <= 50; ++x)
                if ((x / 50.0) * (x / 50.0) + (y / 20.0) * (y / 20.0) <= 1.0)
                    c.Set(Anchor + x + 20, Anchor + y, TInk::Rgb(0, 0, 0, 90));
        return Finish(name, c, props, 1, 1);
    }
    Texture(c, look, -6, -60, 6, 4, look.Wood, 60 + i);
    for (int k = 0; k < 5; ++k)
        c.FillCircle(Anchor - 24 + k * 12, Anchor - 90 - (k % 2) * 16, 26 - i * 4,
                     look.Ink(look.Wall, k * 8 - 10));
    c.Outline(TInk::Rgb(10, 30, 10, 180));
    TFc3FrameData f = Finish(name, c, props, 2, 3);
    f.Shapes2.push_back(ShapeRect(-6, -4, 6, 4));
    return f;
}

TFc3FrameData Stone(const TWorldLook &look, const std::string &name, int i) {
    const int r = 10 + i * 6;
    TFrameCanvas c = AroundAnchor(r + 4, 2 * r + 4, r + 4, r / 2 + 4);
    for (int y = -2 * r; y <= r / 2; ++y)
        for (int x = -r; x <= r; ++x)
            if ((x * x) * 4 + (y + r) * (y + r) * 3 <= 4 * r * r * 3 / 3)
                c.Set(Anchor + x, Anchor + y,
                      look.Ink(TInk::Rgb(125, 125, 118), Noise(x, y, 70 + i) / 10 - 12));
    c.Outline(TInk::Rgb(20, 20, 20, 200));
    TFc3FrameData f = Finish(name, c, {LayerStanding, 0}, 1, 1);
    f.Shapes2.push_back(ShapeRect(-r, -r / 2, r, r / 2));
    f.HeightQuads.push_back(HeightRect(static_cast<int16_t>(-r), static_cast<int16_t>(-r / 2),
                                       static_cast<int16_t>(r), static_cast<int16_t>(r / 2),
                                       static_cast<int16_t>(r)));
    return f;
}

// Frames of a set other than the main one: what they show follows the set's name.
std::vector<TFc3FrameData> ExtraSet(unsigned world, const TWorldLook &look, const std::string &file) {
    const int n = DemoWorldFrameCount(file);
    std::vector<TFc3FrameData> frames;
    for (int i = 0; i < n; ++i) {
        const std::string name = DemoFrameName(file, i);
        if (file == "001a" || file == "001b")
            frames.push_back(Prop(look, name, i, file == "001b"));
        else if (file == "003_Trees")
            frames.push_back(Tree(look, name, i,
                                  i == 2 ? TDemoFrameProps{LayerShadow, 0}
                                         : TDemoFrameProps{LayerStanding, static_cast<uint16_t>(500 + i)}));
        else if (file == "003_Stones")
            frames.push_back(Stone(look, name, i));
        else if (file == "001fire_chrlic")
            frames.push_back(Jet(name, i));
        else if (file == "002_FireEmiter")
            frames.push_back(Puff(name, i));
        else if (file == "004_Effects")
            frames.push_back(RockEffect(name, i));
        else if (file.find("_Effects") != std::string::npos)
            frames.push_back(
                Effect(name, i, world == 0 ? TInk::Rgb(140, 200, 255) : TInk::Rgb(200, 210, 230)));
        else { // the fire sets: candles small, braziers and jets larger, L/R lean
            const bool candle = file.find("candle") != std::string::npos;
            const int lean = file.back() == 'L' ? -1 : file.back() == 'R' ? 1 : 0;
            frames.push_back(Flame(name, i,
                                   candle                                     ? 14
                                   : file.find("Emiter") != std::string::npos ? 44
                                                                              : 30,
                                   lean));
        }
    }
    return frames;
}

// The prisons light their meshes by the lights' height over surfaces facing up; the other worlds take
// their corners' colour from the light grid (a normal pointing down asks for it) or from the lights in space.
void FaceUp(std::vector<TFc3FrameData> &frames) {
    for (TFc3FrameData &f : frames)
        for (TFrameQuad &q : f.Quads)
            for (TMeshNormal &n : q.Normal)
                n = {0.0f, 0.0f, 1.0f};
}

std::vector<TFc3FrameData> MainSet(unsigned world, const TWorldLook &look) {
    const std::string file = DemoWorldSet(world);
    std::vector<TFc3FrameData> frames;
    for (int kind = 0; kind < DemoWorldLeverFrames; ++kind)
        frames.push_back(LeverOn(look, DemoFrameName(file, kind), kind));
    for (int role = 0; role < WorldRoleCount; ++role) {
        const std::string name = DemoFrameName(file, DemoWorldFrame(role));
        const TDemoFrameProps props = DemoWorldRoleProps(world, role);
        switch (role) {
        case WorldRoleGround:
            frames.push_back(Ground(world, look, name, props));
            break;
        case WorldRoleGroundWorn:
        case WorldRoleGroundWorn + 1:
        case WorldRoleGroundWorn + 2:
            frames.push_back(Ground(world, look, name, props, role - WorldRoleGroundWorn + 1));
            break;
        case WorldRoleWall:
            frames.push_back(Wall(world, look, name, props));
            break;
        case WorldRoleExitGate:
            frames.push_back(ExitGate(world, look, name, props));
            break;
        case WorldRoleContainer:
        case WorldRoleContainer2:
        case WorldRoleContainer3:
            frames.push_back(Container(world, look, name, props, ContainerArt(world, role)));
            break;
        case WorldRoleLid:
            frames.push_back(Lid(look, name, props));
            break;
        case WorldRoleDoor:
        case WorldRoleDoorPairA:
        case WorldRoleDoorPairB:
            if (world == 2)
                frames.push_back(Log(look, name, props));
            else
                frames.push_back(Door(look, name, props, DoorBox(world, role), 42 + world + role));
            break;
        case WorldRoleManaPool:
            frames.push_back(ManaPool(world, look, name, props));
            break;
        case WorldRoleBridge:
            frames.push_back(Bridge(world, look, name, props));
            break;
        case WorldRoleTrap:
        case WorldRoleTrapPart:
        case WorldRoleTrapPart2:
            frames.push_back(Trap(world, look, name, props, role - WorldRoleTrap));
            break;
        case WorldRoleSwitch:
            frames.push_back(Switch(look, name, props));
            break;
        case WorldRoleStairsUp:
        case WorldRoleStairsDown:
            frames.push_back(Stairs(look, name, props, role == WorldRoleStairsUp));
            break;
        default:
            frames.push_back(Tree(look, name, role - WorldRoleSway, props));
            break;
        }
    }
    return frames;
}

} // namespace

std::string DemoWorldSet(unsigned world) {
    char name[8];
    std::snprintf(name, sizeof name, "%03u", world + 1);
    return name;
}

TDemoFrameProps DemoWorldRoleProps(unsigned world, int role) {
    // Object kinds by world, prisons, caves, forest, rocks; 0 where the world has no such object (the
    // forest has no doors nor a gate of its own).
    static const uint16_t kinds[WorldRoleCount][4] = {
        {0, 0, 0, 0},                                            // ground
        {5, 0, 0, 0},                                            // wall
        {100, 330, 100, 700},                                    // exit gate
        {200, 347, 600, 740},                                    // container
        {22, 331, 0, 720},                                       // door
        {101, 101, 101, 101},                                    // Mana Pool
        {530, 530, 530, 530},                                    // bridge
        {202, 351, 610, 743},                                    // second container
        {204, 355, 603, 751},                                    // third container
        {205, 0, 0, 0},                                          // lid
        {24, 334, 0, 722},                                       // one door's two frames
        {25, 335, 0, 723},    {11, 333, 550, 730},               // trap
        {12, 336, 551, 0},                                       // its parts
        {13, 337, 552, 0},    {50, 50, 50, 50},                  // switch
        {0, 0, 500, 0},                                          // trees
        {0, 0, 501, 0},       {0, 0, 0, 0},                      // a tree's shadow
        {40, 40, 40, 40},                                        // floor zones up
        {41, 41, 41, 41},                                        // and down
        {0, 0, 0, 0},         {0, 0, 0, 0},        {0, 0, 0, 0}, // worn ground
    };
    if (world >= 4 || role < 0 || role >= WorldRoleCount)
        return {};
    int16_t layer = LayerStanding;
    switch (role) {
    case WorldRoleGround:
    case WorldRoleGroundWorn:
    case WorldRoleGroundWorn + 1:
    case WorldRoleGroundWorn + 2:
        layer = LayerGround;
        break;
    case WorldRoleManaPool:
    case WorldRoleBridge:
    case WorldRoleStairsUp:
    case WorldRoleStairsDown:
        layer = LayerDecal;
        break;
    case WorldRoleSwayShadow:
        layer = LayerShadow;
        break;
    case WorldRoleTrapPart2: // the forest's overlay jaw lies on layer 0
        layer = world == 2 ? LayerShadow : LayerStanding;
        break;
    default:
        break;
    }
    return {layer, kinds[role][world]};
}

TDemoDoorQuad DemoKeyDoorQuad(unsigned world) {
    const TBox b = DoorBox(world, WorldRoleDoor);
    return {b.L, b.T, b.R, b.B};
}

std::vector<std::string> DemoWorldSetFiles(unsigned world) {
    if (world >= static_cast<unsigned>(WorldCount))
        return {};
    const TWorldGraphics &g = WorldGraphics[world];
    return std::vector<std::string>(g.Sets, g.Sets + g.SetCount);
}

int DemoWorldFrameCount(const std::string &setFile) {
    for (unsigned w = 0; w < static_cast<unsigned>(WorldCount); ++w) {
        if (setFile == DemoWorldSet(w))
            return DemoWorldFrame(WorldRoleCount);
        for (const std::string &s : DemoWorldSetFiles(w))
            if (s == setFile)
                return setFile == "003_Trees" || setFile == "003_Stones" ? 3
                       : setFile == "001fire_chrlic"                     ? 26 // jets down, then sideways
                       : setFile == "002_FireEmiter"                     ? 21 // a puff's life
                       : setFile == "001_Effects"                        ? 6  // switch lamps
                       : setFile == "004_Effects"                        ? 57 // fire balls, steam, lamps
                                                                         : 4;
    }
    return 0;
}

bool AddDemoWorldGraphics(DemoPakContents &paks) {
    try {
        for (unsigned world = 0; world < static_cast<unsigned>(WorldCount); ++world) {
            const TWorldLook look = Look(world);
            for (const std::string &file : DemoWorldSetFiles(world)) {
                std::vector<TFc3FrameData> frames =
                    file == DemoWorldSet(world) ? MainSet(world, look) : ExtraSet(world, look, file);
                if (world == 0)
                    FaceUp(frames);
                paks.Pak25.push_back(
                    PakFile{PakEntryName(file + gfxfmt::ExtTrueColour), WriteFc3File(frames)});
            }
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "demo world graphics: %s\n", e.what());
        return false;
    }
    return true;
}

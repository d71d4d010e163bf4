/*
 * Paints the menu's background scenery and builds the map that arranges it, without any source
 * pictures. DemoMenuSceneFrame draws one picture on demand, while DemoMenuSceneMap places the same
 * pictures by the names DemoFrameName gives them, so both sides must agree on the frame indices.
 * Shapes are drawn in canvas coordinates around (256, 256), the point that lands on an object's
 * map position. Variation comes from a hash of coordinates and a seed rather than a random
 * generator, so repeated runs give the same pictures and the same map.
 */
#include "tools/lib/demo_menu_scene.h"

#include <algorithm>
#include <cmath>

#include "tools/lib/demo_fog.h"
#include "tools/lib/demo_graphics.h"
#include "tools/lib/demo_water.h"
#include "tools/lib/frame_canvas.h"
#include "tools/lib/map_builder.h"

namespace {

constexpr float Pi = 3.14159265f;
constexpr int MapCells = 16;
constexpr int RiverEffectsFrame = 14; // the level rivers' water picture, shared by the menu's rivers
const char *const FogFrameName = "18_menu_fog.ppq";

// The frames of "Menu_Map" by what they show, with their layer and object kind.
enum TMenuMapFrame : int {
    Grass0 = 0, // 0..3 grass tiles (layer 1)
    Path = 4,   // 4, 5 blended tiles (layer 2): earth and moss
    Moss = 5,
    Fern = 6, // swaying plants (layer 0): fern and reeds sway wide, the flowers a little
    Reeds = 7,
    Flowers = 8,
    Rock = 9, // sprites (layer 3)
    Stump = 10,
    Mushrooms = 11,
    Oak = 12, // ground-row objects (layer 6): two swaying trees and a standing stone
    Pine = 13,
    Stone = 14,
    Bush = 15, // a sprite of layer 4
};

struct TFrameRole {
    int16_t Layer;
    uint16_t Kind;
};

TFrameRole RoleOf(int index) {
    if (index < Path)
        return {1, 0};
    if (index <= Moss)
        return {2, 0};
    if (index == Fern || index == Reeds)
        return {0, 500};
    if (index == Flowers)
        return {0, 501};
    if (index == Oak || index == Pine)
        return {6, 500};
    if (index == Stone)
        return {6, 0};
    // Both branches are spelled as int16_t so that the result is int16_t too; plain 4 and 3 would
    // give an int, which the braces refuse to narrow.
    return {index == Bush ? int16_t{4} : int16_t{3}, 0};
}

// A repeatable hash noise in 0..1.
float Noise(int x, int y, int seed) {
    // The casts to uint32_t make the products wrap in a defined way, also for the negative
    // coordinates that the rock and the trees pass in.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // The low 16 bits divided by 65535 include both ends, so callers that scale the result to an
    // index must allow for exactly 1.0.
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

// Rounds, then clamps, so a colour pushed past the range by noise or shading saturates at 0 or 255
// instead of wrapping round.
uint8_t Byte(float v) {
    return static_cast<uint8_t>(std::clamp(static_cast<int>(std::lround(v)), 0, 255));
}

// A 64 x 64 tile whose edges meet the next tile's: the pattern repeats every 64 pixels.
TFrameCanvas Tile(int seed, float r, float g, float b, float spread) {
    TFrameCanvas c(64, 64, 256, 256);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // The whole-number factors of x and y give the waves complete cycles over 64 pixels,
            // which is what hides the seam; a factor like 2.5 would show one. The noise beside it
            // has no pattern that an edge could break.
            const float blades = 0.5f + 0.5f * std::sin(2 * Pi * (x * 3 + y) / 64.0f + seed) *
                                            std::cos(2 * Pi * (y * 2 - x) / 64.0f);
            const float v = 0.65f * Noise(x, y, seed) + 0.35f * blades;
            // Since v lies in 0..1, k lies in 1 - spread .. 1 + spread: a spread of 0.22 scales
            // the base colour by 0.78 to 1.22.
            const float k = 1.0f - spread + 2 * spread * v;
            c.Set(256 + x, 256 + y, TInk::Rgb(Byte(r * k), Byte(g * k), Byte(b * k)));
        }
    return c;
}

// A frond of leaves rising from the anchor, leaning by `lean`.
void Frond(TFrameCanvas &c, int height, float lean, TInk ink, int leaf) {
    for (int t = 0; t < height; ++t) {
        // f climbs from 0 at the foot towards 1 at the tip, and its square keeps the lower stem
        // nearly upright while the top bends over.
        const float f = static_cast<float>(t) / height;
        const int x = 256 + static_cast<int>(lean * f * f * height), y = 255 - t;
        // The leaves are widest at mid-height and shrink to one pixel a side at both ends. With
        // leaf 6 and height 70, row 35 gets w = 6; with leaf 1 the frond stays a thin stalk.
        const int w = std::max(1, static_cast<int>(leaf * std::sin(Pi * f)));
        // Skipping every third step of t + |k| cuts slanted gaps between the leaves, while the |k|
        // < 2 test keeps the three middle columns solid as a stem. Adding |k| / 2 to y lets the
        // leaf tips droop.
        for (int k = -w; k <= w; ++k)
            if ((t + std::abs(k)) % 3 != 0 || std::abs(k) < 2)
                c.Set(x + k, y + std::abs(k) / 2, ink);
    }
}

TFrameCanvas Plant(int index) {
    TFrameCanvas c(96, 112, 208, 150);
    if (index == Fern) {
        for (int k = -3; k <= 3; ++k)
            Frond(c, 70 - 6 * std::abs(k), 9.0f * k, TInk::Rgb(Byte(40 + 8 * k), 120, 40), 6);
    } else if (index == Reeds) {
        for (int k = -4; k <= 4; ++k) {
            Frond(c, 90 - 4 * std::abs(k), 3.0f * k, TInk::Rgb(120, 150, 60), 1);
            c.FillCircle(256 + k * 3 + k, 256 - 88 + 4 * std::abs(k), 2, TInk::Rgb(110, 70, 40));
        }
    } else {
        for (int k = -2; k <= 2; ++k) {
            Frond(c, 34 - 4 * std::abs(k), 10.0f * k, TInk::Rgb(60, 140, 50), 1);
            const int x = 256 + 10 * k, y = 256 - 34 + 4 * std::abs(k);
            c.FillCircle(x, y, 4, k % 2 == 0 ? TInk::Rgb(240, 220, 90) : TInk::Rgb(220, 120, 200));
            c.Set(x, y, TInk::Rgb(255, 250, 230));
        }
    }
    c.Outline(TInk::Rgb(20, 40, 20, 140));
    return c;
}

// Draws the rock, stump, mushrooms and bush. Any index without a case of its own ends up as the
// bush, so a new thing needs a case here.
TFrameCanvas Thing(int index) {
    TFrameCanvas c(128, 128, 192, 176);
    switch (index) {
    case Rock:
        // The upper half of an ellipse 30 wide to each side and 18 high, flat on the anchor's row.
        // The -2 * y term adds up to 36 to the red towards the top.
        for (int y = -18; y <= 0; ++y)
            for (int x = -30; x <= 30; ++x)
                if (x * x / 900.0f + y * y / 324.0f <= 1.0f)
                    c.Set(256 + x, 256 + y, TInk::Rgb(Byte(120 + 40 * Noise(x, y, 3) - 2 * y), 118, 112));
        break;
    case Stump:
        c.FillRect(240, 226, 272, 255, TInk::Rgb(110, 74, 44));
        for (int x = 240; x <= 272; x += 5)
            c.Line(x, 228, x + 1, 255, TInk::Rgb(80, 52, 30));
        for (int y = -6; y <= 6; ++y)
            for (int x = -16; x <= 16; ++x)
                if (x * x / 256.0f + y * y / 36.0f <= 1.0f)
                    c.Set(256 + x, 226 + y, TInk::Rgb(200, 160, 110));
        c.Circle(256, 226, 4, TInk::Rgb(150, 110, 70));
        break;
    case Mushrooms:
        for (int k = 0; k < 3; ++k) {
            const int x = 240 + 14 * k, top = 236 + 5 * (k % 2);
            c.FillRect(x - 2, top, x + 2, 255, TInk::Rgb(235, 225, 205));
            for (int y = -7; y <= 0; ++y)
                for (int dx = -9; dx <= 9; ++dx)
                    if (dx * dx / 81.0f + y * y / 49.0f <= 1.0f)
                        c.Set(x + dx, top + y,
                              (dx + y) % 5 == 0 ? TInk::Rgb(250, 245, 235) : TInk::Rgb(200, 50, 40));
        }
        break;
    default: // the bush
        for (int k = 0; k < 7; ++k)
            c.FillCircle(256 + static_cast<int>(22 * std::cos(k * 0.9f)),
                         236 - static_cast<int>(12 * std::sin(k * 1.3f)), 14,
                         TInk::Rgb(Byte(40 + 10 * k), Byte(110 + 8 * k), 45));
        break;
    }
    c.Outline(TInk::Rgb(20, 25, 20, 160));
    return c;
}

TFrameCanvas Tree(int index) {
    TFrameCanvas c(200, 240, 156, 20);
    if (index == Stone) {
        for (int y = 130; y <= 255; ++y) {
            // The stone tapers upwards by one pixel a side for every ten rows: half is 20 at y =
            // 255 and 20 - 12 = 8 at y = 130.
            const int half = 20 - (255 - y) / 10;
            for (int x = -half; x <= half; ++x)
                c.Set(256 + x, y, TInk::Rgb(Byte(110 + 60 * Noise(x, y, 7)), 112, 120));
        }
        c.Line(246, 170, 262, 200, TInk::Rgb(70, 140, 110));
        c.Line(262, 170, 250, 215, TInk::Rgb(70, 140, 110));
    } else {
        c.FillRect(250, 170, 262, 255, TInk::Rgb(90, 60, 36));
        const bool pine = index == Pine;
        for (int k = 0; k < (pine ? 5 : 9); ++k) {
            if (pine) {
                // Five tiers start 28 rows apart but are 40 tall, so each later, wider one covers
                // the bottom 12 rows of the one above. The last spans rows 152 to 191 and hides
                // the top of the trunk, which starts at 170.
                const int top = 40 + 28 * k, half = 18 + 14 * k;
                for (int y = top; y < top + 40; ++y) {
                    const int w = half * (y - top) / 40;
                    for (int x = -w; x <= w; ++x)
                        c.Set(256 + x, y, TInk::Rgb(30, Byte(90 + 40 * Noise(x, y, k)), 50));
                }
            } else {
                // The factor (k % 3) / 2 puts the leaf circles at 0, 22 or 44 pixels of sideways
                // swing. Later circles are smaller and greener and lie over the earlier ones,
                // which gives the crown its depth.
                const float a = k * 0.7f;
                c.FillCircle(256 + static_cast<int>(44 * std::cos(a) * (k % 3) / 2),
                             110 + static_cast<int>(30 * std::sin(a * 1.7f)), 36 - 2 * k,
                             TInk::Rgb(Byte(50 + 12 * (k % 4)), Byte(120 + 9 * k), 50));
            }
        }
    }
    c.Outline(TInk::Rgb(15, 30, 15, 150));
    return c;
}

TFc3FrameData MapFrame(int index) {
    // The tests run in index order, so each one relies on those before it. The path and moss seeds
    // 11 and 12 differ from the grass seeds 0 to 3, which keeps their patterns apart.
    TFrameCanvas c = index < Path       ? Tile(index, 70.0f + 6 * index, 130.0f + 8 * index, 60.0f, 0.22f)
                     : index == Path    ? Tile(11, 140.0f, 110.0f, 70.0f, 0.2f)
                     : index == Moss    ? Tile(12, 90.0f, 150.0f, 80.0f, 0.3f)
                     : index <= Flowers ? Plant(index)
                     : index >= Oak && index <= Stone ? Tree(index)
                                                      : Thing(index);
    TFc3FrameData f = MakeFc3Frame(DemoFrameName("Menu_Map", index), c);
    const TFrameRole role = RoleOf(index);
    SetFrameLayerAndKind(f, role.Layer, role.Kind);
    return f;
}

// A river across the scene: rows of three points (bank, middle, bank) along a curve through `points`.
TRiver SceneRiver(const std::vector<std::pair<float, float>> &course, float width, float speed,
                  bool forward) {
    TRiver river;
    river.PointsPerRow = 3;
    float along = 0;
    for (size_t i = 0; i < course.size(); ++i) {
        const auto [x, y] = course[i];
        // The direction at a point is taken from its previous to its next neighbour, which turns
        // the banks smoothly through bends. At either end the missing neighbour is replaced by the
        // point itself.
        const auto [px, py] = course[i == 0 ? 0 : i - 1];
        const auto [nx, ny] = course[std::min(i + 1, course.size() - 1)];
        float dx = nx - px, dy = ny - py;
        // The lower limit of 1 avoids a division by zero when the neighbours coincide, as with a
        // course of a single point.
        const float len = std::max(std::hypot(dx, dy), 1.0f);
        dx /= len;
        dy /= len;
        if (i > 0)
            along += std::hypot(x - px, y - py);
        for (int k = 0; k < 3; ++k) {
            // For width 110 the three points lie at -55, 0 and 55 along the normal (-dy, dx). The
            // banks get alpha 120 against 255 in the middle, so the water fades towards its edges.
            const float side = (k - 1) * width / 2;
            TRiverVertex p;
            p.X = static_cast<int32_t>(std::lround(x - dy * side));
            p.Y = static_cast<int32_t>(std::lround(y + dx * side));
            p.Red = 150;
            p.Green = 200;
            p.Blue = 240;
            p.Alpha = k == 1 ? 255 : 120;
            p.U = k / 2.0f;
            // V follows the distance travelled, one unit per 128 map units, rather than the row
            // number, so uneven spacing of the points does not stretch the picture.
            p.V = p.VLower = along / 128.0f;
            river.Points.push_back(p);
        }
    }
    river.NumRows = static_cast<int32_t>(course.size());
    river.Forward = forward ? 1 : 0;
    river.Speed = speed;
    return river;
}

// Returns steps + 1 points on an S-shaped line: the full sine wave pushes the first half to one
// side of the straight line, the second half to the other, and leaves both ends and the middle on
// it. From (120, 420) to (420, 770) in 10 steps, point 5 is (270, 595). The ends must differ and
// steps must be positive, because both are divided by.
std::vector<std::pair<float, float>> Course(float x0, float y0, float x1, float y1, float bend, int steps) {
    std::vector<std::pair<float, float>> points;
    const float nx = -(y1 - y0), ny = x1 - x0, n = std::hypot(nx, ny);
    for (int i = 0; i <= steps; ++i) {
        const float t = static_cast<float>(i) / steps, b = bend * std::sin(2 * Pi * t);
        points.push_back({x0 + (x1 - x0) * t + nx / n * b, y0 + (y1 - y0) * t + ny / n * b});
    }
    return points;
}

} // namespace

// Returns false and leaves frame untouched for an unknown set or index. The range check belongs
// here because MapFrame would turn any index past the last one into a bush.
bool DemoMenuSceneFrame(const std::string &setFile, int index, TFc3FrameData &frame) {
    if (setFile == "Menu_Map" && index >= 0 && index < DemoMenuMapFrameCount) {
        frame = MapFrame(index);
        return true;
    }
    if (setFile != "Menu_Eff" || index < 0 || index > 1)
        return false;
    if (index == 0) {
        frame = DemoWaterFrame(RiverEffectsFrame);
        // The shared water picture is renamed to its place in this set, the name
        // IsMenuSceneWholeTextureFrame compares with.
        frame.Name = DemoFrameName("Menu_Eff", 0);
    } else {
        frame = DemoMistFrame(FogFrameName, 6);
    }
    return true;
}

bool IsMenuSceneWholeTextureFrame(const std::string &frameName) {
    return frameName == DemoFrameName("Menu_Eff", 0) || frameName == FogFrameName;
}

std::vector<uint8_t> DemoMenuSceneMap() {
    const int w = MapCells, h = MapCells;
    MapBuilder b(2, w, h, 1);
    // The grids must exist before the loop below writes into their first layer through m.
    b.FlatGrids();
    MapDef &m = b.Def();
    const int row = w + 1;
    // A path winding down through the middle of the view: the vertices near it show the blended earth.
    auto pathX = [](float y) { return 520.0f + 120.0f * std::sin(y / 260.0f); };
    for (int vy = 0; vy <= h; ++vy)
        for (int vx = 0; vx <= w; ++vx) {
            // The grids hold one value per cell corner, 17 x 17 for 16 x 16 cells, hence the row
            // length w + 1.
            const size_t i = static_cast<size_t>(vy) * row + vx;
            // The blend is full up to 60 units from the path and gone from 150 on; at 105 it is
            // 0.5, stored as 128.
            const float d = std::fabs(vx * 64.0f - pathX(vy * 64.0f));
            (*m.Alphas)[0][i] = Byte(255.0f * std::clamp((150.0f - d) / 90.0f, 0.0f, 1.0f));
            // Light falls from the top right; the lower left lies in the trees' shade.
            const float shade = 150.0f + 6.0f * vx - 3.0f * vy + 40.0f * Noise(vx, vy, 1);
            (*m.Shades)[0][i] = Byte(shade);
            // The light is a neutral grey equal to the shade. At the top right corner the sum can
            // reach 286, which Byte holds at 255.
            TLightGridVertex &light = (*m.LightGrid)[0][i];
            light.Red = light.Green = light.Blue = Byte(shade);
        }
    for (int cy = 0; cy < h; ++cy)
        for (int cx = 0; cx < w; ++cx) {
            // The factor 3.99 instead of 4 keeps a noise value of exactly 1.0 on grass tile 3;
            // with 4 it would pick the path tile.
            const std::string grass =
                DemoFrameName("Menu_Map", Grass0 + static_cast<int>(Noise(cx, cy, 2) * 3.99f));
            b.PlaceFrame(0, "Menu_Map.fc3", grass, cx * 64, cy * 64);
            const float d = std::fabs(cx * 64.0f + 32.0f - pathX(cy * 64.0f + 32.0f));
            if (d < 160.0f)
                b.PlaceFrame(0, "Menu_Map.fc3", DemoFrameName("Menu_Map", Path), cx * 64, cy * 64);
            else if (Noise(cx, cy, 4) > 0.8f)
                b.PlaceFrame(0, "Menu_Map.fc3", DemoFrameName("Menu_Map", Moss), cx * 64, cy * 64);
        }
    // Plants and things scattered off the path, trees along the edges of the view.
    for (int k = 0; k < 70; ++k) {
        const int x = 150 + static_cast<int>(Noise(k, 1, 9) * 780),
                  y = 330 + static_cast<int>(Noise(k, 2, 9) * 600);
        if (std::fabs(x - pathX(static_cast<float>(y))) < 90.0f)
            continue;
        static const int kinds[] = {Fern, Reeds, Flowers, Fern, Flowers, Rock, Stump, Mushrooms, Bush, Reeds};
        b.PlaceFrame(0, "Menu_Map.fc3", DemoFrameName("Menu_Map", kinds[k % 10]), x, y, 0,
                     static_cast<int16_t>(200 + Noise(k, 3, 9) * 112), Noise(k, 4, 9) > 0.5f);
    }
    const int trees[][3] = {{190, 420, Oak}, {300, 600, Pine}, {170, 830, Oak},   {880, 440, Pine},
                            {830, 700, Oak}, {940, 880, Pine}, {700, 930, Stone}, {380, 360, Stone},
                            {640, 520, Oak}, {260, 930, Pine}};
    for (const auto &t : trees)
        b.PlaceFrame(0, "Menu_Map.fc3", DemoFrameName("Menu_Map", t[2]), t[0], t[1]);
    // A river across the lower part and a stream joining it from the left.
    m.Rivers.emplace();
    m.Rivers->push_back(SceneRiver(Course(100, 760, 1000, 840, 40, 18), 110, 30.0f, true));
    // The stream ends at (420, 770), about 50 units from the river's middle line and so inside its
    // half width of 55; moving either course can pull them apart.
    m.Rivers->push_back(SceneRiver(Course(120, 420, 420, 770, 30, 10), 44, 55.0f, true));
    // Half a cell's 64 units times the cell count gives the map's centre, (512, 512).
    b.AddStartPoint(w * 32, h * 32, 0, 4);
    return b.Bytes();
}

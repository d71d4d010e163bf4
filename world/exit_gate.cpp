#include "world/exit_gate.h"

#include <algorithm>
#include <cmath>

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/player_view.h"
#include "core/random.h"
#include "data/map_data.h"
#include "platform/gl.h"
#include "render/gl_context.h"
#include "world/floors.h"
#include "world/secret_mode.h"
#include "world/world_tables.h"

namespace {

// The arch outlines in the gate frame's own coordinates (its anchor is 256, 256): prisons, caves,
// forest, rocks wide, rocks narrow.
// clang-format off
constexpr int16_t GateOutlines[5][9][2] = {
    {{310, 166}, {291, 173}, {270, 195}, {270, 235}, {278, 263},
     {342, 263}, {349, 235}, {349, 195}, {336, 173}},
    {{257, 157}, {232, 166}, {225, 194}, {224, 226}, {228, 254},
     {287, 254}, {291, 226}, {294, 194}, {284, 166}},
    {{257, 172}, {230, 185}, {225, 214}, {225, 233}, {229, 252},
     {275, 253}, {287, 233}, {288, 233}, {282, 185}},
    {{256, 160}, {222, 170}, {209, 193}, {207, 221}, {214, 256},
     {299, 256}, {307, 221}, {305, 193}, {293, 170}},
    {{256, 159}, {233, 166}, {221, 190}, {218, 220}, {218, 249},
     {294, 247}, {294, 217}, {291, 188}, {278, 163}}};
// clang-format on
// The streaks' radii (x, y) and the glow centre's rise above the ground, in the same order.
constexpr int32_t SparkleRadii[5][2] = {{40, 55}, {35, 50}, {40, 40}, {50, 50}, {40, 38}};
constexpr int32_t CentreRise[5] = {33, 45, 35, 37, 50};

constexpr double DegToRad = 3.14159265358979323846 / 180.0;

// The entry rectangles relative to the gate's point (left, top, right, bottom, edges inside): worlds
// 0..2, then the rocks' wide and narrow gates.
constexpr int32_t EntryRects[5][4] = {
    {26, -5, 82, -2}, {-30, -26, 30, -3}, {-25, -10, 25, -1}, {-50, -20, 50, -1}, {-30, -20, 30, -1}};

// The row of the per-world tables: worlds 0..2, then the rocks' wide and narrow gates. Any other world
// number is taken as the prisons.
int GateRow(uint32_t world, uint8_t wide) {
    if (world > 3)
        return 0;
    return world < 3 ? static_cast<int>(world) : wide ? 3 : 4;
}

int32_t NextPeriod() {
    return static_cast<int32_t>(Random(40)) + 40;
}

void GateVertex(int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b, uint8_t alphaIndex) {
    gl.Color4ub(r, g, b, AlphaTable[alphaIndex]);
    gl.Vertex2i(x - ViewX, y - ViewY);
}

// One streak: a thin diamond from its start through its current point to its end, brightest at the
// current point while the streak fades in and out over its period.
void DrawSparkle(const TGateSparkle &s) {
    const int32_t cx = s.FromX + (s.ToX - s.FromX) * s.Time / s.Period;
    const int32_t cy = s.FromY + (s.ToY - s.FromY) * s.Time / s.Period;
    int32_t f = 255 - s.Time * 255 / s.Period;
    if (f > 200)
        f = (255 - f) * 200 / 55;
    const uint8_t fade = static_cast<uint8_t>(std::clamp(f, 0, 255) / 2);
    gl.Begin(GL_TRIANGLE_FAN);
    GateVertex(s.FromX, s.FromY, 200, 200, 255, 0);
    GateVertex(cx + s.SideX, cy + s.SideY, 200, 200, 255, fade);
    GateVertex(s.ToX, s.ToY, 200, 200, 255, 0);
    GateVertex(cx - s.SideX, cy - s.SideY, 200, 200, 255, fade);
    gl.End();
}

} // namespace

void PlaceExitGate(int32_t X, int32_t Y, int32_t Floor, uint8_t Wide) {
    SetErrSite(2674);
    TExitGate &g = ExitGate;
    g.X = X;
    g.Y = Y;
    g.Floor = Floor;
    g.Wide = Wide;
    const int32_t h = GetFloorHeight(Floor, X, Y);
    g.Height = MapHasHeights ? h : 0;
    const uint32_t world = WorldNumber <= 3 ? WorldNumber : 0;
    const int row = GateRow(world, Wide);
    if (world == 0) {
        g.CentreX = X + 53;
        g.CentreY = Y - CentreRise[0];
        g.TargetX = static_cast<int16_t>(X + 53);
    } else {
        g.CentreX = X;
        g.CentreY = Y - CentreRise[row] - h;
        g.TargetX = static_cast<int16_t>(X);
    }
    g.TargetY = static_cast<int16_t>(Y - 3);
    const int32_t lift = world == 0 ? 0 : h;
    for (int i = 0; i < 9; ++i) {
        g.Outline[i].X = X - 256 + GateOutlines[row][i][0];
        g.Outline[i].Y = Y - 256 + GateOutlines[row][i][1] - lift;
        g.OutlineColours[i] = TGateColour{};
    }
    const double rx = SparkleRadii[row][0], ry = SparkleRadii[row][1];
    for (int k = 0; k < 64; ++k) {
        TGateSparkle &s = g.Sparkles[k];
        const bool outward = k < 32;
        const double a = (outward ? k * 11.25 : (k - 32) * 11.25 + 5.625) * DegToRad;
        const int32_t rimX = g.CentreX + static_cast<int32_t>(std::nearbyint(std::cos(a) * rx));
        const int32_t rimY = g.CentreY + static_cast<int32_t>(std::nearbyint(std::sin(a) * ry));
        s.FromX = outward ? g.CentreX : rimX;
        s.FromY = outward ? g.CentreY : rimY;
        s.ToX = outward ? rimX : g.CentreX;
        s.ToY = outward ? rimY : g.CentreY;
        s.Time = 0;
        s.Period = NextPeriod();
        const double d =
            std::hypot(static_cast<double>(s.ToX - s.FromX), static_cast<double>(s.ToY - s.FromY));
        s.SideX = d == 0 ? 0 : static_cast<int32_t>(3.0 * (s.FromY - s.ToY) / d);
        s.SideY = d == 0 ? 0 : static_cast<int32_t>(3.0 * (s.ToX - s.FromX) / d);
    }
}

bool HitExitGate(int32_t Floor, int32_t X, int32_t Y) {
    SetErrSite(2780);
    const TExitGate &g = ExitGate;
    if (Floor != g.Floor)
        return false;
    const int32_t *r = EntryRects[GateRow(WorldNumber, g.Wide)];
    return X >= g.X + r[0] && X <= g.X + r[2] && Y >= g.Y + r[1] && Y <= g.Y + r[3];
}

void TickExitGate() {
    SetErrSite(2781);
    for (TGateSparkle &s : ExitGate.Sparkles) {
        s.Time += FrameTicks;
        if (s.Time >= s.Period) {
            s.Time = s.Period < 1 ? 0 : s.Time % s.Period;
            s.Period = NextPeriod();
        }
    }
}

void DrawExitGate() {
    SetErrSite(2782);
    DrawExitGateSecret();
    const TExitGate &g = ExitGate;
    gl.Disable(GL_TEXTURE_2D);
    for (const TGateSparkle &s : g.Sparkles)
        if (s.Period > 0)
            DrawSparkle(s);
    gl.Begin(GL_TRIANGLE_FAN);
    GateVertex(g.CentreX, g.CentreY, 130, 130, 255, 200);
    for (int i = 0; i <= 9; ++i) {
        const TMapPoint32 &p = g.Outline[i % 9];
        const TGateColour &c = g.OutlineColours[i % 9];
        GateVertex(p.X, p.Y, c.Red, c.Green, c.Blue, c.Alpha);
    }
    gl.End();
    gl.Enable(GL_TEXTURE_2D);
    BoundTexture = -1;
}

/*
 * Turns a paletted frame into a cloud of points that scatter, sink and fade, and runs the
 * magicians' lightning spell. InitPixelCloud takes the points from the frame, TickPixelCloud moves
 * them and refreshes the corner Left and Top, and DrawPixelCloud plots them into the shared
 * WorkBuffer and uploads the rows in use. For the spell, StartLightningSpellNet sets counters in
 * the player's record and TickLightningSpells counts them down; each active step gives the bolts
 * new random paths and moves the light. DrawLightningBolt only reads what was stored.
 */
#include "world/pixel_cloud.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/err_sites.h"
#include "core/fights.h"
#include "core/game_state.h"
#include "core/geometry.h"
#include "core/player_view.h"
#include "core/players.h"
#include "core/random.h"
#include "data/map_data.h"
#include "data/pixel_streams.h"
#include "platform/gl.h"
#include "render/gl_context.h"
#include "render/quad.h"

// One entry for each of the 16 facing directions. TickLightningSpell subtracts 150 and 175, so
// entry 0 puts the hand 6 right of and 74 above the player's point.
const TBoltPoint HandOffsets[16] = {{156, 101}, {165, 103}, {172, 108}, {177, 115}, {177, 122}, {173, 129},
                                    {166, 135}, {156, 138}, {145, 138}, {135, 135}, {127, 130}, {123, 123},
                                    {123, 116}, {127, 109}, {134, 104}, {144, 101}};

namespace {

constexpr int32_t SiteInitPixelCloud = 4890;
constexpr int32_t SiteTickPixelCloud = 4891;
constexpr int32_t SiteDrawPixelCloud = 4892;
constexpr int32_t SiteBuildLightningBolt = 4893;
constexpr int32_t SiteTickLightningSpell = 4894;
constexpr int32_t SiteStartLightningSpellNet = 4895;
constexpr int32_t SiteDrawLightningBolt = 4896;

constexpr double DegToRad = 3.14159265358979323846 / 180.0;
// The position in frame coordinates that becomes the cloud's origin, on both axes.
constexpr int32_t Anchor = 256;
constexpr int32_t Work = WorkTextureSize;
constexpr uint8_t HeroMagician = 2;
constexpr int32_t BoltPoints = 10, BoltReach = 50, BoltWidth = 5, BoltSpread = 50;
constexpr int32_t SpellDelay = 9, SpellSteps = 22;

uint8_t Nibble(const uint8_t *nibbles, int32_t i) {
    // The even pixel sits in the low half of the byte: 0xA3 gives 3 for pixel 0 and 10 for pixel
    // 1.
    return static_cast<uint8_t>((nibbles[i / 2] >> ((i & 1) ? 4 : 0)) & 15);
}

void AppendPoint(TPixelCloud &c, const TPixelPoint &p) {
    // Capacity mirrors the size of Points, and Count never passes it. The storage is kept when a
    // cloud is set up again, so it only grows.
    if (c.Count >= c.Capacity) {
        c.Capacity += PixelCloudGrowth;
        c.Points.resize(static_cast<size_t>(c.Capacity));
    }
    c.Points[static_cast<size_t>(c.Count++)] = p;
}

int32_t RoundEven(double v) {
    // In the default rounding mode halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes
    // 4.
    return static_cast<int32_t>(std::nearbyint(v));
}

} // namespace

void InitPixelCloud(TPixelCloud &Cloud, const TFrameRec *Frame) {
    SetErrSite(SiteInitPixelCloud);
    if (Cloud.Points.empty()) {
        Cloud.Points.resize(PixelCloudStartCapacity);
        Cloud.Capacity = PixelCloudStartCapacity;
    }
    Cloud.Left = Cloud.Top = Cloud.StepAccumulator = 0;
    Cloud.Count = 0;
    // A missing or unpaletted frame leaves a valid cloud with no points.
    if (Frame == nullptr || !Frame->IsPaletted)
        return;
    const uint8_t *palette = Frame->Palette;
    int32_t left = 0, top = 0;
    WalkPixelStream(*Frame, [&](const TPixelSpan &span) {
        // A span's body holds a pair of palette index and height for each pixel, then the alphas
        // at two pixels to a byte. With 5 pixels the alphas start at byte 10.
        const uint8_t *alphas = span.Body + 2 * span.Count;
        const int32_t rowY = span.Y - Anchor;
        top = std::min(top, rowY);
        for (int32_t i = 0; i < span.Count; ++i) {
            const uint8_t index = span.Body[2 * i], height = span.Body[2 * i + 1];
            TPixelPoint p;
            p.X = static_cast<float>(span.X + i - Anchor);
            // Y is the ground point and Z the height above it. Plotting uses Y - Z, which is the
            // original row, so the untouched cloud looks like the frame, and a sinking Z moves the
            // point down to its ground.
            p.Y = static_cast<float>(rowY + height);
            p.Z = height;
            if (palette != nullptr) {
                p.Red = palette[4 * index];
                p.Green = palette[4 * index + 1];
                p.Blue = palette[4 * index + 2];
            }
            // The 4-bit alpha is spread over the byte: 0 becomes 15 and 15 becomes 255.
            p.Alpha = static_cast<uint8_t>(Nibble(alphas, i) * 16 + 15);
            // The draws give each point a speed from 6.75 to about 7.5, a fall from 0.45 to about
            // 0.59, and a direction between -0.39 and 0.4 on each axis.
            p.Speed = (Random(50) / 100.0f + 4.5f) * 1.5f;
            p.Fall = (Random(10) / 100.0f + 0.3f) * 1.5f;
            p.DX = 0.4f - Random(80) / 100.0f;
            p.DY = 0.4f - Random(80) / 100.0f;
            left = std::min(left, static_cast<int32_t>(p.X));
            AppendPoint(Cloud, p);
        }
    });
    Cloud.Left = left;
    Cloud.Top = top;
}

void TickPixelCloud(TPixelCloud &Cloud) {
    SetErrSite(SiteTickPixelCloud);
    Cloud.StepAccumulator += FrameTicks;
    // Only whole steps run and the remainder is carried on, which keeps the pace even. With a unit
    // of 4 and 10 gathered, two steps run and 2 stays.
    const int32_t n = Cloud.StepAccumulator / PixelCloudStepUnit;
    if (n == 0 || Cloud.Points.empty())
        return;
    Cloud.StepAccumulator %= PixelCloudStepUnit;
    const size_t count = PointsInCloud(Cloud);
    if (count == 0)
        return;
    for (size_t i = 0; i < count; ++i) {
        TPixelPoint &p = Cloud.Points[i];
        for (int32_t k = 0; k < n; ++k) {
            // A point drifts only while it is above ground and then stays where it landed. The
            // speed shrinks by 8 percent a step, so a point with speed 7 and direction 0.4 can
            // drift about 32 units at most.
            p.Z -= p.Fall;
            p.Speed *= 0.92f;
            if (p.Z > 0.0f) {
                p.X += p.DX * p.Speed;
                p.Y += p.DY * p.Speed;
            } else {
                p.Z = 0.0f;
            }
            // The starting alphas are odd, so they end at 1 and not 0; from 255 that takes 127
            // steps. The test also prevents a wrap below zero.
            if (p.Alpha > 2)
                p.Alpha = static_cast<uint8_t>(p.Alpha - 2);
            if (p.Blue > 50)
                p.Blue = static_cast<uint8_t>(p.Blue - 2);
            // Red climbs until it is at most 2 below green while blue sinks to about 50. The
            // subtraction is done as int, so a green of 0 or 1 does not wrap.
            if (p.Red < p.Green - 2)
                p.Red = static_cast<uint8_t>(p.Red + 2);
        }
    }
    // The corner is measured with the same X and Y - Z that PlotPixelCloud uses. Both sides cut
    // off fractions in the same way, so no point lands left of column 0 or above row 0.
    float left = Cloud.Points[0].X, top = Cloud.Points[0].Y - Cloud.Points[0].Z;
    for (size_t i = 1; i < count; ++i) {
        left = std::min(left, Cloud.Points[i].X);
        top = std::min(top, Cloud.Points[i].Y - Cloud.Points[i].Z);
    }
    Cloud.Left = static_cast<int32_t>(left);
    Cloud.Top = static_cast<int32_t>(top);
}

int32_t PlotPixelCloud(const TPixelCloud &Cloud, uint8_t *Buffer) {
    // Buffer must hold Work x Work texels of 4 bytes. It is cleared whole because the points touch
    // only scattered texels.
    std::memset(Buffer, 0, static_cast<size_t>(Work) * Work * 4);
    int32_t rows = 0;
    const size_t count = PointsInCloud(Cloud);
    for (size_t i = 0; i < count; ++i) {
        const TPixelPoint &p = Cloud.Points[i];
        const int32_t px = static_cast<int32_t>(p.X) - Cloud.Left;
        const int32_t py = static_cast<int32_t>(p.Y - p.Z) - Cloud.Top;
        // Points too far right or down for the texture are dropped. Where two points share a
        // texel, the later one replaces the earlier without blending.
        if (px < 0 || px >= Work || py < 0 || py >= Work)
            continue;
        uint8_t *texel = Buffer + (static_cast<size_t>(py) * Work + static_cast<size_t>(px)) * 4;
        texel[0] = p.Red;
        texel[1] = p.Green;
        texel[2] = p.Blue;
        texel[3] = p.Alpha;
        // The result is a count of rows, not the last index: a lowest point in row 41 gives 42.
        rows = std::max(rows, py + 1);
    }
    return rows;
}

void DrawPixelCloud(int32_t X, int32_t Y, const TPixelCloud &Cloud) {
    SetErrSite(SiteDrawPixelCloud);
    if (Cloud.Points.empty() || !WorkBuffer)
        return;
    // X and Y say where the cloud's origin lies on the map; Left and Top then lead from there to
    // the corner of the quad.
    const int32_t sx = X - ViewX, sy = Y - ViewY;
    const int32_t rows = PlotPixelCloud(Cloud, WorkBuffer.get());
    if (!gl.IsEnabled(GL_TEXTURE_2D))
        gl.Enable(GL_TEXTURE_2D);
    BindSpriteTexture(rows > 0 ? NextWorkTexture(false) : WorkTexture);
    // Only the rows in use are uploaded, and the quad's lower texture edge at rows / Work keeps
    // the stale rows below them out of the picture.
    if (rows > 0)
        gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, Work, rows, GL_RGBA, GL_UNSIGNED_BYTE, WorkBuffer.get());
    const float x0 = static_cast<float>(sx + Cloud.Left), y0 = static_cast<float>(sy + Cloud.Top);
    EmitQuadF(x0, y0, x0 + Work, y0 + static_cast<float>(rows), 0.0f, 0.0f, 1.0f,
              static_cast<float>(rows) / Work, 255, 255, 255,
              static_cast<uint8_t>(std::min<uint16_t>(FadeLevel, 255)));
    TriangleCount += 2;
}

void BuildLightningBolt(int32_t X0, int32_t Y0, int32_t X1, int32_t Y1, int32_t Count, int32_t Spread,
                        std::span<TBoltPoint> Points, std::span<TBoltColour> Colours) {
    SetErrSite(SiteBuildLightningBolt);
    // Both spans must hold at least Count entries, and two points are the least that form a bolt;
    // otherwise nothing is written.
    if (Count < 2 || Points.size() < static_cast<size_t>(Count) ||
        Colours.size() < static_cast<size_t>(Count))
        return;
    Points[0] = {X0, Y0};
    Points[static_cast<size_t>(Count - 1)] = {X1, Y1};
    double cx = X0, cy = Y0;
    for (int32_t i = 1; i <= Count - 2; ++i) {
        // Each step heads from the current position to the end, divided by the segments still to
        // go, and is then turned by -50 to 49 degrees for a Spread of 50. Aiming afresh each time
        // keeps the path from straying, and the last segment closes the gap to the fixed end
        // point.
        float sx = static_cast<float>((X1 - cx) / (Count - i)),
              sy = static_cast<float>((Y1 - cy) / (Count - i));
        const int32_t turn = Random(2 * Spread) - Spread;
        RotateVector(sx, sy, static_cast<float>(turn * DegToRad));
        cx += sx;
        cy += sy;
        // Only the stored point is rounded; the running position keeps its fractions.
        Points[static_cast<size_t>(i)] = {RoundEven(cx), RoundEven(cy)};
    }
    for (int32_t i = 0; i < Count; ++i) {
        // Red and green share a random value from 95 to 164, so the points vary between shades of
        // blue.
        const auto v = static_cast<uint8_t>(Random(70) - 35 + 130);
        Colours[static_cast<size_t>(i)] = {v, v, 255, 250};
    }
}

void AimLightningBolt(TLightningBolt &Bolt, int32_t Width, int32_t Spread) {
    if (Bolt.Count < 2)
        return;
    // The sizes are set before the call because BuildLightningBolt refuses spans shorter than
    // Count.
    Bolt.Points.resize(static_cast<size_t>(Bolt.Count));
    Bolt.Colours.resize(static_cast<size_t>(Bolt.Count));
    const double dx = Bolt.EndX - Bolt.StartX, dy = Bolt.EndY - Bolt.StartY;
    const double length = std::hypot(dx, dy);
    // A bolt of no length keeps a zero direction instead of dividing by zero.
    const double ux = length > 0 ? dx / length : dx, uy = length > 0 ? dy / length : dy;
    // The offset holds the swapped direction, and DrawLightningBolt supplies the opposite signs
    // that make it a perpendicular. A bolt pointing right with width 5 stores 0 and 5, so its glow
    // reaches 5 up and 5 down.
    Bolt.OffsetX = RoundEven(Width * uy);
    Bolt.OffsetY = RoundEven(Width * ux);
    BuildLightningBolt(Bolt.StartX, Bolt.StartY, Bolt.EndX, Bolt.EndY, Bolt.Count, Spread, Bolt.Points,
                       Bolt.Colours);
}

void TickLightningSpell(TPlayerRec &p) {
    SetErrSite(SiteTickLightningSpell);
    // After StartLightningSpellNet sets a delay of 9 and a time of 22, the ninth tick makes the
    // spell active and already uses one step of the time, so the bolts are aimed on ticks 9 to 30.
    p.LightningDelay -= 1;
    if (p.LightningDelay < 1 && !p.LightningActive && p.LightningTime > 0) {
        p.LightningActive = 1;
        p.LightningFlicker = 0;
        p.LightningLightOn = 1;
    }
    if (!p.LightningActive || p.LightningTime < 1)
        return;
    p.LightningTime -= 1;
    if (p.LightningTime <= 0)
        p.LightningActive = 0; // this step still aims the bolts
    // The double remainder also brings negative directions into the table: -1 becomes 15.
    const TBoltPoint &hand = HandOffsets[((p.FacingDir16 % 16) + 16) % 16];
    const int32_t startX = hand.X + p.X - 150, startY = hand.Y + p.Y - 175;
    // An aim of 0 points up and 90 points right, since Y grows downwards. With the extra 10 on Y,
    // aim 0 ends 40 above the hand.
    const double aim = (p.LightningAim - 90.0) * DegToRad;
    const int32_t endX = startX + static_cast<int32_t>(BoltReach * std::cos(aim));
    const int32_t endY = startY + static_cast<int32_t>(BoltReach * std::sin(aim)) + 10;
    // The bolts share both ends, but each draws its own random path, and again on each step.
    for (TLightningBolt &bolt : p.LightningBolts) {
        bolt.Count = BoltPoints;
        bolt.StartX = startX;
        bolt.StartY = startY;
        bolt.EndX = endX;
        bolt.EndY = endY;
        AimLightningBolt(bolt, BoltWidth, BoltSpread);
    }
    LightLightningSpell(p, startX, startY);
}

void LightLightningSpell(TPlayerRec &p, int32_t X, int32_t Y) {
    p.LightningSource[0] = X;
    p.LightningSource[1] = Y;
    // Ground height is added only on maps that have heights.
    p.LightningHeight = 100 + (MapHasHeights ? p.GroundHeight : 0);
    p.LightningFlicker = static_cast<uint16_t>(p.LightningFlicker + 1);
    p.Lightning1852 = 255; // brightness
    p.Lightning1844 = 300; // radius
    p.LightningColour[0] = 0;
    p.LightningColour[1] = 0;
    p.LightningColour[2] = 255;
    p.Lightning1912 = 5.0f;
}

void TickLightningSpells() {
    for (int32_t i = 0; i < PlayersInGame(); ++i)
        if (PlayerRecords[i].HeroClass == HeroMagician)
            TickLightningSpell(PlayerRecords[i]);
    // Runs after all players have been ticked, so the light values of this step are already in
    // place.
    FlickerLightning();
}

void StartLightningSpellNet(std::span<const uint8_t> Event) {
    SetErrSite(SiteStartLightningSpellNet);
    // The length is tested first, so no byte is read from a short event, and the player number
    // must fit both the game and the table.
    if (Event.size() < LightningSpellEventSize || Event[0] >= PlayerCount || Event[0] >= PlayerRecordCapacity)
        return;
    TPlayerRec &p = PlayerRecords[Event[0]];
    p.LightningDelay = SpellDelay;
    p.LightningTime = SpellSteps;
    // Clearing the flag makes a spell already under way wait through the delay again.
    p.LightningActive = 0;
    // The aim travels as a byte in steps of 1.44 degrees: 25 means 36 degrees and 250 a full turn.
    p.LightningAim = Event[2] * 1.44f;
    p.FacingDir16 = Event[1] % 16;
}

void DrawLightningBolt(const TLightningBolt &Bolt, bool ToScreen, int32_t YOffset) {
    SetErrSite(SiteDrawLightningBolt);
    const size_t n = PointsInBolt(Bolt);
    if (n < 2)
        return;
    // A positive YOffset moves the bolt down: with ViewY 100 and YOffset 20, a point at Y 150 is
    // drawn at 70.
    const int32_t ox = ToScreen ? ViewX : 0, oy = (ToScreen ? ViewY : 0) - YOffset;
    auto at = [&](size_t i) {
        return std::pair<float, float>{static_cast<float>(Bolt.Points[i].X - ox),
                                       static_cast<float>(Bolt.Points[i].Y - oy)};
    };
    // The vertices carry no texture coordinates, so texturing is off until both passes are done.
    gl.Disable(GL_TEXTURE_2D);
    for (size_t i = 1; i < n; ++i) {
        const auto [ax, ay] = at(i - 1);
        const auto [bx, by] = at(i);
        // The glow tapers to a point at both ends of the bolt.
        const float ea = i == 1 ? 0.0f : 1.0f, eb = i == n - 1 ? 0.0f : 1.0f;
        const TBoltColour &ca = Bolt.Colours[i - 1], &cb = Bolt.Colours[i];
        const float offX = static_cast<float>(Bolt.OffsetX), offY = static_cast<float>(Bolt.OffsetY);
        // Each segment is a strip from one outer edge over the centre line to the other edge, with
        // the point's own alpha only in the centre. A bolt of two points has both ends tapered, so
        // only the line below remains visible.
        gl.Begin(GL_TRIANGLE_STRIP);
        gl.Color4ub(ca.Red, ca.Green, ca.Blue, AlphaTable[0]);
        gl.Vertex2f(ax - offX * ea, ay + offY * ea);
        gl.Color4ub(cb.Red, cb.Green, cb.Blue, AlphaTable[0]);
        gl.Vertex2f(bx - offX * eb, by + offY * eb);
        gl.Color4ub(ca.Red, ca.Green, ca.Blue, AlphaTable[ca.Alpha]);
        gl.Vertex2f(ax, ay);
        gl.Color4ub(cb.Red, cb.Green, cb.Blue, AlphaTable[cb.Alpha]);
        gl.Vertex2f(bx, by);
        gl.Color4ub(ca.Red, ca.Green, ca.Blue, AlphaTable[0]);
        gl.Vertex2f(ax + offX * ea, ay - offY * ea);
        gl.Color4ub(cb.Red, cb.Green, cb.Blue, AlphaTable[0]);
        gl.Vertex2f(bx + offX * eb, by - offY * eb);
        gl.End();
    }
    const auto fade = static_cast<uint8_t>(std::min<uint16_t>(FadeLevel, 255));
    // The thin core is drawn second so that it lies on top of the glow.
    gl.Begin(GL_LINES);
    gl.Color4ub(200, 200, 255, fade);
    for (size_t i = 1; i < n; ++i) {
        const auto [ax, ay] = at(i - 1);
        const auto [bx, by] = at(i);
        gl.Vertex2f(ax, ay);
        gl.Vertex2f(bx, by);
    }
    gl.End();
    gl.Enable(GL_TEXTURE_2D);
    BoundTexture = -1;
}

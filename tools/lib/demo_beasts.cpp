/*
 * Draws beast pictures from ellipses, lines and circles, and places some of the beasts in two of
 * the demo worlds. DemoBeastFrame splits a frame index into a kind, a heading and an animation
 * step, and the finished canvas goes through Finish, which gives it its stored name. Where a beast
 * has a heading, its shapes are given as distances ahead of it and to its side, and TDir turns
 * these into canvas positions, so one routine serves all its directions. Shapes set later cover
 * earlier ones, so legs, wings and blood come before the bodies that hide their inner ends.
 */
#include "tools/lib/demo_beasts.h"

#include <algorithm>
#include <cmath>

#include "tools/lib/demo_graphics.h"
#include "tools/lib/frame_canvas.h"
#include "tools/lib/map_builder.h"

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr int A = 256; // the anchor

// A heading: 0 up the screen, clockwise, in degrees.
struct TDir {
    // Both vectors have length one and stand at right angles. The screen's y grows downwards,
    // hence the minus in fy: 0 degrees gives forward (0, -1) and side (1, 0), 90 degrees gives
    // forward (1, 0) and side (0, 1).
    double fx, fy; // forward
    double sx, sy; // to the right of forward
    explicit TDir(double degrees) {
        const double a = degrees * Pi / 180.0;
        fx = std::sin(a);
        fy = -std::cos(a);
        sx = -fy;
        sy = fx;
    }
    // Rounds only after the whole sum, so a slanted offset is off by half a pixel at most. With
    // heading 90, cx 256, forward 5 and side 2, X gives 261, and Y gives its centre plus 2.
    int X(double cx, double forward, double side) const {
        return static_cast<int>(std::lround(cx + fx * forward + sx * side));
    }
    int Y(double cy, double forward, double side) const {
        return static_cast<int>(std::lround(cy + fy * forward + sy * side));
    }
};

// An ellipse of half-length `along` on the heading and half-width `across`, centred `forward` units ahead
// of (cx, cy).
void Body(TFrameCanvas &c, const TDir &d, double cx, double cy, double forward, double along, double across,
          const TInk &ink) {
    const double ox = cx + d.fx * forward, oy = cy + d.fy * forward;
    // The longer half-axis bounds the ellipse whatever its heading; the extra pixel makes up for
    // cutting ox and oy down to whole numbers in the loops.
    const int r = static_cast<int>(std::ceil(std::max(along, across))) + 1;
    for (int y = static_cast<int>(oy) - r; y <= static_cast<int>(oy) + r; ++y)
        for (int x = static_cast<int>(ox) - r; x <= static_cast<int>(ox) + r; ++x) {
            // Tests the pixel's centre, not its corner, then measures that offset along the
            // heading (u) and across it (v) as fractions of the two half-axes. Both axes must be
            // above zero, since they are divisors.
            const double px = x + 0.5 - ox, py = y + 0.5 - oy;
            const double u = (px * d.fx + py * d.fy) / along, v = (px * d.sx + py * d.sy) / across;
            if (u * u + v * v <= 1.0)
                c.Set(x, y, ink);
        }
}

// Spares the callers the casts. Values outside 0..255 would wrap instead of being limited, so
// computed colours have to be kept in range before they come here.
TInk Rgb(int r, int g, int b, int a = 255) {
    return TInk::Rgb(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                     static_cast<uint8_t>(a));
}

// Must come after all drawing, because the outline follows what is on the canvas by then. Blood
// pools, ghosts, snake skins and the plain filled frames pass false to go without the dark rim.
TFc3FrameData Finish(int index, TFrameCanvas &c, bool outline = true) {
    if (outline)
        c.Outline(Rgb(15, 10, 10, 170));
    return MakeFc3Frame(DemoFrameName("Beasts", index), c);
}

// The 8-way direction column m (0 up .. 4 down, right side) as a heading.
double ColumnHeading(int m) {
    return m * 45.0;
}

// A spider: abdomen, body, head and four legs a side that step with the walk phase.
void DrawSpider(TFrameCanvas &c, const TDir &d, int step, const TInk &dark, const TInk &mark) {
    // Lifts the body's centre four pixels above the anchor, so that the anchor stays at the ground
    // below the beast.
    const double cy = A - 4;
    for (int side = -1; side <= 1; side += 2)
        for (int k = 0; k < 4; ++k) {
            // Gives -1.8, -0.6, 0.6 or 1.8. Neighbouring legs are one step apart and the two sides
            // two steps apart, so they do not swing together. The pattern repeats after four
            // steps, so the eight walk frames hold two cycles.
            const double swing = ((step + k + (side > 0 ? 2 : 0)) % 4 - 1.5) * 1.2;
            // Legs leave the body at 2.5, 0.7, -1.1 and -2.9 along the heading. The two front
            // pairs then reach 3 further forward and the others 2 back: at step 0 the left front
            // foot ends at 2.5 - 1.8 + 3 = 3.7.
            const double root = 2.5 - k * 1.8;
            c.Line(d.X(A, root, 0), d.Y(cy, root, 0), d.X(A, root + swing + (k < 2 ? 3 : -2), side * 9.0),
                   d.Y(cy, root + swing + (k < 2 ? 3 : -2), side * 9.0), dark);
        }
    Body(c, d, A, cy, -5.5, 6.0, 5.0, dark);
    Body(c, d, A, cy, 1.0, 3.5, 3.5, dark);
    Body(c, d, A, cy, 5.0, 2.2, 2.2, Rgb(70, 40, 30));
    Body(c, d, A, cy, -6.0, 2.0, 1.5, mark);
}

// Uses the same leg rhythm as DrawSpider, with three legs a side and the swing left unscaled at
// -1.5 to 1.5.
void DrawScorpion(TFrameCanvas &c, const TDir &d, int step, const TInk &shell, const TInk &dark) {
    const double cy = A - 3;
    for (int side = -1; side <= 1; side += 2)
        for (int k = 0; k < 3; ++k) {
            const double swing = ((step + k + (side > 0 ? 2 : 0)) % 4 - 1.5);
            c.Line(d.X(A, -k * 3.0, 0), d.Y(cy, -k * 3.0, 0), d.X(A, -k * 3.0 + swing, side * 8.0),
                   d.Y(cy, -k * 3.0 + swing, side * 8.0), dark);
        }
    Body(c, d, A, cy, -2.0, 7.0, 4.0, shell);
    for (int k = 0; k < 4; ++k) // the tail, curling up over the back
        Body(c, d, A, cy, -9.0 - k * 2.5, 2.0, 1.8, k == 3 ? dark : shell);
    Body(c, d, A, cy, -7.0, 2.0, 2.0, dark); // the sting over the back
    for (int side = -1; side <= 1; side += 2) {
        c.Line(d.X(A, 4, side * 2.0), d.Y(cy, 4, side * 2.0), d.X(A, 9, side * 5.0), d.Y(cy, 9, side * 5.0),
               shell);
        // Body can only shift its centre along the heading, so the sideways offset of 5 is added
        // to the centre passed in. At 10.5 ahead, the claw covers the end of the arm, which stops
        // at 9.
        Body(c, d, A + d.sx * side * 5.0, cy + d.sy * side * 5.0, 10.5, 2.5, 1.8, dark);
    }
}

// The step has to be 0 or 1: it picks the side the tail bends to and is combined with the leg
// number by exclusive or.
void DrawRat(TFrameCanvas &c, const TDir &d, int step) {
    const double cy = A - 4;
    const TInk fur = Rgb(120, 110, 105), dark = Rgb(70, 62, 60), pink = Rgb(220, 150, 150);
    const double wag = step ? 2.0 : -2.0;
    // The tail is two lines meeting at (-13, wag), the second ending on the opposite side, so the
    // S shape flips between the two steps.
    c.Line(d.X(A, -7, 0), d.Y(cy, -7, 0), d.X(A, -13, wag), d.Y(cy, -13, wag), pink);
    c.Line(d.X(A, -13, wag), d.Y(cy, -13, wag), d.X(A, -17, -wag), d.Y(cy, -17, -wag), pink);
    for (int side = -1; side <= 1; side += 2)
        for (int k = 0; k < 2; ++k) {
            // Moves diagonal legs together. At step 0 the left front foot is at 4.5 and the right
            // one at 1.5, while behind, the right foot leads at -1.5 and the left trails at -4.5;
            // step 1 swaps the sides.
            const double f = (k == 0 ? 3.0 : -3.0) + (step ^ k ? 1.5 : -1.5) * side;
            c.Line(d.X(A, f, 0), d.Y(cy, f, 0), d.X(A, f, side * 5.0), d.Y(cy, f, side * 5.0), dark);
        }
    Body(c, d, A, cy, -1.0, 7.0, 3.8, fur);
    Body(c, d, A, cy, 6.0, 3.0, 2.4, fur);
    Body(c, d, A, cy, 8.5, 1.0, 1.0, pink);
    for (int side = -1; side <= 1; side += 2)
        c.Set(d.X(A, 5.0, side * 2.5), d.Y(cy, 5.0, side * 2.5), pink);
}

// Remains: the beast flattened, in a pool of its blood.
TFc3FrameData Remains(int index, int direction, const TInk &body, const TInk &blood) {
    // The second blood ellipse is set off centre to make the pool uneven, and the body goes on
    // last so that it lies on top of the blood.
    TFrameCanvas c(48, 40, A - 24, A - 20);
    const TDir d(direction * 45.0);
    Body(c, d, A, A - 2, 0.0, 9.0, 7.0, blood);
    Body(c, d, A + 3, A - 1, 4.0, 5.0, 4.0, blood);
    Body(c, d, A, A - 2, 0.0, 5.5, 3.5, body);
    for (int side = -1; side <= 1; side += 2)
        c.Line(d.X(A, 0, 0), d.Y(A - 2, 0, 0), d.X(A, -3, side * 7.0), d.Y(A - 2, -3, side * 7.0), body);
    return Finish(index, c, false);
}

TFc3FrameData SnakeSkin(int index) {
    // Three lengths of skin (the body strip's box height chooses the snake's width and reach).
    const int variant = index - 80;
    // The 13 skins fall into four of height 90, five of 130 and four of 180. The colour goes by
    // the remainder of three instead, so each height comes in all three colours.
    const int height = variant < 4 ? 90 : variant < 9 ? 130 : 180;
    TFrameCanvas c(16, height, A - 8, A - height);
    const TInk base = variant % 3 == 0   ? Rgb(70, 110, 50)
                      : variant % 3 == 1 ? Rgb(110, 95, 50)
                                         : Rgb(60, 90, 80);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < 16; ++x) {
            // The distance from the middle column, counted twice, delays the pattern on both
            // sides, which bends the dark bands into chevrons repeating every 12 rows. In row 0
            // the middle has phase 0 and is dark, while two columns out the phase is 4 and the
            // skin is plain.
            const int cx = std::abs(x - 8), phase = (y + cx * 2) % 12;
            const bool diamond = phase < 4 && cx < 5;
            // Darkens the outermost columns. Bands stop at cx 4 and edges start at cx 7, so the
            // two darkenings do not add up on one pixel.
            const int edge = cx > 6 ? 30 : 0;
            const int shade = diamond ? 40 : 0;
            c.Set(A - 8 + x, A - height + y,
                  Rgb(std::max(0, base.R - shade - edge), std::max(0, base.G - shade - edge),
                      std::max(0, base.B - edge)));
        }
    return Finish(index, c, false);
}

TFc3FrameData Ghost(int index) {
    // Five strike phases for each of eight headings: index 142 is 8 past the start, so heading 1
    // (45 degrees) and phase 3.
    const int d8 = (index - 134) / 5, phase = (index - 134) % 5;
    TFrameCanvas c(60, 80, A - 30, A - 78);
    const TDir d(d8 * 45.0);
    const TInk sheet = Rgb(215, 225, 245, 170), rim = Rgb(150, 170, 220, 200);
    for (int y = A - 70; y <= A - 4; ++y) { // a sheet narrowing to a tattered hem
        // t runs from 0 at the top row to 1 at the hem. The half-width starts at 9, swells to
        // about 15 near t = 0.625 and is back to 12 at the hem. In the lowest rows two columns in
        // six are left out, and the gaps drift sideways by one column every three rows.
        const double t = (y - (A - 70)) / 66.0;
        const int half = static_cast<int>(9 + 6 * std::sin(t * Pi * 0.8));
        for (int x = -half; x <= half; ++x)
            if (y < A - 12 || ((x + 40 + y / 3) % 6) < 4)
                c.Set(A + x, y, sheet);
    }
    // Grows from 6 to 18 over the phases. It pushes the hands outwards and along the heading,
    // while phase itself raises them by up to four pixels.
    const int reach = 6 + phase * 3; // the strike reaches out
    for (int side = -1; side <= 1; side += 2)
        c.Line(A + side * 8, A - 45, A + side * (8 + reach) + static_cast<int>(d.fx * reach),
               A - 45 + static_cast<int>(d.fy * reach) - phase, rim);
    const int ex = static_cast<int>(std::lround(d.fx * 4)), ey = static_cast<int>(std::lround(d.fy * 3));
    for (int side = -1; side <= 1; side += 2) // the eyes look where it flies
        c.FillCircle(A + ex + side * 4, A - 58 + ey, 2, Rgb(20, 20, 60));
    return Finish(index, c, false);
}

TFc3FrameData Bat(int index) {
    TFrameCanvas c(48, 40, A - 24, A - 24);
    const TInk wing = Rgb(60, 45, 55), body = Rgb(90, 70, 75);
    if (index == 190) { // hanging at rest, wings folded
        Body(c, TDir(0), A, A - 8, 0, 7, 3.5, wing);
        c.FillCircle(A, A - 15, 3, body);
        return Finish(index, c);
    }
    // Frame 190 has returned by now, so the flying frames count from 191, four wing beats to a
    // heading.
    const int d8 = (index - 191) / 4, beat = (index - 191) % 4;
    const TDir d(d8 * 45.0);
    // Half-span over the four beats is 7.5, 10.5, 10.5, 7.5. Equal spans still give different
    // pictures, because the beat % 2 term below moves the upper wing lines back by one on odd
    // beats.
    const double spread = 12.0 - std::abs(beat - 1.5) * 3.0;
    for (int side = -1; side <= 1; side += 2)
        for (int k = 0; k < 3; ++k) {
            const double tip = spread * (1.0 - k * 0.2);
            c.Line(A, A - 8, d.X(A, 1 - k * 2.0 - beat % 2, side * tip),
                   d.Y(A - 8, 1 - k * 2.0 - beat % 2, side * tip), wing);
            c.Line(d.X(A, 0, side * 2.0), d.Y(A - 8, 0, side * 2.0), d.X(A, -2 - k, side * tip),
                   d.Y(A - 8, -2 - k, side * tip), wing);
        }
    Body(c, d, A, A - 8, 0, 4.0, 2.5, body);
    Body(c, d, A, A - 8, 4.0, 1.8, 1.8, body);
    return Finish(index, c);
}

TFc3FrameData Frog(int index) {
    const int m = (index - 231) / 8, phase = (index - 231) % 8;
    TFrameCanvas c(40, 40, A - 20, A - 24);
    const TDir d(ColumnHeading(m));
    const TInk skin = Rgb(70, 150, 60), belly = Rgb(170, 200, 90), dark = Rgb(30, 80, 30);
    // Zero at phases 0 and 7 and about 4.9 at 3 and 4, so a jump starts and ends in the same
    // crouch. The hind feet take the full stretch, going from -7 to about -11.9; the front feet
    // and the body take only a part.
    const double stretch = std::sin(phase * Pi / 7.0) * 5.0; // the legs kick out during a jump
    for (int side = -1; side <= 1; side += 2) {
        c.Line(d.X(A, -3, side * 4.0), d.Y(A - 5, -3, side * 4.0), d.X(A, -7 - stretch, side * 7.0),
               d.Y(A - 5, -7 - stretch, side * 7.0), dark);
        c.Line(d.X(A, 3, side * 3.0), d.Y(A - 5, 3, side * 3.0), d.X(A, 6 + stretch * 0.4, side * 6.0),
               d.Y(A - 5, 6 + stretch * 0.4, side * 6.0), dark);
    }
    Body(c, d, A, A - 5, 0, 6.0 + stretch * 0.3, 5.0, skin);
    Body(c, d, A, A - 5, -1, 3.0, 2.5, belly);
    for (int side = -1; side <= 1; side += 2)
        c.FillCircle(d.X(A, 4, side * 3.0), d.Y(A - 5, 4, side * 3.0), 1, Rgb(240, 230, 60));
    return Finish(index, c);
}

} // namespace

// The tests run upwards through the index ranges, and each relies on the earlier ones having
// returned, so a new range must go in its place. The index is not checked: anything from 271 up is
// drawn as frog remains, so callers keep below DemoBeastFrameCount.
TFc3FrameData DemoBeastFrame(int index) {
    if (index < 80) {
        const bool spider = index < 40;
        // Spider and scorpion share one layout of five columns with eight steps. Index 51 gives k
        // = 11, which is column 1 (45 degrees) and step 3.
        const int k = spider ? index : index - 40;
        const TDir d(ColumnHeading(k / 8));
        TFrameCanvas c(48, 48, A - 24, A - 28);
        if (spider)
            DrawSpider(c, d, k % 8, Rgb(45, 35, 30), Rgb(190, 40, 30));
        else
            DrawScorpion(c, d, k % 8, Rgb(200, 140, 60), Rgb(110, 70, 30));
        return Finish(index, c);
    }
    if (index < 93)
        return SnakeSkin(index);
    if (index == 93) {
        TFrameCanvas c(6, 6, A - 3, A - 3);
        c.Fill(Rgb(255, 255, 240));
        return Finish(index, c, false);
    }
    if (index < 126) {
        TFrameCanvas c(48, 48, A - 24, A - 28);
        // Two steps for each of 16 headings: index 97 is 3 past the start, giving heading 1 (22.5
        // degrees) and step 1.
        DrawRat(c, TDir(((index - 94) / 2) * 22.5), (index - 94) % 2);
        return Finish(index, c);
    }
    if (index < 134)
        return Remains(index, index - 126, Rgb(110, 100, 95), Rgb(140, 20, 20, 220));
    if (index < 174)
        return Ghost(index);
    if (index < 182)
        return Remains(index, index - 174, Rgb(45, 35, 30), Rgb(90, 140, 40, 220));
    if (index < 190)
        return Remains(index, index - 182, Rgb(200, 140, 60), Rgb(120, 130, 40, 220));
    if (index < 223)
        return Bat(index);
    if (index < 231) { // never drawn
        TFrameCanvas c(2, 2, A - 1, A - 1);
        c.Fill(Rgb(128, 128, 128));
        return Finish(index, c, false);
    }
    if (index < 271)
        return Frog(index);
    return Remains(index, index - 271, Rgb(70, 150, 60), Rgb(130, 30, 30, 220));
}

// Does nothing for worlds other than 1 and 2. Positions are measured from the map's edges or as
// shares of its size, so they move with the map; the fixed offsets need a map large enough to hold
// them.
void AddDemoCaveAndForestBeasts(MapBuilder &Builder, unsigned World, int Width, int Height) {
    // Inside this function these names hide the drawing functions Ghost, Bat and Frog above.
    enum : uint8_t { Snake = 2, Ghost = 5, Bat = 6, Frog = 7 };
    const int w = Width * 64, h = Height * 64;
    if (World == 1) {
        // Bats rest at the beast points along the top of the hall and cross it; frogs hop beside the
        // pond in the lower left corner and swim in it.
        Builder.AddBeastPoint(0, 150, 130);
        // The casts narrow to 16 bits, so the scaled width and height must stay within that range.
        // With Width 40, w is 2560 and this point lies at x = 2310.
        Builder.AddBeastPoint(0, static_cast<int16_t>(w - 250), 140);
        Builder.AddBeastPoint(0, static_cast<int16_t>(w - 230), static_cast<int16_t>(h - 250));
        Builder.AddBeastSpawner(w / 2 + 160, 150, 0, Bat, 1, 3, 3);
        Builder.AddBeastSpawner(250, h - 230, 0, Frog, 1, 3, 3);
    } else if (World == 2) {
        // Ghosts drift over the whole forest; snakes slide along its paths.
        Builder.AddBeastSpawner(w / 3, 150, 0, Ghost, 2, 5, 2); // in the hall, clear of the strip's wall
        Builder.AddBeastSpawner(w / 2 + 200, 250, 0, Snake, 1, 3, 4);
    }
}

#include "tools/lib/demo_heroes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "data/graphics_format.h"
#include "data/graphics_sets.h"
#include "tools/lib/demo_paks.h"
#include "tools/lib/graphics_writers.h"

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr int Anchor = 256; // the feet stand on the anchor

// Frame counts of the hero files per class 1..7; a fight's blow lands on its seventh step.
constexpr int WaitFrames = 96, ThrowFrames = 64, StandWalkFrames = 272;
constexpr int FightFrames[7] = {240, 128, 240, 112, 256, 240, 272};
constexpr int SecondFrames[7] = {144, 0, 256, 0, 208, 80, 0}; // "_fight2" or "_run" at 500
constexpr int ShadowFrames[7] = {816, 560, 928, 544, 896, 752, 704};
constexpr int BlowStep = 6;

uint8_t Clamp8(int v) {
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// A hue wheel colour for index i of n.
TInk Hue(int i, int n) {
    const double h = 2 * Pi * i / (n > 0 ? n : 1);
    return TInk::Rgb(Clamp8(128 + static_cast<int>(110 * std::cos(h))),
                     Clamp8(128 + static_cast<int>(110 * std::cos(h - 2.094))),
                     Clamp8(128 + static_cast<int>(110 * std::cos(h + 2.094))));
}

// The palette: 16 grey steps, then 15 ramps of 16 shades, dark to bright. A ramp's index means the same
// part of the figure in every variant; the variants shift the hues of the coloured ramps.
enum TRamp : int { Grey = 0, Skin = 1, Legs = 2, Wood = 11, Glow = 12, Hair = 13 };
int BodyRamp(int heroClass) {
    return 2 + heroClass; // 3..9
}

TPaletteBytes HeroPalette(int heroClass, int variant) {
    TPaletteBytes p{};
    for (int i = 0; i < 256; ++i) {
        const int ramp = i / 16, shade = 40 + (i % 16) * 14;
        TInk base;
        if (ramp == Grey)
            base = TInk::Rgb(255, 255, 255);
        else if (ramp == Skin) // warm skin, a little different per class
            base = TInk::Rgb(Clamp8(235 - heroClass * 6), Clamp8(180 - heroClass * 4), 140);
        else if (ramp == Wood)
            base = TInk::Rgb(170, 115, 60);
        else if (ramp == Glow)
            base = TInk::Rgb(170, 230, 255);
        else
            base = Hue(ramp * 3 + heroClass * 5 + variant * 7, 45);
        const int level = ramp == Grey ? (i % 16) * 17 : shade;
        p[4 * i] = Clamp8(base.R * level / 255);
        p[4 * i + 1] = Clamp8(base.G * level / 255);
        p[4 * i + 2] = Clamp8(base.B * level / 255);
    }
    return p;
}

// A point on the ground (east, south) raised by z; drawn at (x, y / 2 - z) about the feet.
struct TPoint3 {
    double X = 0, Y = 0, Z = 0;
    TPoint3 operator+(const TPoint3 &o) const { return {X + o.X, Y + o.Y, Z + o.Z}; }
    TPoint3 operator*(double k) const { return {X * k, Y * k, Z * k}; }
    double ScreenX() const { return Anchor + X; }
    double ScreenY() const { return Anchor + Y * 0.5 - Z; }
};

// What a class looks like: its proportions (pixels), dress and weapon.
enum class TWeapon { Club, Staff, Sword, Claws, Fists, KnightSword, Axe };
struct TBuild {
    double Leg, Torso, Head;      // leg and torso lengths, head radius
    double HipHalf, ShoulderHalf; // half the widths across the body
    double TorsoHalf, TorsoDepth; // the torso's half width across and along the facing
    double Limb, Arm;             // limb radius and arm length
    TWeapon Weapon;
    double WeaponLength;
    bool Robe, Dress, Cape, Hat, Helmet, Shield, Bones, LongHair, Tusks;
};

TBuild BuildOf(int heroClass) {
    switch (heroClass) {
    case 1: // Beast Master: a fur cape and a club
        return {18, 17,    7,     4,    8,     8,     5,     2,     14,    TWeapon::Club,
                15, false, false, true, false, false, false, false, false, false};
    case 2: // Magician: a robe, a pointed hat and a staff with a glowing orb
        return {17, 17,   6,     3,     7,    7,     5,     2,     13,    TWeapon::Staff,
                26, true, false, false, true, false, false, false, false, false};
    case 3: // Skeleton Warrior: thin bones and a sword
        return {20, 15,    6,     3,     7,     5,     3,     1.2,  14,    TWeapon::Sword,
                19, false, false, false, false, false, false, true, false, false};
    case 4: // Fog Woman: a long dress, long hair and claws
        return {18, 15,    6,    3,     6,     5,     4,     1.5,   13,   TWeapon::Claws,
                6,  false, true, false, false, false, false, false, true, false};
    case 5: // Stone Golem: a broad body of stone and heavy fists
        return {15, 22,    6,     7,     13,    12,    8,     3.5,   15,    TWeapon::Fists,
                0,  false, false, false, false, false, false, false, false, false};
    case 6: // Knight: armour, a helmet, a shield and a sword
        return {18, 17,    7,     4,     8,     8,    5,    2,     14,    TWeapon::KnightSword,
                20, false, false, false, false, true, true, false, false, false};
    default: // Orc The Sleuth: broad, with tusks and an axe
        return {17, 18,    8,     5,     10,    10,    6,     2.5,   15,    TWeapon::Axe,
                17, false, false, false, false, false, false, false, false, true};
    }
}

// Where the limbs are: each arm's direction from its shoulder as (forward, right, up), the feet's
// offsets along the facing and their lift, the body's lean forward and its bob, and a stone in the hand.
struct TPose {
    double RightArm[3] = {0.15, 0.25, -1}, LeftArm[3] = {0.15, -0.25, -1};
    double RightFoot = 0, LeftFoot = 0, RightLift = 0, LeftLift = 0;
    double Lean = 0, Bob = 0;
    bool Stone = false, WeaponUp = false;
};

// An arm pointing forward at angle a (degrees; -90 straight down, 0 forward, 90 straight up, beyond
// that back over the shoulder), out to the side by `side`.
void ArmAt(double (&arm)[3], double a, double side) {
    arm[0] = std::cos(a * Pi / 180);
    arm[1] = side;
    arm[2] = std::sin(a * Pi / 180);
}

double Ease(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// The arm's angle over a blow of n steps: from hanging, wound up over the shoulder, struck forward on the
// seventh step, and back.
double SwingAngle(int step, int n) {
    constexpr double rest = -70, windUp = 115, strike = -5;
    if (step < BlowStep)
        return rest + (windUp - rest) * Ease(step / static_cast<double>(BlowStep - 1));
    if (step == BlowStep)
        return strike;
    const int after = std::max(n - 1 - BlowStep, 1);
    return strike + (rest - strike) * Ease((step - BlowStep) / static_cast<double>(after));
}

TPose PoseOf(THeroPose kind, int step, int steps, int heroClass) {
    TPose p;
    switch (kind) {
    case THeroPose::Stand:
        break;
    case THeroPose::Walk:
    case THeroPose::Run: {
        const bool run = kind == THeroPose::Run;
        const double a = 2 * Pi * step / 16, s = std::sin(a), c = std::cos(a);
        const double stride = run ? 10 : 7;
        p.RightFoot = stride * s;
        p.LeftFoot = -stride * s;
        p.RightLift = 3 * std::max(0.0, c);
        p.LeftLift = 3 * std::max(0.0, -c);
        p.Bob = std::abs(c) - 1;
        ArmAt(p.RightArm, -70 - 35 * s * (run ? 1.4 : 1), 0.25);
        ArmAt(p.LeftArm, -70 + 35 * s * (run ? 1.4 : 1), -0.25);
        p.Lean = run ? 4 : 1;
        break;
    }
    case THeroPose::Idle: // breathing, the arms drifting out and in, the weapon shifted
        ArmAt(p.RightArm, -75 + 5 * step, 0.25 + 0.06 * step);
        ArmAt(p.LeftArm, -75 + 3 * step, -0.25 - 0.06 * step);
        p.Bob = step % 3 == 1 ? 1 : 0;
        break;
    case THeroPose::Fight: {
        const double a = SwingAngle(step, steps);
        if (heroClass == 5) { // a punch: pulled back, then driven straight forward
            const double t = step < BlowStep ? Ease(step / static_cast<double>(BlowStep - 1)) : 0;
            ArmAt(p.RightArm, step == BlowStep ? 5 : -40 - 20 * t + (step > BlowStep ? -20 : 0), 0.2);
            if (step < BlowStep)
                p.RightArm[0] = -0.8 * t + 0.3 * (1 - t);
            ArmAt(p.LeftArm, 10, -0.35);
        } else {
            ArmAt(p.RightArm, a, 0.2);
            ArmAt(p.LeftArm, heroClass == 6 ? 10 : -30, -0.35);
        }
        p.Lean = step == BlowStep ? 4 : step < BlowStep ? -1.5 * step / BlowStep : 2;
        p.RightFoot = step >= BlowStep ? 4 : 0;
        p.LeftFoot = step >= BlowStep ? -3 : 0;
        break;
    }
    case THeroPose::Cast: { // both arms raised forward to call the beasts, and lowered again
        const double t = std::sin(Pi * step / std::max(steps - 1, 1));
        ArmAt(p.RightArm, -70 + 140 * t, 0.3);
        ArmAt(p.LeftArm, -70 + 140 * t, -0.3);
        p.Lean = 2 * t;
        break;
    }
    case THeroPose::Throw: { // the stone drawn back over the shoulder, thrown on the sixth step
        constexpr int release = 5;
        const double a = step < release ? -40 + 190 * Ease(step / static_cast<double>(release - 1))
                         : step == release
                             ? 20
                             : 20 - 90 * Ease((step - release) / static_cast<double>(steps - 1 - release));
        ArmAt(p.RightArm, a, 0.25);
        ArmAt(p.LeftArm, 20, -0.4);
        p.Stone = step < release;
        p.Lean = step >= release ? 3 : -2;
        break;
    }
    case THeroPose::Ring: // the sword held high with both hands for the ring
        ArmAt(p.RightArm, 60 + 25 * step / std::max(steps - 1, 1), 0.1);
        ArmAt(p.LeftArm, 60 + 25 * step / std::max(steps - 1, 1), -0.1);
        p.WeaponUp = true;
        break;
    case THeroPose::Hurt: // knocked back: leaning back, arms flung up
        ArmAt(p.RightArm, 100 + 12 * step, 0.5);
        ArmAt(p.LeftArm, 95 + 12 * step, -0.5);
        p.Lean = -3 - 1.5 * step;
        p.RightFoot = 3;
        p.LeftFoot = -2;
        break;
    }
    return p;
}

// A figure on a paletted canvas: every pixel carries its palette index and, as its tag, its height band
// above the feet in steps of 12.
class THeroCanvas {
public:
    THeroCanvas() : c_(80, 100, Anchor - 40, Anchor - 92) {}

    void Paint(int x, int y, int ramp, int shade) {
        if (y > Anchor - 1)
            return; // nothing below the soles; the outline's last row lies on the anchor
        c_.Set(x, y,
               TInk::Paletted(static_cast<uint8_t>(16 * ramp + std::clamp(shade, 0, 15)),
                              static_cast<uint8_t>(std::max(0, (Anchor - y) / 12))));
    }
    // Every pixel within r of the segment between two screen points, lit from the upper left.
    void Capsule(double x0, double y0, double x1, double y1, double r, int ramp, int shade) {
        const int left = static_cast<int>(std::floor(std::min(x0, x1) - r)),
                  right = static_cast<int>(std::ceil(std::max(x0, x1) + r));
        const int top = static_cast<int>(std::floor(std::min(y0, y1) - r)),
                  bottom = static_cast<int>(std::ceil(std::max(y0, y1) + r));
        const double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) {
                const double t = len2 > 0 ? std::clamp(((x - x0) * dx + (y - y0) * dy) / len2, 0.0, 1.0) : 0;
                const double ex = x - (x0 + t * dx), ey = y - (y0 + t * dy);
                if (ex * ex + ey * ey <= r * r + 0.25)
                    Paint(x, y, ramp, shade + (ex < -0.3 ? 1 : ex > r * 0.5 ? -2 : 0));
            }
    }
    void Capsule(const TPoint3 &a, const TPoint3 &b, double r, int ramp, int shade) {
        Capsule(a.ScreenX(), a.ScreenY(), b.ScreenX(), b.ScreenY(), r, ramp, shade);
    }
    void Disc(double x, double y, double r, int ramp, int shade) { Capsule(x, y, x, y, r, ramp, shade); }
    // A band narrowing or widening from a top centre to a bottom centre (robes, dresses, capes).
    void Band(double x0, double y0, double half0, double x1, double y1, double half1, int ramp, int shade) {
        for (int y = static_cast<int>(std::ceil(y0)); y <= static_cast<int>(std::floor(y1)); ++y) {
            const double t = y1 > y0 ? (y - y0) / (y1 - y0) : 0;
            const double cx = x0 + (x1 - x0) * t, half = half0 + (half1 - half0) * t;
            for (int x = static_cast<int>(std::ceil(cx - half)); x <= static_cast<int>(std::floor(cx + half));
                 ++x)
                Paint(x, y, ramp, shade + (x < cx - half * 0.4 ? 1 : x > cx + half * 0.5 ? -2 : 0));
        }
    }
    TSmallFrameData Finish() {
        c_.Outline(TInk::Paletted(1, 0, 200));
        return MakePalettedFrame(c_);
    }

private:
    TFrameCanvas c_;
};

// One hero frame: class, facing d (0 up, clockwise in 16 steps), pose.
TSmallFrameData HeroFigure(int heroClass, int d, THeroPose kind, int step, int steps) {
    const TBuild b = BuildOf(heroClass);
    const TPose p = PoseOf(kind, step, steps, heroClass);
    const double a = 2 * Pi * d / 16;
    const TPoint3 fwd{std::sin(a), -std::cos(a), 0}, right{std::cos(a), std::sin(a), 0}, up{0, 0, 1};
    auto dir = [&](const double(&v)[3]) {
        const TPoint3 r = fwd * v[0] + right * v[1] + up * v[2];
        const double len = std::sqrt(r.X * r.X + r.Y * r.Y + r.Z * r.Z);
        return len > 0 ? r * (1 / len) : r;
    };
    const int body = BodyRamp(heroClass);
    const int skin = b.Bones ? Grey : Skin;
    const int limbRamp = b.Bones ? Grey : Legs;
    const int limbShade = b.Bones ? 12 : b.Weapon == TWeapon::Fists ? 7 : 8;
    const double bob = p.Bob;
    const TPoint3 hip = up * (b.Leg + bob) + fwd * (p.Lean * 0.3);
    const TPoint3 neck = up * (b.Leg + b.Torso + bob) + fwd * p.Lean;
    const TPoint3 head = neck + up * (b.Head + (b.Weapon == TWeapon::Fists ? -2 : 1));
    // The side turned away from the viewer (towards the top of the picture) is drawn first.
    const bool rightFar = right.Y < 0 || (std::abs(right.Y) < 1e-9 && fwd.Y > 0);
    const bool weaponAway = fwd.Y < -0.2;
    THeroCanvas c;

    auto leg = [&](double side, double foot, double lift) {
        const TPoint3 h = hip + right * (side * b.HipHalf);
        const TPoint3 f = right * (side * b.HipHalf) + fwd * foot + up * lift;
        const double r = b.Limb + (b.Weapon == TWeapon::Fists ? 0.5 : 0.3);
        c.Capsule(h, f, r, limbRamp, limbShade);
        c.Capsule(f, f + fwd * 2.5, r, b.Bones ? Grey : Legs, b.Bones ? 10 : 4); // the foot
    };
    auto handOf = [&](double side, const double(&arm)[3]) {
        return neck + up * -2 + right * (side * b.ShoulderHalf) + dir(arm) * b.Arm;
    };
    auto armAndWeapon = [&](double side, const double(&arm)[3], bool weaponHand) {
        const TPoint3 shoulder = neck + up * -2 + right * (side * b.ShoulderHalf);
        const TPoint3 hand = handOf(side, arm);
        const TPoint3 along = dir(arm);
        auto weapon = [&]() {
            if (!weaponHand)
                return;
            switch (b.Weapon) {
            case TWeapon::Club:
                c.Capsule(hand, hand + along * b.WeaponLength, 1.6, Wood, 7);
                c.Disc((hand + along * b.WeaponLength).ScreenX(), (hand + along * b.WeaponLength).ScreenY(),
                       3.2, Wood, 5);
                break;
            case TWeapon::Staff: {
                // Carried upright, swung like a club in a fight.
                const TPoint3 s = kind == THeroPose::Fight ? along : TPoint3{0, 0, 1};
                const TPoint3 low = hand + s * -8, top = hand + s * (b.WeaponLength - 8);
                c.Capsule(low, top, 1.2, Wood, 8);
                c.Disc(top.ScreenX(), top.ScreenY(), 3.2, Glow, 14);
                break;
            }
            case TWeapon::Sword:
            case TWeapon::KnightSword: {
                const TPoint3 s = p.WeaponUp ? TPoint3{0, 0, 1} : along;
                c.Capsule(hand, hand + s * b.WeaponLength, 1.0, Grey, 14);
                const TPoint3 guard = hand + s * 2;
                c.Capsule(guard + right * -2.5, guard + right * 2.5, 0.8, Grey, 8);
                break;
            }
            case TWeapon::Claws:
                for (int k = -1; k <= 1; ++k)
                    c.Capsule(hand, hand + along * b.WeaponLength + right * (1.5 * k) + up * (1.2 * k), 0.5,
                              Glow, 13);
                break;
            case TWeapon::Fists:
                break;
            case TWeapon::Axe: {
                const TPoint3 end = hand + along * b.WeaponLength;
                c.Capsule(hand, end, 1.3, Wood, 7);
                const TPoint3 blade = end + right * 2.5;
                c.Capsule(end + along * -4, blade + along * -1, 3.2, Grey, 12);
                c.Capsule(blade + along * -4, blade + along * 2, 1.2, Grey, 15);
                break;
            }
            }
        };
        if (weaponAway)
            weapon();
        const double r = b.Limb;
        c.Capsule(shoulder, hand, r,
                  b.Bones            ? Grey
                  : b.Cape || b.Robe ? body
                                     : skin,
                  b.Bones    ? 12
                  : b.Helmet ? 9
                             : 9);
        c.Disc(hand.ScreenX(), hand.ScreenY(), r + (b.Weapon == TWeapon::Fists ? 2.5 : 0.6),
               b.Bones ? Grey : skin, b.Weapon == TWeapon::Fists ? 6 : 10);
        if (p.Stone && weaponHand)
            c.Disc(hand.ScreenX(), hand.ScreenY() - 3, 4, Grey, 9);
        if (!weaponHand && b.Shield) {
            const TPoint3 s = hand + fwd * 2;
            for (int k = 0; k < 3; ++k)
                c.Capsule(s + up * (4 - 4 * k) + right * -1, s + up * (4 - 4 * k) + right * 1,
                          4.2 - (k == 1 ? 0 : 1), body, k == 1 ? 9 : 8);
            c.Disc(s.ScreenX(), s.ScreenY() - 0.5, 1.5, Grey, 14);
        }
        if (!weaponAway)
            weapon();
    };

    const double farSide = rightFar ? 1 : -1;
    const auto &farArm = rightFar ? p.RightArm : p.LeftArm;
    const auto &nearArm = rightFar ? p.LeftArm : p.RightArm;
    // The cape hangs behind the body; seen from behind it covers the back.
    if (b.Cape && fwd.Y >= -0.2)
        c.Band(neck.ScreenX(), neck.ScreenY() + 1, b.TorsoHalf + 2, hip.ScreenX() - fwd.X * 3,
               hip.ScreenY() - 3 * 0 + 8, b.TorsoHalf + 6, body, 4);
    armAndWeapon(farSide, farArm, rightFar);
    // Legs: the one further away first.
    const bool rightLegFar = rightFar;
    leg(rightLegFar ? 1 : -1, rightLegFar ? p.RightFoot : p.LeftFoot, rightLegFar ? p.RightLift : p.LeftLift);
    leg(rightLegFar ? -1 : 1, rightLegFar ? p.LeftFoot : p.RightFoot, rightLegFar ? p.LeftLift : p.RightLift);
    // The torso seen from its facing: wide from the front and back, narrow from the side.
    const double half = b.TorsoHalf * std::abs(right.X) + b.TorsoDepth * std::abs(fwd.X);
    if (b.Robe || b.Dress) {
        const double skirt = b.Robe ? 11 : 10, top = b.Robe ? hip.Z + 2 : hip.Z + 4;
        const double spread = std::abs(right.X) * 1.0 + std::abs(fwd.X) * 0.75;
        c.Band(hip.ScreenX(), Anchor - top, half * 0.9, hip.ScreenX() + fwd.X * 1.5,
               Anchor - (b.Robe ? 2 : 4) - 0.0, skirt * spread, body, b.Dress ? 10 : 7);
    }
    c.Capsule(hip.ScreenX(), hip.ScreenY() - 2, neck.ScreenX(), neck.ScreenY() + half * 0.6, half,
              b.Helmet ? Grey : body,
              b.Helmet  ? 10
              : b.Bones ? 3
                        : 9);
    if (b.Helmet) // the tabard over the armour
        c.Capsule(hip.ScreenX(), hip.ScreenY() - 2, neck.ScreenX(), neck.ScreenY() + 3, half * 0.45, body,
                  10);
    if (b.Bones) // ribs across a dark chest
        for (int k = 0; k < 4; ++k) {
            const double y = neck.ScreenY() + 3 + 3 * k;
            c.Capsule(neck.ScreenX() - half + 1, y, neck.ScreenX() + half - 1, y, 0.5, Grey, 13);
        }
    if (b.Cape && fwd.Y < -0.2) // seen from behind, the cape over the back
        c.Band(neck.ScreenX(), neck.ScreenY() + 1, b.TorsoHalf + 1, hip.ScreenX(), hip.ScreenY() + 4,
               b.TorsoHalf + 4, body, 5);
    // The head, and what shows of the face when the hero faces the viewer.
    const double hx = head.ScreenX(), hy = head.ScreenY();
    if (b.LongHair)
        c.Band(hx, hy - 2, b.Head + 1, hx - fwd.X * 2, hy + b.Head + 8, b.Head + 2, Hair, 8);
    c.Disc(hx, hy, b.Head, b.Helmet ? Grey : skin, b.Helmet ? 11 : b.Bones ? 14 : 11);
    if (b.Helmet) // the visor's slit, across the way the knight looks
        c.Capsule(hx + fwd.X * b.Head * 0.6 - right.X * 3, hy + fwd.Y * 2,
                  hx + fwd.X * b.Head * 0.6 + right.X * 3, hy + fwd.Y * 2, 0.6, Grey, 2);
    if (fwd.Y > -0.35 && !b.Helmet) { // eyes
        for (const double s : {-1.0, 1.0}) {
            const double ex = hx + fwd.X * b.Head * 0.55 + right.X * s * 2.2, ey = hy - 1 + fwd.Y * 1.5;
            c.Disc(ex, ey, 0.7, b.Bones ? Grey : Legs, b.Bones ? 1 : 1);
        }
        if (b.Tusks)
            for (const double s : {-1.0, 1.0})
                c.Capsule(hx + fwd.X * b.Head * 0.6 + right.X * s * 2.5, hy + 3,
                          hx + fwd.X * b.Head * 0.7 + right.X * s * 3, hy + 1, 0.6, Grey, 15);
    }
    if (b.Hat) {
        const double tip = hy - b.Head - 11;
        c.Band(hx + fwd.X * 2, tip, 0.5, hx, hy - b.Head + 2, b.Head + 2.5, body, 5);
    }
    if (b.LongHair && fwd.Y < -0.2) // seen from behind, the hair over the head
        c.Band(hx, hy - b.Head, b.Head, hx, hy + b.Head + 6, b.Head + 1.5, Hair, 9);
    armAndWeapon(-farSide, nearArm, !rightFar);
    return c.Finish();
}

TSmallFrameData HeroShadow(int d) {
    TFrameCanvas c(64, 32, 224, 240);
    const double a = 2 * Pi * d / 16;
    const int cx = 256 + static_cast<int>(8 * std::sin(a + Pi / 4)), cy = 256;
    for (int y = 244; y < 270; ++y)
        for (int x = 226; x < 288; ++x) {
            const double dx = (x - cx) / 22.0, dy = (y - cy) / 9.0, r = dx * dx + dy * dy;
            if (r <= 1.0)
                c.Set(x, y, TInk::Shade(static_cast<uint8_t>(4 + 6 * (1.0 - r))));
        }
    return MakeShadowFrame(c);
}

void AddFile(DemoPakContents &paks, const std::string &fileName, std::vector<uint8_t> bytes) {
    paks.Pak25.push_back(PakFile{PakEntryName(fileName), std::move(bytes)});
}

void AddHeroClass(DemoPakContents &paks, int heroClass) {
    const int idx = heroClass - 1;
    char base[16];
    std::snprintf(base, sizeof base, "hero%02d", heroClass);
    const TPaletteBytes palette = HeroPalette(heroClass, 0);
    // The frames of a pose, `perDirection` steps for each of the 16 facings in turn.
    auto poses = [&](THeroPose kind, int perDirection, int count) {
        std::vector<TSmallFrameData> frames;
        for (int i = 0; i < count; ++i)
            frames.push_back(
                HeroFigure(heroClass, (i / perDirection) % 16, kind, i % perDirection, perDirection));
        return frames;
    };
    // Standing 0..15 (one per direction), then walking 16 + 16d + p.
    std::vector<TSmallFrameData> walk = poses(THeroPose::Stand, 1, 16);
    for (TSmallFrameData &f : poses(THeroPose::Walk, 16, 256))
        walk.push_back(std::move(f));
    static_assert(StandWalkFrames == 272);
    AddFile(paks, std::string(base) + ".fcZ", WriteFcZFile(palette, walk));
    AddFile(paks, std::string(base) + "_wait.fcZ",
            WriteFcZFile(palette, poses(THeroPose::Idle, 6, WaitFrames)));
    if (SecondFrames[idx] > 0) {
        const THeroPose second = heroClass == 1   ? THeroPose::Cast
                                 : heroClass == 3 ? THeroPose::Run
                                 : heroClass == 5 ? THeroPose::Throw
                                                  : THeroPose::Ring;
        AddFile(paks, base + std::string(heroClass == 3 ? "_run" : "_fight2") + ".fcZ",
                WriteFcZFile(palette, poses(second, SecondFrames[idx] / 16, SecondFrames[idx])));
    }
    AddFile(paks, heroClass == 6 ? std::string("hero06_Throw.fcZ") : std::string(base) + "_throw.fcZ",
            WriteFcZFile(palette, poses(THeroPose::Hurt, 4, ThrowFrames)));
    AddFile(paks, std::string(base) + "_fight.fcZ",
            WriteFcZFile(palette, poses(THeroPose::Fight, FightFrames[idx] / 16, FightFrames[idx])));

    std::vector<TSmallFrameData> shadows;
    std::vector<TSmallFrameData> byDirection;
    for (int d = 0; d < 16; ++d)
        byDirection.push_back(HeroShadow(d));
    for (int i = 0; i < ShadowFrames[idx]; ++i)
        shadows.push_back(byDirection[(i / 16) % 16]);
    const std::vector<uint8_t> shadowFile = WriteFcSFile(shadows);
    AddFile(paks, std::string(base) + "_Sh.fcS", shadowFile);
    AddFile(paks, std::string(base) + "_Sh2.fcS", shadowFile);

    for (int variant = 0; variant < 3; ++variant)
        AddFile(paks, std::string(HeroPaletteNames[idx * 3 + variant]) + gfxfmt::ExtPalette,
                WritePalFile(HeroPalette(heroClass, variant)));
}

} // namespace

void AddDemoHeroes(DemoPakContents &paks) {
    for (int heroClass = 1; heroClass <= 7; ++heroClass)
        AddHeroClass(paks, heroClass);
}

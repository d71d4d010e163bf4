/*
 * Turns a hero's walk into foot falls and keeps the prints they leave. DetectFootsteps finds the
 * moments a foot lands and hands each to EmitStep, which deals with beasts, tints the feet and
 * appends to the shared Footprints list. A server also queues the print as an event, and
 * AddFootprintNet rebuilds it from those bytes on a client. TickFootprints ages and removes
 * prints, while the two draw passes read the list without changing it. The player's BiteTint
 * carries the tint from step to step: stepping in something raises it, a print takes its strength
 * from it, and then it drops.
 */
#include "world/footprints.h"

#include <algorithm>
#include <cmath>

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/geometry.h"
#include "core/player_movement.h"
#include "core/player_view.h"
#include "core/players.h"
#include "core/walk_tests.h"
#include "creatures/beasts.h"
#include "creatures/snakes.h"
#include "data/graphics_sets.h"
#include "data/map_data.h"
#include "media/hero_sounds.h"
#include "net/event_queues.h"
#include "net/packed_position.h"
#include "platform/gl.h"
#include "render/gl_context.h"
#include "render/quad.h"
#include "world/floors.h"
#include "world/map_objects.h"
#include "world/water.h"
#include "world/world_tables.h"

// The ground code picks the row directly, so a code of 3 or more has no tint. The fourth value is
// the base alpha that FootprintAlpha scales by the print's strength.
const uint8_t TintColors[3][4] = {{60, 0, 0, 150}, {255, 255, 255, 80}, {50, 40, 10, 255}};
// DetectFootsteps negates the first number, so a walking foot lands behind the player's point. The
// sign given to the second number picks the side: class 1 uses (-17, -5) for side 0 and (-17, 5)
// for side 1.
const int16_t FootWalkOffsets[8][2] = {{0, 0}, {17, 5}, {14, 4}, {15, 6}, {14, 4}, {16, 9}, {14, 4}, {14, 4}};
const int16_t FootStandOffsets[8][2] = {{0, 0}, {0, 12}, {0, 8}, {0, 12}, {0, 10}, {0, 14}, {0, 12}, {0, 10}};

namespace {

constexpr int32_t SiteDetectFootsteps = 4900;
constexpr int32_t SiteEmitStep = 4901;
constexpr int32_t SiteFootTintAt = 4902;
constexpr int32_t SiteAddFootprint = 4903;
constexpr int32_t SiteTickFootprints = 4904;
constexpr int32_t SiteAddFootprintNet = 4905;
constexpr int32_t SiteDrawFootprints = 4906;
constexpr int32_t SiteDrawSeenFootprints = 4907;

constexpr double DegToRad = 3.14159265358979323846 / 180.0;
constexpr uint8_t HeroSkeletonWarrior = 3, HeroFogWoman = 4, HeroOrc = 7;
// Prints more than this far outside the view are skipped.
constexpr int32_t ViewMargin = 10;
// A print this pale or paler is faint.
constexpr float FaintStrength = 0.1f;
// The Sleuth sees a print white until this age, fully bright until SeenBright.
constexpr int32_t SeenBright = 1500;

bool OnNetworkClient() {
    return NetGame && !IsServer;
}

bool ValidFloor(int32_t floor) {
    return floor >= 0 && static_cast<uint32_t>(floor) < MapLayerCount;
}

// The print's quad corners from its frame's bounds, turned by the print's angle.
void SetCorners(TFootprint &f) {
    // Kind is the hero class. The clamp keeps the lookup within the seven print frames, 18 to 24,
    // even for a class outside 1..7.
    const TFrameRec *frame = GetFrame(SetEffects, FootprintFrameBase + std::clamp<int>(f.Kind, 1, 7) - 1);
    if (frame == nullptr)
        return;
    // Frame bounds are stored with 256 added, so a Left of 250 means 6 units left of the print's
    // point.
    const float l = static_cast<float>(frame->Left - 256), t = static_cast<float>(frame->Top - 256);
    const float r = static_cast<float>(frame->Right - 256), b = static_cast<float>(frame->Bottom - 256);
    // Clockwise from the top left. DrawPrint lists its texture coordinates in the same order, so
    // the two must change together.
    const float corners[4][2] = {{l, t}, {r, t}, {r, b}, {l, b}};
    for (int k = 0; k < 4; ++k) {
        float x = corners[k][0], y = corners[k][1];
        RotateByCosSin(x, y, f.Cos, f.Sin);
        f.Corners[k] = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
    }
}

// Call this after Kind is set, because SetCorners picks the frame by it. The corners are worked
// out once here and the draw passes only add the screen point.
void SetAngle(TFootprint &f, double radians) {
    f.Angle = static_cast<float>(radians);
    f.Sin = static_cast<float>(std::sin(radians));
    f.Cos = static_cast<float>(std::cos(radians));
    SetCorners(f);
}

// The order matters. FootTintAt runs before AddFootprint so that the very step into blood already
// leaves a print in its colour, and the tint drops only afterwards, so the print gets the level
// from before the drop.
void EmitStep(int16_t player, uint8_t side, bool both, float offX, float offY, float stepAngle) {
    SetErrSite(SiteEmitStep);
    TPlayerRec &p = PlayerRecords[player];
    const auto x = static_cast<int16_t>(p.X + static_cast<int32_t>(offX));
    const auto y = static_cast<int16_t>(p.Y + static_cast<int32_t>(offY));
    // Network clients skip this; a server and a game without a network run it.
    if (!OnNetworkClient())
        KillBeastsAt(p.Floor, x, y, player, side, both, true);
    // A step in water makes no print and alerts no snakes, but it fills the tint, so the first
    // prints on dry ground carry the water's colour.
    if (p.InWater) {
        p.BiteTint = 1.0f;
        if (p.WaterArea < WaterAreasInMap()) {
            const TWaterArea &w = WaterAreas[p.WaterArea];
            // Takes 80 percent of the water's colour, multiplying before the integer division: 200
            // gives 16000 / 100 = 160.
            p.BiteTintColour[0] = static_cast<uint8_t>(w.ColourR * 16 * 5 / 100);
            p.BiteTintColour[1] = static_cast<uint8_t>(w.ColourG * 16 * 5 / 100);
            p.BiteTintColour[2] = static_cast<uint8_t>(w.ColourB * 16 * 5 / 100);
            p.BiteTintColour[3] = 190;
        }
    } else {
        FootTintAt(p.Floor, x, y, player, side, both);
        AlertSnakes(player, x, y);
        AddFootprint(p.Floor, x, y, p.HeroClass, static_cast<uint16_t>(player), p.BiteTintColour, stepAngle,
                     p.BiteTint, side);
    }
    // A full tint of 1.0 takes about eighteen steps to come down to 0.1, where the drop stops. A
    // step in water sets 1.0 above and leaves here with 0.95.
    if (p.BiteTint > FaintStrength)
        p.BiteTint -= 0.05f;
    PlayHeroStep(player);
}

// The foot offset (along, across) turned to the walking direction, flattened by the view's tilt.
void FootOffset(float along, float across, float angle, float &x, float &y) {
    x = along;
    y = across;
    RotateVector(x, y, angle);
    // Flattening comes after the turn because the tilt shortens the screen's vertical, whichever
    // way the hero walks. A turned offset of (0, 10) becomes (0, 6).
    y *= 0.6f;
}

// The threshold lies in (phase, phase + advance], directly or one cycle on.
bool StepsOver(float threshold, float phase, float advance, float cycle) {
    // The open start and closed end keep a threshold met exactly at the end of one advance from
    // firing again in the next. With cycle 100, phase 95 and advance 20, a threshold of 10 fires
    // as 110, which lies in (95, 115].
    const float end = phase + advance;
    return (phase < threshold && threshold <= end) || (phase < threshold + cycle && threshold + cycle <= end);
}

void DrawPrint(const TFootprint &f, const TFrameRec &frame, int32_t sx, int32_t sy, uint8_t r, uint8_t g,
               uint8_t b, uint8_t a) {
    // The prints share one texture, so this binds it once per pass.
    BindSpriteTexture(frame.Texture);
    const float u0 = frame.U0, v0 = frame.V0, u1 = frame.U1, v1 = frame.V1;
    // The right foot's picture is mirrored.
    const float us[4] = {f.Side ? u1 : u0, f.Side ? u0 : u1, f.Side ? u0 : u1, f.Side ? u1 : u0};
    const float vs[4] = {v0, v0, v1, v1};
    TFanCorner c[4];
    for (int k = 0; k < 4; ++k)
        c[k] = {static_cast<float>(sx + f.Corners[k].X), static_cast<float>(sy + f.Corners[k].Y), us[k],
                vs[k]};
    EmitFanF(c, r, g, b, a);
    TriangleCount += 2;
}

// The print's screen point, or false when it lies more than the margin outside the view.
bool PrintOnScreen(const TFootprint &f, int32_t &sx, int32_t &sy) {
    // The height is taken off y, so a print on raised ground appears further up the screen. The
    // margin is tested against the print's point, not its corners.
    sx = f.X - ViewX;
    sy = f.Y - f.Height - ViewY;
    return sx >= -ViewMargin && sx <= ViewWidth + ViewMargin && sy >= -ViewMargin &&
           sy <= ViewHeight + ViewMargin;
}

const TFrameRec *PrintFrame(const TFootprint &f) {
    return GetFrame(SetEffects, FootprintFrameBase + std::clamp<int>(f.Kind, 1, 7) - 1);
}

// Binds the shared print texture; false when the effects set has no print picture.
bool BindPrintTexture() {
    // The first print frame stands for the whole set here; the draw loops still check each print's
    // own frame for null.
    const TFrameRec *first = GetFrame(SetEffects, FootprintFrameBase);
    if (first == nullptr)
        return false;
    if (!gl.IsEnabled(GL_TEXTURE_2D))
        gl.Enable(GL_TEXTURE_2D);
    BindSpriteTexture(first->Texture);
    return true;
}

} // namespace

void DetectFootsteps(int16_t Player, float &Phase, float Advance) {
    SetErrSite(SiteDetectFootsteps);
    if (!PlayerIndexInGame(Player))
        return;
    const TPlayerRec &p = PlayerRecords[Player];
    const float cycle = p.StrideLength;
    // Written as a negated comparison so that a NaN length is refused too. The class range guards
    // the three tables indexed by class below.
    if (!(cycle > 0.0f) || p.HeroClass < 1 || p.HeroClass > 7)
        return;
    // The caller adds Advance without wrapping, so Phase is brought back into one cycle here, in
    // the caller's own variable. A phase of exactly one cycle becomes 0.
    if (Phase >= cycle)
        Phase = std::fmod(Phase, cycle);
    const float stride = HeroStride[p.HeroClass];
    const float angle = LastStepAngle(Player);
    // A class 4 hero with the special power on skips EmitStep entirely, so besides the print the
    // beast, tint and snake effects are left out as well.
    const bool prints = !(p.HeroClass == HeroFogWoman && p.SpecialPowerOn);
    float x = 0, y = 0;
    // Stopping sets both feet down at once, one to each side of the player's point. Passing both
    // as true lets either foot refill the tint in FootTintAt.
    if (Advance == 0.0f) {
        const float a = FootStandOffsets[p.HeroClass][0], b = FootStandOffsets[p.HeroClass][1];
        if (prints) {
            FootOffset(-a, -b, angle, x, y);
            EmitStep(Player, 0, true, x, y, angle);
            FootOffset(-a, b, angle, x, y);
            EmitStep(Player, 1, true, x, y, angle);
        }
        PlayHeroStep(Player);
        return;
    }
    const float a = FootWalkOffsets[p.HeroClass][0], b = FootWalkOffsets[p.HeroClass][1];
    const bool running = p.HeroClass == HeroSkeletonWarrior && p.RunningOn;
    // With a stride of 40, walking puts side 0 down at 30 and side 1 at 10; running moves these to
    // 40 and 0. The threshold 0 is met as the cycle ends, since StepsOver excludes the starting
    // phase. The two tests are independent, so one long advance can land both feet.
    if (StepsOver(running ? stride : stride * 0.75f, Phase, Advance, cycle)) {
        if (prints) {
            FootOffset(-a, -b, angle, x, y);
            EmitStep(Player, 0, false, x, y, angle);
        }
        PlayHeroStep(Player);
    }
    if (StepsOver(running ? 0.0f : stride * 0.25f, Phase, Advance, cycle)) {
        if (prints) {
            FootOffset(-a, b, angle, x, y);
            EmitStep(Player, 1, false, x, y, angle);
        }
        PlayHeroStep(Player);
    }
}

void FootTintAt(int32_t Floor, int32_t X, int32_t Y, int16_t Player, uint8_t Side, bool Both) {
    SetErrSite(SiteFootTintAt);
    // Rejects points off the map before the cell lookup; a cell is 64 units wide, so X = 130 lies
    // in cell 2.
    if (X < 0 || Y < 0 || X / 64 > MapMaxX || Y / 64 > MapMaxY || !ValidFloor(Floor) ||
        !PlayerIndexInGame(Player))
        return;
    const uint8_t *colour = nullptr;
    uint8_t code = 0;
    // A coded cell takes precedence: the corpses are searched only when the cell has no code, and
    // a code beyond the table leaves the feet as they were.
    if (CellAreaCodeAt(Floor, static_cast<int16_t>(X), static_cast<int16_t>(Y), code)) {
        if (code < std::size(TintColors))
            colour = TintColors[code];
    } else {
        for (const TBeastCorpse &c : BeastCorpses) {
            if (c.Floor == Floor && X >= c.Left && X <= c.Right && Y >= c.Top && Y <= c.Bottom) {
                colour = TintColors[0];
                break;
            }
        }
    }
    if (colour == nullptr)
        return;
    TPlayerRec &p = PlayerRecords[Player];
    std::copy(colour, colour + 4, p.BiteTintColour);
    // Either foot changes the colour, but while walking only side 0 brings the level back to full.
    if (Both || Side == 0)
        p.BiteTint = 1.0f;
}

void AddFootprint(int32_t Floor, int32_t X, int32_t Y, uint16_t HeroClass, uint16_t Player,
                  const uint8_t (&Colour)[4], float StepAngle, float TintLevel, uint8_t Side) {
    SetErrSite(SiteAddFootprint);
    if (!ValidFloor(Floor))
        return;
    TFootprint f;
    f.Strength = 1.0f - EaseSin(TintLevel);
    std::copy(std::begin(Colour), std::end(Colour), f.Colour);
    f.Floor = static_cast<int16_t>(Floor);
    f.X = static_cast<int16_t>(X);
    f.Y = static_cast<int16_t>(Y);
    f.Height = static_cast<int16_t>(GetFloorHeight(Floor, X, Y));
    f.Kind = HeroClass;
    f.Player = Player;
    // Faint is settled once, at creation. It keeps the print out of the normal pass and gives it
    // the shorter life.
    f.Faint = f.Strength <= FaintStrength ? 1 : 0;
    f.Side = Side;
    f.Age = 0;
    SetAngle(f, StepAngle + 90.0 * DegToRad);
    Footprints.push_back(f);
    if (NetGame && IsServer) {
        // Whole degrees, brought into 0..359 (the event's byte has no sign).
        int32_t degrees = static_cast<int32_t>(f.Angle / DegToRad);
        // An angle of -90 becomes 270 and is sent as 270 * 255 / 360 = 191. Exactly 360 is left
        // alone and gives 255, which still fits the byte.
        if (degrees > 360 || degrees < 0)
            degrees = ((degrees % 360) + 360) % 360;
        QueueFootprint(f.Floor, f.X, f.Y, Side, Player, static_cast<uint8_t>(degrees * 255 / 360),
                       static_cast<uint8_t>(f.Strength * 255.0f), f.Colour[0], f.Colour[1], f.Colour[2],
                       f.Colour[3]);
    }
}

void AddFootprintNet(std::span<const uint8_t> Event) {
    SetErrSite(SiteAddFootprintNet);
    // Must come before any byte is read, since the last one used is at index 10.
    if (Event.size() < FootprintEventSize)
        return;
    // The last byte packs the walker in its high four bits and the side in its lowest bit: 0x31 is
    // player 3, side 1.
    const int32_t player = Event[10] >> 4;
    // A full list refuses the new print rather than dropping an old one.
    if (!ValidFloor(Event[0]) || !PlayerIndexInGame(player) || Footprints.size() >= FootprintClientCapacity)
        return;
    TFootprint f;
    f.Floor = Event[0];
    UnpackPosition(PackedPosition{Event[1], Event[2], Event[3]}, f.X, f.Y);
    std::copy(Event.begin() + 4, Event.begin() + 8, f.Colour);
    f.Strength = Event[8] / 255.0f;
    // The hero class and the floor height are not in the event; both are looked up on this
    // machine.
    f.Kind = PlayerRecords[player].HeroClass;
    f.Player = static_cast<uint16_t>(player);
    f.Side = Event[10] & 1;
    f.Height = static_cast<int16_t>(GetFloorHeight(f.Floor, f.X, f.Y));
    f.Faint = f.Strength <= FaintStrength ? 1 : 0;
    f.Age = 0;
    // The server sent the finished angle, quarter turn included, so nothing is added here. Byte
    // 191 comes back as about 269.6 degrees, from 270.
    SetAngle(f, Event[9] * 360.0 / 255.0 * DegToRad);
    Footprints.push_back(f);
}

void TickFootprints() {
    SetErrSite(SiteTickFootprints);
    for (TFootprint &f : Footprints)
        f.Age += FrameTicks;
    std::erase_if(Footprints, [](const TFootprint &f) {
        return f.Age >= FootprintLife || (f.Faint && f.Age >= FaintFootprintLife);
    });
}

int32_t FootprintAlpha(int32_t ColourAlpha, float Strength, int32_t Age) {
    // With alpha 150 and strength 0.5 the peak is 75. Age 25 gives 37 on the way in. The divisor
    // 4950 is the life less the fade-in, so the fade-out starts at the full 75 at age 50.
    int32_t alpha = static_cast<int32_t>(ColourAlpha * Strength);
    if (Age < FootprintFadeIn)
        alpha = alpha * Age / FootprintFadeIn;
    else
        alpha = static_cast<int32_t>(alpha * (FootprintLife - Age) / 4950.0);
    return std::clamp(alpha, 0, 255);
}

int32_t SeenFootprintAlpha(float Strength, int32_t Age, bool &White) {
    // White brightness ignores the print's strength: age 2250 gives 750 * 255 / 1500 = 127. From
    // age 3000, when faint prints are already removed, the others go on in their own colour;
    // strength 1 then starts at 255 * 2000 / 3500 = 145.
    White = Age < FaintFootprintLife;
    int32_t a = 0;
    if (!White) {
        a = static_cast<int32_t>(Strength * 255.0f);
        a = static_cast<int32_t>(a * (FootprintLife - Age) / 3500.0);
    } else if (Age < FootprintFadeIn) {
        a = Age * 255 / FootprintFadeIn;
    } else if (Age < SeenBright) {
        a = 255;
    } else {
        a = (FaintFootprintLife - Age) * 255 / SeenBright;
    }
    return std::clamp(a, 0, 255);
}

void DrawFootprints() {
    SetErrSite(SiteDrawFootprints);
    if (Footprints.empty() || !BindPrintTexture())
        return;
    for (const TFootprint &f : Footprints) {
        int32_t sx = 0, sy = 0;
        if (f.Faint || f.Floor != CurrentFloor || !PrintOnScreen(f, sx, sy))
            continue;
        const TFrameRec *frame = PrintFrame(f);
        if (frame == nullptr)
            continue;
        // FootprintAlpha clamps to 0..255, which keeps this table index in range.
        const uint8_t alpha = AlphaTable[FootprintAlpha(f.Colour[3], f.Strength, f.Age)];
        uint8_t r = 0, g = 0, b = 0;
        GetObjectLight(f.Floor, f.X, f.Y, f.Height, r, g, b, 0);
        // Light scales the print's colour: full light 255 on a red of 60 gives 15300 >> 8 = 59.
        DrawPrint(f, *frame, sx, sy, static_cast<uint8_t>(r * f.Colour[0] >> 8),
                  static_cast<uint8_t>(g * f.Colour[1] >> 8), static_cast<uint8_t>(b * f.Colour[2] >> 8),
                  alpha);
    }
}

void DrawSeenFootprints(int16_t Viewer, uint8_t Alpha) {
    SetErrSite(SiteDrawSeenFootprints);
    if (!PlayerIndexInGame(Viewer))
        return;
    const TPlayerRec &viewer = PlayerRecords[Viewer];
    // Binding the texture is the last test, so GL is not touched for a viewer who sees no tracks.
    if (viewer.HeroClass != HeroOrc || viewer.TracksAlpha == 0 || Footprints.empty() || !BindPrintTexture())
        return;
    const int32_t sight = (viewer.TracksAlpha & 0xFF) * Alpha / 255;
    // The viewer's own prints are hidden from him except in a tutorial played without a network.
    const bool ownShown = TutorialMode && !NetGame;
    for (const TFootprint &f : Footprints) {
        int32_t sx = 0, sy = 0;
        if (f.Floor != CurrentFloor || (f.Player == static_cast<uint16_t>(Viewer) && !ownShown) ||
            !PrintOnScreen(f, sx, sy))
            continue;
        const TFrameRec *frame = PrintFrame(f);
        if (frame == nullptr)
            continue;
        bool white = false;
        int32_t a = SeenFootprintAlpha(f.Strength, f.Age, white);
        // Coloured prints pass through AlphaTable as in the normal pass; white ones keep their
        // linear alpha. Neither is lit by the map here.
        if (!white)
            a = AlphaTable[a];
        a = a * sight / 255;
        if (white)
            DrawPrint(f, *frame, sx, sy, 255, 255, 255, static_cast<uint8_t>(a));
        else
            DrawPrint(f, *frame, sx, sy, f.Colour[0], f.Colour[1], f.Colour[2], static_cast<uint8_t>(a));
    }
}

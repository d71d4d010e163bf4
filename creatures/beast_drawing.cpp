/*
 * Draws the beasts and their corpses relative to the view's corner. DrawBeastsOnGround lays down
 * the corpses first and then what belongs on the floor: resting beasts, snakes, motes and the
 * shadows of those in the air, with a separate loop for network clients. The functions for single
 * kinds draw the bodies at their height, so a leaping beast takes two calls, one for its shadow
 * and one for itself. Light comes from the world or is fixed by the kind of beast, and heights are
 * taken off y because up on the screen is a smaller y.
 */
#include "creatures/beast_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/player_view.h"
#include "core/players.h"
#include "creatures/beasts.h"
#include "creatures/cast_beasts.h"
#include "creatures/ghost.h"
#include "data/graphics_sets.h"
#include "data/map_data.h"
#include "net/server_frame.h"
#include "platform/gl.h"
#include "render/lights.h"
#include "render/map_sprites.h"
#include "render/quad.h"
#include "render/sprite_rules.h"
#include "world/floors.h"
#include "world/light_sampling.h"

namespace {

constexpr int32_t GhostFirstFrame = 134, MoteFrame = 93;
constexpr uint8_t ShadowAlpha = 100, GhostShadowAlpha = 80;

bool OnNetworkClient() {
    return NetGame && !IsServer;
}

TBeastRec *BeastAt(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= Beasts.size())
        return nullptr;
    return &Beasts[static_cast<size_t>(index)];
}

const TFrameRec *BeastFrame(int32_t frame) {
    return GetFrame(SetBeasts, frame);
}

// Uses the beast's own floor, while the ghost shadow and the client loop measure on the floor
// being shown.
int32_t GroundUnder(const TBeastRec &b) {
    return GetFloorHeight(b.Floor, b.X, b.Y);
}

// The beast's frame at map point (x, y) raised by `raise`, lit, or as its black shadow.
void DrawBeastPicture(const TBeastRec &b, int32_t x, int32_t y, int32_t raise, bool mirror, TBeastLight light,
                      bool shadow, uint8_t alpha = 255) {
    // A shadow keeps these zeros and so comes out black, and it uses ShadowAlpha in place of the
    // alpha passed in. Light is read at the map point itself, not at the raised one, so height
    // does not change a beast's colour.
    uint8_t r = 0, g = 0, bl = 0;
    if (!shadow)
        BeastLightColour(light, x, y, r, g, bl);
    DrawSpriteScaledColorAlphaF(BeastFrame(b.Frame), x - ViewX, y - raise - ViewY, mirror, b.Scale, r, g, bl,
                                shadow ? ShadowAlpha : alpha);
}

void DrawGhostShadow(const TBeastRec &b) {
    // The shadow lies 30 units left of and above the ghost's map point, and the ground is measured
    // there: a ghost at (500, 400) has its shadow at (470, 370), raised by the ground height of
    // that spot.
    const int32_t x = b.X - 30, y = b.Y - 30;
    const int32_t ground = GetFloorHeight(CurrentFloor, x, y);
    DrawSpriteScaledColorAlphaF(BeastFrame(b.Frame), x - ViewX, y - ground - ViewY, false, b.Scale, 0, 0, 0,
                                GhostShadowAlpha);
}

bool Seen(int32_t index) {
    return IsBeastInView(index, LocalPlayer1, LocalPlayer2);
}

// A crawler of the host's ground pass: its shadow while it leaps, else itself.
void DrawCrawlerOnGround(const TBeastRec &b, TBeastLight light, bool mirror) {
    // Attacking stands for the leap here. The body in the air is left to DrawSpider, DrawScorpion
    // or DrawRat, which add Z.
    DrawBeastPicture(b, b.X, b.Y, GroundUnder(b), mirror, light, b.Attacking != 0);
}

} // namespace

TBeastLight BeastLightByWorld() {
    // World 2 uses one fixed brightness and world 3 the moving lights; other worlds read the light
    // at the beast's point.
    switch (WorldNumber) {
    case 2:
        return TBeastLight::Flat200;
    case 3:
        return TBeastLight::Dynamic;
    default:
        return TBeastLight::AtPoint;
    }
}

void BeastLightColour(TBeastLight Light, int32_t X, int32_t Y, uint8_t &Red, uint8_t &Green, uint8_t &Blue) {
    switch (Light) {
    case TBeastLight::AtPoint:
        GetLightColorAt(X, Y, Red, Green, Blue);
        return;
    case TBeastLight::Dynamic:
        GetDynamicLightAt(static_cast<int16_t>(X), static_cast<int16_t>(Y), 0, Red, Green, Blue);
        // The dynamic light is passed through a ramp, one colour part at a time. The index is a
        // uint8_t, so the table must cover 0 to 255.
        Red = LightRamp[Red];
        Green = LightRamp[Green];
        Blue = LightRamp[Blue];
        return;
    case TBeastLight::Flat200:
        Red = Green = Blue = 200;
        return;
    case TBeastLight::Flat255:
        Red = Green = Blue = 255;
        return;
    }
}

void DrawBeastCorpses() {
    SetErrSite(5260);
    const TBeastLight light = BeastLightByWorld();
    for (const TBeastCorpse &c : BeastCorpses) {
        if (c.Floor != CurrentFloor)
            continue;
        uint8_t r = 0, g = 0, b = 0;
        BeastLightColour(light, c.X, c.Y, r, g, b);
        // A corpse carries its own ground height and frame, so neither is worked out again here.
        DrawSpriteScaledColorAlphaF(BeastFrame(c.Frame), c.X - ViewX, c.Y - c.Ground - ViewY, false, c.Scale,
                                    r, g, b, 255);
    }
}

void DrawBeastsOnGround() {
    SetErrSite(5261);
    // Corpses come first so that living beasts are painted over them, on the host and on clients
    // alike.
    DrawBeastCorpses();
    if (OnNetworkClient()) {
        DrawBeastsOnGroundNet();
        return;
    }
    for (int32_t i = 0; i < static_cast<int32_t>(Beasts.size()); ++i) {
        const TBeastRec &b = Beasts[static_cast<size_t>(i)];
        if (b.Floor != CurrentFloor)
            continue;
        // Spiders, scorpions, rats and frogs are tested against the local players' view; snakes,
        // motes and ghost shadows are drawn on the strength of the floor test alone.
        switch (b.Kind) {
        case BeastSpider:
            if (Seen(i))
                DrawCrawlerOnGround(b, WorldNumber == 3 ? TBeastLight::Dynamic : TBeastLight::AtPoint,
                                    b.Direction > 4);
            break;
        case BeastScorpion:
            if (Seen(i))
                DrawCrawlerOnGround(b, TBeastLight::Dynamic, b.Direction > 4);
            break;
        case BeastRat:
            if (Seen(i))
                DrawCrawlerOnGround(b, TBeastLight::AtPoint, false);
            break;
        case BeastSnake:
            DrawSnake(i);
            break;
        case BeastMote:
            if (b.Mote)
                DrawMote(*b.Mote);
            break;
        case BeastGhost:
            DrawGhostShadow(b);
            break;
        case BeastFrog:
            if (Seen(i))
                DrawFrog(i, true);
            break;
        // Bats have no case here, since they have nothing on the ground; DrawBat draws them.
        default:
            break;
        }
    }
    DrawCastBeastsOnGround();
}

// The client's loop goes by Z instead of Attacking: a beast with Z above 0 is in the air and
// leaves just its shadow here. It makes no floor or view test of its own, apart from the floor
// test inside DrawFrog, and measures the ground on the current floor.
void DrawBeastsOnGroundNet() {
    SetErrSite(5262);
    for (int32_t i = 0; i < static_cast<int32_t>(Beasts.size()); ++i) {
        const TBeastRec &b = Beasts[static_cast<size_t>(i)];
        switch (b.Kind) {
        case BeastSnake:
            DrawSnake(i);
            break;
        case BeastBat:
            break;
        case BeastFrog:
            DrawFrog(i, true);
            break;
        default: {
            // Spiders and scorpions have pictures for one side and are mirrored for directions 5
            // to 7; the other kinds in this branch are drawn as they are.
            const bool mirror = (b.Kind == BeastSpider || b.Kind == BeastScorpion) && b.Direction > 4;
            if (b.Z > 0 && b.Kind == BeastGhost) {
                DrawGhostShadow(b);
                break;
            }
            const int32_t ground = GetFloorHeight(CurrentFloor, b.X, b.Y);
            DrawBeastPicture(b, b.X, b.Y, ground, mirror, BeastLightByWorld(), b.Z > 0);
            break;
        }
        }
    }
}

void DrawSpider(int32_t Beast) {
    SetErrSite(5263);
    const TBeastRec *b = BeastAt(Beast);
    if (b == nullptr || b->Kind != BeastSpider)
        return;
    // For crawlers Z is the height above the ground, so the ground height is added. This differs
    // from a jumping frog, whose Z already includes it.
    DrawBeastPicture(*b, b->X, b->Y, b->Z + GroundUnder(*b), b->Direction > 4, BeastLightByWorld(), false);
}

void DrawScorpion(int32_t Beast) {
    SetErrSite(5264);
    const TBeastRec *b = BeastAt(Beast);
    if (b == nullptr || b->Kind != BeastScorpion)
        return;
    DrawBeastPicture(*b, b->X, b->Y, b->Z + GroundUnder(*b), b->Direction > 4, TBeastLight::Dynamic, false);
}

void DrawRat(int32_t Beast) {
    SetErrSite(5265);
    const TBeastRec *b = BeastAt(Beast);
    if (b == nullptr || b->Kind != BeastRat)
        return;
    DrawBeastPicture(*b, b->X, b->Y, b->Z + GroundUnder(*b), false, TBeastLight::AtPoint, false);
}

void DrawBat(int32_t Beast) {
    SetErrSite(5266);
    const TBeastRec *b = BeastAt(Beast);
    if (b == nullptr)
        return;
    // A bat has no height of its own: it is drawn 40 above the ground below it, flying or resting.
    DrawBeastPicture(*b, b->X, b->Y, GroundUnder(*b) + 40, false, TBeastLight::AtPoint, false);
}

void DrawFrog(int32_t Beast, bool GroundPass) {
    SetErrSite(5267);
    TBeastRec *b = BeastAt(Beast);
    if (b == nullptr || b->Kind != BeastFrog || b->Floor != CurrentFloor)
        return;
    // A client works out the jump from the height alone and writes it back to the record. InWater
    // is cleared with it, because a frog marked as in water would be drawn flat on the ground
    // below.
    if (OnNetworkClient()) {
        b->Moving = b->Z >= 1;
        if (b->Moving)
            b->InWater = 0;
    }
    const bool mirror = b->Direction > 4;
    // A frog that sits or swims is drawn on the ground whichever pass asks. One in the air gives
    // its shadow in the ground pass and its body in the other, where Z is used alone since
    // FrogThink has put the ground height into it.
    if (!b->Moving || b->InWater)
        DrawBeastPicture(*b, b->X, b->Y, GroundUnder(*b), mirror, TBeastLight::AtPoint, false);
    else if (GroundPass)
        DrawBeastPicture(*b, b->X, b->Y, GroundUnder(*b), mirror, TBeastLight::AtPoint, true);
    else
        DrawBeastPicture(*b, b->X, b->Y, b->Z, mirror, TBeastLight::AtPoint, false);
}

void DrawGhost(int32_t Beast) {
    SetErrSite(5268);
    const TBeastRec *b = BeastAt(Beast);
    if (b == nullptr || !b->Ghost)
        return;
    const TGhostFlight &g = *b->Ghost;
    // The exact position is used instead of the whole-number one, so slow drifting does not jerk
    // from unit to unit.
    const float x = g.ExactX - static_cast<float>(ViewX), y = g.ExactY - static_cast<float>(ViewY);
    int32_t d1 = 0, d2 = 0, blend = 0;
    if (GhostTurnFade(*b, d1, d2, blend)) {
        // During a turn the pictures of the old and new direction, five frames apart per
        // direction, are laid over each other. Their alphas add up to 255: blend 100 gives 155 and
        // 100.
        DrawBeastSpriteSway(BeastFrame(GhostFirstFrame + 5 * d1), Beast, x, y, b->Scale, 255, 255, 255,
                            static_cast<uint8_t>(255 - blend));
        DrawBeastSpriteSway(BeastFrame(GhostFirstFrame + 5 * d2), Beast, x, y, b->Scale, 255, 255, 255,
                            static_cast<uint8_t>(blend));
        return;
    }
    DrawBeastSpriteSway(BeastFrame(b->Frame), Beast, x, y, b->Scale, 255, 255, 255, 255);
}

void DrawGhostNet(int32_t Beast) {
    SetErrSite(5269);
    const TBeastRec *b = BeastAt(Beast);
    if (b == nullptr || !b->Ghost)
        return;
    const TGhostFlight &g = *b->Ghost;
    const float x = static_cast<float>(b->X - ViewX), y = static_cast<float>(b->Y - ViewY);
    // Two different frames mean a turn in progress. Here Blend is the weight of the first picture,
    // while in DrawGhost the blend value is the weight of the second.
    if (g.FrameA != g.FrameB) {
        DrawBeastSpriteSway(BeastFrame(g.FrameA), Beast, x, y, b->Scale, 255, 255, 255, g.Blend);
        DrawBeastSpriteSway(BeastFrame(g.FrameB), Beast, x, y, b->Scale, 255, 255, 255,
                            static_cast<uint8_t>(255 - g.Blend));
    } else {
        DrawBeastSpriteSway(BeastFrame(g.FrameA), Beast, x, y, b->Scale, 255, 255, 255, 255);
    }
}

void DrawSnake(int32_t Beast) {
    SetErrSite(5270);
    const TBeastRec *b = BeastAt(Beast);
    if (b == nullptr || !b->Snake)
        return;
    const TSnakeBody &s = *b->Snake;
    const int32_t ring = static_cast<int32_t>(s.Segments.size());
    const TFrameRec *f = DrawableFrame(BeastFrame(s.BodyFrame));
    // A ring that does not match its own count, or a head outside it, is not drawn.
    if (f == nullptr || s.LastSegment < 2 || ring != s.LastSegment + 1 || s.Head < 0 || s.Head >= ring)
        return;
    // How far the snake is between two segment positions: step 3 of 4 gives 0.75. The body slides
    // by this share instead of moving a whole segment at once.
    const float t = s.SegmentSteps > 0 ? static_cast<float>(s.Step % s.SegmentSteps) / s.SegmentSteps : 0.0f;
    // The texture has to be bound before Begin, as OpenGL does not allow binding between Begin and
    // End.
    BindFrameTexture(*f);
    gl.Begin(GL_TRIANGLE_STRIP);
    gl.Color4ub(155, 155, 155, FadeAlpha());
    const auto lerp = [t](int32_t from, int32_t to) {
        return static_cast<float>(from) + static_cast<float>(to - from) * t;
    };
    int32_t k = s.Head;
    for (int32_t i = 0; i < 20; ++i) {
        // The body is followed backwards from the head through the ring, with slot 0 going on to
        // LastSegment. Each pair of edge points slides from the older slot p towards k, so every
        // part follows the track of the part before it.
        const int32_t p = k - 1 < 0 ? s.LastSegment : k - 1;
        const TSnakeSegment &from = s.Segments[static_cast<size_t>(p)],
                            &to = s.Segments[static_cast<size_t>(k)];
        const float ground = lerp(from.Ground, to.Ground);
        // The picture is stretched along the body: V0 at the head and V1 at i equal to LastSegment
        // - 1, so with LastSegment 20 the last of the 20 pairs gets exactly V1.
        const float v =
            f->V0 + static_cast<float>(i) * (f->V1 - f->V0) / static_cast<float>(s.LastSegment - 1);
        gl.TexCoord2f(f->U0, v);
        gl.Vertex2f(lerp(from.AX, to.AX) - static_cast<float>(ViewX), lerp(from.AY, to.AY) - ground - ViewY);
        gl.TexCoord2f(f->U1, v);
        gl.Vertex2f(lerp(from.BX, to.BX) - static_cast<float>(ViewX), lerp(from.BY, to.BY) - ground - ViewY);
        k = p;
    }
    gl.End();
}

void DrawMote(const TMoteDrift &Drift) {
    SetErrSite(5271);
    const TFrameRec *f = DrawableFrame(BeastFrame(MoteFrame));
    if (f == nullptr)
        return;
    // The share of the drift that is done. A mote with Period 0 stays at its starting point: with
    // Time 25 and Period 100, a drift from x 40 to 80 has reached 50.
    const float t =
        Drift.Period != 0 ? static_cast<float>(Drift.Time) / static_cast<float>(Drift.Period) : 0.0f;
    const auto lerp = [t](int32_t from, int32_t to) {
        return static_cast<float>(from) + static_cast<float>(to - from) * t;
    };
    const float x = lerp(Drift.FromX, Drift.ToX) - static_cast<float>(ViewX);
    // Map y and height are blended separately with the same share, and the height is then taken
    // off to raise the mote on the screen.
    const float y =
        lerp(Drift.FromY, Drift.ToY) - lerp(Drift.FromHeight, Drift.ToHeight) - static_cast<float>(ViewY);
    BindFrameTexture(*f);
    // The mote is a square of 6 by 6 centred on its point, at full brightness whatever the light
    // around it.
    EmitQuadF(x - 3, y - 3, x + 3, y + 3, f->U0, f->V0, f->U1, f->V1, 255, 255, 255, 255);
}

// Beasts drawn from the demo data's pictures on a real (offscreen) GL context and compared with stored
// pictures: every kind in the light of a demo room (spiders, scorpions and rats in each direction,
// remains, a mote, a sitting and a jumping frog, a bat, a ghost, a snake, leaping beasts over their
// shadows and the Beast Master's cast beasts), and a demo level in play drawn as a game frame draws it.
// Set DUSKVORTH_UPDATE_PICTURES=1 to store them again after a deliberate change; the full-size pictures
// are then written beside the build (beasts_full.png, beasts_in_play_full.png), to be looked at before
// the stored ones (downscaled) are committed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "core/game_frame.h"
#include "core/game_state.h"
#include "core/player_view.h"
#include "core/players.h"
#include "core/random.h"
#include "core/window_layout.h"
#include "creatures/beast_drawing.h"
#include "creatures/beasts.h"
#include "creatures/cast_beasts.h"
#include "creatures/spawners.h"
#include "data/game_graphics.h"
#include "data/graphics_files.h"
#include "data/map_data.h"
#include "data/map_loader.h"
#include "data/paks.h"
#include "render/draw_game.h"
#include "render/gl_context.h"
#include "render/lights.h"
#include "tests/render/gl_window.h"
#include "tests/render/map_picture_view.h"
#include "tests/render/stored_picture.h"
#include "tests/support/graphics_fixture.h"
#include "world/draw_list.h"
#include "world/floors.h"
#include "world/light_cycle.h"
#include "world/world_tables.h"

namespace {

constexpr int ViewW = 480, ViewH = 300;
constexpr int Scale = 3;
constexpr int32_t OriginX = 150, OriginY = 120;

class BeastPicture : public MapPictureTest {
protected:
    void SetUp() override {
        MapPictureTest::SetUp();
        RandSeed = 31;
    }
};

TBeastRec &Put(int32_t kind, int32_t x, int32_t y, int32_t direction, int32_t frame) {
    EXPECT_TRUE(SpawnBeast(0, x, y, kind, direction, -1));
    TBeastRec &b = Beasts.back();
    b.Direction = direction;
    b.Frame = frame;
    b.Scale = 1.0f;
    // Posed as given: not under way, and a ghost without its corner wobble.
    b.Moving = 0;
    b.Attacking = 0;
    if (b.Ghost)
        for (TGhostCorner &c : b.Ghost->Corners)
            c = TGhostCorner{};
    return b;
}

void BuildScene() {
    ClearBeasts();
    TPlayerRec &viewer = AddPlayerAt(300, 500, 6);
    viewer.ViewOrigin[0] = OriginX;
    viewer.ViewOrigin[1] = OriginY;
    viewer.ViewSize[0] = ViewW;
    viewer.ViewSize[1] = ViewH;
    LocalPlayer1 = 0;
    LocalPlayer2 = -1;
    for (int32_t d = 0; d < 8; ++d) {
        const int32_t m = d > 4 ? 8 - d : d;
        Put(BeastSpider, 185 + 42 * d, 165, d, 8 * m + d);
        Put(BeastScorpion, 185 + 42 * d, 210, d, 40 + 8 * m + (7 - d));
        Put(BeastRat, 185 + 42 * d, 255, 2 * d, 94 + 4 * d + d % 2);
    }
    AddBeastCorpse(0, 185, 305, 129, 1.0f, BeastRat);
    AddBeastCorpse(0, 225, 305, 176, 0.8f, BeastSpider);
    AddBeastCorpse(0, 265, 305, 186, 1.0f, BeastScorpion);
    AddBeastCorpse(0, 305, 305, 273, 1.0f, BeastFrog);
    TBeastRec &mote = Put(BeastMote, 345, 300, 0, 93);
    *mote.Mote = TMoteDrift{345, 300, 40, 355, 300, 50, 10, 20, 0.0f};
    Put(BeastFrog, 390, 305, 2, 231 + 16 + 2);
    Put(BeastBat, 440, 335, 3, 191 + 4 * 3 + 1);

    TBeastRec &leaper = Put(BeastSpider, 185, 370, 2, 16 + 4);
    leaper.Attacking = 1;
    leaper.Z = 14;
    TBeastRec &rat = Put(BeastRat, 235, 370, 12, 94 + 24);
    rat.Attacking = 1;
    rat.Z = 8;
    TBeastRec &ghost = Put(BeastGhost, 590, 345, 2, 134 + 5 * 3);
    ghost.Z = 30;
    ghost.Ghost->ExactX = 590;
    ghost.Ghost->ExactY = 345;
    ghost.Ghost->Progress = 40;
    ghost.Ghost->Corners[1].ToDX = 4;
    ghost.Ghost->Corners[1].Time = 1;
    ghost.Ghost->Corners[1].Period = 2;
    TBeastRec &snake = Put(BeastSnake, 440, 375, 0, 0);
    TSnakeBody &body = *snake.Snake;
    body.BodyFrame = 86;
    body.Head = 0;
    body.Step = 40;
    for (int32_t k = 0; k < 21; ++k) {
        const int32_t s = (21 - k) % 21; // ring index k steps behind the head
        const int32_t x = 360 + 6 * k, y = 372 + static_cast<int32_t>(8 * std::sin(k * 0.7));
        body.Segments[static_cast<size_t>(s)] = {x, y - 3, x, y + 3, GetFloorHeight(0, x, y)};
    }
    TBeastRec &frog = Put(BeastFrog, 515, 380, 6, 231 + 16 + 4);
    frog.Moving = 1;
    frog.Z = GetFloorHeight(0, 515, 380) + 16;

    // A Beast Master with one beast walking, one leaping and one flying out of him.
    TPlayerRec &master = AddPlayerAt(530, 170, 1);
    master.FacingDir16 = 6;
    for (int k = 0; k < 3; ++k)
        CastBeast(1);
    TCastBeast *c = master.CastBeasts;
    c->AppearTime = 12; // still flying out
    c = c->Next;
    c->AppearTime = 0;
    c->X = 580, c->Y = 210, c->Direction = 5, c->Frame = 8 * 3 + 2;
    c->Leaping = 1, c->LeapTime = 14, c->LeapProgress = 7;
    c = c->Next;
    c->AppearTime = 0;
    c->X = 515, c->Y = 235, c->Direction = 3, c->Frame = 8 * 3 + 5;
}

void DrawScene() {
    StartMapPictureView(OriginX, OriginY, ViewW, ViewH);

    DrawBeastsOnGround();
    DrawCastingBeasts(1, true);
    DrawCastingBeasts(1, false);
    for (int32_t i = 0; i < static_cast<int32_t>(Beasts.size()); ++i) {
        const TBeastRec &b = Beasts[static_cast<size_t>(i)];
        if (b.Kind == BeastSpider && b.Attacking)
            DrawSpider(i);
        else if (b.Kind == BeastRat && b.Attacking)
            DrawRat(i);
        else if (b.Kind == BeastBat)
            DrawBat(i);
        else if (b.Kind == BeastFrog && b.Moving)
            DrawFrog(i, false);
        else if (b.Kind == BeastGhost)
            DrawGhost(i);
    }
    for (const TCastBeast *c = PlayerRecords[1].CastBeasts; c != nullptr; c = c->Next)
        DrawCastBeast(c);
}

TEST_F(BeastPicture, MatchesTheStoredPicture) {
    ASSERT_TRUE(LoadFrameSet("Beasts", SetBeasts, 0, 1)); // a start-up set
    ASSERT_TRUE(LoadMap(DataPath + "map01_01.mpk", true, false, false));
    BuildScene();
    DrawScene();
    ASSERT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));

    ExpectBackBufferMatchesStored("beasts", ViewW, ViewH, Scale, 300, 1.0);
}

struct THeroAt {
    const char *Name;
    int HeroClass;
    int32_t X, Y;
};

// A demo level opened for play with the start-up graphics (the heroes and the beasts), the light cycle at
// its first glow, and heroes facing down, each in its own colours; the first is the local player's,
// its view placed.
void OpenLevelInPlay(const std::string &map, std::initializer_list<THeroAt> heroes) {
    LoadStartupGraphics();
    ASSERT_TRUE(LoadMap(DataPath + map + ".mpk", true, false, false));
    FreePlayers();
    PlayerCount = 0;
    FrameTicks = 0;
    TickLightCycle();
    for (const THeroAt &h : heroes)
        ASSERT_TRUE(AddPlayer(h.Name, false, 0, h.HeroClass, PlayerCount, 0, h.X, h.Y, 4, PlayerCount == 0,
                              false, false));
    LocalPlayer1 = 0;
    LocalPlayer2 = -1;
    UpdatePlayerView(0);
    LoadPlayerView(0);
}

// A prisons level in play: a Beast Master in the middle of the room and a Knight near the spiders' nest,
// the game frame run until the spawners' beasts crawl about and one of them leaps, the Beast Master's
// cast beasts out; then the frame drawn as the game draws it, through the draw list and the map view.
TEST_F(BeastPicture, ALevelInPlayShowsItsBeastsInTheGameFrame) {
    ASSERT_NO_FATAL_FAILURE(OpenLevelInPlay("map01_01", {{"Master", 1, 330, 420}, {"Knight", 6, 470, 330}}));

    FrameTicks = 1;
    bool leapShown = false;
    for (int step = 0; step < 6000 && !leapShown; ++step) {
        for (int32_t i = 0; i < PlayerCount; ++i)
            PlayerRecords[i].Mana = PlayerRecords[i].MaxMana; // nobody dies of the bites here
        if (step % 100 == 0 && CountCastBeasts(0) < 4) {
            PlayerRecords[0].FacingDir16 = static_cast<uint8_t>(step / 100 * 5 % 16);
            CastBeast(0);
        }
        GameFrame();
        GameTime += FrameTicks;
        if (step > 1200)
            for (const TBeastRec &b : Beasts)
                leapShown = leapShown || (b.Attacking && b.AttackLeft * 2 <= b.AttackTime && b.Z > 4);
    }
    ASSERT_TRUE(leapShown) << "no beast leapt";
    ASSERT_GT(BeastCount, 3u);

    MenuNeedsInit = 1; // keeps the frame in the back buffer
    Draw_Game();
    ASSERT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The beasts went through the draw list: leaping ones as nodes of their own.
    int32_t beastNodes = 0;
    for (const TDrawNode *n = DrawList; n != nullptr; n = n->Next)
        beastNodes += n->Kind == DrawKindLeapingBeast || n->Kind == DrawKindRaisedBeast ||
                      n->Kind == DrawKindLeapingRat;
    EXPECT_GT(beastNodes, 0);

    ExpectBackBufferMatchesStored("beasts_in_play", 720, 534, 6, 300, 1.0);
}

// A cave level in play with its bats and frogs, and a ghost and a snake let loose beside the player:
// the game frame runs until a bat flies, a frog is in mid-hop and the ghost hovers in view, then the
// frame is drawn as the game draws it (beasts_in_motion_full.png beside the build when stored again).
// Well inside the player's view; `top` leaves room for a tall picture.
bool InView(const TBeastRec &b, const TPlayerRec &p, int32_t top = 60) {
    return b.X > p.ViewOrigin[0] + 40 && b.X < p.ViewOrigin[0] + p.ViewSize[0] - 40 &&
           b.Y > p.ViewOrigin[1] + top && b.Y < p.ViewOrigin[1] + p.ViewSize[1] - 60;
}

TEST_F(BeastPicture, ACaveLevelShowsItsFlyingHoppingAndSlidingBeasts) {
    ASSERT_NO_FATAL_FAILURE(OpenLevelInPlay("map03_01", {{"Knight", 6, 420, 330}}));
    ASSERT_TRUE(SpawnBeast(0, 330, 250, BeastGhost, 3, -1));
    ASSERT_TRUE(SpawnBeast(0, 560, 300, BeastSnake, 2, -1));

    FrameTicks = 1;
    TPlayerRec &p = PlayerRecords[0];
    bool ready = false;
    for (int step = 0; step < 12000 && !ready; ++step) {
        p.Mana = p.MaxMana;
        GameFrame();
        GameTime += FrameTicks;
        bool bat = false, frog = false, ghost = false;
        for (const TBeastRec &b : Beasts) {
            bat = bat || (b.Kind == BeastBat && b.Moving && InView(b, p));
            frog = frog ||
                   (b.Kind == BeastFrog && b.Moving && !b.InWater && b.Anim * 3 > b.Timer && InView(b, p));
            ghost = ghost || (b.Kind == BeastGhost && InView(b, p, 130));
        }
        if (step > 800 && bat && frog && !ghost) // the ghost drifts over the whole hall: called back
            for (TBeastRec &b : Beasts)
                if (b.Kind == BeastGhost) {
                    b.X = p.X - 90;
                    b.Y = p.Y - 80;
                    ghost = true;
                    break;
                }
        ready = step > 800 && bat && frog && ghost;
    }
    ASSERT_TRUE(ready) << "no moment with a bat, a hopping frog and a ghost in view";

    MenuNeedsInit = 1; // keeps the frame in the back buffer
    Draw_Game();
    ASSERT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
    int32_t airborne = 0;
    for (const TDrawNode *n = DrawList; n != nullptr; n = n->Next)
        airborne += n->Kind == DrawKindBat || n->Kind == DrawKindFrog || n->Kind == DrawKindGhost;
    EXPECT_GE(airborne, 3) << "bats, hopping frogs and ghosts are drawn from the draw list";

    ExpectBackBufferMatchesStored("beasts_in_motion", 720, 534, 6, 300, 1.0);
}

} // namespace

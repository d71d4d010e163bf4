// The hero items drawn from the demo data's pictures on a real (offscreen) GL context and compared with a
// stored picture: a bomb on its fuse and a bomb's fire, a teleport's exit and entrance, an armed magnet
// with its rings, a fire trap's plate and a burning trap, and the glowing heroes of a mana sucker's
// flight and shot. Set DUSKVORTH_UPDATE_PICTURES=1 to store it again after a deliberate change; the
// full-size picture is then written beside the build (hero_items_full.png) to be looked at first.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/game_state.h"
#include "core/player_view.h"
#include "core/players.h"
#include "core/random.h"
#include "core/window_layout.h"
#include "data/game_graphics.h"
#include "data/graphics_files.h"
#include "data/map_data.h"
#include "data/map_loader.h"
#include "data/paks.h"
#include "render/gl_context.h"
#include "tests/render/map_picture_view.h"
#include "tests/render/stored_picture.h"
#include "tests/support/graphics_fixture.h"
#include "world/bombs.h"
#include "world/fire_traps.h"
#include "world/floors.h"
#include "world/magnets.h"
#include "world/mana_suckers.h"
#include "world/map_objects.h"
#include "world/teleports.h"
#include "world/world_tables.h"

namespace {

constexpr int ViewW = 480, ViewH = 240;
constexpr int Scale = 3;
constexpr int32_t OriginX = 100, OriginY = 100;

class HeroItemsPicture : public MapPictureTest {
protected:
    void SetUp() override {
        MapPictureTest::SetUp();
        RandSeed = 29;
        FrameTicks = 1;
    }
};

// A player record placed by hand in the sprite set given, held by no magnet.
TPlayerRec &AddPlayerAt(int32_t x, int32_t y, uint8_t heroClass, uint32_t spriteSet) {
    TPlayerRec &p = ::AddPlayerAt(x, y, heroClass);
    p.SpriteSet = spriteSet;
    p.MagnetOwner = 255;
    p.MagnetIndex = 65535;
    return p;
}

// A bomb's fire some steps after it went off, its flames spread out in a ring, some in the air.
void SpreadFire(TBomb &b, int32_t step) {
    b.Fuse = 0;
    for (int i = 0; i < 32; ++i) {
        TBombFlame &f = b.Flames[i];
        const float reach = static_cast<float>(step) * (0.8f + 0.2f * static_cast<float>(i % 3));
        f.FX = static_cast<float>(b.X) + f.VX * reach;
        f.FY = static_cast<float>(b.Y) + f.VY * reach;
        f.Lift = i % 4 == 0 ? 6 : 0;
        f.X = static_cast<int32_t>(std::lround(f.FX));
        f.Y = static_cast<int32_t>(std::lround(f.FY)) - f.Lift;
        f.Alpha = static_cast<uint8_t>(255 - 6 * (i % 8));
    }
}

TManaSuckerFlight Flight(uint8_t owner, int16_t fromX, int16_t fromY, int16_t toX, int16_t toY, int16_t timer,
                         int16_t frame) {
    TManaSuckerFlight f;
    f.Owner = owner;
    f.HeroClass = PlayerRecords[owner].HeroClass;
    f.AnimFrame = frame;
    f.StartX = fromX, f.StartY = fromY, f.ContainerX = toX, f.ContainerY = toY;
    const float s = std::sin(1.5707963f * static_cast<float>(timer) / 60.0f);
    f.CurX = static_cast<int16_t>(fromX + static_cast<int32_t>((toX - fromX) * s));
    f.CurY = static_cast<int16_t>(fromY + static_cast<int32_t>((toY - fromY) * s));
    f.Timer = timer;
    return f;
}

void BuildScene() {
    ClearMapObjects();
    AddPlayerAt(150, 150, 6, 15); // the viewer owns the items: he sees them all
    AddPlayerAt(520, 300, 2, 3);
    LocalPlayer1 = 0;
    LocalPlayer2 = -1;

    AddBomb(0, 160, 170, 0, 0); // on its fuse
    Bombs.front().Fuse = 18;
    Bombs.front().FuseFrame = static_cast<uint8_t>(Bombs.front().Variant * 5 + 27);
    AddBomb(0, 250, 200, 0, 0);
    SpreadFire(Bombs.front(), 28);

    AddTeleport(380, 170, 0, 0, 0, 0);
    AddTeleport(480, 170, 0, 0, 0, 1);
    for (TTeleport &t : Teleports) {
        t.ExitDelay = t.EntranceDelay = 0;
        t.ExitGlow = t.EntranceGlow = 0;
        t.Phase = 10;
    }
    AddMagnet(0, 0, 530, 240, 0, 0);
    Magnets[0].Armed = 1;
    Magnets[0].Radius = 80;
    Magnets[0].Pulse = 12;

    AddFireTrap(0, 0, 170, 290);
    FireTraps[0].ArmDelay = -50;
    FireTraps[0].Armed = 1;
    AddFireTrap(0, 0, 280, 290);
    FireTraps[1].Armed = FireTraps[1].Sprung = 1;
    FireTraps[1].ArmDelay = -50;
    FireTraps[1].BurnTime = 27;

    ManaSuckerFlights.push_back(Flight(0, 330, 320, 420, 280, 20, 16 + 16 * 4));
    ManaSuckerFlightCount = 1;
    ManaSuckerShots.push_back(Flight(1, 500, 320, 420, 280, 12, 16 + 16 * 12));
    ManaSuckerShotCount = 1;
}

void DrawScene() {
    StartMapView(OriginX, OriginY, ViewW, ViewH, 0.16f, 0.18f, 0.15f);

    // The ground layer as the map view draws it, then the draw list's nodes in their order.
    DrawTeleports(0);
    DrawMagnets(0);
    DrawFireTraps(0);
    DrawBombFuses();
    DrawFireTrap(1);
    for (int k = 0; k < 10; ++k)
        DrawFireTrapFlame(1, k);
    for (int f = 0; f < 32; ++f)
        DrawBombFlame(0, f);
    DrawManaSuckerFlight(0);
    DrawManaSuckerShot(0);
}

TEST_F(HeroItemsPicture, MatchesTheStoredPicture) {
    LoadStartupGraphics(); // the heroes and the effects
    ASSERT_TRUE(LoadMap(DataPath + "map02_01.mpk", true, false, false));
    ASSERT_EQ(WorldNumber, 2u) << "a forest level: the items are drawn in its even grey";
    FreePlayers();
    PlayerCount = 0;
    BuildScene();
    DrawScene();
    ASSERT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));

    ExpectBackBufferMatchesStored("hero_items", ViewW, ViewH, Scale, 300, 1.0);
}

} // namespace

// What heroes leave behind, drawn from the demo data's pictures on a real (offscreen) GL context and
// compared with a stored picture: a trail of bloody and muddy footprints, a Stone Golem's stones in the
// air and fading on the ground with their shadows, a Knight's ring spreading and another's sparks
// gathering, a dead hero dissolving into its pixel cloud and a Magician's bolt. Set
// DUSKVORTH_UPDATE_PICTURES=1 to store it again after a deliberate change; the full-size picture is then
// written beside the build (player_effects_full.png), to be looked at before the stored one is committed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/game_state.h"
#include "core/player_view.h"
#include "core/players.h"
#include "core/random.h"
#include "core/window_layout.h"
#include "data/game_graphics.h"
#include "data/map_data.h"
#include "data/map_loader.h"
#include "data/paks.h"
#include "render/gl_context.h"
#include "render/lights.h"
#include "tests/render/gl_window.h"
#include "tests/render/map_picture_view.h"
#include "tests/render/stored_picture.h"
#include "tests/support/graphics_fixture.h"
#include "world/floors.h"
#include "world/footprints.h"
#include "world/magic_rings.h"
#include "world/map_objects.h"
#include "world/pixel_cloud.h"
#include "world/thrown_stones.h"

namespace {

constexpr int ViewW = 480, ViewH = 300;
constexpr int Scale = 2;
constexpr int32_t OriginX = 150, OriginY = 120;
constexpr float Pi = 3.14159265f;

class PlayerEffectsPicture : public MapPictureTest {
protected:
    void SetUp() override {
        MapPictureTest::SetUp();
        RandSeed = 12;
        FrameTicks = 1;
    }
};

void BuildScene() {
    // A walk to the right, out of blood and into mud: every print older than its fade-in.
    const uint8_t blood[4] = {60, 0, 0, 150}, mud[4] = {50, 40, 10, 255};
    for (int k = 0; k < 8; ++k) {
        const float tint = 1.0f - 0.1f * (k % 4);
        AddFootprint(0, 200 + 24 * k, k % 2 ? 214 : 200, 1, 1, k < 4 ? blood : mud, Pi, tint,
                     static_cast<uint8_t>(k % 2));
        Footprints.back().Age = 60 + 100 * (8 - k);
    }
    // A throw: stones in the air, some landed, three fading where they stopped.
    auto throwOf = std::make_unique<TProjectile>();
    for (int k = 0; k < StonesPerThrow; ++k) {
        TStone &s = throwOf->Stones[k];
        s.X = 430.0f + 9.0f * (k % 7);
        s.Y = 190.0f + 11.0f * static_cast<float>(k / 7);
        s.Z = k < 14 ? 4.0f * static_cast<float>(k % 7) : 0.0f;
        s.Look = static_cast<uint8_t>(k % 4);
        s.Size = static_cast<uint8_t>((k / 4) % 4);
        s.Active = k < 18 ? 1 : 0;
        s.Life = k < 18 ? 100 : 40;
    }
    Projectiles[0] = std::move(throwOf);
    // A Knight's ring a quarter spread, another Knight's sparks half gathered.
    AddPlayerAt(300, 330, 6);
    AddPlayerAt(540, 330, 6);
    AddParticleBurst(0, 0, 300, 330, 0, 8);
    AddParticleBurst(1, 0, 540, 330, 0, 6);
    for (int i = 0; i < 10; ++i)
        TickParticleBursts();
    ParticleBursts.front().Gather = 0;
    ParticleBursts.front().Life = 30;
    // A dead Skeleton Warrior falling apart for 24 steps.
    TPlayerRec &dead = AddPlayerAt(580, 250, 3);
    InitPixelCloud(dead.DeathCloud, GetFrame(HeroSetBase + 3, 16 + 16 * 4));
    FrameTicks = 4;
    for (int i = 0; i < 6; ++i)
        TickPixelCloud(dead.DeathCloud);
    FrameTicks = 1;
    // A Magician's bolt.
    TPlayerRec &mage = AddPlayerAt(230, 380, 2);
    TLightningBolt &bolt = mage.LightningBolts[0];
    bolt.Count = 10;
    bolt.StartX = 200;
    bolt.StartY = 360;
    bolt.EndX = 262;
    bolt.EndY = 392;
    AimLightningBolt(bolt, 5, 50);
}

void DrawScene() {
    StartMapPictureView(OriginX, OriginY, ViewW, ViewH);

    DrawFootprints();
    DrawProjectiles();
    for (int k = 0; k < StonesPerThrow; ++k)
        DrawProjectileElement(0, k);
    DrawParticleBursts(-1);
    const TPlayerRec &dead = PlayerRecords[2];
    DrawPixelCloud(dead.X, dead.Y, dead.DeathCloud);
    DrawLightningBolt(PlayerRecords[3].LightningBolts[0], true, 0);
}

TEST_F(PlayerEffectsPicture, MatchesTheStoredPicture) {
    LoadStartupGraphics(); // the heroes and the effects
    ASSERT_TRUE(LoadMap(DataPath + "map01_01.mpk", true, false, false));
    BuildScene();
    ASSERT_GT(PlayerRecords[2].DeathCloud.Count, 100);
    DrawScene();
    ASSERT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));

    ExpectBackBufferMatchesStored("player_effects", ViewW, ViewH, Scale, 300, 1.0);
}

} // namespace

// A small map scene drawn on a real (offscreen) GL context and compared with a stored picture: ground
// tiles lit through the light grid and raised by their heights, a lit mesh sprite, a marked container,
// a swaying plant and plain, mirrored and scaled sprites. Set DUSKVORTH_UPDATE_PICTURES=1 to store the
// picture again after a deliberate change (and look at it before committing it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/players.h"
#include "core/window_layout.h"
#include "data/map_data.h"
#include "render/light_queries.h"
#include "render/lights.h"
#include "render/map_sprites.h"
#include "render/mesh_sprites.h"
#include "tests/render/gl_window.h"
#include "tests/render/stored_picture.h"
#include "tests/support/light_fixture.h"
#include "tests/support/map_fixture.h"
#include "world/floors.h"
#include "world/world_tables.h"

namespace {

constexpr int SceneWidth = 128, SceneHeight = 96;
constexpr int PageWidth = 128, PageHeight = 64;

// The page: a checkered floor on the left half, a striped disc with a soft rim on the right half.
std::vector<uint8_t> PagePixels() {
    std::vector<uint8_t> p(PageWidth * PageHeight * 4);
    for (int y = 0; y < PageHeight; ++y)
        for (int x = 0; x < PageWidth; ++x) {
            uint8_t *px = &p[(y * PageWidth + x) * 4];
            if (x < 64) {
                const bool dark = ((x / 8) + (y / 8)) % 2 != 0;
                const bool seam = x % 32 == 0 || y % 32 == 0;
                px[0] = seam ? 90 : dark ? 150 : 205;
                px[1] = seam ? 80 : dark ? 130 : 185;
                px[2] = seam ? 70 : dark ? 100 : 140;
                px[3] = 255;
            } else {
                const float d =
                    std::hypot(static_cast<float>(x - 96) + 0.5f, static_cast<float>(y - 32) + 0.5f);
                const bool stripe = (y / 6) % 2 != 0;
                px[0] = stripe ? 90 : 235;
                px[1] = stripe ? 160 : 230;
                px[2] = stripe ? 220 : 225;
                px[3] = d < 27.0f ? 255 : d < 30.0f ? 128 : 0;
            }
        }
    return p;
}

class MapScenePicture : public GlWindowTest {
protected:
    void SetUp() override {
        GlWindowTest::SetUp();
        gl.GenTextures(1, &texture_);
        gl.BindTexture(GL_TEXTURE_2D, texture_);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
        const std::vector<uint8_t> pixels = PagePixels();
        gl.TexImage2D(GL_TEXTURE_2D, 0, 4, PageWidth, PageHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                      pixels.data());
        BoundTexture = -1;
        SetMenuProjection();
        gl.ClearColor(0, 0, 0, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override {
        gl.DeleteTextures(1, &texture_);
        SwaySprites.clear();
        GlWindowTest::TearDown();
    }
    // A frame of the page: its box (the anchor at 256, 256) and the page rectangle it shows.
    std::unique_ptr<TFrameRec> PageFrame(int left, int top, int right, int bottom, float u0, float u1) {
        auto f = AtlasFrame(left, top, right, bottom, texture_);
        f->U0 = f->AtlasU = u0, f->U1 = u1;
        f->V0 = f->AtlasV = 0.0f, f->V1 = 1.0f;
        f->PageWidth = PageWidth, f->PageHeight = PageHeight;
        return f;
    }
    GLuint texture_ = 0;
};

void DrawScene(MapFixture &map, const TFrameRec &tile, const TFrameRec &disc) {
    // The light grid: a warm static light over the left and a blue lantern at the right.
    FlatFloorGrids();
    FloorHeights[0][1 * 3 + 1] = 16;
    FloorHeights[0][2 * 3 + 2] = 8;
    FloorAlphas[0][2 * 3 + 0] = 120;
    const uint16_t warm = AddStaticLight(0, RestingLight(30, 30, 70, 140, 255, 205, 150));
    for (TLightGridVertex &v : LightGrid[0]) {
        v.LightCount = 1;
        v.LightIndexes = {warm};
    }
    ResetLightsAndView();
    SetView(0, 0, SceneWidth, SceneHeight);
    AddLight(0, 112, 70, 40, 255, 100, 90, 130, 255, 1.0f);
    UpdateLightFlicker();
    LightGridCells(0, 0, 2, 2);

    // Ground: three cells as raised quads, the fourth as a mesh split along its other diagonal.
    DrawGroundQuad(&tile, 0, 0, false);
    DrawGroundQuad(&tile, 64, 0, false);
    DrawGroundQuad(&tile, 0, 64, true);
    DrawGroundMesh(&tile, 64, 64, false, true);

    // A lit mesh sprite under the warm light, a container the viewer looks up at, a swaying plant.
    TPlacedFrame &lit = map.Cell(0, 0, 0).Frames.emplace_back();
    lit.FrameRec = &disc;
    lit.X = 40, lit.Y = 56;
    lit.LightList = {warm};
    DrawMeshScaledLit(&disc, 40, 56, false, &lit, true, 256, false);

    TPlayerRec &viewer = map.AddTestPlayer(10, 10, 0);
    viewer.LookUpLevel = 9;
    TPlacedFrame &chest = map.Cell(0, 1, 1).Frames.emplace_back();
    chest.FrameRec = &disc;
    chest.X = 100, chest.Y = 72;
    DrawContainerMeshScaled(&disc, 100, 72, false, &chest, true, 176, false, 0, 0);

    TSwaySprite sway;
    sway.From[0] = -6, sway.To[0] = 6, sway.From[2] = -4, sway.To[2] = 8;
    sway.Timer1 = 60, sway.Period1 = 100, sway.Timer2 = 20, sway.Period2 = 100;
    SwaySprites = {sway};
    TPlacedFrame &plant = map.Cell(0, 1, 0).Frames.emplace_back();
    plant.Lift = 4;
    DrawSwayingSprite(&disc, 96, 30, &plant, 200);

    // Plain sprites: tinted and halved, mirrored and faded.
    DrawSpriteScaledColorAlpha(&disc, 16, 18, 128, 120, 255, 120, 255);
    DrawSpriteAlpha(&disc, 70, 80, true, 160);
}

TEST_F(MapScenePicture, MatchesTheStoredPicture) {
    MapFixture map(1, 2, 2, 0);
    InitEaseTable();
    AmbientLight = 150;
    BuildLightRamp();
    auto tile = PageFrame(256, 256, 319, 319, 0.0f, 0.5f);
    SetFramePropertyWord(*tile, 0, 2);
    GridMesh(*tile, 2, 2);
    auto disc = PageFrame(232, 232, 279, 279, 0.5f, 1.0f);
    GridMesh(*disc, 2, 2);
    for (int i = 0; i < disc->QuadCount; ++i)
        for (int k = 0; k < 4; ++k)
            disc->Quads[i].Space[k].Z = 20; // the disc stands up from the ground
    DrawScene(map, *tile, *disc);
    ASSERT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));

    ExpectBackBufferMatchesStored("map_scene", SceneWidth, SceneHeight, 1, 100, 1.5);
}

} // namespace

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "core/font_map.h"
#include "core/game_state.h"
#include "core/window_layout.h"
#include "data/screenshots.h"
#include "data/texture_list.h"
#include "frontend/texts.h"
#include "platform/display.h"
#include "platform/files.h"
#include "render/font_text.h"
#include "render/gl_context.h"
#include "tests/render/gl_window.h"
#include "tests/support/bmp_reader.h"
#include "tests/support/font_fixture.h"
#include "tests/support/temp_dir.h"

namespace {
struct TPixel {
    int R, G, B;
};

TPixel At(const std::vector<uint8_t> &rgba, int x, int y) {
    const uint8_t *p = rgba.data() + (static_cast<size_t>(y) * 800 + x) * 4;
    return {p[0], p[1], p[2]};
}

bool Near(TPixel p, int r, int g, int b) {
    return std::abs(p.R - r) <= 2 && std::abs(p.G - g) <= 2 && std::abs(p.B - b) <= 2;
}

::testing::AssertionResult IsColour(const std::vector<uint8_t> &rgba, int x, int y, int r, int g, int b) {
    TPixel p = At(rgba, x, y);
    if (Near(p, r, g, b))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << p.R << ", " << p.G
                                         << ", " << p.B << "; expected " << r << ", " << g << ", " << b;
}

// Every glyph of a text drawn in the interface colour shows at its place, and nothing just outside it.
void ExpectTextAt(const std::vector<uint8_t> &rgba, const std::string &text, int startX, int y) {
    int pen = startX;
    for (char ch : text) {
        auto c = static_cast<uint8_t>(ch);
        if (c == ' ') {
            pen += 10;
            continue;
        }
        EXPECT_TRUE(IsColour(rgba, pen + 1, y + FixtureGlyphTop + 1, 230, 180, 120))
            << "glyph '" << ch << "'";
        EXPECT_TRUE(IsColour(rgba, pen + 1, y + FixtureGlyphTop + FixtureGlyphHeight - 1, 230, 180, 120));
        pen += CharWidths[c] - 4;
    }
    EXPECT_FALSE(Near(At(rgba, startX - 2, y + 8), 230, 180, 120));
    EXPECT_FALSE(Near(At(rgba, startX + TextWidth(text) + 1, y + 8), 230, 180, 120));
    EXPECT_FALSE(Near(At(rgba, startX + 1, y + FixtureGlyphTop - 1), 230, 180, 120));
    EXPECT_FALSE(Near(At(rgba, startX + 1, y + FixtureGlyphTop + FixtureGlyphHeight), 230, 180, 120));
}
} // namespace

TEST(GlContextNoWindow, SetupWithoutWindowIsAnError) {
    EXPECT_ANY_THROW(SetupOpenGL());
}

TEST(SoftwareRenderer, NamesOfSoftwareRasterizers) {
    const struct {
        const char *name;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa X11 swrast", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsSoftwareRendererName(c.name), c.software) << c.name;
}

using GlContext = GlWindowTest;

TEST_F(GlContext, RecreatedTwiceKeepsBuffersAndMakesNewWorkTextures) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const uint8_t *work = WorkBuffer.get();
        const uint8_t *alpha = AlphaWorkBuffer.get();
        ASSERT_NE(work, nullptr);
        ASSERT_NE(alpha, nullptr);
        EXPECT_NE(WorkTexture, 0u);
        EXPECT_NE(AlphaWorkTexture, 0u);
        EXPECT_NE(WorkTexture, AlphaWorkTexture);
        EXPECT_TRUE(gl.IsTexture(WorkTexture));
        EXPECT_TRUE(gl.IsTexture(AlphaWorkTexture));
        EXPECT_EQ(BoundTexture, -1);
        EXPECT_EQ(gl.GetError(), GL_NO_ERROR);

        CloseOpenGL();
        EXPECT_FALSE(GlContextExists());
        EXPECT_EQ(WorkTexture, 0u);
        SetupOpenGL();
        ASSERT_TRUE(GlContextExists());
        EXPECT_EQ(WorkBuffer.get(), work);
        EXPECT_EQ(AlphaWorkBuffer.get(), alpha);
    }
}

// Uploads in one frame go to textures that differ until the ring comes round, so no upload has to wait
// for a draw queued before it; closing the context gives the ring back.
TEST_F(GlContext, WorkUploadsTakeTheNextTextureOfTheirRing) {
    for (const bool alpha : {false, true}) {
        SCOPED_TRACE(alpha);
        std::set<uint32_t> seen;
        const uint32_t first = NextWorkTexture(alpha);
        seen.insert(first);
        for (int i = 1; i < WorkTextureRing; ++i) {
            const uint32_t name = NextWorkTexture(alpha);
            EXPECT_TRUE(gl.IsTexture(name));
            EXPECT_EQ(name, alpha ? AlphaWorkTexture : WorkTexture);
            seen.insert(name);
        }
        EXPECT_EQ(seen.size(), static_cast<size_t>(WorkTextureRing));
        EXPECT_EQ(NextWorkTexture(alpha), first);
    }
    EXPECT_EQ(gl.GetError(), GL_NO_ERROR);
    CloseOpenGL();
    EXPECT_EQ(NextWorkTexture(false), 0u);
    EXPECT_EQ(NextWorkTexture(true), 0u);
    SetupOpenGL();
    ASSERT_TRUE(GlContextExists());
    EXPECT_NE(NextWorkTexture(false), 0u);
}

TEST_F(GlContext, CloseDeletesListedTextures) {
    uint32_t page = MakeWhiteTexture();
    TextureList.Names.push_back(page);
    TextureList.Count = 1;
    CloseOpenGL();
    EXPECT_EQ(TextureList.Count, 0);
    EXPECT_TRUE(TextureList.Names.empty());
}

TEST_F(GlContext, AccelerationFollowsRendererAndOverride) {
    const char *renderer = reinterpret_cast<const char *>(gl.GetString(GL_RENDERER));
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(IsHardwareAccelerated(), !IsSoftwareRendererName(renderer)) << renderer;

    setenv(AssumeAcceleratedVariable, "1", 1);
    CloseOpenGL();
    SetupOpenGL();
    EXPECT_TRUE(IsHardwareAccelerated());
    setenv(AssumeAcceleratedVariable, "0", 1);
    CloseOpenGL();
    SetupOpenGL();
    EXPECT_FALSE(IsHardwareAccelerated());
    EXPECT_EQ(PixelFormatFlags & PixelFormatGeneric, PixelFormatGeneric);
    unsetenv(AssumeAcceleratedVariable);
}

TEST_F(GlContext, LineOfTextShowsAtItsPlace) {
    BuildFixtureFont(MakeWhiteTexture());
    SetMenuProjection();
    gl.ClearColor(0, 0, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    DrawText("AB", 100, 100, 230, 180, 120, 255);
    std::vector<uint8_t> rgba = ReadBackBufferTopLeft(800, 600);
    // 'A' is 6 pixels wide at x 100..105, 'B' 7 pixels at 103..109, both at y 104..115.
    EXPECT_TRUE(IsColour(rgba, 100, 104, 230, 180, 120));
    EXPECT_TRUE(IsColour(rgba, 109, 115, 230, 180, 120));
    EXPECT_TRUE(IsColour(rgba, 110, 110, 0, 0, 0));
    EXPECT_TRUE(IsColour(rgba, 99, 110, 0, 0, 0));
    EXPECT_TRUE(IsColour(rgba, 105, 103, 0, 0, 0));
    EXPECT_TRUE(IsColour(rgba, 105, 116, 0, 0, 0));
    EXPECT_EQ(gl.GetError(), GL_NO_ERROR);
}

TEST_F(GlContext, LoadingPanelDrawsIntoTheCurrentFrame) {
    BuildFixtureFont(MakeWhiteTexture());
    SetMenuProjection();
    gl.ClearColor(0, 0, 1, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    bool swapped = false;
    SetBeforeSwapHook([&] { swapped = true; });
    DrawLoadingText();
    SetBeforeSwapHook({});
    EXPECT_FALSE(swapped);
    std::vector<uint8_t> rgba = ReadBackBufferTopLeft(800, 600);
    EXPECT_TRUE(IsColour(rgba, 100, 100, 0, 0, 255)); // outside the panel
    EXPECT_TRUE(IsColour(rgba, 199, 400, 0, 0, 255));
    TPixel edge = At(rgba, 200, 375); // the panel's dark edge, fading inwards
    EXPECT_TRUE(edge.R < 30 && edge.G < 30 && edge.B < 30) << edge.R << ", " << edge.G << ", " << edge.B;
    EXPECT_TRUE(IsColour(rgba, 300, 420, 0, 0, 0)); // its opaque fill
    EXPECT_TRUE(IsColour(rgba, 601, 451, 0, 0, 255));
    const std::string text = MenuTexts[144];
    ASSERT_EQ(text, "Loading...");
    ExpectTextAt(rgba, text, 400 - TextWidth(text) / 2, 400);
}

TEST_F(GlContext, WaitingScreenPresentsAFrameOfItsOwn) {
    BuildFixtureFont(MakeWhiteTexture());
    gl.ClearColor(0, 0.5f, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    std::vector<uint8_t> shown;
    SetBeforeSwapHook([&] { shown = ReadBackBufferTopLeft(800, 600); });
    ShowWaitingScreen();
    SetBeforeSwapHook({});
    ASSERT_FALSE(shown.empty()) << "the waiting screen did not swap the buffers";
    // Drawn over what the back buffer held, without clearing it.
    EXPECT_TRUE(IsColour(shown, 50, 50, 0, 128, 0));
    EXPECT_TRUE(IsColour(shown, 300, 420, 0, 0, 0));
    const std::string text = MenuTexts[145];
    ExpectTextAt(shown, text, 400 - TextWidth(text) / 2, 400);
}

namespace {
// A 10 x 10 square of one colour in the top-left corner of the menu space (texturing off).
void DrawCornerMark(uint8_t r, uint8_t g, uint8_t b) {
    gl.Begin(GL_TRIANGLE_FAN);
    gl.Color4ub(r, g, b, 255);
    gl.Vertex2i(0, 0);
    gl.Vertex2i(10, 0);
    gl.Vertex2i(10, 10);
    gl.Vertex2i(0, 10);
    gl.End();
}

// F11, with the player's folder in `dir`.
void SaveScreenshotIn(const TempDir &dir) {
    const std::string savedUserPath = UserPath;
    UserPath = dir.Path();
    SaveScreenshot();
    UserPath = savedUserPath;
}

// The window captured for a transition, as the new texture holds it: 512 x 512 RGB texels. The
// texture is deleted again.
std::vector<uint8_t> CapturedTexels() {
    uint32_t texture = 0;
    CaptureWindow(0, texture);
    EXPECT_NE(texture, 0u);
    EXPECT_TRUE(gl.IsTexture(texture));
    std::vector<uint8_t> texels(512 * 512 * 3);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.GetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    gl.DeleteTextures(1, &texture);
    return texels;
}

struct TShotPixel {
    int x, y, r, g, b;
};

// A screenshot of the folder: 800 x 600, with each of the pixels as given.
void ExpectShot(const TempDir &dir, const std::string &file, std::initializer_list<TShotPixel> pixels) {
    SCOPED_TRACE(file);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(dir.File("Screenshots/") + file, bytes));
    TBmpPicture pic;
    std::string error;
    ASSERT_TRUE(ReadBmp(bytes, pic, error)) << error;
    ASSERT_EQ(pic.Width, 800);
    ASSERT_EQ(pic.Height, 600);
    for (const TShotPixel &p : pixels) {
        EXPECT_EQ(pic.R(p.x, p.y), p.r) << p.x << ", " << p.y;
        EXPECT_EQ(pic.G(p.x, p.y), p.g) << p.x << ", " << p.y;
        EXPECT_EQ(pic.B(p.x, p.y), p.b) << p.x << ", " << p.y;
    }
}
} // namespace

TEST_F(GlContext, ScreenshotFileHoldsTheFrame) {
    SetMenuProjection();
    gl.ClearColor(0, 0, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.Disable(GL_TEXTURE_2D);
    DrawCornerMark(255, 0, 0);
    std::vector<uint8_t> rgba = ReadBackBufferTopLeft(800, 600);
    EXPECT_TRUE(IsColour(rgba, 0, 0, 255, 0, 0)); // rows come out top first
    EXPECT_TRUE(IsColour(rgba, 9, 9, 255, 0, 0));
    EXPECT_TRUE(IsColour(rgba, 10, 10, 0, 0, 0));
    EXPECT_TRUE(IsColour(rgba, 799, 599, 0, 0, 0));
}

// F11 writes what is on the screen when it is pressed: the frame last shown, not one being drawn (or
// none, while a paused game draws nothing new); every press writes its own file. The frame is kept the
// same way whether it is read back (a software renderer) or copied into a texture (a GPU).
TEST_F(GlContext, EachScreenshotPressWritesTheShownFrameAtOnce) {
    SetMenuProjection();
    gl.Disable(GL_TEXTURE_2D);
    for (const bool readBack : {true, false}) {
        SCOPED_TRACE(readBack ? "read back" : "copied into a texture");
        KeepShownFramesByReadBack(readBack);
        TempDir dir;
        // A frame of one colour with a white mark in its top-left corner.
        auto fill = [](float r, float g, float b) {
            gl.ClearColor(r, g, b, 1);
            gl.Clear(GL_COLOR_BUFFER_BIT);
            DrawCornerMark(255, 255, 255);
        };
        fill(1, 0, 0);
        SwapGameWindow(); // shown: red
        fill(0, 0, 1);    // being drawn: blue
        SaveScreenshotIn(dir);
        SaveScreenshotIn(dir);
        fill(0, 1, 0);
        SwapGameWindow(); // shown: green
        SaveScreenshotIn(dir);
        const struct {
            const char *file;
            int r, g, b;
        } shots[] = {{"Screenshot 000.bmp", 255, 0, 0},
                     {"Screenshot 001.bmp", 255, 0, 0},
                     {"Screenshot 002.bmp", 0, 255, 0}};
        for (const auto &shot : shots)
            ExpectShot(dir, shot.file,
                       {{0, 0, 255, 255, 255},
                        {9, 9, 255, 255, 255},
                        {10, 10, shot.r, shot.g, shot.b},
                        {799, 599, shot.r, shot.g, shot.b},
                        {400, 300, shot.r, shot.g, shot.b}});
        EXPECT_FALSE(FileExists(dir.File("Screenshots/Screenshot 003.bmp")));
        EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    ForgetShownFrame();
    KeepShownFrames(); // the renderer's own way again
}

// The 1024 x 768 split screen: the window grows as the display switch grows it (a new context on the
// larger window). A screenshot holds the frame's top-left 800 x 600, read back or copied into a texture,
// and a capture for a transition the whole frame.
TEST_F(GlContext, TheSplitScreensShotsHoldTheFramesTopLeftCorner) {
    CloseOpenGL();
    RestoreDesktopMode(1024, 768);
    ScreenWidth = 1024;
    ScreenHeight = 768;
    SetupOpenGL();
    ASSERT_TRUE(GlContextExists());
    SetMenuProjection(1024, 768);
    gl.Disable(GL_TEXTURE_2D);
    // Red, white in the top-left corner, green at the shot's bottom-right corner, blue at the frame's.
    const auto frame = [] {
        gl.ClearColor(1, 0, 0, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        FillRect(0, 0, 10, 10, 255, 255, 255);
        FillRect(790, 590, 800, 600, 0, 255, 0);
        FillRect(1014, 758, 1024, 768, 0, 0, 255);
    };
    for (const bool readBack : {true, false}) {
        SCOPED_TRACE(readBack ? "read back" : "copied into a texture");
        KeepShownFramesByReadBack(readBack);
        TempDir dir;
        frame();
        SwapGameWindow();
        SaveScreenshotIn(dir);
        ExpectShot(dir, "Screenshot 000.bmp",
                   {{0, 0, 255, 255, 255},
                    {9, 9, 255, 255, 255},
                    {10, 10, 255, 0, 0},
                    {400, 300, 255, 0, 0},
                    {789, 589, 255, 0, 0},
                    {790, 590, 0, 255, 0},
                    {799, 599, 0, 255, 0},
                    {799, 0, 255, 0, 0},
                    {0, 599, 255, 0, 0}});
    }
    ForgetShownFrame();
    KeepShownFrames();
    // The capture samples the whole frame: its first texel the frame's pixel (1, 1), its last (1023, 767).
    frame();
    const std::vector<uint8_t> texels = CapturedTexels();
    EXPECT_EQ(texels[0], 255);
    EXPECT_EQ(texels[1], 255);
    EXPECT_EQ(texels[(511 * 512 + 511) * 3 + 0], 0);
    EXPECT_EQ(texels[(511 * 512 + 511) * 3 + 2], 255);
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlContext, CaptureMakesANewTextureOfTheFrame) {
    SetMenuProjection();
    gl.ClearColor(0, 0, 1, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    const std::vector<uint8_t> texels = CapturedTexels();
    EXPECT_EQ(texels[0], 0);
    EXPECT_EQ(texels[2], 255);
    EXPECT_EQ(texels[(511 * 512 + 511) * 3 + 2], 255);
    EXPECT_EQ(gl.GetError(), GL_NO_ERROR);
}

/*
 * Creates the OpenGL context with its work textures and fixed state, takes them down again, and
 * sets the 800 x 600 space in which the loading and waiting panels are drawn. SetupOpenGL needs
 * the context first, then makes the textures, and last drops what was remembered from the context
 * before. ReleaseOpenGL must run while the context still exists; CloseOpenGL calls it before
 * destroying the context. BoundTexture and KeptPictureGeneration are the shared marks that outdate
 * remembered textures and pictures.
 */
#include "render/gl_context.h"

#include "core/ascii_case.h"
#include "core/err_sites.h"
#include "core/game_error.h"
#include "core/settings.h"
#include "data/screenshots.h"
#include "data/texture_list.h"
#include "frontend/gamma_ramp.h"
#include "frontend/texts.h"
#include "platform/gl.h"
#include "platform/system_error.h"
#include "platform/window.h"
#include "render/draw_record.h"
#include "render/font_text.h"
#include "render/kept_picture.h"
#include "render/menu_sprites.h"

#include <cstdlib>

uint32_t PixelFormatFlags = 0;
std::unique_ptr<uint8_t[]> WorkBuffer;
uint32_t WorkTexture = 0;
std::unique_ptr<uint8_t[]> AlphaWorkBuffer;
uint32_t AlphaWorkTexture = 0;
int32_t BoundTexture = -1;
int32_t TriangleCount = 0;

namespace {
constexpr int32_t SiteSetupOpenGL = 3000;
constexpr int32_t SiteCloseOpenGL = 3001;
constexpr int32_t SiteCreateWorkTextures = 3002;
constexpr int32_t SiteDrawLoadingText = 3003;
constexpr int32_t SiteShowWaitingScreen = 3004;

// The two rings of work textures and where each stands.
struct TWorkRing {
    // A first name of 0 means that the ring has no textures; ReleaseOpenGL and NextWorkTexture
    // test for it.
    GLuint Names[WorkTextureRing] = {};
    int Next = 0;
};
TWorkRing WorkRing, AlphaWorkRing;

// Binds past BoundTexture and leaves the new texture bound, so BoundTexture has to be reset
// afterwards, as SetupOpenGL does.
void DefineWorkTexture(uint32_t &name, const uint8_t *pixels, GLenum format) {
    GLuint id = 0;
    gl.GenTextures(1, &id);
    name = id;
    gl.BindTexture(GL_TEXTURE_2D, id);
    gl.TexImage2D(GL_TEXTURE_2D, 0, 4, WorkTextureSize, WorkTextureSize, 0, format, GL_UNSIGNED_BYTE, pixels);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

// The "Loading..." / "Waiting..." panel in the 800 x 600 menu space.
void DrawStartPanel(const std::string &text) {
    DrawPanelAlpha(200, 375, 600, 450, 10, 255);
    DrawTextCentered(text, 400, 400, 230, 180, 120, 255);
}

// A non-empty environment variable wins over the driver: "0" means software, anything else
// hardware. Otherwise the renderer's name decides, which needs a current context; no name at all
// counts as hardware.
bool RendererIsSoftware() {
    if (const char *assume = std::getenv(AssumeAcceleratedVariable); assume != nullptr && *assume != '\0')
        return std::string(assume) == "0";
    const GLubyte *renderer = gl.GetString(GL_RENDERER);
    return IsSoftwareRendererName(renderer != nullptr ? reinterpret_cast<const char *>(renderer) : "");
}
} // namespace

bool IsSoftwareRendererName(const std::string &renderer) {
    const std::string lower = LowerAscii(renderer);
    for (const char *word : {"llvmpipe", "softpipe", "software rasterizer", "swrast"})
        if (lower.find(word) != std::string::npos)
            return true;
    return false;
}

void CreateRenderingContext() {
    // Asked before the context is created, since afterwards the answer would be yes in either
    // case.
    const bool fresh = !GlContextExists();
    if (!GameWindowExists())
        throw GameError("Cannot set up OpenGL: the game window does not exist");
    GlContextAttribs attribs;
    attribs.colorBits = GameConfig.ColorDepth;
    attribs.depthBits = 32;
    attribs.doubleBuffer = true;
    if (!CreateGlContext(attribs))
        throw GameError("Cannot create the OpenGL rendering context: " + WindowSystemErrorText());
    if (fresh)
        KeepShownFrames();
}

void SetupOpenGL() {
    SetErrSite(SiteSetupOpenGL);
    CreateRenderingContext();
    PixelFormatFlags = RendererIsSoftware() ? PixelFormatGeneric : 0;

    gl.Disable(GL_ALPHA_TEST);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_CULL_FACE);
    gl.Disable(GL_LIGHTING);
    gl.Enable(GL_DITHER);
    gl.Disable(GL_NORMALIZE);
    gl.Disable(GL_LINE_SMOOTH);
    gl.Disable(GL_POLYGON_SMOOTH);
    gl.Disable(GL_COLOR_MATERIAL);
    gl.Hint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

    // Has to come before the reset of BoundTexture, because defining the textures changes the
    // binding.
    CreateWorkTextures();
    // Texture names start over in a new context: a name cached from the old one must not skip a bind,
    // and a picture kept in the old one is gone.
    BoundTexture = -1;
    ++KeptPictureGeneration;
    // The video before may have kept frames in this context already.
    ForgetShownFrame();
    KeepShownFrames();

    gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Saved before ApplyGamma changes the ramp; ReleaseOpenGL restores it.
    SaveGammaRamp();
    ApplyGamma(GammaCorrection);
}

void CloseOpenGL() {
    SetErrSite(SiteCloseOpenGL);
    if (!GlContextExists())
        return;
    ReleaseOpenGL();
    DestroyGlContext();
}

// Frees what lives in the context but keeps the context. The rings are emptied as well, so a
// second call does not delete their names again.
void ReleaseOpenGL() {
    if (!GlContextExists())
        return;
    RestoreGammaRamp();
    TextureList.DeleteAllTextures();
    ++KeptPictureGeneration;
    ForgetShownFrame();
    for (TWorkRing *ring : {&WorkRing, &AlphaWorkRing}) {
        if (ring->Names[0] != 0)
            gl.DeleteTextures(WorkTextureRing, ring->Names);
        *ring = TWorkRing{};
    }
    WorkTexture = 0;
    AlphaWorkTexture = 0;
    BoundTexture = -1;
}

// The pixel buffers outlive the context and are allocated once, filled with zeros; later textures
// start with whatever the buffers then hold. The first buffer has 4 bytes a texel, the alpha one
// 1.
void CreateWorkTextures() {
    SetErrSite(SiteCreateWorkTextures);
    if (!WorkBuffer)
        WorkBuffer = std::make_unique<uint8_t[]>(WorkTextureSize * WorkTextureSize * 4);
    for (GLuint &name : WorkRing.Names)
        DefineWorkTexture(name, WorkBuffer.get(), GL_RGBA);
    if (!AlphaWorkBuffer)
        AlphaWorkBuffer = std::make_unique<uint8_t[]>(WorkTextureSize * WorkTextureSize);
    for (GLuint &name : AlphaWorkRing.Names)
        DefineWorkTexture(name, AlphaWorkBuffer.get(), GL_ALPHA);
    WorkRing.Next = AlphaWorkRing.Next = 0;
    WorkTexture = WorkRing.Names[0];
    AlphaWorkTexture = AlphaWorkRing.Names[0];
}

// Steps to the texture handed out longest ago and makes it the current one. In a ring of 3,
// starting at 0, the calls give 1, 2, 0. Without textures the current name is returned unchanged.
uint32_t NextWorkTexture(bool Alpha) {
    TWorkRing &ring = Alpha ? AlphaWorkRing : WorkRing;
    uint32_t &current = Alpha ? AlphaWorkTexture : WorkTexture;
    if (ring.Names[0] == 0)
        return current;
    ring.Next = (ring.Next + 1) % WorkTextureRing;
    current = ring.Names[ring.Next];
    return current;
}

bool IsHardwareAccelerated() {
    return (PixelFormatFlags & PixelFormatGeneric) == 0;
}

// Sets no state itself, so the menu's drawing space has to be in place already; ShowLoadingScreen
// sets it first.
void DrawLoadingText() {
    SetErrSite(SiteDrawLoadingText);
    DrawStartPanel(MenuTexts[144]);
}

void SetMenuDrawingSpace() {
    gl.Disable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_ALWAYS);
    gl.Enable(GL_ALPHA_TEST);
    gl.AlphaFunc(GL_GREATER, 0.0f);
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    // Y grows downwards from the top, and the viewport spans 800 x 600 units whatever its size in
    // pixels.
    gl.Ortho(0, 800, 600, 0, -10, 1000);
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    if (GameConfig.Dithering)
        gl.Enable(GL_DITHER);
    else
        gl.Disable(GL_DITHER);
    gl.Enable(GL_TEXTURE_2D);
    gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void ShowLoadingScreen() {
    SetErrSite(SiteDrawLoadingText);
    SetMenuDrawingSpace();
    // Makes the panel's first bind go through, whatever was bound before.
    BoundTexture = -1;
    DrawStartPanel(MenuTexts[144]);
    // The panel is finished but not swapped; ShowWaitingScreen does both.
    gl.Finish();
}

void ShowWaitingScreen() {
    SetErrSite(SiteShowWaitingScreen);
    SetMenuDrawingSpace();
    BoundTexture = -1;
    DrawStartPanel(MenuTexts[145]);
    gl.Finish();
    SwapGameWindow();
    CoverDrawRecord();
}

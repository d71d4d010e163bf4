#include "data/screenshots.h"

#include "core/err_sites.h"
#include "core/game_error.h"
#include "core/game_state.h"
#include "core/settings.h"
#include "core/window_layout.h"
#include "data/bmp_file.h"
#include "data/frame_raster.h"
#include "data/graphics_sets.h"
#include "platform/files.h"
#include "platform/gl.h"
#include "platform/window.h"
#include "render/gl_context.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

std::unique_ptr<uint8_t[]> SeeThroughMask;
uint16_t MaskFrameWidth = 0, MaskFrameHeight = 0;
TToldOnce ScreenshotFailureTold;

namespace {
constexpr int32_t SiteSaveScreenshot = 3010;
constexpr int32_t SiteCaptureWindow = 3011;
constexpr int32_t SiteMakeFrameMask = 3012;
constexpr int32_t SiteWriteScreenshotFile = 3013;

constexpr GLenum TextureBinding2D = 0x8069; // GL_TEXTURE_BINDING_2D
constexpr int ShownTextureSize = 1024;      // holds the 800 x 600 corner

// The top-left 800 x 600 pixels of the frame last shown, kept right before each swap; ShownWidth x
// ShownHeight of them are the frame's (less when the window is smaller), none before the first swap.
// A GPU copies them into a texture of its own, which costs it next to nothing and never makes the
// program wait for it. A software renderer has the frame in memory, finished before the swap: there
// the pixels are read straight into ShownRows, which costs a fraction of drawing them into a texture.
GLuint ShownTexture = 0;
std::vector<uint8_t> ShownRows; // read back: RGBA rows from the bottom of the kept block
int ShownWidth = 0, ShownHeight = 0;
bool ReadBackShown = false;

// Runs `use` with the shown-frame texture bound, then binds again what was bound before.
template <typename F> void WithShownTexture(F use) {
    GLint before = 0;
    gl.GetIntegerv(TextureBinding2D, &before);
    gl.BindTexture(GL_TEXTURE_2D, ShownTexture);
    use();
    gl.BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(before));
}

void KeepShownFrame() {
    int windowWidth = 0, windowHeight = 0;
    GetGameWindowSize(windowWidth, windowHeight);
    if (!GlContextExists() || windowWidth <= 0 || windowHeight <= 0)
        return;
    const int width = std::min(ScreenshotWidth, windowWidth),
              height = std::min(ScreenshotHeight, windowHeight);
    gl.ReadBuffer(GL_BACK);
    if (ReadBackShown) {
        ShownRows.resize(static_cast<size_t>(width) * height * 4);
        gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
        gl.ReadPixels(0, windowHeight - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, ShownRows.data());
    } else {
        const bool fresh = ShownTexture == 0;
        if (fresh)
            gl.GenTextures(1, &ShownTexture);
        WithShownTexture([&] {
            if (fresh)
                gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, ShownTextureSize, ShownTextureSize, 0, GL_RGBA,
                              GL_UNSIGNED_BYTE, nullptr);
            gl.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, windowHeight - height, width, height);
        });
    }
    ShownWidth = width;
    ShownHeight = height;
}

// The frame last shown as RGBA rows from the top, 800 x 600; before any frame was shown, the back
// buffer as it is.
std::vector<uint8_t> ShownFramePixels() {
    if (ShownWidth <= 0 || ShownHeight <= 0 || !GlContextExists())
        return ReadBackBufferTopLeft(ScreenshotWidth, ScreenshotHeight);
    const uint8_t *rows = ShownRows.data();
    size_t rowBytes = static_cast<size_t>(ShownWidth) * 4;
    std::vector<uint8_t> texels;
    if (!ReadBackShown) {
        texels.resize(static_cast<size_t>(ShownTextureSize) * ShownTextureSize * 4);
        WithShownTexture([&] {
            gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
            gl.GetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        });
        rows = texels.data();
        rowBytes = static_cast<size_t>(ShownTextureSize) * 4;
    }
    // Both hold their rows upwards from the window's row ShownHeight - 1 from the top.
    std::vector<uint8_t> rgba(static_cast<size_t>(ScreenshotWidth) * ScreenshotHeight * 4, 0);
    for (int y = 0; y < ShownHeight; ++y) {
        const uint8_t *src = rows + static_cast<size_t>(ShownHeight - 1 - y) * rowBytes;
        std::copy(src, src + static_cast<size_t>(ShownWidth) * 4,
                  rgba.data() + static_cast<size_t>(y) * ScreenshotWidth * 4);
    }
    return rgba;
}

std::string WriteScreenshotPixels(const std::string &folder, const std::vector<uint8_t> &rgba) {
    SetErrSite(SiteWriteScreenshotFile);
    std::vector<uint8_t> bmp =
        EncodeBmp(ScreenshotWidth, ScreenshotHeight, GameConfig.ColorDepth == 16 ? 16 : 32, rgba.data());
    if (!DirExists(folder) && !MakeDirs(folder))
        throw GameError("Cannot create the screenshot folder " + folder + " (" + std::strerror(errno) + ")");
    // Under the first number free when the shot is put in place: a shot another copy of the game took
    // meanwhile is kept.
    std::string path, why;
    if (!WriteNewFileAtomic(
            folder, [&](int n) { return folder + ScreenshotFileName(n); }, bmp.data(), bmp.size(), path,
            &why))
        throw GameError("Cannot write the screenshot " + path + " (" + why + ")");
    return path;
}
} // namespace

void KeepShownFrames() {
    // A new context: a name kept from an earlier one means nothing here.
    ShownTexture = 0;
    ShownRows.clear();
    ShownWidth = ShownHeight = 0;
    const GLubyte *renderer = gl.GetString != nullptr ? gl.GetString(GL_RENDERER) : nullptr;
    ReadBackShown = renderer != nullptr && IsSoftwareRendererName(reinterpret_cast<const char *>(renderer));
    SetBeforeSwapHook(KeepShownFrame);
}

void KeepShownFramesByReadBack(bool ReadBack) {
    ForgetShownFrame();
    ReadBackShown = ReadBack;
}

void ForgetShownFrame() {
    if (ShownTexture != 0 && GlContextExists())
        gl.DeleteTextures(1, &ShownTexture);
    ShownTexture = 0;
    ShownRows.clear();
    ShownRows.shrink_to_fit();
    ShownWidth = ShownHeight = 0;
}

std::string ScreenshotFileName(int n) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", n);
    return std::string("Screenshot ") + digits + ".bmp";
}

std::string NextScreenshotPath(const std::string &folder) {
    for (int n = 0;; ++n) {
        std::string path = folder + ScreenshotFileName(n);
        // A folder or a pipe of the name would fail every shot on it, and a link would be replaced.
        if (!NameTaken(path))
            return path;
    }
}

std::string ScreenshotFolder() {
    std::string dir = NativePath(UserFolder());
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return dir + "Screenshots/";
}

std::vector<uint8_t> ReadBackBufferTopLeft(int width, int height, uint32_t readBuffer) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 0);
    int windowWidth = 0, windowHeight = 0;
    GetGameWindowSize(windowWidth, windowHeight);
    if (!GlContextExists() || windowWidth <= 0 || windowHeight <= 0)
        return rgba;
    // GL counts rows from the bottom: the top-left block starts windowHeight - height rows up.
    const int readWidth = width < windowWidth ? width : windowWidth;
    const int readHeight = height < windowHeight ? height : windowHeight;
    std::vector<uint8_t> rows(static_cast<size_t>(readWidth) * readHeight * 4);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.ReadBuffer(readBuffer);
    gl.ReadPixels(0, windowHeight - readHeight, readWidth, readHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                  rows.data());
    for (int y = 0; y < readHeight; ++y) {
        const uint8_t *src = rows.data() + static_cast<size_t>(readHeight - 1 - y) * readWidth * 4;
        uint8_t *dst = rgba.data() + static_cast<size_t>(y) * width * 4;
        std::copy(src, src + static_cast<size_t>(readWidth) * 4, dst);
    }
    return rgba;
}

std::vector<uint8_t> ResampleCapture(const std::vector<uint8_t> &rgba, int width, int height) {
    std::vector<uint8_t> rgb(static_cast<size_t>(CaptureTextureSize) * CaptureTextureSize * 3, 0);
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4)
        return rgb;
    for (int j = 0; j < CaptureTextureSize; ++j) {
        const int row = (j + 1) * (height - 1) / CaptureTextureSize;
        for (int i = 0; i < CaptureTextureSize; ++i) {
            const int col = (i + 1) * (width - 1) / CaptureTextureSize;
            const uint8_t *src = rgba.data() + (static_cast<size_t>(row) * width + col) * 4;
            uint8_t *dst = rgb.data() + (static_cast<size_t>(j) * CaptureTextureSize + i) * 3;
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
        }
    }
    return rgb;
}

void SaveScreenshot() {
    SetErrSite(SiteSaveScreenshot);
    // A full disk or a read-only folder must not cost the player the game: the failure goes to the
    // error trail and the terminal.
    // F11 pressed again on a full disk fails the same way: that is said once, until a shot is written.
    try {
        WriteScreenshotPixels(ScreenshotFolder(), ShownFramePixels());
        ScreenshotFailureTold.Clear();
    } catch (const GameError &e) {
        if (ScreenshotFailureTold.First(e.what()))
            std::fprintf(stderr, "%s\n", e.what());
        ReportError(e.what());
    }
}

std::string WriteScreenshotFile(const std::string &folder) {
    return WriteScreenshotPixels(folder, ReadBackBufferTopLeft(ScreenshotWidth, ScreenshotHeight));
}

void CaptureWindow(int32_t /*Unused*/, uint32_t &Texture) {
    SetErrSite(SiteCaptureWindow);
    // The window as shown: the copy kept at the last swap holds an 800 x 600 window whole; a larger one is
    // read from the back buffer, which still holds the frame shown last.
    if (ScreenWidth <= ScreenshotWidth && ScreenHeight <= ScreenshotHeight) {
        const std::vector<uint8_t> shown = ShownFramePixels();
        std::vector<uint8_t> window(static_cast<size_t>(std::max<int>(ScreenWidth, 0)) *
                                    std::max<int>(ScreenHeight, 0) * 4);
        for (int y = 0; y < ScreenHeight; ++y)
            std::copy_n(shown.data() + static_cast<size_t>(y) * ScreenshotWidth * 4,
                        static_cast<size_t>(ScreenWidth) * 4,
                        window.data() + static_cast<size_t>(y) * ScreenWidth * 4);
        Texture = UploadCaptureTexture(ResampleCapture(window, ScreenWidth, ScreenHeight));
        return;
    }
    Texture = UploadCaptureTexture(
        ResampleCapture(ReadBackBufferTopLeft(ScreenWidth, ScreenHeight), ScreenWidth, ScreenHeight));
}

uint32_t UploadCaptureTexture(const std::vector<uint8_t> &rgb) {
    int side = CaptureTextureSize;
    while (side > 1 && rgb.size() < static_cast<size_t>(side) * side * 3)
        side /= 2;
    GLuint name = 0;
    gl.GenTextures(1, &name);
    gl.BindTexture(GL_TEXTURE_2D, name);
    gl.TexImage2D(GL_TEXTURE_2D, 0, 3, side, side, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // The capture is bound now; a sprite that cached another name must bind its own again.
    BoundTexture = static_cast<int32_t>(name);
    return name;
}

void MakeFrameMask(int16_t Set, int16_t Frame) {
    SetErrSite(SiteMakeFrameMask);
    const TFrameRec *frame = GetFrame(Set, Frame);
    if (frame == nullptr)
        throw GameError("The see-through mask frame " + std::to_string(Set) + "/" + std::to_string(Frame) +
                        " does not exist");
    std::vector<uint8_t> pixels(static_cast<size_t>(SeeThroughMaskSize) * SeeThroughMaskSize * 4, 0);
    // Clipped to the 128 x 128 buffer: a larger mask frame is cut, never written past the buffer.
    RasterizeTrueColour(*frame, 0, 0, SeeThroughMaskSize, SeeThroughMaskSize, pixels.data(), 100, 1.0f, 1.0f);
    MaskFrameWidth = SeeThroughMaskSize;
    MaskFrameHeight = SeeThroughMaskSize;
    if (!SeeThroughMask)
        SeeThroughMask = std::make_unique<uint8_t[]>(SeeThroughMaskSize * SeeThroughMaskSize);
    for (int i = 0; i < SeeThroughMaskSize * SeeThroughMaskSize; ++i)
        SeeThroughMask[i] = static_cast<uint8_t>(255 - ((171 * pixels[4 * i]) >> 8));
}

// Screen pixels turned into other pixels outside the normal drawing: numbered screenshot files, the
// window captured into a texture for the screen transitions, and the see-through mask.
#pragma once

#include "core/told_once.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr int ScreenshotWidth = 800;
constexpr int ScreenshotHeight = 600;
constexpr int CaptureTextureSize = 512;
constexpr int SeeThroughMaskSize = 128;

// 128 x 128 bytes, row by row: 255 leaves the map as it is, lower values let more of a hero show.
extern std::unique_ptr<uint8_t[]> SeeThroughMask;
extern uint16_t MaskFrameWidth, MaskFrameHeight;
// Writes the next screenshot file at once with what is on the screen: the frame last shown (also
// while a paused game shows one frame for long), so every press gives its own file. A shot that cannot
// be written is told on the terminal with the reason; the same failure again is not told again until
// a shot is written.
void SaveScreenshot();
extern TToldOnce ScreenshotFailureTold;
// Keeps a copy of every frame as it is shown (made right before each swap: by the GPU into a texture,
// or read back into memory on a software renderer), for the screenshots. Set up with each OpenGL
// context; ForgetShownFrame drops the copy with its context.
void KeepShownFrames();
void ForgetShownFrame();
// Chooses the way the copy is made from now on (the context's renderer chooses it at set-up), dropping
// the copy held.
void KeepShownFramesByReadBack(bool ReadBack);
// Captures the window as shown (the frame last shown; before any was, the back buffer) into a new 512 x 512
// RGB texture. The caller owns the texture; it is not entered in the texture list.
void CaptureWindow(int32_t Unused, uint32_t &Texture);
// A new square RGB texture of the capture's kind (repeat wrapping, linear filters, modulate) from rows of
// 3-byte pixels: 512 x 512, or the largest square the bytes fill. Returns its name.
uint32_t UploadCaptureTexture(const std::vector<uint8_t> &rgb);
// Builds SeeThroughMask from a frame (the start-up uses set 25, frame 0). Throws GameError when the
// frame does not exist.
void MakeFrameMask(int16_t Set, int16_t Frame);

// "Screenshot " + the number with at least three digits + ".bmp".
std::string ScreenshotFileName(int n);
// The first screenshot name in the folder (which ends in '/') that nothing there has.
std::string NextScreenshotPath(const std::string &folder);
// The "Screenshots" folder beside the program, ending in '/'.
std::string ScreenshotFolder();
// Reads the top-left 800 x 600 pixels of the back buffer now and writes them as the next numbered
// bitmap in the folder (created when missing). Returns the file's path; throws GameError on failure.
std::string WriteScreenshotFile(const std::string &folder);

// Reads the top-left width x height pixels of a buffer of the window (the back buffer unless another is
// named) as RGBA rows from the top; pixels outside the window stay black.
std::vector<uint8_t> ReadBackBufferTopLeft(int width, int height, uint32_t readBuffer = 0x0405);
// Nearest-pixel resampling of an RGBA picture to 512 x 512 RGB, as the capture texture holds it.
std::vector<uint8_t> ResampleCapture(const std::vector<uint8_t> &rgba, int width, int height);

// The OpenGL context of the game window, its fixed state and the work textures.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// Bit 0x40 of PixelFormatFlags: the context draws in software.
constexpr uint32_t PixelFormatGeneric = 0x40;
constexpr int WorkTextureSize = 128;

// The flags of the chosen pixel format: PixelFormatGeneric when the renderer is a software one.
extern uint32_t PixelFormatFlags;
// 128 x 128 RGBA pixels (rows of 512 bytes from the top), kept for the whole run.
extern std::unique_ptr<uint8_t[]> WorkBuffer;
extern uint32_t WorkTexture;
// 128 x 128 alpha bytes, kept for the whole run.
extern std::unique_ptr<uint8_t[]> AlphaWorkBuffer;
extern uint32_t AlphaWorkTexture;
// Each picture decoded into a work buffer is uploaded to the next texture of a ring, so that no upload
// overwrites a texture that a draw earlier in the frame reads: a renderer that queues its draws (as a
// software rasterizer does) would otherwise have to finish the whole frame so far before each upload.
constexpr int WorkTextureRing = 48;
// Moves WorkTexture (or AlphaWorkTexture) on to the next texture of its ring and gives it.
uint32_t NextWorkTexture(bool Alpha);
// The texture bound last by the sprite primitives; -1 makes the next primitive bind its own.
extern int32_t BoundTexture;
// Triangles drawn in the frame, for the statistics display (a quad adds 2).
extern int32_t TriangleCount;

// Creates the context on the game window (or takes the one that exists), sets the fixed state, the work
// textures and the gamma. Throws GameError (with the system's message) when no context can be had.
void SetupOpenGL();
// Restores the desktop gamma, deletes every listed texture and destroys the context.
void CloseOpenGL();
// What CloseOpenGL does but keep the context: the videos play in the game's window, so the context
// stays alive around them and only the game's textures and gamma give way.
void ReleaseOpenGL();
// Only the context, made current, without the game's state: enough for a video's pictures. Throws
// GameError like SetupOpenGL.
void CreateRenderingContext();
void CreateWorkTextures();
bool IsHardwareAccelerated();

// True for the renderer strings of software rasterizers (llvmpipe, softpipe, swrast...).
bool IsSoftwareRendererName(const std::string &renderer);
// Set DUSKVORTH_ASSUME_ACCELERATED=1 to treat any renderer as hardware (automated runs, so the
// "no acceleration" question never blocks); 0 to treat any as software.
constexpr const char *AssumeAcceleratedVariable = "DUSKVORTH_ASSUME_ACCELERATED";

// The menus' 800 x 600 drawing space with y downwards: depth test off, alpha test, blending, texturing.
void SetMenuDrawingSpace();

// The two small screens shown while a game starts.
void DrawLoadingText();
// The "Loading..." panel over whatever the frame shows, drawn at once (a host whose clients load the map).
void ShowLoadingScreen();
void ShowWaitingScreen();

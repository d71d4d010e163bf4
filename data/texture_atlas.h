// Texture atlases: ".fct" layouts of pages on which named frames of loaded graphics sets are placed.
// Each page is rasterized, uploaded as one GL texture and recorded in TextureList; every listed frame
// is bound to its page (texture, page size, position and texture coordinates of the frame and its
// mesh). The loading itself is ttexturelist::LoadTextures (data/texture_list.h).
//
// The menu atlases are also kept in memory (the menu texture cache), so their textures can be made
// again without any file after the GL context was re-created or their textures were deleted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/atlas_format.h"
#include "data/binio.h"
#include "data/page_buffer.h"

// One cached menu page.
struct TMenuTexturePage {
    uint32_t Texture = 0;    // the page's current GL name
    uint32_t NewTexture = 0; // the name being created
    int16_t Width = 0;
    int16_t Height = 0;
    TPageBuffer Pixels;      // the page buffer as uploaded
    uint32_t Format = 0;     // GL_ALPHA, GL_RGBA or GL_RGB
    uint32_t Components = 0; // the internal format passed at upload: 4 or 3
};

// Which frame was bound to which cached page.
struct TMenuTextureFrame {
    int16_t Set = 0;
    int16_t Frame = 0;
    int16_t Page = 0;
};

// While set, LoadTextures keeps every page it uploads.
extern uint8_t MenuTexturesCaching;
// The cache grows as needed: a slot is never reused, so a binding never names another page's pixels.
extern std::vector<TMenuTexturePage> MenuTexturePages;
extern int16_t MenuTexturePageCount;
extern std::vector<TMenuTextureFrame> MenuTextureFrames;
extern int16_t MenuTextureFrameCount;

// Parses a layout image. Pages read whole before any damage are kept; returns false on damage.
bool ReadAtlasLayout(BinReader &r, TAtlasLayout &layout);
// Frames of these graphics files keep their colours whatever the atlas asks (by file name, any case).
bool IsColourKeepingSet(const std::string &fileName);
// The fog frames, rasterized without alpha; `rock` is set for the rock fog (brightness 2.0).
bool IsFogFrame(const std::string &frameName, bool &rock);
// Empties the menu texture cache (tests share nothing else between runs of a process).
void ClearMenuTextureCache();

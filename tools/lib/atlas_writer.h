// Writing texture-atlas layouts (".fct") and packing frames onto their pages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/atlas_format.h"

// The file image of a layout. Names longer than their fields are cut (string[32], string[34]).
std::vector<uint8_t> WriteAtlasFile(const TAtlasLayout &layout);

// One frame to place: which frame, and the size of its box (Right - Left + 1, Bottom - Top + 1).
struct TAtlasItem {
    std::string FileName;  // graphics file with extension
    std::string FrameName; // stored frame name
    int32_t Width = 0;
    int32_t Height = 0;
};

struct TAtlasPackOptions {
    uint32_t MaxPageSide = 1024; // a power of two
    uint32_t Kind = atlasfmt::PageKindColour;
    uint32_t Scale = 100;
    bool Border = true; // a one-pixel ring around every frame, part of its rectangle
};

// Packs the items onto as few pages as the size allows, each page a power of two on both sides (at
// least 4, so rows are a multiple of four pixels) and as small as holds its items. Items are placed
// tallest first in shelves; each page lists its items in their input order, so an item given last
// (a fog frame) stays last on its page. Throws std::invalid_argument when an item cannot fit a page.
TAtlasLayout PackAtlas(const std::vector<TAtlasItem> &items, const TAtlasPackOptions &options);

// The size a frame of w x h pixels takes on a page at `scale` percent, ring included.
int32_t PlacedExtent(int32_t size, uint32_t scale, bool border);

// Shared by the fuzz targets of the graphics files: what the game does with a loaded frame, done to
// every frame a file gave, then the slots and palettes emptied for the next input.
#pragma once

#include <cstdint>
#include <vector>

#include "data/frame_raster.h"
#include "data/graphics_files.h"
#include "data/graphics_sets.h"
#include "data/pixel_streams.h"
#include "tests/fuzz/fuzz_support.h"

// The set and first slot the targets load into: near the end, so that long files run out of slots.
constexpr int32_t FuzzSet = 30;
constexpr int32_t FuzzFirst = FrameSlotCount - 12;

inline void ExerciseLoadedFrames() {
    static std::vector<uint8_t> page(32 * 32 * 4);
    for (int32_t slot = FuzzFirst; slot < FrameSlotCount; ++slot) {
        TFrameRec *f = GetFrame(FuzzSet, slot);
        if (f == nullptr)
            continue;
        // Every span a walk hands out lies inside the stream; reading it all lets the sanitizer check.
        uint32_t sum = 0;
        const bool whole = WalkPixelStream(*f, [&](const TPixelSpan &span) {
            for (size_t i = 0; i < span.BodySize; ++i)
                sum += span.Body[i];
        });
        FUZZ_CHECK(whole); // the loader validated the stream
        (void)sum;
        if (f->IsTrueColour || (!f->IsPaletted && !f->IsShadow)) {
            for (int32_t scale : {100, 50, 300}) {
                RasterizeFrameRGBA(*f, -3, 2, 32, 32, page.data(), scale, 0.8f, 1.3f);
                RasterizeFrame(*f, 5, -4, 32, 32, page.data(), scale, 2.0f);
            }
        }
        ScaleShadowSet(f, 0.8f);
        ScaleShadowSet(f, 0.0f);
    }
}

inline void ClearLoadedFrames() {
    for (int32_t slot = 0; slot < FrameSlotCount; ++slot)
        FrameTable[FuzzSet][slot].reset();
    GraphicsSets[FuzzSet] = TGraphicsSet{};
    Palettes.clear();
    PaletteCount = 0;
}

/*
 * Turns a true-colour frame of a graphics set into RGBA pixels and copies them into a slot of a
 * menu texture page. LoadHeroPortrait picks the source frame from the hero number,
 * UploadFrameToSlot works out how much room the page leaves past the slot's corner, and
 * FramePixelsRgba decodes the frame's spans within that room. The pixels are sent only when
 * CanDraw allows it; the source frame's texture coordinates are rewritten either way.
 */
#include "frontend/hero_portrait.h"

#include <algorithm>

#include "data/graphics_sets.h"
#include "data/pixel_streams.h"
#include "platform/gl.h"
#include "render/draw_record.h"
#include "render/gl_context.h"

std::vector<uint8_t> FramePixelsRgba(int16_t Set, int16_t Frame, int &Width, int &Height, int MaxWidth,
                                     int MaxHeight) {
    Width = Height = 0;
    const TFrameRec *f = GetFrame(Set, Frame);
    if (f == nullptr || f->Right < f->Left || f->Bottom < f->Top)
        return {};
    // A box 5 pixels wide gives (5 + 3) / 4 * 4 = 8. Negative room counts as 0, so the buffer size
    // below cannot wrap round to a huge number.
    Width = std::min((f->Right - f->Left + 1 + 3) / 4 * 4, std::max(MaxWidth, 0));
    Height = std::min(f->Bottom - f->Top + 1, std::max(MaxHeight, 0));
    std::vector<uint8_t> rgba(static_cast<size_t>(Width) * Height * 4, 0);
    // Another encoding gives a fully transparent picture of the right size, not an empty one, so a
    // caller still uploads it.
    if (FrameEncoding(*f) != TPixelEncoding::TrueColour)
        return rgba;
    // The walk checks every span against the frame's box; the picture may still be clipped smaller.
    WalkPixelStream(*f, [&](const TPixelSpan &s) {
        const int y = s.Y - f->Top;
        if (y < 0 || y >= Height)
            return;
        for (int k = 0; k < s.Count; ++k) {
            const int x = s.X - f->Left + k;
            if (x < 0 || x >= Width)
                continue;
            const uint8_t *src = s.Body + static_cast<size_t>(k) * 4; // blue, green, red, alpha
            uint8_t *dst = rgba.data() + (static_cast<size_t>(y) * Width + x) * 4;
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
            dst[3] = src[3];
        }
    });
    return rgba;
}

void UploadFrameToSlot(int16_t Source, int16_t Slot) {
    TFrameRec *source = GetFrame(SetMenuHeroes, Source);
    const TFrameRec *slot = GetFrame(SetMenu, Slot);
    if (source == nullptr || slot == nullptr)
        return;
    const int pageW = slot->PageWidth > 0 ? slot->PageWidth : 256;
    const int pageH = slot->PageHeight > 0 ? slot->PageHeight : 512;
    int w = 0, h = 0;
    const std::vector<uint8_t> rgba =
        FramePixelsRgba(SetMenuHeroes, Source, w, h, pageW - slot->AtlasX, pageH - slot->AtlasY);
    if (w > 0 && h > 0 && CanDraw()) {
        gl.BindTexture(GL_TEXTURE_2D, slot->Texture);
        BoundTexture = static_cast<int32_t>(slot->Texture);
        gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
        gl.TexSubImage2D(GL_TEXTURE_2D, 0, slot->AtlasX, slot->AtlasY, w, h, GL_RGBA, GL_UNSIGNED_BYTE,
                         rgba.data());
    }
    // At AtlasX 64 on a page 256 wide, U0 is 0.25. The far edges use the source's own Width and
    // Height, not the padded or clipped w and h.
    source->U0 = static_cast<float>(slot->AtlasX) / pageW;
    source->V0 = static_cast<float>(slot->AtlasY) / pageH;
    source->U1 = static_cast<float>(slot->AtlasX + source->Width) / pageW;
    source->V1 = static_cast<float>(slot->AtlasY + source->Height) / pageH;
}

void LoadHeroPortrait(int16_t Hero, uint8_t, int16_t Slot) {
    // Heroes count from 1 and frames from 0: hero 1 takes frame 0, hero 7 frame 6, and hero 9 is
    // clamped to 7.
    UploadFrameToSlot(static_cast<int16_t>(std::clamp<int>(Hero, 1, 7) - 1), Slot);
}

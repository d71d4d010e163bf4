/*
 * Remembers for each frame record whether its placed frame is opaque and where its ink lies. Notes
 * are keyed by the record's address, so lookups also compare the stored placing with the current
 * one. A frame whose placing has changed counts as unnoted until NoteFrameOpacity runs again.
 */
#include "data/atlas_opacity.h"

#include <unordered_map>

#include "data/graphics_sets.h"

namespace {

// The placing a note was made for: a frame placed again (or a record reused) is noted again.
struct TNote {
    uint32_t Texture = 0;
    float U0 = 0, V0 = 0, U1 = 0, V1 = 0;
    uint16_t PageWidth = 0, PageHeight = 0;
    bool Opaque = false;
    TInkBands Ink;
};

std::unordered_map<const TFrameRec *, TNote> Notes;

bool SamePlace(const TNote &n, const TFrameRec &f) {
    return n.U0 == f.U0 && n.V0 == f.V0 && n.U1 == f.U1 && n.V1 == f.V1 && n.PageWidth == f.PageWidth &&
           n.PageHeight == f.PageHeight;
}

} // namespace

void NoteFrameOpacity(const TFrameRec &Frame, bool Opaque, const TInkBands &Ink) {
    TNote &n = Notes[&Frame];
    n.Texture = Frame.Texture;
    n.U0 = Frame.U0, n.V0 = Frame.V0, n.U1 = Frame.U1, n.V1 = Frame.V1;
    n.PageWidth = Frame.PageWidth;
    n.PageHeight = Frame.PageHeight;
    n.Opaque = Opaque;
    n.Ink = Ink;
}

bool FrameOpaqueInAtlas(const TFrameRec &Frame) {
    const auto it = Notes.find(&Frame);
    return it != Notes.end() && it->second.Opaque && Frame.InAtlas != 0 && SamePlace(it->second, Frame);
}

namespace {

// Page sizes of zero are refused because Widened divides by them.
const TNote *PlacedNote(const TFrameRec &Frame) {
    const auto it = Notes.find(&Frame);
    if (it == Notes.end() || Frame.InAtlas == 0 || !SamePlace(it->second, Frame) || Frame.PageWidth == 0 ||
        Frame.PageHeight == 0)
        return nullptr;
    return &it->second;
}

// Grows the box by one texel on each side: X0 10 and X1 20 on a page 100 wide become 0.09 and
// 0.21.
TTextureBox Widened(const TTexelBox &ink, const TFrameRec &Frame) {
    const float w = Frame.PageWidth, h = Frame.PageHeight;
    return {static_cast<float>(ink.X0 - 1) / w, static_cast<float>(ink.Y0 - 1) / h,
            static_cast<float>(ink.X1 + 1) / w, static_cast<float>(ink.Y1 + 1) / h};
}

} // namespace

// True with Count 0 means a valid note whose bands are all empty; false means no valid note. Boxes
// from Count on are left untouched.
bool FrameInkBandsInAtlas(const TFrameRec &Frame, TTextureBox (&Boxes)[InkBandCount], int &Count) {
    const TNote *n = PlacedNote(Frame);
    Count = 0;
    if (n == nullptr)
        return false;
    for (const TTexelBox &band : n->Ink.Bands)
        if (!band.Empty())
            Boxes[Count++] = Widened(band, Frame);
    return true;
}

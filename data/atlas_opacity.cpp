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
};

std::unordered_map<const TFrameRec *, TNote> Notes;

bool SamePlace(const TNote &n, const TFrameRec &f) {
    return n.U0 == f.U0 && n.V0 == f.V0 && n.U1 == f.U1 && n.V1 == f.V1 && n.PageWidth == f.PageWidth &&
           n.PageHeight == f.PageHeight;
}

} // namespace

void NoteFrameOpacity(const TFrameRec &Frame, bool Opaque) {
    TNote &n = Notes[&Frame];
    n.Texture = Frame.Texture;
    n.U0 = Frame.U0, n.V0 = Frame.V0, n.U1 = Frame.U1, n.V1 = Frame.V1;
    n.PageWidth = Frame.PageWidth;
    n.PageHeight = Frame.PageHeight;
    n.Opaque = Opaque;
}

bool FrameOpaqueInAtlas(const TFrameRec &Frame) {
    const auto it = Notes.find(&Frame);
    return it != Notes.end() && it->second.Opaque && Frame.InAtlas != 0 && SamePlace(it->second, Frame);
}

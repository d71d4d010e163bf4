// Ground drawn without blending where blending changes nothing. A frame whose every pixel is fully
// opaque, drawn with a vertex alpha of 255 at every corner, covers what lies under it whether blending is
// on or off; off, a software rasterizer neither reads the pixels under it nor mixes them. While a
// TOpaqueDraws scope is open, the map primitives switch blending off for such fans and on again for any
// other, and a drawing that must come before the first blended fan (the rock world's clouds, which the
// solid ground then hides) can wait for it.
#pragma once

#include <cstdint>

struct TFrameRec;
struct TSpriteVertex;

// True when every texel the frame's quads can sample in its atlas page has alpha 255.
bool FrameIsSolid(const TFrameRec &Frame);

class TOpaqueDraws {
public:
    // Nothing changes unless On. Waiting, when given, is drawn just before the first fan that blends,
    // with blending on, or at Finish at the latest (the scope's end only sets blending on again).
    TOpaqueDraws(bool On, void (*Waiting)() = nullptr);
    ~TOpaqueDraws();
    TOpaqueDraws(const TOpaqueDraws &) = delete;
    TOpaqueDraws &operator=(const TOpaqueDraws &) = delete;
    // Draws what waits (if it still does) with blending on.
    void DrawWaiting();
    // Draws what waits and leaves blending on; the scope then changes nothing more.
    void Finish();
    bool Waits() const;
};

// Used by the primitives: the frame whose texture was bound last, and the gate every fan passes.
void NoteBoundFrame(const TFrameRec &Frame);
void BeforeFan(const TSpriteVertex *Vertices, int Count);

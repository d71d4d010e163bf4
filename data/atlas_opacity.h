// Which frames lie fully opaque in their atlas page: every texel of the frame's box, and the ring of
// texels around it that linear filtering reaches, has alpha 255. The atlas builder notes it for each
// frame it places, from the page's pixels; a drawing may then leave blending off for such a frame.
#pragma once

struct TFrameRec;

void NoteFrameOpacity(const TFrameRec &Frame, bool Opaque);
// False for a frame never noted, or noted before it was placed anew.
bool FrameOpaqueInAtlas(const TFrameRec &Frame);

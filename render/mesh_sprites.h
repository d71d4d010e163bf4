// Large map frames drawn as their mesh of sub-quads, with a colour and alpha of their own at every
// corner: lit by the lights, by the light grid, by the floor shade; cut at a line, clipped or cropped
// to a rectangle, see-through where they cover a hero; and the ground tiles raised by the floor
// heights. The shared rules (frame, box, mirror, cull, bind) are those of the single-quad sprites.
// A frame whose mesh cannot be lit (no sub-quads, or no placed frame) falls back to one white quad.
#pragma once

#include <cstdint>

#include "core/window_layout.h"
#include "data/graphics_sets.h"
#include "data/map_types.h"

// A terrain frame drawn as its lit mesh (UseMesh false: one white quad). Mirrored, the mesh is reflected
// inside the frame's box and never turns see-through.
void DrawSpriteLit(const TFrameRec *Frame, int32_t X, int32_t Y, bool Mirror, const TPlacedFrame *Entry,
                   bool UseMesh);
// A container's mesh at natural size, placed and culled by its box at Scale, marked for the viewer.
void DrawContainerMeshLit(const TFrameRec *Frame, int32_t X, int32_t Y, bool Mirror,
                          const TPlacedFrame *Entry, int16_t Scale, int16_t MarkedPlayer, int16_t Viewer);
// Objects drawn from the placed frame's own mesh (which follows the ground under it).
void DrawContainerObjectMesh(int16_t Set, int16_t FrameIndex, int32_t X, int32_t Y, const TPlacedFrame *Entry,
                             int16_t MarkedPlayer, int16_t Viewer);
void DrawObjectMeshLit(int16_t Set, int16_t FrameIndex, int32_t X, int32_t Y, const TPlacedFrame *Entry);
// The parts of an object above and below the line Cut (frame units relative to the anchor); a corner on
// the line is moved by neither.
void DrawObjectMeshUpper(int16_t Set, int16_t FrameIndex, int32_t X, int32_t Y, int32_t Cut,
                         const TPlacedFrame *Entry);
void DrawObjectMeshLower(int16_t Set, int16_t FrameIndex, int32_t X, int32_t Y, int32_t Cut,
                         const TPlacedFrame *Entry);
// Scaled meshes, brightened through the light ramp. Frames of layer 1 are opaque; with the floor-alpha
// option the corners of a layer-2 frame take the floor alpha of their grid vertex.
void DrawMeshScaledLit(const TFrameRec *Frame, int32_t X, int32_t Y, bool Mirror, const TPlacedFrame *Entry,
                       bool UseMesh, int32_t Scale, bool FloorAlphaOption);
void DrawContainerMeshScaled(const TFrameRec *Frame, int32_t X, int32_t Y, bool Mirror,
                             const TPlacedFrame *Entry, bool UseMesh, int32_t Scale, bool FloorAlphaOption,
                             int16_t MarkedPlayer, int16_t Viewer);
// The mesh at (X + OffsetX, Y + OffsetY) squeezed into the clip rectangle (view coordinates), its texture
// cut in proportion. No culling.
void DrawMeshClippedLit(const TFrameRec *Frame, int16_t X, int16_t Y, int16_t OffsetX, int16_t OffsetY,
                        int16_t ClipLeft, int16_t ClipTop, int16_t ClipRight, int16_t ClipBottom,
                        const TPlacedFrame *Entry);
// The mesh drawn at (X, Y), (OffsetX, OffsetY) away from the placed frame's own position, cropped to
// Crop (frame units relative to the anchor); the record ViewRect itself means no crop. The frame's own
// mesh is never changed.
void DrawMeshLitCropped(const TFrameRec *Frame, int32_t X, int32_t Y, int32_t OffsetX, int32_t OffsetY,
                        const TPlacedFrame *Entry, bool UseMesh, const TRect32 &Crop);
// Grey from the floor shade under every corner, each corner raised by the floor height under it.
void DrawMeshShaded(const TFrameRec *Frame, int32_t X, int32_t Y);
// Ground tiles (frames of layer 1 or 2; layer 0 draws nothing).
void DrawGroundMeshLit(const TFrameRec *Frame, int32_t X, int32_t Y, const TPlacedFrame *Entry,
                       bool UseFloorAlpha);
// Coloured by the light grid and raised by the heights of each corner's grid vertex; Rotate starts every
// fan at corner 1, splitting the sub-quad along its other diagonal.
void DrawGroundMesh(const TFrameRec *Frame, int32_t X, int32_t Y, bool UseFloorAlpha, bool Rotate);
// One 64 x 64 cell whose top-left corner is (X, Y), its corners raised by their heights.
void DrawGroundQuad(const TFrameRec *Frame, int32_t X, int32_t Y, bool UseFloorAlpha);

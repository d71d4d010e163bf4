// Map frames drawn as one textured quad, straight or deformed: plain, tinted, scaled, raised by their
// object's base height, mirrored, containers marked for the viewer, swaying plants, the ghost's
// wobbling picture and rotated sprites. X and Y are view coordinates (map position less ViewX, ViewY)
// of the frame's anchor unless stated; an alpha index goes through AlphaTable; Scale 256 is natural size.
// A missing frame, a frame outside every atlas page or outside the view draws and binds nothing.
#pragma once

#include <cstdint>

#include "data/graphics_sets.h"
#include "data/map_types.h"

void DrawSpriteAlpha(const TFrameRec *Frame, int32_t X, int32_t Y, bool Mirror, uint8_t AlphaIndex);
// A frame of a set by number, at full opacity whatever the view's fade, mirrored on each axis by its flag.
void DrawSetFrame(int16_t Set, int16_t FrameIndex, int32_t X, int32_t Y, bool MirrorX, bool MirrorY);
void DrawSpriteColorAlpha(const TFrameRec *Frame, int32_t X, int32_t Y, bool Mirror, uint8_t Red,
                          uint8_t Green, uint8_t Blue, uint8_t AlphaIndex);
// The same sent whatever its position.
void DrawSpriteColorAlphaNoClip(const TFrameRec *Frame, int32_t X, int32_t Y, bool Mirror, uint8_t Red,
                                uint8_t Green, uint8_t Blue, uint8_t AlphaIndex);
void DrawSpriteScaledColorAlpha(const TFrameRec *Frame, int16_t X, int16_t Y, int16_t Scale, uint8_t Red,
                                uint8_t Green, uint8_t Blue, uint8_t AlphaIndex);
// Scale 1 = natural size.
void DrawSpriteScaledColorAlphaF(const TFrameRec *Frame, int32_t X, int32_t Y, bool Mirror, float Scale,
                                 uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t AlphaIndex);
// The placed frame's object stands Lift units above Y.
void DrawSpriteScaledWhite(const TFrameRec *Frame, int32_t X, int32_t Y, const TPlacedFrame *Entry,
                           int32_t Scale);
// Lit by the light grid at the placed frame's position; Mirror reverses the image in place.
void DrawSpriteScaledRaised(const TFrameRec *Frame, int32_t X, int32_t Y, bool Mirror,
                            const TPlacedFrame *Entry, int32_t Scale);
// A container marked for the viewer: highlighted while he looks up, else in the marking colour (pulsing
// when seen through his vision boost). The caller passes the raised Y.
void DrawContainerScaled(const TFrameRec *Frame, int32_t X, int32_t Y, bool Mirror, const TPlacedFrame *Entry,
                         int16_t Scale, int16_t MarkedPlayer, int16_t Viewer);
// The same raised by the object's base height, its marking blended into the light.
void DrawContainerRaised(const TFrameRec *Frame, int32_t X, int32_t Y, bool Mirror, const TPlacedFrame *Entry,
                         int32_t Scale, int16_t MarkedPlayer, int16_t Viewer);
// A plant whose top edge sways (its record in SwaySprites through the placed frame's object link).
void DrawSwayingSpriteLit(const TFrameRec *Frame, int32_t X, int32_t Y, const TPlacedFrame *Entry,
                          int32_t Scale);
void DrawSwayingSprite(const TFrameRec *Frame, int32_t X, int32_t Y, const TPlacedFrame *Entry,
                       int32_t Scale);
// The ghost Beasts[Beast]: every corner wobbles and fades on its own; raised by the ghost's height over
// the ground of its floor.
void DrawBeastSpriteSway(const TFrameRec *Frame, int32_t Beast, float X, float Y, float Scale, uint8_t Red,
                         uint8_t Green, uint8_t Blue, uint8_t Alpha);
// Turned by Angle (radians) about the placed object's map point (MapX, MapY) raised by its base height.
void DrawSpriteRotatedLit(int16_t Set, int16_t FrameIndex, int16_t MapX, int16_t MapY, int16_t Scale,
                          const TPlacedFrame *Entry, float Angle);

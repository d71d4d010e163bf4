// The chosen hero's portrait: copied from the hero-portrait set into the texture area of the menu set's
// portrait slot (frame 12), from where the hero panels draw it.
#pragma once

#include <cstdint>
#include <vector>

constexpr int16_t PortraitSlotFrame = 12;

// Hero 1..7 (clamped); the palette has no effect.
void LoadHeroPortrait(int16_t Hero, uint8_t Palette, int16_t Slot);
// Copies the pixels of frame Source of the portrait set into the slot frame's place on its texture page
// and points the source frame's texture coordinates there. Nothing for a missing frame; pixels beyond the
// slot's page are left out.
void UploadFrameToSlot(int16_t Source, int16_t Slot);
// The RGBA picture of a true-colour frame, Width (its box width rounded up to a multiple of 4) x Height,
// clipped to at most MaxWidth x MaxHeight; pixels no span covers are transparent black.
std::vector<uint8_t> FramePixelsRgba(int16_t Set, int16_t Frame, int &Width, int &Height, int MaxWidth,
                                     int MaxHeight);

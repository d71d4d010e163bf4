// The dissolving pixel cloud of a dead hero and the Magician's lightning spell.
//
// A dead hero's sprite frame falls apart into one point per pixel; the points fly outward, drop to the
// ground, fade and warm, and are plotted every frame into the shared 128 x 128 work texture. The
// Magician's bolts are jagged lines from the hand; a client replays the host's spell from its event.
#pragma once

#include <cstdint>
#include <span>

#include "data/graphics_sets.h"
#include "world/world_types.h"

struct TPlayerRec;

// The Magician's hand by facing direction, in the hero sprite's 256-based frame: the bolts start there.
extern const TBoltPoint HandOffsets[16];

constexpr int32_t PixelCloudStartCapacity = 3000;
constexpr int32_t PixelCloudGrowth = 1000;
// The cloud moves once per this many game steps.
constexpr int32_t PixelCloudStepUnit = 4;
// A spell event: the player, the facing direction, the aim (x 1.44 degrees).
constexpr size_t LightningSpellEventSize = 3;

// Turns a hero's sprite frame (nullptr: none) into the cloud's points, positioned relative to the
// frame's anchor.
void InitPixelCloud(TPixelCloud &Cloud, const TFrameRec *Frame);
// Moves the cloud's points; once per tick for a player that is out.
void TickPixelCloud(TPixelCloud &Cloud);
// Draws a pixel cloud with its origin at the map point (X, Y).
void DrawPixelCloud(int32_t X, int32_t Y, const TPixelCloud &Cloud);
// Plots the points into WorkBuffer (128 x 128 RGBA, cleared first); the rows used.
int32_t PlotPixelCloud(const TPixelCloud &Cloud, uint8_t *Buffer);

// A jagged line of Count points from (X0, Y0) to (X1, Y1): each segment heads for the end turned by up to
// +-Spread degrees, so the line always arrives; bluish white colours. Nothing for fewer than 2 points or
// arrays shorter than Count.
void BuildLightningBolt(int32_t X0, int32_t Y0, int32_t X1, int32_t Y1, int32_t Count, int32_t Spread,
                        std::span<TBoltPoint> Points, std::span<TBoltColour> Colours);
// Sets the bolt's glow offsets from its start and end (Width across the line) and rebuilds its jagged line
// (its arrays sized to Count on first use).
void AimLightningBolt(TLightningBolt &Bolt, int32_t Width, int32_t Spread);
void DrawLightningBolt(const TLightningBolt &Bolt, bool ToScreen, int32_t YOffset);

// The spell's light, one more step of its flicker: blue, at the hand (X, Y), 100 above the ground.
void LightLightningSpell(TPlayerRec &Player, int32_t X, int32_t Y);
// One game step of a Magician's spell on a network client.
void TickLightningSpell(TPlayerRec &Player);
// Once per game step on a client: every Magician's spell, then the flicker of the spells' lights.
void TickLightningSpells();
// The spell event of a client. Nothing for a short event or a player the game does not have.
void StartLightningSpellNet(std::span<const uint8_t> Event);

// The status panel drawn over each view: the panel frame, the mana gauge with its bubbles and glow, the
// six spell slots, the carried keys and the magic-key indicator, the portrait, the boost icons, the last
// attacker, the message lines and, in the frame in which a level ends, the end-of-game message.
// The single view lays it out in 800 x 600 window pixels; each split-screen half in 1024 x 384.
#pragma once

#include <cstdint>

struct TPanelPoint {
    int16_t X, Y;
};

// Anchors of the first six carried items; an item past the sixth has no place on the panel.
constexpr int KeySlotCount = 6;
extern const TPanelPoint KeySlotsSingle[KeySlotCount];
extern const TPanelPoint KeySlotsSplit1[KeySlotCount];
extern const TPanelPoint KeySlotsSplit2[KeySlotCount];

// Ordinary keys are drawn in this colour; the magic key's parts in their own.
constexpr uint8_t KeyColorR = 200, KeyColorG = 177, KeyColorB = 106;

// Set when the end-of-game message has been drawn; the way back to the menu waits on it.
extern uint8_t EndMessageDone;

// Once per view after the map: the split half when both NetGame and SplitScreen are set, else the
// single panel (and the tutorial's step and markers outside a network game).
void DrawGamePanel(bool TopHalf, int32_t Player);
void DrawGamePanelSingle();
void DrawGamePanelSplit(bool TopHalf, int32_t Player);
// Runs once per frame: last in the single panel, after the bottom half in split screen.
void DrawGameEndMessage();

// The glow alpha of a mana flash value: rising over the first 15 steps, falling over the next 15.
uint8_t ManaGlowAlpha(int32_t Flash);

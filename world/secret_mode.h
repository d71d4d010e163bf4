// The secret mode: a chat line known to the team switches on, on this computer only and for the rest of
// the run, extra decorations drawn from the "Effects2" set: animated sprites at fixed places of the
// campaign maps, a special animation in each forest and rocks map, an ornament on the exit gate and a
// pulsing glow on the status panel. Nothing of the game changes and nothing is sent.
#pragma once

#include <cstdint>
#include <string>

// The mode is on (set once, never cleared during a run).
extern uint8_t SecretSetLoaded;
// The clock of the rocks' animation, 0..10000 game steps.
extern int32_t SecretClock;
// The glow times of the single panel (or the upper split half) and of the lower split half.
extern int16_t SecretFlashTop;
extern int16_t SecretFlashBottom;

// Every typed chat line passes here first: true when the line is the code; the mode is then on and the
// line is dropped (neither shown, sent nor stored). The line is compared through a transform by
// position; the code itself is never held as typed.
bool CheckSecretChat(const std::string &Line);
// Switches the mode on: loads the "Effects2" set and its textures once.
void LoadEffects2Texture();
// Once per tick on every computer: the rocks' animation clock, while the mode is on in play.
void TickSecretEffect();

// The map effects of the rock and forest worlds, drawn by the map view.
void DrawMapEffectWorld3();
void DrawMapEffectWorld2();
// The exit gate's ornament, drawn first by the gate's drawer; true when it was drawn.
bool DrawExitGateSecret();
// Adds the secret sprites of the current map and floor to the draw list (kind 21).
void AddSecretSprites();
// Inserts a secret sprite node when MapFile is the loaded map and Floor the current floor.
void AddSecretSpriteIf(int32_t Floor, int32_t X, int32_t Y, const char *MapFile, int32_t Index, int32_t Sub,
                       int32_t Extra, int16_t Kind);
// A kind-21 node: variant Sub stands at its offset from (X, Y), Index units above its ground.
void DrawSecretSprite(int32_t X, int32_t Y, int32_t Index, int32_t Sub);

// The panel glow: re-armed on every frame once it has faded (Top: the single panel or the upper split
// half), then drawn as a pulse over 100 steps.
void TriggerSecretFlash(bool Top);
void DrawSecretFlash(bool Top);

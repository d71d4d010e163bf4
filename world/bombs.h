// Bombs laid by heroes.
#pragma once

#include <cstdint>

void TickBombs();
// Damages every player standing in a bomb fire (once per step).
void BurnPlayersInBombs();
// One flame of a burning bomb: BombIndex counts the bombs from the head of the list.
void DrawBombFlame(int32_t BombIndex, int32_t FlameIndex);
// The fuses of the bombs on the current floor that have not gone off yet.
void DrawBombFuses();
// Lays a burning bomb owned by Owner at its feet.
void AddBomb(int16_t Floor, int16_t X, int16_t Y, int16_t Height, int16_t Owner);

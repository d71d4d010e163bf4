// Rules the hero items laid on a map share: the checks of what a client's event names, the bound of
// the lists a client keeps, and the grey level a laid item is drawn in at its point.
#pragma once

#include <cstdint>
#include <span>

// A client keeps at most this many records of each hero-item list (and of the Knight's ring bursts); an
// event beyond it is refused, so a flood of events cannot exhaust the client's memory. Far above what
// mana allows in a game.
constexpr size_t HeroItemEventCapacity = 1000;

// A player index an event names is checked with PlayerIndexInGame (core/players.h).
// A floor an event names: a floor of the loaded map.
bool EventFloorValid(int32_t Floor);
// The packed map point at Offset of an event (three bytes); false when the event is too short.
bool EventPosition(std::span<const uint8_t> Event, size_t Offset, int16_t &X, int16_t &Y);

// The grey level of a hero item at (X, Y) by world: in the prisons and caves the light colour there
// (average of the channels) x LitScale div 255 + LitBase; in the forest Forest; in the rocks the
// dynamic light through the light ramp x 200 div 255 + 55; 255 elsewhere.
uint8_t HeroItemGreyLevel(int32_t X, int32_t Y, int32_t LitScale, int32_t LitBase, uint8_t Forest);

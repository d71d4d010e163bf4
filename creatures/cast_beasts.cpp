#include "creatures/cast_beasts.h"

#include "core/players.h"

int16_t CountCastBeasts(int32_t Player) {
    if (Player < 0 || Player >= PlayerRecordCapacity)
        return 0;
    int16_t count = 0;
    for (const TCastBeast *b = PlayerRecords[Player].CastBeasts; b != nullptr; b = b->Next)
        ++count;
    return count;
}

// No beast is cast yet, so there is nothing to turn into corpses; the list is dropped.
void FreeCastBeasts(uint16_t player) {
    if (player < PlayerRecordCapacity)
        PlayerRecords[player].CastBeasts = nullptr;
}

// Casting is not built yet: there are no cast beasts to move or draw.
void UpdateCastBeasts() {}
void DrawCastingBeasts(uint16_t, bool) {}

// Cast beasts are not drawn yet.
void DrawCastBeast(const TCastBeast *) {}

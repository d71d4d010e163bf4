#include "creatures/cast_beasts.h"

#include "core/players.h"

// Cast beasts do not live yet: the list only counts them, and they leave no corpses.
void CastBeast(int32_t Player) {
    if (Player < 0 || Player >= PlayerRecordCapacity || CountCastBeasts(Player) >= CastBeastLimit)
        return;
    TPlayerRec &p = PlayerRecords[Player];
    auto *beast = new TCastBeast;
    beast->Next = p.CastBeasts;
    beast->Owner = static_cast<uint16_t>(Player);
    if (p.CastBeasts != nullptr)
        p.CastBeasts->Prev = beast;
    p.CastBeasts = beast;
}

int16_t CountCastBeasts(int32_t Player) {
    if (Player < 0 || Player >= PlayerRecordCapacity)
        return 0;
    int16_t count = 0;
    for (const TCastBeast *b = PlayerRecords[Player].CastBeasts; b != nullptr; b = b->Next)
        ++count;
    return count;
}

void FreeCastBeasts(uint16_t player) {
    if (player >= PlayerRecordCapacity)
        return;
    TCastBeast *b = PlayerRecords[player].CastBeasts;
    while (b != nullptr) {
        TCastBeast *next = b->Next;
        delete b;
        b = next;
    }
    PlayerRecords[player].CastBeasts = nullptr;
}

void UpdateCastBeasts() {}
void DrawCastingBeasts(uint16_t, bool) {}

// Cast beasts are not drawn yet.
void DrawCastBeast(const TCastBeast *) {}

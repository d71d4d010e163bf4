// The catalogue of game sounds: the handle of every loaded sound by its name, -1 while not loaded.
#pragma once

#include <cstdint>

struct TEffectSounds {
    uint8_t Loaded = 0;
    int32_t Teleport01 = -1;   // "Teleport 01"
    int32_t Nothing = -1;      // "Nothing"
    int32_t ManaTanking = -1;  // "Mana Tanking"
    int32_t ManaTanking2 = -1; // "Mana Tanking 2"
};

// One hero's sounds; a field the hero's class has no sound for stays -1.
struct THeroSoundSet {
    int32_t Special2 = -1; // "H1_Special2"
    int32_t Special3 = -1; // "H1_Special3"
    int32_t Magic = -1;    // "H2_Magic", "H5_Magic", "H6_Magic", "H7_Magic"
    int32_t Magic01 = -1;  // "H4_Magic 01"
    int32_t Magic02 = -1;  // "H4_Magic 02"
    int32_t He = -1;       // "Hn_He"
    int32_t Hee = -1;      // "Hn_Hee"
    int32_t Death1 = -1;   // "Hn_Death1"
    int32_t Death2 = -1;   // "Hn_Death2"
};

struct THeroSounds {
    uint8_t Loaded = 0;
    THeroSoundSet Heroes[8]; // by hero class 1..7; slot 0 unused
};

extern TEffectSounds EffectSounds;
extern THeroSounds HeroSounds;

// The sounds of a hero class, an empty set outside 1..7.
const THeroSoundSet &HeroSoundSet(int32_t heroClass);

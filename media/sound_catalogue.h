// The catalogue of game sounds: the handle of every loaded sound by its name, -1 while not loaded.
#pragma once

#include <cstdint>

struct TEffectSounds {
    uint8_t Loaded = 0;
    int32_t Teleport01 = -1;   // "Teleport 01"
    int32_t Nothing = -1;      // "Nothing"
    int32_t ManaTanking = -1;  // "Mana Tanking"
    int32_t ManaTanking2 = -1; // "Mana Tanking 2"
    int32_t CaddyOpen01 = -1;  // "Caddy Open 01"
    int32_t CaddyClose01 = -1; // "Caddy Close 01"
    int32_t DoorOpen01 = -1;   // "DoorOpen 01"
    int32_t DoorClose01 = -1;  // "DoorClose 01"
    int32_t DoorOpen = -1;     // "DoorOpen"
    int32_t DoorClose = -1;    // "DoorClose"
    int32_t KeyFind = -1;      // "Key Find"
    int32_t KeyPut = -1;       // "Key Put"
    int32_t WalkWater02 = -1;  // "WalkWater 02"
    int32_t WalkWater03 = -1;  // "WalkWater 03"
    int32_t WalkWater04 = -1;  // "WalkWater 04"
    int32_t GilotinaDown = -1;  // "Gilotina Down"
    int32_t GilotinaDown2 = -1; // "Gilotina Down 2"
    int32_t GilotinaKill = -1;  // "Gilotina Kill"
    int32_t Kopie = -1;         // "Kopie"
    int32_t Kopie2 = -1;        // "Kopie2"
    int32_t Clapec = -1;        // "Clapec"
    int32_t Clapec2 = -1;       // "Clapec 2"
    int32_t Steam = -1;         // "Steam"
    int32_t Steam2 = -1;        // "Steam 2"
    int32_t Switch = -1;        // "Switch"
    int32_t Emiter = -1;        // "Emiter"
    int32_t FireEmiter01 = -1;  // "FireEmiter 01"
    int32_t FireEmiter02 = -1;  // "FireEmiter 02"
    int32_t FireBallLoop = -1;  // "FireBall Loop"
    int32_t FireBallCrash = -1; // "FireBall Crash"
    int32_t Zemtras = -1;       // "Zemtras", the earthquake's rumble
    int32_t Lightening = -1;    // "Lightening", the thunder
    int32_t Put2 = -1;          // "Put 2", a bomb laid
    int32_t Put2b = -1;         // "Put 2b", a bomb's flame hissing out in water
    int32_t Put23b = -1;        // "Put 23b", a hero item fizzling in water
    int32_t Put3 = -1;          // "Put 3", a fire trap laid
    int32_t Trap3 = -1;         // "Trap 3", a fire trap sprung
    int32_t Put4 = -1;          // "Put 4", a mana sucker put
    int32_t Trap4 = -1;         // "Trap 4", a mana sucker's shot
    int32_t Put5 = -1;          // "Put 5", a magnet laid
    int32_t Put6 = -1;          // "Put 6", a teleport's exit laid
    int32_t Put6b = -1;         // "Put 6b", a teleport's entrance laid
};

// One hero's sounds; a field the hero's class has no sound for stays -1.
struct THeroSoundSet {
    int32_t Special2 = -1; // "H1_Special2"
    int32_t Special3 = -1; // "H1_Special3"
    int32_t Magic = -1;    // "H2_Magic", "H5_Magic", "H6_Magic", "H7_Magic"
    int32_t Magic01 = -1;  // "H4_Magic 01"
    int32_t Magic02 = -1;  // "H4_Magic 02"
    int32_t Stones = -1;   // "H5_Stones", the knock of the Stone Golem's thrown stones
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

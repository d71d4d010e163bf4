// The catalogue of game sounds: the handle (engine id) of every sound the game plays, by name, -1 for a
// sound that is missing. The sounds are loaded once at start-up, from the sound archive or, without
// paks, from "Sounds\<name>.wav" in the data folder.
#pragma once

#include "platform/audio.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TMenuSounds {
    int32_t Select = -1;   // "Select": menu buttons
    int32_t Swap = -1;     // "Swap"
    int32_t MenuTick = -1; // "MenuTick": clicks
    int32_t Logos = -1;    // "Logos": the logo screens (a stream)
};

struct TEffectSounds {
    uint8_t Loaded = 0;
    int32_t CaddyClose01 = -1;     // "Caddy Close 01"
    int32_t CaddyOpen01 = -1;      // "Caddy Open 01"
    int32_t DoorClose01 = -1;      // "DoorClose 01"
    int32_t DoorOpen01 = -1;       // "DoorOpen 01"
    int32_t DoorClose = -1;        // "DoorClose"
    int32_t DoorOpen = -1;         // "DoorOpen"
    int32_t Teleport01 = -1;       // "Teleport 01"
    int32_t GilotinaDown = -1;     // "Gilotina Down"
    int32_t GilotinaDown2 = -1;    // "Gilotina Down 2"
    int32_t GilotinaKill = -1;     // "Gilotina Kill"
    int32_t Clapec = -1;           // "Clapec"
    int32_t Clapec2 = -1;          // "Clapec 2"
    int32_t Kopie = -1;            // "Kopie"
    int32_t Kopie2 = -1;           // "Kopie2"
    int32_t Steam = -1;            // "Steam"
    int32_t Steam2 = -1;           // "Steam 2"
    int32_t Emiter = -1;           // "Emiter"
    int32_t Put2 = -1;             // "Put 2", a bomb laid
    int32_t Put2b = -1;            // "Put 2b", a bomb's flame hissing out in water
    int32_t Put23b = -1;           // "Put 23b", a hero item fizzling in water
    int32_t Put3 = -1;             // "Put 3", a fire trap laid
    int32_t Put4 = -1;             // "Put 4", a mana sucker put
    int32_t Put5 = -1;             // "Put 5", a magnet laid
    int32_t Put6 = -1;             // "Put 6", a teleport's exit laid
    int32_t Put6b = -1;            // "Put 6b", a teleport's entrance laid
    int32_t MagnetActiveLoop = -1; // "Magnet ActiveLoop"
    int32_t Trap3 = -1;            // "Trap 3", a fire trap sprung
    int32_t Trap4 = -1;            // "Trap 4", a mana sucker's shot
    int32_t KeyFind = -1;          // "Key Find"
    int32_t KeyPut = -1;           // "Key Put"
    int32_t Nothing = -1;          // "Nothing"
    int32_t Switch = -1;           // "Switch"
    int32_t ManaTanking = -1;      // "Mana Tanking"
    int32_t ManaTanking2 = -1;     // "Mana Tanking 2"
    int32_t Start = -1;            // "Start"
    int32_t Message = -1;          // "Message"
    int32_t FireBallLoop = -1;     // "FireBall Loop"
    int32_t FireBallCrash = -1;    // "FireBall Crash"
    int32_t FadeEff01 = -1;        // "FadeEff 01"
    int32_t FadeEff02 = -1;        // "FadeEff 02"
    int32_t RiverLoop = -1;        // "River Loop"
    int32_t TreesLoop = -1;        // "Trees Loop"
    int32_t GateLoop = -1;         // "Gate Loop"
    int32_t Zemtras = -1;          // "Zemtras", the earthquake's rumble
    int32_t Lightening = -1;       // "Lightening", the thunder
    int32_t Heart = -1;            // "Heart"
    // The chat phrases: "H<hero>_<phrase><a|b>", by hero 1..7 (slot 0 unused), phrase 0..9, variant a, b.
    int32_t HeroVoices[8][10][2];
    int32_t WalkWater02 = -1;  // "WalkWater 02"
    int32_t WalkWater03 = -1;  // "WalkWater 03"
    int32_t WalkWater04 = -1;  // "WalkWater 04"
    int32_t FireEmiter01 = -1; // "FireEmiter 01"
    int32_t FireEmiter02 = -1; // "FireEmiter 02"

    TEffectSounds();
};

struct TBeastSounds {
    int32_t Rat = -1, RatDeath = -1, Frog = -1, FrogDeath = -1, Bat = -1, BatWhistle = -1;
    int32_t SpiderDeath = -1, SpiderAttack = -1, ScorpionDeath = -1, ScorpionAttack = -1, Ghost = -1,
            Snake = -1;
};

// One hero's sounds ("H<n>_..." for hero n); a sound the hero has none of stays -1.
struct THeroSoundSet {
    int32_t Walk[3] = {-1, -1, -1};  // steps in the Prisons, Caves and Rocks, in their order
    int32_t Walk2[3] = {-1, -1, -1}; // steps in the Forest
    int32_t Special2 = -1;           // "H1_Special2"
    int32_t Special3 = -1;           // "H1_Special3"
    int32_t Magic = -1;              // "H2_Magic", "H5_Magic", "H6_Magic", "H7_Magic"
    int32_t Magic01 = -1;            // "H4_Magic 01"
    int32_t Magic02 = -1;            // "H4_Magic 02"
    int32_t Stones = -1;             // "H5_Stones", the knock of the Stone Golem's thrown stones
    int32_t Fight = -1;              // "Hn_Fight"
    int32_t Au = -1;                 // "Hn_Au", the pain cry
    int32_t Cries[8] = {-1, -1, -1, -1, -1, -1, -1, -1}; // "Hn_Au<k>" by k 1..7, the cries when hit by a hero
    int32_t He = -1;                                     // "Hn_He"
    int32_t Hee = -1;                                    // "Hn_Hee"
    int32_t Heee = -1;                                   // "Hn_Heee"
    int32_t Death1 = -1;                                 // "Hn_Death1"
    int32_t Death2 = -1;                                 // "Hn_Death2"
    int32_t Boosts[6] = {-1, -1, -1,
                         -1, -1, -1}; // "Hn_boost_..." by boost 1 boots, 2 mana, 3 shield, 4 sword, 5 vision
};

struct THeroSounds {
    uint8_t Loaded = 0;
    THeroSoundSet Heroes[8]; // by hero class 1..7; slot 0 unused
};

extern TMenuSounds MenuSounds;
extern TEffectSounds EffectSounds;
extern TBeastSounds BeastSounds;
extern THeroSounds HeroSounds;
// DataPath + "Sounds\".
extern std::string SoundsDir;

// The sounds of a hero class, an empty set outside 1..7.
const THeroSoundSet &HeroSoundSet(int32_t heroClass);

// Creates the engine over the system's sound device and loads the catalogue; without a device (or when
// the engine fails) it says so on the terminal, and the game runs silent.
void SoundsInit();
// The same over a given device (nullptr: none).
void SoundsInit(std::unique_ptr<AudioDevice> Device);
// SoundsInit in its two parts: the engine over the device (what the intro's sound needs), then the sound
// archive and the catalogue (nothing without an engine).
void StartSoundEngine();
void StartSoundEngine(std::unique_ptr<AudioDevice> Device);
void LoadSoundCatalogue();
// Whether the catalogue comes from the sound archive (the game always runs from paks; tests may load
// the loose files instead).
extern uint8_t SoundsFromPaks;
// A sound of the catalogue by its full game path (SoundsDir + name): the archive's sound of that name
// with paks, else the loose file (".wav", or ".ogg" for group 1). Only with an engine and sound on;
// otherwise `Handle` keeps its value.
void LoadSound(const std::string &Name, int32_t Group, int32_t &Handle);
// The id of the first loaded sound whose name in lower case is `Name`, -1 when none.
int32_t FindPakSound(const std::string &Name);
void LoadMenuSounds();
void LoadGameSounds();
void LoadHeroSounds();
// True for the chat phrases and the boost announcements.
bool IsVoiceSound(int32_t Handle);

// A sound or music pak (or loose music file) that is missing or damaged is said once on the terminal,
// naming the file and what is wrong, and kept in the error-site trail: otherwise the game would only be
// silent, or play noise, without a word. `Kind` starts the line ("Sound pak", "Music pak", ...).
void ReportSoundFile(const std::string &Kind, const std::string &GamePath, const std::string &Problem);
// The lines said so far, one per file (tests read them; ClearSoundFileReports forgets them).
extern std::vector<std::string> SoundFileReports;
void ClearSoundFileReports();

// Every sound name of the catalogue, in loading order (tests and tools list them).
struct TCatalogueName {
    std::string Name;
    int32_t *Handle;
};
std::vector<TCatalogueName> CatalogueNames();

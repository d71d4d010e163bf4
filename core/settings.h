// The settings record and "game.ini": display and sound options, the two local players, their input
// devices with a full set of key bindings per device, and the IP book.
#pragma once

#include "core/told_once.h"

#include <cstdint>
#include <string>

struct TKeyBindingSet {
    uint16_t T1 = 0, T2 = 0, T3 = 0, T4 = 0, T5 = 0, T6 = 0;
    uint16_t Switch = 0, Fight = 0, Special = 0, LookUp_Containers = 0;
    uint16_t Up = 0, Down = 0, Left = 0, Right = 0;
    uint16_t ZoomIn = 0, ZoomOut = 0, ZoomDef = 0;
};
constexpr int KeyBindingSlotCount = 17;
// The slots of a set in their order (T1 .. ZoomDef).
uint16_t &BindingSlot(TKeyBindingSet &set, int slot);

struct TIPBookEntry {
    std::string Address;
    std::string Name;
    uint16_t Port = 0;
};

constexpr int IPBookCapacity = 101;
constexpr int IPBookMaxEntries = 100;

// Input devices of a local player.
enum : uint16_t { DeviceMouse = 0, DeviceJoyStick = 1, DeviceJoyPad = 2, DeviceKeybOnly = 3 };

constexpr const char *DefaultGameListAddress = "http://127.0.0.1:2351/";

struct TGameConfig {
    uint8_t Dithering = 1;
    uint8_t SoundsOn = 1;
    int32_t TextureDetail = 0;
    int32_t DisplayWidth = 800;
    int32_t DisplayHeight = 600;
    int32_t ColorDepth = 16;
    std::string FastOpenMap;
    int32_t EscSkipsLogos = 0;
    TKeyBindingSet KeySets1[4];
    uint16_t Device1 = 0;
    TKeyBindingSet KeySets2[4];
    uint16_t Device2 = 1;
    TIPBookEntry IPBook[IPBookCapacity];
    int16_t IPBookCount = 0;
    int16_t IPBookSelection = 0;
    uint8_t Dubbing = 1;
    uint8_t Split1024 = 1;
    // The web game list service: its base address, to which the server-list request adds
    // "play.asp?action=iserverlist". The default asks a service on this computer (tools/list_service).
    std::string GameListAddress = DefaultGameListAddress;
    // The port network games are hosted and searched on, and where a search of the local network is
    // broadcast.
    uint16_t NetPort = 2350;
    std::string LanSearchAddress = "255.255.255.255";
};
constexpr uint16_t DefaultNetPort = 2350;
constexpr const char *DefaultLanSearchAddress = "255.255.255.255";

extern TGameConfig GameConfig;

extern uint8_t Subtitles;
extern int16_t MusicVolume;
extern uint8_t MusicStyle;
extern float GammaCorrection;
extern std::string P1Name, P2Name;
// The first and the second player's names in a new "game.ini".
inline constexpr const char *DefaultPlayerNames[2] = {"Player1", "Player2"};
extern uint8_t P1Type, P1Pal, P2Type, P2Pal;
extern uint8_t IniLoaded;

// The file's full path: "game.ini" in the program's folder. Set at start-up; tests point it elsewhere.
extern std::string GameIniPath;
// What the terminal was told of the file, once a run each: that it was there but could not be read (the
// game then plays on the defaults and, IniLoaded staying clear, never writes over it) or was read in part;
// and, once until a write succeeds, that it could not be written.
extern TToldOnce SettingsReadTold, SettingsWriteTold;

void LoadGameIni();
void SaveGameIni();
// The two without the file: the settings taken from an ini file's text, and written into it (what
// SaveGameIni then writes to the file).
class TIniFile;
void ReadGameIni(const TIniFile &ini);
void WriteGameIni(TIniFile &ini);
void SetDefaultKeyBindings();
void AddIPBookEntry(const std::string &Address, const std::string &Name, uint16_t Port);
void DeleteIPBookEntry(int16_t Index);

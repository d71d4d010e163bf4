#include "core/settings.h"

#include "core/debug_form.h"
#include "core/err_sites.h"
#include "frontend/menu_helpers.h"
#include "frontend/menu_widgets.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/ini.h"
#include "platform/net_address.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

TGameConfig GameConfig;

uint8_t Subtitles = 0;
int16_t MusicVolume = 55;
uint8_t MusicStyle = 2;
float GammaCorrection = 1.0f;
std::string P1Name, P2Name;
uint8_t P1Type = 1, P1Pal = 0, P2Type = 1, P2Pal = 0;
uint8_t IniLoaded = 0;
std::string GameIniPath = "game.ini";
TToldOnce SettingsReadTold, SettingsWriteTold;

namespace {
const char *const Section = "Game initialization";

const char *const SlotNames[KeyBindingSlotCount] = {
    "T1", "T2",   "T3",   "T4",    "T5",     "T6",      "Switch", "Fight", "Special", "LookUp_Containers",
    "Up", "Down", "Left", "Right", "ZoomIn", "ZoomOut", "ZoomDef"};
const char *const SetNames1[4] = {"Mouse", "JoyStick", "JoyPad", "KeybOnly"};
const char *const SetNames2[4] = {"Mouse2", "JoyStick2", "JoyPad2", "KeybOnly2"};

// Slots written and read per set, in file order: the direction slots only for the keyboard-only sets.
const int CommonSlots[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 14, 15, 16};
const int KeybOnlySlots[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// Default bindings: [player][device][slot].
const uint16_t DefaultBindings[2][4][KeyBindingSlotCount] = {
    {
        {35, 40, 34, 37, 12, 39, 46, 59991, 45, 38, 0, 0, 0, 0, 59994, 59993, 36},
        {35, 40, 34, 37, 12, 39, 46, 60000, 60001, 38, 0, 0, 0, 0, 107, 109, 106},
        {60002, 60003, 60004, 60005, 60006, 60007, 60008, 60000, 60001, 60009, 0, 0, 0, 0, 107, 109, 106},
        {37, 12, 39, 36, 38, 33, 107, 13, 46, 107, 40, 45, 35, 34, 106, 109, 111},
    },
    {
        {90, 88, 67, 65, 83, 68, 86, 59991, 32, 70, 0, 0, 0, 0, 59994, 59993, 18},
        {90, 88, 67, 65, 83, 68, 32, 60000, 60001, 70, 0, 0, 0, 0, 87, 69, 81},
        {60002, 60003, 60004, 60005, 60006, 60007, 60008, 60000, 60001, 60009, 0, 0, 0, 0, 87, 69, 81},
        {90, 88, 67, 65, 83, 68, 32, 18, 16, 70, 73, 75, 74, 76, 87, 69, 81},
    },
};

// The settings key of a binding slot ("Dev_<set>_<slot>"); the names are made once, as every load and
// save of the settings goes through all of them.
const std::string &BindingKeyName(int player, int device, int slot) {
    static const auto names = [] {
        std::array<std::array<std::array<std::string, KeyBindingSlotCount>, 4>, 2> all;
        for (int p = 0; p < 2; ++p)
            for (int d = 0; d < 4; ++d)
                for (int k = 0; k < KeyBindingSlotCount; ++k)
                    all[p][d][k] =
                        std::string("Dev_") + (p == 0 ? SetNames1[d] : SetNames2[d]) + "_" + SlotNames[k];
        return all;
    }();
    return names[static_cast<size_t>(player)][static_cast<size_t>(device)][static_cast<size_t>(slot)];
}

void ForEachBindingKey(auto &&fn) {
    for (int player = 0; player < 2; ++player)
        for (int device = 0; device < 4; ++device) {
            TKeyBindingSet &set = player == 0 ? GameConfig.KeySets1[device] : GameConfig.KeySets2[device];
            auto each = [&](const auto &slots) {
                for (int slot : slots)
                    fn(player, BindingKeyName(player, device, slot), BindingSlot(set, slot));
            };
            if (device == DeviceKeybOnly)
                each(KeybOnlySlots);
            else
                each(CommonSlots);
        }
}

uint16_t ClampDevice(int64_t v) {
    return (v < 0 || v > 3) ? uint16_t(DeviceMouse) : static_cast<uint16_t>(v);
}
uint8_t ClampHero(int64_t v) {
    return static_cast<uint8_t>(std::clamp<int64_t>(v, 1, 7));
}
uint8_t ClampPalette(int64_t v) {
    return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 2));
}
uint16_t ClampKey(int64_t v) {
    return (v < 0 || v > 65535) ? 0 : static_cast<uint16_t>(v);
}

void ReportSettingsDamage(const std::string &what) {
    const std::string text = "Settings file " + GameIniPath + ": " + what;
    if (SettingsReadTold.First(text))
        std::fprintf(stderr, "%s\n", text.c_str());
    ReportError(text);
}

// Why the file, read, is not the game's to write back, in the player's words; empty when it is.
std::string NotReadWhole(const TIniFile &ini) {
    if (ini.WideText())
        return "could not be read (its text is UTF-16, which the game does not read)";
    if (ini.Truncated())
        return "is larger than the " + std::to_string(MaxIniFileSize / 1024) + " KB the game reads";
    return {};
}

std::string ThreeDigits(int n) {
    char buf[8];
    std::snprintf(buf, sizeof(buf), "%03d", n);
    return buf;
}
} // namespace

uint16_t &BindingSlot(TKeyBindingSet &set, int slot) {
    using TSet = TKeyBindingSet;
    static constexpr uint16_t TSet::*Slots[KeyBindingSlotCount] = {
        &TSet::T1,      &TSet::T2,     &TSet::T3,    &TSet::T4,      &TSet::T5,
        &TSet::T6,      &TSet::Switch, &TSet::Fight, &TSet::Special, &TSet::LookUp_Containers,
        &TSet::Up,      &TSet::Down,   &TSet::Left,  &TSet::Right,   &TSet::ZoomIn,
        &TSet::ZoomOut, &TSet::ZoomDef};
    return set.*Slots[std::clamp(slot, 0, KeyBindingSlotCount - 1)];
}

void SetDefaultKeyBindings() {
    SetErrSite(40);
    for (int player = 0; player < 2; ++player)
        for (int device = 0; device < 4; ++device) {
            TKeyBindingSet &set = player == 0 ? GameConfig.KeySets1[device] : GameConfig.KeySets2[device];
            for (int slot = 0; slot < KeyBindingSlotCount; ++slot) {
                uint16_t &v = BindingSlot(set, slot);
                if (v == 0)
                    v = DefaultBindings[player][device][slot];
            }
        }
}

void LoadGameIni() {
    SetErrSite(41);
    const TIniFile ini(GameIniPath);
    const std::string notWhole = NotReadWhole(ini);
    if (ini.ReadError() == 0 && notWhole.empty()) {
        ReadGameIni(ini);
        return;
    }
    // The player's settings are there but out of reach (left owned by another user, saved as UTF-16 by an
    // editor, say), or there only in part: the game plays on what it could read and leaves the file as it
    // is, as settings not loaded whole are never saved: writing back what was read would lose the rest.
    const std::string told =
        "The settings file " + GameIniPath + " " +
        (ini.ReadError() != 0 ? "could not be read (" + ini.ReadFailure() + ")" : notWhole) +
        (ini.Truncated() ? ": playing on the settings read before that point and the defaults"
                         : ": playing on the default settings") +
        ", and the file is left as it is";
    if (SettingsReadTold.First(told))
        std::fprintf(stderr, "%s\n", told.c_str());
    if (ini.ReadError() == 0 && ini.Truncated())
        ReadGameIni(ini);
    else
        ReadGameIni(TIniFile(GameIniPath, ""));
    IniLoaded = 0;
}

void ReadGameIni(const TIniFile &ini) {
    SetErrSite(41);
    IniLoaded = 1;
    if (ini.DroppedLines() > 0)
        ReportSettingsDamage(std::to_string(ini.DroppedLines()) +
                             " over-long lines were not read (they stay in the file as they are)");

    GameConfig.ColorDepth = ini.ReadInteger(Section, "Color Depth", 0) == 0 ? 16 : 32;
    GameConfig.EscSkipsLogos = static_cast<int32_t>(ini.ReadInteger(Section, "ESC_Logos", 0));
    Subtitles = ini.ReadInteger(Section, "Subtitles", 0) != 0 ? 1 : 0;
    int64_t volume = ini.ReadInteger(Section, "Music_Volume", MusicVolume);
    int64_t style = ini.ReadInteger(Section, "Music_Style", 2);
    // Only the three styles exist; anything else plays both.
    MusicStyle = (style < 0 || style > 2) ? 2 : static_cast<uint8_t>(style);
    double gamma = ini.ReadFloat(Section, "Gamma_Correction", GammaCorrection);
    MusicVolume = static_cast<int16_t>(std::clamp<int64_t>(volume, 0, 100));
    GammaCorrection = static_cast<float>(std::clamp(gamma, 0.0, 100.0));
    GameConfig.SoundsOn = ini.ReadInteger(Section, "Sounds", 1) == 1 ? 1 : 0;
    GameConfig.Dubbing = ini.ReadInteger(Section, "Dubbing", 1) == 1 ? 1 : 0;
    P1Name = ini.ReadString(Section, "P1Name", DefaultPlayerNames[0]);
    P1Type = ClampHero(ini.ReadInteger(Section, "P1Type", 1));
    P1Pal = ClampPalette(ini.ReadInteger(Section, "P1Pal", 0));
    P2Name = ini.ReadString(Section, "P2Name", DefaultPlayerNames[1]);
    // The second player's hero and palette index tables later on: kept in range here too.
    P2Type = ClampHero(ini.ReadInteger(Section, "P2Type", 1));
    P2Pal = ClampPalette(ini.ReadInteger(Section, "P2Pal", 0));
    GameConfig.FastOpenMap = ini.ReadString(Section, "FastOpenMap", "");
    GameConfig.TextureDetail = static_cast<int32_t>(ini.ReadInteger(Section, "TextureDetail", 0));
    GameConfig.Device1 = ClampDevice(ini.ReadInteger(Section, "Joy_Device", GameConfig.Device1));
    GameConfig.Device2 = ClampDevice(ini.ReadInteger(Section, "Joy_Device2", 1));
    GameConfig.Split1024 = ini.ReadBool(Section, "Split_1024", true) ? 1 : 0;
    // Addresses are one word: a comment may follow one ("192.0.2.7 ; office"), and the word must be an
    // address.
    GameConfig.GameListAddress = ini.ReadWord(Section, "Game_List_Address", DefaultGameListAddress);
    if (!IsPlainHttpUrl(GameConfig.GameListAddress))
        GameConfig.GameListAddress = DefaultGameListAddress;
    // The debug form's "FPS View" switch: the statistics display in play and in the menus.
    Form2.CheckBox8 = ini.ReadBool(Section, "FPS_View", Form2.CheckBox8);
    const int64_t netPort = ini.ReadInteger(Section, "Net_Port", DefaultNetPort);
    GameConfig.NetPort = (netPort < 1 || netPort > 65535) ? DefaultNetPort : static_cast<uint16_t>(netPort);
    GameConfig.LanSearchAddress = ini.ReadWord(Section, "LAN_Search_Address", DefaultLanSearchAddress);
    uint32_t parsed = 0;
    if (!ParseIPv4(GameConfig.LanSearchAddress, parsed))
        GameConfig.LanSearchAddress = DefaultLanSearchAddress;

    SelectKeyBindingSet();

    ForEachBindingKey([&](int, const std::string &key, uint16_t &slot) {
        slot = ClampKey(ini.ReadInteger(Section, key, slot));
    });

    int64_t count = ini.ReadInteger(Section, "IP_Book_C", 0);
    int n = 0;
    for (int64_t i = 0; i < count && n < IPBookMaxEntries; ++i) {
        // Entry numbers have three digits; past 999 there are no keys to read.
        if (i > 999)
            break;
        std::string base = "IP_Book_" + ThreeDigits(static_cast<int>(i));
        TIPBookEntry entry;
        entry.Address = ini.ReadWord(Section, base, "no address...");
        entry.Name = ini.ReadString(Section, base + "_Name", "");
        int64_t port = ini.ReadInteger(Section, base + "_Port", 2350);
        entry.Port = (port < 0 || port > 65535) ? 2350 : static_cast<uint16_t>(port);
        if (IsValidIP(entry.Address) && !entry.Name.empty())
            GameConfig.IPBook[n++] = entry;
    }
    GameConfig.IPBookCount = static_cast<int16_t>(n);
    if (GameConfig.IPBookSelection < 0 || GameConfig.IPBookSelection >= IPBookCapacity)
        GameConfig.IPBookSelection = 0;

    GameConfig.DisplayWidth = 800;
    GameConfig.DisplayHeight = 600;
    SetDefaultKeyBindings();
}

void SaveGameIni() {
    SetErrSite(42);
    if (!IniLoaded)
        return;
    // Keys of the file the game does not know are kept: a file that cannot be read now is not written
    // over either. A failure is said once, not at every save of the run.
    auto tell = [](const std::string &told) {
        if (SettingsWriteTold.First(told))
            std::fprintf(stderr, "%s\n", told.c_str());
    };
    TIniFile ini(GameIniPath);
    if (ini.ReadError() != 0) {
        tell("The settings file " + GameIniPath + " could not be read again (" + ini.ReadFailure() +
             "): it is not written");
        return;
    }
    if (const std::string notWhole = NotReadWhole(ini); !notWhole.empty()) {
        tell("The settings file " + GameIniPath + " " + notWhole +
             " (it changed since it was read): it is not written");
        return;
    }
    WriteGameIni(ini);
    // The file written is the one a link leads to; one the player made read-only is theirs to keep, and
    // one the game could not read back whole is never written.
    std::string why;
    if (!ini.UpdateFile(&why)) {
        tell("Could not write the settings file " + ini.FileWritten() + " (" + why + ")");
        return;
    }
    SettingsWriteTold.Clear();
}

void WriteGameIni(TIniFile &ini) {
    SetErrSite(42);
    ini.WriteInteger(Section, "Subtitles", Subtitles ? 1 : 0);
    ini.WriteInteger(Section, "Dubbing", GameConfig.Dubbing ? 1 : 0);
    ini.WriteInteger(Section, "Music_Volume", MusicVolume);
    ini.WriteInteger(Section, "Music_Style", MusicStyle);
    ini.WriteFloat(Section, "Gamma_Correction", GammaCorrection);
    ini.WriteInteger(Section, "ESC_Logos", 1);
    ini.WriteInteger(Section, "Color Depth", GameConfig.ColorDepth == 16 ? 0 : 1);
    ini.WriteInteger(Section, "Sounds", GameConfig.SoundsOn ? 1 : 0);
    ini.WriteString(Section, "P1Name", P1Name);
    ini.WriteInteger(Section, "P1Type", P1Type);
    ini.WriteInteger(Section, "P1Pal", P1Pal);
    ini.WriteString(Section, "P2Name", P2Name);
    ini.WriteInteger(Section, "P2Type", P2Type);
    ini.WriteInteger(Section, "P2Pal", P2Pal);
    ini.WriteString(Section, "FastOpenMap", GameConfig.FastOpenMap);
    ini.WriteBool(Section, "Split_1024", GameConfig.Split1024 != 0);
    ini.WriteInteger(Section, "Joy_Device", GameConfig.Device1);
    ini.WriteBool(Section, "FPS_View", Form2.CheckBox8);
    // Settings no screen changes come from the file alone: written when it lacks them, and otherwise left
    // as the player wrote them, also when the game refused the value there (an address that is none, a
    // port past 65535) and plays on the default.
    if (!ini.KeyExists(Section, "Game_List_Address"))
        ini.WriteWord(Section, "Game_List_Address", GameConfig.GameListAddress);
    if (!ini.KeyExists(Section, "Net_Port"))
        ini.WriteInteger(Section, "Net_Port", GameConfig.NetPort);
    if (!ini.KeyExists(Section, "LAN_Search_Address"))
        ini.WriteWord(Section, "LAN_Search_Address", GameConfig.LanSearchAddress);
    ForEachBindingKey([&](int player, const std::string &key, uint16_t &slot) {
        if (player == 1 && key == "Dev_Mouse2_T1")
            ini.WriteInteger(Section, "Joy_Device2", GameConfig.Device2);
        ini.WriteInteger(Section, key, slot);
    });
    int count = std::clamp<int>(GameConfig.IPBookCount, 0, IPBookMaxEntries);
    ini.WriteInteger(Section, "IP_Book_C", count);
    for (int i = 0; i < count; ++i) {
        std::string base = "IP_Book_" + ThreeDigits(i);
        ini.WriteWord(Section, base, GameConfig.IPBook[i].Address);
        ini.WriteString(Section, base + "_Name", GameConfig.IPBook[i].Name);
        ini.WriteInteger(Section, base + "_Port", GameConfig.IPBook[i].Port);
    }

    // There is one mouse and one joystick: make the two devices fit together for the next game.
    uint16_t &d1 = GameConfig.Device1;
    uint16_t &d2 = GameConfig.Device2;
    if (d1 == DeviceMouse && d2 == DeviceMouse)
        d2 = DeviceJoyStick;
    else if ((d1 == DeviceJoyStick || d1 == DeviceJoyPad) && (d2 == DeviceJoyStick || d2 == DeviceJoyPad))
        d2 = DeviceMouse;
    else if (d1 == DeviceKeybOnly && d2 == DeviceKeybOnly)
        d2 = DeviceMouse;
}

void AddIPBookEntry(const std::string &Address, const std::string &Name, uint16_t Port) {
    SetErrSite(43);
    if (GameConfig.IPBookCount >= IPBookMaxEntries)
        return;
    int n = std::max<int>(GameConfig.IPBookCount, 0);
    int at = n;
    for (int i = 0; i < n; ++i)
        if (GameConfig.IPBook[i].Address == Address || GameConfig.IPBook[i].Name == Name) {
            at = i;
            break;
        }
    GameConfig.IPBook[at] = {Address, Name, Port};
    if (at == n)
        GameConfig.IPBookCount = static_cast<int16_t>(n + 1);
    SaveGameIni();
}

void DeleteIPBookEntry(int16_t Index) {
    SetErrSite(44);
    if (Index < 0 || Index >= GameConfig.IPBookCount)
        return;
    for (int i = Index; i + 1 < GameConfig.IPBookCount; ++i)
        GameConfig.IPBook[i] = GameConfig.IPBook[i + 1];
    GameConfig.IPBook[GameConfig.IPBookCount - 1] = {};
    GameConfig.IPBookCount = static_cast<int16_t>(GameConfig.IPBookCount - 1);
    SaveGameIni();
}

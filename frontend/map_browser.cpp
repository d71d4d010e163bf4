// The map browser (menu screen 3), where the host builds the play list from the maps of the four worlds
// or by a random draw, and the screens that save the list to and load it from ".MapList" files (7 and
// 8). Clients see the same screens and only scroll.
#include <algorithm>

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/main_loop.h"
#include "core/map_catalogue.h"
#include "data/graphics_sets.h"
#include "frontend/lobby.h"
#include "frontend/map_browser.h"
#include "frontend/menu.h"
#include "frontend/menu_layout.h"
#include "frontend/menu_sounds.h"
#include "frontend/menu_widgets.h"
#include "frontend/play_list.h"
#include "frontend/texts.h"
#include "frontend/tooltip.h"
#include "net/network.h"
#include "platform/files.h"
#include "render/font_text.h"
#include "render/menu_sprites.h"

int16_t BrowserWorld = 0;
int16_t BrowserScroll[4] = {};
int16_t FileListTop = 0;

namespace {

constexpr uint16_t KeyEnter = 13, KeyEscape = 27;
constexpr int16_t FrameBack = 17, FrameOk = 18, FrameArrowUp = 29, FrameArrowDown = 28;
constexpr uint8_t R = MenuTextR, G = MenuTextG, B = MenuTextB;
constexpr int BrowserRows = 18;
// A play list's file name as the save and load screens show it: inside the list's panel (its border
// left free on both sides of the centre line at x 400).
constexpr int FileNameWidth = 280;

void Text(const std::string &text, int16_t x, int16_t y, uint8_t alpha = 255) {
    DrawTextCentered(text, x, y, R, G, B, alpha);
}

bool Button(const std::string &text, int16_t x, int16_t y) {
    return TextButton(text, x, y, R, G, B, 255, MenuDimAlpha);
}

void GoTo(uint16_t state) {
    MenuState = state;
    ResetMenuGlow();
}

void Arrow(int16_t frame, int16_t x, int16_t y, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    DrawSprite(SetMenu, frame, x, y, 255, 255, 255, MouseInRect(x1, y1, x2, y2) ? 155 : 100, 1);
}

// A list's first row after the arrows of its column (x1..x2, y1..y2, halves up and down) and the wheel.
int32_t ScrolledTop(int32_t top, int32_t count, int rows, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                    int16_t arrowX, int16_t upY, int16_t downY, bool wheel) {
    const auto mid = static_cast<int16_t>((y1 + y2) / 2);
    Arrow(FrameArrowUp, arrowX, upY, x1, y1, x2, mid);
    Arrow(FrameArrowDown, arrowX, downY, x1, mid, x2, y2);
    if (MouseState.LeftPressed && MouseInRect(x1, y1, x2, mid))
        --top;
    else if (MouseState.LeftPressed && MouseInRect(x1, mid, x2, y2))
        ++top;
    if (wheel && MouseState.WheelDown)
        ++top;
    if (wheel && MouseState.WheelUp)
        --top;
    return std::max<int32_t>(std::min<int32_t>(top, count - rows), 0);
}

void RandomSettings(bool host) {
    Text(MenuTexts[26], 690, 60);
    for (int w = 0; w < 4; ++w) {
        const std::string box = std::string(RandomWorlds[w] ? "[x]" : "[ ]") + " " + WorldNames[w];
        if (DrawTextHover(box, 630, static_cast<int16_t>(92 + 16 * w), R, G, B, 255, 200) && host &&
            MouseState.LeftPressed) {
            RandomWorlds[w] = RandomWorlds[w] ? 0 : 1;
            if (!RandomWorlds[0] && !RandomWorlds[1] && !RandomWorlds[2] && !RandomWorlds[3])
                RandomWorlds[w] = 1;
            SendPlayerList();
        }
    }
    Text(MenuTexts[27], 690, 159);
    if (Button(std::to_string(RandomMapsCount), 690, 173) && host &&
        (MouseState.LeftPressed || MouseState.RightPressed)) {
        RandomMapsCount = static_cast<int16_t>(RandomMapsCount + (MouseState.LeftPressed ? 1 : -1));
        SendPlayerList();
    }
    if (RandomMapsCount > RandomTotalGames)
        ++RandomTotalGames;
    RandomMapsCount = std::max<int16_t>(RandomMapsCount, 1);
    Text(MenuTexts[28], 690, 191);
    if (Button(std::to_string(RandomTotalGames), 690, 205) && host &&
        (MouseState.LeftPressed || MouseState.RightPressed)) {
        RandomTotalGames = static_cast<int16_t>(RandomTotalGames + (MouseState.LeftPressed ? 1 : -1));
        SendPlayerList();
    }
    if (host && RandomTotalGames < RandomMapsCount) {
        RandomMapsCount = std::max<int16_t>(static_cast<int16_t>(RandomMapsCount - 1), 1);
        RandomTotalGames = RandomMapsCount;
    }
    RandomTotalGames = std::min<int16_t>(RandomTotalGames, 100);
    if (Button(MenuTexts[29], 690, 228) && host && MouseState.LeftPressed) {
        PlayMenuClick();
        RandomPlayList();
        SendPlayerList();
    }
    if (Button(MenuTexts[30], 690, 266) && host && MouseState.LeftReleased) {
        PlayMenuClick();
        PlayList.Count = 0;
        SendPlayerList();
    }
    if (Button(MenuTexts[31], 690, 282) && host && MouseState.LeftPressed && PlayList.Count > 0) {
        PlayMenuClick();
        GoTo(msSavePlayList);
        TextFocus = 3;
    }
    if (Button(MenuTexts[32], 690, 298) && host && MouseState.LeftPressed) {
        PlayMenuClick();
        FileListTop = 0;
        GoTo(msLoadPlayList);
    }
}

void PlayListRows(bool host) {
    const int count = MapsInPlayList();
    PlayList.ScrollTop = static_cast<int16_t>(
        ScrolledTop(PlayList.ScrollTop, count, BrowserRows, 540, 90, 590, 400, 565, 167, 323, false));
    if (count == 0) {
        const int texts[] = {35, 36, 37, 38};
        for (int i = 0; i < 4; ++i)
            Text(MenuTexts[texts[i]], 375, static_cast<int16_t>(170 + 16 * i));
        return;
    }
    int deleted = -1;
    bool changed = false;
    for (int i = BrowserRows - 1; i >= 0; --i) {
        const int e = PlayList.ScrollTop + i;
        if (e >= count)
            continue;
        TPlayListEntry &entry = PlayList.Entries[e];
        const auto y = static_cast<int16_t>(93 + 16 * i);
        if (DrawTextHover(std::to_string(entry.Repeat) + "x", 490, y, R, G, B, 255, 200) && host) {
            if (MouseState.LeftPressed) {
                entry.Repeat = static_cast<int16_t>(std::min<int>(entry.Repeat + 1, 32767));
                changed = true;
            } else if (MouseState.RightPressed) {
                --entry.Repeat;
                if (entry.Repeat <= 0)
                    deleted = e;
                changed = true;
            }
        }
        if (DrawTextFit(entry.DisplayName, 280, y, R, G, B, 255, 200, 191) && host &&
            MouseState.RightPressed) {
            deleted = e;
            changed = true;
        }
    }
    if (deleted >= 0) {
        std::move(PlayList.Entries + deleted + 1, PlayList.Entries + count, PlayList.Entries + deleted);
        PlayList.Count = static_cast<int16_t>(count - 1);
    }
    if (changed) {
        CountPlayListGames();
        SendPlayerList();
    }
}

void WorldMapRows(bool host) {
    const TWorldMapList &world = WorldTable[BrowserWorld];
    const int maps = MapsInWorld(world);
    int16_t &top = BrowserScroll[BrowserWorld];
    top = static_cast<int16_t>(ScrolledTop(top, maps, BrowserRows, 220, 90, 270, 400, 245, 167, 323, false));
    for (int i = 0; i < BrowserRows && top + i < maps; ++i) {
        const int m = top + i;
        const auto y = static_cast<int16_t>(93 + 16 * i);
        const bool loose = !world.InArchive[m];
        const uint8_t r = loose ? 255 : R, g = loose ? 200 : G, b = loose ? 110 : B;
        const bool over = DrawTextFit(world.Titles[m], 20, y, r, g, b, 255, loose ? 150 : MenuDimAlpha, 192);
        if (!host)
            continue;
        if (!world.Available[m]) {
            DrawText("---------------------------", 20, y, R, G, B, MenuDimAlpha);
            if (over)
                SetTooltip(MenuTexts[33], MenuTexts[34]);
        } else if (over && MouseState.LeftPressed) {
            PlayMenuClick();
            AddPlayListMap(BrowserWorld, static_cast<int16_t>(m));
            SendPlayerList();
        }
    }
}

} // namespace

void MapBrowserScreen() {
    SetErrSite(71077);
    LobbyScreenActive = 1;
    const bool host = IsServer != 0;
    BrowserWorld = static_cast<int16_t>(std::clamp<int>(BrowserWorld, 0, 3));
    DrawPanel(10, 60, 270, 90, 10);
    DrawPanel(270, 60, 590, 90, 10);
    DrawPanel(590, 60, 790, 400, 10);
    DrawPanel(10, 90, 220, 400, 10);
    DrawPanel(220, 90, 270, 400, 10);
    DrawPanel(270, 90, 480, 400, 10);
    DrawPanel(480, 90, 540, 400, 10);
    DrawPanel(540, 90, 590, 400, 10);
    DrawLobbyChat();
    if (Button(MenuTexts[24] + WorldNames[BrowserWorld], 140, 60) &&
        (MouseState.LeftPressed || MouseState.RightPressed))
        BrowserWorld = static_cast<int16_t>((BrowserWorld + (MouseState.LeftPressed ? 1 : 3)) % 4);
    Text(MenuTexts[25], 430, 60);
    RandomSettings(host);
    if (MenuState != msMapBrowser)
        return;
    WorldMapRows(host);
    PlayListRows(host);
    DrawLobbyBottom();
    if (ScreenButton(FrameBack, 690, 340) || LastKey == KeyEscape) {
        LastKey = 0;
        GoTo(msLobby);
    }
}

namespace {

// The play-list files as the save and load screens list them: read as the screen opens (it was not the
// screen of the last menu frame) and again on the frame after a list was saved or deleted there, not
// every frame.
struct TListedFiles {
    std::vector<std::string> Names;
    uint16_t Screen = 0;
    int64_t Frame = -2;
};
TListedFiles Listed;
// The file of the row chosen in the save screen: saving under the name it shows writes that file, however
// the name it shows differs from its file's (a letter outside the game's letters, say).
std::string SaveOverFile;

void ReadListedFilesAgain() {
    Listed.Frame = -2;
}

// The panels, the chat and the title of the save and load screens, whose list ends at Bottom; the
// play-list files.
const std::vector<std::string> &FileScreenTop(const std::string &title, int16_t bottom) {
    LobbyScreenActive = 1;
    DrawPanel(200, 60, 600, 90, 10);
    DrawPanel(200, 90, 550, bottom, 10);
    DrawPanel(550, 90, 600, bottom, 10);
    DrawLobbyChat();
    Text(title, 400, 57);
    if (Listed.Screen != MenuState || Listed.Frame + 1 != MenuScreenFrames) {
        if (Listed.Screen != MenuState || Listed.Frame != -2)
            SaveOverFile.clear();
        Listed.Names = MapListFiles();
    }
    Listed.Screen = MenuState;
    Listed.Frame = MenuScreenFrames;
    return Listed.Names;
}

// The file list of the save and load screens; the row pressed (left or right), or -1.
int FileRows(const std::vector<std::string> &files, int rows, int16_t arrowUpY, int16_t arrowDownY,
             int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t arrowX, bool &right) {
    FileListTop = static_cast<int16_t>(ScrolledTop(FileListTop, static_cast<int32_t>(files.size()), rows, x1,
                                                   y1, x2, y2, arrowX, arrowUpY, arrowDownY, true));
    int pressed = -1;
    for (int i = 0; i < rows && FileListTop + i < static_cast<int>(files.size()); ++i) {
        if (!Button(
                FitTextToWidth(MapListShownName(files[static_cast<size_t>(FileListTop + i)]), FileNameWidth),
                400, static_cast<int16_t>(92 + 16 * i)))
            continue;
        if (MouseState.LeftPressed || MouseState.RightPressed) {
            pressed = FileListTop + i;
            right = MouseState.RightPressed != 0;
        }
        if (rows == SaveListRows)
            SetTooltip(MenuTexts[40], MenuTexts[41]);
    }
    return pressed;
}

} // namespace

void SavePlayListScreen() {
    SetErrSite(71078);
    const std::vector<std::string> &files = FileScreenTop(MenuTexts[39], 310);
    bool right = false;
    const int row = FileRows(files, SaveListRows, 93, 193, 550, 90, 600, 310, 577, right);
    if (row >= 0 && right) {
        DeleteFile(MapListFolder() + files[static_cast<size_t>(row)]);
        ReadListedFilesAgain();
    } else if (row >= 0) {
        SaveOverFile = files[static_cast<size_t>(row)];
        PlayListSaveName = MapListShownName(SaveOverFile);
    }
    // Saved under the chosen row's name, the list goes into that row's file.
    const std::string saveFile =
        !SaveOverFile.empty() && MapListShownName(SaveOverFile) == PlayListSaveName ? SaveOverFile : "";
    if (TextButton(MenuTexts[43], 400, 315, R, G, B, 255, 200) && MouseState.LeftPressed)
        TextFocus = 3;
    if (TextFocus == 3) {
        if (LastKey != KeyEnter && LastKey != KeyEscape)
            EditFileName(PlayListSaveName, 200);
        // A name taken from a long file name shows its end, where typing goes on.
        if (TextWidth(PlayListSaveName + "_") > FileNameWidth)
            DrawTextTail(PlayListSaveName, 400 - FileNameWidth / 2, 331,
                         static_cast<int16_t>(FileNameWidth - TextWidth("_")), R, G, B, 255,
                         CursorBlink != 0);
        else
            DrawTextCenteredCaret(PlayListSaveName, 400, 331, R, G, B, 255, CursorBlink != 0);
    } else if (Button(FitTextToWidth(PlayListSaveName, FileNameWidth), 400, 331) && MouseState.LeftPressed) {
        TextFocus = 3;
    }
    if (!PlayListSaveName.empty() && (!saveFile.empty() || MapListExists(PlayListSaveName)))
        Text(MenuTexts[42], 400, 347, 128);
    DrawLobbyBottom();
    if (ScreenButton(FrameBack, 350, 370) || LastKey == KeyEscape) {
        LastKey = 0;
        TextFocus = 0;
        GoTo(msMapBrowser);
    } else if ((ScreenButton(FrameOk, 480, 370) || (LastKey == KeyEnter && TextFocus == 3)) &&
               !PlayListSaveName.empty()) {
        LastKey = 0;
        // A list that could not be written is told; the browser goes on with the list as it is.
        SaveMapListOrTell(PlayListSaveName, saveFile);
        ReadListedFilesAgain();
        TextFocus = 0;
        GoTo(msMapBrowser);
    }
}

void LoadPlayListScreen() {
    SetErrSite(71079);
    const std::vector<std::string> &files = FileScreenTop(MenuTexts[44], 350);
    bool right = false;
    const int row = FileRows(files, LoadListRows, 157, 283, 550, 90, 600, 350, 576, right);
    DrawLobbyBottom();
    if (row >= 0 && !right && IsServer) {
        PlayMenuClick();
        LoadMapListFile(files[static_cast<size_t>(row)]);
        SendPlayerList();
        GoTo(msMapBrowser);
    } else if (ScreenButton(FrameBack, 400, 364) || LastKey == KeyEscape) {
        LastKey = 0;
        GoTo(msMapBrowser);
    }
}

#include "tests/support/menu_driver.h"

#include <memory>

#include "core/game_state.h"
#include "core/input.h"
#include "core/main_loop.h"
#include "core/settings.h"
#include "core/startup.h"
#include "data/graphics_sets.h"
#include "frontend/menu.h"
#include "net/message_envelope.h"
#include "platform/gl.h"
#include "platform/window.h"
#include "render/draw_record.h"
#include "tests/support/font_fixture.h"

namespace {
bool CloseRequested = false;

void RecordClose() {
    CloseRequested = true;
}
} // namespace

TMenuDriver::TMenuDriver() {
    if (!GlContextExists()) {
        FillGlTableWithNoOps(gl);
        DrawWithoutContext = true;
    }
    DrawRecord.Active = true;
    CloseRequested = false;
    TickCalls.CloseMainForm = &RecordClose;
    StartupPending = 0;
    QuitRequested = 0;
    MainFormClosed = false;
    InputEnabled = 1;
    // No key is pending: the last key pressed before (in a level, the key the hero walked with) would be
    // typed into the first text line a screen edits.
    LastKey = 0;
    LogosRunning = 0;
    UseFixedStepClock(1);
    // A search of the local network started from the menus stays on this machine.
    GameConfig.LanSearchAddress = "127.255.255.255";
    // The clock's first reading counts no time: one tick to start it.
    Ticks(1);
}

TMenuDriver::~TMenuDriver() {
    FreeNetwork();
    GameConfig.LanSearchAddress = DefaultLanSearchAddress;
    DrawRecord = TDrawRecord{};
    DrawWithoutContext = false;
    ResetTickCalls();
}

void TMenuDriver::Ticks(int n) {
    for (int i = 0; i < n; ++i)
        Timer1Timer();
}

void TMenuDriver::Move(int x, int y) {
    Panel1MouseMove(x, y);
    Ticks(1);
}

void TMenuDriver::Click(int x, int y) {
    Move(x, y);
    Panel1MouseDown(1, x, y);
    Ticks(1);
    Panel1MouseUp(1, x, y);
    // The frame after the release shows where the click led.
    Ticks(2);
}

bool TMenuDriver::RightClickText(const std::string &text) {
    const TDrawnItem *item = FindShownText(text);
    if (item == nullptr)
        return false;
    int x = 0, y = 0;
    ItemClickPoint(*item, x, y);
    Move(x, y);
    Panel1MouseDown(2, x, y);
    Ticks(1);
    Panel1MouseUp(2, x, y);
    Ticks(2);
    return true;
}

bool TMenuDriver::ClickItem(const TDrawnItem *item) {
    if (item == nullptr)
        return false;
    int x = 0, y = 0;
    ItemClickPoint(*item, x, y);
    Click(x, y);
    return true;
}

bool TMenuDriver::ClickText(const std::string &text) {
    return ClickItem(FindShownText(text));
}

bool TMenuDriver::ClickFrame(int frame) {
    return ClickItem(FindShownFrame(SetMenu, frame));
}

void TMenuDriver::Key(uint16_t code, uint8_t shift) {
    FormKeyDown(code, shift);
    Ticks(1);
    FormKeyUp(code, shift);
    Ticks(2);
}

bool TMenuDriver::Closed() const {
    return CloseRequested;
}

TMenuRequests MenuRequests;

void MenuFrameWithoutRequests() {
    BeginDrawRecord();
    MenuScreens();
    if (StartGameRequest) {
        ++MenuRequests.GameStarts;
        StartGameRequest = 0;
    }
    if (ColorDepthRequest) {
        ++MenuRequests.DepthSwitches;
        ColorDepthRequest = 0;
    }
    LastKey = 0;
    // The frame stands for one the screen shows: its items can be clicked.
    PresentDrawRecord();
}

void InstallMenuFixtureFrames() {
    BuildFixtureFont(0);
    for (int i = 0; i <= 46; ++i) {
        if (i == 16) // the panel frame of the fixture font
            continue;
        auto f = std::make_unique<TFrameRec>();
        // Wide row buttons, narrow answer buttons, small arrows.
        f->Width = static_cast<int16_t>(i == 37 || i == 38 ? 110 : i >= 24 && i <= 29 ? 28 : 300);
        f->Height = 40;
        f->Right = f->Width - 1;
        f->Bottom = f->Height - 1;
        f->InAtlas = 1;
        FrameTable[SetMenu][i] = std::move(f);
    }
    GraphicsSets[SetMenu].FrameCount = 47;
    auto pointer = std::make_unique<TFrameRec>();
    pointer->Left = pointer->Top = 256;
    pointer->Right = pointer->Bottom = 271;
    pointer->Width = pointer->Height = 16;
    pointer->InAtlas = 1;
    FrameTable[SetCursors][0] = std::move(pointer);
}

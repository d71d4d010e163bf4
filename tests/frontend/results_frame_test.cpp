// The results table: the icons of the game history by event kind (with the events of a host's list that
// name items or players the table does not have), and the sideways scroll of the history.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/fights.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/players.h"
#include "data/graphics_sets.h"
#include "data/map_data.h"
#include "frontend/menu_widgets.h"
#include "frontend/results_frame.h"
#include "platform/gl.h"
#include "render/draw_record.h"
#include "render/panel.h"
#include "tests/support/game_state_test.h"
#include "tests/support/menu_driver.h"

namespace {

// Frames of a 36-pixel box from (Left, Left) on their canvas: the icons lie at the canvas's corner, the
// map-keys pictures around its anchor (256, 256).
void FillSet(int set, int frames, int left) {
    for (int i = 0; i < frames; ++i) {
        auto f = std::make_unique<TFrameRec>();
        f->Left = f->Top = left;
        f->Right = f->Bottom = left + 35;
        f->Width = f->Height = 36;
        FrameTable[set][i] = std::move(f);
    }
}

class ResultsFrame : public GameStateTest {
protected:
    void SetUp() override {
        FillGlTableWithNoOps(gl);
        DrawWithoutContext = true;
        DrawRecord.Active = true;
        InstallMenuFixtureFrames();
        FillSet(SetMenuGH, 17, 0);
        FillSet(SetMapKeys, 27, 238);
        FrameTicks = 1;
        MouseState = TMouseState{};
        MenuAnimValue = 0;
        MenuAnimTarget = 0;
        ResultsScrollSpeed = 0;
        PlayerCount = 2;
        // A door key and the skull key's first part.
        MapItemCount = 2;
        MapItems[0].ItemType = 5;
        MapItems[1].ItemType = 100;
    }
    void Events(std::vector<TFrameEvent> events) {
        FrameEvents = std::move(events);
        FrameEventCount = static_cast<uint16_t>(FrameEvents.size());
    }
    // The history's pictures of the frame drawn: set, frame and whether tinted with the key colour.
    std::vector<std::string> HistoryPictures() {
        BeginDrawRecord();
        DrawResultsFrame(false);
        std::vector<std::string> out;
        for (const TDrawnItem &i : DrawRecord.Items)
            if (i.Set == SetMenuGH || i.Set == SetMapKeys)
                out.push_back(std::to_string(i.Set) + "/" + std::to_string(i.Frame) +
                              (i.R == KeyColorR && i.B == KeyColorB && i.G == KeyColorG ? " tinted" : ""));
        return out;
    }
};

} // namespace

TEST_F(ResultsFrame, EachEventKindShowsItsIcon) {
    const struct {
        uint8_t Kind, Other;
        std::vector<std::string> Pictures;
    } cases[] = {
        {0, 0, {"29/0"}},
        {1, 3, {"29/1", "29/13"}},
        {2, 0, {"29/2"}},
        {3, 0, {"26/5 tinted"}},
        {3, 1, {"26/21"}},
        {4, 1, {"29/4"}},
        {5, 0, {}},
        {6, 0, {"29/8 tinted", "26/5 tinted"}},
        {7, 0, {"29/9", "26/5 tinted"}},
        {7, 1, {"29/9"}},
        {8, 0, {"29/3"}},
        // Items and players a host's list may name that this table does not have: nothing drawn.
        {3, 60, {}},
        {6, 2, {"29/8 tinted"}},
    };
    for (const auto &c : cases) {
        Events({{0, c.Kind, c.Other, 0, 100}});
        EXPECT_EQ(HistoryPictures(), c.Pictures) << "kind " << int(c.Kind) << " other " << int(c.Other);
    }
    Events({{9, 0, 0, 0, 100}});
    EXPECT_TRUE(HistoryPictures().empty()) << "a player beyond the table's rows";
}

TEST_F(ResultsFrame, TheHistoryScrollsWithTheStripsAndGlidesToAStop) {
    Events(std::vector<TFrameEvent>(40, TFrameEvent{0, 0, 0, 0, 100}));
    const float max = 40 * 44 + 228 - 570;
    // Held in the right strip the speed grows to 25 a step.
    MouseState.X = 780;
    MouseState.Y = 200;
    MouseState.Left = 1;
    for (int i = 0; i < 200; ++i)
        HistoryPictures();
    EXPECT_FLOAT_EQ(ResultsScrollSpeed, 25.0f);
    EXPECT_FLOAT_EQ(MenuAnimValue, max) << "the end of the history stops it";
    // Let go, it glides to a stop.
    MouseState.Left = 0;
    for (int i = 0; i < 40; ++i)
        HistoryPictures();
    EXPECT_FLOAT_EQ(ResultsScrollSpeed, 0.0f);
    // Held in the left strip it runs back to the start and no further.
    MouseState.X = 190;
    MouseState.Left = 1;
    for (int i = 0; i < 300; ++i)
        HistoryPictures();
    EXPECT_FLOAT_EQ(MenuAnimValue, 0.0f);
    EXPECT_EQ(MenuAnimTarget, 0);
}

TEST_F(ResultsFrame, WithoutEventsNothingScrolls) {
    Events({});
    MouseState.X = 780;
    MouseState.Y = 200;
    MouseState.Left = 1;
    for (int i = 0; i < 20; ++i)
        HistoryPictures();
    EXPECT_EQ(MenuAnimTarget, 0);
    for (const TDrawnItem &i : DrawRecord.Items)
        EXPECT_FALSE(i.Set == SetMenu && i.Frame == 46) << "no scroll bar";
}

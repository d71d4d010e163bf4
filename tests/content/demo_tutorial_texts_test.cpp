// Every instruction of the tutorial fits the place its step gives it, laid out with the demo font as the
// game lays it out: for every input device (the key names and the Enter hint change the texts) and every
// hero class (the skill lessons name the hero's skill), each line no wider than the step's width, and the
// last line ending above the Continue button of a step that has one, or else above the status panel's
// lower strip.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/font_map.h"
#include "core/game_state.h"
#include "core/player_types.h"
#include "core/players.h"
#include "core/settings.h"
#include "core/tutorial.h"
#include "data/graphics_files.h"
#include "data/graphics_sets.h"
#include "data/paks.h"
#include "data/world_graphics.h"
#include "render/font_text.h"
#include "tests/support/demo_play.h"
#include "tests/support/game_state_test.h"

namespace {

// The top of the single-view panel's lower strip, drawn over the bottom of the view.
constexpr int32_t PanelStripTop = 485;

// The lowest row a line's glyphs reach below the line's top.
int32_t LineBottom(const std::string &line) {
    int32_t bottom = 0;
    for (const char c : line)
        if (c != ' ')
            if (const TFrameRec *f = GetFrame(SetFont, CharGlyph[static_cast<uint8_t>(c)]))
                bottom = std::max<int32_t>(bottom, f->Bottom);
    return bottom;
}

class DemoTutorialTexts : public GameStateTest {
protected:
    void SetUp() override {
        StartDemoPlay();
        ASSERT_TRUE(LoadFrameSet("Font de", SetFont, 0, PakGraphics));
        BuildFontMap();
        PlayerCount = 1; // the hero, whose class the skill lessons name
    }
    void TearDown() override {
        FreeGraphicsSet(SetFont);
        EndDemoPlay();
    }
};

TEST_F(DemoTutorialTexts, EveryInstructionFitsItsPlace) {
    std::vector<int32_t> steps = {0, 1, 2, 3, 4, 5, 6, 11, 12, 110};
    for (int32_t s = 14; s <= 40; ++s)
        steps.push_back(s);
    int checked = 0;
    for (uint16_t device = DeviceMouse; device <= DeviceKeybOnly; ++device)
        for (uint8_t heroClass = 1; heroClass <= HeroClassCount; ++heroClass)
            for (const int32_t step : steps) {
                GameConfig.Device1 = device;
                PlayerRecords[0].HeroClass = heroClass;
                const std::string text = TutorialText(step);
                if (text.empty())
                    continue;
                SCOPED_TRACE("step " + std::to_string(step) + " device " + std::to_string(device) +
                             " class " + std::to_string(heroClass) + ": " + text);
                const TTutorialTextPlace place = TutorialTextPlace(step);
                const std::vector<std::string> lines = TutorialWrapLines(text, place.Width);
                ASSERT_FALSE(lines.empty());
                for (const std::string &line : lines)
                    EXPECT_LE(TextWidth(line), place.Width) << line;
                const int32_t bottom = place.Y + FontLineHeight * static_cast<int32_t>(lines.size() - 1) +
                                       LineBottom(lines.back());
                EXPECT_LT(bottom, place.Button ? TutorialButtonRect[1] : PanelStripTop)
                    << lines.size() << " lines";
                ++checked;
            }
    EXPECT_GT(checked, 100);
}

} // namespace

// What the menus play, heard on a fake sound device: a picture button's "Select" at 80 per cent of its
// frequency when pressed and at the frame's click pitch when released, and the "MenuTick" click of a text
// button at 70 to 97 per cent.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/debug_form.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/random.h"
#include "frontend/current_save.h"
#include "frontend/menu.h"
#include "media/sound.h"
#include "platform/files.h"
#include "render/draw_record.h"
#include "tests/support/game_state_test.h"
#include "tests/support/menu_driver.h"
#include "tests/support/sound_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/lib/sound_writers.h"

namespace {

constexpr uint32_t Rate = 22050;

class MenuSoundsTest : public GameStateTest {
protected:
    void SetUp() override {
        DataPath = dir.Path();
        PakPath = DataPath;
        std::vector<uint8_t> pak;
        std::vector<SoundPakEntry> sounds;
        for (const char *name : {"Select", "MenuTick", "Start"})
            sounds.push_back({name, ToneWav(440, 500, 1, Rate), SoundPakWav, 0, 2});
        ASSERT_TRUE(BuildSoundPak(sounds, pak));
        ASSERT_TRUE(WriteFileAtomic(dir.File("03"), pak.data(), pak.size()));
        auto device = std::make_unique<FakeAudioDevice>();
        fake = device.get();
        // The menu sounds are loaded only while the sound is on, which an earlier test of this process
        // may have left off when it found no sound device.
        SoundEnabled = 1;
        SoundsInit(std::move(device));
        ASSERT_GE(MenuSounds.Select, 0);
        Form2.CheckBox24 = true;
        InstallMenuFixtureFrames();
        InMenu = 1;
        MenuNeedsInit = 0;
        RandSeed = 3;
    }
    void TearDown() override { SoundSystem.reset(); }

    // The frequencies set since the last call, as per cent of the sounds' own rate.
    std::set<uint32_t> Played() {
        std::set<uint32_t> out;
        for (; seen < fake->Calls.size(); ++seen)
            if (fake->Calls[seen].rfind("SetFrequency ", 0) == 0)
                out.insert(static_cast<uint32_t>(
                    (std::stoul(fake->Calls[seen].substr(fake->Calls[seen].rfind(' ') + 1)) * 100 +
                     Rate / 2) /
                    Rate));
        return out;
    }

    TempDir dir;
    FakeAudioDevice *fake = nullptr;
    size_t seen = 0;
};

} // namespace

TEST_F(MenuSoundsTest, ButtonsAndTextButtonsSoundAsTheyArePressedAndReleased) {
    TMenuDriver driver;
    MenuState = msMainMenu;
    driver.Ticks(2);
    const TDrawnItem *row = FindDrawnFrame(28, 4);
    ASSERT_NE(row, nullptr);
    int x = 0, y = 0;
    ItemClickPoint(*row, x, y);
    driver.Move(x, y);
    Played();
    Panel1MouseDown(1, x, y);
    driver.Ticks(1);
    EXPECT_EQ(Played(), std::set<uint32_t>{80});
    Panel1MouseUp(1, x, y);
    driver.Ticks(1);
    const std::set<uint32_t> release = Played();
    ASSERT_EQ(release.size(), 1u);
    EXPECT_TRUE(*release.begin() == 65 || *release.begin() == 70 || *release.begin() == 75)
        << *release.begin();

    // A text button's click: "MenuTick" at 70 + 3 k per cent.
    CurrentSave = tSP_SaveGame{};
    CurrentSave.LevelReached = 3;
    MenuState = msLevels;
    driver.Ticks(2);
    Played();
    ASSERT_TRUE(driver.ClickText("Guts Of Past"));
    const std::set<uint32_t> click = Played();
    ASSERT_EQ(click.size(), 1u);
    EXPECT_GE(*click.begin(), 70u);
    EXPECT_EQ((*click.begin() - 70) % 3, 0u);
    EXPECT_LE(*click.begin(), 97u);
}

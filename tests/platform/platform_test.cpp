#include "platform/audio.h"
#include "platform/crash_signal.h"
#include "platform/files.h"
#include "platform/idle_loop.h"
#include "platform/ini.h"
#include "platform/keycodes.h"
#include "platform/message_box.h"
#include "tests/support/temp_dir.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {
TEST(KeyCodes, TranslationTable) {
    struct Case {
        int scancode, keycode;
        bool numLock;
        uint16_t vk;
    };
    const Case cases[] = {
        {SDL_SCANCODE_A, SDLK_a, false, 65},
        {SDL_SCANCODE_Z, SDLK_z, false, 90},
        {SDL_SCANCODE_0, SDLK_0, false, 48},
        {SDL_SCANCODE_9, SDLK_9, false, 57},
        {SDL_SCANCODE_F1, SDLK_F1, false, 112},
        {SDL_SCANCODE_F12, SDLK_F12, false, 123},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, false, 13},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, false, 27},
        {SDL_SCANCODE_SPACE, SDLK_SPACE, false, 32},
        {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, false, 16},
        {SDL_SCANCODE_RCTRL, SDLK_RCTRL, false, 17},
        {SDL_SCANCODE_LALT, SDLK_LALT, false, 18},
        {SDL_SCANCODE_PAUSE, SDLK_PAUSE, false, 19},
        {SDL_SCANCODE_LEFT, SDLK_LEFT, false, 37},
        {SDL_SCANCODE_UP, SDLK_UP, false, 38},
        {SDL_SCANCODE_RIGHT, SDLK_RIGHT, false, 39},
        {SDL_SCANCODE_DOWN, SDLK_DOWN, false, 40},
        {SDL_SCANCODE_INSERT, SDLK_INSERT, false, 45},
        {SDL_SCANCODE_DELETE, SDLK_DELETE, false, 46},
        {SDL_SCANCODE_KP_8, SDLK_KP_8, true, 104},
        {SDL_SCANCODE_KP_8, SDLK_KP_8, false, 38},
        {SDL_SCANCODE_KP_5, SDLK_KP_5, false, 12},
        {SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, false, 107},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, false, 13},
        {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, false, 8},
        {SDL_SCANCODE_TAB, SDLK_TAB, false, 9},
        // Letters follow the layout: the key in the place of Q that types 'a' on a French layout.
        {SDL_SCANCODE_Q, SDLK_a, false, 65},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VirtualKeyFromSdl(c.scancode, c.keycode, c.numLock), c.vk)
            << SDL_GetScancodeName(static_cast<SDL_Scancode>(c.scancode));
}

TEST(IniFile, NamesIgnoreCaseAndBadValuesGiveDefaults) {
    TempDir dir;
    WriteTextFile(dir.File("t.ini"), "[Game Initialization]\nmusic_volume = 12\nbad=1x\nf=2,5\nhex=0x10\n");
    TIniFile ini(dir.File("t.ini"));
    EXPECT_EQ(ini.ReadInteger("game initialization", "Music_Volume", 5), 12);
    EXPECT_EQ(ini.ReadInteger("Game initialization", "bad", 5), 5);
    EXPECT_EQ(ini.ReadInteger("Other", "Music_Volume", 5), 5);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Game initialization", "f", 0), 2.5);
    EXPECT_EQ(ini.ReadInteger("Game initialization", "hex", 0), 16);
}

TEST(IniFile, WritesAreWholeAndValuesCannotAddLines) {
    TempDir dir;
    TIniFile ini(dir.File("t.ini"));
    ini.WriteString("S", "Name", "evil\r\n[S]\r\nP1Type=9");
    ASSERT_TRUE(ini.UpdateFile());
    TIniFile back(dir.File("t.ini"));
    EXPECT_FALSE(back.KeyExists("S", "P1Type"));
    EXPECT_EQ(ListFiles(dir.Path()), std::vector<std::string>{"t.ini"}); // no temporary left over
}

// Many sections and keys, written and read in any case, a repeated key counting where it comes last:
// every value reads back, and the file keeps every line where it was.
TEST(IniFile, ManyKeysReadBackInAnyCaseAndKeepTheirOrder) {
    TempDir dir;
    std::string body;
    for (int s = 0; s < 40; ++s) {
        body += "[Sec" + std::to_string(s) + "]\n";
        for (int k = 0; k < 30; ++k)
            body += "Key" + std::to_string(k) + "=" + std::to_string(s * 100 + k) + "\n";
    }
    body += "[SEC3]\nKEY7=repeated\n";
    WriteTextFile(dir.File("t.ini"), body);
    TIniFile ini(dir.File("t.ini"));
    ini.WriteInteger("sec39", "key29", -1);
    ini.WriteString("Added", "New", "v");
    for (int s = 0; s < 40; ++s)
        for (int k = 0; k < 30; ++k) {
            const int64_t want = s == 39 && k == 29 ? -1 : s * 100 + k;
            if (s == 3 && k == 7)
                continue;
            ASSERT_EQ(ini.ReadInteger("SEC" + std::to_string(s), "key" + std::to_string(k), 0), want)
                << s << " " << k;
        }
    EXPECT_EQ(ini.ReadString("sec3", "Key7", ""), "repeated");
    const std::string text = ini.Text();
    std::string kept = body;
    const size_t changed = kept.find("Key29=3929\n");
    kept.replace(changed, 11, "Key29=-1\n");
    EXPECT_TRUE(text == kept + "[Added]\nNew=v\n\n") << "a line was changed or moved";
}

TEST(Files, CaseInsensitiveLookUpAndBackslashes) {
    TempDir dir;
    MakeDirs(dir.File("Data/Saves"));
    WriteTextFile(dir.File("Data/Saves/01.save"), "x");
    EXPECT_EQ(NativePath(dir.Path() + "data\\SAVES\\01.SAVE"), dir.File("Data/Saves/01.save"));
    EXPECT_EQ(NativePath(dir.Path() + "data\\new.txt"), dir.File("Data/new.txt"));
}

TEST(MessageBoxText, LongMessagesAreBrokenIntoLinesOfSeventyCharacters) {
    const std::string question =
        "No hardware acceleration was found for OpenGL: the game will run very slowly with the software "
        "renderer. Do you want to continue anyway?";
    struct Case {
        std::string text, wrapped;
    };
    const Case cases[] = {
        {"short", "short"},
        {"", ""},
        {question, "No hardware acceleration was found for OpenGL: the game will run very\n"
                   "slowly with the software renderer. Do you want to continue anyway?"},
        {std::string(75, 'x') + " end", std::string(70, 'x') + "\n" + "xxxxx end"},
        {"first line\nsecond line", "first line\nsecond line"},
        {std::string(69, 'a') + "  b", std::string(69, 'a') + "\nb"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WrapMessageText(c.text), c.wrapped) << c.text;
    std::string path = "Error Detected. Last Error Site: 1417. Error Map Written To File: /home/user/" +
                       std::string(120, 'p') + "/Error Map.txt";
    std::string wrapped = WrapMessageText(path);
    size_t start = 0;
    for (size_t nl; (nl = wrapped.find('\n', start)) != std::string::npos; start = nl + 1)
        EXPECT_LE(nl - start, 70u);
    EXPECT_LE(wrapped.size() - start, 70u);
}

TEST(IdleTimer, NeverReentersAndStopsWhenDisabled) {
    IdleTimer timer;
    int calls = 0;
    timer.SetHandler([&] {
        ++calls;
        EXPECT_FALSE(timer.Fire()); // a dialog inside a tick would pump the loop: no second tick
        return true;
    });
    EXPECT_FALSE(timer.Fire());
    timer.SetEnabled(true);
    EXPECT_TRUE(timer.Fire());
    EXPECT_EQ(calls, 1);
}
} // namespace

// The line is made without allocation in a fixed buffer: whatever the numbers and the name, it ends within
// the buffer, terminated, and says where the fault was taken: in the main thread, or in another one by its
// number and its own name (a byte the terminal would not show as a letter is shown as "?").
TEST(FatalSignalLine, SaysTheThreadAndNeverPassesItsBuffer) {
    struct Case {
        size_t size;
        int signal;
        uintptr_t address;
        long thread, mainThread;
        const char *name;
        const char *expected;
        long sender = -1, ownProcess = 0; // a signal another program sent, not a fault
    };
    const Case cases[] = {
        {FatalSignalLineSize, 11, 0, 77, 77, "duskvorth",
         "Fatal signal 11 sent by process 5491 in the main thread\n", 5491, 77},
        {FatalSignalLineSize, 6, 0, 77, 77, "duskvorth",
         "Fatal signal 6 raised by the game itself in the main thread\n", 77, 77},
        {FatalSignalLineSize, 11, 0x10, 77, 77, "duskvorth",
         "Fatal signal 11 at address 0x10 in the main thread\n"},
        {FatalSignalLineSize, 7, UINTPTR_MAX, 80, 77, "alsoft-mixer",
         "Fatal signal 7 at address 0xffffffffffffffff in thread 80 (alsoft-mixer), not the main thread 77: "
         "the "
         "crash report's sites are the main thread's\n"},
        {FatalSignalLineSize, 11, 0x10, 80, 77, "llvm\tpipe\n\x7f",
         "Fatal signal 11 at address 0x10 in thread 80 (llvm?pipe?"
         "?), not the main thread 77: the crash "
         "report's sites are the main thread's\n"},
        {FatalSignalLineSize, 11, 0x10, 80, 77, "",
         "Fatal signal 11 at address 0x10 in thread 80, not the main thread 77: the crash report's sites are "
         "the main thread's\n"},
        {FatalSignalLineSize, 11, 0x10, 80, 77, nullptr,
         "Fatal signal 11 at address 0x10 in thread 80, not the main thread 77: the crash report's sites are "
         "the main thread's\n"},
        {48, 11, 0x10, 80, 77, "alsoft-mixer", "Fatal signal 11 at address 0x10 in thread 80 (a"},
        {14, 11, 0, 77, 77, "duskvorth", "Fatal signal "},
        {1, 11, 0, 77, 77, "duskvorth", ""},
    };
    for (const Case &c : cases) {
        char out[FatalSignalLineSize + 8];
        std::memset(out, '#', sizeof(out));
        const size_t n = FormatFatalSignalLine(out, c.size, c.signal, c.address, c.thread, c.mainThread,
                                               c.name, c.sender, c.ownProcess);
        EXPECT_EQ(std::string(out, n), c.expected) << c.size;
        EXPECT_EQ(out[n], 0) << c.size;
        EXPECT_LT(n, c.size);
        EXPECT_EQ(out[c.size], '#') << "wrote past the buffer of " << c.size;
    }
}

namespace {

// The time the output waits by as it closes: it passes only as the output sleeps.
int64_t FakeNs = 0, SleptNs = 0;
int64_t FakeNow() {
    return FakeNs;
}
void FakeSleepUntil(int64_t ns) {
    if (ns > FakeNs) {
        SleptNs += ns - FakeNs;
        FakeNs = ns;
    }
}
constexpr int64_t FakeStart = 1'000'000'000'000;
// An output that plays on, and one that has stopped playing (a sound server that takes no more samples) and
// comes back only ten seconds later.
int64_t PlaysOn() {
    return FakeNs - FakeStart;
}
int64_t StandsStill() {
    return std::max<int64_t>(0, FakeNs - FakeStart - 10'000'000'000);
}

// Closed right after a voice it plays was stopped, the system's output waits until that voice's fade has
// been played, by the device's clock; a device whose clock stands still is waited for a second, not longer.
TEST(AudioOutput, ClosingWaitsForTheLastFadesASecondAtMost) {
    const struct {
        const char *What;
        int64_t (*Played)();
        int64_t AtLeastNs, AtMostNs;
    } cases[] = {{"the output plays on", &PlaysOn, 5'000'000, 100'000'000},
                 {"its clock stands still", &StandsStill, 1'000'000'000, 1'002'000'000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        std::string error;
        std::unique_ptr<AudioDevice> device = OpenAudioDevice(&error);
        if (!device)
            GTEST_SKIP() << error;
        const AudioFormat format{1, 16, 22050};
        std::vector<int16_t> tone(22050);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = static_cast<int16_t>(i % 50 < 25 ? 8000 : -8000);
        const AudioVoice voice = device->CreateVoice(format, tone.data(), tone.size() * 2);
        ASSERT_NE(voice, 0);
        ASSERT_TRUE(device->Play(voice, true, AudioPlace::Software));
        device->Stop(voice); // heard: it fades out
        FakeNs = FakeStart;
        SleptNs = 0;
        UseAudioCloseClocks({&FakeNow, &FakeSleepUntil, c.Played});
        device.reset();
        UseAudioCloseClocks({});
        EXPECT_GE(SleptNs, c.AtLeastNs);
        EXPECT_LE(SleptNs, c.AtMostNs);
    }
}

} // namespace

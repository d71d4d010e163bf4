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
#include <functional>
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
    WriteTextFile(dir.File("t.ini"), "[Game Initialization]\nmusic_volume = 12\nbad=x1\nf=2,5\nhex=0x10\n");
    TIniFile ini(dir.File("t.ini"));
    EXPECT_EQ(ini.ReadInteger("game initialization", "Music_Volume", 5), 12);
    EXPECT_EQ(ini.ReadInteger("Game initialization", "bad", 5), 5);
    EXPECT_EQ(ini.ReadInteger("Other", "Music_Volume", 5), 5);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Game initialization", "f", 0), 2.5);
    EXPECT_EQ(ini.ReadInteger("Game initialization", "hex", 0), 16);
}

// Values as players and other editors write them. A number is read from its start, as the classic readers
// of these files read it: what follows it (a comment, a unit, a typing slip) is no part of it, and a value
// with no number at its start gives the default. A boolean is a number or the word true or false.
TEST(IniFile, NumbersAreReadFromTheirStart) {
    constexpr int64_t DefInt = 55;
    constexpr double DefReal = 0.5;
    enum Flag { Off, On, Def };
    struct Case {
        const char *value;
        int64_t integer;
        double real;
        Flag flag;
    };
    const Case cases[] = {
        {"40", 40, 40, On},
        {"40 ; quieter", 40, 40, On},
        {"40;quieter", 40, 40, On},
        {"40\t# quieter", 40, 40, On},
        {"+40", 40, 40, On},
        {"040", 40, 40, On},
        {"-5", -5, -5, On},
        {"-5 ; below the range", -5, -5, On},
        {"0x28", 40, 40, On},
        {"0X28 ; hex", 40, 40, On},
        {"$28", 40, DefReal, On},
        {"40abc", 40, 40, On},
        {"3rd", 3, 3, On},
        {"1.5", 1, 1.5, On},
        {"1,25 ; brighter", 1, 1.25, On},
        {"1e2", 1, 100, On},
        {"0", 0, 0, Off},
        {"0 ; off", 0, 0, Off},
        {"0x", 0, 0, Off},
        {"2147483647", 2147483647, 2147483647, On},
        {"-2147483648", -2147483648LL, -2147483648.0, On},
        {"true", DefInt, DefReal, On},
        {"FALSE ; off", DefInt, DefReal, Off},
        {"True\t#on", DefInt, DefReal, On},
        {"truely", DefInt, DefReal, Def},
        {"", DefInt, DefReal, Def},
        {"abc", DefInt, DefReal, Def},
        {"; 40", DefInt, DefReal, Def},
        {"- 5", DefInt, DefReal, Def},
        {"--5", DefInt, DefReal, Def},
        {"+-5", DefInt, DefReal, Def},
        {"$", DefInt, DefReal, Def},
        {"$x1", DefInt, DefReal, Def},
        {"99999999999", DefInt, 99999999999.0, Def}, // no whole number the game holds
        {"1e999", 1, DefReal, On},
        {"nan", DefInt, DefReal, Def},
    };
    for (const Case &c : cases) {
        const TIniFile ini("t.ini", std::string("[S]\r\nKey=") + c.value + "\r\n");
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ini.ReadInteger("S", "key", DefInt), c.integer);
        EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "key", DefReal), c.real);
        EXPECT_EQ(ini.ReadBool("S", "key", false), c.flag == On);
        EXPECT_EQ(ini.ReadBool("S", "key", true), c.flag != Off);
        // A string is the whole value, as the classic readers keep it: a name may hold a ';'.
        EXPECT_EQ(ini.ReadString("S", "key", "def"), *c.value ? c.value : "");
    }
}

// A value that is one word by its nature (an address) is the word when a comment follows it after a
// blank; anything else after it leaves the whole value, for the address check to refuse.
TEST(IniFile, AWordMayHaveACommentAfterIt) {
    const struct {
        const char *value, *word;
    } cases[] = {
        {"192.0.2.7", "192.0.2.7"},
        {"192.0.2.7 ; office", "192.0.2.7"},
        {"192.0.2.7\t# office", "192.0.2.7"},
        {"192.0.2.7 x", "192.0.2.7 x"},
        {"192.0.2.7;office", "192.0.2.7;office"},
        {"; office", "; office"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TIniFile("t.ini", std::string("[S]\nKey=") + c.value).ReadWord("S", "key", "def"), c.word)
            << c.value;
}

// Writing the value a line reads as keeps the line byte for byte, whatever its form; a value the game
// changes takes the place of the old one in the line, which keeps the rest: its indentation, the key as
// the player wrote it, the blanks around '=', a comment after a number, and its line end.
TEST(IniFile, AChangedValueTakesOnlyThePlaceOfTheOldOne) {
    struct Case {
        const char *line;
        std::function<void(TIniFile &)> same, other;
        const char *changed;
    };
    const Case cases[] = {
        {"  music_VOLUME = 40 ; quieter\r\n", [](TIniFile &i) { i.WriteInteger("S", "Music_Volume", 40); },
         [](TIniFile &i) { i.WriteInteger("S", "Music_Volume", 70); }, "  music_VOLUME = 70 ; quieter\r\n"},
        {"Music_Volume=40;quieter\n", [](TIniFile &i) { i.WriteInteger("S", "Music_Volume", 40); },
         [](TIniFile &i) { i.WriteInteger("S", "Music_Volume", -7); }, "Music_Volume=-7;quieter\n"},
        {"Key=+0x28\t\t# hex\r", [](TIniFile &i) { i.WriteInteger("S", "Key", 40); },
         [](TIniFile &i) { i.WriteInteger("S", "Key", 41); }, "Key=41\t\t# hex\r"},
        // What follows a number without being a comment is taken away with it.
        {"Key=40abc \r\n", [](TIniFile &i) { i.WriteInteger("S", "Key", 40); },
         [](TIniFile &i) { i.WriteInteger("S", "Key", 41); }, "Key=41 \r\n"},
        {"Flag = true ; on\r\n", [](TIniFile &i) { i.WriteBool("S", "Flag", true); },
         [](TIniFile &i) { i.WriteBool("S", "Flag", false); }, "Flag = 0 ; on\r\n"},
        {"Flag=5\r\n", [](TIniFile &i) { i.WriteBool("S", "Flag", true); },
         [](TIniFile &i) { i.WriteBool("S", "Flag", false); }, "Flag=0\r\n"},
        {"Gamma\t=\t1,25 ; brighter\r\n", [](TIniFile &i) { i.WriteFloat("S", "Gamma", 1.25f); },
         [](TIniFile &i) { i.WriteFloat("S", "Gamma", 0.4f); }, "Gamma\t=\t0.4 ; brighter\r\n"},
        {"Gamma=1.2\r\n", [](TIniFile &i) { i.WriteFloat("S", "Gamma", 1.2f); },
         [](TIniFile &i) { i.WriteFloat("S", "Gamma", 1.0f); }, "Gamma=1\r\n"},
        {"Host=192.0.2.7 ; office\r\n", [](TIniFile &i) { i.WriteWord("S", "Host", "192.0.2.7"); },
         [](TIniFile &i) { i.WriteWord("S", "Host", "192.0.2.8"); }, "Host=192.0.2.8 ; office\r\n"},
        {"Host=192.0.2.7;office\r\n", [](TIniFile &i) { i.WriteWord("S", "Host", "192.0.2.7;office"); },
         [](TIniFile &i) { i.WriteWord("S", "Host", "192.0.2.8"); }, "Host=192.0.2.8\r\n"},
        // A string is its whole value: a new one takes the place of all of it.
        {"Name = Bob ; me  \r\n", [](TIniFile &i) { i.WriteString("S", "Name", "Bob ; me"); },
         [](TIniFile &i) { i.WriteString("S", "Name", "Al"); }, "Name = Al  \r\n"},
        {"Name=\n", [](TIniFile &i) { i.WriteString("S", "Name", ""); },
         [](TIniFile &i) { i.WriteString("S", "Name", "Al"); }, "Name=Al\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const std::string before = std::string("[S]\r\n; notes\r\n") + c.line;
        TIniFile ini("t.ini", before + "After=1\r\n");
        c.same(ini);
        EXPECT_EQ(ini.Text(), before + "After=1\r\n");
        c.other(ini);
        EXPECT_EQ(ini.Text(), std::string("[S]\r\n; notes\r\n") + c.changed + "After=1\r\n");
        // Back to the file's value: the line as it was.
        c.same(ini);
        EXPECT_EQ(ini.Text(), before + "After=1\r\n");
    }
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

/*
 * Pins down the trail of error sites, the crash report made from it, the easing curves and the
 * random sequence. SetErrSite stores numbers in a ring shared by the whole program, ErrorMapText
 * prints that ring oldest first, and WriteErrorMap puts the text into a file. Because ring,
 * position and written flag outlive a test, the fixture resets them before each of its tests,
 * which lets whole texts be compared.
 */
#include "core/err_sites.h"
#include "core/random.h"
#include "platform/files.h"
#include "tests/support/game_state_test.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <sys/stat.h>

namespace {
std::string Zeros(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "0,";
    return s;
}

// The trail lives for the whole run: each test starts from an empty one.
class ErrSites : public GameStateTest {
protected:
    void SetUp() override {
        std::fill(std::begin(ErrSiteRing), std::end(ErrSiteRing), 0);
        ErrSitePos = 0;
        LastErrSite = 0;
        // Without this reset, a report written by one test would keep a later test from writing
        // its own.
        ErrorMapWritten = 0;
    }
};

TEST_F(ErrSites, ReportAfterThreeSites) {
    for (int site : {1379, 1417, 5})
        SetErrSite(site);
    // The ring has 101 slots and printing starts at the position, here 3, so the 98 untouched
    // slots come out as zeros before the three sites.
    EXPECT_EQ(ErrSitePos, 3);
    EXPECT_EQ(ErrorMapText(), "Last Err_Site: 5\r\n" + Zeros(98) + "1379,1417,5,");
}

TEST_F(ErrSites, RingWrapsAfter101Sites) {
    for (int i = 1; i <= 101; ++i)
        SetErrSite(i);
    EXPECT_EQ(ErrSitePos, 0);
    SetErrSite(102);
    // Site 101 filled the last slot and sent the position back to 0, so 102 replaces site 1, the
    // oldest.
    EXPECT_EQ(ErrSiteRing[0], 102);
    std::string text = ErrorMapText();
    // Oldest first: 2 .. 101, then the newest, 102.
    EXPECT_EQ(text.substr(0, 24), "Last Err_Site: 102\r\n2,3,");
    EXPECT_EQ(text.substr(text.size() - 8), "101,102,");
}

TEST_F(ErrSites, ReportErrorLeavesSite67) {
    SetErrSite(9);
    ReportError("Data pak error");
    EXPECT_EQ(LastErrSite, 67);
}

TEST_F(ErrSites, WriteErrorMapWritesOnce) {
    TempDir dir;
    SetErrSite(11);
    WriteErrorMap(dir.File("a.txt"));
    SetErrSite(12);
    WriteErrorMap(dir.File("a.txt"));
    // The 18 characters reach just past the number: still 11, because the second call left the
    // file alone.
    EXPECT_EQ(ReadTextFile(dir.File("a.txt")).substr(0, 18), "Last Err_Site: 11\r");
}

// A crash report the player made read-only (an earlier one kept, in a writable folder) is not replaced,
// from a caught error or from a fatal signal, and the crash dialog says it was not written.
TEST_F(ErrSites, AReadOnlyCrashReportIsKept) {
    TempDir dir;
    const std::string path = dir.File("Error Map.txt");
    WriteTextFile(path, "the report I keep");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    testing::internal::CaptureStderr();
    WriteErrorMap(path);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Could not write the crash report " + path + " (it is read-only)\n");
    EXPECT_EQ(ReadTextFile(path), "the report I keep");
    EXPECT_EQ(CrashDialogText(path), "Error Detected. Last Error Site: 0. Error Map Not Written To File: " +
                                         path + " (it is read-only)");
    EXPECT_FALSE(WriteFileFromSignal(path.c_str(), "x", 1));
    EXPECT_EQ(ReadTextFile(path), "the report I keep");
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask drops the file type bits, leaving the permissions to compare.
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    // SetUp does not reset this text, so it is emptied here for the tests that follow.
    ErrorMapFailure.clear();
}

TEST_F(ErrSites, EasingCurves) {
    struct Case {
        float (*curve)(float);
        float x, y;
    };
    // The last value is EaseInCos applied twice: 0.5 gives 0.2929, and 0.2929 gives 0.1040.
    for (Case c :
         {Case{EaseInCos, 0, 0}, Case{EaseInCos, 1, 1}, Case{EaseSin, 0, 1}, Case{EaseSin, 1, 0},
          Case{EaseInCos, 0.5f, 0.2929f}, Case{EaseSin, 0.5f, 0.2929f}, Case{EaseDoubleCos, 0.5f, 0.1040f}})
        EXPECT_NEAR(c.curve(c.x), c.y, 1e-4) << c.x;
    EaseSin(0.3f);
    EXPECT_EQ(LastErrSite, 70);
}

TEST(RandomGenerator, LinearCongruentialSequence) {
    RandSeed = 0;
    EXPECT_EQ(Random(10), 0); // seed 1: 10 * 1 >> 32
    EXPECT_EQ(RandSeed, 1u);
    // Each draw sets seed = seed * 134775813 + 1 in 32 bits and returns the range times the seed,
    // shifted right by 32: 1000 * 134775814 / 2^32 is 31.4, cut to 31.
    EXPECT_EQ(Random(1000), 31); // seed 134775814
    EXPECT_EQ(RandSeed, 134775814u);
    RandSeed = 0xFFFFFFFFu;
    EXPECT_EQ(Random(100), 96); // seed 4160191484
    EXPECT_EQ(RandSeed, 4160191484u);
    // A range of 0 makes the product 0, whatever the seed.
    EXPECT_EQ(Random(0), 0);
}
} // namespace

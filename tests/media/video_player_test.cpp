// The video player and the parts of the video sequencing that need no window: the player's life from
// opening to its completion, the file of each video, and the intro's subtitle timing.
#include "core/game_state.h"
#include "core/main_form.h"
#include "core/main_loop.h"
#include "core/settings.h"
#include "media/video.h"
#include "media/video_player.h"
#include "tests/support/temp_dir.h"
#include "tools/lib/demo_videos.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// A demo clip of video `number` in a file of the folder; returns its path.
std::string WriteClip(const TempDir &dir, const std::string &name, int number, int seconds) {
    std::vector<uint8_t> bytes;
    std::string error;
    // The last two arguments are the picture size, which the first player test reads back as
    // VideoWidth and VideoHeight. The check is an EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    EXPECT_TRUE(EncodeDemoVideo(number, seconds, bytes, error, 64, 48)) << error;
    std::FILE *f = std::fopen(dir.File(name).c_str(), "wb");
    EXPECT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    // Closing flushes the buffered bytes, so the clip is whole on disk before a player opens the
    // returned path.
    std::fclose(f);
    return dir.File(name);
}

// Shared by both handlers and by all tests that count completions, so each of those sets it back
// to 0 before its clock runs.
int Finished = 0;
void CountFinish(TVideo *) {
    ++Finished;
}
// The completion handler may free the player from within the player's own notification.
void FreeOnFinish(TVideo *Sender) {
    ++Finished;
    // Open left RenderResult at 0 for a good file; by the time the handler runs it is negative and
    // the position is back at zero. After the delete below, the player may not touch its own
    // members on the way out of Advance.
    EXPECT_EQ(Sender->RenderResult, -1) << "the player is stopped before its handler runs";
    EXPECT_EQ(Sender->GetPosition(), 0.0);
    delete Sender;
}

TEST(VideoPlayer, PlaysToItsEndReportsItOnceAndMayBeFreedByItsHandler) {
    TempDir dir;
    const std::string clip = WriteClip(dir, "clip.mpg", 8, 1);
    // On the heap because FreeOnFinish deletes it; the tests with a player on the stack use
    // CountFinish or no handler.
    auto *player = new TVideo(&VideoPanel);
    player->OnFinish = &FreeOnFinish;
    player->Open(clip);
    EXPECT_EQ(player->ErrorCode, 0);
    EXPECT_EQ(player->RenderResult, 0);
    EXPECT_EQ(player->VideoWidth, 64);
    EXPECT_EQ(player->VideoHeight, 48);
    EXPECT_EQ(player->GetPosition(), 0.0);
    player->Advance(500); // not started yet: the clock does not move it
    EXPECT_EQ(player->GetPosition(), 0.0);
    ASSERT_TRUE(player->PlayInRect(0, 0, 800, 420));
    Finished = 0;
    int ticks = 0;
    // The tick that finishes the clip is counted too, so 25 to 27 ticks of 40 ms mean an end
    // between 1.00 s and 1.08 s. The limit of 200 keeps a player that never finishes from looping
    // forever.
    for (; Finished == 0 && ticks < 200; ++ticks) {
        player->Advance(40);
        // Once the handler has run, the player is freed and may no longer be asked anything.
        if (Finished == 0) {
            // The doubles are compared exactly, so a position built by adding 0.04 over and over
            // could fail here through rounding.
            EXPECT_EQ(player->GetPosition(), (ticks + 1) * 0.04);
            // At 25 pictures a second each 40 ms tick moves on by one picture. They count from 0,
            // so the last is 24: the 25th tick stands at 1.0 s but still shows picture 24.
            EXPECT_EQ(player->PictureNumber(), std::min(ticks + 1, 24));
        }
    }
    EXPECT_EQ(Finished, 1);
    // One second of pictures, the end with the last picture's time or the sound's padded end.
    EXPECT_GE(ticks, 25);
    EXPECT_LE(ticks, 27);
}

TEST(VideoPlayer, AMissingFileCannotBePlayedAndNeverFinishes) {
    TempDir dir;
    TVideo player(&VideoPanel);
    player.OnFinish = &CountFinish;
    Finished = 0;
    player.Open(dir.File("none.mpg"));
    EXPECT_EQ(player.ErrorCode, 2);
    EXPECT_LT(player.RenderResult, 0);
    EXPECT_FALSE(player.ErrorText().empty());
    EXPECT_FALSE(player.PlayInRect(0, 0, 800, 420));
    // Ten seconds of clock must neither move a player that has no file nor make it report an end.
    for (int i = 0; i < 10; ++i)
        player.Advance(1000);
    EXPECT_EQ(Finished, 0);
    EXPECT_EQ(player.GetPosition(), 0.0);
}

TEST(VideoPlayer, OpeningASecondFileReleasesTheFirst) {
    TempDir dir;
    const std::string first = WriteClip(dir, "a.mpg", 6, 2), second = WriteClip(dir, "b.mpg", 9, 1);
    TVideo player(&VideoPanel);
    player.OnFinish = &CountFinish;
    Finished = 0;
    player.Open(first);
    ASSERT_TRUE(player.PlayInRect(0, 0, 800, 420));
    for (int i = 0; i < 10; ++i)
        player.Advance(100);
    // Ten ticks of 100 ms make 1.0 s, which is picture 25. The second clip has no such picture, as
    // its last is 24.
    EXPECT_EQ(player.PictureNumber(), 25);
    player.Open(second);
    EXPECT_EQ(player.PictureNumber(), -1);
    EXPECT_EQ(player.GetPosition(), 0.0);
    player.Advance(100); // opened, not running
    EXPECT_EQ(player.PictureNumber(), -1);
    ASSERT_TRUE(player.PlayInRect(0, 0, 800, 420));
    // At most 1.2 s pass: enough for the one-second clip and its padding, too little for a
    // two-second clip played from its start.
    for (int i = 0; i < 12 && Finished == 0; ++i)
        player.Advance(100);
    EXPECT_EQ(Finished, 1) << "the one-second clip ends, not the two-second one";
    player.Stop();
    EXPECT_FALSE(player.PlayInRect(0, 0, 800, 420));
}

TEST(VideoSequencing, EachVideoHasItsFileWithPaksOrLoose) {
    DataPath = "/game/data\\";
    PakPath = "/game/data\\";
    struct Case {
        uint16_t Number;
        const char *Pak, *Loose;
    };
    // The pak names follow no order of the video numbers (6 is in "11", 7 in "10"), so each pair
    // has to be checked by itself.
    const Case cases[] = {
        {5, "04", "Video\\intro.mpg"},         {6, "11", "Video\\outro umbra.mpg"},
        {7, "10", "Video\\outro mag.mpg"},     {8, "12", "Video\\outro skelo.mpg"},
        {9, "15", "Video\\outro woman.mpg"},   {10, "14", "Video\\outro troll.mpg"},
        {11, "09", "Video\\outro knight.mpg"}, {12, "13", "Video\\outro skret.mpg"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(VideoFileName(c.Number, true), PakPath + c.Pak) << c.Number;
        EXPECT_EQ(VideoFileName(c.Number, false), DataPath + c.Loose) << c.Number;
    }
    // 4 and 13 lie just outside the numbers 5 to 12 that have a file, and 65535 is the largest a
    // uint16_t holds.
    for (uint16_t none : {0, 4, 13, 65535})
        EXPECT_EQ(VideoFileName(none, true), "") << none;
}

TEST(VideoSequencing, NumbersWithoutAVideoGoStraightOnAndTheMainTimerRunsAgain) {
    for (uint16_t number : {13, 40}) {
        // Running beforehand, so a PlayVideo that stopped the timer and returned without starting
        // it again would be caught.
        Timer1.SetEnabled(true);
        PlayVideo(number);
        EXPECT_EQ(CurrentVideo, number);
        EXPECT_EQ(VideoPlaying, 0);
        EXPECT_EQ(VideoPlayer, nullptr);
        EXPECT_TRUE(Timer1.Enabled());
        EXPECT_FALSE(VideoTimer.Enabled());
        EXPECT_FALSE(VideoPanel.Visible);
    }
}

TEST(VideoSequencing, TheSubtitleSetOfEachMoment) {
    struct Case {
        int32_t T, Set, A, B, C;
    };
    // Times are hundredths of a second. The rows probe edges and gaps: 99 shows nothing and 100
    // set 1, 1550 is still set 2 and 1551 nothing, and 8450 falls between sets 9 and 10.
    const Case cases[] = {
        {0, 0, 0, 0, 0},       {99, 0, 0, 0, 0},     {100, 1, 1, 0, 0},    {400, 1, 1, 0, 0},
        {410, 0, 0, 0, 0},     {500, 2, 2, 3, 0},    {1550, 2, 2, 3, 0},   {1551, 0, 0, 0, 0},
        {1600, 3, 4, 5, 6},    {3750, 4, 7, 8, 0},   {3800, 5, 9, 10, 11}, {4900, 6, 12, 13, 0},
        {6750, 7, 14, 15, 0},  {6800, 8, 16, 17, 0}, {8400, 9, 18, 19, 0}, {8450, 0, 0, 0, 0},
        {9350, 10, 20, 21, 0}, {9400, 11, 22, 0, 0}, {9750, 11, 22, 0, 0}, {9751, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        const TSubtitleSet s = SubtitleSetAt(c.T);
        EXPECT_EQ(s.Set, c.Set) << c.T;
        EXPECT_EQ(s.Line1, c.A) << c.T;
        EXPECT_EQ(s.Line2, c.B) << c.T;
        EXPECT_EQ(s.Line3, c.C) << c.T;
    }
    EXPECT_EQ(SubtitlePictureFile(1), "Video\\subtitle01.bmp");
    EXPECT_EQ(SubtitlePictureFile(22), "Video\\subtitle22.bmp");
}

TEST(VideoSequencing, ASetIsShownOnceAndAChangeReplacesAllThreeLines) {
    // The shown set is remembered between calls, so it is cleared first; a 3 left from before
    // would make the next call a repeat that changes nothing.
    ShownSubtitleSet = 0;
    ShowSubtitleImages(3, 4, 5, 6);
    EXPECT_TRUE(Image2.Visible && Image3.Visible && Image4.Visible);
    EXPECT_EQ(Image2.Picture, 4);
    EXPECT_EQ(Image4.Picture, 6);
    // The same set again changes nothing, whatever lines it names.
    ShowSubtitleImages(3, 9, 0, 0);
    EXPECT_EQ(Image2.Picture, 4);
    EXPECT_TRUE(Image4.Visible);
    // A line numbered 0 is hidden: set 11 has only its first line, so Image3 and Image4 from set 3
    // must go.
    ShowSubtitleImages(11, 22, 0, 0);
    EXPECT_EQ(ShownSubtitleSet, 11);
    EXPECT_EQ(Image2.Picture, 22);
    EXPECT_FALSE(Image3.Visible);
    EXPECT_FALSE(Image4.Visible);
    ShowSubtitleImages(0, 0, 0, 0);
    EXPECT_FALSE(Image2.Visible);
}

// The subtitle timer reads the intro's position: lines only with the setting on, and only those of the
// moment.
TEST(VideoSequencing, TheIntroSubtitlesFollowThePlayersPositionWhenTheSettingIsOn) {
    TempDir dir;
    const std::string clip = WriteClip(dir, "intro.mpg", 5, 6);
    TVideo player(&VideoPanel);
    player.Open(clip);
    ASSERT_TRUE(player.PlayInRect(0, 0, 800, 420));
    VideoPlayer = &player;
    CurrentVideo = 5;
    ShownSubtitleSet = 0;
    struct Step {
        int32_t AdvanceMs;
        uint8_t Setting;
        bool Line1, Line2;
    };
    // The advances add up to 0.5, 1.5, 1.5, 4.1 and 5.0 s. The third step moves no time, so only
    // the setting can bring set 1 up. The six-second clip is still running at the last step.
    const Step steps[] = {
        {500, 1, false, false},  // 0.5 s: before the first set
        {1000, 0, false, false}, // 1.5 s: set 1, but the setting is off
        {0, 1, true, false},     // set 1
        {2600, 1, false, false}, // 4.1 s: between sets
        {900, 1, true, true},    // 5.0 s: set 2
    };
    for (const Step &s : steps) {
        player.Advance(s.AdvanceMs);
        Subtitles = s.Setting;
        // The timer's handler is called by hand after the clock and the setting are in place, so
        // no real timer decides when the lines change.
        Subtitle_TimerTimer();
        EXPECT_EQ(Image2.Visible, s.Line1) << player.GetPosition();
        EXPECT_EQ(Image3.Visible, s.Line2) << player.GetPosition();
    }
    EXPECT_EQ(Image2.Picture, 2);
    EXPECT_EQ(Image3.Picture, 3);
    CurrentVideo = 6; // an ending shows no subtitles
    // Takes set 2 down first. The position is still 5.0 s, within that set, so the handler would
    // show it again if it did not look at CurrentVideo.
    ShowSubtitleImages(0, 0, 0, 0);
    Subtitle_TimerTimer();
    EXPECT_FALSE(Image2.Visible);
    // The player is a local of this test, so the global pointer must be cleared before it goes out
    // of scope.
    VideoPlayer = nullptr;
}

// A named pipe in place of a subtitle picture is not waited for: it is named, and the intro goes on.
TEST(VideoSequencing, ANamedPipeInPlaceOfASubtitlePictureIsNamedAndNotWaitedFor) {
    TempDir dir;
    const std::string savedDataPath = DataPath;
    DataPath = dir.Path();
    ASSERT_EQ(mkdir(dir.File("Video").c_str(), 0755), 0);
    // Opening a pipe for reading normally blocks until something opens it for writing, and nothing
    // does here: a loader that simply opened the file would hang the test.
    ASSERT_EQ(mkfifo(dir.File("Video/subtitle01.bmp").c_str(), 0600), 0);
    testing::internal::CaptureStderr();
    LoadSubtitlePictures();
    const std::string said = testing::internal::GetCapturedStderr();
    DataPath = savedDataPath;
    EXPECT_NE(said.find("Subtitle picture " + dir.File("Video/subtitle01.bmp") +
                        " not used: it is a named pipe, not a file\n"),
              std::string::npos)
        << said;
    // The folder holds nothing but the pipe, so the count is the pipe and the 21 absent pictures.
    EXPECT_NE(said.find("22 of the 22 subtitle pictures are missing or damaged"), std::string::npos) << said;
}

} // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/game_state.h"
#include "data/bmp_file.h"
#include "data/graphics_sets.h"
#include "data/screenshots.h"
#include "platform/files.h"
#include "tests/support/bmp_reader.h"
#include "tests/support/temp_dir.h"
#include "tools/lib/graphics_writers.h"

TEST(Screenshots, NamesAndNumbering) {
    EXPECT_EQ(ScreenshotFileName(0), "Screenshot 000.bmp");
    EXPECT_EQ(ScreenshotFileName(42), "Screenshot 042.bmp");
    EXPECT_EQ(ScreenshotFileName(1234), "Screenshot 1234.bmp");
    TempDir dir;
    EXPECT_EQ(NextScreenshotPath(dir.Path()), dir.File("Screenshot 000.bmp"));
    WriteTextFile(dir.File("Screenshot 000.bmp"), "x");
    WriteTextFile(dir.File("Screenshot 002.bmp"), "x");
    EXPECT_EQ(NextScreenshotPath(dir.Path()), dir.File("Screenshot 001.bmp"));
}

// A name that anything in the folder has (a folder, a pipe, a link that leads nowhere) is passed over:
// each shot takes the next name that nothing has, and what had the names is left as it was.
TEST(Screenshots, ANameTakenByAnythingIsPassedOver) {
    TempDir dir;
    ASSERT_TRUE(MakeDir(dir.File("Screenshot 000.bmp")));
    ASSERT_EQ(mkfifo(dir.File("Screenshot 001.bmp").c_str(), 0644), 0);
    ASSERT_EQ(symlink("nowhere", dir.File("Screenshot 002.bmp").c_str()), 0);
    EXPECT_EQ(NextScreenshotPath(dir.Path()), dir.File("Screenshot 003.bmp"));
    EXPECT_EQ(WriteScreenshotFile(dir.Path()), dir.File("Screenshot 003.bmp"));
    EXPECT_EQ(WriteScreenshotFile(dir.Path()), dir.File("Screenshot 004.bmp"));
    EXPECT_EQ(FileSize(dir.File("Screenshot 004.bmp")), FileSize(dir.File("Screenshot 003.bmp")));
    struct stat st {};
    EXPECT_TRUE(DirExists(dir.File("Screenshot 000.bmp")));
    EXPECT_TRUE(lstat(dir.File("Screenshot 001.bmp").c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
    EXPECT_TRUE(lstat(dir.File("Screenshot 002.bmp").c_str(), &st) == 0 && S_ISLNK(st.st_mode));
}

// A shot another copy of the game writes under the number this one found free is kept: this one takes
// the next.
TEST(Screenshots, ANameTakenWhileTheShotIsWrittenIsPassedOver) {
    TempDir dir;
    SetBeforePutAsNew([](const std::string &path) {
        if (!NameTaken(path) && path.ends_with("Screenshot 000.bmp"))
            WriteTextFile(path, "the other copy's");
    });
    const std::string written = WriteScreenshotFile(dir.Path());
    SetBeforePutAsNew(nullptr);
    EXPECT_EQ(written, dir.File("Screenshot 001.bmp"));
    EXPECT_EQ(ReadTextFile(dir.File("Screenshot 000.bmp")), "the other copy's");
    EXPECT_GT(FileSize(written), 1000);
}

// A shot that cannot be written (a full disk, a file-size limit) says why, and leaves nothing behind.
TEST(Screenshots, AShotThatCannotBeWrittenSaysWhy) {
    TempDir dir;
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    small.rlim_cur = 100;
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string said;
    try {
        WriteScreenshotFile(dir.Path());
    } catch (const std::exception &e) {
        said = e.what();
    }
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, handler);
    EXPECT_EQ(said, "Cannot write the screenshot " + dir.File("Screenshot 000.bmp") + " (" +
                        std::strerror(EFBIG) + ")");
    EXPECT_EQ(ListFiles(dir.Path()), std::vector<std::string>{});
}

// A screenshot folder that cannot be made (a file has a name on its way) says why.
TEST(Screenshots, AFolderThatCannotBeMadeSaysWhy) {
    TempDir dir;
    WriteTextFile(dir.File("file"), "x");
    const std::string folder = dir.File("file/Screenshots/");
    std::string said;
    try {
        WriteScreenshotFile(folder);
    } catch (const std::exception &e) {
        said = e.what();
    }
    EXPECT_EQ(said, "Cannot create the screenshot folder " + folder + " (" + std::strerror(ENOTDIR) + ")");
}

// F11 pressed again and again on a full disk says it once, with the reason, until a shot is written.
TEST(Screenshots, TheSameFailureIsToldOnceUntilAShotIsWritten) {
    TempDir dir;
    const std::string savedUserPath = UserPath;
    UserPath = dir.Path();
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    small.rlim_cur = 100000; // room for what the terminal gets, none for a shot
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    const std::string failed = "Cannot write the screenshot " + dir.File("Screenshots/Screenshot 000.bmp") +
                               " (" + std::strerror(EFBIG) + ")\n";
    auto shots = [&](int count) {
        testing::internal::CaptureStderr();
        setrlimit(RLIMIT_FSIZE, &small);
        for (int i = 0; i < count; ++i)
            SaveScreenshot();
        setrlimit(RLIMIT_FSIZE, &before);
        return testing::internal::GetCapturedStderr();
    };
    EXPECT_EQ(shots(3), failed);
    EXPECT_EQ(ListFiles(dir.File("Screenshots")), std::vector<std::string>{});
    // Room again: the shot is written; a failure after it is told again.
    testing::internal::CaptureStderr();
    SaveScreenshot();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(ListFiles(dir.File("Screenshots")), std::vector<std::string>{"Screenshot 000.bmp"});
    EXPECT_EQ(shots(2), "Cannot write the screenshot " + dir.File("Screenshots/Screenshot 001.bmp") + " (" +
                            std::strerror(EFBIG) + ")\n");
    std::signal(SIGXFSZ, handler);
    UserPath = savedUserPath;
}

TEST(Screenshots, BitmapsReadBackAtEveryDepth) {
    const int w = 5, h = 3; // odd width: rows of the 16-bit form are padded
    std::vector<uint8_t> rgba(w * h * 4, 0);
    auto put = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        uint8_t *p = rgba.data() + (y * w + x) * 4;
        p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
    };
    put(0, 0, 255, 0, 0);
    put(4, 2, 0, 0, 255);
    put(2, 1, 255, 255, 255);
    for (int bits : {32, 24, 16}) {
        SCOPED_TRACE(bits);
        TBmpPicture pic;
        std::string error;
        ASSERT_TRUE(ReadBmp(EncodeBmp(w, h, bits, rgba.data()), pic, error)) << error;
        EXPECT_EQ(pic.Width, w);
        EXPECT_EQ(pic.Height, h);
        EXPECT_EQ(pic.BitsPerPixel, bits);
        EXPECT_EQ(pic.R(0, 0), 255); // top-left stays top-left
        EXPECT_EQ(pic.G(0, 0), 0);
        EXPECT_EQ(pic.B(4, 2), 255);
        EXPECT_EQ(pic.R(4, 2), 0);
        EXPECT_EQ(pic.G(2, 1), 255);
        EXPECT_EQ(pic.R(1, 1), 0);
    }
}

// The subtitle pictures' reader: plain 24-bit pictures within its size, rows either way up; anything
// else, or too short for its pixels, refused.
TEST(Screenshots, TheSubtitlePictureReaderTakesOnlyWhole24BitPictures) {
    const int w = 5, h = 3;
    std::vector<uint8_t> rgba(w * h * 4, 0);
    rgba[0] = 200;                   // top-left red
    rgba[(2 * w + 4) * 4 + 2] = 100; // bottom-right blue
    const std::vector<uint8_t> good = EncodeBmp(w, h, 24, rgba.data());
    TRgbPicture pic;
    ASSERT_TRUE(DecodeBmp24(good, 8, 8, pic));
    EXPECT_EQ(pic.Width, w);
    EXPECT_EQ(pic.Height, h);
    EXPECT_EQ(pic.Rgb[0], 200);
    EXPECT_EQ(pic.Rgb[(2 * w + 4) * 3 + 2], 100);
    // The same picture stored top-down.
    std::vector<uint8_t> topDown = good;
    topDown[22] = static_cast<uint8_t>(-h);
    topDown[23] = topDown[24] = topDown[25] = 0xFF;
    const size_t stride = 16, pixels = 54;
    for (int y = 0; y < h; ++y)
        std::copy_n(good.begin() + static_cast<ptrdiff_t>(pixels + (h - 1 - y) * stride), stride,
                    topDown.begin() + static_cast<ptrdiff_t>(pixels + y * stride));
    TRgbPicture flipped;
    ASSERT_TRUE(DecodeBmp24(topDown, 8, 8, flipped));
    EXPECT_EQ(flipped.Rgb, pic.Rgb);

    auto changed = [&good](size_t at, uint8_t value) {
        std::vector<uint8_t> b = good;
        b[at] = value;
        return b;
    };
    const std::vector<std::pair<const char *, std::vector<uint8_t>>> bad = {
        {"32-bit", EncodeBmp(w, h, 32, rgba.data())},
        {"no BM", changed(0, 'X')},
        {"compressed", changed(30, 1)},
        {"width 0", changed(18, 0)},
        {"too wide", changed(18, 9)},
        {"too tall", changed(22, 9)},
        {"pixels past the end", changed(10, 200)},
        {"short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
    };
    for (const auto &[name, bytes] : bad) {
        TRgbPicture refused;
        EXPECT_FALSE(DecodeBmp24(bytes, 8, 8, refused)) << name;
        EXPECT_EQ(refused.Width, 0) << name;
        EXPECT_TRUE(refused.Rgb.empty()) << name;
    }
}

TEST(Screenshots, FullSizeBitmapIsValid) {
    std::vector<uint8_t> rgba(ScreenshotWidth * ScreenshotHeight * 4, 0);
    std::vector<uint8_t> bytes = EncodeBmp(ScreenshotWidth, ScreenshotHeight, 32, rgba.data());
    EXPECT_EQ(bytes.size(), 54u + 800u * 600u * 4u);
    TBmpPicture pic;
    std::string error;
    ASSERT_TRUE(ReadBmp(bytes, pic, error)) << error;
    EXPECT_EQ(pic.Width, 800);
    EXPECT_EQ(pic.Height, 600);
}

TEST(Screenshots, CaptureResamplingSkipsTheFirstColumn) {
    // Each pixel holds its column in red (low byte) and its row in green (low byte).
    const int w = 800, h = 600;
    std::vector<uint8_t> rgba(w * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t *p = rgba.data() + (y * w + x) * 4;
            p[0] = static_cast<uint8_t>(x), p[1] = static_cast<uint8_t>(y),
            p[2] = static_cast<uint8_t>(x >> 8);
        }
    std::vector<uint8_t> rgb = ResampleCapture(rgba, w, h);
    auto column = [&](int i) { return rgb[i * 3] | rgb[i * 3 + 2] << 8; };
    auto row = [&](int j) { return rgb[j * 512 * 3 + 1]; };
    EXPECT_EQ(column(0), 1);
    EXPECT_EQ(column(511), 799);
    EXPECT_EQ(column(256), 257 * 799 / 512);
    EXPECT_EQ(row(0), 1);
    EXPECT_EQ(row(511), 599 & 255);
}

namespace {
// A true-colour frame covering canvas box (256, 256) .. (256 + w - 1, 256 + h - 1): black with one
// red and one white pixel at the top-left.
void PutMaskFrame(int w, int h) {
    TFrameCanvas canvas(512, 512);
    canvas.FillRect(256, 256, 256 + w - 1, 256 + h - 1, TInk::Rgb(0, 0, 0));
    canvas.Set(256, 256, TInk::Rgb(255, 0, 0));
    canvas.Set(257, 256, TInk::Rgb(255, 255, 255));
    TEncodedStream s = EncodeTrueColour(canvas);
    auto f = std::make_unique<TFrameRec>();
    f->Left = s.Left, f->Top = s.Top, f->Right = s.Right, f->Bottom = s.Bottom;
    f->RowCount = s.RowCount;
    f->IsTrueColour = 1;
    f->PixelSize = static_cast<uint32_t>(s.Bytes.size());
    f->Pixels = std::make_unique<uint8_t[]>(s.Bytes.size());
    std::copy(s.Bytes.begin(), s.Bytes.end(), f->Pixels.get());
    FrameTable[SetShadeMask][0] = std::move(f);
}
} // namespace

TEST(SeeThrough, MaskFromFrame) {
    PutMaskFrame(128, 128);
    MakeFrameMask(SetShadeMask, 0);
    ASSERT_TRUE(SeeThroughMask);
    EXPECT_EQ(MaskFrameWidth, 128);
    EXPECT_EQ(MaskFrameHeight, 128);
    EXPECT_EQ(SeeThroughMask[0], 85);  // red
    EXPECT_EQ(SeeThroughMask[1], 85);  // white
    EXPECT_EQ(SeeThroughMask[2], 255); // black
    EXPECT_EQ(SeeThroughMask[128 * 128 - 1], 255);
}

TEST(SeeThrough, LargerFrameIsCutToTheMask) {
    PutMaskFrame(300, 200);
    MakeFrameMask(SetShadeMask, 0);
    EXPECT_EQ(SeeThroughMask[0], 85);
    EXPECT_EQ(SeeThroughMask[128 * 128 - 1], 255);
}

TEST(SeeThrough, MissingFrameIsAnError) {
    EXPECT_ANY_THROW(MakeFrameMask(SetShadeMask, 5));
}

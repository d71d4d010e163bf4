// The game window on a real X server: the loading screen is drawn, captured from the back buffer as the
// screenshot key does, and the picture is checked; the 1024 x 768 split screen's shots too. The drawing
// runs in a child process under xvfb-run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "data/screenshots.h"
#include "platform/files.h"
#include "render/gl_context.h"
#include "tests/render/gl_window.h"
#include "tests/support/bmp_reader.h"
#include "tests/support/font_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xvfb_child.h"

namespace {
constexpr const char *CaptureFolderVariable = "DUSKVORTH_XVFB_CAPTURE";
} // namespace

// Runs only inside xvfb-run, started by the test below.
TEST(XvfbChild, DrawLoadingScreen) {
    const char *folder = std::getenv(CaptureFolderVariable);
    if (folder == nullptr)
        GTEST_SKIP() << "runs only as the child of the window capture test";
    GameConfig.ColorDepth = 32;
    ASSERT_TRUE(CreateGameWindow("Umbrathorn - Duskvorth", 800, 600, false));
    SetupOpenGL();
    BuildFixtureFont(MakeWhiteTexture());
    SetMenuProjection();
    gl.ClearColor(0.1f, 0.1f, 0.3f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    DrawLoadingText();
    std::string written;
    SetBeforeSwapHook([&] { written = WriteScreenshotFile(folder); });
    SwapGameWindow();
    SetBeforeSwapHook({});
    EXPECT_FALSE(written.empty());
    CloseOpenGL();
    QuitWindowSystem();
}

TEST(WindowCapture, LoadingScreenUnderXvfb) {
    if (!ProgramOnPath("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed";
    TempDir dir;
    const char *keep = std::getenv("DUSKVORTH_KEEP_CAPTURE"); // a folder to keep the picture in
    const std::string folder = keep != nullptr ? std::string(keep) + "/" : dir.Path();
    const int status = RunSelfUnderXvfb(std::string(CaptureFolderVariable) + "='" + folder + "'",
                                        "XvfbChild.DrawLoadingScreen", dir.File("child.log"));
    ASSERT_EQ(status, 0) << ReadTextFile(dir.File("child.log"));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(folder + "Screenshot 000.bmp", bytes)) << ReadTextFile(dir.File("child.log"));
    TBmpPicture pic;
    std::string error;
    ASSERT_TRUE(ReadBmp(bytes, pic, error)) << error;
    ASSERT_EQ(pic.Width, 800);
    ASSERT_EQ(pic.Height, 600);

    std::set<int> colours;
    int warm = 0;
    for (int y = 0; y < pic.Height; ++y)
        for (int x = 0; x < pic.Width; ++x) {
            colours.insert(pic.R(x, y) << 16 | pic.G(x, y) << 8 | pic.B(x, y));
            if (std::abs(pic.R(x, y) - 230) <= 3 && std::abs(pic.G(x, y) - 180) <= 3 &&
                std::abs(pic.B(x, y) - 120) <= 3)
                ++warm;
        }
    EXPECT_GE(colours.size(), 3u) << "the captured window is blank";
    EXPECT_GT(warm, 100) << "no text in the capture";
    EXPECT_NEAR(pic.B(50, 50), 77, 3);         // the cleared background
    EXPECT_LE(pic.R(300, 420), 3);             // the panel's opaque fill
    EXPECT_NEAR(pic.R(400 - 20, 410), 230, 3); // inside the "Loading..." text line
}

// The 1024 x 768 split screen's shots in a real window, which the X server has grown: the known frame of
// the headless test, drawn and shot the same way.
TEST(WindowCapture, SplitScreenShotsUnderXvfb) {
    if (!ProgramOnPath("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed";
    TempDir dir;
    const int status = RunSelfUnderXvfb("", "GlContext.TheSplitScreensShotsHoldTheFramesTopLeftCorner",
                                        dir.File("child.log"));
    const std::string log = ReadTextFile(dir.File("child.log"));
    ASSERT_EQ(status, 0) << log;
    EXPECT_NE(log.find("[  PASSED  ] 1 test"), std::string::npos) << log;
}

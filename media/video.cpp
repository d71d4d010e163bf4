/*
 * Plays the intro and ending videos in the game's window and carries the game over to what follows
 * them. PlayVideo stops the main timer, opens the file and arms a short wait; RunVideoClock then
 * spends elapsed milliseconds on that wait, on the playing video, or on the pause before the menu,
 * in that order. Endings, skips and failed opens meet in VideoFinished, which frees the player and
 * sets up the game's drawing again according to CurrentVideo. During the intro, the playing
 * position selects a subtitle set, whose pictures DrawVideoScreen draws after the video.
 */
#include "media/video.h"

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/main_form.h"
#include "core/main_loop.h"
#include "core/settings.h"
#include "core/startup.h"
#include "core/startup_timeline.h"
#include "frontend/menu.h"
#include "frontend/menu_widgets.h"
#include "frontend/texts.h"
#include "media/video_player.h"
#include "platform/files.h"
#include "platform/gl.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "render/draw_record.h"
#include "render/gl_context.h"
#include "render/quad.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

uint16_t CurrentVideo = 0;
// Owned here: PlayVideo creates it, VideoFinished and FreeVideoPlayer delete it and set it back to
// null. Null is also how the clock, skipping and drawing know that no video is open.
TVideo *VideoPlayer = nullptr;
// The set whose pictures the line images hold now; 0 stands for the gaps between sets, with no
// line shown.
int32_t ShownSubtitleSet = 0;

// Number, loose file and pak file. Number 5 leads on to the logos and 6 to 12 to the main menu, so
// a new number also needs a branch in VideoFinished and must pass the upper limit in PlayVideo.
const TVideoFile VideoFiles[VideoFileCount] = {
    {5, "Video\\intro.mpg", "04"},         {6, "Video\\outro umbra.mpg", "11"},
    {7, "Video\\outro mag.mpg", "10"},     {8, "Video\\outro skelo.mpg", "12"},
    {9, "Video\\outro woman.mpg", "15"},   {10, "Video\\outro troll.mpg", "14"},
    {11, "Video\\outro knight.mpg", "09"}, {12, "Video\\outro skret.mpg", "13"},
};

// Set, first and last time in hundredths of the player's position unit, then up to three picture
// numbers counted from 1, with 0 for an unused line. Set 3 covers 16.00 to 28.00 and shows
// pictures 4, 5 and 6.
const TSubtitleSet SubtitleSets[SubtitleSetCount] = {
    {1, 100, 400, 1, 0, 0},      {2, 500, 1550, 2, 3, 0},    {3, 1600, 2800, 4, 5, 6},
    {4, 2850, 3750, 7, 8, 0},    {5, 3800, 4850, 9, 10, 11}, {6, 4900, 5850, 12, 13, 0},
    {7, 5900, 6750, 14, 15, 0},  {8, 6800, 7500, 16, 17, 0}, {9, 7550, 8400, 18, 19, 0},
    {10, 8500, 9350, 20, 21, 0}, {11, 9400, 9750, 22, 0, 0},
};

namespace {
constexpr int32_t SitePlayVideo = 6120;
constexpr int32_t SiteVideoFinished = 6121;
constexpr int32_t SiteSkipVideo = 6122;
constexpr int32_t SiteUpdateIntroSubtitles = 6123;
constexpr int32_t SiteDrawVideoScreen = 6124;

constexpr int32_t IntroStartWaitMs = 300;
constexpr int32_t EndingStartWaitMs = 2500;
constexpr int32_t AfterEndingWaitMs = 1000;

// The wait between opening a video and starting it, and the one between an ending and the menu frame.
bool StartPending = false;
// Milliseconds left, counted down by RunVideoClock; it means something only while StartPending is
// set.
int32_t StartWaitMs = 0;
bool MenuPending = false;
int32_t MenuWaitMs = 0;

// The GL textures of the subtitle pictures, made when first drawn (0 = none yet).
uint32_t SubtitleTextures[SubtitlePictureCount] = {};
int32_t SubtitleTextureWidth[SubtitlePictureCount] = {};
int32_t SubtitleTextureHeight[SubtitlePictureCount] = {};

// Deletes the textures while a context exists; without one only the names are forgotten. Zeroing
// them makes SubtitleTexture build them again in the next context, where the old names would mean
// nothing.
void FreeSubtitleTextures() {
    for (uint32_t &t : SubtitleTextures) {
        if (t != 0 && GlContextExists()) {
            const GLuint id = t;
            gl.DeleteTextures(1, &id);
        }
        t = 0;
    }
    // A deleted name must not stay recorded as the bound texture, as GL may hand the same name out
    // again.
    BoundTexture = -1;
}

// The picture as a texture whose black is transparent.
uint32_t SubtitleTexture(int k) {
    // Pictures are numbered from 1, the arrays from 0.
    const size_t i = static_cast<size_t>(k - 1);
    if (SubtitleTextures[i] != 0 || i >= DXImageList1.size() || DXImageList1[i].Width == 0)
        return SubtitleTextures[i];
    const TRgbPicture &p = DXImageList1[i];
    std::vector<uint8_t> rgba(static_cast<size_t>(p.Width) * p.Height * 4);
    for (size_t k = 0; k < static_cast<size_t>(p.Width) * p.Height; ++k) {
        std::copy_n(&p.Rgb[k * 3], 3, &rgba[k * 4]);
        // Only pure black gets alpha 0: (0, 0, 0) vanishes, while (1, 0, 0) is already opaque. The
        // alpha test in DrawVideoScreen drops the transparent pixels.
        rgba[k * 4 + 3] = (p.Rgb[k * 3] | p.Rgb[k * 3 + 1] | p.Rgb[k * 3 + 2]) != 0 ? 255 : 0;
    }
    SubtitleTextures[i] = MakePictureTexture(p.Width, p.Height, rgba.data(), false, SubtitleTextureWidth[i],
                                             SubtitleTextureHeight[i]);
    return SubtitleTextures[i];
}

// A line image: its picture centred in the image's 800 x 22 box, and cut to it.
void DrawLineImage(const TFormImage &image) {
    if (!image.Visible || image.Picture < 1 || image.Picture > SubtitlePictureCount)
        return;
    const uint32_t texture = SubtitleTexture(image.Picture);
    if (texture == 0)
        return;
    const TRgbPicture &p = DXImageList1[static_cast<size_t>(image.Picture - 1)];
    // A picture larger than the box gives a negative offset, and the clamps below cut it evenly.
    // One 600 x 30 in the 800 x 22 box has left 100 and top -4: it covers x 100 to 700 and y 0 to
    // 22, and shows its own rows 4 to 26.
    const int32_t left = (FormImageWidth - p.Width) / 2, top = (FormImageHeight - p.Height) / 2;
    const int32_t x0 = std::max(left, 0), x1 = std::min(left + p.Width, FormImageWidth);
    const int32_t y0 = std::max(top, 0), y1 = std::min(top + p.Height, FormImageHeight);
    // Texture coordinates are divided by the size MakePictureTexture reported, which need not be
    // the picture's own size.
    const float tw = static_cast<float>(SubtitleTextureWidth[image.Picture - 1]);
    const float th = static_cast<float>(SubtitleTextureHeight[image.Picture - 1]);
    const float u0 = static_cast<float>(x0 - left) / tw, u1 = static_cast<float>(x1 - left) / tw;
    const float v0 = static_cast<float>(y0 - top) / th, v1 = static_cast<float>(y1 - top) / th;
    const float sx = static_cast<float>(Panel2.Left), sy = static_cast<float>(Panel2.Top + image.Top);
    BindSpriteTexture(texture);
    EmitQuadF(sx + static_cast<float>(x0), sy + static_cast<float>(y0), sx + static_cast<float>(x1),
              sy + static_cast<float>(y1), u0, v0, u1, v1, 255, 255, 255, 255);
}

void HideLineImages() {
    for (TFormImage *image : {&Image2, &Image3, &Image4}) {
        image->Visible = false;
        image->Picture = 0;
    }
}
} // namespace

// An unlisted number gives an empty name, which PlayVideo treats as a missing video.
std::string VideoFileName(uint16_t Number, bool Paks) {
    for (const TVideoFile &f : VideoFiles)
        if (f.Number == Number)
            return Paks ? PakPath + f.PakName : DataPath + f.LooseName;
    return {};
}

// Both ends belong to the set: 400 is still set 1, while 450 lies in a gap and gives the all-zero
// set, which hides the lines.
TSubtitleSet SubtitleSetAt(int32_t t) {
    for (const TSubtitleSet &s : SubtitleSets)
        if (t >= s.From && t <= s.To)
            return s;
    return TSubtitleSet{0, 0, 0, 0, 0, 0};
}

std::string SubtitlePictureFile(int k) {
    char name[32];
    std::snprintf(name, sizeof name, "Video\\subtitle%02d.bmp", k);
    return name;
}

void LoadSubtitlePictures() {
    // The list gets its full length first, so a picture that fails to load leaves the others at
    // their own index. PlayVideo loads only into an empty list, so failures are not tried again.
    DXImageList1.assign(SubtitlePictureCount, TRgbPicture{});
    int unreadable = 0;
    for (int k = 1; k <= SubtitlePictureCount; ++k) {
        std::vector<uint8_t> bytes;
        const std::string path = NativePath(DataPath + SubtitlePictureFile(k));
        std::string why;
        const bool read = ReadWholeFile(path, bytes, &why);
        // Something other than a missing file (a folder or a named pipe in its place) is named.
        if (!read && why != std::strerror(ENOENT))
            std::fprintf(stderr, "Subtitle picture %s not used: %s\n", path.c_str(), why.c_str());
        if (!read || !DecodeBmp24(bytes, 1024, 64, DXImageList1[static_cast<size_t>(k - 1)]))
            ++unreadable;
    }
    if (unreadable > 0)
        std::fprintf(stderr, "%d of the %d subtitle pictures are missing or damaged in %s\n", unreadable,
                     SubtitlePictureCount, NativePath(DataPath + "Video").c_str());
}

void PlayVideo(uint16_t Number) {
    SetErrSite(SitePlayVideo);
    VideoPlaying = 1;
    Timer1.SetEnabled(false);
    StartVideoTimer();
    // Set before any early exit, because VideoFinished chooses what comes next by this number.
    CurrentVideo = Number;
    const std::string file = VideoFileName(Number, UsePaks != 0);
    if (Number > 12) {
        VideoFinished();
        return;
    }
    // The videos draw in the game's window: before an ending only the game's textures and gamma give
    // way; the intro makes the context the game goes on to use.
    if (Number != 5)
        ReleaseOpenGL();
    if (GameWindowExists())
        CreateRenderingContext();
    MarkStartupStage("drawing context");
    const std::string path = NativePath(file);
    if (file.empty() || !FileExists(path)) {
        std::fprintf(stderr, "Video %u is missing (%s): skipped\n", Number, path.c_str());
        VideoFinished();
        return;
    }
    ShowVideoPanel();
    VideoPlayer = new TVideo(&VideoPanel);
    // Connected before Open, so the handler is in place from the start.
    VideoPlayer->OnFinish = &Video_Finish;
    VideoPlayer->Open(path);
    MarkStartupStage("video opened");
    if (VideoPlayer->ErrorCode != 0) {
        std::fprintf(stderr, "Video %s cannot be played (%s): skipped\n", path.c_str(),
                     VideoPlayer->ErrorText().c_str());
        VideoFinished();
        return;
    }
    if (Number == 5 && DXImageList1.empty()) {
        LoadSubtitlePictures();
        MarkStartupStage("subtitle pictures");
    }
    StartPending = true;
    StartWaitMs = Number == 5 ? IntroStartWaitMs : EndingStartWaitMs;
}

// One state is served per call, and time left over is not carried on: with 10 ms calls the intro
// starts on the 30th and first advances on the 31st.
void RunVideoClock(int32_t Milliseconds) {
    if (StartPending) {
        StartWaitMs -= Milliseconds;
        if (StartWaitMs <= 0) {
            StartPending = false;
            // The subtitle timer runs only if playing really began.
            if (VideoPlayer != nullptr && VideoPlayer->PlayInRect(0, 0, 800, 420))
                Subtitle_Timer.SetEnabled(true);
            MarkStartupStage("the video's wait over: it starts");
        }
    } else if (VideoPlayer != nullptr) {
        VideoPlayer->Advance(Milliseconds);
    } else if (MenuPending) {
        MenuWaitMs -= Milliseconds;
        if (MenuWaitMs <= 0) {
            // Cleared first, so the menu frame is run once; the main timer takes over only after
            // it.
            MenuPending = false;
            StopVideoTimer();
            TickCalls.MenuFrame();
            Timer1.SetEnabled(true);
        }
    }
}

void ShowVideoPanel() {
    // The 420-line picture is centred in the 600-line screen: (600 - 420) / 2 = 90.
    VideoPanel = TFormPanel{0, 90, 800, 420, true};
    ShowSystemCursor(false);
    Panel1.Visible = false;
}

void SkipVideo() {
    SetErrSite(SiteSkipVideo);
    // Works during the start wait too, since the player already exists then. Once the video has
    // finished the player is null and a further skip does nothing.
    if (CurrentVideo >= 5 && VideoPlayer != nullptr) {
        VideoPlayer->Stop();
        VideoFinished();
    }
}

// Closes the current video, whether it ended, was skipped or never opened, so it must cope with a
// null player. The subtitle textures go before SetupOpenGL runs.
void VideoFinished() {
    SetErrSite(SiteVideoFinished);
    // What the start-up had left to load while the intro played (all of it when there was no intro).
    FinishGameStartup();
    Subtitle_Timer.SetEnabled(false);
    Panel2.Visible = false;
    VideoPlaying = 0;
    StartPending = false;
    delete VideoPlayer;
    VideoPlayer = nullptr;
    FreeSubtitleTextures();
    HideLineImages();
    Panel1.Visible = true;
    VideoPanel.Visible = false;

    if (CurrentVideo == 5) {
        SetupOpenGL();
        if (!IsHardwareAccelerated()) {
            Timer1.SetEnabled(false);
            if (!AskYesNo("Umbrathorn - Duskvorth", MenuTexts[147], true)) {
                // Refusing to go on without hardware acceleration closes the main form and returns
                // with the main timer still off, so no logos start.
                StartupAborted = 1;
                StopVideoTimer();
                CloseMainForm();
                return;
            }
        }
        ReloadMenuFont(false);
        MarkStartupEnd("menu font, textures and scene");
        StartLogos();
    } else if (CurrentVideo >= 6 && CurrentVideo <= 12) {
        SetupOpenGL();
        ReloadMenuFont(false);
        MenuNeedsInit = 1;
        InMenu = 1;
        MenuState = msMainMenu;
        MenuAnimTarget = 0;
        MenuAnimValue = 0.0f;
        ResetInputState();
        TransitionStyle = 0;
        StartTransitionFromBlack();
        // A second on the video clock, then one menu frame, then the main timer again.
        MenuPending = true;
        // Returns with the video timer running and the main timer off, as RunVideoClock has to
        // count this wait down and then swaps the two timers itself.
        MenuWaitMs = AfterEndingWaitMs;
        return;
    }
    StopVideoTimer();
    Timer1.SetEnabled(true);
}

void UpdateIntroSubtitles() {
    SetErrSite(SiteUpdateIntroSubtitles);
    if (!Subtitles || CurrentVideo != 5 || VideoPlayer == nullptr)
        return;
    // Scaled to the table's units: position 20.0 becomes 2000, which falls in set 3.
    const auto t = static_cast<int32_t>(VideoPlayer->GetPosition() * 100.0);
    const TSubtitleSet s = SubtitleSetAt(t);
    ShowSubtitleImages(s.Set, s.Line1, s.Line2, s.Line3);
}

void ShowSubtitleImages(int32_t Set, int32_t Line1, int32_t Line2, int32_t Line3) {
    // The images are touched only when the set changes, so calling this often costs little.
    if (Set == ShownSubtitleSet)
        return;
    ShownSubtitleSet = Set;
    const int32_t pictures[3] = {Line1, Line2, Line3};
    TFormImage *images[3] = {&Image2, &Image3, &Image4};
    for (int i = 0; i < 3; ++i) {
        images[i]->Visible = pictures[i] != 0;
        images[i]->Picture = pictures[i];
    }
}

void DrawVideoScreen() {
    SetErrSite(SiteDrawVideoScreen);
    // Also draws during the wait after an ending; both panels are hidden then, so the screen is
    // plain black.
    if (!GlContextExists() || (!VideoPlaying && !MenuPending))
        return;
    int width = 800, height = 600;
    GetGameWindowSize(width, height);
    gl.Viewport(0, 0, width, height);
    gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SetMenuDrawingSpace();
    const bool picture = VideoPanel.Visible && VideoPlayer != nullptr && VideoPlayer->PictureNumber() >= 0;
    if (VideoPanel.Visible && VideoPlayer != nullptr)
        VideoPlayer->Paint();
    if (Panel2.Visible) {
        gl.Enable(GL_TEXTURE_2D);
        gl.Enable(GL_ALPHA_TEST);
        gl.AlphaFunc(GL_GREATER, 0.0f);
        for (const TFormImage *image : {&Image2, &Image3, &Image4})
            DrawLineImage(*image);
    }
    BoundTexture = -1;
    SwapGameWindow();
    CoverDrawRecord();
    // Marked after the swap, when the picture has been handed to the window.
    if (picture)
        MarkFirstPicture("the video's first picture shown");
}

// Drops the video without going on to the logos or menu as VideoFinished does. Both waits are
// cancelled, so a later clock call cannot start a video or run the menu frame.
void FreeVideoPlayer() {
    delete VideoPlayer;
    VideoPlayer = nullptr;
    StartPending = false;
    MenuPending = false;
    FreeSubtitleTextures();
    StopVideoTimer();
}

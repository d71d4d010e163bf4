// The videos: which file plays, the window around it, the intro's subtitles, skipping, and what follows
// a video (after the intro the logo sequence, after a hero's ending the main menu).
//
// While a video shows the main timer is stopped and the video clock of the main form runs instead
// (core/main_form.h). The game's window and GL context stay alive around a video: the intro plays in
// the context that the game goes on to use, and before a hero's ending only the game's textures and
// gamma are released. The waits before a video starts and after an ending run on the video clock, so
// the window keeps answering and a --fixed-step run shows the same pictures at the same ticks.
#pragma once

#include <cstdint>
#include <string>

class TVideo;

// The number of the video shown or shown last: 5 the intro, 6 .. 12 the endings of heroes 1 .. 7.
extern uint16_t CurrentVideo;
// The player while a video runs; none otherwise.
extern TVideo *VideoPlayer;
// The subtitle set shown last (0 none).
extern int32_t ShownSubtitleSet;

struct TVideoFile {
    uint16_t Number;
    const char *LooseName; // in the data folder
    const char *PakName;   // the two digits after PakPath
};
constexpr int VideoFileCount = 8;
extern const TVideoFile VideoFiles[VideoFileCount];
// The file of video Number: with paks in use the numbered file, else the loose one; empty for a number
// without a video.
std::string VideoFileName(uint16_t Number, bool Paks);

// The intro's subtitle sets: from and to in hundredths of a second of the video's position (both
// included) and the pictures (1..22, 0 none) of the three line images.
struct TSubtitleSet {
    int32_t Set, From, To, Line1, Line2, Line3;
};
constexpr int SubtitleSetCount = 11;
extern const TSubtitleSet SubtitleSets[SubtitleSetCount];
// The set showing at time t (hundredths of a second); set 0 with no lines outside all of them.
TSubtitleSet SubtitleSetAt(int32_t t);

constexpr int SubtitlePictureCount = 22;
// The file of subtitle picture k (1..22) in the data folder: "Video\subtitle01.bmp" .. "subtitle22.bmp".
std::string SubtitlePictureFile(int k);
// Reads the pictures into the main form's image list (a missing or damaged one stays empty).
void LoadSubtitlePictures();

void PlayVideo(uint16_t Number);
void VideoFinished();
void SkipVideo();
void UpdateIntroSubtitles();
void ShowSubtitleImages(int32_t Set, int32_t Line1, int32_t Line2, int32_t Line3);
void ShowVideoPanel();

// One tick of the video clock, Milliseconds long: the wait before the video starts, the player, and the
// wait after an ending.
void RunVideoClock(int32_t Milliseconds);
// Draws the window while a video shows (black, the video's picture in its panel, the subtitle strip
// with its lines) and presents it.
void DrawVideoScreen();
// Stops and frees the player at shut-down.
void FreeVideoPlayer();

// The demo data's videos and subtitle pictures: the intro and the seven heroes' endings as MPEG program
// streams (MPEG-1 pictures, MPEG audio), and the intro's 22 subtitle lines drawn with the demo font.
//
// Every picture carries its number twice: as digits a person reads, and as a code a test reads from a
// screenshot: the top 16 rows hold 20 blocks of 16 x 16 pixels, light for 1 and dark for 0, the first 16
// the picture's number (highest bit first) and the last 4 the video's number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int DemoVideoWidth = 320;
constexpr int DemoVideoHeight = 240;
constexpr int DemoVideoFramesPerSecond = 25;
constexpr int DemoIntroSeconds = 100;
constexpr int VideoCodeBlocks = 20;
constexpr int VideoCodeBlockSize = 16;

// The length of a demo video by its number (5 the intro, 6..12 the endings), in seconds.
int DemoVideoSeconds(int number);
// The demo video `number`, `seconds` long, at `width` x `height` (the demo data's own size by default).
// False, with the reason in `error`, when it cannot be encoded.
bool EncodeDemoVideo(int number, int seconds, std::vector<uint8_t> &bytes, std::string &error,
                     int width = DemoVideoWidth, int height = DemoVideoHeight);
// The first `pictures` pictures of that video, with their sound.
bool EncodeDemoClip(int number, int pictures, std::vector<uint8_t> &bytes, std::string &error, int width,
                    int height);

// Reads the code of a picture shown at (left, top), width x height pixels, in an RGB image of
// imageWidth pixels a row. False when the blocks do not hold a code (no video picture there).
struct TVideoCode {
    int Picture = -1;
    int Video = -1;
};
bool ReadVideoCode(const uint8_t *rgb, int imageWidth, int left, int top, int width, int height,
                   TVideoCode &code);

// The text of subtitle line k (1..22), Windows-1250.
const char *DemoSubtitleText(int k);
// Subtitle line k drawn with the demo font as a 24-bit bitmap (light letters on black). False when the
// font face cannot be loaded.
bool DrawDemoSubtitle(int k, std::vector<uint8_t> &bmp);

// Writes the eight videos (by their pak file names) and the subtitle pictures into `dataDir`.
bool WriteDemoVideos(const std::string &dataDir);

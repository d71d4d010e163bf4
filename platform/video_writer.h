// Writing MPEG videos: MPEG-1 pictures and MPEG audio layer II sound in an MPEG program stream, encoded
// with FFmpeg. The data tools and the tests make their videos with it. The same pictures and sound give
// the same bytes on every run (a single thread, bit-exact encoding, and the colour conversion done here).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct VideoWriterSettings {
    int Width = 320;          // even, at most 4095
    int Height = 240;         // even, at most 4095
    int FramesPerSecond = 25; // 24, 25, 30, 50 or 60
    int Quality = 5;          // fixed quantiser, 2 (best) .. 31
    int KeyFrameEvery = 25;   // pictures from one key picture to the next
    int SoundRate = 44100;    // 32000, 44100 or 48000; 0 for a video without sound
    int SoundChannels = 1;    // 1 or 2
    int SoundBitRate = 64000; // bits a second
};

class VideoWriter {
public:
    VideoWriter();
    ~VideoWriter();
    VideoWriter(const VideoWriter &) = delete;
    VideoWriter &operator=(const VideoWriter &) = delete;

    // Starts a video in memory. False, with the reason in Error(), when the settings are refused or an
    // encoder is missing.
    bool Open(const VideoWriterSettings &settings);
    // One picture: Width x Height pixels of red, green and blue, rows from the top.
    bool AddPicture(const uint8_t *rgb);
    // Sound samples, interleaved when there are two channels; `frames` samples per channel.
    bool AddSound(const int16_t *samples, size_t frames);
    // Ends the video (the last sound padded with silence to a whole frame) and hands its bytes over.
    bool Finish(std::vector<uint8_t> &bytes);
    const std::string &Error() const { return error_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string error_;
};

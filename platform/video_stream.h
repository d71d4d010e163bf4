// Reading MPEG videos with FFmpeg: an MPEG program stream (or a bare MPEG video stream) with MPEG-1 or
// MPEG-2 pictures and, optionally, MPEG audio. Only those formats and codecs are opened, the file is read
// through our own reader (no protocol or playlist of FFmpeg can reach another file), and every call does
// a bounded amount of work, so a damaged file plays what can be read of it and then ends.
//
// Pictures are timed by their count (a picture lasts one frame period of the stream), never by the
// time stamps in the file, so damaged time stamps cannot stall or rush a video.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class VideoStream {
public:
    // The sound comes out as 16-bit stereo at this rate, whatever the file holds.
    static constexpr int SoundRate = 44100;
    static constexpr int SoundChannels = 2;
    // Pictures larger than this either way are refused.
    static constexpr int MaxPictureSide = 2048;

    VideoStream();
    ~VideoStream();
    VideoStream(const VideoStream &) = delete;
    VideoStream &operator=(const VideoStream &) = delete;

    // False, with the reason in Error(), when the file is missing or holds no MPEG video that can be
    // decoded.
    bool OpenFile(const std::string &path);
    bool OpenMemory(std::vector<uint8_t> bytes);
    // Why the open failed, or the first damage found while decoding (empty when none).
    const std::string &Error() const { return error_; }
    bool Damaged() const { return damaged_; }

    int Width() const;
    int Height() const;
    double FrameSeconds() const;
    bool HasSound() const;

    // Decodes what is due by `seconds` (at most `maxPackets` packets read in this call) and makes the
    // last picture due by then the current one; true when the current one changed. Pictures passed over
    // are dropped undrawn.
    bool ShowAt(double seconds, int maxPackets = 256);
    // Reads and decodes ahead, until a picture due after `seconds` waits in the queue and the sound up to
    // `seconds` is decoded, or the queue of pictures is full, the file has ended, or `maxPackets` packets
    // were read in this call.
    void DecodeUntil(double seconds, int maxPackets = 256);
    // The current picture: Width() x Height() pixels of red, green, blue and alpha (255), rows from the
    // top; nullptr before the first.
    const uint8_t *Pixels() const;
    // The number of the current picture from 0; -1 before the first.
    int64_t PictureNumber() const;
    // Moves the sound decoded so far to the end of `out` (SoundChannels interleaved samples a frame).
    void TakeSound(std::vector<int16_t> &out);
    // The whole file has been read and decoded, and every picture has had its time by `seconds`.
    bool EndedAt(double seconds) const;

private:
    struct Impl;
    bool Open(std::unique_ptr<Impl> impl);
    void Decode(double seconds, double showing, bool withSound, int maxPackets);
    void NoteDamage(const std::string &what);
    // Reading has ended with `rc`: anything but the end of the file is damage.
    void EndReading(Impl &s, int rc);

    std::unique_ptr<Impl> impl_;
    std::string error_;
    bool damaged_ = false;
};

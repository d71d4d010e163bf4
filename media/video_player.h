// The video player: plays one MPEG file in a panel of the main window and reports when it has played to
// its end. It is made for each video and freed after it.
//
// The pictures are decoded here and drawn as a texture in the game's own window (there is no second
// window), so the player needs the GL context while it has a picture. It has no threads of its own: the
// video clock of the main form calls Advance on every tick while a video shows, which decodes up to the
// new position, sends the sound on and, at the end, reports the completion.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/window_layout.h"

class VideoStream;
class TVideoSound;

// A playing video's sound is decoded this far ahead of its picture and kept queued on the sound device, so
// that a tick of the video clock up to about a second long (a slow frame, or the fixed-step clock's
// longest tick of a hundred 10-ms steps) plays on whole before the player refills it. While the sound
// plays, a longer tick counts only this long: the picture waits where its sound ran out, and both go on
// from there together.
constexpr int32_t VideoSoundAheadMs = 1300;

// A texture of the smallest power-of-two size (GL 1.1 knows no other) with a picture of Width x Height
// RGBA pixels (or none yet) at its top-left and the rest clear; its size goes to TextureWidth and
// TextureHeight. 0 without a GL context.
uint32_t MakePictureTexture(int32_t Width, int32_t Height, const uint8_t *Rgba, bool Smooth,
                            int32_t &TextureWidth, int32_t &TextureHeight);

class TVideo {
public:
    // 0; 2 when the file could not be opened for playing (missing, no MPEG video, cannot be decoded).
    int32_t ErrorCode = 0;
    // The panel the video is shown in; PlayInRect's rectangle is in its coordinates.
    const TFormPanel *OwnerWindow = nullptr;
    // The result of opening the file: 0 when it can be played, -1 while nothing is open.
    int32_t RenderResult = -1;
    int32_t VideoWidth = 0;
    int32_t VideoHeight = 0;
    // Called with the player when the video has played to its end; the player is stopped by then, and the
    // handler may free it.
    void (*OnFinish)(TVideo *Sender) = nullptr;

    explicit TVideo(const TFormPanel *Owner);
    ~TVideo();
    TVideo(const TVideo &) = delete;
    TVideo &operator=(const TVideo &) = delete;

    // Opens the file for playing (an earlier one goes first); does not start it.
    void Open(const std::string &FileName);
    // Places the video in the rectangle (left, top, right, bottom in the owner's coordinates) and starts
    // it; false when nothing is open.
    bool PlayInRect(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom);
    // Stops and releases the file, its picture and its sound.
    void Stop();
    // The play position in seconds; 0 when nothing is open.
    double GetPosition() const;

    // The clock moved on by Milliseconds: while playing, the position moves with it (by VideoSoundAheadMs
    // at most while the sound plays), the pictures up to it and the sound ahead of it are decoded, and at
    // the end the player stops and calls OnFinish (after which it touches nothing of itself, since the
    // handler may have freed it).
    void Advance(int32_t Milliseconds);
    // Draws the current picture stretched over the rectangle in the 800 x 600 space (the GL state of
    // the menus' drawing space is expected).
    void Paint();

    // Why the file could not be opened, or the first damage found in it.
    const std::string &ErrorText() const { return errorText_; }
    bool Damaged() const;
    // The number of the picture shown from 0; -1 before the first.
    int64_t PictureNumber() const;

private:
    void UploadPicture();
    void ReleasePicture();
    // Decodes the sound up to VideoSoundAheadMs past the position and hands it to the voice.
    void QueueSoundAhead();

    std::unique_ptr<VideoStream> stream_;
    std::unique_ptr<TVideoSound> sound_;
    std::string fileName_;
    std::string errorText_;
    bool running_ = false;
    int64_t positionMs_ = 0;
    TRect32 rect_{0, 0, 0, 0};
    uint32_t texture_ = 0;
    int32_t textureWidth_ = 0;
    int32_t textureHeight_ = 0;
    bool pictureReady_ = false;
    bool damageSaid_ = false;
};

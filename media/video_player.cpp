/*
 * Plays one video by the ticks it is given, without a clock of its own. Open builds the stream,
 * PlayInRect starts it, and each Advance moves positionMs_, uploads the picture due at that
 * position and decodes the sound ahead of it. Paint only draws the texture uploaded last, so it
 * needs an Advance before it. Stop is the one way everything is released: a new Open, the
 * destructor and the end of the video go through it.
 */
#include "media/video_player.h"

#include "core/err_sites.h"
#include "media/video_sound.h"
#include "platform/gl.h"
#include "platform/video_stream.h"
#include "platform/window.h"
#include "render/gl_context.h"
#include "render/quad.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {
constexpr int32_t SiteVideoOpen = 6110;
constexpr int32_t SiteVideoPlayInRect = 6111;
constexpr int32_t SiteVideoStop = 6112;
constexpr int32_t SiteVideoAdvance = 6113;

// Doubles from 1, so 640 gives 1024 while 512 stays 512.
int32_t PowerOfTwoAtLeast(int32_t n) {
    int32_t p = 1;
    while (p < n)
        p *= 2;
    return p;
}
} // namespace

TVideo::TVideo(const TFormPanel *Owner) : OwnerWindow(Owner) {}

TVideo::~TVideo() {
    Stop();
}

void TVideo::Open(const std::string &FileName) {
    SetErrSite(SiteVideoOpen);
    Stop();
    fileName_ = FileName;
    errorText_.clear();
    // The stream stays local until it has opened: after a failure stream_ is empty and
    // RenderResult still -1 from Stop, so PlayInRect refuses to start.
    auto stream = std::make_unique<VideoStream>();
    if (!stream->OpenFile(FileName)) {
        errorText_ = stream->Error();
        ErrorCode = 2;
        return;
    }
    // Damage found in opening it is said once it plays.
    damageSaid_ = false;
    VideoWidth = stream->Width();
    VideoHeight = stream->Height();
    stream_ = std::move(stream);
    RenderResult = 0;
}

bool TVideo::PlayInRect(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) {
    SetErrSite(SiteVideoPlayInRect);
    if (RenderResult < 0 || !stream_)
        return false;
    // Kept in the owner's coordinates; Paint adds the panel's position each time, so the video
    // follows a panel that moves.
    rect_ = TRect32{Left, Top, Right, Bottom};
    positionMs_ = 0;
    running_ = true;
    if (stream_->HasSound()) {
        sound_ = OpenVideoSound(VideoStream::SoundRate, VideoStream::SoundChannels, VideoSoundAheadMs);
        // The voice starts with the sound of the first tick queued, so it is heard with the picture from
        // the first tick on, and the last tick's sound before the video ends.
        QueueSoundAhead();
    }
    return true;
}

void TVideo::QueueSoundAhead() {
    // At position 2000 this decodes up to 3.3 seconds. The sound is taken from the stream even
    // when there is no voice, and then dropped.
    stream_->DecodeUntil(static_cast<double>(positionMs_ + VideoSoundAheadMs) / 1000.0);
    std::vector<int16_t> sound;
    stream_->TakeSound(sound);
    if (sound_)
        sound_->Queue(sound.data(), sound.size() / VideoStream::SoundChannels);
    // Found while playing, wherever the decoding ahead meets it first.
    if (!damageSaid_ && stream_->Damaged()) {
        damageSaid_ = true;
        std::fprintf(stderr, "Video %s is damaged (%s): it plays as far as it can be read\n",
                     fileName_.c_str(), stream_->Error().c_str());
    }
}

// Does not call OnFinish, so stopping a video early reports no completion. It may be called again
// with nothing open.
void TVideo::Stop() {
    SetErrSite(SiteVideoStop);
    running_ = false;
    sound_.reset();
    ReleasePicture();
    stream_.reset();
    RenderResult = -1;
    positionMs_ = 0;
}

double TVideo::GetPosition() const {
    return stream_ ? static_cast<double>(positionMs_) / 1000.0 : 0.0;
}

bool TVideo::Damaged() const {
    return stream_ && stream_->Damaged();
}

int64_t TVideo::PictureNumber() const {
    return stream_ ? stream_->PictureNumber() : -1;
}

// With sound, a tick of 5000 ms counts as 1300; without it the whole tick counts. A negative tick
// counts as 0.
void TVideo::Advance(int32_t Milliseconds) {
    SetErrSite(SiteVideoAdvance);
    if (!running_ || !stream_)
        return;
    // A tick longer than the sound queued ahead lasted: the picture waits where its sound ran out.
    positionMs_ += std::clamp(Milliseconds, 0, sound_ ? VideoSoundAheadMs : INT32_MAX);
    const double at = static_cast<double>(positionMs_) / 1000.0;
    if (stream_->ShowAt(at))
        UploadPicture();
    QueueSoundAhead();
    // The end is judged by the play position, not by what has been decoded ahead. Stop comes
    // before the handler, which therefore finds position 0 and picture number -1.
    if (stream_->EndedAt(at)) {
        Stop();
        // The handler may free this player: nothing of it is touched afterwards.
        if (OnFinish != nullptr)
            OnFinish(this);
    }
}

uint32_t MakePictureTexture(int32_t Width, int32_t Height, const uint8_t *Rgba, bool Smooth,
                            int32_t &TextureWidth, int32_t &TextureHeight) {
    // On this way out the two size results are left as they were.
    if (!GlContextExists() || gl.GenTextures == nullptr || Width < 1 || Height < 1)
        return 0;
    // A picture of 640 x 480 gets a texture of 1024 x 512.
    TextureWidth = PowerOfTwoAtLeast(Width);
    TextureHeight = PowerOfTwoAtLeast(Height);
    GLuint id = 0;
    gl.GenTextures(1, &id);
    gl.BindTexture(GL_TEXTURE_2D, id);
    // The texture was bound directly through GL, so the remembered binding no longer holds and is
    // marked unknown.
    BoundTexture = -1;
    const GLint filter = Smooth ? GL_LINEAR : GL_NEAREST;
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    // Without this fill the texels right of and below the picture would be undefined.
    const std::vector<uint8_t> clear(static_cast<size_t>(TextureWidth) * TextureHeight * 4, 0);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, TextureWidth, TextureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                  clear.data());
    if (Rgba != nullptr)
        gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, Rgba);
    return id;
}

void TVideo::UploadPicture() {
    const uint8_t *pixels = stream_->Pixels();
    if (pixels == nullptr)
        return;
    const int32_t w = stream_->Width(), h = stream_->Height();
    // The first picture makes the texture and later ones overwrite it in place. If making it
    // fails, texture_ stays 0 and the next picture tries again.
    if (texture_ == 0) {
        texture_ = MakePictureTexture(w, h, pixels, true, textureWidth_, textureHeight_);
        pictureReady_ = texture_ != 0;
        return;
    }
    gl.BindTexture(GL_TEXTURE_2D, texture_);
    BoundTexture = -1;
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    pictureReady_ = true;
}

void TVideo::ReleasePicture() {
    // Without a context the name is only forgotten. GL may give a deleted name out again, so the
    // remembered binding must not keep it.
    if (texture_ != 0 && GlContextExists() && gl.DeleteTextures != nullptr) {
        const GLuint id = texture_;
        gl.DeleteTextures(1, &id);
        BoundTexture = -1;
    }
    texture_ = 0;
    pictureReady_ = false;
}

void TVideo::Paint() {
    if (!pictureReady_ || texture_ == 0 || !stream_)
        return;
    const float ox = OwnerWindow != nullptr ? static_cast<float>(OwnerWindow->Left) : 0.0f;
    const float oy = OwnerWindow != nullptr ? static_cast<float>(OwnerWindow->Top) : 0.0f;
    const float x0 = ox + static_cast<float>(rect_.Left), x1 = ox + static_cast<float>(rect_.Right);
    const float y0 = oy + static_cast<float>(rect_.Top), y1 = oy + static_cast<float>(rect_.Bottom);
    // Texel centres at the picture's edges, so the filter never reaches the unused part of the texture.
    const float u0 = 0.5f / static_cast<float>(textureWidth_);
    const float v0 = 0.5f / static_cast<float>(textureHeight_);
    // For a width of 640 in a texture of 1024, u runs from 0.5/1024 to 639.5/1024.
    const float u1 = (static_cast<float>(stream_->Width()) - 0.5f) / static_cast<float>(textureWidth_);
    const float v1 = (static_cast<float>(stream_->Height()) - 0.5f) / static_cast<float>(textureHeight_);
    gl.Enable(GL_TEXTURE_2D);
    // The picture covers what is behind it whatever its alpha values are. Both states are left off
    // on return.
    gl.Disable(GL_BLEND);
    gl.Disable(GL_ALPHA_TEST);
    BindSpriteTexture(texture_);
    EmitQuadF(x0, y0, x1, y1, u0, v0, u1, v1, 255, 255, 255, 255);
}

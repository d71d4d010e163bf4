#include "tools/lib/demo_videos.h"

#include "data/bmp_file.h"
#include "media/video.h"
#include "platform/files.h"
#include "platform/video_writer.h"
#include "tools/lib/demo_font.h"
#include "tools/lib/mix_measure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <thread>

namespace {

constexpr int SoundRate = 44100;

// clang-format off
const char *const SubtitleTexts[SubtitlePictureCount] = {
    "Long ago the land of Duskvorth fell under an endless dusk.",
    "Seven heroes answered the call of the old standing stones,",
    "each of them bearing a gift that no other could claim.",
    "Below the Prisons the keepers of the keys grew restless;",
    "in the Forest the trees whispered of doors that would not open;",
    "and deep in the Caves something old began to wake.",
    "Umbrathorn, the shadow that feeds on mana,",
    "reached for the gates between the four worlds.",
    "Only one who gathers the three parts of every key",
    "and walks through the last gate of the Rocks",
    "can close the way behind the shadow for good.",
    "But the heroes do not trust one another.",
    "Each of them wants the glory, and the keys, alone.",
    "Traps wait in every hall, and beasts in every shadow.",
    "Mana is life, and every skill drinks from it.",
    "Lay your bombs and your fire traps with care,",
    "for the others will not spare you.",
    "Twenty gates stand between you and the end of the dusk.",
    "Find the keys. Open the doors. Reach the exit first.",
    "The stones have chosen seven.",
    "Only one will walk out of Duskvorth.",
    "Choose your hero.",
};
// clang-format on

// Hero names of the endings, heroes 1..7 (videos 6..12).
const char *const HeroNames[7] = {"Beast Master", "Magician", "Skeleton Warrior", "Fog Woman",
                                  "Stone Golem",  "Knight",   "Orc The Sleuth"};

struct TColour {
    int R, G, B;
};
// The sky of each intro chapter (subtitle set 0..11) and of each hero's ending.
const TColour IntroSkies[12] = {{40, 30, 70},  {70, 40, 90},  {90, 50, 60},  {40, 70, 100},
                                {30, 90, 70},  {100, 80, 40}, {80, 30, 30},  {50, 50, 110},
                                {30, 80, 110}, {110, 60, 90}, {60, 100, 60}, {120, 90, 50}};
const TColour HeroSkies[7] = {{60, 90, 40},  {50, 50, 120},  {90, 90, 90}, {70, 100, 110},
                              {100, 80, 60}, {110, 100, 40}, {80, 60, 40}};

// The intro's chapter at a time: the subtitle set then showing, or the last one before it.
int IntroChapter(double seconds) {
    const auto t = static_cast<int32_t>(seconds * 100.0);
    int chapter = 0;
    for (const TSubtitleSet &s : SubtitleSets)
        if (t >= s.From)
            chapter = s.Set;
    return chapter;
}

class TPicture {
public:
    TPicture(int w, int h, std::vector<uint8_t> &rgb) : w_(w), h_(h), rgb_(rgb) {
        rgb_.assign(size_t(w) * h * 3, 0);
    }
    void Put(int x, int y, int r, int g, int b) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_)
            return;
        uint8_t *p = &rgb_[(size_t(y) * w_ + x) * 3];
        p[0] = static_cast<uint8_t>(std::clamp(r, 0, 255));
        p[1] = static_cast<uint8_t>(std::clamp(g, 0, 255));
        p[2] = static_cast<uint8_t>(std::clamp(b, 0, 255));
    }
    // Mixes a colour in with coverage a (0..255).
    void Blend(int x, int y, int r, int g, int b, int a) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_ || a <= 0)
            return;
        uint8_t *p = &rgb_[(size_t(y) * w_ + x) * 3];
        p[0] = static_cast<uint8_t>((p[0] * (255 - a) + r * a) / 255);
        p[1] = static_cast<uint8_t>((p[1] * (255 - a) + g * a) / 255);
        p[2] = static_cast<uint8_t>((p[2] * (255 - a) + b * a) / 255);
    }
    void Fill(int x0, int y0, int x1, int y1, int r, int g, int b) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                Put(x, y, r, g, b);
    }
    // A text line centred on column cx with its top at y: a dark shadow, then the letters.
    void Text(const TTextLine &line, int cx, int y, int r, int g, int b) {
        const int x0 = cx - line.Width / 2;
        for (int j = 0; j < line.Height; ++j)
            for (int i = 0; i < line.Width; ++i) {
                const size_t at = size_t(j) * line.Width + i;
                Blend(x0 + i, y + j, 0, 0, 0, line.Shadow[at]);
                Blend(x0 + i, y + j, r, g, b, line.Ink[at]);
            }
    }
    int W() const { return w_; }
    int H() const { return h_; }

private:
    int w_, h_;
    std::vector<uint8_t> &rgb_;
};

// Seven-segment digits: segments a..g as bits 0..6.
const uint8_t DigitSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

void DrawDigit(TPicture &p, int digit, int x, int y, int w, int h, int t) {
    const uint8_t s = DigitSegments[digit];
    const int mid = y + h / 2;
    auto seg = [&](int bit, int x0, int y0, int x1, int y1) {
        if (s & (1 << bit))
            p.Fill(x0, y0, x1, y1, 250, 250, 250);
    };
    seg(0, x, y, x + w, y + t);
    seg(1, x + w - t, y, x + w, mid);
    seg(2, x + w - t, mid, x + w, y + h);
    seg(3, x, y + h - t, x + w, y + h);
    seg(4, x, mid, x + t, y + h);
    seg(5, x, y, x + t, mid);
    seg(6, x, mid - t / 2, x + w, mid - t / 2 + t);
}

// The code row: blocks of the picture's number then the video's number, light for 1.
void DrawCode(TPicture &p, int number, int index) {
    const int rows = std::max(1, p.H() * VideoCodeBlockSize / DemoVideoHeight);
    for (int i = 0; i < VideoCodeBlocks; ++i) {
        const int bit = i < 16 ? (index >> (15 - i)) & 1 : (number >> (19 - i)) & 1;
        const int x0 = i * p.W() / VideoCodeBlocks, x1 = (i + 1) * p.W() / VideoCodeBlocks;
        const int v = bit ? 235 : 16;
        p.Fill(x0, 0, x1, rows, v, v, v);
    }
}

struct TVideoTexts {
    TTextLine Title;
    TTextLine Caption;
};

void DrawScene(TPicture &p, int number, int index, const TVideoTexts &texts) {
    const double seconds = double(index) / DemoVideoFramesPerSecond;
    const TColour sky = number == 5 ? IntroSkies[IntroChapter(seconds)] : HeroSkies[(number - 6) % 7];
    const int w = p.W(), h = p.H();
    const int horizon = h * 2 / 3;
    for (int y = 0; y < h; ++y) {
        const int shade = 60 + 140 * y / h;
        for (int x = 0; x < w; ++x)
            p.Put(x, y, sky.R * shade / 100, sky.G * shade / 100, sky.B * shade / 100);
    }
    // A moon crossing the sky in a minute.
    const double a = std::fmod(seconds / 60.0, 1.0) * std::numbers::pi;
    const int mx = static_cast<int>(w / 2 - std::cos(a) * w * 0.4),
              my = static_cast<int>(horizon - std::sin(a) * h * 0.45);
    const int mr = std::max(2, h / 14);
    for (int y = -mr; y <= mr; ++y)
        for (int x = -mr; x <= mr; ++x)
            if (x * x + y * y <= mr * mr)
                p.Put(mx + x, my + y, 240, 235, 200);
    // Hills that drift slowly to the left.
    for (int x = 0; x < w; ++x) {
        const double u = (x + seconds * 8.0) / w * 2.0 * std::numbers::pi;
        const int top = horizon + static_cast<int>(std::sin(u * 1.5) * h / 16 + std::sin(u * 3.7) * h / 40);
        for (int y = std::max(top, 0); y < h; ++y)
            p.Put(x, y, sky.R / 4, sky.G / 4, sky.B / 4);
    }
    if (texts.Title.Width > 0)
        p.Text(texts.Title, w / 2, h * 22 / DemoVideoHeight, 250, 230, 170);
    if (texts.Caption.Width > 0)
        p.Text(texts.Caption, w / 2, h * 50 / DemoVideoHeight, 220, 220, 220);
    // The picture's number in digits, bottom right.
    const int dw = std::max(3, w * 12 / DemoVideoWidth), dh = std::max(5, h * 22 / DemoVideoHeight);
    const int th = std::max(1, dh / 8), gap = std::max(1, dw / 3);
    const int x0 = w - 5 * (dw + gap) - gap * 2, y0 = h - dh - gap * 3;
    p.Fill(x0 - gap, y0 - gap, w - gap, y0 + dh + gap, 0, 0, 0);
    for (int i = 0, v = index, div = 10000; i < 5; ++i, div /= 10)
        DrawDigit(p, (v / div) % 10, x0 + i * (dw + gap), y0, dw, dh, th);
    DrawCode(p, number, index);
}

TVideoTexts TextsOf(int number, int height) {
    TVideoTexts t;
    const int size = std::max(6, height * 18 / DemoVideoHeight);
    if (number == 5) {
        RenderDemoTextLine("Umbrathorn - Duskvorth", size, t.Title);
    } else {
        RenderDemoTextLine(HeroNames[(number - 6) % 7], size, t.Title);
        RenderDemoTextLine("The End", std::max(6, size * 2 / 3), t.Caption);
    }
    return t;
}

// The sound of one picture's time: a chord per intro chapter with a tick every second, or a tune of
// the hero's own for an ending. Mono, SoundRate samples a second, each multiplied by `gain`; `total`
// samples in all, the last quarter of a second fading out, so that the sound does not stop in one sample
// where the video ends (nor where the player's last whole part of it ends, a little before).
class TDemoSound {
public:
    TDemoSound(int number, int64_t total, double gain) : number_(number), total_(total), gain_(gain) {
        for (int i = 0; i < TableSize; ++i)
            sine_[i] = std::sin(2.0 * std::numbers::pi * i / TableSize);
    }
    void Next(size_t count, std::vector<int16_t> &out) {
        out.resize(count);
        for (size_t i = 0; i < count; ++i, ++sample_) {
            const double seconds = double(sample_) / SoundRate;
            double v = 0;
            if (number_ == 5) {
                const int chapter = IntroChapter(seconds);
                const double base = 110.0 * std::pow(2.0, (chapter % 7) * 2 / 12.0);
                v = 0.18 * Tone(0, base) + 0.12 * Tone(1, base * 1.5) + 0.08 * Tone(2, base * 2.0);
                const double intoSecond = std::fmod(seconds, 1.0);
                if (intoSecond < 0.03)
                    v += 0.25 * (1.0 - intoSecond / 0.03) * Tone(3, 1000.0);
            } else {
                static const int Steps[8] = {0, 3, 5, 7, 10, 12, 10, 7};
                const int hero = (number_ - 6) % 7;
                const int note = static_cast<int>(seconds * 4.0);
                const double into = std::fmod(seconds * 4.0, 1.0);
                const double f = 196.0 * std::pow(2.0, (Steps[(note + hero) % 8] + hero) / 12.0);
                v = 0.3 * (1.0 - into) * Tone(0, f) + 0.1 * Tone(1, 98.0 * std::pow(2.0, hero / 12.0));
            }
            v *= gain_ * std::clamp(static_cast<double>(total_ - sample_) / (SoundRate / 4), 0.0, 1.0);
            out[i] = static_cast<int16_t>(std::clamp(v, -1.0, 1.0) * 32000.0);
        }
    }

private:
    static constexpr int TableSize = 4096;
    double Tone(int voice, double frequency) {
        phase_[voice] += frequency / SoundRate;
        phase_[voice] -= std::floor(phase_[voice]);
        return sine_[static_cast<int>(phase_[voice] * TableSize) % TableSize];
    }
    int number_;
    int64_t total_;
    double gain_;
    int64_t sample_ = 0;
    double phase_[4] = {};
    double sine_[TableSize];
};

// The loudness (K-weighted and gated, as the music is levelled) of a video's sound. The game plays it at
// the full volume of its sounds, half its power on each side, so it is heard at about this loudness: as
// loud as the menus' music at its default volume and the levels, so that neither the intro before the
// menus nor a hero's ending after the last level jumps louder or softer.
constexpr double VideoLoudness = -22.7;

// The gain that brings the whole sound of video `number` (its full length, also for a clip of its start)
// to that loudness.
double LevelledGain(int number) {
    const int64_t total = int64_t{DemoVideoSeconds(number)} * SoundRate;
    TDemoSound sound(number, total, 1.0);
    std::vector<int16_t> samples;
    sound.Next(static_cast<size_t>(total), samples);
    const double now = MeasureMix(samples.data(), samples.size(), 1, SoundRate).LoudnessDb;
    return now <= -100 ? 1.0 : std::pow(10.0, (VideoLoudness - now) / 20.0);
}

} // namespace

int DemoVideoSeconds(int number) {
    return number == 5 ? DemoIntroSeconds : 10 + (number - 6);
}

bool EncodeDemoVideo(int number, int seconds, std::vector<uint8_t> &bytes, std::string &error, int width,
                     int height) {
    return EncodeDemoClip(number, seconds * DemoVideoFramesPerSecond, bytes, error, width, height);
}

bool EncodeDemoClip(int number, int pictures, std::vector<uint8_t> &bytes, std::string &error, int width,
                    int height) {
    VideoWriterSettings settings;
    settings.Width = width;
    settings.Height = height;
    settings.FramesPerSecond = DemoVideoFramesPerSecond;
    settings.Quality = 6;
    settings.KeyFrameEvery = DemoVideoFramesPerSecond;
    settings.SoundRate = SoundRate;
    settings.SoundChannels = 1;
    settings.SoundBitRate = 64000;
    VideoWriter writer;
    if (!writer.Open(settings)) {
        error = writer.Error();
        return false;
    }
    const TVideoTexts texts = TextsOf(number, height);
    constexpr int SamplesPerPicture = SoundRate / DemoVideoFramesPerSecond;
    TDemoSound sound(number, int64_t{pictures} * SamplesPerPicture, LevelledGain(number));
    std::vector<uint8_t> rgb;
    std::vector<int16_t> samples;
    for (int i = 0; i < pictures; ++i) {
        TPicture p(width, height, rgb);
        DrawScene(p, number, i, texts);
        sound.Next(SamplesPerPicture, samples);
        if (!writer.AddPicture(rgb.data()) || !writer.AddSound(samples.data(), samples.size())) {
            error = writer.Error();
            return false;
        }
    }
    if (!writer.Finish(bytes)) {
        error = writer.Error();
        return false;
    }
    return true;
}

bool ReadVideoCode(const uint8_t *rgb, int imageWidth, int left, int top, int width, int height,
                   TVideoCode &code) {
    int bits[VideoCodeBlocks];
    const int y = top + height * (VideoCodeBlockSize / 2) / DemoVideoHeight;
    for (int i = 0; i < VideoCodeBlocks; ++i) {
        const int x = left + (2 * i + 1) * width / (2 * VideoCodeBlocks);
        const uint8_t *p = rgb + (static_cast<size_t>(y) * imageWidth + x) * 3;
        const int luma = (p[0] * 3 + p[1] * 6 + p[2]) / 10;
        // The blocks are near black or near white; anything well between is not a code.
        if (luma > 80 && luma < 175)
            return false;
        bits[i] = luma >= 128 ? 1 : 0;
    }
    TVideoCode read;
    read.Picture = 0;
    read.Video = 0;
    for (int i = 0; i < 16; ++i)
        read.Picture = read.Picture << 1 | bits[i];
    for (int i = 16; i < VideoCodeBlocks; ++i)
        read.Video = read.Video << 1 | bits[i];
    if (read.Video < 5 || read.Video > 12)
        return false;
    code = read;
    return true;
}

const char *DemoSubtitleText(int k) {
    return k >= 1 && k <= SubtitlePictureCount ? SubtitleTexts[k - 1] : "";
}

bool DrawDemoSubtitle(int k, std::vector<uint8_t> &bmp) {
    TTextLine line;
    if (!RenderDemoTextLine(DemoSubtitleText(k), 15, line))
        return false;
    constexpr int Height = 22;
    const int width = std::clamp(line.Width + 16, 94, 746);
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * Height * 4, 0);
    const int x0 = (width - line.Width) / 2, y0 = (Height - line.Height) / 2;
    for (int y = 0; y < line.Height; ++y)
        for (int x = 0; x < line.Width; ++x) {
            const int tx = x0 + x, ty = y0 + y;
            if (tx < 0 || ty < 0 || tx >= width || ty >= Height)
                continue;
            const int a = line.Ink[static_cast<size_t>(y) * line.Width + x];
            uint8_t *p = &rgba[(static_cast<size_t>(ty) * width + tx) * 4];
            p[0] = static_cast<uint8_t>(240 * a / 255);
            p[1] = static_cast<uint8_t>(228 * a / 255);
            p[2] = static_cast<uint8_t>(196 * a / 255);
            p[3] = 255;
        }
    bmp = EncodeBmp(width, Height, 24, rgba.data());
    return true;
}

bool WriteDemoVideos(const std::string &dataDir) {
    if (!MakeDir(dataDir + "/Video"))
        return false;
    for (int k = 1; k <= SubtitlePictureCount; ++k) {
        std::vector<uint8_t> bmp;
        if (!DrawDemoSubtitle(k, bmp))
            return false;
        std::string name = SubtitlePictureFile(k);
        std::replace(name.begin(), name.end(), '\\', '/');
        if (!WriteFileAtomic(dataDir + "/" + name, bmp.data(), bmp.size()))
            return false;
    }
    // The videos are independent of each other: they are encoded side by side.
    bool ok[VideoFileCount] = {};
    std::vector<std::thread> workers;
    for (int i = 0; i < VideoFileCount; ++i)
        workers.emplace_back([&dataDir, &ok, i] {
            const TVideoFile &f = VideoFiles[i];
            std::vector<uint8_t> bytes;
            std::string error;
            ok[i] = EncodeDemoVideo(f.Number, DemoVideoSeconds(f.Number), bytes, error);
            if (!ok[i])
                std::fprintf(stderr, "video %u: %s\n", f.Number, error.c_str());
            else
                ok[i] = WriteFileAtomic(dataDir + "/" + f.PakName, bytes.data(), bytes.size());
        });
    for (std::thread &t : workers)
        t.join();
    return std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; });
}

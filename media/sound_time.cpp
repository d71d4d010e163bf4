#include "media/sound_time.h"

#include "core/game_state.h"
#include "media/sound.h"
#include "media/sound_call_time.h"
#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

bool Stepped = false;
std::string CapturePath;
// The stepped device, owned by the engine once the sound starts.
LoopbackAudioDevice *SteppedDevice = nullptr;
std::unique_ptr<AtomicFileWriter> Capture;
constexpr uint32_t WavHeaderBytes = 44;
// A WAV file counts its bytes in 32 bits: the capture stops short of that.
constexpr uint64_t MaxCaptureBytes = 0xFFFFFFFFull - WavHeaderBytes - 4 * FramesPerStep;

// The header of 16-bit stereo samples of `dataBytes` bytes.
std::vector<uint8_t> WavHeader(uint32_t dataBytes) {
    return TSounds::BuildWavHeader(TSounds::MakeWaveFormat(2, SoundRate, 16), dataBytes);
}

bool OpenCapture(std::string *error) {
    Capture = std::make_unique<AtomicFileWriter>();
    const std::vector<uint8_t> header = WavHeader(0);
    // A folder in the file's place would take the mix and refuse it only at the end, by its name.
    const bool folder = DirExists(CapturePath);
    if (!folder && Capture->Open(CapturePath) && Capture->Append(header.data(), header.size()))
        return true;
    const int why = errno;
    Capture.reset();
    if (error != nullptr)
        *error =
            CapturePath + " cannot be written (" + (folder ? "a folder is there" : std::strerror(why)) + ")";
    return false;
}

void WriteCapture(const float *stereo, size_t frames) {
    if (!Capture || Capture->Size() + 4 * frames > MaxCaptureBytes)
        return;
    std::vector<uint8_t> bytes(4 * frames);
    for (size_t i = 0; i < 2 * frames; ++i) {
        const float v = std::clamp(stereo[i], -1.0f, 1.0f) * 32767.0f;
        const auto sample = static_cast<uint16_t>(static_cast<int16_t>(std::lround(v)));
        bytes[2 * i] = static_cast<uint8_t>(sample);
        bytes[2 * i + 1] = static_cast<uint8_t>(sample >> 8);
    }
    Capture->Append(bytes.data(), bytes.size());
}

// The engine still plays on the stepped device (it may have been given up at start).
bool SteppedDeviceInUse() {
    return SteppedDevice != nullptr && SoundSystem && SoundSystem->Device() == SteppedDevice;
}

} // namespace

bool UseSteppedSound(const std::string &CaptureFile, std::string *Error) {
    Stepped = true;
    CapturePath = CaptureFile;
    Capture.reset();
    return CapturePath.empty() || OpenCapture(Error);
}

bool SteppedSound() {
    return Stepped;
}

std::unique_ptr<AudioDevice> OpenGameAudioDevice(std::string *error) {
    if (!Stepped)
        return OpenAudioDevice(error);
    // Mixed as the system's output mixes, through the sound library's output limiter: a capture is what a
    // player hears.
    std::unique_ptr<LoopbackAudioDevice> device =
        OpenLoopbackAudioDevice(SoundRate, error, LoopbackMix::AsOutput);
    SteppedDevice = device.get();
    return device;
}

void AdvanceSoundTime(int32_t Steps, std::vector<float> *Heard) {
    const TSoundCallTimer timer;
    if (!SteppedDeviceInUse())
        return;
    float mix[2 * FramesPerStep];
    for (int32_t i = 0; i < Steps; ++i) {
        SteppedDevice->Render(mix, FramesPerStep);
        WriteCapture(mix, FramesPerStep);
        if (Heard != nullptr)
            Heard->insert(Heard->end(), std::begin(mix), std::end(mix));
        // The music's ring is served as often as the ticks of real-time play would.
        if (SoundEnabled)
            SoundSystem->UpdateStreams();
    }
}

void FinishSoundFades() {
    if (SteppedDeviceInUse())
        AdvanceSoundTime(1);
}

bool FinishSoundCapture() {
    if (!Capture)
        return true;
    const std::vector<uint8_t> header = WavHeader(static_cast<uint32_t>(Capture->Size() - WavHeaderBytes));
    const bool ok = Capture->Overwrite(0, header.data(), header.size()) && Capture->Commit();
    if (!ok)
        std::fprintf(stderr, "Sound: the capture %s could not be written (%s)\n", CapturePath.c_str(),
                     Capture->Failure().empty() ? std::strerror(errno) : Capture->Failure().c_str());
    Capture.reset();
    return ok;
}

// The sound's time. In real-time play the game's sound plays on the system's output as time passes.
// A run on the fixed-step clock (--fixed-step) plays it instead on a device of its own whose time follows
// the game's steps: each step mixes 441 frames (10 ms at 44100 Hz) and serves the music's stream, as a
// real-time tick would. Whether a sound still plays, and so everything the game decides on it (a cry
// that waits for the last one, a bat's wings that start again, the next track), then depends on the
// steps alone: a run with a given seed, step and input script is the same run with its sound on. That
// device mixes as the system's output does (through the sound library's output limiter); the
// --sound-capture test aid writes what it mixes to a WAV file.
#pragma once

#include "platform/audio.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr uint32_t SoundRate = 44100;
constexpr uint32_t FramesPerStep = SoundRate / 100;

// From now on the game's sound device is the stepped one; a non-empty CaptureFile receives its mix (16-bit
// stereo WAV, written when the game ends). The capture is opened at once: false, with the reason in
// `Error`, when it cannot be written.
bool UseSteppedSound(const std::string &CaptureFile, std::string *Error = nullptr);
// Whether the game's sound follows the steps.
bool SteppedSound();
// The device the game's sound plays on: the stepped device, or the system's output. nullptr, with the
// reason in `error`, when there is none.
std::unique_ptr<AudioDevice> OpenGameAudioDevice(std::string *error);
// Lets `Steps` game steps of sound time pass on the stepped device; nothing in real-time play. The mix is
// appended to `Heard` when given (stereo floats, left first).
void AdvanceSoundTime(int32_t Steps, std::vector<float> *Heard = nullptr);
// The voices stopped last (the game ending) fade out in the mix before the device closes: on the stepped
// device one more step is mixed (and captured). (The system's output waits for its fades as it closes.)
void FinishSoundFades();
// Writes the capture file; false when there was one to write and it could not be written.
bool FinishSoundCapture();

// Writers of the sound files the game reads: PCM WAV images with the canonical 44-byte header, Ogg
// Vorbis files (libvorbisenc; the identification header alone on the first page, as the game expects),
// and "pak " sound archives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A WAV image of 16-bit samples (interleaved when stereo).
std::vector<uint8_t> BuildWavImage(const std::vector<int16_t> &samples, uint16_t channels, uint32_t rate);
// Its play length in hundredths of a second, as the game computes it.
int32_t WavLengthHundredths(uint32_t sampleBytes, uint16_t channels, uint32_t rate);

// Encodes interleaved samples (-1..1) at a quality from -0.1 to 1. The same input gives the same bytes.
// False when the encoder refuses the format.
bool BuildOggVorbis(const std::vector<float> &samples, uint16_t channels, uint32_t rate, float quality,
                    uint32_t serial, std::vector<uint8_t> &out);

// Sound formats and groups of an archive entry.
constexpr int32_t SoundPakWav = 1;
constexpr int32_t SoundPakOgg = 1280;

struct SoundPakEntry {
    std::string Name;          // at most 23 characters
    std::vector<uint8_t> Body; // a whole WAV image or Ogg Vorbis file
    int32_t Format = SoundPakWav;
    int32_t Group = 0;  // 0 effects, 1 music
    int32_t Length = 0; // hundredths of a second
};

// The whole archive: "pak ", the count, the 64-byte directory, then the bodies in entry order. False (with
// a message) for an empty list, a name too long, a WAV body without the canonical header, or an
// archive beyond 32-bit offsets.
bool BuildSoundPak(const std::vector<SoundPakEntry> &entries, std::vector<uint8_t> &out,
                   std::string *error = nullptr);
// Builds the archive and writes it to `path` (a Linux path) through a temporary file.
bool WriteSoundPak(const std::string &path, const std::vector<SoundPakEntry> &entries,
                   std::string *error = nullptr);

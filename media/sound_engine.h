// The sound engine: every loaded sound by id, effects played from static buffers with 3-D placement
// around one listener, copies ("instances") of an effect asked to play while it plays, and music
// streamed through a ring of parts refilled while it plays. Percent volumes become hundredths of a
// decibel. Failures set `LastError` and are never thrown.
#pragma once

#include "platform/audio.h"
#include "platform/listener_travel.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Numbers of `TSounds::LastError`.
enum : int32_t {
    SoundErrDevice = 1,         // no sound device
    SoundErrFileNotFound = 2,   // a loader's file is missing
    SoundErrArchive = 3,        // not a sound archive, or a damaged one
    SoundErrNotSound = 5,       // neither an Ogg Vorbis nor a PCM WAV image
    SoundErrBuffer = 6,         // a buffer or a copy of one could not be made
    SoundErrLock = 7,           // a new buffer could not be filled
    SoundErrParts = 8,          // a stream buffer does not divide into parts of a multiple of 4 bytes
    SoundErrCaps = 9,           // the device's capabilities could not be read
    SoundErrFrequency = 10,     // setting a frequency failed
    SoundErrVolume = 11,        // setting a volume failed
    SoundErrGetVolume = 14,     // reading the master volume failed
    SoundErrPrimaryFormat = 17, // the output format could not be set
    SoundErrStreamNotOgg = 18,  // a streamed sound is not Ogg Vorbis
    SoundErrDecodeNotOgg = 23,  // whole decoding asked for a sound that is not Ogg Vorbis
    SoundErrHardware = 27,      // playing in hardware failed after a voice was freed
    SoundErrDecoder = 28,       // an Ogg stream or decoder error
};

constexpr int32_t SoundFormatWav = 1;
constexpr int32_t SoundFormatOgg = 1280;
constexpr int32_t SoundGroupEffects = 0;
constexpr int32_t SoundGroupMusic = 1;

// Answers of GetSoundStatus.
constexpr int32_t SoundStatusStopped = 0;
constexpr int32_t SoundStatusPlaying = 2;
constexpr int32_t SoundStatusNone = 4;

// Mask bits of ApplySoundParams; UseEffectsVolume is always applied.
enum : uint32_t {
    ParamIfPlaying = 1,
    ParamLoop = 2,
    ParamFrequency = 4,
    ParamVolume = 8,
    ParamMinDistance = 16,
    ParamMaxDistance = 32,
    ParamPosition = 64,
    ParamNoPositioning = 128,
    ParamSoftware = 256,
    ParamStartPosition = 512,
    ParamAll = 0xFFFFFFFFu,
};

// IfPlaying: what playing an effect that already plays does.
constexpr uint32_t IfPlayingKeep = 0;
constexpr uint32_t IfPlayingRestart = 1;
constexpr uint32_t IfPlayingNewInstance = 2;

struct TSoundParams {
    uint32_t IfPlaying = 0;
    uint8_t Loop = 0;          // an effect starts again at its end, a stream goes on from its start
    int32_t Frequency = 0;     // percent of the sound's own rate
    int32_t Volume = 0;        // percent, before the group volume
    float MinDistance = 0;     // full volume up to here
    float MaxDistance = 0;     // silent beyond; also the range of one-shot positional sounds
    float X = 0, Y = 0, Z = 0; // position in listener space
    uint8_t NoPositioning = 0;
    uint8_t Software = 0;         // never in a hardware voice
    uint16_t StartPosition = 0;   // hundredths of a second (effects only)
    uint8_t UseEffectsVolume = 0; // the effects group volume applies whatever the group
};

// The wave format of a PCM image (the 16 bytes of its fmt chunk, plus the extra size).
struct TWaveFormat {
    uint16_t FormatTag = 1;
    uint16_t Channels = 0;
    uint32_t SamplesPerSec = 0;
    uint32_t AvgBytesPerSec = 0;
    uint16_t BlockAlign = 0;
    uint16_t BitsPerSample = 0;
    uint16_t ExtraSize = 0;
};

// The libogg and libvorbis state of a stream or of a whole decode.
struct TOggDecoder;
struct TOggDecoderDeleter {
    void operator()(TOggDecoder *d) const;
};

// What the engine's passes over every sound read (the id, the group, the voice and the parameters) comes
// first, within the sound's first cache line.
struct alignas(64) TSound {
    int32_t Id = -1;
    int32_t Format = 0;      // SoundFormatWav or SoundFormatOgg
    int32_t Group = 0;       // SoundGroupEffects or SoundGroupMusic
    AudioVoice Buffer = 0;   // the device's voice, 0 before preparing
    bool Has3D = false;      // effects only
    bool IsInstance = false; // a copy held in `TSounds::Instances`
    TSoundParams Params;     // as last applied
    // How far the listener may have walked in all (the engine's count) before the sound may be out of its
    // range; infinite while it is not a one-shot placed sound.
    double RangeCheckAt = HUGE_VAL;

    uint32_t HeaderSize = 0; // 44 for WAV, 0 for Ogg
    uint32_t SampleBytes = 0;
    std::string Name;    // at most 23 characters
    int32_t Length = 0;  // hundredths of a second
    uint32_t Offset = 0; // of the body in its sound archive

    // What the sound's samples come from: its image, the reading of its file and the decoder. A stream
    // that goes on in the ring of another trades it whole with the ring's record.
    struct TSource {
        // The whole WAV or Ogg Vorbis file while loaded; once an effect is prepared, only its 44-byte
        // RIFF/WAVE header. A WAV image's samples start at HeaderSize.
        std::vector<uint8_t> Data;
        uint32_t Size = 0; // bytes of an Ogg image (0 for WAV)
        // A stream read from its file in chunks while it plays.
        uint32_t LoadedBytes = 0; // bytes of the image present
        uint32_t BytesLeft = 0;
        uint32_t ChunkSize = 0;
        std::string FileName;
        uint32_t FileOffset = 0;
        uint32_t ReadInterval = 1;
        uint32_t DecodeCalls = 0;
        uint8_t PacketOpen = 0;
        // A page or packet of the stream was lost (its bytes are damaged), or its file ended before its
        // directory said: the owner says so once.
        uint8_t StreamDamaged = 0;
        std::unique_ptr<TOggDecoder, TOggDecoderDeleter> Decoder; // open while a stream plays
    } Source;

    // Streaming (music): a ring of Parts parts of PartSize bytes; decoded samples gather in the staging
    // block (one part plus 8192 bytes) until a part is full. A stream that follows another takes it whole
    // with the voice.
    struct TRing {
        std::vector<uint8_t> Staging;
        uint32_t WritePos = 0;  // offset in Staging where the next samples go
        uint32_t Pending = 0;   // bytes in Staging not yet written to a part
        int32_t TailParts = -1; // -1 while decoding; then silent parts still to write
        // Once decoding has ended: the bytes still to be heard up to the last sample, counted from the play
        // position EndFrom. The stream stops once they are, however many of its silent parts were written.
        uint32_t EndIn = 0;
        uint32_t EndFrom = 0;
        uint32_t BufferBytes = 88200;
        uint32_t Parts = 0;
        uint32_t PartSize = 0;
        uint32_t NextPart = 0;
        uint16_t Channels = 0; // the format the ring was made for, from the stream's decoder
        uint32_t Rate = 0;
        // Held at the end of the data, the last samples kept for the stream to follow (AwaitsNext).
        uint8_t EndHeld = 0;
    } Ring;
    uint8_t FromFile = 0; // read from its file in chunks while it plays
    uint8_t FreeWhenStopped = 0;
    // One stream going on in the ring of another (music tracks one after the other). A stream whose owner
    // awaits the next one holds at the end of its data (Ring.EndHeld), its last samples kept for the stream
    // loaded to follow it.
    uint8_t AwaitsNext = 0;
    // The stream that follows, -1 none. Its samples are decoded into this ring right after this one's last:
    // this record holds the follower's image and decoder meanwhile, and the follower takes the ring and the
    // voice once FollowAt more bytes of it are heard (counted from the play position HeardAt).
    int32_t Follower = -1;
    uint32_t FollowAt = 0;
    uint32_t HeardAt = 0;
};
static_assert(offsetof(TSound, Params) + sizeof(TSoundParams) <= 64);

// Percent (0..100) to hundredths of a decibel (-10000..0), and back.
int32_t PercentToHundredthsDb(int32_t percent);
int32_t HundredthsDbToPercent(int32_t hundredthsDb);

class TSounds {
public:
    // The engine over `device`; LastError is SoundErrDevice without one.
    explicit TSounds(std::unique_ptr<AudioDevice> device);
    ~TSounds();
    TSounds(const TSounds &) = delete;
    TSounds &operator=(const TSounds &) = delete;
    // The engine over the system's default output.
    static std::unique_ptr<TSounds> Create();

    AudioDevice *Device() const { return device_.get(); }

    int32_t LastError = 0;
    struct TSoundList {
        char Signature[4] = {0, 0, 0, 0}; // "pak " after an archive was loaded
        int32_t Count = 0;
        std::vector<TSound> Items;
    } SoundList;
    // In the order made: their ids grow. Each copy has a place of its own that stays while it lives, so
    // that taking finished ones out moves only the pointers of those after them.
    std::vector<std::unique_ptr<TSound>> Instances;
    int32_t EffectsGroupVolume = 100;
    int32_t MusicGroupVolume = 100;
    float ListenerX = 0, ListenerY = 0, ListenerZ = 0;
    int32_t NextId = 0;
    // Decoded samples would go through the processor-specific converter; there is none here, so the
    // engine's own conversion always serves.
    uint8_t UseDecoder = 0;

    // The loaded sound with the id, else the instance with it; nullptr for a negative or unknown id.
    TSound *FindSound(int32_t id);

    bool PrepareSound(TSound *s, uint32_t bufferBytes, uint32_t parts);
    bool PrepareSoundById(int32_t id, uint32_t bufferBytes, uint32_t parts);
    // The id of the sound or instance that now plays, or -1.
    int32_t PlaySoundEx(TSound *s, const TSoundParams &r);
    int32_t PlaySoundExById(int32_t id, const TSoundParams &r);
    void ApplySoundParams(TSound *s, const TSoundParams &r, uint32_t mask);
    void ApplySoundParamsById(int32_t id, const TSoundParams &r, uint32_t mask);
    // Fills IfPlaying through Software from the stored parameters.
    void GetSoundParams(const TSound *s, TSoundParams &r) const;
    void GetSoundParamsById(int32_t id, TSoundParams &r);
    void StopSound(TSound *s);
    void StopSoundById(int32_t id);
    void StopAll();
    int32_t GetSoundStatus(const TSound *s);
    int32_t GetSoundStatusById(int32_t id);
    void SetSoundVolume(TSound *s, int32_t percent);
    void SetSoundVolumeById(int32_t id, int32_t percent);
    void SetSoundFrequency(TSound *s, uint32_t percent);
    void SetSoundFrequencyById(int32_t id, uint32_t percent);
    void SetSoundGroupVolume(int32_t percent);
    void SetMusicGroupVolume(int32_t percent);
    void SetMasterVolume(int32_t percent);
    int32_t GetMasterVolume();
    // Deferred until CommitListener; stops the one-shot positional sounds now out of their range.
    void SetListenerPosition(float x, float y, float z);
    void CommitListener();
    float DistanceToListener(const TSound *s) const;
    int32_t FreeFinishedInstances();
    void RemoveSound(TSound *s);
    void FreeAllSounds();

    // Decoding and streaming.
    static bool IsWavImage(const uint8_t *image, size_t size);
    static bool IsOggImage(const uint8_t *image, size_t size);
    // Adds an image of `size` bytes (an Ogg image may be present only in part: image holds what there is).
    // On success the engine takes the image (`image` is left empty) and answers the id; on -1 the caller
    // keeps it.
    int32_t AddSoundFromMemory(std::vector<uint8_t> &image, const std::string &name, uint32_t size,
                               int32_t group);
    // Loaders take the game's file names ('\' separated, any letter case).
    int32_t LoadSoundFromFile(const std::string &fileName, int32_t group);
    // A stream loaded to follow stream `follows`, which waits at the end of its data (StreamAtEnd) in the
    // same format and frees itself when stopped as this one does, goes on in its ring right after its last
    // sample: it counts as playing once that is heard, and goes with `follows` if that is stopped first.
    // Otherwise it starts at once on its own. A stream that starts fills its whole ring at once; with
    // `awaitsNext` it awaits the next from the start (see SetAwaitsNext), so that a short one holds at its
    // end even when the filling meets it.
    int32_t LoadStreamedSound(const std::string &fileName, const TSoundParams &r, uint32_t readInterval,
                              uint32_t initialRead, uint32_t chunkSize, uint32_t bufferBytes, uint32_t parts,
                              uint8_t freeWhenStopped, int32_t follows = -1, bool awaitsNext = false);
    // While set, stream `id` holds at the end of its data, its last samples kept, until a stream follows
    // it (`follows` of the loaders); cleared, it ends there as any stream does.
    void SetAwaitsNext(int32_t id, bool awaits);
    // Whether stream `id` waits at the end of its data for the stream to follow it.
    bool StreamAtEnd(int32_t id);
    // Refills the ring of every playing stream whose play position has left the part written next, up to
    // the part being heard; true when any was.
    bool UpdateStreams();
    // Turns an Ogg Vorbis sound into a WAV sound of 16-bit samples.
    bool DecodeWholeOgg(TSound *s, TWaveFormat &format);
    static TWaveFormat MakeWaveFormat(uint16_t channels, uint32_t rate, uint16_t bits);
    static std::vector<uint8_t> BuildWavHeader(const TWaveFormat &format, uint32_t sampleBytes);
    // Samples per channel the last page header near the image's end gives, 0 when none is found.
    static uint32_t GetOggTotalSamples(const TSound &s);
    static void ComputeLength(TSound &s);
    // A decoded float sample as a 16-bit sample.
    static int16_t ConvertSample(float sample);

    // Sound archives.
    static bool IsSoundPak(const uint8_t *fourBytes);
    // Replaces every sound by the archive's sounds (ids 0, 1, 2 ... in directory order).
    void LoadSoundPak(const std::string &fileName);
    // Opens one Ogg Vorbis entry as a stream read from the archive while it plays, and starts it.
    // A stream that follows another, or awaits the next, as LoadStreamedSound's.
    int32_t LoadSoundFromPak(const std::string &fileName, int32_t index, const TSoundParams &r,
                             uint32_t readInterval, uint32_t initialRead, uint32_t chunkSize,
                             uint32_t bufferBytes, uint32_t parts, uint8_t freeWhenStopped,
                             int32_t follows = -1, bool awaitsNext = false);

private:
    bool OutOfRange(const TSoundParams &r) const;
    bool IsCopy(const TSound *s) const;
    // The place in `Instances` of the copy with that id; Instances.size() for none.
    size_t CopyPlace(int32_t id) const;
    void StartBuffer(TSound &s);
    bool StealHardwareVoice(const TSound &s);
    int32_t AddInstance(int32_t sourceId);
    void SetSoundPlayPosition(TSound &s, uint16_t hundredths);
    void ReleaseBuffers(TSound &s);
    void CloseOggDecoder(TSound &s);
    void ResetStream(TSound &s);
    bool OpenOggDecoder(TSound &s);
    // The 16-bit format of the samples the sound's decoder gives; the decoder is closed again. False (and
    // LastError) when it cannot open.
    bool DecodedFormat(TSound &s, AudioFormat &format);
    // Writes the first part's worth of the staging block to ring part `part`; the rest moves down.
    void WriteStagedPart(TSound &s, uint32_t part);
    // Fills the next ring part; false when the sound was removed on the way.
    bool DecodeOggPackets(int32_t id);
    bool RefillStream(int32_t id);
    // Refills every part of the ring from the next one up to the part being heard, so that the whole ring
    // but that part waits to be heard, however long the game took since it last looked; false when the
    // sound was removed on the way.
    bool FillRing(int32_t id);
    // How a stream reads its file while it plays.
    struct TFileReading {
        std::string FileName;
        uint32_t FileOffset, Loaded, Size, ReadInterval, ChunkSize;
        uint8_t FreeWhenStopped;
    };
    // Starts sound `id`, just added from the first part of a file, as a stream that reads the rest while it
    // plays; a sound that is no Ogg Vorbis, or cannot start, is removed again. The id, or -1.
    int32_t StartFileStream(int32_t id, const TFileReading &file, const TSoundParams &r, uint32_t bufferBytes,
                            uint32_t parts, int32_t follows, bool awaitsNext);
    // Swaps what two streams decode: their images, the reading of their files and their decoders.
    static void SwapDecoding(TSound &a, TSound &b);
    // Sound `next`, loaded, goes on in the ring of `ending` where its data end; false when it cannot.
    bool FollowInRing(int32_t ending, int32_t next, const TSoundParams &r);
    // The follower of stream `id` takes its ring and voice, and the stream is stopped; the follower's id.
    int32_t HandOverRing(int32_t id);
    // Forgets a stream's follower (gone with it) and gives the stream back its own image.
    void DropFollower(TSound &s);
    // Reads the next chunk of a stream's file into its image; the bytes read.
    uint32_t ReadStreamChunk(TSound &s);
    // Gives the decoder's sync layer more of the image; false when there is no more.
    bool FeedDecoder(TSound &s);
    // 1 a page, 0 none left, -1 a damaged stream.
    int TakePage(TSound &s);

    std::unique_ptr<AudioDevice> device_;
    // The music streams, by id: the passes of every frame need not visit every sound.
    std::vector<int32_t> streams_;
    // The ids of `Instances`, in the same order: looking a copy up reads none of the copies' records.
    std::vector<int32_t> copyIds_;
    // The copies stopped since finished copies were last freed.
    std::vector<int32_t> stoppedCopies_;
    std::vector<size_t> copyPlaces_; // kept for its memory
    // The records of freed copies, kept to make the next ones in.
    static constexpr size_t MaxSpareCopies = 256;
    std::vector<std::unique_ptr<TSound>> spareCopies_;
    std::unique_ptr<TSound> TakeSpareCopy();
    // The listener's moves look only at the one-shot placed sounds that may have left their range since they
    // were last looked at: those due, by the length of the listener's path so far, the soonest first.
    void ScheduleRangeCheck(TSound &s);
    TListenerTravel<int32_t> rangeChecks_;
    std::vector<TListenerTravel<int32_t>::Entry> due_; // kept for its memory
};

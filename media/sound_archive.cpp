// Sound archives: "pak ", an entry count, a directory of 64-byte entries, then the bodies. Every size,
// offset and name length of an entry is checked against the file before it is used, and each body is
// read from its own offset.
#include "media/sound_engine.h"

#include "data/binio.h"
#include "platform/files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t EntryBytes = 64;

struct TArchiveEntry {
    uint32_t HeaderSize = 0, SampleBytes = 0;
    int32_t Format = 0, Group = 0;
    std::string Name;
    uint32_t Size = 0;
    int32_t Length = 0;
    uint32_t Offset = 0;
};

TArchiveEntry ParseEntry(const uint8_t *bytes) {
    BinReader r(bytes, EntryBytes);
    TArchiveEntry e;
    r.U32(); // slot of the image pointer
    e.HeaderSize = r.U32();
    r.U32(); // slot of the samples pointer
    e.SampleBytes = r.U32();
    e.Format = r.I32();
    e.Group = r.I32();
    const uint8_t length = std::min<uint8_t>(r.U8(), 23);
    const uint8_t *name = r.Take(23);
    e.Name.assign(reinterpret_cast<const char *>(name), length);
    e.Size = r.U32();
    e.Length = r.I32();
    e.Offset = r.U32();
    return e; // the stored id is not used
}

// An open archive file with its size.
class ArchiveFile {
public:
    explicit ArchiveFile(const std::string &gamePath) {
        const std::string path = NativePath(gamePath);
        size_ = FileSize(path);
        std::string why;
        if (size_ >= 0)
            f_ = OpenFileToRead(path, why);
    }
    ~ArchiveFile() {
        if (f_ != nullptr)
            std::fclose(f_);
    }
    ArchiveFile(const ArchiveFile &) = delete;
    ArchiveFile &operator=(const ArchiveFile &) = delete;

    bool Exists() const { return f_ != nullptr; }
    uint64_t Size() const { return static_cast<uint64_t>(std::max<int64_t>(size_, 0)); }
    // Reads n bytes at `at`; false on a short read.
    bool ReadAt(uint64_t at, void *to, size_t n) {
        if (at > Size() || n > Size() - at)
            return false;
        if (std::fseek(f_, static_cast<long>(at), SEEK_SET) != 0)
            return false;
        return std::fread(to, 1, n, f_) == n;
    }
    // The header: false unless it is a sound archive of at least one entry; the count in `count`.
    bool ReadHeader(int32_t &count, char *signature = nullptr) {
        uint8_t header[8];
        if (!ReadAt(0, header, sizeof header))
            return false;
        if (signature != nullptr)
            std::memcpy(signature, header, 4);
        BinReader r(header + 4, 4);
        count = r.I32();
        return TSounds::IsSoundPak(header) && count >= 1;
    }

private:
    std::FILE *f_ = nullptr;
    int64_t size_ = -1;
};

} // namespace

bool TSounds::IsSoundPak(const uint8_t *fourBytes) {
    return fourBytes != nullptr && std::memcmp(fourBytes, "pak ", 4) == 0;
}

void TSounds::LoadSoundPak(const std::string &fileName) {
    ArchiveFile file(fileName);
    if (!file.Exists()) {
        LastError = SoundErrFileNotFound;
        return;
    }
    FreeAllSounds();
    int32_t count = 0;
    // The directory must lie inside the file before any record is made for it.
    if (!file.ReadHeader(count, SoundList.Signature) ||
        uint64_t{static_cast<uint32_t>(count)} * EntryBytes > file.Size()) {
        LastError = SoundErrArchive;
        return;
    }
    std::vector<uint8_t> directory(static_cast<size_t>(count) * EntryBytes);
    if (!file.ReadAt(8, directory.data(), directory.size())) {
        LastError = SoundErrArchive;
        return;
    }
    SoundList.Items.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const TArchiveEntry e = ParseEntry(directory.data() + static_cast<size_t>(i) * EntryBytes);
        TSound s;
        s.HeaderSize = e.HeaderSize;
        s.SampleBytes = e.SampleBytes;
        s.Format = e.Format;
        s.Group = e.Group;
        s.Name = e.Name;
        s.Source.Size = e.Size;
        s.Length = e.Length;
        s.Offset = e.Offset;
        bool ok = true;
        if (e.Format == SoundFormatWav) {
            // A whole canonical WAV image whose samples lie inside it.
            const uint64_t bytes = uint64_t{e.HeaderSize} + e.SampleBytes;
            ok = e.HeaderSize == 44 && bytes <= file.Size();
            if (ok) {
                s.Source.Data.resize(static_cast<size_t>(bytes));
                ok = file.ReadAt(e.Offset, s.Source.Data.data(), s.Source.Data.size()) &&
                     IsWavImage(s.Source.Data.data(), s.Source.Data.size());
            }
        } else if (e.Format == SoundFormatOgg) {
            ok = e.Size <= file.Size();
            if (ok) {
                s.Source.Data.resize(e.Size);
                ok = file.ReadAt(e.Offset, s.Source.Data.data(), s.Source.Data.size());
            }
        }
        // An entry of another format has no image and can never be prepared.
        if (!ok) {
            LastError = SoundErrArchive;
            break;
        }
        s.Source.LoadedBytes = static_cast<uint32_t>(s.Source.Data.size());
        s.Id = NextId++;
        s.Params.Volume = 100;
        s.Params.Frequency = 100;
        s.Ring.BufferBytes = 88200;
        SoundList.Items.push_back(std::move(s));
    }
    SoundList.Count = static_cast<int32_t>(SoundList.Items.size());
}

int32_t TSounds::LoadSoundFromPak(const std::string &fileName, int32_t index, const TSoundParams &r,
                                  uint32_t readInterval, uint32_t initialRead, uint32_t chunkSize,
                                  uint32_t bufferBytes, uint32_t parts, uint8_t freeWhenStopped,
                                  int32_t follows, bool awaitsNext) {
    ArchiveFile file(fileName);
    if (!file.Exists()) {
        LastError = SoundErrFileNotFound;
        return -1;
    }
    int32_t count = 0;
    if (!file.ReadHeader(count)) {
        LastError = SoundErrArchive;
        return -1;
    }
    if (index < 0 || index >= count)
        return -1;
    uint8_t bytes[EntryBytes];
    if (!file.ReadAt(8 + uint64_t{static_cast<uint32_t>(index)} * EntryBytes, bytes, EntryBytes)) {
        LastError = SoundErrArchive;
        return -1;
    }
    const TArchiveEntry e = ParseEntry(bytes);
    if (uint64_t{e.Offset} + e.Size > file.Size()) {
        LastError = SoundErrArchive;
        return -1;
    }
    const uint32_t first = std::min(initialRead, e.Size);
    std::vector<uint8_t> image(e.Size);
    if (!file.ReadAt(e.Offset, image.data(), first)) {
        LastError = SoundErrArchive;
        return -1;
    }
    const int32_t id = AddSoundFromMemory(image, e.Name, e.Size, SoundGroupMusic);
    if (id < 0)
        return -1;
    FindSound(id)->Length = e.Length; // as stored: the image is not all there yet
    return StartFileStream(id, {fileName, e.Offset, first, e.Size, readInterval, chunkSize, freeWhenStopped},
                           r, bufferBytes, parts, follows, awaitsNext);
}

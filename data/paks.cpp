/*
 * Finds named entries in three archive files and reads their bytes. OpenDataPaks loads a directory
 * per archive, descrambled and checked against the file's length; a lookup then searches those
 * directories, moves the owning stream to the entry's first byte and leaves that stream and the
 * entry's size in PakStream and PakEntrySize. The caller reads from there, as ReadPakEntry does.
 * That state is shared, so the bytes must be read before another lookup replaces it.
 */
#include "data/paks.h"

#include "core/ascii_case.h"
#include "core/err_sites.h"
#include "core/game_state.h"
#include "data/binio.h"
#include "platform/files.h"

#include <cstdio>
#include <cstring>
#include <set>

TFileStream Pak01Stream, Pak21Stream, Pak25Stream;
TPakDir Pak01Dir, Pak21Dir, Pak25Dir;
TFileStream *PakStream = nullptr;
uint32_t PakEntrySize = 0;

namespace {
// A directory record: 1 length byte and 35 name bytes, then 4 bytes of size and 4 of offset, 44 in
// all.
constexpr size_t PakEntryBytes = 44;
constexpr size_t PakNameLength = 35;

// Finds the first entry of `dir` named exactly `upperName`; nullptr when none.
const TPakEntry *FindEntry(const TPakDir &dir, const std::string &upperName) {
    // With duplicate names the earliest entry in file order wins.
    for (const TPakEntry &e : dir.Entries)
        if (e.Name == upperName)
            return &e;
    return nullptr;
}

// A pak the game goes on without is said once on the terminal, with its path and the reason: a broken
// installation would otherwise only show a black, silent game.
void ReportRefusedPak(const std::string &path, const std::string &reason) {
    static std::set<std::string> reported;
    ReportError("Data pak error: " + path + ": " + reason);
    // insert().second is true only for a path not yet in the set, so reopening the paks does not
    // repeat the terminal line; ReportError above still runs each time.
    if (reported.insert(path).second)
        std::fprintf(stderr, "Data pak %s not used: %s\n", path.c_str(), reason.c_str());
}

// Reads one pak's directory. A pak that is missing, or whose directory or entries do not fit in the
// file, is left closed with an empty directory so that the game goes on without it.
void OpenOnePak(const std::string &name, TFileStream &stream, TPakDir &dir) {
    SetErrSite(2006);
    stream.Close();
    // Emptied before the file is tried, so the early return below leaves no entries of an earlier
    // opening.
    dir = TPakDir{};
    const std::string path = NativePath(PakPath + name);
    std::string why;
    if (!stream.Open(path, &why)) {
        ReportRefusedPak(path, why);
        return;
    }
    const uint64_t fileSize = stream.Size();
    std::string damage;
    uint8_t countBytes[4];
    uint32_t count = 0;
    if (stream.Read(countBytes, 4) != 4) {
        damage = "shorter than its entry count (" + std::to_string(fileSize) + " bytes)";
    } else {
        BinReader r(countBytes, 4);
        // The directory needs 4 + count * 44 bytes: 1000 entries need a file of at least 44004.
        // The product is taken in 64 bits, as 100 million entries would already wrap 32.
        count = r.U32();
        // Checked before allocating: a damaged count must not ask for gigabytes.
        if (4 + static_cast<uint64_t>(count) * PakEntryBytes > fileSize)
            damage = "a directory of " + std::to_string(count) + " entries does not fit in its " +
                     std::to_string(fileSize) + " bytes";
    }
    std::vector<uint8_t> raw;
    if (damage.empty()) {
        raw.resize(static_cast<size_t>(count) * PakEntryBytes);
        if (stream.Read(raw.data(), raw.size()) != raw.size())
            damage = "the directory cannot be read";
    }
    if (damage.empty()) {
        // Source and destination may be the same buffer, because each byte depends only on itself
        // and its index.
        DescramblePakDirectory(raw.data(), raw.data(), raw.size());
        BinReader r(raw);
        dir.Entries.reserve(count);
        for (uint32_t i = 0; i < count && damage.empty(); ++i) {
            TPakEntry e;
            e.Name = r.ShortString(PakNameLength);
            e.Size = r.U32();
            // Offsets count from the start of the file. An entry may end exactly at the file's
            // end, and the sum below is 64-bit so that a large offset plus size cannot wrap to a
            // small number.
            e.Offset = r.U32();
            if (!r.Ok())
                damage = "entry " + std::to_string(i) + " has a name longer than " +
                         std::to_string(PakNameLength) + " characters";
            else if (static_cast<uint64_t>(e.Offset) + e.Size > fileSize)
                damage = "entry " + std::to_string(i) + " runs past the end of the file";
            dir.Entries.push_back(std::move(e));
        }
    }
    // One bad entry refuses the whole pak: entries already collected are dropped too.
    if (!damage.empty()) {
        ReportRefusedPak(path, damage);
        stream.Close();
        dir = TPakDir{};
        return;
    }
    dir.Count = count;
}

// The shared state changes only after the seek succeeds, so a failed one leaves the previous
// entry's stream and size in place.
bool SeekEntry(TFileStream &stream, const TPakEntry &e) {
    if (!stream.Seek(e.Offset))
        return false;
    PakStream = &stream;
    PakEntrySize = e.Size;
    return true;
}
} // namespace

TFileStream::~TFileStream() {
    Close();
}

bool TFileStream::Open(const std::string &path, std::string *why) {
    Close();
    std::string failure;
    file_ = OpenFileToRead(path, failure);
    if (file_ == nullptr) {
        if (why != nullptr)
            *why = failure;
        return false;
    }
    // The size is measured by going to the end and back. A failure on the way closes the file, so
    // IsOpen is true only with a known size.
    if (std::fseek(file_, 0, SEEK_END) != 0) {
        Close();
        return false;
    }
    long end = std::ftell(file_);
    if (end < 0 || std::fseek(file_, 0, SEEK_SET) != 0) {
        Close();
        return false;
    }
    size_ = static_cast<uint64_t>(end);
    pos_ = 0;
    return true;
}

void TFileStream::Close() {
    if (file_ != nullptr)
        std::fclose(file_);
    file_ = nullptr;
    pos_ = 0;
    size_ = 0;
}

// A closed stream and a request for nothing both give 0; near the end of the file the count is
// short, and pos_ advances by what was really read.
size_t TFileStream::Read(void *out, size_t n) {
    if (file_ == nullptr || n == 0)
        return 0;
    size_t got = std::fread(out, 1, n, file_);
    pos_ += got;
    return got;
}

bool TFileStream::Seek(uint64_t pos) {
    // The end itself is a valid position, which an empty entry placed last needs.
    if (file_ == nullptr || pos > size_)
        return false;
    if (std::fseek(file_, static_cast<long>(pos), SEEK_SET) != 0)
        return false;
    pos_ = pos;
    return true;
}

// The key is added modulo 256 and drops by one per byte: 0xA7 for byte 0, 0xA6 for byte 1, 0 for
// byte 167, then 255. A stored 0x60 at byte 0 becomes 0x07.
void DescramblePakDirectory(const uint8_t *Source, uint8_t *Dest, size_t Count) {
    SetErrSite(2003);
    uint8_t key = PakKeyStart;
    for (size_t i = 0; i < Count; ++i, --key)
        Dest[i] = static_cast<uint8_t>(Source[i] + key);
}

// The exact inverse: 0x07 at byte 0 becomes 0x60 again. Both loops must step the key alike.
void ScramblePakDirectory(const uint8_t *Source, uint8_t *Dest, size_t Count) {
    SetErrSite(2007);
    uint8_t key = PakKeyStart;
    for (size_t i = 0; i < Count; ++i, --key)
        Dest[i] = static_cast<uint8_t>(Source[i] - key);
}

void OpenDataPaks() {
    SetErrSite(2000);
    if (!UsePaks)
        return;
    OpenOnePak("01", Pak01Stream, Pak01Dir);
    OpenOnePak("21", Pak21Stream, Pak21Dir);
    OpenOnePak("25", Pak25Stream, Pak25Dir);
}

void CloseDataPaks() {
    SetErrSite(2005);
    Pak01Stream.Close();
    Pak21Stream.Close();
    Pak25Stream.Close();
    Pak01Dir = TPakDir{};
    Pak21Dir = TPakDir{};
    Pak25Dir = TPakDir{};
    // Cleared with the directories, so no size or stream of a closed pak stays behind.
    PakStream = nullptr;
    PakEntrySize = 0;
}

bool SeekInPaks(const std::string &Name) {
    SetErrSite(2001);
    // Directory names are in capitals and compared exactly, so the request is raised to capitals
    // first.
    const std::string upper = UpperAscii(Name);
    struct Source {
        TFileStream &stream;
        const TPakDir &dir;
    };
    // Search order is priority: an entry in 25 hides the same name in 21 and 01. The first match
    // decides, and a failed seek there does not fall back to the next pak.
    const Source order[] = {{Pak25Stream, Pak25Dir}, {Pak21Stream, Pak21Dir}, {Pak01Stream, Pak01Dir}};
    for (const Source &s : order)
        if (const TPakEntry *e = FindEntry(s.dir, upper))
            return SeekEntry(s.stream, *e);
    ReportError("Data pak error");
    return false;
}

// Pak 25 is not searched here, and a missing map reports no error. Offset and Size are written
// only on success.
bool SeekMapInPaks(const std::string &Name, uint32_t &Offset, uint32_t &Size) {
    SetErrSite(2002);
    const std::string upper = UpperAscii(Name);
    struct Source {
        TFileStream &stream;
        const TPakDir &dir;
    };
    const Source order[] = {{Pak21Stream, Pak21Dir}, {Pak01Stream, Pak01Dir}};
    for (const Source &s : order)
        if (const TPakEntry *e = FindEntry(s.dir, upper)) {
            if (!SeekEntry(s.stream, *e))
                return false;
            Offset = e->Offset;
            Size = e->Size;
            return true;
        }
    return false;
}

bool ReadPakEntry(const std::string &Name, std::vector<uint8_t> &out) {
    SetErrSite(2004);
    out.clear();
    if (!SeekInPaks(Name))
        return false;
    out.resize(PakEntrySize);
    // SeekInPaks has just set PakStream, so it is not null here. An empty entry succeeds with an
    // empty `out`; a short read clears it, so no partial data gets out.
    if (PakStream->Read(out.data(), out.size()) != out.size()) {
        out.clear();
        return false;
    }
    return true;
}

#include "media/replay.h"

#include "core/err_sites.h"
#include "core/game_error.h"
#include "core/game_state.h"
#include "core/player_record_io.h"
#include "core/players.h"
#include "data/binio.h"
#include "net/network.h"
#include "platform/files.h"

#include <algorithm>
#include <cstdio>
#include <memory>

std::string RecordFileName;
std::vector<uint8_t> RecordHeader;
uint8_t RecordingActive = 0;

namespace {
constexpr int32_t SiteStartRecording = 6130;
constexpr int32_t SiteRecordTick = 6131;

// The open recording, written to a temporary file that gets its name when committed.
std::unique_ptr<AtomicFileWriter> RecordStream;

std::string RecordsFolder() {
    return UserDataFolder() + "Records\\";
}

std::string BareFileName(const std::string &path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void WriteOrFail(const void *data, size_t size) {
    if (size > 0 && !RecordStream->Append(data, size))
        throw GameError("Cannot write the replay file " + NativePath(RecordFileName) + " (" +
                        RecordStream->Failure() + ")");
}

// The game's path of replay number N.
std::string RecordName(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "%03d.Record", n);
    return RecordsFolder() + name;
}
} // namespace

std::string NextRecordFileName() {
    for (int n = 0;; ++n)
        if (!NameTaken(NativePath(RecordName(n))))
            return RecordName(n);
}

void StartRecording(const std::string &MapName) {
    SetErrSite(SiteStartRecording);
    CloseRecording();
    const std::string folder = NativePath(RecordsFolder());
    MakeDir(folder);
    RemoveStaleTempFiles(folder);
    // The name it will take, if no other copy of the game takes it first: the replay gets the first
    // number free when it ends.
    RecordFileName = NextRecordFileName();
    RecordStream = std::make_unique<AtomicFileWriter>();
    if (!RecordStream->OpenNew(folder)) {
        const std::string why = RecordStream->Failure();
        RecordStream.reset();
        throw GameError("Cannot create the replay file " + NativePath(RecordFileName) + " (" + why + ")");
    }
    RecordingActive = 1;

    BinWriter w;
    const int count = std::min<int>(PlayerCount, RecordPlayerSlots);
    w.U16(static_cast<uint16_t>(count));
    w.U32(0); // six bytes reserved
    w.U16(0);
    for (int i = 0; i < RecordPlayerSlots; ++i) {
        if (i < count)
            WritePlayerRecord(w, PlayerRecords[i]);
        else
            w.Zeros(PlayerRecordSize);
    }
    w.I16(LocalPlayer1);
    w.I16(LocalPlayer2);
    w.ShortString(BareFileName(MapName), 255);
    w.Zeros(4);
    RecordHeader = w.Take();
    WriteOrFail(RecordHeader.data(), RecordHeader.size());
}

void RecordTick() {
    SetErrSite(SiteRecordTick);
    // A frame longer than the entry's 16-bit size field cannot be recorded.
    if (RecordStream == nullptr || NetFrameData == nullptr || NetFrameSize < 0 || NetFrameSize > 0xFFFF)
        return;
    const uint8_t head[3] = {static_cast<uint8_t>(NetFrameSize), static_cast<uint8_t>(NetFrameSize >> 8),
                             static_cast<uint8_t>(FrameTicks)};
    WriteOrFail(head, sizeof head);
    WriteOrFail(NetFrameData, static_cast<size_t>(NetFrameSize));
}

void CloseRecording() {
    if (RecordStream == nullptr)
        return;
    int number = 0;
    const bool written = RecordStream->CommitAsNew([](int n) { return NativePath(RecordName(n)); }, number);
    if (written)
        RecordFileName = RecordName(number);
    else // named as the file it would have taken
        std::fprintf(stderr, "The replay %s could not be written (%s)\n", RecordStream->Path().c_str(),
                     RecordStream->Failure().c_str());
    RecordStream.reset();
}

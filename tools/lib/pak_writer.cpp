/*
 * Packs named byte runs into one archive image and writes it to disk. WritePakFromFolder loads the
 * files and calls WritePak, which has BuildPak make the complete image in memory before the target
 * path is touched. The first failure ends the work, with its message passed back through Fail.
 */
#include "tools/lib/pak_writer.h"

#include "core/ascii_case.h"
#include "data/binio.h"
#include "data/paks.h"
#include "platform/files.h"

namespace {
// Must equal what BuildPak writes per directory entry, since the first offset is computed from it:
// 36 bytes of name field and two 32-bit numbers.
constexpr size_t EntryBytes = 44;
constexpr size_t MaxName = 35;

bool Fail(std::string *error, const std::string &message) {
    if (error != nullptr)
        *error = message;
    return false;
}
} // namespace

std::string PakEntryName(const std::string &name) {
    return UpperAscii(name);
}

bool BuildPak(const std::vector<PakFile> &files, std::vector<uint8_t> &out, std::string *error) {
    out.clear();
    // Bodies start after the count and the directory, at 4 + 2 * 44 = 92 for two files. The sum is
    // kept in 64 bits so the size check below sees an overflow instead of a wrapped value.
    uint64_t offset = 4 + static_cast<uint64_t>(files.size()) * EntryBytes;
    BinWriter dir;
    for (const PakFile &f : files) {
        if (f.Name.empty() || f.Name.size() > MaxName)
            return Fail(error, "bad pak entry name length: \"" + f.Name + "\"");
        if (f.Name.find_first_of("/\\") != std::string::npos)
            return Fail(error, "pak entry name with a folder: \"" + f.Name + "\"");
        if (offset + f.Bytes.size() > UINT32_MAX)
            return Fail(error, "pak too large");
        dir.ShortString(PakEntryName(f.Name), MaxName);
        dir.U32(static_cast<uint32_t>(f.Bytes.size()));
        dir.U32(static_cast<uint32_t>(offset));
        offset += f.Bytes.size();
    }
    std::vector<uint8_t> raw = dir.Take();
    // Scrambled in place, and only the directory; the count and the bodies stay as they are.
    ScramblePakDirectory(raw.data(), raw.data(), raw.size());
    BinWriter w;
    w.U32(static_cast<uint32_t>(files.size()));
    w.Bytes(raw.data(), raw.size());
    for (const PakFile &f : files)
        w.Bytes(f.Bytes.data(), f.Bytes.size());
    out = w.Take();
    return true;
}

bool WritePak(const std::string &path, const std::vector<PakFile> &files, std::string *error) {
    std::vector<uint8_t> image;
    if (!BuildPak(files, image, error))
        return false;
    if (!WriteFileAtomic(path, image.data(), image.size()))
        return Fail(error, "cannot write " + path);
    return true;
}

bool WritePakFromFolder(const std::string &path, const std::string &folder, std::string *error,
                        size_t *fileCount) {
    if (!DirExists(folder))
        return Fail(error, "no folder " + folder);
    std::vector<PakFile> files;
    for (const std::string &name : ListFiles(folder)) {
        PakFile f;
        f.Name = name;
        if (!ReadWholeFile(folder + "/" + name, f.Bytes))
            return Fail(error, "cannot read " + folder + "/" + name);
        files.push_back(std::move(f));
    }
    // Set before writing, so the count is filled in even if WritePak then fails.
    if (fileCount != nullptr)
        *fileCount = files.size();
    return WritePak(path, files, error);
}

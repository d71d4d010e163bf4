// Shared by the fuzz targets: a private folder for the targets whose reader takes a file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "platform/files.h"

// A folder of this process, made once, in memory where the system has such a folder (the game's
// writes sync their files); it ends in '/'.
inline const std::string &FuzzFolder() {
    static const std::string folder = [] {
        std::string pattern =
            DirExists("/dev/shm") ? "/dev/shm/duskvorth-fuzz-XXXXXX" : "/tmp/duskvorth-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        return pattern + "/";
    }();
    return folder;
}

// Writes the input to a file of the folder and returns its path.
inline std::string WriteFuzzFile(const std::string &name, const uint8_t *data, size_t size) {
    const std::string path = FuzzFolder() + name;
    FILE *f = std::fopen(path.c_str(), "wb");
    // The folder is ours: a failure here is no finding of the reader.
    if (f == nullptr || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0)
        std::abort();
    return path;
}

// A property of the reader that does not hold: a finding like a crash.
#define FUZZ_CHECK(cond)                                                                                     \
    do {                                                                                                     \
        if (!(cond)) {                                                                                       \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);              \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)

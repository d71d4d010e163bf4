// Byte layout of the texture-atlas layout files (".fct"), shared by the game's atlas loader and the data
// tools' writer, and the in-memory form of a layout.
//
// File: u32 (not read), u32 page count, then the pages. Page: u32 width, height, entry count, kind,
// scale in percent, border flag, then the entries. Entry (84 bytes): i32 X0, Y0, X1, Y1 (inclusive),
// string[32] graphics file name with extension, string[34] frame name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace atlasfmt {

constexpr const char *Extension = ".fct";
constexpr size_t HeaderSize = 8;
constexpr size_t PageHeaderSize = 24;
constexpr size_t EntrySize = 84;
constexpr size_t FileNameLength = 32;  // string[32]
constexpr size_t FrameNameLength = 34; // string[34]
constexpr uint32_t PageKindAlpha = 1;  // only the alpha of the placed frames is uploaded
constexpr uint32_t PageKindColour = 0;
// Layouts are outside input: a layout with a page side beyond this, or whose pages need more than
// MaxLayoutBytes of page buffers in all, is refused whole before anything is allocated.
constexpr uint32_t MaxPageSide = 4096;
constexpr uint64_t MaxLayoutBytes = uint64_t{64} << 20; // four bytes per pixel

} // namespace atlasfmt

// One placed frame of a page: its rectangle (inclusive) and which frame goes there.
struct TAtlasEntry {
    int32_t X0 = 0;
    int32_t Y0 = 0;
    int32_t X1 = 0;
    int32_t Y1 = 0;
    std::string FileName;  // graphics file with extension, e.g. "Menu.fc3"
    std::string FrameName; // frame name as stored in the set
};

struct TAtlasPageLayout {
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint32_t Kind = atlasfmt::PageKindColour;
    uint32_t Scale = 100;
    uint32_t Border = 0; // non-zero: every rectangle includes a one-pixel ring around its frame
    std::vector<TAtlasEntry> Entries;
};

struct TAtlasLayout {
    std::vector<TAtlasPageLayout> Pages;
};

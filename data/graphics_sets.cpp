/*
 * Defines the storage for the graphics sets, frame slots and palettes, and finds sets and frames
 * by linear search. A file name is first turned into the lower-case path form that sets are stored
 * under, while a frame name must match exactly. The set number from the first search is the input
 * of the second.
 */
#include "data/graphics_sets.h"

#include "core/ascii_case.h"
#include "core/err_sites.h"
#include "core/game_state.h"
#include "data/graphics_names.h"

TGraphicsSet GraphicsSets[GraphicsSetCount];
std::unique_ptr<TFrameRec> FrameTable[GraphicsSetCount][FrameSlotCount];
std::vector<std::unique_ptr<uint8_t[]>> Palettes;
int32_t PaletteCount = 0;
std::unique_ptr<uint8_t[]> HeroPalettes[HeroPaletteCount];

const char *const HeroPaletteNames[HeroPaletteCount] = {
    "Bist1",     "Bist2",     "Bist3",   "Mag1",    "Mag2",   "Mag3",   "Skeleton1",
    "Skeleton2", "Skeleton3", "Woman1",  "Woman2",  "Woman3", "Troll1", "Troll2",
    "Troll3",    "Knight1",   "Knight2", "Knight3", "Skret1", "Skret2", "Skret3"};

std::string GraphicsSetName(const std::string &fileName) {
    return LowerAscii(DataPath + fileName);
}

int32_t FindGraphicsSet(const std::string &Name) {
    SetErrSite(2200);
    // The stored names are kept whole, so a long data path still compares equal.
    const std::string wanted = GraphicsSetName(Name);
    // If two sets hold the same file, the lower number wins.
    for (int set = FirstNamedSet; set < GraphicsSetCount; ++set)
        if (GraphicsSets[set].Name == wanted)
            return set;
    return -1;
}

std::string PakFrameName(const std::string &Name) {
    size_t dot = Name.rfind('.');
    if (dot == std::string::npos || LowerAscii(Name.substr(dot)) != ".psp")
        return Name;
    std::string result = Name;
    // "hero.psp" becomes "hero.ppq": the length stays the same and only the extension's last two
    // characters change.
    result[result.size() - 2] = 'p';
    result[result.size() - 1] = 'q';
    return result;
}

int32_t FindFrameInSet(int32_t Set, const std::string &Name) {
    SetErrSite(2201);
    if (Set < 0 || Set >= GraphicsSetCount)
        return -1;
    const std::string wanted = UsePaks ? PakFrameName(Name) : Name;
    // FrameCount comes from a file; the table's own size bounds the search.
    uint32_t count = GraphicsSets[Set].FrameCount;
    if (count > static_cast<uint32_t>(FrameSlotCount))
        count = FrameSlotCount;
    for (uint32_t i = 0; i < count; ++i) {
        const TFrameRec *frame = FrameTable[Set][i].get();
        // Empty slots are passed over, so a gap does not end the search; of two frames with the
        // same name the lower index is returned.
        if (frame != nullptr && frame->Name == wanted)
            return static_cast<int32_t>(i);
    }
    return -1;
}

/*
 * Replaces the graphics of one world with those of another and frees graphics sets. Loading runs
 * in a fixed order: the old world sets are emptied, the new set files go into consecutive sets
 * from 30, the atlas is built from their frames, and then the pixel streams are dropped. The atlas
 * step needs the frames and their pixels, so it must stay between the other two.
 */
#include "data/world_graphics.h"

#include "core/err_sites.h"
#include "data/graphics_files.h"
#include "data/graphics_sets.h"
#include "data/texture_list.h"
#include "platform/gl.h"

namespace {
constexpr int32_t SiteFreeGraphicsSet = 2710;
constexpr int32_t SiteFreeWorldGraphicsSets = 2711;
constexpr int32_t SiteFreeWorldPixelData = 2712;
constexpr int32_t SiteLoadWorldGraphics = 2713;

const char *const World0Sets[] = {"001",      "001a",     "001b",           "001fire2",   "001fireL",
                                  "001fireF", "001fireR", "001fire_chrlic", "001_Effects"};
const char *const World1Sets[] = {
    "002",       "002 fire_candle01", "002 fire_candle02", "002_FireEmiter", "002 fire_stojan",
    "002 fireF", "002 fireL",         "002 fireR"};
const char *const World2Sets[] = {"003", "003_Trees", "003_Stones"};
const char *const World3Sets[] = {"004", "004_Effects"};
} // namespace

const TWorldGraphics WorldGraphics[WorldCount] = {
    {World0Sets, 9, "001", 1.7f, 0.5f},
    {World1Sets, 8, "002", 1.7f, 0.7f},
    {World2Sets, 3, "003", 1.5f, 1.0f},
    {World3Sets, 2, "004", 1.0f, 1.0f},
};

void FreeGraphicsSet(int16_t Set) {
    SetErrSite(SiteFreeGraphicsSet);
    if (Set < 0 || Set >= GraphicsSetCount)
        return;
    // The record owns its lists, stream, mesh and heights; the palette belongs to the palette list.
    for (auto &slot : FrameTable[Set])
        slot.reset();
    GraphicsSets[Set].Name.clear();
    GraphicsSets[Set].FrameCount = 0;
}

void FreeWorldGraphicsSets() {
    SetErrSite(SiteFreeWorldGraphicsSets);
    for (int16_t set = WorldGraphicsFirstSet; set <= WorldGraphicsLastSet; ++set)
        FreeGraphicsSet(set);
}

void FreeWorldPixelData() {
    SetErrSite(SiteFreeWorldPixelData);
    // Goes over the whole slot table and not just FrameCount. The records stay, because drawing
    // still needs their atlas position and texture.
    for (int set = WorldGraphicsFirstSet; set <= WorldGraphicsLastSet; ++set)
        for (auto &slot : FrameTable[set])
            if (slot)
                slot->Pixels.reset(); // PixelSize keeps its value
}

void ttexturelist::LoadWorldGraphics(uint32_t World) {
    SetErrSite(SiteLoadWorldGraphics);
    FreeWorldGraphicsSets();
    // Checked after the freeing, so an unknown world number leaves the world sets empty.
    if (World >= static_cast<uint32_t>(WorldCount))
        return;
    const TWorldGraphics &row = WorldGraphics[World];
    // World 1, for example, puts its eight files into sets 30..37 and leaves 38 and 39 empty.
    for (int i = 0; i < row.SetCount; ++i)
        LoadFrameSet(row.Sets[i], WorldGraphicsFirstSet + i, 0, 1);
    LoadTextures(row.Atlas, GL_LINEAR, row.Brightness, row.Saturation, 1);
    FreeWorldPixelData();
}

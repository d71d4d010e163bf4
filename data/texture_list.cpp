/*
 * Keeps the list of GL texture names made for atlas pages and deletes them singly, by graphics set
 * or all at once. Deletion by set starts from the frames: a frame marked InAtlas gives its texture
 * name, which is then looked up in the list and removed from both GL and the list. Names and Count
 * change together, and the plain functions at the end forward to the one TextureList.
 */
#include "data/texture_list.h"

#include "core/err_sites.h"
#include "data/graphics_sets.h"
#include "platform/gl.h"
#include "render/gl_context.h"

namespace {
constexpr int32_t SiteDeleteAllTextures = 2700;
constexpr int32_t SiteDeleteTexture = 2701;
constexpr int32_t SiteFreeSetTextures = 2702;
constexpr int32_t SiteFreeLevelTextures = 2703;
constexpr int32_t SiteFreeMenuSetTextures = 2704;
constexpr int32_t SiteAddTexture = 2705;
} // namespace

ttexturelist TextureList;

void ttexturelist::AddTexture(uint32_t Name) {
    SetErrSite(SiteAddTexture);
    // A vector rather than a fixed table: a long run of atlas loads cannot overflow it.
    Names.resize(static_cast<size_t>(Count));
    // The resize just before makes Names exactly Count long, so the new name lands at index Count.
    Names.push_back(Name);
    ++Count;
}

void ttexturelist::DeleteAllTextures() {
    SetErrSite(SiteDeleteAllTextures);
    if (Count > 0 && gl.DeleteTextures != nullptr)
        gl.DeleteTextures(Count, Names.data());
    Names.clear();
    Count = 0;
}

void ttexturelist::DeleteTexture(uint32_t Name) {
    SetErrSite(SiteDeleteTexture);
    // GL may hand a deleted name out again; a remembered binding could then match the new texture
    // and its bind be skipped.
    BoundTexture = -1;
    for (int32_t i = 0; i < Count; ++i) {
        if (Names[i] == Name) {
            if (gl.DeleteTextures != nullptr)
                gl.DeleteTextures(1, &Name);
            Names.erase(Names.begin() + i);
            --Count;
            return;
        }
    }
}

void ttexturelist::FreeSetTextures(int16_t Set) {
    SetErrSite(SiteFreeSetTextures);
    BoundTexture = -1;
    if (Set < 0 || Set >= GraphicsSetCount)
        return;
    uint32_t count = GraphicsSets[Set].FrameCount;
    // The frame count is held to the slots the table has, so the loop cannot index past them.
    if (count > static_cast<uint32_t>(FrameSlotCount))
        count = FrameSlotCount;
    for (uint32_t i = 0; i < count; ++i) {
        TFrameRec *frame = FrameTable[Set][i].get();
        if (frame == nullptr)
            continue;
        // Frames sharing a page share its texture: the first deletes it, the others find nothing.
        if (frame->InAtlas)
            DeleteTexture(frame->Texture);
        frame->InAtlas = 0;
    }
}

void ttexturelist::FreeLevelTextures() {
    SetErrSite(SiteFreeLevelTextures);
    for (int16_t set = 30; set <= 39; ++set)
        FreeSetTextures(set);
    // Sets 28, 22 and 23 are freed with the menu sets too; a second pass finds InAtlas at 0 and
    // deletes nothing.
    for (int16_t set : {28, 20, 21, 22, 23})
        FreeSetTextures(set);
}

void ttexturelist::FreeMenuSetTextures() {
    SetErrSite(SiteFreeMenuSetTextures);
    for (int16_t set : {28, 29, 19, 18, 22, 23})
        FreeSetTextures(set);
}

void FreeSetTextures(int16_t Set) {
    TextureList.FreeSetTextures(Set);
}
void FreeLevelTextures() {
    TextureList.FreeLevelTextures();
}
void FreeMenuSetTextures() {
    TextureList.FreeMenuSetTextures();
}
void LoadMenuTextures(uint8_t Reread) {
    TextureList.LoadMenuTextures(Reread);
}
void LoadWorldGraphics(uint32_t World) {
    TextureList.LoadWorldGraphics(World);
}

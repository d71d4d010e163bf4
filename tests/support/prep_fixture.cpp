/*
 * Fills the menu's map set with test frames, loads maps from a builder's bytes and tells what data
 * errors a load reported. Frames have to be in place before the load that looks them up. Errors
 * are seen in two ways: the error-site trail, which answers yes or no, and the running error
 * count, which gives a number.
 */
#include "tests/support/prep_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/err_sites.h"
#include "data/graphics_files.h"
#include "data/map_loader.h"
#include "tests/support/pak_fixture.h"
#include "tools/lib/demo_maps.h"
#include "tools/lib/demo_paks.h"
#include "tools/lib/demo_world_graphics.h"

namespace {

// An empty list gives a null array and a count of 0; otherwise the frame owns its own copy.
template <typename T> std::unique_ptr<T[]> Copy(const std::vector<T> &v, uint16_t &count) {
    count = static_cast<uint16_t>(v.size());
    if (v.empty())
        return nullptr;
    std::unique_ptr<T[]> out(new T[v.size()]);
    std::copy(v.begin(), v.end(), out.get());
    return out;
}

} // namespace

void SetTestFrames(const std::vector<TTestFrame> &frames) {
    // Old frames are dropped from the whole set first, so a shorter list leaves none of them
    // behind to be found by name.
    for (auto &slot : FrameTable[SetMenuMap])
        slot.reset();
    for (size_t i = 0; i < frames.size(); ++i) {
        const TTestFrame &t = frames[i];
        auto f = std::make_unique<TFrameRec>();
        f->Name = t.Name;
        SetFramePropertyWord(*f, 0, static_cast<uint16_t>(t.Layer));
        SetFramePropertyWord(*f, 1, t.Kind);
        f->Left = t.Left;
        f->Top = t.Top;
        f->Right = t.Right;
        f->Bottom = t.Bottom;
        f->ShapeQuads1 = Copy(t.Walk, f->ShapeCount1);
        f->ShapeQuads2 = Copy(t.Block, f->ShapeCount2);
        f->ShapeQuads3 = Copy(t.Sight, f->ShapeCount3);
        f->HeightQuads = Copy(t.Heights, f->HeightQuadCount);
        f->Quads = Copy(t.Mesh, f->QuadCount);
        FrameTable[SetMenuMap][i] = std::move(f);
    }
    GraphicsSets[SetMenuMap].FrameCount = static_cast<uint32_t>(frames.size());
}

bool LoadBuiltMap(const MapBuilder &b, bool menuScene, const std::string &name) {
    // The trail starts empty, so a following TakeReport speaks of this load and not an earlier
    // one.
    std::memset(ErrSiteRing, 0, sizeof ErrSiteRing);
    ErrSitePos = 0;
    return LoadMapFromBytes(name, b.Bytes(), false, menuScene);
}

bool TakeReport() {
    bool found = false;
    for (int32_t &site : ErrSiteRing) {
        // The scan goes on after a match because the whole ring must be cleared.
        found = found || site == SiteReportError;
        site = 0;
    }
    ErrSitePos = 0;
    return found;
}

uint32_t ReportsOfLoad(const MapBuilder &b, bool menuScene) {
    // If the count goes from 5 to 8 for the bare map and then to 12 for this one, the result is 12
    // - 8 - 3 = 1.
    uint32_t before = ReportedErrorCount;
    EXPECT_TRUE(LoadBuiltMap(MapBuilder(0, 1, 1), menuScene));
    const uint32_t bare = ReportedErrorCount - before;
    before = ReportedErrorCount;
    EXPECT_TRUE(LoadBuiltMap(b, menuScene));
    return ReportedErrorCount - before - bare;
}

void ForEachDemoLevelMap(
    const std::function<void(const PakFile &file, unsigned world, unsigned level)> &visit) {
    DemoPakContents paks;
    AddDemoMaps(paks);
    ASSERT_TRUE(AddDemoWorldGraphics(paks));
    PakFixture fixture;
    fixture.Pak01 = paks.Pak01;
    fixture.Pak25 = paks.Pak25;
    fixture.Open();
    // For MAP02_03, character 4 gives 2, which DemoMapWorld turns into the world, and character 7
    // gives level 3. The world's frame set is loaded before each visit, since the visitor's loads
    // depend on it.
    for (const PakFile &file : paks.Pak01) {
        if (file.Name.rfind("MAP0", 0) != 0)
            continue;
        SCOPED_TRACE(file.Name);
        const unsigned world = DemoMapWorld(static_cast<unsigned>(file.Name[4] - '0'));
        ASSERT_TRUE(LoadFrameSet(DemoWorldSet(world), SetMenuMap, 0, 1));
        visit(file, world, static_cast<unsigned>(file.Name[7] - '0'));
    }
}

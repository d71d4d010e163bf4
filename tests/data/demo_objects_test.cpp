#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/err_sites.h"
#include "core/walk_tests.h"
#include "data/map_data.h"
#include "data/map_loader.h"
#include "data/placed_containers.h"
#include "tests/support/prep_fixture.h"
#include "tools/lib/demo_maps.h"
#include "tools/lib/map_builder.h"
#include "world/emitters.h"
#include "world/floors.h"
#include "world/ramps.h"
#include "world/traps.h"
#include "world/world_tables.h"

namespace {

template <typename F> void ForEachFrame(F visit) {
    for (uint32_t floor = 0; floor < MapLayerCount; ++floor)
        for (int32_t x = 0; x <= MapMaxX; ++x)
            for (int32_t y = 0; y <= MapMaxY; ++y)
                if (TMapCell *cell = MapCellAt(static_cast<int32_t>(floor), x, y))
                    for (TPlacedFrame &f : cell->Frames)
                        visit(f);
}

uint16_t RecordKind(const TPlacedFrame &f) {
    return FrameObjectKind(*f.FrameRec);
}

// The door a key's link names once the level is set up (the binding writes the door's index into the
// link), when that door is locked by this key; else -1.
int32_t KeyDoor(uint32_t item, const TDoorLink &link) {
    if (link.Door >= DoorCount || !Doors[link.Door].Locked || Doors[link.Door].KeyItem != item)
        return -1;
    return link.Door;
}

} // namespace

// Every demo level map prepares into the objects its world has: at least three containers of the
// world's kinds (mirrored ones among them, every container frame made into one), a door of two frames
// and a key door, the exit gate, a Mana Pool, a trap with its parts and the switch that works it,
// lids in the prisons, swaying trees in the forest and the bridge's ramp, all without a report.
TEST(DemoObjects, EveryLevelMapHasItsWorldsObjects) {
    const std::set<int16_t> containerKinds[4] = {
        {200, 202, 204}, {347, 351, 355}, {600, 603, 610}, {740, 743, 751}};
    const uint16_t trapKinds[4] = {11, 333, 550, 730};
    int maps = 0;
    ForEachDemoLevelMap([&](const PakFile &file, unsigned world, unsigned level) {
        ++maps;
        uint32_t before = ReportedErrorCount;
        ASSERT_TRUE(LoadMapFromBytes("bare.mpk", MapBuilder(world, 1, 1).Bytes(), false, false));
        const uint32_t bare = ReportedErrorCount - before;
        before = ReportedErrorCount;
        ASSERT_TRUE(LoadMapFromBytes(file.Name, file.Bytes, false, false));
        EXPECT_EQ(ReportedErrorCount - before, bare);

        // Containers: every container frame made one, of the world's kinds, mirrored ones too.
        int containerFrames = 0, mirrored = 0, lids = 0, trapParts = 0, shadows = 0;
        ForEachFrame([&](const TPlacedFrame &f) {
            const uint16_t kind = RecordKind(f);
            if (IsContainerKind(kind)) {
                ++containerFrames;
                EXPECT_EQ(f.IsMapObject, 1) << kind << " at " << f.X << "," << f.Y;
                mirrored += f.Mirrored;
            }
            lids += kind >= 205 && kind <= 208 && f.IsMapObject ? 1 : 0;
            const bool trapPart =
                kind == 12 || kind == 13 || (kind >= 336 && kind <= 339) || (kind >= 551 && kind <= 553);
            if (trapPart && f.IsMapObject && f.ObjectLink() < TrapCount)
                ++trapParts;
            if (world == 2 && f.Layer == 0 && f.IsMapObject && f.ObjectLink() < SwaySpriteCount)
                ++shadows;
        });
        EXPECT_EQ(ContainerCount, containerFrames);
        EXPECT_GE(ContainerCount, 3);
        EXPECT_GE(mirrored, 1);
        for (int16_t i = 0; i < ContainerCount; ++i)
            EXPECT_EQ(containerKinds[world].count(Containers[i].Kind), 1u) << Containers[i].Kind;
        EXPECT_EQ(lids, world == 0 ? 1 : 0);
        EXPECT_EQ(std::count_if(Containers, Containers + ContainerCount,
                                [](const TContainer &c) { return c.HasLid; }),
                  world == 0 ? 1 : 0);

        // Doors: one of two frames and a locked one its key names; the forest's doors are its gates, each
        // between two trees drawn as gate trees.
        if (world == 2) {
            ASSERT_GE(ForestGateCount, 1u);
            EXPECT_EQ(DoorCount, static_cast<int32_t>(ForestGateCount));
            for (uint32_t g = 0; g < ForestGateCount; ++g)
                for (const auto &[x, y] : {std::pair{ForestGates[g].X1, ForestGates[g].Y1},
                                           std::pair{ForestGates[g].X2, ForestGates[g].Y2}}) {
                    const TPlacedFrame *tree = FindCellObject(0, x, y, 0, 500);
                    ASSERT_NE(tree, nullptr);
                    EXPECT_EQ(tree->ObjectKind(), 502);
                    EXPECT_EQ(tree->GateIndex, g);
                }
        } else {
            EXPECT_GE(DoorCount, 2);
            EXPECT_TRUE(
                std::any_of(Doors, Doors + DoorCount, [](const TDoor &d) { return d.PartCount >= 2; }));
            int keyDoors = 0;
            for (uint32_t i = 0; i < MapItemCount; ++i)
                for (const TDoorLink &link : MapItems[i].DoorLinks) {
                    EXPECT_GE(KeyDoor(i, link), 0);
                    ++keyDoors;
                }
            EXPECT_GE(keyDoors, 1);
        }

        // The exit gate stands on one of the map's gate frames; a Mana Pool.
        bool gateFrame = false;
        ForEachFrame([&](const TPlacedFrame &f) {
            gateFrame = gateFrame || (f.IsMapObject && f.X == ExitGate.X && f.Y == ExitGate.Y &&
                                      (RecordKind(f) == 100 || RecordKind(f) == 330 || RecordKind(f) == 700 ||
                                       RecordKind(f) == 701));
        });
        EXPECT_TRUE(gateFrame);
        EXPECT_GE(PointOfInterestCount, 1);

        // A trap of the world's kind with its parts, and a switch whose frame completed it and whose
        // target is that trap.
        ASSERT_GE(TrapCount, 1);
        EXPECT_EQ(Traps[0].Kind, trapKinds[world]);
        EXPECT_EQ(trapParts, world == 3 ? 0 : 2);
        ASSERT_GE(SwitchCount, 1u);
        for (uint32_t i = 0; i < SwitchCount; ++i) {
            const TSwitch &s = Switches[i];
            EXPECT_NE(s.PointerRect[2], 0);
            EXPECT_TRUE(InWalkSpace(s.ApproachPoint.X, s.ApproachPoint.Y, s.Floor));
            for (const TSwitchTarget &t : s.Targets)
                EXPECT_NE(t.Index, UnresolvedTarget) << t.Kind;
            ASSERT_FALSE(s.Targets.empty());
            EXPECT_NE(FindTrapByPosition(static_cast<int16_t>(s.Targets[0].Floor),
                                         static_cast<int16_t>(s.Targets[0].X),
                                         static_cast<int16_t>(s.Targets[0].Y + (world == 1 ? 17 : 0))),
                      -1);
        }
        // Emitters of the world's kinds, every one running; the prisons' and caves' jets light their flames.
        EXPECT_GE(EmitterCount, 2u);
        for (uint32_t i = 0; i < EmitterCount; ++i) {
            EXPECT_EQ(Emitters[i].State, 1) << i;
            EXPECT_EQ(Emitters[i].Kind >= 710, world == 3) << i;
            if (world <= 1) {
                EXPECT_GE(Emitters[i].LinkId, 0) << i;
            }
        }

        // Forest trees sway, their shadows with them; the bridge is a ramp.
        if (world == 2) {
            EXPECT_GE(SwaySpriteCount, 3);
            EXPECT_GE(shadows, 3);
        } else {
            EXPECT_EQ(SwaySpriteCount, 0);
        }
        EXPECT_EQ(RampCount, DemoMapBridge(level) ? 1 : 0);
    });
    EXPECT_EQ(maps, 22); // the campaign and two extra maps
}

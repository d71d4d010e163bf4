/*
 * Builds maps in memory, writes them to bytes and loads those, then compares the global map tables
 * with what went in. Most of it runs through SmallMap, which makes a two-floor map, and Load,
 * which clears the error trail before loading, so that ErrorReported speaks for the latest load.
 * The groups cover each chunk, the rules applied after the chunks, the repair of bad references,
 * and damaged input, which has to be refused with no map left behind. Tables and error trail are
 * global, so each check must directly follow the load it is about.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>

#include "core/err_sites.h"
#include "creatures/spawners.h"
#include "creatures/walk_data.h"
#include "data/graphics_sets.h"
#include "data/map_data.h"
#include "data/map_loader.h"
#include "platform/files.h"
#include "render/light_lists.h"
#include "tests/support/temp_dir.h"
#include "tools/lib/demo_maps.h"
#include "tools/lib/demo_paks.h"
#include "tools/lib/map_builder.h"
#include "world/emitters.h"
#include "world/floors.h"
#include "world/level_effects.h"
#include "world/rivers.h"
#include "world/water.h"

namespace {

// Maps loaded without graphics resolve their frames in the menu's map set: give it a few frames.
void RegisterMenuMapFrames(int count = 4) {
    // Frame i is called "f" plus i and gets layer i + 1 and kind 100 + i. The tests rely on these
    // numbers: "f1" must load with layer 2 and kind 101. Registering again replaces the earlier
    // records.
    for (int i = 0; i < count; ++i) {
        auto frame = std::make_unique<TFrameRec>();
        frame->Name = "f" + std::to_string(i);
        SetFramePropertyWord(*frame, 0, static_cast<uint16_t>(i + 1)); // layer
        SetFramePropertyWord(*frame, 1, static_cast<uint16_t>(100 + i));
        FrameTable[SetMenuMap][i] = std::move(frame);
    }
    // The count has to match the slots filled above; a larger one would take in slots this helper
    // never set.
    GraphicsSets[SetMenuMap].FrameCount = static_cast<uint32_t>(count);
}

void ClearTrail() {
    // The ring keeps entries from earlier loads, and one old SiteReportError would make
    // ErrorReported answer true for a load without errors.
    std::memset(ErrSiteRing, 0, sizeof ErrSiteRing);
    ErrSitePos = 0;
}

bool ErrorReported() {
    // Searches the whole ring, since the report may be followed by other sites. A report that
    // later entries have overwritten would not be found.
    for (int32_t site : ErrSiteRing)
        if (site == SiteReportError)
            return true;
    return false;
}

// The file name is more than a label: the pickup quotas depend on it. The default name is not one
// of those with special quotas.
bool Load(const MapDef &def, const std::string &name = "test.mpk") {
    ClearTrail();
    return LoadMapFromBytes(name, WriteMap(def), false, true);
}

// Two floors of 4 x 3 cells with a few frames and a light on each floor.
MapBuilder SmallMap(uint32_t world = 1) {
    // The frames must be registered for the names "f0" and "f1" to resolve during the load.
    RegisterMenuMapFrames();
    MapBuilder b(world, 4, 3, 2);
    for (uint32_t f = 0; f < 2; ++f) {
        // Both frames land in cell (1, 1), as 100 / 64, 110 / 64, 70 / 64 and 80 / 64 are all 1.
        // They become frames 0 and 1 of that cell.
        b.PlaceFrame(f, "x.fc3", "f0", 100, 70);
        b.PlaceFrame(f, "x.fc3", "f1", 110, 80, 5, 300, true);
        const uint32_t light = b.AddLight(f, 130, 90, 40, 300, 200, 150, 100);
        // Links the floor's light to cell (1, 1), frame 1, so only the second frame should carry
        // it.
        b.LinkLight(f, light, 1, 1, 1);
    }
    return b;
}

} // namespace

TEST(MapLoader, MapWithoutChunksLoadsOnEveryWorld) {
    for (uint32_t world = 0; world < 4; ++world) {
        MapBuilder b = SmallMap(world);
        ASSERT_TRUE(Load(b.Def())) << world;
        EXPECT_EQ(WorldNumber, world);
        EXPECT_EQ(MapLayerCount, 2u);
        EXPECT_EQ(MapMaxX, 3);
        EXPECT_EQ(MapMaxY, 2);
        const TMapCell *cell = MapCellAt(1, 1, 1);
        ASSERT_NE(cell, nullptr);
        // On the rocks cell (1, 1) is a corner cell, whose frames are dropped.
        ASSERT_EQ(cell->FrameCount(), world == 3 ? 0 : 2);
        // The two branches give a temporary, which the const reference keeps alive for the rest of
        // the loop. On the rocks the list is empty, so Frames[1] must not be touched.
        const TPlacedFrame &f = world == 3 ? TPlacedFrame{} : cell->Frames[1];
        if (world != 3) {
            EXPECT_EQ(f.Set, SetMenuMap);
            EXPECT_EQ(f.Frame, 1);
            EXPECT_EQ(f.X, 110);
            EXPECT_EQ(f.Height, 5);
            EXPECT_EQ(f.Scale, 300);
            EXPECT_EQ(f.Mirrored, 1);
            EXPECT_EQ(f.Layer, 2);
            EXPECT_EQ(f.ObjectKind(), 101);
            EXPECT_EQ(f.State, 255);
            // The list holds light indexes within the floor, and each floor has the single light
            // 0.
            EXPECT_EQ(f.LightList, std::vector<uint16_t>{0});
        }
        ASSERT_EQ(FloorStaticLightCounts[1], 1);
        const TLightRec &l = FloorStaticLights[1][0];
        // One base position is stored, and the loader copies it to the current, the start and the
        // target position. Each of the three lines tests a different one.
        EXPECT_EQ(l.X, 130);
        EXPECT_EQ(l.ToY, 90);
        EXPECT_EQ(l.FromZ, 40);
        // Every table is empty, and every grid exists with its neutral value.
        EXPECT_EQ(WaterAreaCount + BeastSpawnerCount + RiverCount + WalkPolygonCount + StartPointCount +
                      EmitterCount + SwitchCount + MapItemCount + ForestGateCount + BeastPointCount +
                      PickupSpawnCount + WalkPointCount,
                  0u);
        EXPECT_EQ(MapHasHeights, 0);
        for (uint32_t fl = 0; fl < 2; ++fl) {
            // Heights, alphas, shades and the light grid hold corners, (4 + 1) * (3 + 1) = 20,
            // while the flags hold cells, 4 * 3 = 12.
            EXPECT_EQ(FloorHeights[fl].size(), 20u);
            EXPECT_EQ(FloorAlphas[fl][7], 255);
            EXPECT_EQ(FloorShades[fl][7], 255);
            ASSERT_EQ(LightGrid[fl].size(), 20u);
            EXPECT_EQ(LightGrid[fl][3].Orientation[1], 1.0f);
            EXPECT_EQ(FloorCellFlags[fl].size(), 12u);
        }
        EXPECT_EQ(CurrentFloor, 0);
        EXPECT_EQ(StaticLightCount, 1);
        EXPECT_EQ(ManaPickupQuota, world == 0 ? 2u : 3u);
        EXPECT_EQ(BootsPickupQuota, world == 0 ? 1u : 2u);
        // The earthquake belongs to world 3 and the lightning to world 2. As the worlds are loaded
        // in a row, this also shows that neither stays on from the map before.
        EXPECT_EQ(Earthquake.MaxAmp, world == 3 ? 10 : 0);
        EXPECT_EQ(Lightning.MinInterval, world == 2 ? 2000 : 0);
        EXPECT_FALSE(ErrorReported());
    }
}

// Each chunk written by the writer comes back in the loaded tables.
TEST(MapLoader, EveryChunkRoundTrips) {
    // One chunk type: fill changes the map before it is written, and check reads the global tables
    // after it was loaded.
    struct Case {
        const char *name;
        std::function<void(MapBuilder &)> fill;
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"water",
         [](MapBuilder &b) {
             // This call creates the optional list of areas, so it must come before the lines that
             // reach into it.
             b.AddWaterRect(1, 10, 20, 110, 90, 33, 1, 2, 3);
             b.Def().WaterAreas->at(0).LightIndexes = {7, 8};
             b.Def().WaterAreas->at(0).Head.Kept = 99;
         },
         [] {
             ASSERT_EQ(WaterAreaCount, 1u);
             const TWaterArea &a = WaterAreas[0];
             EXPECT_EQ(a.Floor, 1);
             EXPECT_EQ(a.Kept, 99);
             EXPECT_EQ(a.MaxX, 110);
             EXPECT_EQ(a.ColourB, 3);
             EXPECT_EQ(a.LightIndexes, (std::vector<uint16_t>{7, 8}));
             // The two triangles have six corners, but the two on the shared diagonal are stored
             // once, which leaves four vertices.
             ASSERT_EQ(a.Vertices.size(), 4u);
             ASSERT_EQ(a.Triangles.size(), 2u);
             // Triangles refer to vertices by index. The last corner of the second triangle is the
             // rectangle's lower left one, at (10, 90).
             const TWaterVertex &v = a.Vertices[a.Triangles[1].V[2]];
             EXPECT_EQ(v.X, 10);
             EXPECT_EQ(v.Y, 90);
             EXPECT_EQ(v.Depth, 33);
         }},
        {"spawners", [](MapBuilder &b) { b.AddBeastSpawner(300, 120, 1, 3, 2, 5, 4); },
         [] {
             ASSERT_EQ(BeastSpawnerCount, 1u);
             const TBeastSpawner &s = BeastSpawners[0];
             EXPECT_EQ(s.X, 300);
             EXPECT_EQ(s.Floor, 1);
             EXPECT_EQ(s.Kind, 3);
             // The builder was given 2 and 5; the loaded delays are a hundred times that.
             EXPECT_EQ(s.MinDelay, 200);
             EXPECT_EQ(s.MaxDelay, 500);
             EXPECT_EQ(s.Limit, 4);
         }},
        {"heights and shades",
         [](MapBuilder &b) {
             // Creates the grids first, as the lines below index into them. Entry 19 is the last
             // of the 20 corners, so a grid read too short would show.
             b.FlatGrids();
             (*b.Def().Heights)[1][19] = 321;
             (*b.Def().Shades)[0][4] = 17;
         },
         [] {
             EXPECT_EQ(MapHasHeights, 1);
             EXPECT_EQ(FloorHeights[1][19], 321);
             EXPECT_EQ(FloorShades[0][4], 17);
         }},
        {"alphas",
         [](MapBuilder &b) {
             b.FlatGrids();
             (*b.Def().Alphas)[1][2] = 9;
         },
         [] { EXPECT_EQ(FloorAlphas[1][2], 9); }},
        {"rivers",
         [](MapBuilder &b) {
             TRiver r;
             r.List1.resize(1);
             r.List1[0].X = 5;
             r.List2.resize(2);
             r.Points.resize(4);
             r.Points[3] = TRiverVertex{40, 50, 1, 2, 3, 4, 0.5f, 0.25f};
             // Rows times points per row, 2 * 2, has to agree with the four points added above.
             r.PointsPerRow = 2;
             r.NumRows = 2;
             r.TexOffset = 0.75f;
             r.Forward = 1;
             r.Speed = 20000.0f;
             // Bytes without a named meaning must also survive the round trip.
             r.Reserved32[1] = 77;
             b.Def().Rivers.emplace(1, r);
         },
         [] {
             ASSERT_EQ(RiverCount, 1u);
             const TRiver &r = Rivers[0];
             EXPECT_EQ(r.List1.size(), 1u);
             EXPECT_EQ(r.List1[0].X, 5);
             EXPECT_EQ(r.List2.size(), 2u);
             ASSERT_EQ(r.Points.size(), 4u);
             EXPECT_EQ(r.Points[3].Y, 50);
             EXPECT_EQ(r.Points[3].Alpha, 4);
             EXPECT_EQ(r.Points[3].V, 0.25f);
             EXPECT_EQ(r.TexOffset, 0.75f);
             EXPECT_EQ(r.Forward, 1);
             EXPECT_EQ(r.Reserved32[1], 77);
             EXPECT_EQ(r.NumRows, 2);
         }},
        {"walk polygons",
         [](MapBuilder &b) {
             b.AddWalkPolygon(1, {{1, 2}, {3, 4}, {5, 6}}, 1);
             // The value needs more than 16 bits, so a tag cut to a smaller type would not compare
             // equal.
             b.Def().WalkPolygons->at(0).Tag = 0x12345;
         },
         [] {
             ASSERT_EQ(WalkPolygonCount, 1u);
             const TWalkPolygon &p = WalkPolygons[0];
             EXPECT_EQ(p.Floor, 1);
             EXPECT_EQ(p.Tag, 0x12345u);
             EXPECT_EQ(p.Kind, 1);
             EXPECT_EQ(p.Active, 1);
             ASSERT_EQ(p.Points.size(), 3u);
             EXPECT_EQ(p.Points[2].Y, 6);
         }},
        {"light grid",
         [](MapBuilder &b) {
             b.FlatGrids();
             TLightGridVertex &v = (*b.Def().LightGrid)[1][6];
             v.Orientation[0] = 0.5f;
             v.Red = 11;
             // A negative count checks that the byte is loaded as a signed value.
             v.LightCount = -1;
         },
         [] {
             const TLightGridVertex &v = LightGrid[1][6];
             EXPECT_EQ(v.Orientation[0], 0.5f);
             EXPECT_EQ(v.Red, 11);
             EXPECT_EQ(v.LightCount, -1);
         }},
        {"start points", [](MapBuilder &b) { b.AddStartPoint(70, 80, 1, 5); },
         [] {
             ASSERT_EQ(StartPointCount, 1u);
             EXPECT_EQ(StartPoints[0].X, 70);
             EXPECT_EQ(StartPoints[0].Floor, 1);
             EXPECT_EQ(StartPoints[0].Facing, 5);
         }},
        {"emitters",
         [](MapBuilder &b) {
             b.AddEmitter(1, 90, 100, 61, 0);
             b.Def().Emitters->at(0).Word = 4;
             b.Def().Emitters->at(0).Period = 250;
         },
         [] {
             ASSERT_EQ(EmitterCount, 1u);
             const TEmitter &e = Emitters[0];
             EXPECT_EQ(e.Floor, 1);
             EXPECT_EQ(e.X, 90);
             EXPECT_EQ(e.Y, 100);
             EXPECT_EQ(e.Word, 4);
             EXPECT_EQ(e.Kind, 61);
             EXPECT_EQ(e.LinkId, 0);
             EXPECT_EQ(e.Period, 250);
             // The burn length, X3 and the blamed player were not given in the fill. X3 repeats
             // the emitter's X.
             EXPECT_EQ(e.BurnLength, 75);
             EXPECT_EQ(e.X3, 90);
             EXPECT_EQ(e.BlamedPlayer, 65535);
         }},
        {"switches",
         [](MapBuilder &b) {
             TSwitch s;
             s.Floor = 1;
             s.X = 200;
             s.Y = 150;
             s.Kind = 52;
             s.State = 1;
             s.Master = 3;
             s.UseArea[2] = 44;
             // Two targets that differ in each field except the index, so a wrong order or a wrong
             // record size would be noticed.
             s.Targets = {TSwitchTarget{0, 11, 1, 300, 310}, TSwitchTarget{0, 60, 0, 5, 6}};
             b.AddSwitch(s);
         },
         [] {
             ASSERT_EQ(SwitchCount, 1u);
             const TSwitch &s = Switches[0];
             EXPECT_EQ(s.Y, 150);
             EXPECT_EQ(s.Kind, 52);
             EXPECT_EQ(s.State, 1);
             EXPECT_EQ(s.Master, 3);
             EXPECT_EQ(s.UseArea[2], 44);
             ASSERT_EQ(s.Targets.size(), 2u);
             EXPECT_EQ(s.Targets[1].Kind, 60);
             EXPECT_EQ(s.Targets[0].Y, 310);
         }},
        {"map items",
         [](MapBuilder &b) {
             TMapItem item;
             item.ItemType = 101;
             item.Green = 200;
             item.Floor = 1;
             item.X = 12;
             item.ContainerLinks = {TItemSpot{1, 2, 3}};
             // One container link against two door links: exchanged counts or lists would fail the
             // size checks.
             item.DoorLinks = {TDoorLink{0, 4, 5, 22}, TDoorLink{1, 6, 7, 23}};
             b.AddMapItem(item);
         },
         [] {
             ASSERT_EQ(MapItemCount, 1u);
             const TMapItem &item = MapItems[0];
             EXPECT_EQ(item.ItemType, 101);
             EXPECT_EQ(item.Green, 200);
             EXPECT_EQ(item.X, 12);
             ASSERT_EQ(item.ContainerLinks.size(), 1u);
             EXPECT_EQ(item.ContainerLinks[0].Y, 3);
             ASSERT_EQ(item.DoorLinks.size(), 2u);
             EXPECT_EQ(item.DoorLinks[1].Door, 23);
         }},
        {"forest gates", [](MapBuilder &b) { b.AddForestGate(1, 2, 3, 4); },
         [] {
             ASSERT_EQ(ForestGateCount, 1u);
             EXPECT_EQ(ForestGates[0].Y2, 4);
         }},
        {"blocked and cell flags",
         [](MapBuilder &b) {
             b.FlatGrids();
             (*b.Def().Blocked)[1].Blocked[3] = 1;
             (*b.Def().Blocked)[1].CellFlags[1 * 4 + 2] = 5; // cell (2, 1)
         },
         [] {
             EXPECT_EQ(FloorBlocked[1][3], 1);
             // The flag value 5 is stored for the cell, but the cell ends up with 1, so it is not
             // copied over as it stands.
             EXPECT_EQ(MapCellAt(1, 2, 1)->FlipDiagonal, 1);
             // Cell (1, 2) mirrors cell (2, 1). It stays 0 only if rows and columns are not
             // exchanged.
             EXPECT_EQ(MapCellAt(1, 1, 2)->FlipDiagonal, 0);
         }},
        {"beast points", [](MapBuilder &b) { b.AddBeastPoint(1, 40, 50); },
         [] {
             ASSERT_EQ(BeastPointCount, 1u);
             EXPECT_EQ(BeastPoints[0].Y, 50);
         }},
        {"pickup spawns", [](MapBuilder &b) { b.AddPickupSpawn(1, 60, 70); },
         [] {
             ASSERT_EQ(PickupSpawnCount, 1u);
             EXPECT_EQ(PickupSpawns[0].X, 60);
         }},
        {"ai data",
         [](MapBuilder &b) {
             std::vector<TWalkPoint> points(2);
             points[0].X = 100;
             points[0].Floor = 1;
             points[0].Links = {1};
             points[0].LinkCosts = {64};
             points[0].OpenLinkCount = 1;
             points[1].Y = 200;
             // 2 floors x 3 rows x 4 cells x 4 quarters; cell (1, 0) of floor 0, quarter 2.
             std::vector<std::vector<TNearestContainer>> nearest(2 * 3 * 4 * 4);
             // Lists run by floor, row, cell and quarter, so cell 1 of the first row starts at 4
             // and its quarter 2 is entry 6.
             nearest[1 * 4 + 2] = {TNearestContainer{0, 70}, TNearestContainer{1, -1}};
             b.Def().AiData = BuildAiDataBlob(points, &nearest, 2);
         },
         [] {
             ASSERT_EQ(WalkPointCount, 2u);
             EXPECT_EQ(WalkPoints[0].X, 100);
             EXPECT_EQ(WalkPoints[0].Floor, 1);
             EXPECT_EQ(WalkPoints[0].Links, std::vector<uint16_t>{1});
             EXPECT_EQ(WalkPoints[0].LinkCosts, std::vector<uint16_t>{64});
             EXPECT_EQ(WalkPoints[0].OpenLinkCount, 1);
             EXPECT_EQ(WalkPoints[1].Y, 200);
             EXPECT_TRUE(WalkPoints[1].Links.empty());
             const auto &list = MapCellAt(0, 1, 0)->NearestContainers[2];
             ASSERT_EQ(list.size(), 2u);
             EXPECT_EQ(list[0].Distance, 70);
             EXPECT_EQ(list[1].ContainerIndex, 1u);
             EXPECT_TRUE(MapCellAt(0, 0, 0)->NearestContainers[2].empty());
             // The cached lists name containers 0 and 1, but loading them creates no containers.
             EXPECT_EQ(ContainerCount, 0);
         }},
        {"visible walk points",
         [](MapBuilder &b) {
             // Visible lists are checked against the number of walk points, so three points are
             // needed for the ids 2 and 0 to be kept.
             b.Def().AiData = BuildAiDataBlob(std::vector<TWalkPoint>(3));
             std::vector<std::vector<uint16_t>> lists(2 * 3 * 4);
             // One floor has 3 * 4 = 12 cells, which makes this entry 12 + 4 + 3 = 19. The order
             // of the ids is kept as well.
             lists[12 + 1 * 4 + 3] = {2, 0}; // floor 1, cell (3, 1)
             b.Def().VisibleWalkPoints = BuildVisibleWalkPointsBlob(lists);
         },
         [] {
             EXPECT_EQ(MapHasCellLists, 1);
             EXPECT_EQ(MapCellAt(1, 3, 1)->VisibleWalkPoints, (std::vector<uint16_t>{2, 0}));
             EXPECT_TRUE(MapCellAt(1, 1, 3 - 1)->VisibleWalkPoints.empty());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh map for each case, so that a check sees only what its own fill has added.
        MapBuilder b = SmallMap(1);
        c.fill(b);
        ASSERT_TRUE(Load(b.Def()));
        EXPECT_FALSE(ErrorReported());
        c.check();
    }
}

TEST(MapLoader, MarkersAnywhereAndQuotaChunksHaveNoLastingEffect) {
    MapBuilder b = SmallMap(2);
    b.AddStartPoint(10, 10, 0);
    b.AddBeastPoint(0, 1, 2);
    // A quota of 9 is unlike anything the world gives, so it would be recognised if it took
    // effect.
    b.Def().ManaQuota = 9;
    b.Def().SwordQuota = 9;
    // The markers are put first, last, between tables and next to quota chunks, to show that they
    // need no particular place and may repeat.
    b.Def().ChunkOrder = {ChunkMarkerA,    ChunkMarkerB, ChunkStartPoints, ChunkMarkerA, ChunkManaQuota,
                          ChunkSwordQuota, ChunkMarkerB, ChunkBeastPoints, ChunkMarkerA};
    ASSERT_TRUE(Load(b.Def()));
    EXPECT_FALSE(ErrorReported());
    EXPECT_EQ(StartPointCount, 1u);
    EXPECT_EQ(BeastPointCount, 1u);
    // World 2 gives 3, whatever the chunk held.
    EXPECT_EQ(ManaPickupQuota, 3u);
    EXPECT_EQ(SwordPickupQuota, 3u);
}

TEST(MapLoader, UnknownChunkIsReportedAndTheLoadGoesOn) {
    MapBuilder b = SmallMap(3);
    b.AddStartPoint(10, 10, 0);
    b.AddBeastPoint(0, 1, 2);
    // The unknown id stands between two known chunks: the start points before it must be kept, and
    // the beast points after it are lost.
    b.Def().ChunkOrder = {ChunkStartPoints, 18, ChunkBeastPoints};
    // The load still succeeds although an error is reported. The name is one with raised quotas,
    // which proves below that the quota step ran after the chunk loop had ended early.
    ASSERT_TRUE(Load(b.Def(), "map04_05.mpk"));
    EXPECT_TRUE(ErrorReported());
    EXPECT_EQ(MapLayerCount, 2u);
    EXPECT_EQ(StartPointCount, 1u);
    EXPECT_EQ(BeastPointCount, 0u); // after the unknown id nothing more is read
    // The steps after the chunk loop ran.
    EXPECT_EQ(ManaPickupQuota, 4u);
    EXPECT_EQ(Earthquake.MaxAmp, 10);
    EXPECT_EQ(FogLayerWorld3.CellWidth, 100);
    EXPECT_EQ(CurrentFloor, 0);
}

TEST(MapLoader, QuotasFollowTheLowerCasedFileNameInAnyFolder) {
    TempDir dir;
    ASSERT_TRUE(MakeDir(dir.Path() + "Sub"));
    struct Case {
        const char *file;
        uint32_t world;
        uint32_t mana, boots;
    };
    // Name and world both count. MAP03_05 gives 4 with world 1 but only 2 with world 0, and
    // map03_04 stays at the usual 3 with world 1. Folder and letter case make no difference.
    for (const Case c :
         {Case{"Sub/MAP03_05.MPK", 1, 4, 2}, Case{"map04_04.mpk", 3, 4, 2}, Case{"Sub/Map04_05.Mpk", 3, 4, 2},
          Case{"map03_04.mpk", 1, 3, 2}, Case{"Sub/MAP03_05.MPK", 0, 2, 1}}) {
        SCOPED_TRACE(c.file);
        MapBuilder b = SmallMap(c.world);
        ASSERT_TRUE(WriteMapFile(dir.Path() + c.file, b.Def()));
        ClearTrail();
        ASSERT_TRUE(LoadMap(dir.Path() + c.file, false, false, true));
        EXPECT_EQ(ManaPickupQuota, c.mana);
        // Mana and shield share one quota rule, boots and vision the other.
        EXPECT_EQ(ShieldPickupQuota, c.mana);
        EXPECT_EQ(BootsPickupQuota, c.boots);
        EXPECT_EQ(VisionPickupQuota, c.boots);
    }
    ClearTrail();
    // A map from the last case is still loaded here, so the count of 0 below shows that a failed
    // load also removes the old map.
    EXPECT_FALSE(LoadMap(dir.Path() + "missing.mpk", false, false, true));
    EXPECT_TRUE(ErrorReported());
    EXPECT_EQ(MapLayerCount, 0u);
}

TEST(MapLoader, RocksDropFramesInTheCornerCells) {
    RegisterMenuMapFrames();
    MapBuilder b(3, 6, 6, 1);
    // The cells (0, 1), (1, 1), (4, 4) and (4, 5) lie in the two-by-two blocks at the first and
    // the last corner and lose their frames. The other three lie just outside those blocks. The 10
    // added to each position keeps it inside its cell.
    for (auto [cx, cy] : {std::pair{0, 1}, {1, 1}, {0, 2}, {4, 4}, {5, 3}, {3, 5}, {4, 5}})
        b.PlaceFrame(0, "x.fc3", "f0", cx * 64 + 10, cy * 64 + 10);
    ASSERT_TRUE(Load(b.Def()));
    EXPECT_EQ(MapCellAt(0, 0, 1)->FrameCount(), 0);
    EXPECT_EQ(MapCellAt(0, 1, 1)->FrameCount(), 0);
    EXPECT_EQ(MapCellAt(0, 0, 2)->FrameCount(), 1);
    EXPECT_EQ(MapCellAt(0, 4, 4)->FrameCount(), 0);
    EXPECT_EQ(MapCellAt(0, 4, 5)->FrameCount(), 0);
    EXPECT_EQ(MapCellAt(0, 5, 3)->FrameCount(), 1);
    EXPECT_EQ(MapCellAt(0, 3, 5)->FrameCount(), 1);
}

TEST(MapLoader, LinksPastTheCellsFramesAndUnknownFramesAreIgnored) {
    RegisterMenuMapFrames();
    MapBuilder b(0, 2, 2, 1);
    for (int i = 0; i < 3; ++i)
        b.PlaceFrame(0, "x.fc3", "f0", 70, 70);
    // The name does not resolve, so the cell keeps three frames, 0 to 2.
    b.PlaceFrame(0, "x.fc3", "no such frame", 70, 70);
    const uint32_t l = b.AddLight(0, 0, 0, 0, 10, 1, 1, 1);
    // Frame 3 does not exist after the load, so this link is ignored, while the next one names the
    // last valid frame.
    b.LinkLight(0, l, 1, 1, 3);
    b.LinkLight(0, l, 1, 1, 2);
    ASSERT_TRUE(Load(b.Def()));
    const TMapCell *cell = MapCellAt(0, 1, 1);
    ASSERT_EQ(cell->FrameCount(), 3);
    EXPECT_EQ(cell->Frames[2].LightList, std::vector<uint16_t>{0});
    EXPECT_TRUE(cell->Frames[0].LightList.empty());
}

TEST(MapLoader, AiBufferEndingInsideASubChunkEndsThatBufferOnly) {
    MapBuilder b = SmallMap(1);
    std::vector<TWalkPoint> points(3);
    points[0].X = 7;
    points[2].Links = {0, 1};
    points[2].LinkCosts = {5, 6};
    std::vector<uint8_t> blob = BuildAiDataBlob(points);
    blob.resize(blob.size() - 3); // the last link cost is cut
    b.Def().AiData = blob;
    b.AddStartPoint(1, 2, 0);
    ASSERT_TRUE(Load(b.Def()));
    // The fixed-size records come before the lists, so all three points exist even though the end
    // is missing.
    EXPECT_EQ(WalkPointCount, 3u);
    EXPECT_EQ(WalkPoints[0].X, 7);
    EXPECT_EQ(WalkPoints[2].Links, (std::vector<uint16_t>{0, 1}));
    // Two costs need 4 bytes and only 1 is left. The list is not filled in part: it has its full
    // length and holds zeros.
    EXPECT_EQ(WalkPoints[2].LinkCosts, (std::vector<uint16_t>{0, 0})); // copied nothing
    EXPECT_EQ(StartPointCount, 1u);                                    // the chunk loop went on

    // An unknown sub-id is reported and skips the rest of its buffer.
    BinWriter w;
    w.U32(9);
    // A valid sub-id follows the unknown one, and the 0 walk points below show that it was not
    // reached. They also show that the points of the previous load are gone.
    w.U32(AiSubWalkPoints);
    b.Def().AiData = w.Take();
    ASSERT_TRUE(Load(b.Def()));
    EXPECT_TRUE(ErrorReported());
    EXPECT_EQ(WalkPointCount, 0u);
    EXPECT_EQ(StartPointCount, 1u);
}

// Walk points that claim links the buffer does not hold get none: the lists are made only for the bytes
// present (5,000 points of 32,767 links each would otherwise ask for about a gigabyte).
TEST(MapLoader, WalkPointLinksAreMadeOnlyForTheBytesPresent) {
    MapBuilder b = SmallMap(1);
    std::vector<TWalkPoint> points(3);
    // INT16_MAX is the highest count the record's 16-bit field can state.
    for (TWalkPoint &p : points)
        p.Links.assign(INT16_MAX, 0);
    points[2].Links = {0, 1};
    points[2].LinkCosts = {4, 5};
    std::swap(points[0], points[2]); // the one point whose lists are whole comes first
    std::vector<uint8_t> blob = BuildAiDataBlob(points);
    // The 2 * 2 * 2 is two lists of two 16-bit entries. The 3 bytes after that are far fewer than
    // point 1 claims, so it gets no list at all, and neither does point 2.
    blob.resize(8 + 3 * WalkPointFileSize + 2 * 2 * 2 + 3); // the records, point 0's lists and 3 bytes
    b.Def().AiData = blob;
    b.AddStartPoint(1, 2, 0);
    ASSERT_TRUE(Load(b.Def()));
    ASSERT_EQ(WalkPointCount, 3u);
    EXPECT_EQ(WalkPoints[0].Links, (std::vector<uint16_t>{0, 1}));
    EXPECT_EQ(WalkPoints[0].LinkCosts, (std::vector<uint16_t>{4, 5}));
    for (int i : {1, 2}) {
        EXPECT_TRUE(WalkPoints[i].Links.empty()) << i;
        EXPECT_TRUE(WalkPoints[i].LinkCosts.empty()) << i;
        EXPECT_EQ(WalkPoints[i].OpenLinkCount, 0) << i;
    }
    // The short buffer ends only its own chunk; the start points are still read.
    EXPECT_EQ(StartPointCount, 1u);
}

TEST(MapLoader, CachedIdsAndLightIndexesAreChecked) {
    MapBuilder b = SmallMap(1);
    std::vector<TWalkPoint> points(2);
    // With two points, id 7 names none. It is dropped together with its cost 20, so the remaining
    // costs still match their links.
    points[0].Links = {1, 7, 0};
    points[0].LinkCosts = {10, 20, 30};
    // The first two links, 1 and 7, are the open ones. Removing the 7 must lower this number to 1,
    // or link 0 would count as open.
    points[0].OpenLinkCount = 2;
    b.Def().AiData = BuildAiDataBlob(points);
    std::vector<std::vector<uint16_t>> lists(2 * 3 * 4);
    // Id 2 is the first one past the end, which tests the exact limit.
    lists[0] = {1, 2, 0};
    b.Def().VisibleWalkPoints = BuildVisibleWalkPointsBlob(lists);
    b.AddEmitter(0, 10, 10, 60, 1); // floor 0 has one light: index 1 names none
    // An index below zero is turned into -1 too, the value for no light.
    b.AddEmitter(1, 10, 10, 60, -5);
    b.AddEmitter(1, 10, 10, 60, 0);
    ASSERT_TRUE(Load(b.Def()));
    // Bad references are repaired and reported, but they do not make the load fail.
    EXPECT_TRUE(ErrorReported());
    EXPECT_EQ(WalkPoints[0].Links, (std::vector<uint16_t>{1, 0}));
    EXPECT_EQ(WalkPoints[0].LinkCosts, (std::vector<uint16_t>{10, 30}));
    EXPECT_EQ(WalkPoints[0].OpenLinkCount, 1);
    EXPECT_EQ(MapCellAt(0, 0, 0)->VisibleWalkPoints, (std::vector<uint16_t>{1, 0}));
    EXPECT_EQ(Emitters[0].LinkId, -1);
    EXPECT_EQ(Emitters[1].LinkId, -1);
    EXPECT_EQ(Emitters[2].LinkId, 0);
}

TEST(MapLoader, WaterPointsShareVerticesAndTrianglesWithoutASlotAreDropped) {
    MapBuilder b = SmallMap(0);
    MapWaterDef area;
    area.Head.Floor = 0;
    // The point "again" has the position of a but another depth. Points are matched by position
    // only, so it reuses the vertex of a, and the depth met first, 10, stays.
    const TWaterPoint a{0, 0, 10}, c{64, 0, 20}, d{64, 64, 30}, again{0, 0, 99}, e{5, 5, 1};
    area.Triangles = {MapWaterTriangle{{a, c, d}}, MapWaterTriangle{{again, d, c}},
                      MapWaterTriangle{{a, e, d}}};
    // The points a, c and d use up the three slots. The third triangle needs e, so it is dropped
    // and the other two remain.
    area.VertexCount = 3; // no slot left for e
    b.Def().WaterAreas.emplace(1, area);
    b.Def().WaterAreas->push_back(area); // a second area appends
    ASSERT_TRUE(Load(b.Def()));
    ASSERT_EQ(WaterAreaCount, 2u);
    const TWaterArea &w = WaterAreas[0];
    ASSERT_EQ(w.Vertices.size(), 3u);
    ASSERT_EQ(w.Triangles.size(), 2u);
    EXPECT_EQ(w.Triangles[1].V[0], w.Triangles[0].V[0]);
    EXPECT_EQ(w.Vertices[w.Triangles[1].V[0]].Depth, 10);
}

// What the format allows loads: worlds past 3 (without world graphics), facings outside the eight
// octants (brought into them) and water areas with spare vertex slots (left unused).
TEST(MapLoader, LoadsWhatTheFormatAllows) {
    // Worlds without rules of their own get the usual quotas, no earthquake, no lightning and no
    // dropping of corner frames.
    for (uint32_t world : {4u, 9u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(world);
        MapBuilder b = SmallMap(world);
        b.AddEmitter(0, 10, 10, 60, 0);
        ASSERT_TRUE(Load(b.Def()));
        EXPECT_FALSE(ErrorReported());
        EXPECT_EQ(WorldNumber, world);
        EXPECT_EQ(MapLayerCount, 2u);
        EXPECT_EQ(MapCellAt(1, 1, 1)->FrameCount(), 2);
        EXPECT_EQ(Emitters[0].BurnLength, 50);
        EXPECT_EQ(ManaPickupQuota, 3u);
        EXPECT_EQ(Earthquake.MaxAmp, 0);
        EXPECT_EQ(Lightning.MinInterval, 0);
    }

    struct Facing {
        int32_t stored, loaded;
    };
    MapBuilder b = SmallMap(0);
    // Facings are clamped, not wrapped: 8 becomes 7 rather than 0, and -1 becomes 0 rather than 7.
    const Facing facings[] = {{0, 0}, {7, 7}, {8, 7}, {1000, 7}, {-1, 0}, {INT32_MIN, 0}};
    for (const Facing &f : facings)
        b.AddStartPoint(100, 100, 1, f.stored);
    ASSERT_TRUE(Load(b.Def()));
    ASSERT_EQ(StartPointCount, std::size(facings));
    for (size_t i = 0; i < std::size(facings); ++i)
        EXPECT_EQ(StartPoints[i].Facing, facings[i].loaded) << facings[i].stored;

    // Four slots are just enough, and six are the most that two triangles could use without
    // sharing points. The largest value checks that a huge count does not lead to an allocation of
    // that size.
    for (uint32_t slots : {4u, 6u, 7u, 100u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(slots);
        MapBuilder w = SmallMap(0);
        w.AddWaterRect(0, 10, 20, 110, 90, 33); // two triangles over four points
        w.Def().WaterAreas->at(0).VertexCount = slots;
        ASSERT_TRUE(Load(w.Def()));
        ASSERT_EQ(WaterAreaCount, 1u);
        const TWaterArea &a = WaterAreas[0];
        ASSERT_EQ(a.Triangles.size(), 2u);
        // Slots beyond the six the triangles can reach are never filled, so they are not kept.
        ASSERT_EQ(a.Vertices.size(), std::min(slots, 6u));
        // The first four slots hold the rectangle's corners; the spare ones keep -1 for their
        // position.
        for (size_t v = 4; v < a.Vertices.size(); ++v) {
            EXPECT_EQ(a.Vertices[v].X, -1);
            EXPECT_EQ(a.Vertices[v].Y, -1);
        }
        EXPECT_EQ(a.Vertices[a.Triangles[1].V[2]].Y, 90);
    }
}

// Damaged maps load or are refused, never fault (this group also runs under the sanitizers).
TEST(MapLoader, DamagedMapsAreRefusedOrLoadedWithoutFault) {
    MapBuilder full = SmallMap(1);
    full.AddOneOfEachTable();
    const std::vector<uint8_t> bytes = WriteMap(full.Def());

    // Truncated anywhere.
    for (size_t n = 0; n < bytes.size(); n += (n < 400 ? 1 : 7)) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
        // Some cuts may still load, so success is accepted. After a refusal no half-loaded map may
        // remain.
        if (!LoadMapFromBytes("cut.mpk", cut, false, true)) {
            EXPECT_EQ(MapLayerCount, 0u) << n;
        }
    }

    struct Damage {
        const char *name;
        std::function<void(MapDef &)> apply;
    };
    const std::vector<Damage> damages = {
        {"22 floors", [](MapDef &m) { m.Floors.resize(22); }},
        {"width 201", [](MapDef &m) { m.Width = 201; }},
        {"height 0", [](MapDef &m) { m.Height = 0; }},
        {"102 names", [](MapDef &m) { m.Names.assign(102, "n"); }},
        {"frame outside", [](MapDef &m) { m.Floors[0].Frames[0].CellX = 4; }},
        {"link outside", [](MapDef &m) { m.Floors[1].Lights[0].Links[0].CellY = 3; }},
        {"10002 links", [](MapDef &m) { m.Floors[0].Lights[0].Links.resize(10002); }},
        {"202 spawners", [](MapDef &m) { m.BeastSpawners->resize(202); }},
        {"spawner floor", [](MapDef &m) { m.BeastSpawners->at(0).Floor = 2; }},
        {"52 start points", [](MapDef &m) { m.StartPoints->resize(52); }},
        {"12 rivers", [](MapDef &m) { m.Rivers->resize(12); }},
        {"emitter floor", [](MapDef &m) { m.Emitters->at(0).Floor = 7; }},
        {"polygon floor", [](MapDef &m) { m.WalkPolygons->at(0).Floor = -1; }},
        {"302 switches", [](MapDef &m) { m.Switches->resize(302); }},
        {"52 map items", [](MapDef &m) { m.MapItems->resize(52); }},
        {"water floor", [](MapDef &m) { m.WaterAreas->at(0).Head.Floor = 5; }},
        {"202 water areas", [](MapDef &m) { m.WaterAreas->resize(202, m.WaterAreas->at(0)); }},
        {"walk points over capacity",
         [](MapDef &m) { m.AiData = BuildAiDataBlob(std::vector<TWalkPoint>(5002)); }},
        // A start point must lie on the map: 4 x 3 cells are x 0..255, y 0..191.
        {"start point far out", [](MapDef &m) { m.StartPoints->at(0).X = 721420448; }},
        {"start point past the right edge", [](MapDef &m) { m.StartPoints->at(0).X = 256; }},
        {"start point below the map", [](MapDef &m) { m.StartPoints->at(0).Y = 192; }},
        {"start point left of the map", [](MapDef &m) { m.StartPoints->at(0).X = -1; }},
    };
    for (const Damage &d : damages) {
        SCOPED_TRACE(d.name);
        // Works on a copy, so each entry is tested against a map that is otherwise intact.
        MapDef m = full.Def();
        d.apply(m);
        ClearTrail();
        EXPECT_FALSE(LoadMapFromBytes("bad.mpk", WriteMap(m), false, true));
        EXPECT_TRUE(ErrorReported());
        EXPECT_EQ(MapLayerCount, 0u);
        // Checked besides the layer count, since a refusal can come after the cells were already
        // allocated.
        EXPECT_EQ(MapCells[0], nullptr);
    }

    // Raw damage the writer cannot express: huge counts and over-long strings.
    auto patched = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> b = bytes;
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<uint8_t>(value >> (8 * i));
        return b;
    };
    const size_t framesAt = 4 + 4 + 12; // world, name count, floors, width, height
    for (uint32_t huge : {0xFFFFFFFFu, 0x7FFFFFFFu, 1000000u}) {
        EXPECT_FALSE(LoadMapFromBytes("bad.mpk", patched(framesAt - 16 + 4, huge), false, true)); // names
        EXPECT_FALSE(LoadMapFromBytes("bad.mpk", patched(framesAt, huge), false, true));          // frames
    }
    std::vector<uint8_t> longName = bytes;
    // The first frame record begins after the 4-byte count, and its set name's length is at offset
    // 8 of the record. The name has room for 32 characters, so 33 is the smallest length that must
    // be refused.
    longName[framesAt + 4 + 8] = 33; // the set name's length byte
    EXPECT_FALSE(LoadMapFromBytes("bad.mpk", longName, false, true));
    // Restores the intact bytes, so that the frame name's length is the only damage in the next
    // load.
    longName = bytes;
    longName[framesAt + 4 + 8 + 33] = 200; // the frame name's length byte
    EXPECT_FALSE(LoadMapFromBytes("bad.mpk", longName, false, true));

    // The intact map still loads after all that.
    EXPECT_TRUE(LoadMapFromBytes("good.mpk", bytes, false, true));
    EXPECT_EQ(MapLayerCount, 2u);
}

// Every demo map is a valid map of the world its name stands for.
TEST(MapLoader, DemoMapsLoad) {
    DemoPakContents paks;
    AddDemoMaps(paks);
    ASSERT_EQ(paks.Pak01.size(), 24u);
    for (const PakFile &file : paks.Pak01) {
        SCOPED_TRACE(file.Name);
        ClearTrail();
        ASSERT_TRUE(LoadMapFromBytes(file.Name, file.Bytes, false, true));
        EXPECT_FALSE(ErrorReported());
        EXPECT_GE(StartPointCount, 1u);
        // Searching backwards from position 0 can match only at the start, so this tests for the
        // prefix. The extra rules do not apply to maps with other names.
        if (file.Name.rfind("MAP0", 0) == 0) {
            // The character after "MAP0" is the digit that selects the world: a name starting with
            // MAP03 passes 3.
            EXPECT_EQ(WorldNumber, DemoMapWorld(static_cast<unsigned>(file.Name[4] - '0')));
            EXPECT_EQ(MapItemCount, 4u); // the gate key's three parts and the door key
            EXPECT_GE(PickupSpawnCount, 13u);
            EXPECT_EQ(StartPointCount, 7u);
        }
    }
}

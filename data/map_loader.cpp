/*
 * Turns the bytes of a map file into the game's global map tables and refuses bytes that break the
 * format. Both entry points reset the old map and set the lowercased file name, then hand the
 * bytes to LoadFromData, which reads the header, allocates cells and default grids, reads the
 * floors and then runs the chunk loop. The order matters: the header gives the sizes that later
 * reads are checked against, and the floors supply the light counts that emitters refer to. A
 * failed check throws MapRefused, and the one handler frees the half-read map and records the
 * reason in MapLoadFailure. After a good read come the walk point id check, the pickup quotas, map
 * preparation, textures and world effects.
 */
#include "data/map_loader.h"

#include "core/ascii_case.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/main_loop.h"
#include "creatures/spawners.h"
#include "creatures/walk_data.h"
#include "data/binio.h"
#include "data/graphics_names.h"
#include "data/map_data.h"
#include "data/map_format.h"
#include "data/map_prepare.h"
#include "data/paks.h"
#include "data/texture_list.h"
#include "media/sound.h"
#include "net/network.h"
#include "platform/files.h"
#include "world/emitters.h"
#include "world/floors.h"
#include "world/level_effects.h"
#include "world/object_heights.h"
#include "world/rivers.h"
#include "world/water.h"

// Holds the whole payload of the AI or visible walk point chunk while it is taken apart. Those two
// readers fill it, set the cursor to 0 and clear both when done.
std::vector<uint8_t> MapChunkBuffer;
// Byte offset of the next unread byte in MapChunkBuffer. It must stay at or below the buffer's
// size, because several readers subtract it from that size as unsigned numbers.
uint32_t MapChunkPos = 0;
// Empty after a successful load, since each load clears it first; otherwise a full sentence naming
// the map and the reason.
std::string MapLoadFailure;

// Copies the next Count bytes or nothing at all: on failure both Dest and the cursor stay as they
// were, so callers that zero their buffer first see zeros.
bool ReadBlob(void *Dest, uint32_t Count) {
    SetErrSite(2501);
    // The cursor is tested first so that the subtraction cannot wrap. With 10 bytes in the buffer
    // and the cursor at 8, a request for 4 is compared with the 2 left and fails.
    if (MapChunkPos > MapChunkBuffer.size() || Count > MapChunkBuffer.size() - MapChunkPos)
        return false;
    if (Count > 0)
        std::memcpy(Dest, MapChunkBuffer.data() + MapChunkPos, Count);
    MapChunkPos += Count;
    return true;
}

namespace {

constexpr uint32_t LevelTextureFilter = 0x2601; // GL_LINEAR
constexpr int16_t MaxListCount = INT16_MAX;     // cell frame counts and light lists are i16

// A map that breaks the format: thrown inside the loader, caught once at its top.
struct MapRefused {
    // Only the pointer is kept while the exception travels, so the text must outlive the throw;
    // string literals do.
    const char *Reason;
};

// The single way a reader refuses the map. It throws, so code after a call may rely on the
// condition.
void Need(bool ok, const char *reason) {
    if (!ok)
        throw MapRefused{reason};
}

void NoteFailure(const std::string &why) {
    MapLoadFailure = "The map \"" + CurrentMapFile + "\" could not be loaded: " + why + ".";
}

// Strips the folder at the last slash of either kind, so "Maps\Map03_05.MPK" becomes
// "map03_05.mpk". The pak lookup and the quota table compare against this form.
std::string LowerFileName(const std::string &path) {
    size_t cut = path.find_last_of("\\/");
    return LowerAscii(cut == std::string::npos ? path : path.substr(cut + 1));
}

// The 64-bit comparison keeps negative floors negative; compared as unsigned, -1 would become a
// huge number instead. Records pass through here before their floor is used as an index.
bool ValidFloor(int64_t floor) {
    return floor >= 0 && floor < static_cast<int64_t>(MapLayerCount);
}

// Grid corners outnumber cells by one each way: a map of 3 by 2 cells has 4 * 3 = 12 vertices and
// 6 cells.
size_t VertexCount() {
    return static_cast<size_t>(MapWidth + 1) * (MapHeight + 1);
}
size_t CellCount() {
    return static_cast<size_t>(MapWidth) * MapHeight;
}

// Reads a table count and checks it against the table's capacity and the bytes left for its records.
uint32_t ReadCount(BinReader &r, uint32_t capacity, size_t recordSize, const char *what) {
    uint32_t n = r.U32();
    Need(r.Ok(), what);
    // The same text serves a cut-off count, one too large for the table and one too large for the
    // file.
    Need(n <= capacity, what);
    // Multiplied in 64 bits, because 50,000,000 records of 92 bytes would already overflow 32.
    // Passing this lets callers size a list by the count before reading the records.
    Need(static_cast<uint64_t>(n) * recordSize <= r.Remaining(), what);
    return n;
}

// The grids every floor has even when the map carries none of them.
void SetDefaultGrids() {
    for (uint32_t f = 0; f < MapLayerCount; ++f) {
        // Flat ground, full shade and full alpha values, and nothing blocked. Chunks found later
        // overwrite these, so a map without such a chunk still has grids of the right size.
        FloorHeights[f].assign(VertexCount(), 0);
        FloorShades[f].assign(VertexCount(), 255);
        FloorAlphas[f].assign(VertexCount(), 255);
        LightGrid[f].assign(VertexCount(), TLightGridVertex{});
        FloorBlocked[f].assign(VertexCount(), 0);
        FloorCellFlags[f].assign(CellCount(), 0);
    }
}

// Each floor is stored as its placed frames, then its lights, then one link list per light. The
// links name frames by cell and index, so the frames must already be in their cells when the links
// are read.
void ReadFloors(BinReader &r, bool loadGraphics) {
    SetErrSite(2502);
    for (uint32_t floor = 0; floor < MapLayerCount; ++floor) {
        // The table has no capacity of its own here, so only the bytes left in the file limit the
        // count.
        const uint32_t frameCount = ReadCount(r, UINT32_MAX, PlacedFrameFileSize, "Map frame count");
        SelectFloor(static_cast<int32_t>(floor));
        for (uint32_t i = 0; i < frameCount; ++i) {
            TPlacedFrameFile pf;
            ReadPlacedFrame(r, pf);
            Need(r.Ok(), "Map frame record");
            Need(pf.CellX < MapWidth && pf.CellY < MapHeight, "Map frame outside the map");
            // Without world graphics, the stored set name is ignored and each frame is looked up
            // by name in the menu set.
            const int32_t set = loadGraphics ? FindGraphicsSet(pf.SetName) : SetMenuMap;
            const int32_t frame = set < 0 ? -1 : FindFrameInSet(set, pf.FrameName);
            const TFrameRec *rec = GetFrame(set, frame);
            // A frame the loaded graphics do not know is left out and does not refuse the map. Its
            // record has been read in full by then, so the next one still starts at the right
            // byte.
            if (rec == nullptr)
                continue;
            // World 3 maps lose the frames in two opposite 2 by 2 corners. On a 100 by 100 map
            // these are cells 0 to 1 and cells 98 to 99 on both axes.
            if (WorldNumber == 3) {
                const int64_t cx = pf.CellX, cy = pf.CellY;
                if ((cx <= 1 && cy <= 1) || (cx >= MapMaxX - 1 && cy >= MapMaxY - 1))
                    continue;
            }
            TMapCell *cell = MapCellAt(static_cast<int32_t>(floor), static_cast<int32_t>(pf.CellX),
                                       static_cast<int32_t>(pf.CellY));
            // Tested before the frame is added, so a cell's list stops at 32767 entries and its
            // length still fits an int16_t.
            Need(cell != nullptr && cell->Frames.size() < static_cast<size_t>(MaxListCount),
                 "Map cell frame count");
            // This reference is good only until the cell's list grows again, so the fields are
            // filled at once.
            TPlacedFrame &placed = cell->Frames.emplace_back();
            placed.Set = static_cast<uint16_t>(set);
            placed.Frame = static_cast<uint16_t>(frame);
            // The record stays with its graphics set and is only pointed to, so that set must not
            // be unloaded while the cell holds this frame.
            placed.FrameRec = rec;
            placed.X = static_cast<int16_t>(pf.X);
            placed.Y = static_cast<int16_t>(pf.Y);
            placed.Mirrored = pf.Mirrored;
            placed.Scale = pf.Scale;
            placed.Height = pf.Height;
            // The properties are copied from the set's record, giving this placement its own set
            // to change. The copy must come before the layer is read from property word 0.
            std::memcpy(placed.Props, rec->Properties, FramePropsSize);
            placed.Layer = placed.PropWord(0);
            placed.State = 255;
        }

        // Light indexes are u16 entries of the frames' lists.
        const uint32_t lightCount = ReadCount(r, UINT16_MAX, LightRecFileSize, "Map light count");
        // Light records come as one block ahead of the link lists, so they are gathered here and
        // handed to the floor once the links are done.
        std::vector<TLightRec> lights(lightCount);
        for (TLightRec &l : lights)
            ReadLightRec(r, l);
        Need(r.Ok(), "Map light record");
        // Link lists carry no light number; the n-th list belongs to the n-th light record, and
        // that position is what goes into the frame's list.
        for (uint32_t li = 0; li < lightCount; ++li) {
            const uint32_t linkCount =
                ReadCount(r, MapMaxLightLinks, LightLinkFileSize, "Map light link count");
            for (uint32_t k = 0; k < linkCount; ++k) {
                TLightLink link;
                ReadLightLink(r, link);
                Need(r.Ok(), "Map light link");
                Need(link.CellX < MapWidth && link.CellY < MapHeight, "Map light link outside the map");
                TMapCell *cell = MapCellAt(static_cast<int32_t>(floor), static_cast<int32_t>(link.CellX),
                                           static_cast<int32_t>(link.CellY));
                // A link past the cell's frames is ignored.
                if (link.FrameIndex >= cell->Frames.size())
                    continue;
                std::vector<uint16_t> &list = cell->Frames[link.FrameIndex].LightList;
                Need(list.size() < static_cast<size_t>(MaxListCount), "Map light list length");
                list.push_back(static_cast<uint16_t>(li));
            }
        }
        // The move empties the local vector, so the count below is taken from lightCount and not
        // from the vector's size.
        FloorStaticLights[floor] = std::move(lights);
        FloorStaticLightCounts[floor] = static_cast<int32_t>(lightCount);
        SelectFloor(static_cast<int32_t>(floor));
    }
}

// Adds to the areas already loaded, where the other table readers start again at entry 0. A second
// water chunk therefore extends the list.
void ReadWaterAreas(BinReader &r) {
    SetErrSite(2503);
    const uint32_t count = ReadCount(r, WaterAreaTableSize, WaterAreaHeadSize, "Map water area count");
    // ReadCount has limited this chunk's own count; this limits it together with the areas that
    // are already there.
    Need(WaterAreaCount + count <= static_cast<uint32_t>(WaterAreaTableSize), "Map water area count");
    for (uint32_t i = 0; i < count; ++i) {
        TWaterAreaHead h;
        ReadWaterAreaHead(r, h);
        Need(r.Ok(), "Map water area");
        Need(ValidFloor(h.Floor), "Map water area floor");
        // Words and triangles are each measured against the same remaining bytes, not against
        // their sum. This bounds the memory asked for, and the check after the triangles catches
        // the two together running past the end.
        Need(static_cast<uint64_t>(h.WordCount) * 2 <= r.Remaining(), "Map water word count");
        Need(static_cast<uint64_t>(h.TriangleCount) * WaterTriangleFileSize <= r.Remaining(),
             "Map water triangle count");
        // The area is counted before it is filled, so a refusal half way frees what it holds.
        TWaterArea &area = WaterAreas[WaterAreaCount++];
        area = TWaterArea{};
        area.Floor = h.Floor;
        area.Kept = h.Kept;
        area.MinX = h.MinX;
        area.MinY = h.MinY;
        area.MaxX = h.MaxX;
        area.MaxY = h.MaxY;
        area.ColourR = h.ColourR;
        area.ColourG = h.ColourG;
        area.ColourB = h.ColourB;
        // The word list is the area's list of static lights; the water code checks each index when it
        // lights the area.
        area.LightIndexes.resize(h.WordCount);
        for (uint16_t &w : area.LightIndexes)
            w = r.U16();
        // Slots past three per triangle can never be filled and stay (-1, -1) for good: only the
        // slots the triangles can reach are kept, so the count cannot ask for any amount of memory.
        const uint32_t slots =
            static_cast<uint32_t>(std::min<uint64_t>(h.VertexCount, 3ull * h.TriangleCount));
        // The vertices are sized once and then filled by index, so slot numbers stored in earlier
        // triangles stay valid.
        area.Vertices.assign(slots, TWaterVertex{});
        // Slots are filled in order, so the first unused slot is the count of distinct points so far.
        std::unordered_map<uint64_t, int32_t> byPosition;
        uint32_t nextFree = 0;
        // Points shared by triangles become one vertex. Triangles A B C and B C D give four
        // vertices and the index triples 0 1 2 and 1 2 3. With a stored vertex count of 3, D finds
        // no slot and the second triangle is dropped.
        for (uint32_t t = 0; t < h.TriangleCount; ++t) {
            TWaterTriangle tri;
            bool complete = true;
            // The three points are read even when an earlier one found no slot; stopping early
            // would leave the reader in the middle of a triangle.
            for (int c = 0; c < 3; ++c) {
                TWaterPoint p;
                ReadWaterPoint(r, p);
                int32_t slot = -1;
                // Such a point refers to the slot without claiming it: nextFree does not move and
                // nothing is added to the map of positions.
                if (p.X == -1 && p.Y == -1) {
                    // Matches the first unused slot, which looks the same.
                    if (nextFree < slots)
                        slot = static_cast<int32_t>(nextFree);
                } else {
                    // Both halves go through uint32_t first, or a negative Y would spread its sign
                    // bits over X. X = 1 and Y = -1 give 0x00000001FFFFFFFF.
                    const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(p.X)) << 32) |
                                         static_cast<uint32_t>(p.Y);
                    auto found = byPosition.find(key);
                    if (found != byPosition.end()) {
                        slot = found->second;
                    } else if (nextFree < slots) {
                        slot = static_cast<int32_t>(nextFree++);
                        // The depth comes from the first point seen at a position; later points
                        // there reuse the slot and their own depth is ignored.
                        area.Vertices[slot] = TWaterVertex{p.X, p.Y, p.Depth};
                        byPosition.emplace(key, slot);
                    }
                }
                tri.V[c] = slot;
                complete = complete && slot >= 0;
            }
            // A triangle with a point that found no vertex slot would leave a hole in the mesh.
            if (complete)
                area.Triangles.push_back(tri);
        }
        Need(r.Ok(), "Map water area");
    }
}

// Fills the spawner table from entry 0 and sets the count only when the records have passed, then
// starts the spawners, which need the finished table.
void ReadBeastSpawners(BinReader &r) {
    SetErrSite(2504);
    const uint32_t count = ReadCount(r, BeastSpawnerTableSize, BeastSpawnerFileSize, "Map spawner count");
    for (uint32_t i = 0; i < count; ++i) {
        TBeastSpawner &s = BeastSpawners[i];
        ReadBeastSpawner(r, s);
        Need(ValidFloor(s.Floor), "Map spawner floor");
        // Checked before scaling, since overflow of a signed multiplication is undefined. The
        // limit 2147483647 / 100 is 21474836, and 21474836 * 100 still fits.
        Need(s.MinDelay >= INT32_MIN / 100 && s.MinDelay <= INT32_MAX / 100 &&
                 s.MaxDelay >= INT32_MIN / 100 && s.MaxDelay <= INT32_MAX / 100,
             "Map spawner delay");
        // A stored delay of 5 becomes 500.
        s.MinDelay *= 100;
        s.MaxDelay *= 100;
    }
    Need(r.Ok(), "Map spawner");
    BeastSpawnerCount = count;
    InitBeastSpawners();
}

// Reads one byte or word grid of every floor.
template <typename T> void ReadFloorGrids(BinReader &r, std::vector<T> *grids, size_t count, uint32_t floor) {
    // The floor's whole grid is taken in one step, so a short file is refused before the grid is
    // resized or written.
    const uint8_t *p = r.Take(count * sizeof(T));
    Need(p != nullptr, "Map grid");
    std::vector<T> &g = grids[floor];
    g.resize(count);
    for (size_t i = 0; i < count; ++i) {
        // Elements that are not one byte wide are read as two bytes, low byte first: 0x34 0x12
        // gives 0x1234. A wider type would compile but be misread.
        if constexpr (sizeof(T) == 1)
            g[i] = p[i];
        else
            g[i] = static_cast<T>(p[2 * i] | (p[2 * i + 1] << 8));
    }
}

void ReadRivers(BinReader &r) {
    SetErrSite(2505);
    const uint32_t count = ReadCount(r, RiverTableSize, RiverFileSize, "Map river count");
    for (uint32_t i = 0; i < count; ++i) {
        TRiver &river = Rivers[i];
        river = TRiver{};
        // The count grows with each river before its lists are filled, as with the water areas, so
        // that a refusal half way does not strand a partly filled entry.
        RiverCount = i + 1;
        TRiverCounts counts;
        ReadRiver(r, river, counts);
        Need(r.Ok(), "Map river");
        // A negative count would turn into an enormous size, so it is refused. Each list is
        // measured alone, which bounds its allocation; the check after reading catches the three
        // together running past the end.
        for (int32_t n : {counts.List1, counts.List2, counts.Points})
            Need(n >= 0 && static_cast<uint64_t>(n) * RiverVertexFileSize <= r.Remaining(), "Map river list");
        // A grid that claims more rows than its points fill loses the rows that do not fit (PrepareRiver).
        for (auto [list, n] : {std::pair{&river.List1, counts.List1}, std::pair{&river.List2, counts.List2},
                               std::pair{&river.Points, counts.Points}}) {
            list->resize(static_cast<size_t>(n));
            for (TRiverVertex &v : *list)
                ReadRiverVertex(r, v);
        }
        Need(r.Ok(), "Map river");
        // Preparation works on the river's lists, so it has to wait until the three are read.
        PrepareRiver(river);
    }
    // The loop has already reached this value unless the chunk holds no rivers; then this line is
    // what sets the count to 0.
    RiverCount = count;
}

void ReadWalkPolygons(BinReader &r) {
    SetErrSite(2506);
    // The 16 bytes are the fixed part read below: floor 4, tag 4, kind 2, active 2 and point count
    // 4. The points are extra and get their own check.
    const uint32_t count = ReadCount(r, WalkPolygonTableSize, 16, "Map walk polygon count");
    for (uint32_t i = 0; i < count; ++i) {
        TWalkPolygon &p = WalkPolygons[i];
        WalkPolygonCount = i + 1;
        p.Floor = static_cast<int32_t>(r.U32());
        p.Tag = r.U32();
        p.Kind = r.U16();
        p.Active = r.U16();
        const uint32_t n = r.U32();
        Need(r.Ok(), "Map walk polygon");
        Need(ValidFloor(p.Floor), "Map walk polygon floor");
        // A point is two 16-bit numbers, hence 4 bytes each.
        Need(static_cast<uint64_t>(n) * 4 <= r.Remaining(), "Map walk polygon points");
        p.Points.resize(n);
        for (TMapPoint16 &pt : p.Points) {
            pt.X = r.I16();
            pt.Y = r.I16();
        }
    }
    WalkPolygonCount = count;
}

void ReadLightGrids(BinReader &r) {
    SetErrSite(2507);
    // One check covers all floors before any grid is resized. A map of 100 by 100 cells has 101 *
    // 101 = 10201 vertices, or 244824 bytes for each floor.
    Need(static_cast<uint64_t>(VertexCount()) * LightGridVertexFileSize * MapLayerCount <= r.Remaining(),
         "Map light grid");
    for (uint32_t f = 0; f < MapLayerCount; ++f) {
        LightGrid[f].resize(VertexCount());
        for (TLightGridVertex &v : LightGrid[f]) {
            ReadLightGridVertex(r, v);
            // The index lists are not stored; only map preparation builds them, so a stored count
            // stands for no light until then. -1 (takes no light) is kept.
            if (v.LightCount > 0)
                v.LightCount = 0;
        }
    }
}

void ReadStartPoints(BinReader &r) {
    SetErrSite(2508);
    // The first word of the chunk is read only to step over it; the count comes after it.
    r.U32();
    const uint32_t count = ReadCount(r, StartPointCapacity, StartPointFileSize, "Map start point count");
    for (uint32_t i = 0; i < count; ++i) {
        ReadStartPoint(r, StartPoints[i]);
        Need(ValidFloor(StartPoints[i].Floor), "Map start point floor");
        // A hero starts (and comes back) here: the point must lie on the map.
        Need(StartPoints[i].X >= 0 && StartPoints[i].X < static_cast<int64_t>(MapWidth) * CellSize &&
                 StartPoints[i].Y >= 0 && StartPoints[i].Y < static_cast<int64_t>(MapHeight) * CellSize,
             "Map start point outside the map");
        // A facing is an octant; one outside 0..7 is brought into it.
        StartPoints[i].Facing = std::clamp(StartPoints[i].Facing, 0, 7);
    }
    StartPointCount = count;
}

void ReadEmitters(BinReader &r) {
    SetErrSite(2509);
    const uint32_t count = ReadCount(r, EmitterTableSize, EmitterFileSize, "Map emitter count");
    static const int16_t burnLength[4] = {50, 75, 100, 50}; // a world past 3 burns as world 0
    for (uint32_t i = 0; i < count; ++i) {
        TEmitter &e = Emitters[i];
        e = TEmitter{};
        ReadEmitter(r, e);
        // The floor must pass before the next lines, which use it to index the light counts and to
        // look up the ground height.
        Need(ValidFloor(e.Floor), "Map emitter floor");
        // The light index names one of the floor's static lights, or none.
        if (e.LinkId < -1 || e.LinkId >= FloorStaticLightCounts[e.Floor])
            e.LinkId = -1;
        // The height is not stored in the record; it is worked out from the ground under the
        // emitter while loading.
        e.Height = static_cast<int16_t>(GetFloorHeight(e.Floor, e.X, e.Y));
        e.BurnLength = WorldNumber <= 3 ? burnLength[WorldNumber] : burnLength[0];
        e.X2 = e.X3 = e.X;
        e.Y2 = e.Y3 = e.Y;
        e.BlamedPlayer = 65535;
        e.BlameTime = 0;
    }
    // InitEmitters takes no arguments and works from the globals, so the table and its count are
    // completed before the call.
    EmitterCount = count;
    InitEmitters();
}

void ReadSwitches(BinReader &r) {
    SetErrSite(2510);
    const uint32_t count = ReadCount(r, SwitchCapacity, SwitchFileSize, "Map switch count");
    for (uint32_t i = 0; i < count; ++i) {
        TSwitch &s = Switches[i];
        s = TSwitch{};
        SwitchCount = i + 1;
        int16_t n = 0;
        ReadSwitch(r, s, n);
        Need(r.Ok(), "Map switch");
        Need(ValidFloor(s.Floor), "Map switch floor");
        // The stored count is signed; zero and negative values both mean a switch without targets,
        // and no target bytes follow it.
        if (n > 0) {
            Need(static_cast<uint64_t>(n) * SwitchTargetFileSize <= r.Remaining(), "Map switch targets");
            s.Targets.resize(static_cast<size_t>(n));
            for (TSwitchTarget &t : s.Targets)
                ReadSwitchTarget(r, t);
        }
    }
    SwitchCount = count;
}

void ReadMapItems(BinReader &r) {
    SetErrSite(2511);
    const uint32_t count = ReadCount(r, MapItemCapacity, MapItemFileSize, "Map item count");
    for (uint32_t i = 0; i < count; ++i) {
        TMapItem &item = MapItems[i];
        item = TMapItem{};
        MapItemCount = i + 1;
        int16_t spots = 0, links = 0;
        ReadMapItem(r, item, spots, links);
        Need(r.Ok(), "Map item");
        Need(ValidFloor(item.Floor), "Map item floor");
        // Negative counts weigh nothing and later give empty lists. Three spots and two door links
        // need 3 * 8 + 2 * 8 = 40 bytes, and this is checked before either list is sized.
        const uint64_t need = static_cast<uint64_t>(std::max<int16_t>(spots, 0)) * ItemSpotFileSize +
                              static_cast<uint64_t>(std::max<int16_t>(links, 0)) * DoorLinkFileSize;
        Need(need <= r.Remaining(), "Map item lists");
        if (spots > 0) {
            item.ContainerLinks.resize(static_cast<size_t>(spots));
            for (TItemSpot &s : item.ContainerLinks)
                ReadItemSpot(r, s);
        }
        if (links > 0) {
            item.DoorLinks.resize(static_cast<size_t>(links));
            for (TDoorLink &d : item.DoorLinks)
                ReadDoorLink(r, d);
        }
    }
    MapItemCount = count;
}

void ReadBlockedGrids(BinReader &r) {
    SetErrSite(2512);
    // The two grids alternate floor by floor and differ in size: blocked values sit on vertices,
    // flags on cells.
    for (uint32_t f = 0; f < MapLayerCount; ++f) {
        ReadFloorGrids(r, FloorBlocked, VertexCount(), f);
        ReadFloorGrids(r, FloorCellFlags, CellCount(), f);
        // The flag grid runs row by row, so on a map 4 cells wide the cell x = 1, y = 2 is entry 2
        // * 4 + 1 = 9. Any nonzero flag becomes 1 in the cell.
        for (uint32_t y = 0; y < MapHeight; ++y)
            for (uint32_t x = 0; x < MapWidth; ++x)
                MapCellAt(static_cast<int32_t>(f), static_cast<int32_t>(x), static_cast<int32_t>(y))
                    ->FlipDiagonal = FloorCellFlags[f][static_cast<size_t>(y) * MapWidth + x] != 0 ? 1 : 0;
    }
}

// Serves tables of fixed-size records that have a Floor field and no lists behind them. The count
// is returned rather than stored, so the caller's global changes only after each record has
// passed.
template <typename T, typename ReadFn>
uint32_t ReadSmallTable(BinReader &r, T *table, uint32_t capacity, size_t size, const char *what,
                        ReadFn read) {
    const uint32_t count = ReadCount(r, capacity, size, what);
    for (uint32_t i = 0; i < count; ++i) {
        read(r, table[i]);
        Need(ValidFloor(table[i].Floor), what);
    }
    return count;
}

// Reads a low-byte-first word from the chunk buffer. ok is overwritten on each call and so speaks
// for the latest read alone; a failed read gives 0 and leaves the cursor in place.
uint16_t BlobU16(bool &ok) {
    uint8_t b[2] = {0, 0};
    ok = ReadBlob(b, 2);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

// Precomputed AI data: sub-chunks until a read no longer fits.
void ReadAiData(BinReader &r) {
    SetErrSite(2513);
    const uint32_t size = r.U32();
    Need(r.Ok() && size <= r.Remaining(), "Map AI data size");
    // The outer reader moves past the whole payload here. Whatever happens inside the sub-chunks,
    // the next map chunk is read from the right byte.
    const uint8_t *p = r.Take(size);
    MapChunkBuffer.assign(p, p + size);
    MapChunkPos = 0;
    // Ends normally when fewer than 4 bytes are left for another sub-chunk id.
    for (;;) {
        uint8_t raw[4];
        if (!ReadBlob(raw, 4))
            break;
        BinReader sub(raw, 4);
        const uint32_t id = sub.U32();
        if (id == AiSubWalkPoints) {
            // If the count itself is cut off, these zeros remain and the sub-chunk holds no walk
            // points.
            uint8_t cb[4] = {0, 0, 0, 0};
            ReadBlob(cb, 4);
            const uint32_t count = BinReader(cb, 4).U32();
            Need(count <= static_cast<uint32_t>(WalkPointTableSize), "Map walk point count");
            FreeWalkData();
            WalkPointCount = count;
            // All the records come first and all the link lists after them, so each count has to
            // be remembered until the second pass.
            std::vector<int16_t> linkCounts(count, 0);
            for (uint32_t i = 0; i < count; ++i) {
                uint8_t rec[WalkPointFileSize] = {};
                ReadBlob(rec, WalkPointFileSize); // a short read leaves the record zero
                BinReader rr(rec, sizeof rec);
                WalkPoints[i] = TWalkPoint{};
                ReadWalkPoint(rr, WalkPoints[i], linkCounts[i]);
            }
            for (uint32_t i = 0; i < count; ++i) {
                const int16_t n = linkCounts[i];
                TWalkPoint &wp = WalkPoints[i];
                if (n <= 0) {
                    wp.OpenLinkCount = 0;
                    continue;
                }
                // The lists are made only when the buffer holds the point's links: a count is not
                // trusted with memory before the bytes behind it are seen. Costs cut off read as 0.
                const uint32_t bytes = static_cast<uint32_t>(n) * 2;
                if (MapChunkPos > MapChunkBuffer.size() || bytes > MapChunkBuffer.size() - MapChunkPos) {
                    wp.OpenLinkCount = 0;
                    continue;
                }
                // The three lists are kept at the same length because the id check later compacts
                // them with one index. In the file a point with 3 links has 6 bytes of ids
                // followed by 6 bytes of costs; the marks are not stored and start at 0.
                wp.Links.assign(static_cast<size_t>(n), 0);
                wp.LinkCosts.assign(static_cast<size_t>(n), 0);
                wp.LinkMarks.assign(static_cast<size_t>(n), 0);
                std::vector<uint8_t> raw16(bytes);
                ReadBlob(raw16.data(), bytes);
                for (int16_t k = 0; k < n; ++k)
                    wp.Links[k] = static_cast<uint16_t>(raw16[2 * k] | (raw16[2 * k + 1] << 8));
                if (ReadBlob(raw16.data(), bytes))
                    for (int16_t k = 0; k < n; ++k)
                        wp.LinkCosts[k] = static_cast<uint16_t>(raw16[2 * k] | (raw16[2 * k + 1] << 8));
            }
        } else if (id == AiSubNearestContainers) {
            bool ok = true;
            // One length serves all the lists. With c = 4, a list that is present takes its 2-byte
            // flag and 4 * 8 = 32 bytes, while an absent one takes only the flag.
            const uint16_t c = BlobU16(ok);
            // The data carries no cell numbers, so this order of floor, row and column is part of
            // the format and must match the writer's.
            for (uint32_t f = 0; f < MapLayerCount; ++f)
                for (uint32_t y = 0; y < MapHeight; ++y)
                    for (uint32_t x = 0; x < MapWidth; ++x) {
                        TMapCell *cell = MapCellAt(static_cast<int32_t>(f), static_cast<int32_t>(x),
                                                   static_cast<int32_t>(y));
                        for (auto &list : cell->NearestContainers) {
                            const uint16_t present = BlobU16(ok);
                            list.clear();
                            if (!ok || present == 0)
                                continue;
                            const uint32_t bytes = static_cast<uint32_t>(c) * NearestContainerFileSize;
                            if (bytes > MapChunkBuffer.size() - MapChunkPos) {
                                // Moving the cursor to the end makes the flag reads that follow
                                // fail, so the remaining lists come out empty instead of being
                                // read from the wrong place.
                                MapChunkPos = static_cast<uint32_t>(MapChunkBuffer.size());
                                continue;
                            }
                            BinReader lr(MapChunkBuffer.data() + MapChunkPos, bytes);
                            list.resize(c);
                            for (TNearestContainer &nc : list)
                                ReadNearestContainer(lr, nc);
                            // The records were decoded straight from the buffer by a separate
                            // reader, so the shared cursor has to be moved by hand.
                            MapChunkPos += bytes;
                        }
                    }
            // The containers themselves are created by map preparation.
            ContainerCount = 0;
        } else {
            // A sub-chunk has no length of its own, so an unknown one cannot be skipped. The error
            // is reported, what was read stays, and the map still loads.
            ReportError("Wrong constant chunk on LoadMap");
            break;
        }
    }
    MapChunkBuffer.clear();
    MapChunkPos = 0;
}

void ReadVisibleWalkPoints(BinReader &r) {
    SetErrSite(2514);
    const uint32_t size = r.U32();
    Need(r.Ok() && size <= r.Remaining(), "Map visible walk point size");
    const uint8_t *p = r.Take(size);
    MapChunkBuffer.assign(p, p + size);
    MapChunkPos = 0;
    // Tells CheckCachedWalkPointIds that the cells hold lists to go through.
    MapHasCellLists = 1;
    for (uint32_t f = 0; f < MapLayerCount; ++f)
        for (uint32_t y = 0; y < MapHeight; ++y)
            for (uint32_t x = 0; x < MapWidth; ++x) {
                TMapCell *cell =
                    MapCellAt(static_cast<int32_t>(f), static_cast<int32_t>(x), static_cast<int32_t>(y));
                bool ok = true;
                // A cell's list is a 16-bit count and then that many 16-bit ids, with cells in the
                // order floor, row, column. Once the count can no longer be read, the remaining
                // cells get empty lists.
                const uint16_t n = BlobU16(ok);
                cell->VisibleWalkPoints.clear();
                if (!ok || n == 0)
                    continue;
                if (static_cast<size_t>(n) * 2 > MapChunkBuffer.size() - MapChunkPos)
                    continue; // a count the buffer no longer holds: an empty list
                std::vector<uint8_t> raw(static_cast<size_t>(n) * 2);
                ReadBlob(raw.data(), static_cast<uint32_t>(raw.size()));
                cell->VisibleWalkPoints.resize(n);
                for (uint16_t k = 0; k < n; ++k)
                    cell->VisibleWalkPoints[k] = static_cast<uint16_t>(raw[2 * k] | (raw[2 * k + 1] << 8));
            }
    MapChunkBuffer.clear();
    MapChunkPos = 0;
}

// Walk-point ids cached by the editor are used as table indexes later: drop those that name no
// loaded walk point.
void CheckCachedWalkPointIds() {
    SetErrSite(2515);
    bool dropped = false;
    // This runs after the chunk loop, since the chunks that supply walk points and visible lists
    // may come in either order and ids can only be judged against the final count.
    const uint32_t count = WalkPointsInMap();
    for (uint32_t i = 0; i < count; ++i) {
        TWalkPoint &wp = WalkPoints[i];
        // The first OpenLinkCount links are the open ones. The stored number is forced into 0 to
        // the list's length before it is used as that boundary.
        const int16_t open = std::clamp<int16_t>(wp.OpenLinkCount, 0, wp.LinkCount());
        size_t kept = 0;
        int16_t keptOpen = 0;
        for (size_t k = 0; k < wp.Links.size(); ++k) {
            if (wp.Links[k] >= count) {
                dropped = true;
                continue;
            }
            // Dropping an open link must also move the boundary. With 100 walk points, links 4,
            // 900, 7, 2 and two open, 900 goes: the links become 4, 7, 2 and one is open.
            if (static_cast<int16_t>(k) < open)
                ++keptOpen;
            // Closes the gaps in place. kept is at most k, so an entry is not overwritten before
            // it has been read, and the links keep their order.
            wp.Links[kept] = wp.Links[k];
            wp.LinkCosts[kept] = wp.LinkCosts[k];
            wp.LinkMarks[kept] = wp.LinkMarks[k];
            ++kept;
        }
        wp.Links.resize(kept);
        wp.LinkCosts.resize(kept);
        wp.LinkMarks.resize(kept);
        wp.OpenLinkCount = keptOpen;
    }
    if (MapHasCellLists)
        for (uint32_t f = 0; f < MapLayerCount; ++f)
            for (uint32_t x = 0; x < MapWidth; ++x)
                for (uint32_t y = 0; y < MapHeight; ++y) {
                    std::vector<uint16_t> &ids =
                        MapCellAt(static_cast<int32_t>(f), static_cast<int32_t>(x), static_cast<int32_t>(y))
                            ->VisibleWalkPoints;
                    const size_t before = ids.size();
                    std::erase_if(ids, [count](uint16_t id) { return id >= count; });
                    dropped = dropped || ids.size() != before;
                }
    // One report stands for the whole map, however many ids were dropped.
    if (dropped)
        ReportError("Map walk point id out of range");
}

// The chunk loop. False when an unknown chunk id ended it (the map is kept as read so far).
bool ReadChunks(BinReader &r) {
    // Chunks are accepted in whatever order they come, and the loop knows no length for them: each
    // reader must consume exactly its own bytes, or the next id is read from the wrong place.
    SetErrSite(2516);
    while (!r.AtEnd()) {
        const uint32_t id = r.U32();
        Need(r.Ok(), "Map chunk id");
        switch (id) {
        case ChunkWaterAreas:
            ReadWaterAreas(r);
            break;
        case ChunkBeastSpawners:
            ReadBeastSpawners(r);
            break;
        case ChunkHeights:
            // Set here and looked at after loading, where it decides whether object heights are
            // worked out.
            MapHasHeights = 1;
            // Heights and shades alternate floor by floor; they are not two separate blocks.
            for (uint32_t f = 0; f < MapLayerCount; ++f) {
                ReadFloorGrids(r, FloorHeights, VertexCount(), f);
                ReadFloorGrids(r, FloorShades, VertexCount(), f);
            }
            break;
        case ChunkAlphas:
            for (uint32_t f = 0; f < MapLayerCount; ++f)
                ReadFloorGrids(r, FloorAlphas, VertexCount(), f);
            break;
        case ChunkRivers:
            ReadRivers(r);
            break;
        case ChunkWalkPolygons:
            ReadWalkPolygons(r);
            break;
        case ChunkLightGrid:
            ReadLightGrids(r);
            break;
        case ChunkStartPoints:
            ReadStartPoints(r);
            break;
        case ChunkEmitters:
            ReadEmitters(r);
            break;
        case ChunkSwitches:
            ReadSwitches(r);
            break;
        case ChunkMapItems:
            ReadMapItems(r);
            break;
        case ChunkForestGates:
            ForestGateCount = ReadCount(r, ForestGateCapacity, ForestGateFileSize, "Map forest gate count");
            for (uint32_t i = 0; i < ForestGateCount; ++i)
                ReadForestGate(r, ForestGates[i]);
            break;
        case ChunkBlocked:
            ReadBlockedGrids(r);
            break;
        case ChunkBeastPoints:
            BeastPointCount = ReadSmallTable(r, BeastPoints, BeastPointCapacity, BeastPointFileSize,
                                             "Map beast point", ReadBeastPoint);
            break;
        case ChunkManaQuota:
            ManaPickupQuota = r.U32();
            break;
        case ChunkShieldQuota:
            ShieldPickupQuota = r.U32();
            break;
        case ChunkSwordQuota:
            SwordPickupQuota = r.U32();
            break;
        case ChunkPickupSpawns:
            PickupSpawnCount = ReadSmallTable(r, PickupSpawns, PickupSpawnCapacity, PickupSpawnFileSize,
                                              "Map pickup spawn", ReadPickupSpawn);
            break;
        case ChunkAiData:
            ReadAiData(r);
            break;
        case ChunkVisibleWalkPoints:
            ReadVisibleWalkPoints(r);
            break;
        // A marker is an id with no data behind it, so reading goes straight on to the next id.
        case ChunkMarkerA:
        case ChunkMarkerB:
            break;
        default:
            ReportError("Loaded Map Is Corupted! End Of File Not Riched!");
            // Without a length the unknown chunk cannot be stepped over. This is not a refusal:
            // the caller prints a note and keeps the map.
            return false;
        }
        // Catches the readers that do not check for themselves, such as a quota word cut off by
        // the end of the file.
        Need(r.Ok(), "Map chunk runs past the end");
    }
    return true;
}

// Runs after the chunk loop, so these numbers replace quotas read from the map's chunks. World 0
// is tested first, and the three named maps get the larger set only outside it.
void SetPickupQuotas() {
    uint32_t q[5] = {3, 3, 3, 2, 2};
    if (WorldNumber == 0) {
        const uint32_t w0[5] = {2, 2, 2, 1, 1};
        std::copy(w0, w0 + 5, q);
    } else if (CurrentMapFile == "map03_05.mpk" || CurrentMapFile == "map04_04.mpk" ||
               CurrentMapFile == "map04_05.mpk") {
        const uint32_t big[5] = {4, 4, 4, 2, 2};
        std::copy(big, big + 5, q);
    }
    // The order of the five numbers is mana, shield, sword, boots, vision; the tables above must
    // keep it.
    ManaPickupQuota = q[0];
    ShieldPickupQuota = q[1];
    SwordPickupQuota = q[2];
    BootsPickupQuota = q[3];
    VisionPickupQuota = q[4];
}

// Called before the new file is even looked for, so a load that fails leaves no old map behind.
// LoadFromData relies on this having run.
void ResetForLoad() {
    MapLoadFailure.clear();
    MapHasCellLists = 0;
    FpsSum = 0;
    FpsSamples = 0;
    FrameSizeAvg = 0;
    FrameSizeSum = 0;
    FrameSizeCount = 0;
    GameTime = 0;
    ResetNetStats();
    FreeMap();
    FreeSetTextures(SetBeasts);
    FreeSetTextures(SetEffects);
}

// Steps 4 to 14 on the map's bytes. False when the map was refused.
bool LoadFromData(const std::vector<uint8_t> &data, bool loadGraphics, bool menuScene) {
    BinReader r(data);
    try {
        // A world past 3 loads as a map without world graphics or textures.
        WorldNumber = r.U32();
        Need(r.Ok(), "Map world number");
        // Sound and network get a turn between the long steps, so that neither waits for the whole
        // load.
        SoundFrame(0);
        ServiceNetworkDuringWork();
        if (loadGraphics)
            LoadWorldGraphics(WorldNumber);

        const uint32_t names = r.U32();
        Need(r.Ok() && names <= MapMaxNames, "Map name count");
        // The names are not used. Each is a length byte and that many characters, so a byte of 5
        // skips 5 more.
        for (uint32_t i = 0; i < names; ++i)
            r.Skip(r.U8());
        MapLayerCount = r.U32();
        MapWidth = r.U32();
        MapHeight = r.U32();
        Need(r.Ok(), "Map header");
        // The sizes are bounded before anything is allocated from them, and the vertex, cell and
        // byte totals computed later rest on these limits.
        Need(MapLayerCount >= 1 && MapLayerCount <= static_cast<uint32_t>(MaxMapLayers), "Map floor count");
        Need(MapWidth >= 1 && MapWidth <= static_cast<uint32_t>(MaxMapSize) && MapHeight >= 1 &&
                 MapHeight <= static_cast<uint32_t>(MaxMapSize),
             "Map size");
        // The highest cell indexes, set before the floors are read because the world 3 corner rule
        // uses them.
        MapMaxX = static_cast<int32_t>(MapWidth) - 1;
        MapMaxY = static_cast<int32_t>(MapHeight) - 1;
        // Cells first, then default grids, then floors and chunks: frames are put into the cells,
        // and chunks overwrite the defaults.
        Need(AllocMapCells(), "Map size");
        SetDefaultGrids();
        ReadFloors(r, loadGraphics);

        SoundFrame(0);
        ServiceNetworkDuringWork();
        if (!ReadChunks(r))
            // The level goes on with what was read, as the format wants; the terminal says why it
            // may lack things.
            std::fprintf(stderr, "The map \"%s\" holds an unknown chunk: what follows it was not read.\n",
                         CurrentMapFile.c_str());
        CheckCachedWalkPointIds();
    } catch (const MapRefused &refused) {
        SetErrSite(2517);
        ReportError(refused.Reason);
        NoteFailure(std::string("it is damaged (") + refused.Reason + ")");
        // The tables may be half filled at this point, so the map is freed as a whole. The chunk
        // buffer is cleared too, because a refusal inside the AI data leaves it full with the
        // cursor part way.
        FreeMap();
        MapChunkBuffer.clear();
        MapChunkPos = 0;
        SelectFloor(0);
        return false;
    }

    SetPickupQuotas();
    ClearWaterRipples();
    if (MapHasHeights)
        InitObjectHeights();
    SelectFloor(0);
    // Preparation waits until reading is over because it builds what the file does not hold, such
    // as the light index lists and the containers.
    PrepareMap(menuScene);

    // The world number indexes both name tables, so it must be 0 to 3; world 2 loads "Beasts 03"
    // and "Effects_03". Other worlds go without these textures.
    if (loadGraphics && WorldNumber <= 3) {
        static const char *const beasts[4] = {"Beasts 01", "Beasts 02", "Beasts 03", "Beasts 04"};
        static const char *const effects[4] = {"Effects_01", "Effects_02", "Effects_03", "Effects_04"};
        TextureList.LoadTextures(beasts[WorldNumber], LevelTextureFilter, 1.0f, 1.0f, 1);
        TextureList.LoadTextures(effects[WorldNumber], LevelTextureFilter, 1.0f, 1.0f, 1);
    }
    if (!menuScene)
        TextureList.LoadTextures("Options_Game", LevelTextureFilter, 1.0f, 1.0f, PakGraphics);

    // The other worlds make the call too, with zeros, so that settings from an earlier world 3 map
    // do not carry over. Lightning below follows the same pattern for world 2.
    if (WorldNumber == 3)
        InitEarthquake(6, 10, 800, 1000, 3000, 9000);
    else
        InitEarthquake(0, 0, 0, 0, 0, 0);
    if (WorldNumber == 2)
        InitLightning(2000, 4000);
    else
        InitLightning(0, 0);
    if (WorldNumber == 2)
        InitFogLayerWorld2(FogLayerWorld2);
    else if (WorldNumber == 3)
        InitFogLayerWorld3(FogLayerWorld3, 0, 0);
    return true;
}

} // namespace

// Loads a map already in memory. FileName is not opened; it supplies the name for messages and for
// the quotas that depend on the map.
bool LoadMapFromBytes(const std::string &FileName, const std::vector<uint8_t> &Data, bool LoadGraphics,
                      bool MenuScene) {
    SetErrSite(2518);
    ResetForLoad();
    CurrentMapFile = LowerFileName(FileName);
    return LoadFromData(Data, LoadGraphics, MenuScene);
}

// The third parameter has no name and no effect. False means either that the file was not found or
// that its contents were refused, and MapLoadFailure tells which.
bool LoadMap(const std::string &FileName, bool LoadGraphics, bool, bool MenuScene) {
    SetErrSite(2500);
    ResetForLoad();
    CurrentMapFile = LowerFileName(FileName);

    // The paks first (by the bare file name), else the file itself.
    std::vector<uint8_t> data;
    uint32_t offset = 0, size = 0;
    bool found = false;
    // Once the paks list the map, the file on disk is no longer tried: a short read from the pak
    // counts as not found. Paks are searched by the lowercased bare name, the disk by the path as
    // given.
    if (UsePaks && SeekMapInPaks(CurrentMapFile, offset, size) && PakStream != nullptr) {
        data.resize(size);
        found = PakStream->Read(data.data(), size) == size;
    } else {
        found = ReadWholeFile(NativePath(FileName), data);
    }
    if (!found) {
        ReportError("Map file not found: " + CurrentMapFile);
        NoteFailure("the file was not found");
        return false;
    }
    return LoadFromData(data, LoadGraphics, MenuScene);
}

/*
 * Builds maps of block and walk quads in the game's global map state, and computes the walk point
 * chunks that are added to finished map files. A WalkMap frees the current map when it is created
 * and again when it is destroyed, so only one can be in use at a time. Frame makes a shape record,
 * and Place enters it and its quads into the cells. Separately, AddWalkPointLists loads each map
 * of two paks and appends what WalkPointListChunks derives from the loaded state.
 */
#include "tools/lib/walk_map.h"

#include <algorithm>
#include <stdexcept>

#include "core/game_state.h"
#include "creatures/walk_cell_lists.h"
#include "creatures/walk_data.h"
#include "creatures/walk_paths.h"
#include "data/map_data.h"
#include "data/map_loader.h"
#include "data/paks.h"
#include "platform/gl.h"
#include "tools/lib/demo_paks.h"
#include "tools/lib/map_writer.h"

// The corners run around the rectangle, so neighbours in P share an edge.
TQuad32 RectQuad(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    TQuad32 q;
    q.P[0] = {left, top};
    q.P[1] = {right, top};
    q.P[2] = {right, bottom};
    q.P[3] = {left, bottom};
    return q;
}

namespace {

std::unique_ptr<TShapeQuad[]> ShapesOf(const std::vector<TQuad32> &quads) {
    if (quads.empty())
        return nullptr;
    auto shapes = std::make_unique<TShapeQuad[]>(quads.size());
    for (size_t i = 0; i < quads.size(); ++i)
        for (int k = 0; k < 4; ++k)
            shapes[i].P[k] = {quads[i].P[k].X, quads[i].P[k].Y};
    return shapes;
}

// One shape quad placed as map preparation places it: mirrored on rock maps, scaled unless it is a
// walk quad, then entered in every cell of its box (clamped to the map).
void EnterQuad(int32_t floor, const TShapeQuad &shape, int16_t x, int16_t y, int16_t scale, bool mirrored,
               bool walk) {
    ForgetVisibleWalkPoints();
    TQuad32 q;
    for (int k = 0; k < 4; ++k) {
        // The order is mirror, scale, then move, all in 64 bits so that the product cannot
        // overflow. A scale of 256 is full size: x = 100 mirrored at scale 128 and placed at 1000
        // ends at 950.
        int64_t cx = shape.P[k].X, cy = shape.P[k].Y;
        if (WorldNumber == 3 && mirrored)
            cx = -cx;
        if (!walk && scale != 256) {
            cx = cx * scale / 256;
            cy = cy * scale / 256;
        }
        q.P[k] = {static_cast<int32_t>(cx + x), static_cast<int32_t>(cy + y)};
    }
    int32_t minX = q.P[0].X, maxX = minX, minY = q.P[0].Y, maxY = minY;
    for (const TMapPoint32 &p : q.P) {
        minX = std::min(minX, p.X);
        maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y);
        maxY = std::max(maxY, p.Y);
    }
    // Clamping puts a quad that lies off the map into the edge cells instead of dropping it. Cells
    // are chosen by the bounding box, so a slanted quad also enters cells it does not touch.
    const int32_t cx0 = std::clamp(minX / CellSize, 0, MapMaxX),
                  cx1 = std::clamp(maxX / CellSize, 0, MapMaxX);
    const int32_t cy0 = std::clamp(minY / CellSize, 0, MapMaxY),
                  cy1 = std::clamp(maxY / CellSize, 0, MapMaxY);
    for (int32_t cx = cx0; cx <= cx1; ++cx)
        for (int32_t cy = cy0; cy <= cy1; ++cy)
            if (TMapCell *cell = MapCellAt(floor, cx, cy))
                (walk ? cell->WalkQuads : cell->BlockQuads).push_back(q);
}

} // namespace

WalkMap::WalkMap(uint32_t floors, uint32_t width, uint32_t height, uint32_t world) {
    FreeMap();
    // AllocMapCells takes no arguments, so the sizes have to be in the globals before it is
    // called.
    WorldNumber = world;
    MapLayerCount = floors;
    MapWidth = width;
    MapHeight = height;
    MapMaxX = static_cast<int32_t>(width) - 1;
    MapMaxY = static_cast<int32_t>(height) - 1;
    if (!AllocMapCells())
        throw std::runtime_error("map size refused");
}

WalkMap::~WalkMap() {
    FreeMap();
}

const TFrameRec &WalkMap::Frame(const std::vector<TQuad32> &blockQuads,
                                const std::vector<TQuad32> &walkQuads) {
    auto f = std::make_unique<TFrameRec>();
    f->ShapeQuads2 = ShapesOf(blockQuads);
    f->ShapeCount2 = static_cast<uint16_t>(blockQuads.size());
    f->ShapeQuads1 = ShapesOf(walkQuads);
    f->ShapeCount1 = static_cast<uint16_t>(walkQuads.size());
    // Records are held by pointer, so the returned reference stays good when frames_ grows.
    frames_.push_back(std::move(f));
    return *frames_.back();
}

void WalkMap::Place(int32_t floor, const TFrameRec &frame, int16_t x, int16_t y, int16_t scale,
                    bool mirrored) {
    TMapCell *cell =
        MapCellAt(floor, std::clamp(x / CellSize, 0, MapMaxX), std::clamp(y / CellSize, 0, MapMaxY));
    if (cell == nullptr)
        throw std::out_of_range("no such cell");
    TPlacedFrame pf;
    // The cell keeps the address, not a copy, so the frame must outlive its placement. The record
    // goes into one cell only, that of its position clamped to the map; its quads may reach many.
    pf.FrameRec = &frame;
    pf.X = x;
    pf.Y = y;
    pf.Scale = scale;
    pf.Mirrored = mirrored ? 1 : 0;
    cell->Frames.push_back(pf);
    for (int i = 0; i < frame.ShapeCount2; ++i)
        EnterQuad(floor, frame.ShapeQuads2[i], x, y, scale, mirrored, false);
    for (int i = 0; i < frame.ShapeCount1; ++i)
        EnterQuad(floor, frame.ShapeQuads1[i], x, y, scale, mirrored, true);
}

void WalkMap::BlockRect(int32_t floor, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // The quad is relative to its own corner and Place moves it to left, top. These two must fit
    // in 16 bits.
    Place(floor, Frame({RectQuad(0, 0, right - left, bottom - top)}), static_cast<int16_t>(left),
          static_cast<int16_t>(top));
}

void WalkMap::WalkEverywhere(int32_t floor) {
    for (int32_t cx = 0; cx <= MapMaxX; ++cx)
        for (int32_t cy = 0; cy <= MapMaxY; ++cy)
            if (TMapCell *cell = MapCellAt(floor, cx, cy))
                cell->WalkQuads.push_back(RectQuad(cx * CellSize, cy * CellSize, cx * CellSize + CellSize - 1,
                                                   cy * CellSize + CellSize - 1));
}

// Works on whichever map is loaded, so a successful load has to come first.
std::vector<uint8_t> WalkPointListChunks() {
    MapDef def;
    const uint32_t n = std::min<uint32_t>(WalkPointCount, WalkPointTableSize);
    std::vector<TWalkPoint> points(n);
    for (uint32_t i = 0; i < n; ++i) {
        points[i].X = WalkPoints[i].X;
        points[i].Y = WalkPoints[i].Y;
        points[i].Floor = WalkPoints[i].Floor;
    }
    def.AiData = BuildAiDataBlob(points);
    // Must run before the loop below, which copies the lists out of the cells. They are gathered
    // by floor, then row, then column, and that order is all that ties a list to its cell.
    BuildCellWalkPointLists();
    std::vector<std::vector<uint16_t>> lists;
    for (uint32_t f = 0; f < MapLayerCount; ++f)
        for (uint32_t y = 0; y < MapHeight; ++y)
            for (uint32_t x = 0; x < MapWidth; ++x)
                lists.push_back(
                    MapCellAt(static_cast<int32_t>(f), static_cast<int32_t>(x), static_cast<int32_t>(y))
                        ->VisibleWalkPoints);
    def.VisibleWalkPoints = BuildVisibleWalkPointsBlob(lists);
    BinWriter w;
    WriteMapChunk(w, def, ChunkAiData);
    WriteMapChunk(w, def, ChunkVisibleWalkPoints);
    return w.Take();
}

bool AddWalkPointLists(const std::string &dataDir, DemoPakContents &paks) {
    // The loads run on the game's own state: the data folder, the paks and a GL table that draws
    // nothing, all put back afterwards.
    const std::string dataPath = DataPath, pakPath = PakPath;
    const GlTable glSaved = gl;
    FillGlTableWithNoOps(gl);
    DataPath = dataDir + "/";
    PakPath = DataPath;
    OpenDataPaks();
    bool ok = true;
    for (std::vector<PakFile> *pak : {&paks.Pak01, &paks.Pak21})
        for (PakFile &file : *pak) {
            // The length test keeps a bare ".MPK" from counting as a map. Names beginning with
            // MENU are then passed over even when they end in .MPK.
            const bool map =
                file.Name == "TUTORIAL" ||
                (file.Name.size() > 4 && file.Name.compare(file.Name.size() - 4, 4, ".MPK") == 0);
            if (!map || file.Name.rfind("MENU", 0) == 0)
                continue;
            // A map that fails to load keeps its bytes unchanged and makes the final result false,
            // but the remaining maps are still handled.
            if (!LoadMapFromBytes(DataPath + file.Name, file.Bytes, true, false)) {
                ok = false;
                continue;
            }
            const std::vector<uint8_t> chunks = WalkPointListChunks();
            // Appends without looking for earlier chunks, so a second call on the same contents
            // would add them twice.
            file.Bytes.insert(file.Bytes.end(), chunks.begin(), chunks.end());
        }
    // The map and paks are released before the saved paths and GL table return, so a GL call made
    // during the release still does nothing.
    FreeMap();
    CloseDataPaks();
    DataPath = dataPath;
    PakPath = pakPath;
    gl = glSaved;
    return ok;
}

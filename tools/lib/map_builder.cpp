/*
 * Collects a map's floors, placed frames, lights and optional tables in one MapDef, which Bytes
 * hands to the map writer. The constructor fixes the grid size and the floor count, and the later
 * calls size their grids and cell lookups from them. PlaceFrame and AddLight return indices that
 * LinkLight takes, so the frame and the light come before their link. An optional table comes into
 * being with its first record, so one that nobody adds to stays absent instead of empty. RoomMap
 * runs the whole sequence to make a simple room.
 */
#include "tools/lib/map_builder.h"

#include <algorithm>

MapBuilder::MapBuilder(uint32_t world, uint32_t width, uint32_t height, uint32_t floors) {
    map_.World = world;
    map_.Width = width;
    map_.Height = height;
    map_.Floors.resize(floors);
    // One counter per cell in row order, the layout PlaceFrame indexes. The width is widened
    // before the multiplication so that the product is not cut to 32 bits.
    cellFrameCounts_.assign(floors, std::vector<uint32_t>(static_cast<size_t>(width) * height, 0));
}

// The frame goes into the floor's single list, while the returned index counts only the frames of
// its own cell: the first frame in a cell gets 0, the next 1. The counters know only the frames
// placed here, so one pushed into the floor through Def() makes later indices too low.
uint32_t MapBuilder::PlaceFrame(uint32_t floor, const std::string &setFile, const std::string &frameName,
                                int32_t x, int32_t y, int16_t height, int16_t scale, bool mirrored) {
    TPlacedFrameFile f;
    // A point off the map is filed under the nearest edge cell, but X and Y below keep the point
    // as given. The upper bound is the size less one, so the map needs at least one cell each way.
    f.CellX =
        static_cast<uint32_t>(std::clamp<int32_t>(x / CellSize, 0, static_cast<int32_t>(map_.Width) - 1));
    f.CellY =
        static_cast<uint32_t>(std::clamp<int32_t>(y / CellSize, 0, static_cast<int32_t>(map_.Height) - 1));
    f.SetName = setFile;
    f.FrameName = frameName;
    f.X = x;
    f.Y = y;
    f.Height = height;
    f.Scale = scale;
    f.Mirrored = mirrored ? 1 : 0;
    // at() throws for an unknown floor, and does so before the unchecked index on the next line is
    // reached.
    map_.Floors.at(floor).Frames.push_back(f);
    // Row order: on a map 10 cells wide, cell (3, 2) uses counter 2 * 10 + 3 = 23. The increment
    // comes after the read, so the old count is the new frame's index.
    return cellFrameCounts_[floor][static_cast<size_t>(f.CellY) * map_.Width + f.CellX]++;
}

uint32_t MapBuilder::AddLight(uint32_t floor, int32_t x, int32_t y, int32_t z, int32_t radius, uint8_t red,
                              uint8_t green, uint8_t blue, uint8_t intensity) {
    MapLightDef l;
    l.Light.BaseX = x;
    l.Light.BaseY = y;
    l.Light.BaseZ = z;
    l.Light.Radius = radius;
    l.Light.Red = red;
    l.Light.Green = green;
    l.Light.Blue = blue;
    // Both ends of each intensity range get the same value, which leaves the light no span to vary
    // in.
    l.Light.IntensityMin = l.Light.IntensityMax = l.Light.IntensityFrom = l.Light.IntensityTo = intensity;
    l.Light.Intensity = intensity;
    l.Light.IntensityScale = 1.0f;
    std::vector<MapLightDef> &lights = map_.Floors.at(floor).Lights;
    lights.push_back(l);
    return static_cast<uint32_t>(lights.size() - 1);
}

// Takes the index from AddLight and, for the frame, its cell with the index from PlaceFrame. An
// unknown floor or light throws; the cell and the frame index are stored as given, so the caller
// must pass a matching pair.
void MapBuilder::LinkLight(uint32_t floor, uint32_t light, uint32_t cellX, uint32_t cellY,
                           uint32_t frameIndex) {
    map_.Floors.at(floor).Lights.at(light).Links.push_back(TLightLink{cellX, cellY, frameIndex});
}

// Replaces whatever grids the map had, so values set by hand must be written after this call.
void MapBuilder::FlatGrids() {
    const size_t floors = map_.Floors.size();
    // Vertices are the cell corners, one more than the cells each way: a 10 x 10 map has 121
    // vertices and 100 cells. Blocked holds one array of each size.
    const size_t vertices = static_cast<size_t>(map_.Width + 1) * (map_.Height + 1);
    const size_t cells = static_cast<size_t>(map_.Width) * map_.Height;
    map_.Heights.emplace(floors, std::vector<uint16_t>(vertices, 0));
    map_.Shades.emplace(floors, std::vector<uint8_t>(vertices, 255));
    map_.Alphas.emplace(floors, std::vector<uint8_t>(vertices, 255));
    map_.LightGrid.emplace(floors, std::vector<TLightGridVertex>(vertices));
    map_.Blocked.emplace(floors,
                         MapBlockedDef{std::vector<uint8_t>(vertices, 0), std::vector<uint8_t>(cells, 0)});
}

void MapBuilder::AddStartPoint(int32_t x, int32_t y, int32_t floor, int32_t facing) {
    if (!map_.StartPoints)
        map_.StartPoints.emplace();
    map_.StartPoints->push_back(TStartPoint{x, y, floor, 0, facing});
}

void MapBuilder::AddWalkPolygon(int32_t floor, const std::vector<TMapPoint16> &points, uint16_t kind) {
    if (!map_.WalkPolygons)
        map_.WalkPolygons.emplace();
    TWalkPolygon p;
    p.Floor = floor;
    p.Kind = kind;
    p.Active = 1;
    p.Points = points;
    map_.WalkPolygons->push_back(p);
}

void MapBuilder::AddWaterRect(int32_t floor, int32_t left, int32_t top, int32_t right, int32_t bottom,
                              uint8_t depth, uint8_t red, uint8_t green, uint8_t blue) {
    if (!map_.WaterAreas)
        map_.WaterAreas.emplace();
    MapWaterDef area;
    area.Head.Floor = floor;
    area.Head.MinX = left;
    area.Head.MinY = top;
    area.Head.MaxX = right;
    area.Head.MaxY = bottom;
    area.Head.ColourR = red;
    area.Head.ColourG = green;
    area.Head.ColourB = blue;
    // Corners in order round the rectangle. Both triangles share the diagonal a to c and run the
    // same way round: for 0, 0, 50, 50 they are (0,0) (50,0) (50,50) and (0,0) (50,50) (0,50).
    const TWaterPoint a{left, top, depth}, b{right, top, depth}, c{right, bottom, depth},
        d{left, bottom, depth};
    area.Triangles.push_back(MapWaterTriangle{{a, b, c}});
    area.Triangles.push_back(MapWaterTriangle{{a, c, d}});
    map_.WaterAreas->push_back(area);
}

void MapBuilder::AddSwitch(const TSwitch &s) {
    if (!map_.Switches)
        map_.Switches.emplace();
    map_.Switches->push_back(s);
}

void MapBuilder::AddMapItem(const TMapItem &item) {
    if (!map_.MapItems)
        map_.MapItems.emplace();
    map_.MapItems->push_back(item);
}

void MapBuilder::AddEmitter(uint16_t floor, int16_t x, int16_t y, uint16_t kind, int16_t light) {
    if (!map_.Emitters)
        map_.Emitters.emplace();
    TEmitter e;
    e.Floor = floor;
    e.X = x;
    e.Y = y;
    e.Kind = kind;
    e.LinkId = light;
    // State, period and delay are the same for every emitter added here; a caller wanting others
    // must change the record through Def().
    e.State = 1;
    e.Period = 300;
    e.Delay = 100;
    map_.Emitters->push_back(e);
}

void MapBuilder::AddBeastSpawner(int32_t x, int32_t y, uint8_t floor, uint8_t kind, int32_t minSeconds,
                                 int32_t maxSeconds, int32_t limit) {
    if (!map_.BeastSpawners)
        map_.BeastSpawners.emplace();
    TBeastSpawner s;
    s.X = x;
    s.Y = y;
    s.Floor = floor;
    s.Kind = kind;
    // All eight direction bits are set.
    s.DirMask = 0xFF;
    s.MinDelay = minSeconds;
    s.MaxDelay = maxSeconds;
    s.Limit = limit;
    map_.BeastSpawners->push_back(s);
}

void MapBuilder::AddBeastPoint(int16_t floor, int16_t x, int16_t y) {
    if (!map_.BeastPoints)
        map_.BeastPoints.emplace();
    map_.BeastPoints->push_back(TBeastPoint{floor, x, y});
}

void MapBuilder::AddPickupSpawn(uint16_t floor, uint16_t x, uint16_t y) {
    if (!map_.PickupSpawns)
        map_.PickupSpawns.emplace();
    map_.PickupSpawns->push_back(TPickupSpawn{floor, x, y});
}

void MapBuilder::AddForestGate(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    if (!map_.ForestGates)
        map_.ForestGates.emplace();
    map_.ForestGates->push_back(TForestGate{x1, y1, x2, y2, 0});
}

// Adds no light, so the emitter's light 0 exists only if the caller has put one on floor 0. A
// second call appends another record to the tables filled through the Add methods, but replaces
// the grids, the river and the two blobs.
void MapBuilder::AddOneOfEachTable() {
    FlatGrids();
    AddWaterRect(0, 0, 0, 50, 50, 20);
    AddBeastSpawner(1, 2, 0, 1, 1, 2, 3);
    AddWalkPolygon(0, {{0, 0}, {10, 0}, {0, 10}});
    AddStartPoint(1, 1, 0);
    AddEmitter(0, 1, 1, 60, 0);
    TSwitch s;
    s.Targets.resize(2);
    AddSwitch(s);
    TMapItem item;
    item.ContainerLinks.resize(1);
    item.DoorLinks.resize(1);
    AddMapItem(item);
    AddForestGate(1, 1, 2, 2);
    AddBeastPoint(0, 1, 1);
    AddPickupSpawn(0, 1, 1);
    TRiver river;
    river.Points.resize(2);
    // Points per row times rows must match the number of points: 1 * 2 = 2.
    river.PointsPerRow = 1;
    river.NumRows = 2;
    map_.Rivers.emplace(1, river);
    std::vector<TWalkPoint> points(2);
    // Links and LinkCosts run in parallel, one cost per link. Point 0 leads to point 1 at cost 7,
    // and point 1 has no link back.
    points[0].Links = {1};
    points[0].LinkCosts = {7};
    map_.AiData = BuildAiDataBlob(points);
    // One list for each cell of each floor: two floors of 4 x 4 cells take 32 lists, each naming
    // point 1.
    const size_t cells = map_.Floors.size() * map_.Width * map_.Height;
    map_.VisibleWalkPoints = BuildVisibleWalkPointsBlob(std::vector<std::vector<uint16_t>>(cells, {1}));
}

MapBuilder RoomMap(uint32_t world, int32_t size, uint32_t floors, const std::string &ground,
                   const std::string &wall) {
    MapBuilder b(world, static_cast<uint32_t>(size), static_cast<uint32_t>(size), floors);
    for (uint32_t f = 0; f < floors; ++f) {
        // Halving drops the remainder, so size 9 gives upper rooms of 4 cells. The grid itself
        // stays full size on every floor, and the cells beyond an upper room get no frame.
        const int32_t cells = f == 0 ? size : size / 2;
        // Added before the cells because each link needs its index. It stands at the middle of the
        // full grid: size 10 spans 640 units, so 320.
        const uint32_t light = b.AddLight(f, size * 32, size * 32, 80, 2000, 255, 220, 180);
        for (int32_t cy = 0; cy < cells; ++cy)
            for (int32_t cx = 0; cx < cells; ++cx) {
                // Measured against this floor's own room, so the wall closes round the smaller
                // upper rooms too. A room 2 cells wide is all wall and gets no links.
                const bool border = cx == 0 || cy == 0 || cx == cells - 1 || cy == cells - 1;
                const uint32_t i =
                    b.PlaceFrame(f, "x.fc3", border ? wall : ground, cx * 64 + 32, cy * 64 + 32);
                // Picks diagonal lines of ground cells: with size 10, those whose cx + cy is 7 or
                // 14, such as (1, 6) and (7, 7).
                if (!border && (cx + cy) % 7 == 0)
                    b.LinkLight(f, light, static_cast<uint32_t>(cx), static_cast<uint32_t>(cy), i);
            }
    }
    b.FlatGrids();
    return b;
}

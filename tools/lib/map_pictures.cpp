/*
 * Draws the loaded map's walk space and marks into an RGBA buffer and saves it as a PNG, for one
 * map or for every level map in the data paks. TTopView turns map points into pixels and holds the
 * buffer; WriteMapTopView fills it from the global map tables, so a map must be loaded first.
 * Later marks cover earlier ones, which makes the drawing order part of the result.
 * WriteLevelMapTopViews opens the paks, then loads and draws the maps one after another, since
 * each load fills the same globals.
 */
#include "tools/lib/map_pictures.h"

#include <algorithm>
#include <cstdint>

#include "core/game_state.h"
#include "core/walk_tests.h"
#include "data/map_data.h"
#include "data/map_loader.h"
#include "data/paks.h"
#include "platform/files.h"
#include "platform/gl.h"
#include "tools/lib/png_writer.h"
#include "world/world_tables.h"

namespace {

constexpr int UnitsPerPixel = 4;
// As wide as the largest mark radius used below, the gate's ring of 8, so a mark at a floor's edge
// ends inside the gap and does not reach the next floor.
constexpr int FloorGap = 8; // pixels between two floors' pictures

struct TRgb {
    uint8_t R, G, B;
};

constexpr TRgb Blocked{36, 36, 44}, Walk{196, 196, 184}, LockedDoor{220, 40, 40}, OpenDoor{240, 150, 40},
    ContainerInk{240, 210, 40}, ApproachInk{40, 200, 220}, StartInk{40, 90, 240}, GateInk{210, 60, 220};

// Floors lie side by side in one buffer. It starts at zero, so the gaps keep alpha 0, while each
// pixel that is set becomes opaque. Two floors 320 pixels wide make a picture of 2 * 320 + 8 =
// 648.
class TTopView {
public:
    TTopView(int floorWidth, int floorHeight, int floors)
        : floorW_(floorWidth), floorH_(floorHeight), width_(floors * floorWidth + (floors - 1) * FloorGap),
          rgba_(static_cast<size_t>(width_) * static_cast<size_t>(floorHeight) * 4, 0) {}

    // The pixel of map point (x, y) on the floor; false outside the floor's picture.
    bool PixelOf(int32_t floor, int32_t x, int32_t y, int &px, int &py) const {
        // Tested before the division, which rounds toward zero: -3 / 4 is 0 and would pass as the
        // first pixel.
        if (x < 0 || y < 0)
            return false;
        const int fx = x / UnitsPerPixel, fy = y / UnitsPerPixel;
        if (fx >= floorW_ || fy >= floorH_)
            return false;
        // With floors 320 pixels wide, point (130, 10) on floor 1 gives px = 328 + 32 = 360 and py
        // = 2.
        px = floor * (floorW_ + FloorGap) + fx;
        py = fy;
        return true;
    }
    void Set(int px, int py, TRgb c) {
        // Checked against the whole picture, not one floor, because Dot and Ring test only their
        // centre and may run over an edge.
        if (px < 0 || py < 0 || px >= width_ || py >= floorH_)
            return;
        uint8_t *p =
            &rgba_[(static_cast<size_t>(py) * static_cast<size_t>(width_) + static_cast<size_t>(px)) * 4];
        p[0] = c.R;
        p[1] = c.G;
        p[2] = c.B;
        p[3] = 255;
    }
    // A filled square of 2r + 1 pixels around the map point.
    void Dot(int32_t floor, int32_t x, int32_t y, int r, TRgb c) {
        int px = 0, py = 0;
        if (!PixelOf(floor, x, y, px, py))
            return;
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
                Set(px + dx, py + dy, c);
    }
    // A ring of radius r pixels around the map point.
    void Ring(int32_t floor, int32_t x, int32_t y, int r, TRgb c) {
        int px = 0, py = 0;
        if (!PixelOf(floor, x, y, px, py))
            return;
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                const int d = dx * dx + dy * dy;
                // Compares squared distances, so no root is needed. For r = 8 the band is 36 to
                // 64: offsets 6, 7 and 8 along an axis are drawn, 5 is not.
                if (d <= r * r && d >= (r - 2) * (r - 2))
                    Set(px + dx, py + dy, c);
            }
    }
    // Every pixel of the floor whose map point lies in the quad.
    void Quad(int32_t floor, const TQuad32 &q, TRgb c) {
        // Finds the box around the four corners, then tests the centre of each pixel in it, so a
        // quad that covers no pixel centre leaves no mark.
        int32_t l = q.P[0].X, t = q.P[0].Y, r = l, b = t;
        for (const TMapPoint32 &p : q.P) {
            l = std::min(l, p.X);
            r = std::max(r, p.X);
            t = std::min(t, p.Y);
            b = std::max(b, p.Y);
        }
        // Steps back to the start of a pixel: 10 becomes 8, whose centre is 10 again. A negative
        // start rounds toward zero instead, which loses nothing because PixelOf refuses negative
        // points.
        for (int32_t y = t - t % UnitsPerPixel; y <= b; y += UnitsPerPixel)
            for (int32_t x = l - l % UnitsPerPixel; x <= r; x += UnitsPerPixel) {
                int px = 0, py = 0;
                const int32_t cx = x + UnitsPerPixel / 2, cy = y + UnitsPerPixel / 2;
                if (PointInQuad(q, cx, cy) && PixelOf(floor, cx, cy, px, py))
                    Set(px, py, c);
            }
    }
    bool Save(const std::string &path) const { return SavePng(path, width_, floorH_, rgba_.data()); }

private:
    int floorW_, floorH_, width_;
    std::vector<uint8_t> rgba_;
};

} // namespace

// Returns false before any drawing when the map has no floor or no area. Each 64-unit cell becomes
// 16 pixels, so 20 cells make 320.
bool WriteMapTopView(const std::string &path) {
    if (MapLayerCount == 0 || MapWidth == 0 || MapHeight == 0)
        return false;
    const int floors = static_cast<int>(MapLayerCount);
    const int w = static_cast<int>(MapWidth) * 64 / UnitsPerPixel,
              h = static_cast<int>(MapHeight) * 64 / UnitsPerPixel;
    TTopView view(w, h, floors);
    for (int32_t f = 0; f < floors; ++f)
        for (int py = 0; py < h; ++py)
            for (int px = 0; px < w; ++px) {
                // The middle of the pixel in map units: pixel 5 covers 20 to 23 and is tested at
                // 22.
                const int32_t x = px * UnitsPerPixel + UnitsPerPixel / 2,
                              y = py * UnitsPerPixel + UnitsPerPixel / 2;
                view.Set(f * (w + FloorGap) + px, py, InWalkSpace(x, y, f) ? Walk : Blocked);
            }
    // Here and in the loops below, the counts are held to the table sizes, so a count out of range
    // cannot lead past the arrays.
    for (int32_t d = 0; d < std::clamp<int32_t>(DoorCount, 0, DoorCapacity); ++d)
        view.Quad(Doors[d].Floor, Doors[d].WalkBlock, Doors[d].Locked ? LockedDoor : OpenDoor);
    for (int32_t c = 0; c < std::clamp<int32_t>(ContainerCount, 0, ContainerCapacity); ++c) {
        const TContainer &box = Containers[c];
        view.Dot(box.Floor, box.X, box.Y, 3, ContainerInk);
        for (int k = 0; k < std::clamp<int>(box.ApproachPointCount, 0, ContainerApproachCapacity); ++k)
            view.Dot(box.Floor, box.ApproachPoints[k].X, box.ApproachPoints[k].Y, 1, ApproachInk);
    }
    for (uint32_t s = 0; s < std::min<uint32_t>(StartPointCount, StartPointCapacity); ++s)
        view.Dot(StartPoints[s].Floor, StartPoints[s].X, StartPoints[s].Y, 2, StartInk);
    // The ring marks the gate itself and the dot its target point, both on the gate's floor.
    // Either is left out when its point lies off the picture.
    view.Ring(ExitGate.Floor, ExitGate.X, ExitGate.Y, 8, GateInk);
    view.Dot(ExitGate.Floor, ExitGate.TargetX, ExitGate.TargetY, 2, GateInk);
    return view.Save(path);
}

// A name without a dot is kept whole, since rfind then gives npos and substr takes everything:
// "MAP 1" becomes "MAP_1.png". Entries that differ only in extension share one picture name.
std::string MapPictureName(const std::string &mapEntry) {
    std::string name = mapEntry.substr(0, mapEntry.rfind('.'));
    std::replace(name.begin(), name.end(), ' ', '_');
    return name + ".png";
}

std::vector<std::string> LevelMapsInPaks() {
    std::vector<std::string> maps;
    // rfind with position 0 can match only at the start, so it works as a prefix test. TUTORIAL
    // must be the whole name, and case counts.
    for (const TPakEntry &e : Pak01Dir.Entries)
        if (e.Name.rfind("MENU", 0) != 0 && (e.Name.rfind("MAP", 0) == 0 || e.Name == "TUTORIAL"))
            maps.push_back(e.Name);
    return maps;
}

// Changes the global GL table, DataPath and PakPath and leaves them changed, except when the data
// folder is missing, which returns before touching them.
bool WriteLevelMapTopViews(const std::string &dataDir, const std::string &outDir, std::string &error) {
    if (!DirExists(dataDir)) {
        error = dataDir + ": no data folder";
        return false;
    }
    FillGlTableWithNoOps(gl);
    // The slash is needed because map names are appended to the path directly.
    DataPath = dataDir + "/";
    PakPath = DataPath;
    OpenDataPaks();
    const std::vector<std::string> maps = LevelMapsInPaks();
    // Text left over from the caller would hide the first failure and turn the result false.
    error.clear();
    if (maps.empty())
        error = dataDir + ": no level map in its data pak";
    else if (!MakeDirs(outDir))
        error = outDir + ": the folder cannot be made";
    // Every other map is still drawn after one that fails; the first failure is told.
    for (size_t i = 0; i < maps.size() && DirExists(outDir); ++i) {
        const std::string picture = outDir + "/" + MapPictureName(maps[i]);
        std::string failure;
        if (!LoadMap(DataPath + maps[i], true, false, false))
            failure = maps[i] + " did not load";
        else if (!WriteMapTopView(picture))
            failure = picture + " cannot be written";
        // A map that succeeded leaves failure empty, so this assignment then changes nothing.
        if (error.empty())
            error = failure;
    }
    FreeMap();
    CloseDataPaks();
    return error.empty();
}

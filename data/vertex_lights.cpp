/*
 * Prepares the current floor's lighting data in two separate passes. The first visits the grid
 * vertices, gathers the light indexes of the ground frames in the four cells that meet there, and
 * stores them in LightGrid. The second copies the sub-quads of the placed frames into their
 * MeshVerts, shifted by the floor height under each corner. Both replace earlier results, so they
 * can be run again after the map changes.
 */
#include "data/vertex_lights.h"

#include <algorithm>
#include <cstdint>

#include "core/err_sites.h"
#include "data/map_data.h"
#include "world/floors.h"

void BuildVertexLightLists() {
    SetErrSite(2438);
    if (CurrentFloor < 0 || CurrentFloor >= MaxMapLayers)
        return;
    // There is one more vertex than cells in each direction. A map 10 cells wide has 11 vertices a
    // row, so vertex (3, 2) is at index 2 * 11 + 3 = 25.
    const size_t stride = static_cast<size_t>(MapWidth) + 1;
    std::vector<TLightGridVertex> &grid = LightGrid[CurrentFloor];
    // A map without a light grid gets a flat one rather than a read past its end.
    if (grid.size() != stride * (MapHeight + 1))
        grid.assign(stride * (MapHeight + 1), TLightGridVertex{});
    bool capped = false;
    std::vector<uint16_t> found;
    for (int32_t vy = 0; vy <= static_cast<int32_t>(MapHeight); ++vy)
        for (int32_t vx = 0; vx <= static_cast<int32_t>(MapWidth); ++vx) {
            found.clear();
            bool lit = true;
            // Vertex (vx, vy) is the top left corner of cell (vx, vy), so its neighbours lie one
            // less in x and y. On the map's rim some of them are outside, which leaves the vertex
            // unlit.
            const int32_t around[4][2] = {{vx - 1, vy - 1}, {vx, vy - 1}, {vx - 1, vy}, {vx, vy}};
            for (const auto &c : around) {
                const TMapCell *cell = MapCellAt(CurrentFloor, c[0], c[1]);
                bool ground = false;
                if (cell != nullptr)
                    for (const TPlacedFrame &f : cell->Frames) {
                        if (f.Layer != 2)
                            continue;
                        ground = true;
                        for (uint16_t light : f.LightList) {
                            // A light that reaches several of the four cells, or several frames of
                            // one, counts once.
                            if (std::find(found.begin(), found.end(), light) != found.end())
                                continue;
                            if (found.size() >= static_cast<size_t>(MaxVertexLights)) {
                                capped = true;
                                continue;
                            }
                            found.push_back(light);
                        }
                    }
                if (!ground) {
                    lit = false;
                    break;
                }
            }
            TLightGridVertex &v = grid[static_cast<size_t>(vy) * stride + static_cast<size_t>(vx)];
            // -1 marks a vertex without ground all round, while 0 means ground but no light. The
            // limit of 101 lights keeps the count inside int8_t, which ends at 127.
            v.LightCount = lit ? static_cast<int8_t>(found.size()) : -1;
            v.LightIndexes = lit ? found : std::vector<uint16_t>{};
        }
    // Reported once after the whole floor, however many vertices were full.
    if (capped)
        ReportError("Vertex light list full");
}

void BuildMeshVerts() {
    SetErrSite(2439);
    for (int32_t x = 0; x <= MapMaxX; ++x)
        for (int32_t y = 0; y <= MapMaxY; ++y) {
            TMapCell *cell = MapCellAt(CurrentFloor, x, y);
            if (cell == nullptr)
                continue;
            for (TPlacedFrame &f : cell->Frames) {
                // Cleared before the checks, so a frame without a mesh ends with an empty list and
                // not an old one.
                f.MeshVerts.clear();
                const TFrameRec *r = f.FrameRec;
                if (r == nullptr || !r->Quads)
                    continue;
                f.MeshVerts.resize(r->QuadCount);
                for (uint16_t q = 0; q < r->QuadCount; ++q) {
                    const TFrameQuad &src = r->Quads[q];
                    TMeshVert &m = f.MeshVerts[q];
                    for (int c = 0; c < 4; ++c) {
                        // Wide sums: the mesh comes from a graphics file.
                        const int64_t px = static_cast<int64_t>(f.X) + src.Space[c].X;
                        const int64_t py = static_cast<int64_t>(f.Y) + src.Space[c].Y;
                        // The height is taken at each corner's own map point, so one mesh can
                        // follow uneven ground. The clamp keeps a sum too large for 32 bits at the
                        // limit, where a plain cast would wrap round.
                        const int64_t h = GetFloorHeight(
                            CurrentFloor, static_cast<int32_t>(std::clamp<int64_t>(px, INT32_MIN, INT32_MAX)),
                            static_cast<int32_t>(std::clamp<int64_t>(py, INT32_MIN, INT32_MAX)));
                        m.X[c] = src.Screen[c].X;
                        // Higher ground moves the corner up the screen, where Y is smaller, and
                        // raises its Z by the same amount: with h = 15, screen Y 200 becomes 185
                        // and Z 5 becomes 20.
                        m.Y[c] = static_cast<int32_t>(src.Screen[c].Y - h);
                        m.Z[c] = static_cast<int32_t>(src.Space[c].Z + h);
                        m.U[c] = src.U[c];
                        m.V[c] = src.V[c];
                    }
                }
            }
        }
}

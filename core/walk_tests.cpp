/*
 * Answers geometric questions about the map: whether a point can be walked on, which player, door,
 * zone or raised surface it touches, and where a player may start. Most point tests find the
 * single map cell under the point and search only the quads listed in that cell, while players,
 * doors, zones and start points are scanned in their global tables. Movement goes through
 * TryFloorMove, which applies a floor change from InZone, then asks CanStandAt about the new
 * floor, which in turn checks the ground and the other players. Functions outside the anonymous
 * namespace first set an error site number of their own.
 */
#include "core/walk_tests.h"

#include <algorithm>
#include <cmath>

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/players.h"
#include "core/random.h"
#include "core/tutorial.h"
#include "core/window_layout.h"
#include "data/graphics_sets.h"
#include "data/map_data.h"
#include "world/world_tables.h"

namespace {

// The cell of a map point, nullptr for a negative coordinate or a point off the map or its floors.
TMapCell *CellOf(int32_t x, int32_t y, int32_t floor) {
    // Integer division truncates towards zero, so without this test a point just left of or above
    // the map, such as x = -1, would be looked up in column 0.
    if (x < 0 || y < 0)
        return nullptr;
    return MapCellAt(floor, x / CellSize, y / CellSize);
}

bool InAnyQuad(const std::vector<TQuad32> &quads, int32_t x, int32_t y) {
    for (const TQuad32 &q : quads)
        if (PointInQuad(q, x, y))
            return true;
    return false;
}

// Steps 3 and 4 of the walk-space test, with `blockers` the cell's block or wall quads.
bool Blocked(const TMapCell &cell, const std::vector<TQuad32> &blockers, int32_t x, int32_t y,
             int32_t floor) {
    // Block triangles stop a point whichever quad list the caller passes. They carry their own
    // floor, so those of another floor are skipped, as are empty entries.
    for (const TBlockTriangle *t : cell.BlockTriangles) {
        if (t == nullptr || t->Floor != floor)
            continue;
        if (PointInTriangleI(t->P[0].X, t->P[0].Y, t->P[1].X, t->P[1].Y, t->P[2].X, t->P[2].Y, x, y))
            return true;
    }
    return InAnyQuad(blockers, x, y);
}

// A point is walk space when a walk quad covers it and no blocker does. Only the cell under the
// point is consulted, so a quad that reaches into a neighbouring cell counts there only if that
// cell lists it as well. The `walls` flag swaps the block quads for the wall quads.
bool WalkSpaceWith(int32_t x, int32_t y, int32_t floor, bool walls) {
    const TMapCell *cell = CellOf(x, y, floor);
    if (cell == nullptr || !InAnyQuad(cell->WalkQuads, x, y))
        return false;
    return !Blocked(*cell, walls ? cell->WallQuads : cell->BlockQuads, x, y, floor);
}

// The box is a square centred on the player with its edges inside, so a point exactly
// PlayerBoxHalf away still hits.
bool InPlayerBox(const TPlayerRec &p, int32_t x, int32_t y) {
    return std::abs(x - p.X) <= PlayerBoxHalf && std::abs(y - p.Y) <= PlayerBoxHalf;
}

bool FloorExists(int32_t floor) {
    return floor >= 0 && static_cast<uint32_t>(floor) < MapLayerCount;
}

} // namespace

// Splits the quad along the diagonal from corner 0 to corner 2, so the corners must follow the
// outline in order. In the square (0,0), (10,0), (10,10), (0,10) the point (2,8) misses the first
// triangle and is found by the second.
bool PointInQuad(const TQuad32 &q, int32_t x, int32_t y) {
    SetErrSite(1530);
    const auto &p = q.P;
    return PointInTriangleI(p[0].X, p[0].Y, p[1].X, p[1].Y, p[2].X, p[2].Y, x, y) ||
           PointInTriangleI(p[0].X, p[0].Y, p[2].X, p[2].Y, p[3].X, p[3].Y, x, y);
}

bool PointInQuadF(const TQuad32 &q, float x, float y) {
    SetErrSite(1531);
    const TPoint p0{q.P[0].X, q.P[0].Y}, p1{q.P[1].X, q.P[1].Y}, p2{q.P[2].X, q.P[2].Y},
        p3{q.P[3].X, q.P[3].Y};
    return PointInTriangleF(p0, p1, p2, x, y) || PointInTriangleF(p0, p2, p3, x, y);
}

bool PointInQuad16(const TSmallPoint q[4], int16_t x, int16_t y) {
    SetErrSite(1532);
    const TSmallPoint pt{x, y};
    return PointInTriangle16(q[0], q[1], q[2], pt) || PointInTriangle16(q[0], q[2], q[3], pt);
}

bool PointInBox(int16_t x, int16_t y, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    SetErrSite(1533);
    return left <= x && x <= right && top <= y && y <= bottom;
}

// The rectangle is given as left, top, right, bottom with all edges inside; `r` must point to four
// values.
bool PointInRectP2(int16_t x, int16_t y, const int16_t *r) {
    SetErrSite(1534);
    return r[0] <= x && x <= r[2] && r[1] <= y && y <= r[3];
}

bool InWalkSpace(int32_t x, int32_t y, int32_t floor) {
    SetErrSite(1535);
    return WalkSpaceWith(x, y, floor, false);
}

// Same rule as InWalkSpace, kept apart by its error site number.
bool BeastInWalkSpace(int32_t x, int32_t y, int32_t floor) {
    SetErrSite(1536);
    return WalkSpaceWith(x, y, floor, false);
}

bool AiInWalkSpace(int32_t x, int32_t y, int32_t floor) {
    SetErrSite(1537);
    return WalkSpaceWith(x, y, floor, false);
}

// Effects are stopped by the wall quads instead of the block quads, so they may pass where a block
// quad alone bars a player.
bool EffectInWalkSpace(int32_t x, int32_t y, int32_t floor) {
    SetErrSite(1538);
    return WalkSpaceWith(x, y, floor, true);
}

// Needs no walk quad: a point inside the map with nothing blocking it passes. CanStandAt relies on
// this in world 3.
bool NotBlockedAt(int32_t x, int32_t y, int32_t floor) {
    SetErrSite(1539);
    const TMapCell *cell = CellOf(x, y, floor);
    if (cell == nullptr)
        return false;
    return !Blocked(*cell, cell->BlockQuads, x, y, floor);
}

bool InWalkQuads(int32_t x, int32_t y, int32_t floor) {
    SetErrSite(1540);
    const TMapCell *cell = CellOf(x, y, floor);
    return cell != nullptr && InAnyQuad(cell->WalkQuads, x, y);
}

bool InWalkQuadsF(int32_t floor, float x, float y) {
    SetErrSite(1541);
    // Also refuses NaN and values beyond the map before they are truncated.
    if (!(x >= 0 && y >= 0 && x < MaxMapSize * CellSize && y < MaxMapSize * CellSize))
        return false;
    // Truncating is the same as rounding down here because negative values have been refused
    // above. A point within the largest map size but outside the current map is caught by the null
    // test.
    const TMapCell *cell =
        MapCellAt(floor, static_cast<int32_t>(x) / CellSize, static_cast<int32_t>(y) / CellSize);
    if (cell == nullptr)
        return false;
    for (const TQuad32 &q : cell->WalkQuads)
        if (PointInQuadF(q, x, y))
            return true;
    return false;
}

bool InWalkQuadsAt(int32_t floor, float x, float y) {
    SetErrSite(1542);
    return InWalkQuadsF(floor, x, y);
}

// Gives the floor step to add: 1 up, -1 down, 0 outside the crossings. The first matching zone of
// the table decides when crossings overlap.
int32_t InZone(int32_t x, int32_t y, int32_t floor) {
    SetErrSite(1543);
    for (int32_t i = 0; i < FloorZonesInMap(); ++i) {
        const TFloorZone &z = FloorZones[i];
        if (z.Floor == floor && PointInRect(x, y, z.Crossing[0], z.Crossing[1], z.Crossing[2], z.Crossing[3]))
            return z.Up ? 1 : -1;
    }
    return 0;
}

// Uses the zone's Area rectangle, not the Crossing that InZone uses, and ignores the direction.
bool PointInAnyZone(int32_t floor, int32_t x, int32_t y) {
    SetErrSite(1544);
    for (int32_t i = 0; i < FloorZonesInMap(); ++i) {
        const TFloorZone &z = FloorZones[i];
        if (z.Floor == floor && PointInRect(x, y, z.Area[0], z.Area[1], z.Area[2], z.Area[3]))
            return true;
    }
    return false;
}

bool CanStandAt(int32_t player, int32_t x, int32_t y, uint8_t floor, bool ignorePlayers) {
    SetErrSite(1545);
    const bool walkable = WorldNumber == 3 ? NotBlockedAt(x, y, floor) : InWalkSpace(x, y, floor);
    if (!walkable)
        return false;
    // Passing the player as the exception keeps his own record from blocking him.
    return ignorePlayers || !CollidePlayers(x, y, floor, player);
}

// `floor` is both input and result, and changes only when the move succeeds. On floor 0 an up zone
// makes the point be tested on floor 1; a down zone gives -1, which must be refused before the
// cast to uint8_t would turn it into 255.
bool TryFloorMove(int32_t player, int32_t x, int32_t y, uint8_t &floor, bool ignorePlayers) {
    SetErrSite(1546);
    const int32_t newFloor = floor + InZone(x, y, floor);
    if (newFloor != floor && player >= 0 && player < PlayerRecordCapacity)
        PlayerRecords[player].ViewFade = 20;
    // A zone that leads off the map's floors is damage in the map: never index a floor it lacks.
    if (!FloorExists(newFloor))
        return false;
    if (!CanStandAt(player, x, y, static_cast<uint8_t>(newFloor), ignorePlayers))
        return false;
    floor = static_cast<uint8_t>(newFloor);
    return true;
}

// Pass -1 as `except` to test against every player; FindFreeStartPoint does so because nobody is
// to be left out.
bool CollidePlayers(int32_t x, int32_t y, int32_t floor, int32_t except) {
    SetErrSite(1547);
    uint16_t index = 0;
    return FindPlayerAt(x, y, floor, except, index);
}

bool PlayerOverlapsOther(int32_t player) {
    SetErrSite(1548);
    if (player < 0 || player >= PlayerRecordCapacity)
        return false;
    const TPlayerRec &p = PlayerRecords[player];
    return CollidePlayers(p.X, p.Y, p.Floor, player);
}

// Returns the lowest-numbered match, skipping players who are out or on another floor. `index` is
// written only on a hit.
bool FindPlayerAt(int32_t x, int32_t y, int32_t floor, int32_t except, uint16_t &index) {
    SetErrSite(1549);
    for (int32_t i = 0; i < PlayersInGame(); ++i) {
        const TPlayerRec &p = PlayerRecords[i];
        if (i == except || p.IsOut || p.Floor != floor)
            continue;
        if (InPlayerBox(p, x, y)) {
            index = static_cast<uint16_t>(i);
            return true;
        }
    }
    return false;
}

// Tests the door's WalkBlock quad without reading how far the door is closed.
bool PointInDoor(int32_t floor, int16_t x, int16_t y) {
    SetErrSite(1550);
    for (int32_t i = 0; i < DoorsInMap(); ++i)
        if (Doors[i].Floor == floor && PointInQuad(Doors[i].WalkBlock, x, y))
            return true;
    return false;
}

// Only the four edges of the WalkBlock are tested, so a segment lying wholly inside the quad does
// not count as a hit; PointInDoor answers for single points.
bool SegmentHitsDoor(int32_t floor, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    SetErrSite(1551);
    for (int32_t i = 0; i < DoorsInMap(); ++i) {
        if (Doors[i].Floor != floor)
            continue;
        const auto &p = Doors[i].WalkBlock.P;
        for (int k = 0; k < 4; ++k) {
            const auto &a = p[k];
            // The remainder closes the outline: edge 3 runs from corner 3 back to corner 0.
            const auto &b = p[(k + 1) % 4];
            if (SegmentsCross16(x1, y1, x2, y2, static_cast<int16_t>(a.X), static_cast<int16_t>(a.Y),
                                static_cast<int16_t>(b.X), static_cast<int16_t>(b.Y)))
                return true;
        }
    }
    return false;
}

// Returns the first quad in cell order that is strictly higher than `minHeight`, not the highest
// one. The cell's own quads go before door parts, and `height` stays -1 when neither has a match.
bool HeightQuadAbove(int32_t x, int32_t y, int32_t minHeight, int32_t floor, int16_t &height) {
    SetErrSite(1552);
    height = -1;
    const TMapCell *cell = CellOf(x, y, floor);
    if (cell == nullptr)
        return false;
    const auto px = static_cast<int16_t>(x), py = static_cast<int16_t>(y);
    for (const THeightQuad &hq : cell->HeightQuads) {
        // Negative heights mark sunken quads, which InSunkenOrDoorQuad handles; the separate test
        // keeps them out even when `minHeight` is below -1.
        if (hq.Height < 0 || hq.Height <= minHeight)
            continue;
        const TSmallPoint q[4] = {
            {hq.P[0].X, hq.P[0].Y}, {hq.P[1].X, hq.P[1].Y}, {hq.P[2].X, hq.P[2].Y}, {hq.P[3].X, hq.P[3].Y}};
        if (PointInQuad16(q, px, py)) {
            height = hq.Height;
            return true;
        }
    }
    return DoorHeightQuadAbove(x, y, minHeight, floor, height);
}

// Turns the door's Closed value into the shift of one door part from its placed position. Kinds 22
// to 335 scale the cosine easing and round; with an easing of 0.5, kind 22 gives 12 - 25 = -13 and
// kind 23 gives 25 - 12 = 13, so the pair stays mirrored. Kinds 722 to 725 use the table easing
// and truncate.
bool DoorPartOffset(int32_t kind, float p, int32_t &dx, int32_t &dy) {
    SetErrSite(1553);
    const float e = EaseDoubleCos(p);
    // The clamp keeps the table index within 0 to 255; a value of 0.5 reads entry 127.
    const float pe = std::clamp(p, 0.0f, 1.0f);
    const float openE = 62.0f * (1.0f - EaseTable[static_cast<int>(pe * 255.0f)]);
    auto round = [](float v) { return static_cast<int32_t>(std::nearbyint(v)); };
    dx = 0;
    dy = 0;
    switch (kind) {
    case 22:
        dx = round(25 * e) - 25;
        break;
    case 23:
        dx = 25 - round(25 * e);
        break;
    case 24:
        dy = round(37 * e) - 37;
        break;
    case 25:
        dy = 41 - round(41 * e);
        break;
    case 331:
        dx = round(24 * e) - 24;
        break;
    case 332:
        dx = 24 - round(24 * e);
        break;
    case 334:
        dy = round(40 * e) - 40;
        break;
    case 335:
        dy = 40 - round(40 * e);
        break;
    case 722:
        dx = static_cast<int32_t>(openE - 20);
        break;
    case 723:
        dx = static_cast<int32_t>(27 - openE);
        break;
    case 724:
        dy = static_cast<int32_t>(openE - 15);
        break;
    case 725:
        dy = static_cast<int32_t>(5 - openE);
        break;
    // An unlisted kind reports false with a zero shift, and DoorHeightQuadAbove then skips the
    // part.
    default:
        return false;
    }
    return true;
}

// Finds a raised quad on a moving door part, at the place the part has now. World 2 never reports
// one. `height` is left untouched on failure, which HeightQuadAbove and its preset -1 depend on.
bool DoorHeightQuadAbove(int32_t x, int32_t y, int32_t minHeight, int32_t floor, int16_t &height) {
    SetErrSite(1554);
    if (WorldNumber == 2)
        return false;
    const auto px = static_cast<int16_t>(x), py = static_cast<int16_t>(y);
    for (int32_t i = 0; i < DoorsInMap(); ++i) {
        const TDoor &door = Doors[i];
        if (door.Floor != floor)
            continue;
        const int parts = PartsOfDoor(door);
        for (int k = 0; k < parts; ++k) {
            const TPlacedFrame *part = door.Parts[k];
            if (part == nullptr || part->FrameRec == nullptr || part->FrameRec->HeightQuadCount == 0 ||
                !part->FrameRec->HeightQuads)
                continue;
            int32_t dx = 0, dy = 0;
            if (!DoorPartOffset(part->ObjectKind(), door.Closed, dx, dy))
                continue;
            // The frame's quads are relative to the part, so they move by its position plus the
            // door shift. A part at X 200 shifted by -25 puts a corner with X 10 at 185.
            const int32_t ox = dx + part->X, oy = dy + part->Y;
            for (int h = 0; h < part->FrameRec->HeightQuadCount; ++h) {
                const THeightQuad &hq = part->FrameRec->HeightQuads[h];
                if (hq.Height < 0 || hq.Height <= minHeight)
                    continue;
                TSmallPoint q[4];
                for (int c = 0; c < 4; ++c)
                    q[c] = {static_cast<int16_t>(hq.P[c].X + ox), static_cast<int16_t>(hq.P[c].Y + oy)};
                if (PointInQuad16(q, px, py)) {
                    height = hq.Height;
                    return true;
                }
            }
        }
    }
    return false;
}

// True on a sunken quad of the cell or on a door quad of height 0 or more, since -1 is passed as
// the minimum. The height found is not handed on.
bool InSunkenOrDoorQuad(int32_t x, int32_t y, int32_t floor) {
    SetErrSite(1555);
    const TMapCell *cell = CellOf(x, y, floor);
    if (cell == nullptr)
        return false;
    const auto px = static_cast<int16_t>(x), py = static_cast<int16_t>(y);
    for (const THeightQuad &hq : cell->HeightQuads) {
        if (hq.Height >= 0)
            continue;
        const TSmallPoint q[4] = {
            {hq.P[0].X, hq.P[0].Y}, {hq.P[1].X, hq.P[1].Y}, {hq.P[2].X, hq.P[2].Y}, {hq.P[3].X, hq.P[3].Y}};
        if (PointInQuad16(q, px, py))
            return true;
    }
    int16_t height = -1;
    return DoorHeightQuadAbove(x, y, -1, floor, height);
}

// The first area covering the point wins; `code` keeps its old value when the result is false.
bool CellAreaCodeAt(int32_t floor, int16_t x, int16_t y, uint8_t &code) {
    SetErrSite(1556);
    const TMapCell *cell = CellOf(x, y, floor);
    if (cell == nullptr)
        return false;
    for (const TAreaCode &a : cell->AreaCodes) {
        if (PointInQuad(a.Quad, x, y)) {
            code = a.Code;
            return true;
        }
    }
    return false;
}

// Works on CurrentFloor rather than a floor given by the caller, and only in world 3.
bool InRockObject(int32_t x, int32_t y) {
    SetErrSite(1557);
    if (WorldNumber != 3 || !FloorExists(CurrentFloor) || MapWidth == 0 || MapHeight == 0)
        return false;
    const int32_t cx = x / CellSize, cy = y / CellSize;
    // A frame's shape is placed by the frame's own position and need not end at its cell, so cells
    // around the point are searched too: for column 10, columns 8 to 13, cut to the map.
    const int32_t x0 = std::max(cx - 2, 0), x1 = std::min(cx + 3, MapMaxX);
    const int32_t y0 = std::max(cy - 2, 0), y1 = std::min(cy + 3, MapMaxY);
    for (int32_t gy = y0; gy <= y1; ++gy) {
        for (int32_t gx = x0; gx <= x1; ++gx) {
            const TMapCell *cell = MapCellAt(CurrentFloor, gx, gy);
            if (cell == nullptr)
                continue;
            // Only frames up to GroundLast are looked at. The size is made signed before
            // subtracting, so an empty frame list gives -1 and the loop does not run.
            const int last = std::min<int>(cell->GroundLast, static_cast<int>(cell->Frames.size()) - 1);
            for (int f = 0; f <= last; ++f) {
                const TPlacedFrame &pf = cell->Frames[f];
                if (pf.FrameRec == nullptr || FrameObjectKind(*pf.FrameRec) != 800 ||
                    !pf.FrameRec->ShapeQuads1)
                    continue;
                for (int s = 0; s < pf.FrameRec->ShapeCount1; ++s) {
                    const TShapeQuad &sq = pf.FrameRec->ShapeQuads1[s];
                    TQuad32 q;
                    for (int c = 0; c < 4; ++c)
                        q.P[c] = {sq.P[c].X, sq.P[c].Y};
                    // Moves the point into the frame's coordinates instead of moving four corners:
                    // with the frame at (300,200), the point (320,230) is tested as (20,30).
                    if (PointInQuad(q, x - pf.X, y - pf.Y))
                        return true;
                }
            }
        }
    }
    return false;
}

// Overwrites entry 0 of the shared start point table, so the map's own first start point is lost
// until the table is filled again.
void SetTutorialStartPoint(int32_t x, int32_t y, int32_t floor, int32_t facing) {
    SetErrSite(1558);
    StartPoints[0].X = x;
    StartPoints[0].Y = y;
    StartPoints[0].Floor = floor;
    StartPoints[0].Facing = facing;
}

// Picks a random start point among the candidates and writes `index` only on success. The
// candidate array relies on the map having no more than StartPointCapacity start points.
bool FindFreeStartPoint(int32_t &index) {
    SetErrSite(1559);
    const int32_t count = StartPointsInMap();
    int32_t candidates[StartPointCapacity];
    int32_t candidateCount = 0;
    if (TutorialMode && !NetGame) {
        const int32_t s = TutorialStep;
        if (s >= 0 && s <= 10)
            SetTutorialStartPoint(706, 1344, 0, 4);
        else if (s == 11)
            SetTutorialStartPoint(750, 450, 0, 2);
        else if (s >= 12 && s <= 13)
            SetTutorialStartPoint(1135, 507, 0, 2);
        else if ((s >= 14 && s <= 22) || s == 26)
            SetTutorialStartPoint(1345, 578, 0, 4);
        else if ((s >= 23 && s <= 25) || (s >= 27 && s <= 32))
            SetTutorialStartPoint(1642, 811, 0, 4);
        else if ((s >= 33 && s <= 36) || s == 110)
            SetTutorialStartPoint(1592, 1476, 1, 4);
        else if (s >= 37 && s <= 100)
            SetTutorialStartPoint(620, 1500, 2, 4);
        // In the tutorial outside a net game every start point is a candidate, even an occupied
        // one. A step outside the ranges above, such as 105, leaves entry 0 as it was.
        for (int32_t i = 0; i < count; ++i)
            candidates[candidateCount++] = i;
    } else {
        for (int32_t i = 0; i < count; ++i)
            if (!CollidePlayers(StartPoints[i].X, StartPoints[i].Y, StartPoints[i].Floor, -1))
                candidates[candidateCount++] = i;
    }
    // Leaving here keeps Random from being asked to choose among zero candidates, as when players
    // stand on all start points.
    if (candidateCount == 0)
        return false;
    index = candidates[Random(candidateCount)];
    return true;
}

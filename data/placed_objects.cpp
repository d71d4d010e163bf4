#include "data/placed_objects.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/err_sites.h"
#include "core/random.h"
#include "data/map_data.h"
#include "world/exit_gate.h"
#include "world/floors.h"
#include "world/map_objects.h"
#include "world/ramps.h"
#include "world/switches.h"
#include "world/traps.h"
#include "world/world_tables.h"

namespace {

// The tables this pass fills; each reports once per map when it runs full.
enum TTable {
    TableDoors,
    TableTraps,
    TableClocks,
    TableZones,
    TableRamps,
    TableSways,
    TablePools,
    TableCount
};
const char *const TableFullMessages[TableCount] = {
    "Too many doors on the map",       "Too many traps on the map", "Too many animated objects on the map",
    "Too many floor zones on the map", "Too many ramps on the map", "Too many swaying sprites on the map",
    "Too many Mana Pools on the map"};
bool TableFullReported[TableCount] = {};

// The trap parts linked to the trap the next trap frame makes; the links still pointing past the
// trap table once the last floor is done are cleared.
std::vector<TPlacedFrame *> NextTrapParts;

// False, with one report per map, when the table has no room left.
bool HasRoom(TTable table, bool room) {
    if (!room && !TableFullReported[table]) {
        ReportError(TableFullMessages[table]);
        TableFullReported[table] = true;
    }
    return room;
}

// A frame whose object could not be made is drawn and treated as a plain frame.
void MakePlain(TPlacedFrame &f) {
    f.IsMapObject = 0;
    f.SetPropWord(1, 0);
    f.SetPropWord(2, 0);
}

void Link(TPlacedFrame &f, int32_t index) {
    f.IsMapObject = 1;
    f.SetPropWord(2, static_cast<uint16_t>(index));
}

// The frame's box on the map: left, top, right, bottom.
struct TBox {
    int32_t L, T, R, B;
};
// The box comes from a graphics file: it is taken wide and held to the 16-bit range its users store.
TBox FrameBox(const TPlacedFrame &f) {
    const TFrameRec &r = *f.FrameRec;
    const auto at = [](int64_t point, int32_t side) {
        return static_cast<int32_t>(std::clamp<int64_t>(point - 256 + side, INT16_MIN, INT16_MAX));
    };
    return {at(f.X, r.Left), at(f.Y, r.Top), at(f.X, r.Right), at(f.Y, r.Bottom)};
}

template <typename T> void SetRect(T (&out)[4], int32_t l, int32_t t, int32_t r, int32_t b) {
    out[0] = static_cast<T>(l);
    out[1] = static_cast<T>(t);
    out[2] = static_cast<T>(r);
    out[3] = static_cast<T>(b);
}

// ---- Traps ----

struct TTrapShape {
    uint16_t Kind;
    int16_t PhaseModulus;
    int16_t Cycle;   // 0: 80 and a random number of steps below 20
    int16_t Kill[4]; // relative to the trap
};
constexpr TTrapShape TrapShapes[] = {{11, 70, 70, {0, -15, 100, -2}},
                                     {333, 70, 70, {15, 10, 115, 24}},
                                     {550, 70, 70, {0, -10, 80, 10}},
                                     {730, 90, 0, {-24, -21, 27, 19}}};

void NewTrap(TPlacedFrame &f, const TTrapShape &shape) {
    if (!HasRoom(TableTraps, TrapCount < TrapCapacity)) {
        MakePlain(f);
        return;
    }
    TTrap &t = Traps[TrapCount];
    t = TTrap{};
    t.Active = 1;
    t.Floor = static_cast<uint16_t>(CurrentFloor);
    t.X = f.X;
    t.Y = f.Y;
    t.Phase = static_cast<int16_t>((f.X + f.Y) % shape.PhaseModulus);
    t.Cycle = shape.Cycle != 0 ? shape.Cycle : static_cast<int16_t>(80 + Random(20));
    const TBox box = FrameBox(f);
    SetRect(t.FrameRect, box.L, box.T, box.R, box.B);
    t.BlamedPlayer = -1;
    t.BlameTime = 0;
    SetRect(t.KillBox, f.X + shape.Kill[0], f.Y + shape.Kill[1], f.X + shape.Kill[2], f.Y + shape.Kill[3]);
    t.Kind = shape.Kind;
    // Of the traps only the nippers' frame is drawn as the trap itself.
    if (shape.Kind == 550)
        Link(f, TrapCount);
    ++TrapCount;
}

// ---- Doors ----

struct TDoorShape {
    uint16_t Kind;
    int16_t Point[2];  // the door's point
    int16_t PlaceDY;   // the placed point is the frame's, this far down
    int16_t Closed[4]; // the closed quad: left, top, right, bottom
    int16_t SideA[2], SideB[2];
    bool WidenX; // the box is widened by 25 along x, else along y
};
constexpr TDoorShape DoorShapes[] = {
    {22, {78, 12}, 0, {64, -16, 91, 39}, {78, 40}, {78, -20}, true},
    {23, {78, 12}, 0, {64, -16, 91, 39}, {78, 40}, {78, -20}, true},
    {24, {13, 71}, 0, {-16, 39, 44, 112}, {-20, 70}, {45, 70}, false},
    {25, {13, -57}, -128, {-16, -89, 44, -16}, {-20, -58}, {45, -58}, false},
    {331, {64, 10}, 0, {49, -26, 79, 39}, {66, 42}, {66, -28}, true},
    {332, {64, 10}, 0, {49, -26, 79, 39}, {66, 42}, {66, -28}, true},
    {334, {-3, 100}, 0, {-35, 94, 35, 112}, {-37, -23}, {39, -23}, false},
    {335, {-3, -28}, -128, {-35, -34, 35, -16}, {-37, -23}, {39, -23}, false},
    {720, {65, 65}, 0, {45, 23, 85, 108}, {65, 21}, {65, 110}, true},
    {721, {65, 65}, 0, {21, 50, 110, 92}, {19, 65}, {113, 65}, true}};
constexpr int DoorWidening = 25;

// The door an earlier frame of the same door made, or -1. Frames of one door find each other by
// position: most at the same point, the two halves of a sliding door 128 apart.
int32_t FindMatchingDoor(uint16_t kind, int32_t x, int32_t y) {
    for (int32_t i = 0; i < DoorsInMap(); ++i) {
        const TDoor &d = Doors[i];
        if (d.Floor != CurrentFloor || d.PlaceX != x)
            continue;
        bool match = false;
        if (kind == 24 || kind == 25)
            match = (d.DoorType == 24 && d.Y == y - 57) || (d.DoorType == 25 && d.Y == y + 199);
        else if (kind == 334 || kind == 335)
            match = (d.PlaceY == y - 128 && d.DoorType == 334) || (d.PlaceY == y && d.DoorType == 335);
        else
            match = d.PlaceY == y;
        if (match)
            return i;
    }
    return -1;
}

void AddDoorPart(TDoor &d, TPlacedFrame &f) {
    if (d.PartCount < DoorPartCapacity)
        d.Parts[d.PartCount++] = &f;
}

void DoorFrame(TPlacedFrame &f, const TDoorShape &shape) {
    // The fixed frame of a rocks door is not one of its moving parts.
    const bool fixedPart = shape.Kind == 720 || shape.Kind == 721;
    f.IsMapObject = fixedPart ? 0 : 1;
    const int32_t x = f.X, y = f.Y;
    int32_t index = FindMatchingDoor(shape.Kind, x, y);
    const bool isNew = index < 0;
    if (isNew) {
        if (!HasRoom(TableDoors, DoorCount < DoorCapacity)) {
            MakePlain(f);
            return;
        }
        index = DoorCount;
    }
    TDoor &d = Doors[index];
    if (isNew)
        d = TDoor{};
    d.DoorType = shape.Kind;
    d.Floor = CurrentFloor;
    d.KeyItem = 65535;
    d.X = x + shape.Point[0];
    d.Y = y + shape.Point[1];
    d.PlaceX = x;
    d.PlaceY = y + shape.PlaceDY;
    const int32_t l = x + shape.Closed[0], t = y + shape.Closed[1], r = x + shape.Closed[2],
                  b = y + shape.Closed[3];
    d.WalkBlock.P[0] = {l, t};
    d.WalkBlock.P[1] = {r, t};
    d.WalkBlock.P[2] = {r, b};
    d.WalkBlock.P[3] = {l, b};
    d.BaseHeight = f.Lift;
    d.Locked = 0;
    d.Closed = 0.0f;
    d.OpenStep = 0;
    d.HoldTimer = 0;
    d.Opening = 0;
    d.SideA = {static_cast<int16_t>(x + shape.SideA[0]), static_cast<int16_t>(y + shape.SideA[1])};
    d.SideB = {static_cast<int16_t>(x + shape.SideB[0]), static_cast<int16_t>(y + shape.SideB[1])};
    TBox box = FrameBox(f);
    if (shape.WidenX) {
        box.L -= DoorWidening;
        box.R += DoorWidening;
    } else {
        box.T -= DoorWidening;
        box.B += DoorWidening;
    }
    if (isNew) {
        SetRect(d.Box, box.L, box.T, box.R, box.B);
    } else {
        SetRect(d.Box, std::min<int32_t>(d.Box[0], box.L), std::min<int32_t>(d.Box[1], box.T),
                std::max<int32_t>(d.Box[2], box.R), std::max<int32_t>(d.Box[3], box.B));
    }
    if (fixedPart || isNew)
        d.PartCount = 0;
    if (!fixedPart)
        AddDoorPart(d, f);
    f.SetPropWord(2, static_cast<uint16_t>(index));
    if (isNew)
        ++DoorCount;
}

// A moving part of a rocks door joins the door made at its point; without one it is a plain frame.
void DoorPartFrame(TPlacedFrame &f) {
    for (int32_t i = 0; i < DoorsInMap(); ++i) {
        TDoor &d = Doors[i];
        if (d.Floor == CurrentFloor && d.PlaceX == f.X && d.PlaceY == f.Y) {
            AddDoorPart(d, f);
            Link(f, i);
            return;
        }
    }
    f.IsMapObject = 0;
}

// ---- Zones, switches, gates and the rest ----

struct TZoneShape {
    uint16_t Kind;
    uint8_t Up;
    int16_t Area[4];
    int16_t Crossing[4];
};
constexpr TZoneShape ZoneShapes[] = {{40, 1, {50, 45, 110, 115}, {50, 100, 110, 115}},
                                     {41, 0, {50, -20, 110, 133}, {50, 26, 110, 35}},
                                     {300, 1, {20, -112, 96, -32}, {20, -47, 96, -32}},
                                     {301, 0, {84, -10, 160, 118}, {84, -10, 160, 10}}};

void ZoneFrame(const TPlacedFrame &f, const TZoneShape &shape) {
    if (!HasRoom(TableZones, ZoneCount < FloorZoneCapacity))
        return;
    TFloorZone &z = FloorZones[ZoneCount];
    z = TFloorZone{};
    z.Up = shape.Up;
    z.Floor = CurrentFloor;
    SetRect(z.Area, f.X + shape.Area[0], f.Y + shape.Area[1], f.X + shape.Area[2], f.Y + shape.Area[3]);
    SetRect(z.Crossing, f.X + shape.Crossing[0], f.Y + shape.Crossing[1], f.X + shape.Crossing[2],
            f.Y + shape.Crossing[3]);
    ++ZoneCount;
}

// Where a switch is used from, by world and kind (50/53 from below, 51/54 from the right, 52/55 from
// the left on the prisons' walls).
struct TSwitchShape {
    uint8_t World;
    uint16_t Kinds[2];
    int16_t UseArea[4];
    int16_t UsePoint[2];
    int16_t Approach[2];
};
constexpr TSwitchShape SwitchShapes[] = {
    {0, {50, 53}, {0, 24, 28, 54}, {14, 24}, {14, 44}},  {0, {51, 54}, {28, 0, 58, 24}, {28, 12}, {48, 12}},
    {0, {52, 55}, {-30, 0, 0, 24}, {0, 12}, {-20, 12}},  {1, {50, 53}, {-14, 24, 14, 54}, {0, 0}, {0, 27}},
    {1, {51, 54}, {-28, -12, 0, 12}, {0, 0}, {34, 0}},   {1, {52, 55}, {0, -12, 28, 12}, {0, 0}, {-34, 0}},
    {2, {50, 53}, {0, 24, 28, 54}, {-12, 0}, {-12, 27}}, {3, {50, 53}, {0, 24, 28, 54}, {0, 0}, {0, 24}},
    {3, {51, 54}, {28, 0, 58, 24}, {0, 0}, {70, 0}},     {3, {52, 55}, {-30, 0, 0, 24}, {0, 0}, {-12, 0}}};
constexpr int SwitchPointerMargin = 3;

void SwitchFrame(TPlacedFrame &f, uint16_t kind) {
    f.IsMapObject = 1;
    const uint16_t recordKind = FrameObjectKind(*f.FrameRec);
    const int16_t i =
        FindSwitchByPosition(static_cast<int16_t>(CurrentFloor), f.X, f.Y, static_cast<int16_t>(recordKind));
    if (i < 0) {
        f.IsMapObject = 0; // no switch record of the map file stands here
        return;
    }
    TSwitch &s = Switches[i];
    s.GroundHeight = static_cast<int16_t>(GetFloorHeight(s.Floor, s.X, s.Y));
    const TBox box = FrameBox(f);
    SetRect(s.PointerRect, box.L - SwitchPointerMargin, box.T - SwitchPointerMargin,
            box.R + SwitchPointerMargin, box.B + SwitchPointerMargin);
    const int32_t x = f.X, y = f.Y;
    for (const TSwitchShape &g : SwitchShapes)
        if (g.World == WorldNumber && (g.Kinds[0] == kind || g.Kinds[1] == kind)) {
            SetRect(s.UseArea, x + g.UseArea[0], y + g.UseArea[1], x + g.UseArea[2], y + g.UseArea[3]);
            s.UsePoint = {static_cast<int16_t>(x + g.UsePoint[0]), static_cast<int16_t>(y + g.UsePoint[1])};
            s.ApproachPoint = {static_cast<int16_t>(x + g.Approach[0]),
                               static_cast<int16_t>(y + g.Approach[1])};
        }
    Link(f, i);
}

void AnimClockFrame(TPlacedFrame &f) {
    if (!HasRoom(TableClocks, AnimClockCount < AnimClockCapacity)) {
        MakePlain(f);
        return;
    }
    AnimClocks[AnimClockCount] =
        TAnimClock{static_cast<uint16_t>(Random(200)), static_cast<int16_t>(CurrentFloor), f.X, f.Y};
    Link(f, AnimClockCount);
    ++AnimClockCount;
}

void ManaPoolFrame(const TPlacedFrame &f) {
    if (!HasRoom(TablePools, PointOfInterestCount < UINT16_MAX))
        return;
    const int32_t shift = WorldNumber == 0 ? 66 : 0;
    PointsOfInterest.push_back(TPointOfInterest{f.X + shift, f.Y + shift, CurrentFloor});
    PointOfInterestCount = static_cast<uint16_t>(PointsOfInterest.size());
}

// A lid marks the container at its point, which is drawn with the lid's frame.
void LidFrame(TPlacedFrame &f) {
    f.SetPropWord(2, 0);
    for (int16_t i = 0; i < ContainersInMap(); ++i) {
        TContainer &c = Containers[i];
        if (c.Floor == CurrentFloor && c.X == f.X && c.Y == f.Y) {
            Link(f, i);
            c.HasLid = 1;
            return;
        }
    }
    f.IsMapObject = 0; // a lid without its container stays a plain frame
}

// Object links are 16-bit, so the sway records end at 65536.
constexpr int32_t SwaySpriteLimit = 65536;

void SwayFrame(TPlacedFrame &f, uint16_t kind) {
    if (!HasRoom(TableSways, SwaySpriteCount < SwaySpriteLimit)) {
        MakePlain(f);
        return;
    }
    Link(f, SwaySpriteCount);
    TSwaySprite w;
    w.Small = kind == 501 ? 1 : 0;
    w.Timer1 = w.Timer2 = 0;
    w.Period1 = static_cast<int16_t>(160 + Random(80));
    w.Period2 = static_cast<int16_t>(160 + Random(80));
    for (float &v : w.From)
        v = 0.0f;
    for (float &v : w.To)
        v = static_cast<float>(kind == 500 ? Random(15) - 7 : Random(7) - 3);
    w.X = f.X;
    w.Y = f.Y;
    SwaySprites.push_back(w);
    SwaySpriteCount = static_cast<int32_t>(SwaySprites.size());
}

// A ramp's corners are its frame's first walk quad, unscaled and unmirrored, with y as drawn: lowered
// by the ground height under the frame.
void RampFrame(const TPlacedFrame &f) {
    const TFrameRec &r = *f.FrameRec;
    if (r.ShapeCount1 == 0 || !r.ShapeQuads1)
        return;
    if (!HasRoom(TableRamps, RampCount < RampCapacity))
        return;
    TRamp &ramp = Ramps[RampCount];
    ramp = TRamp{};
    const TShapeQuad &q = r.ShapeQuads1[0];
    for (int i = 0; i < 4; ++i) {
        // Corners from a graphics file, held well inside 32 bits.
        const auto at = [](int64_t v) {
            return static_cast<int32_t>(std::clamp<int64_t>(v, -1000000, 1000000));
        };
        const int32_t x = at(int64_t{q.P[i].X} + f.X), y = at(int64_t{q.P[i].Y} + f.Y);
        ramp.CornerHeights[i] = GetFloorHeight(CurrentFloor, x, y);
        ramp.Corners[i] = {x, y - f.Lift};
    }
    ramp.Box[0] = ramp.Box[2] = ramp.Corners[0].X;
    ramp.Box[1] = ramp.Box[3] = ramp.Corners[0].Y;
    for (const TMapPoint32 &c : ramp.Corners) {
        ramp.Box[0] = std::min(ramp.Box[0], c.X);
        ramp.Box[1] = std::min(ramp.Box[1], c.Y);
        ramp.Box[2] = std::max(ramp.Box[2], c.X);
        ramp.Box[3] = std::max(ramp.Box[3], c.Y);
    }
    ramp.Floor = static_cast<uint8_t>(CurrentFloor);
    ++RampCount;
}

template <typename T, size_t N> const T *FindKind(const T (&table)[N], uint16_t kind) {
    for (const T &entry : table)
        if (entry.Kind == kind)
            return &entry;
    return nullptr;
}

void ObjectFrame(TPlacedFrame &f) {
    const uint16_t k = f.ObjectKind();
    if (const TTrapShape *trap = FindKind(TrapShapes, k)) {
        NewTrap(f, *trap);
    } else if (const TDoorShape *door = FindKind(DoorShapes, k)) {
        DoorFrame(f, *door);
    } else if (const TZoneShape *zone = FindKind(ZoneShapes, k)) {
        ZoneFrame(f, *zone);
    } else if (k == 12 || k == 13 || (k >= 336 && k <= 339)) {
        const int16_t i = FindTrapByPosition(static_cast<int16_t>(CurrentFloor), f.X, f.Y);
        if (i != -1)
            Link(f, i);
    } else if (k == 551 || k == 553) {
        if (TrapCount > 0)
            Link(f, TrapCount - 1);
    } else if (k == 552) {
        Link(f, TrapCount); // the trap the next trap frame makes
        NextTrapParts.push_back(&f);
    } else if (k >= 722 && k <= 725) {
        DoorPartFrame(f);
    } else if ((k >= 30 && k <= 35) || (k >= 310 && k <= 312)) {
        AnimClockFrame(f);
    } else if (k >= 50 && k <= 55) {
        SwitchFrame(f, k);
    } else if (k == 100 || k == 330 || (k == 700 && !f.Mirrored) || k == 701) {
        f.IsMapObject = 1;
        PlaceExitGate(f.X, f.Y, CurrentFloor, k == 701 ? 1 : 0);
    } else if (k == 101) {
        ManaPoolFrame(f);
    } else if (k >= 205 && k <= 208) {
        LidFrame(f);
    } else if (k == 320 || k == 520) {
        f.IsMapObject = 1;
    } else if (k == 500 || k == 501) {
        SwayFrame(f, k);
    } else if (k == 530) {
        RampFrame(f);
    }
}

template <typename F> void ForEachCell(F visit) {
    for (int32_t y = 0; y <= MapMaxY; ++y)
        for (int32_t x = 0; x <= MapMaxX; ++x)
            if (TMapCell *cell = MapCellAt(CurrentFloor, x, y))
                visit(*cell);
}

// Forest: a shadow (layer 0) at exactly the point of a swaying frame of its cell sways with it.
void LinkSwayShadows() {
    ForEachCell([](TMapCell &cell) {
        for (TPlacedFrame &f : cell.Frames) {
            if (f.Layer != 0)
                continue;
            for (const TPlacedFrame &g : cell.Frames) {
                const uint16_t kind = g.ObjectKind();
                // A kind-502 frame keeps the link of its property block: only a link to a sway
                // record is taken.
                if (&g == &f || (kind != 500 && kind != 501 && kind != 502) || g.X != f.X || g.Y != f.Y ||
                    g.ObjectLink() >= SwaySpriteCount)
                    continue;
                Link(f, g.ObjectLink());
            }
        }
    });
}

} // namespace

void CreateMapObjects() {
    SetErrSite(2445);
    if (CurrentFloor == 0) {
        for (bool &reported : TableFullReported)
            reported = false;
        NextTrapParts.clear();
    }
    ForEachCell([](TMapCell &cell) {
        for (TPlacedFrame &f : cell.Frames)
            if (f.FrameRec != nullptr)
                ObjectFrame(f);
    });
    if (WorldNumber == 2)
        LinkSwayShadows();
    // After the last floor: a part waiting for a trap that no later frame made joins nothing.
    if (CurrentFloor + 1 >= static_cast<int32_t>(MapLayerCount)) {
        for (TPlacedFrame *f : NextTrapParts)
            if (f->ObjectLink() >= TrapCount) {
                f->IsMapObject = 0;
                f->SetPropWord(2, 0);
            }
        NextTrapParts.clear();
    }
}

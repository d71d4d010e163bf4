/*
 * Converts map records between memory and their byte layout, one field at a time, through paired
 * read and write functions. The two halves of a pair must keep the same order and widths, since a
 * single differing byte would shift everything read after it. Padding, pointer slots and some
 * run-time state are skipped or discarded on reading and mostly written as zeros. Where a record
 * owns lists, only their lengths are stored in it: the reader hands these back through a separate
 * argument and leaves the list contents to its caller, while the writer takes them from the lists'
 * sizes.
 */
#include "data/map_format.h"

// Pointer slots of whole-stored records: a 32-bit value in the file, meaningless on load.
static void ReadSlot(BinReader &r) {
    // The value is read only to move the stream 4 bytes on to the next field.
    r.U32();
}
static void WriteSlot(BinWriter &w) {
    // Zero keeps the slot's 4 bytes in place without putting a memory address in the file, so
    // equal maps give equal bytes.
    w.U32(0);
}

void ReadPlacedFrame(BinReader &r, TPlacedFrameFile &f) {
    f.CellX = r.U32();
    f.CellY = r.U32();
    f.SetName = r.ShortString(MapSetNameLength);
    f.FrameName = r.ShortString(MapFrameNameLength);
    f.X = r.I32();
    f.Y = r.I32();
    f.Mirrored = r.U8();
    // This padding byte and the two at the end of the record are matched by the Zeros calls in
    // WritePlacedFrame; change them together.
    r.Skip(1);
    f.Scale = r.I16();
    f.Height = r.I16();
    r.Skip(2);
}

void WritePlacedFrame(BinWriter &w, const TPlacedFrameFile &f) {
    w.U32(f.CellX);
    w.U32(f.CellY);
    w.ShortString(f.SetName, MapSetNameLength);
    w.ShortString(f.FrameName, MapFrameNameLength);
    w.I32(f.X);
    w.I32(f.Y);
    w.U8(f.Mirrored);
    w.Zeros(1);
    w.I16(f.Scale);
    w.I16(f.Height);
    w.Zeros(2);
}

// An 88-byte record. The position in use is not restored from the file but rebuilt from the base
// position.
void ReadLightRec(BinReader &r, TLightRec &l) {
    l.BaseX = r.I32();
    l.BaseY = r.I32();
    l.BaseZ = r.I32();
    l.Red = r.U8();
    l.Green = r.U8();
    l.Blue = r.U8();
    r.Skip(1);
    l.Radius = r.I32();
    l.IntensityMin = r.U8();
    l.IntensityMax = r.U8();
    l.IntensityFrom = r.U8();
    l.IntensityTo = r.U8();
    l.Intensity = r.I32();
    l.IntensityTimer = r.I32();
    l.JitterX = r.I32();
    l.JitterY = r.I32();
    l.JitterZ = r.I32();
    r.Skip(36); // current and target positions: replaced by the rest position
    // A light with BaseX 100 starts with X, FromX and ToX all 100, so it has no movement under way
    // whatever position it was saved in.
    l.X = l.FromX = l.ToX = l.BaseX;
    l.Y = l.FromY = l.ToY = l.BaseY;
    l.Z = l.FromZ = l.ToZ = l.BaseZ;
    l.MoveTimer = r.I32();
    l.IntensityScale = r.F32();
}

void WriteLightRec(BinWriter &w, const TLightRec &l) {
    w.I32(l.BaseX);
    w.I32(l.BaseY);
    w.I32(l.BaseZ);
    w.U8(l.Red);
    w.U8(l.Green);
    w.U8(l.Blue);
    w.Zeros(1);
    w.I32(l.Radius);
    w.U8(l.IntensityMin);
    w.U8(l.IntensityMax);
    w.U8(l.IntensityFrom);
    w.U8(l.IntensityTo);
    w.I32(l.Intensity);
    w.I32(l.IntensityTimer);
    w.I32(l.JitterX);
    w.I32(l.JitterY);
    w.I32(l.JitterZ);
    // Nine values of 4 bytes fill the 36 bytes that ReadLightRec skips. They are grouped as
    // current, from and to positions, not by axis.
    for (int32_t v : {l.X, l.Y, l.Z, l.FromX, l.FromY, l.FromZ, l.ToX, l.ToY, l.ToZ})
        w.I32(v);
    w.I32(l.MoveTimer);
    w.F32(l.IntensityScale);
}

void ReadLightLink(BinReader &r, TLightLink &l) {
    l.CellX = r.U32();
    l.CellY = r.U32();
    l.FrameIndex = r.U32();
}

void WriteLightLink(BinWriter &w, const TLightLink &l) {
    w.U32(l.CellX);
    w.U32(l.CellY);
    w.U32(l.FrameIndex);
}

// Unlike the light record, this one has no padding after its three colour bytes: 24 + 3 + 12 gives
// 39 bytes, and the counts start at byte 27. Adding a skip to align them would misread all three.
void ReadWaterAreaHead(BinReader &r, TWaterAreaHead &h) {
    h.Floor = r.I32();
    h.Kept = r.I32();
    h.MinX = r.I32();
    h.MinY = r.I32();
    h.MaxX = r.I32();
    h.MaxY = r.I32();
    h.ColourR = r.U8();
    h.ColourG = r.U8();
    h.ColourB = r.U8();
    h.TriangleCount = r.U32();
    h.VertexCount = r.U32();
    h.WordCount = r.U32();
}

void WriteWaterAreaHead(BinWriter &w, const TWaterAreaHead &h) {
    w.I32(h.Floor);
    w.I32(h.Kept);
    w.I32(h.MinX);
    w.I32(h.MinY);
    w.I32(h.MaxX);
    w.I32(h.MaxY);
    w.U8(h.ColourR);
    w.U8(h.ColourG);
    w.U8(h.ColourB);
    w.U32(h.TriangleCount);
    w.U32(h.VertexCount);
    w.U32(h.WordCount);
}

void ReadWaterPoint(BinReader &r, TWaterPoint &p) {
    p.X = r.I32();
    p.Y = r.I32();
    p.Depth = r.U8();
    // Seven bytes of padding after the 9 bytes of data make each point 16 bytes long.
    r.Skip(7);
}

void WriteWaterPoint(BinWriter &w, const TWaterPoint &p) {
    w.I32(p.X);
    w.I32(p.Y);
    w.U8(p.Depth);
    w.Zeros(7);
}

// Takes all 32 bytes as stored, including DirCount, Timer and Live, which WriteBeastSpawner sets
// to zero. A spawner that is written and read back therefore starts with these three cleared.
void ReadBeastSpawner(BinReader &r, TBeastSpawner &s) {
    s.X = r.I32();
    s.Y = r.I32();
    s.Floor = r.U8();
    s.Kind = r.U8();
    s.DirMask = r.U8();
    s.DirCount = r.U8();
    s.MinDelay = r.I32();
    s.MaxDelay = r.I32();
    s.Limit = r.I32();
    s.Timer = r.I32();
    s.Live = r.I32();
}

void WriteBeastSpawner(BinWriter &w, const TBeastSpawner &s) {
    w.I32(s.X);
    w.I32(s.Y);
    w.U8(s.Floor);
    w.U8(s.Kind);
    w.U8(s.DirMask);
    // DirCount is not saved, but its byte must be, or MinDelay and the fields after it would move
    // up by one.
    w.U8(0); // run time
    w.I32(s.MinDelay);
    w.I32(s.MaxDelay);
    w.I32(s.Limit);
    w.I32(0); // run time
    w.I32(0);
}

// Fills only the scalar fields of the river. Its lists are not touched; their lengths go to
// counts, so that the caller can read the entries that belong to them.
void ReadRiver(BinReader &r, TRiver &river, TRiverCounts &counts) {
    ReadSlot(r);
    ReadSlot(r);
    counts.List1 = r.I32();
    counts.List2 = r.I32();
    ReadSlot(r);
    counts.Points = r.I32();
    river.PointsPerRow = r.I32();
    river.NumRows = r.I32();
    // Eight 4-byte values come before this block, so it starts at byte 32 of the record. Its
    // contents are kept and written back unchanged.
    for (int32_t &v : river.Reserved32)
        v = r.I32();
    river.TexOffset = r.F32();
    river.Forward = r.U8();
    r.Skip(3);
    river.Speed = r.F32();
    for (int32_t &v : river.Reserved56)
        v = r.I32();
    ReadSlot(r);
}

void WriteRiver(BinWriter &w, const TRiver &river) {
    WriteSlot(w);
    WriteSlot(w);
    // The lengths come from the lists themselves, so the header agrees with them as long as the
    // caller writes out every entry.
    w.I32(static_cast<int32_t>(river.List1.size()));
    w.I32(static_cast<int32_t>(river.List2.size()));
    WriteSlot(w);
    w.I32(static_cast<int32_t>(river.Points.size()));
    w.I32(river.PointsPerRow);
    w.I32(river.NumRows);
    for (int32_t v : river.Reserved32)
        w.I32(v);
    w.F32(river.TexOffset);
    w.U8(river.Forward);
    w.Zeros(3);
    w.F32(river.Speed);
    for (int32_t v : river.Reserved56)
        w.I32(v);
    WriteSlot(w);
}

void ReadRiverVertex(BinReader &r, TRiverVertex &v) {
    v.X = r.I32();
    v.Y = r.I32();
    v.Red = r.U8();
    v.Green = r.U8();
    v.Blue = r.U8();
    v.Alpha = r.U8();
    v.U = r.F32();
    v.V = r.F32();
    v.VLower = r.F32();
}

void WriteRiverVertex(BinWriter &w, const TRiverVertex &v) {
    w.I32(v.X);
    w.I32(v.Y);
    w.U8(v.Red);
    w.U8(v.Green);
    w.U8(v.Blue);
    w.U8(v.Alpha);
    w.F32(v.U);
    w.F32(v.V);
    w.F32(v.VLower);
}

// LightCount comes from the file, but the index list is left empty. With a stored count of 3,
// count and list disagree until three indexes have been added.
void ReadLightGridVertex(BinReader &r, TLightGridVertex &v) {
    for (float &o : v.Orientation)
        o = r.F32();
    v.Red = r.U8();
    v.Green = r.U8();
    v.Blue = r.U8();
    v.LightCount = r.I8();
    ReadSlot(r);
    // Clearing matters when a vertex object is reused, as it would otherwise keep the indexes of
    // its earlier contents.
    v.LightIndexes.clear();
}

void WriteLightGridVertex(BinWriter &w, const TLightGridVertex &v) {
    for (float o : v.Orientation)
        w.F32(o);
    w.U8(v.Red);
    w.U8(v.Green);
    w.U8(v.Blue);
    // The count is taken from the field and not from the size of LightIndexes, so both must agree
    // before writing.
    w.I8(v.LightCount);
    WriteSlot(w);
}

void ReadStartPoint(BinReader &r, TStartPoint &p) {
    p.X = r.I32();
    p.Y = r.I32();
    p.Floor = r.I32();
    // Carried through reading and writing, unlike padding, so its value survives a round trip.
    p.Unused = r.I32();
    p.Facing = r.I32();
}

void WriteStartPoint(BinWriter &w, const TStartPoint &p) {
    w.I32(p.X);
    w.I32(p.Y);
    w.I32(p.Floor);
    w.I32(p.Unused);
    w.I32(p.Facing);
}

// A 24-byte record; the 2 skipped bytes at offset 10 - 2 = 8 belong to the ground height, which
// this function leaves unset in the emitter.
void ReadEmitter(BinReader &r, TEmitter &e) {
    e.Floor = r.U16();
    e.X = r.I16();
    e.Y = r.I16();
    e.Word = r.U16();
    r.Skip(2); // the ground height is computed on load
    e.State = r.U8();
    r.Skip(1);
    e.LinkId = r.I16();
    e.Kind = r.U16();
    e.Period = r.I16();
    e.Delay = r.I16();
    e.Counter = r.I16();
    e.BurnTime = r.I16();
}

void WriteEmitter(BinWriter &w, const TEmitter &e) {
    w.U16(e.Floor);
    w.I16(e.X);
    w.I16(e.Y);
    w.U16(e.Word);
    w.Zeros(2);
    w.U8(e.State);
    w.Zeros(1);
    w.I16(e.LinkId);
    w.U16(e.Kind);
    w.I16(e.Period);
    w.I16(e.Delay);
    w.I16(e.Counter);
    w.I16(e.BurnTime);
}

// The target list is not filled here. Its length is returned in targetCount, and each target is a
// separate 12-byte record for ReadSwitchTarget.
void ReadSwitch(BinReader &r, TSwitch &s, int16_t &targetCount) {
    s.Floor = r.U16();
    s.X = r.U16();
    s.Y = r.U16();
    s.DrawOffset = r.I16();
    s.GroundHeight = r.I16();
    s.Kind = r.U16();
    s.State = r.U8();
    r.Skip(1);
    s.Master = r.U16();
    // The slot lies at bytes 16 to 19, between Master and the target count, and has to be consumed
    // before the count can be read.
    ReadSlot(r);
    targetCount = r.I16();
    r.Skip(2);
    for (int16_t &v : s.PointerRect)
        v = r.I16();
    for (int16_t &v : s.UseArea)
        v = r.I16();
    s.UsePoint.X = r.I16();
    s.UsePoint.Y = r.I16();
    s.ApproachPoint.X = r.I16();
    s.ApproachPoint.Y = r.I16();
}

void WriteSwitch(BinWriter &w, const TSwitch &s) {
    w.U16(s.Floor);
    w.U16(s.X);
    w.U16(s.Y);
    w.I16(s.DrawOffset);
    w.I16(s.GroundHeight);
    w.U16(s.Kind);
    w.U8(s.State);
    w.Zeros(1);
    w.U16(s.Master);
    WriteSlot(w);
    // The field is a signed 16-bit number, which can express at most 32767 targets.
    w.I16(static_cast<int16_t>(s.Targets.size()));
    w.Zeros(2);
    for (int16_t v : s.PointerRect)
        w.I16(v);
    for (int16_t v : s.UseArea)
        w.I16(v);
    w.I16(s.UsePoint.X);
    w.I16(s.UsePoint.Y);
    w.I16(s.ApproachPoint.X);
    w.I16(s.ApproachPoint.Y);
}

void ReadSwitchTarget(BinReader &r, TSwitchTarget &t) {
    t.Index = r.U16();
    t.Kind = r.U16();
    t.Floor = r.U16();
    t.X = r.U16();
    t.Y = r.U16();
    r.Skip(2);
}

void WriteSwitchTarget(BinWriter &w, const TSwitchTarget &t) {
    w.U16(t.Index);
    w.U16(t.Kind);
    w.U16(t.Floor);
    w.U16(t.X);
    w.U16(t.Y);
    w.Zeros(2);
}

// The two counts close the 28-byte record in a fixed order: spotCount is the length WriteMapItem
// takes from ContainerLinks, doorLinkCount the one from DoorLinks. Swapping them would attach the
// wrong number of entries to each list.
void ReadMapItem(BinReader &r, TMapItem &item, int16_t &spotCount, int16_t &doorLinkCount) {
    item.ItemType = r.I16();
    item.Red = r.U8();
    item.Green = r.U8();
    item.Blue = r.U8();
    r.Skip(1);
    item.Floor = r.I16();
    item.X = r.I16();
    item.Y = r.I16();
    r.Skip(4);
    ReadSlot(r);
    ReadSlot(r);
    spotCount = r.I16();
    doorLinkCount = r.I16();
}

void WriteMapItem(BinWriter &w, const TMapItem &item) {
    w.I16(item.ItemType);
    w.U8(item.Red);
    w.U8(item.Green);
    w.U8(item.Blue);
    w.Zeros(1);
    w.I16(item.Floor);
    w.I16(item.X);
    w.I16(item.Y);
    w.Zeros(4);
    WriteSlot(w);
    WriteSlot(w);
    w.I16(static_cast<int16_t>(item.ContainerLinks.size()));
    w.I16(static_cast<int16_t>(item.DoorLinks.size()));
}

void ReadItemSpot(BinReader &r, TItemSpot &s) {
    s.Floor = r.U16();
    s.X = r.U16();
    s.Y = r.U16();
    r.Skip(2);
}

void WriteItemSpot(BinWriter &w, const TItemSpot &s) {
    w.U16(s.Floor);
    w.U16(s.X);
    w.U16(s.Y);
    w.Zeros(2);
}

void ReadDoorLink(BinReader &r, TDoorLink &d) {
    d.Floor = r.U16();
    // X is signed while Y is unsigned; the writer uses the same types, so both keep their 16 bits
    // unchanged.
    d.X = r.I16();
    d.Y = r.U16();
    d.Door = r.U16();
}

void WriteDoorLink(BinWriter &w, const TDoorLink &d) {
    w.U16(d.Floor);
    w.I16(d.X);
    w.U16(d.Y);
    w.U16(d.Door);
}

void ReadForestGate(BinReader &r, TForestGate &g) {
    g.X1 = r.I16();
    g.Y1 = r.I16();
    g.X2 = r.I16();
    g.Y2 = r.I16();
    g.Unused = r.U16();
}

void WriteForestGate(BinWriter &w, const TForestGate &g) {
    w.I16(g.X1);
    w.I16(g.Y1);
    w.I16(g.X2);
    w.I16(g.Y2);
    w.U16(g.Unused);
}

void ReadBeastPoint(BinReader &r, TBeastPoint &p) {
    p.Floor = r.I16();
    p.X = r.I16();
    p.Y = r.I16();
}

void WriteBeastPoint(BinWriter &w, const TBeastPoint &p) {
    w.I16(p.Floor);
    w.I16(p.X);
    w.I16(p.Y);
}

void ReadPickupSpawn(BinReader &r, TPickupSpawn &p) {
    p.Floor = r.U16();
    p.X = r.U16();
    p.Y = r.U16();
}

void WritePickupSpawn(BinWriter &w, const TPickupSpawn &p) {
    w.U16(p.Floor);
    w.U16(p.X);
    w.U16(p.Y);
}

// Reads a 40-byte record and returns the number of links for the caller, leaving p.Links as it
// was.
void ReadWalkPoint(BinReader &r, TWalkPoint &p, int16_t &linkCount) {
    p.X = r.I32();
    p.Y = r.I32();
    p.Floor = r.U8();
    r.Skip(3);
    ReadSlot(r);
    ReadSlot(r);
    ReadSlot(r);
    linkCount = r.I16();
    p.OpenLinkCount = r.I16();
    r.Skip(12); // search state, reset for every search
    // The last 12 bytes of the record are not used, so the search fields are set here and a reused
    // point carries nothing over from an earlier search.
    p.Prev = 0;
    p.Dist = 0;
    p.Done = 0;
}

void WriteWalkPoint(BinWriter &w, const TWalkPoint &p) {
    w.I32(p.X);
    w.I32(p.Y);
    w.U8(p.Floor);
    w.Zeros(3);
    WriteSlot(w);
    WriteSlot(w);
    WriteSlot(w);
    w.I16(static_cast<int16_t>(p.Links.size()));
    // The total comes from the size of Links, but the open count is a field of its own and is
    // stored as it stands at the time of writing.
    w.I16(p.OpenLinkCount);
    w.Zeros(12);
}

void ReadNearestContainer(BinReader &r, TNearestContainer &c) {
    c.ContainerIndex = r.U32();
    c.Distance = r.I32();
}

void WriteNearestContainer(BinWriter &w, const TNearestContainer &c) {
    w.U32(c.ContainerIndex);
    w.I32(c.Distance);
}

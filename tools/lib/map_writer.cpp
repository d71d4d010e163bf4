/*
 * Serialises a MapDef into the bytes of a map file and builds two of the blobs that a map can
 * carry as chunks. WriteMap passes one BinWriter through the header, the floors and then the
 * chunks, so the order of calls is the order of bytes. Chunks follow ChunkOrder when it is filled,
 * otherwise the list from MapChunkIds. WriteMapChunk and MapChunkIds each hold their own test for
 * whether a chunk is present, and the two must agree.
 */
#include "tools/lib/map_writer.h"

#include <algorithm>
#include <map>
#include <utility>

#include "platform/files.h"

// Counts come from the lists themselves, so they can't disagree with what is written. The floor
// count stored here is the only one, because WriteMapFloors writes none.
void WriteMapHeader(BinWriter &w, const MapDef &map) {
    w.U32(map.World);
    w.U32(static_cast<uint32_t>(map.Names.size()));
    for (const std::string &name : map.Names) {
        // The length is stored in one byte. A 300-byte name is cut to 255; without the limit the
        // length byte would wrap to 44 while 300 bytes followed it.
        const size_t len = std::min<size_t>(name.size(), 255);
        w.U8(static_cast<uint8_t>(len));
        w.Bytes(name.data(), len);
    }
    w.U32(static_cast<uint32_t>(map.Floors.size()));
    w.U32(map.Width);
    w.U32(map.Height);
}

// Must follow WriteMapHeader for the same map, since the floors run on without a count or
// separator of their own.
void WriteMapFloors(BinWriter &w, const MapDef &map) {
    for (const MapFloorDef &floor : map.Floors) {
        w.U32(static_cast<uint32_t>(floor.Frames.size()));
        for (const TPlacedFrameFile &f : floor.Frames)
            WritePlacedFrame(w, f);
        w.U32(static_cast<uint32_t>(floor.Lights.size()));
        for (const MapLightDef &l : floor.Lights)
            WriteLightRec(w, l.Light);
        // Links need a second pass because all light records of a floor stand together before the
        // first link count. Two lights with 1 and 2 links give: 2, light, light, 1, link, 2, link,
        // link.
        for (const MapLightDef &l : floor.Lights) {
            w.U32(static_cast<uint32_t>(l.Links.size()));
            for (const TLightLink &link : l.Links)
                WriteLightLink(w, link);
        }
    }
}

namespace {

// Stores a 32-bit count and then the records, so an empty table is a lone 0. Both the shared
// record codecs and the local helpers fit as `write`, as long as they take the writer and one
// record.
template <typename T, typename Fn> void WriteTable(BinWriter &w, const std::vector<T> &table, Fn write) {
    w.U32(static_cast<uint32_t>(table.size()));
    for (const T &rec : table)
        write(w, rec);
}

void WriteWater(BinWriter &w, const MapWaterDef &area) {
    // Works on a copy because the map is const and the three counts are replaced before the head
    // goes out.
    TWaterAreaHead head = area.Head;
    // Points count as the same vertex when X and Y match; their other fields play no part. Two
    // triangles sharing an edge have 6 points but 4 keys, so the derived count is 4.
    std::map<std::pair<int32_t, int32_t>, int> distinct;
    for (const MapWaterTriangle &t : area.Triangles)
        for (const TWaterPoint &p : t.P)
            distinct.emplace(std::pair{p.X, p.Y}, 0);
    head.TriangleCount = static_cast<uint32_t>(area.Triangles.size());
    // A set VertexCount wins even when it is 0 or differs from the number of distinct points.
    head.VertexCount = area.VertexCount.value_or(static_cast<uint32_t>(distinct.size()));
    head.WordCount = static_cast<uint32_t>(area.LightIndexes.size());
    WriteWaterAreaHead(w, head);
    // The words come before the points. Neither list gets a count here, because the head already
    // carries WordCount and TriangleCount, with three points to a triangle.
    for (uint16_t word : area.LightIndexes)
        w.U16(word);
    for (const MapWaterTriangle &t : area.Triangles)
        for (const TWaterPoint &p : t.P)
            WriteWaterPoint(w, p);
}

// The three vertex lists follow the record back to back, in the order List1, List2, Points. This
// function adds no lengths between them, so changing the order changes which list a vertex belongs
// to.
void WriteRiverWhole(BinWriter &w, const TRiver &river) {
    WriteRiver(w, river);
    for (const std::vector<TRiverVertex> *list : {&river.List1, &river.List2, &river.Points})
        for (const TRiverVertex &v : *list)
            WriteRiverVertex(w, v);
}

void WritePolygon(BinWriter &w, const TWalkPolygon &p) {
    w.U32(static_cast<uint32_t>(p.Floor));
    w.U32(p.Tag);
    w.U16(p.Kind);
    w.U16(p.Active);
    w.U32(static_cast<uint32_t>(p.Points.size()));
    for (const TMapPoint16 &pt : p.Points) {
        w.I16(pt.X);
        w.I16(pt.Y);
    }
}

void WriteSwitchWhole(BinWriter &w, const TSwitch &s) {
    WriteSwitch(w, s);
    for (const TSwitchTarget &t : s.Targets)
        WriteSwitchTarget(w, t);
}

// Container links come first, then door links, with nothing written here to mark where one list
// ends and the other begins.
void WriteItemWhole(BinWriter &w, const TMapItem &item) {
    WriteMapItem(w, item);
    for (const TItemSpot &s : item.ContainerLinks)
        WriteItemSpot(w, s);
    for (const TDoorLink &d : item.DoorLinks)
        WriteDoorLink(w, d);
}

void WriteBlob(BinWriter &w, const std::vector<uint8_t> &blob) {
    w.U32(static_cast<uint32_t>(blob.size()));
    w.Bytes(blob.data(), blob.size());
}

} // namespace

// The id goes out only once the chunk is known to be present, so a false result leaves the writer
// untouched. A chunk that is set but empty still counts as present: an empty table becomes its id
// and a 0.
bool WriteMapChunk(BinWriter &w, const MapDef &map, uint32_t id) {
    auto begin = [&](bool present) {
        if (present)
            w.U32(id);
        return present;
    };
    switch (id) {
    case ChunkWaterAreas:
        if (!begin(map.WaterAreas.has_value()))
            return false;
        WriteTable(w, *map.WaterAreas, WriteWater);
        return true;
    case ChunkBeastSpawners:
        if (!begin(map.BeastSpawners.has_value()))
            return false;
        WriteTable(w, *map.BeastSpawners, WriteBeastSpawner);
        return true;
    case ChunkHeights:
        // Heights and shades share one chunk, so having only one of them counts as having neither.
        // MapChunkIds makes the same test.
        if (!begin(map.Heights.has_value() && map.Shades.has_value()))
            return false;
        // Floors are interleaved: heights of floor 0, shades of floor 0, heights of floor 1 and so
        // on. No sizes are stored. Heights sets the number of floors, so shade lists beyond it are
        // not written.
        for (size_t f = 0; f < map.Heights->size(); ++f) {
            for (uint16_t h : (*map.Heights)[f])
                w.U16(h);
            if (f < map.Shades->size())
                w.Bytes((*map.Shades)[f].data(), (*map.Shades)[f].size());
        }
        return true;
    case ChunkAlphas:
        if (!begin(map.Alphas.has_value()))
            return false;
        for (const std::vector<uint8_t> &g : *map.Alphas)
            w.Bytes(g.data(), g.size());
        return true;
    case ChunkRivers:
        if (!begin(map.Rivers.has_value()))
            return false;
        WriteTable(w, *map.Rivers, WriteRiverWhole);
        return true;
    case ChunkWalkPolygons:
        if (!begin(map.WalkPolygons.has_value()))
            return false;
        WriteTable(w, *map.WalkPolygons, WritePolygon);
        return true;
    case ChunkLightGrid:
        if (!begin(map.LightGrid.has_value()))
            return false;
        for (const std::vector<TLightGridVertex> &g : *map.LightGrid)
            for (const TLightGridVertex &v : g)
                WriteLightGridVertex(w, v);
        return true;
    case ChunkStartPoints:
        if (!begin(map.StartPoints.has_value()))
            return false;
        // This table alone has a zero word between the chunk id and its count.
        w.U32(0);
        WriteTable(w, *map.StartPoints, WriteStartPoint);
        return true;
    case ChunkEmitters:
        if (!begin(map.Emitters.has_value()))
            return false;
        WriteTable(w, *map.Emitters, WriteEmitter);
        return true;
    case ChunkSwitches:
        if (!begin(map.Switches.has_value()))
            return false;
        WriteTable(w, *map.Switches, WriteSwitchWhole);
        return true;
    case ChunkMapItems:
        if (!begin(map.MapItems.has_value()))
            return false;
        WriteTable(w, *map.MapItems, WriteItemWhole);
        return true;
    case ChunkForestGates:
        if (!begin(map.ForestGates.has_value()))
            return false;
        WriteTable(w, *map.ForestGates, WriteForestGate);
        return true;
    case ChunkBlocked:
        if (!begin(map.Blocked.has_value()))
            return false;
        // For each entry the Blocked bytes come before the CellFlags bytes. Neither length is
        // stored, so both vectors must already have the sizes given at MapBlockedDef.
        for (const MapBlockedDef &b : *map.Blocked) {
            w.Bytes(b.Blocked.data(), b.Blocked.size());
            w.Bytes(b.CellFlags.data(), b.CellFlags.size());
        }
        return true;
    case ChunkBeastPoints:
        if (!begin(map.BeastPoints.has_value()))
            return false;
        WriteTable(w, *map.BeastPoints, WriteBeastPoint);
        return true;
    case ChunkManaQuota:
    case ChunkShieldQuota:
    case ChunkSwordQuota: {
        // The three quotas share one layout, a single 32-bit value, and differ only in the field
        // picked by id. A quota of 0 is still present and gets written; only an unset one is
        // skipped.
        const std::optional<uint32_t> &q = id == ChunkManaQuota     ? map.ManaQuota
                                           : id == ChunkShieldQuota ? map.ShieldQuota
                                                                    : map.SwordQuota;
        if (!begin(q.has_value()))
            return false;
        w.U32(*q);
        return true;
    }
    case ChunkPickupSpawns:
        if (!begin(map.PickupSpawns.has_value()))
            return false;
        WriteTable(w, *map.PickupSpawns, WritePickupSpawn);
        return true;
    case ChunkAiData:
        if (!begin(map.AiData.has_value()))
            return false;
        WriteBlob(w, *map.AiData);
        return true;
    case ChunkVisibleWalkPoints:
        if (!begin(map.VisibleWalkPoints.has_value()))
            return false;
        WriteBlob(w, *map.VisibleWalkPoints);
        return true;
    default:
        // Markers, and ids that name no chunk, stand alone.
        w.U32(id);
        return true;
    }
}

// The order of the rows becomes the order of the result, and so the default order in the file. A
// new chunk needs a row here and a case in WriteMapChunk: without the row it is left out of the
// default order, and without the case only its bare id is written.
std::vector<uint32_t> MapChunkIds(const MapDef &map) {
    std::vector<uint32_t> ids;
    const std::pair<uint32_t, bool> all[] = {
        {ChunkWaterAreas, map.WaterAreas.has_value()},
        {ChunkBeastSpawners, map.BeastSpawners.has_value()},
        {ChunkHeights, map.Heights.has_value() && map.Shades.has_value()},
        {ChunkAlphas, map.Alphas.has_value()},
        {ChunkRivers, map.Rivers.has_value()},
        {ChunkWalkPolygons, map.WalkPolygons.has_value()},
        {ChunkLightGrid, map.LightGrid.has_value()},
        {ChunkStartPoints, map.StartPoints.has_value()},
        {ChunkEmitters, map.Emitters.has_value()},
        {ChunkSwitches, map.Switches.has_value()},
        {ChunkMapItems, map.MapItems.has_value()},
        {ChunkForestGates, map.ForestGates.has_value()},
        {ChunkBlocked, map.Blocked.has_value()},
        {ChunkBeastPoints, map.BeastPoints.has_value()},
        {ChunkManaQuota, map.ManaQuota.has_value()},
        {ChunkShieldQuota, map.ShieldQuota.has_value()},
        {ChunkSwordQuota, map.SwordQuota.has_value()},
        {ChunkPickupSpawns, map.PickupSpawns.has_value()},
        {ChunkAiData, map.AiData.has_value()},
        {ChunkVisibleWalkPoints, map.VisibleWalkPoints.has_value()},
    };
    for (const auto &[id, present] : all)
        if (present)
            ids.push_back(id);
    return ids;
}

std::vector<uint8_t> WriteMap(const MapDef &map) {
    BinWriter w;
    WriteMapHeader(w, map);
    WriteMapFloors(w, map);
    // A filled ChunkOrder is taken literally: a chunk that is set but not listed is left out, and
    // an id listed twice is written twice. The result of WriteMapChunk can be ignored because an
    // absent chunk writes nothing.
    for (uint32_t id : map.ChunkOrder.empty() ? MapChunkIds(map) : map.ChunkOrder)
        WriteMapChunk(w, map, id);
    return w.Take();
}

bool WriteMapFile(const std::string &path, const MapDef &map) {
    const std::vector<uint8_t> bytes = WriteMap(map);
    return WriteFileAtomic(path, bytes.data(), bytes.size());
}

// Writes up to two sections, each opened by its own id. The points are written in full before any
// links, so links are matched to points by order alone.
std::vector<uint8_t> BuildAiDataBlob(const std::vector<TWalkPoint> &walkPoints,
                                     const std::vector<std::vector<TNearestContainer>> *nearest,
                                     uint16_t containerCount) {
    BinWriter w;
    w.U32(AiSubWalkPoints);
    w.U32(static_cast<uint32_t>(walkPoints.size()));
    for (const TWalkPoint &p : walkPoints)
        WriteWalkPoint(w, p);
    for (const TWalkPoint &p : walkPoints) {
        for (uint16_t id : p.Links)
            w.U16(id);
        // Costs are fitted to the number of links: 3 links with the single cost 5 are stored as 5,
        // 0, 0, and surplus costs are dropped.
        for (size_t k = 0; k < p.Links.size(); ++k)
            w.U16(k < p.LinkCosts.size() ? p.LinkCosts[k] : 0);
    }
    // A null pointer leaves the section out altogether, while an empty outer list still writes the
    // section id and containerCount.
    if (nearest != nullptr) {
        w.U32(AiSubNearestContainers);
        w.U16(containerCount);
        for (const std::vector<TNearestContainer> &list : *nearest) {
            w.U16(list.empty() ? 0 : 1);
            if (list.empty())
                continue;
            // A present list is padded with default entries or cut to exactly containerCount. With
            // a count of 3, a list of 2 gets one default entry. An empty list is just its 0 flag.
            for (uint16_t i = 0; i < containerCount; ++i)
                WriteNearestContainer(w, i < list.size() ? list[i] : TNearestContainer{});
        }
    }
    return w.Take();
}

// Cells are told apart only by their 16-bit counts, so an empty cell must still write its 0: {7,
// 9} followed by an empty cell gives 2, 7, 9, 0. A list may hold at most 65535 ids.
std::vector<uint8_t> BuildVisibleWalkPointsBlob(const std::vector<std::vector<uint16_t>> &cellLists) {
    BinWriter w;
    for (const std::vector<uint16_t> &ids : cellLists) {
        w.U16(static_cast<uint16_t>(ids.size()));
        for (uint16_t id : ids)
            w.U16(id);
    }
    return w.Take();
}

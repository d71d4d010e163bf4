// The ".mpk" map file: its constants and the codec of every record it carries, shared by the loader
// and the map writer so both read and write the same fields at the same places. Records the map
// editor stored whole keep their pointer slots: read as 32-bit values and ignored, written as zero.
#pragma once

#include <cstdint>
#include <string>

#include "creatures/walk_types.h"
#include "data/binio.h"
#include "data/map_types.h"
#include "render/light_types.h"
#include "world/map_object_types.h"
#include "world/world_types.h"

constexpr uint32_t MapMaxNames = 101;
constexpr uint32_t MapMaxLightLinks = 10001;
constexpr size_t MapSetNameLength = 32;   // string[32]
constexpr size_t MapFrameNameLength = 34; // string[34]

// Record sizes in the file.
constexpr size_t PlacedFrameFileSize = 92;
constexpr size_t LightRecFileSize = 88;
constexpr size_t LightLinkFileSize = 12;
constexpr size_t WaterAreaHeadSize = 39;
constexpr size_t WaterPointFileSize = 16;
constexpr size_t WaterTriangleFileSize = 3 * WaterPointFileSize;
constexpr size_t BeastSpawnerFileSize = 32;
constexpr size_t RiverFileSize = 68;
constexpr size_t RiverVertexFileSize = 24;
constexpr size_t LightGridVertexFileSize = 24;
constexpr size_t StartPointFileSize = 20;
constexpr size_t EmitterFileSize = 24;
constexpr size_t SwitchFileSize = 48;
constexpr size_t SwitchTargetFileSize = 12;
constexpr size_t MapItemFileSize = 28;
constexpr size_t ItemSpotFileSize = 8;
constexpr size_t DoorLinkFileSize = 8;
constexpr size_t ForestGateFileSize = 10;
constexpr size_t BeastPointFileSize = 6;
constexpr size_t PickupSpawnFileSize = 6;
constexpr size_t WalkPointFileSize = 40;
constexpr size_t NearestContainerFileSize = 8;

enum TMapChunk : uint32_t {
    ChunkWaterAreas = 0,
    ChunkBeastSpawners = 1,
    ChunkHeights = 2,
    ChunkAlphas = 3,
    ChunkRivers = 4,
    ChunkWalkPolygons = 5,
    ChunkLightGrid = 6,
    ChunkStartPoints = 7,
    ChunkEmitters = 8,
    ChunkSwitches = 9,
    ChunkMapItems = 10,
    ChunkForestGates = 11,
    ChunkBlocked = 12,
    ChunkBeastPoints = 13,
    ChunkManaQuota = 14,
    ChunkShieldQuota = 15,
    ChunkSwordQuota = 16,
    ChunkPickupSpawns = 17,
    ChunkAiData = 20,
    ChunkVisibleWalkPoints = 21,
    ChunkMarkerA = 64250,
    ChunkMarkerB = 64251,
};

// Sub-chunks of the precomputed AI data (chunk 20).
constexpr uint32_t AiSubWalkPoints = 1;
constexpr uint32_t AiSubNearestContainers = 3;

// A placed frame as the file stores it.
struct TPlacedFrameFile {
    uint32_t CellX = 0, CellY = 0;
    std::string SetName;   // graphics set file with extension, at most 32 characters
    std::string FrameName; // at most 34 characters
    int32_t X = 0, Y = 0;  // the loader keeps the low 16 bits
    uint8_t Mirrored = 0;
    int16_t Scale = 256;
    int16_t Height = 0;
};

// A static light reaches placed frame `FrameIndex` of cell (CellX, CellY).
struct TLightLink {
    uint32_t CellX = 0, CellY = 0, FrameIndex = 0;
};

struct TWaterPoint {
    int32_t X = 0, Y = 0;
    uint8_t Depth = 0;
};

// The fixed head of a water area; the word list and triangles follow it.
struct TWaterAreaHead {
    int32_t Floor = 0, Kept = 0;
    int32_t MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
    uint8_t ColourR = 0, ColourG = 0, ColourB = 0;
    uint32_t TriangleCount = 0, VertexCount = 0, WordCount = 0;
};

// The counts a whole-stored record carries for the lists that follow it.
struct TRiverCounts {
    int32_t List1 = 0, List2 = 0, Points = 0;
};

// Every codec reads or writes exactly the record's file size.
void ReadPlacedFrame(BinReader &r, TPlacedFrameFile &f);
void WritePlacedFrame(BinWriter &w, const TPlacedFrameFile &f);
// Reads a static light and sets its current and target positions to its rest position.
void ReadLightRec(BinReader &r, TLightRec &l);
void WriteLightRec(BinWriter &w, const TLightRec &l);
void ReadLightLink(BinReader &r, TLightLink &l);
void WriteLightLink(BinWriter &w, const TLightLink &l);
void ReadWaterAreaHead(BinReader &r, TWaterAreaHead &h);
void WriteWaterAreaHead(BinWriter &w, const TWaterAreaHead &h);
void ReadWaterPoint(BinReader &r, TWaterPoint &p);
void WriteWaterPoint(BinWriter &w, const TWaterPoint &p);
// The delays stay in the file's seconds here; the loader scales them.
void ReadBeastSpawner(BinReader &r, TBeastSpawner &s);
void WriteBeastSpawner(BinWriter &w, const TBeastSpawner &s);
void ReadRiver(BinReader &r, TRiver &river, TRiverCounts &counts);
void WriteRiver(BinWriter &w, const TRiver &river); // counts from the lists' sizes
void ReadRiverVertex(BinReader &r, TRiverVertex &v);
void WriteRiverVertex(BinWriter &w, const TRiverVertex &v);
void ReadLightGridVertex(BinReader &r, TLightGridVertex &v);
void WriteLightGridVertex(BinWriter &w, const TLightGridVertex &v);
void ReadStartPoint(BinReader &r, TStartPoint &p);
void WriteStartPoint(BinWriter &w, const TStartPoint &p);
// The file's emitter fields only; the loader fills the rest.
void ReadEmitter(BinReader &r, TEmitter &e);
void WriteEmitter(BinWriter &w, const TEmitter &e);
void ReadSwitch(BinReader &r, TSwitch &s, int16_t &targetCount);
void WriteSwitch(BinWriter &w, const TSwitch &s); // target count from Targets
void ReadSwitchTarget(BinReader &r, TSwitchTarget &t);
void WriteSwitchTarget(BinWriter &w, const TSwitchTarget &t);
void ReadMapItem(BinReader &r, TMapItem &item, int16_t &spotCount, int16_t &doorLinkCount);
void WriteMapItem(BinWriter &w, const TMapItem &item); // counts from the lists
void ReadItemSpot(BinReader &r, TItemSpot &s);
void WriteItemSpot(BinWriter &w, const TItemSpot &s);
void ReadDoorLink(BinReader &r, TDoorLink &d);
void WriteDoorLink(BinWriter &w, const TDoorLink &d);
void ReadForestGate(BinReader &r, TForestGate &g);
void WriteForestGate(BinWriter &w, const TForestGate &g);
void ReadBeastPoint(BinReader &r, TBeastPoint &p);
void WriteBeastPoint(BinWriter &w, const TBeastPoint &p);
void ReadPickupSpawn(BinReader &r, TPickupSpawn &p);
void WritePickupSpawn(BinWriter &w, const TPickupSpawn &p);
// The link lists follow the records separately; `linkCount` is the stored count.
void ReadWalkPoint(BinReader &r, TWalkPoint &p, int16_t &linkCount);
void WriteWalkPoint(BinWriter &w, const TWalkPoint &p); // link count from Links
void ReadNearestContainer(BinReader &r, TNearestContainer &c);
void WriteNearestContainer(BinWriter &w, const TNearestContainer &c);

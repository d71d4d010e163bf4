// The sections of a server frame: the event sections a host writes from a client's queues, and the
// reader that splits a received frame into its sections, checking every length before anything of
// the frame is applied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "net/message_envelope.h"

struct tServer_Connection;

// Section tags of a server frame.
enum : uint8_t {
    TagLevelOver = 0,
    TagOwnLong = 1,
    TagOwnShort = 2,
    TagPlayersSpecial = 3,
    TagPlayersPlain = 4,
    TagDoors = 6,
    TagContainers = 7,
    TagBeasts = 8,
    TagGhosts = 9,
    TagSnakes = 10,
    TagCorpses = 11,
    TagInventory1 = 12,
    TagItems1 = 13,
    TagKeys = 14,
    TagFootprints = 15,
    TagSplashes = 16,
    TagItemBags = 17,
    TagBombs = 18,
    TagFireTraps = 19,
    TagFireTrapsSprung = 20,
    TagBursts = 21,
    TagMagnets = 22,
    TagTeleports = 23,
    TagTeleportsGone = 24,
    TagHeroActions = 25,
    TagProjectiles = 26,
    TagLightning = 27,
    TagSwitchUses = 28,
    TagSuckerFlights = 29,
    TagSuckerShots = 30,
    TagKills = 31,
    TagChat = 32,
    TagFizzles = 33,
    TagPainSounds = 34,
    TagFightSounds = 35,
    TagHitSounds = 36,
    TagMessageSound = 37,
    TagFlights = 38,
    TagFlightHits = 39,
    TagLevelStart = 40,
    TagBeastSounds = 41,
    TagHurtFatal1 = 42, // the hurt notice with its flag set (the hit killed), 43 without
    TagHurt1 = 43,
    TagManaFlow1 = 44,
    TagManaTank1 = 45,
    TagQuake = 46,
    TagPanelFlash1 = 47,  // 47..52, one per panel slot
    TagPickupTaken1 = 53, // 53..57: mana, shield, sword, boots, vision
    TagPickupsSpawned = 58,
    TagPickupsGone = 59,
    TagPlayerLeft = 60,
    TagTraps = 103,
    TagEmitters = 104,
    TagSwitchStates = 105,
    TagPanelNotice1 = 106, // 106, 107: panel slots 0 and 1
    TagCastBeasts = 108,
    TagCastBeastsMoving = 109,
    TagCulledCorpses = 110,
    TagInventory2 = 111,
    TagItems2 = 112,
    TagHurtFatal2 = 113,
    TagHurt2 = 114,
    TagManaFlow2 = 115,
    TagManaTank2 = 116,
    TagPanelFlash2 = 117,  // 117..122
    TagPanelNotice2 = 123, // 123, 124
    TagPickupTaken2 = 125, // 125..129
    TagLights = 5,
    TagSkipped = 61,
    TagFrameStats = 90,
    TagPaused = 210,
    TagFrameEnd = 191,
};

// Room kept at the end of a frame for the flags that close it (level start, pause, end tag).
constexpr size_t FrameTrailerRoom = 3;

// Host: the event sections of the client's frame, in frame order, from its queues, lists and notice
// slots. Queued entries that are written count their repeat byte down; entries that do not fit the
// message stay queued as they were.
void WriteEventSections(TMsgWriter &Writer, tServer_Connection &Client);

// One section of a received frame: its tag, its entry count (lists) and its bytes after the tag
// (after the count byte for a list).
struct TFrameSection {
    uint8_t Tag = 0;
    uint16_t Count = 0;
    std::span<const uint8_t> Bytes;
};

// Splits a server frame (byte 0 is 160) into its sections, up to the end tag. PlayerCount is the
// number of player records the level-over block carries. False, with no sections, when a tag is
// unknown, a section runs past the message or the end tag is missing.
bool ReadFrameSections(std::span<const uint8_t> Frame, int32_t PlayerCount,
                       std::vector<TFrameSection> &Sections);

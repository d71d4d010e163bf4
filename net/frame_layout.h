// How each section of a server frame is laid out after its tag: one table shared by the host's writers,
// the reader that splits a received frame and the client's appliers. A section that the host fills from
// one of its event queues or frame lists takes its entry size from that queue's entries, so that the
// stored entry, the written section and the read section cannot drift apart.
#pragma once

#include <array>
#include <cstdint>

#include "creatures/beast_types.h"
#include "net/event_queue_types.h"
#include "net/frame_sections.h"

enum class TSectionForm : uint8_t {
    Unknown,   // no such section: the frame is refused
    List,      // a count byte, then that many entries of Size bytes
    Fixed,     // Size bytes
    Flag,      // the tag alone
    Counted,   // a count byte, then that many entries of Size bytes, rewritten whole every time
    Emitters,  // a count byte, then the count's 4-bit values two to a byte, the first in the low half
    Chat,      // a count byte, then that many lines of 7 bytes and the text the 7th byte counts
    LevelOver, // the results, sized by their own counts and the level's players
    End,       // the end of the frame
};

struct TSectionShape {
    TSectionForm Form = TSectionForm::Unknown;
    uint16_t Size = 0; // entry size of a list, byte count of a fixed section
};

// The sections the host writes from its own records rather than from a queue.
constexpr uint16_t OwnLongEntryBytes = 26;
constexpr uint16_t OwnShortEntryBytes = 19;
constexpr uint16_t PlayerSpecialEntryBytes = 12;
constexpr uint16_t PlayerPlainEntryBytes = 6;
// The plain entry's animation frame in its low 15 bits; the top bit carries the Magician's or the Fog
// Woman's special.
constexpr uint16_t PlainPlayerFrameMask = 0x7FFF;
constexpr uint16_t PlainPlayerSpecialBit = 0x8000;
constexpr uint16_t BeastEntryBytes = 15;
constexpr uint16_t GhostEntryBytes = 16;
// A snake: its head, its body frame, its step, then five words for each segment.
constexpr uint16_t SnakeSegmentBytes = 10;
constexpr uint16_t SnakeEntryBytes = 4 + SnakeSegmentBytes * SnakeSegmentCount;
constexpr uint16_t CastBeastEntryBytes = 4;
constexpr uint16_t CastBeastMovingEntryBytes = 6;
constexpr uint16_t ContainerEntryBytes = 2;
constexpr uint16_t ItemBagEntryBytes = 4;
// A chat line before its text: the phrase voice, the kill kind, victim and killer (255 each for a line
// that is said), the speaker, the serial and the text's length.
constexpr uint16_t ChatLineHeadBytes = 7;
// The results: a record of each game event, then one of each player's counts and states.
constexpr uint16_t LevelOverEventBytes = 8;
constexpr uint16_t LevelOverPlayerBytes = 10;
// The sections no host writes today but every client reads.
constexpr uint16_t LightEntryBytes = 17;
constexpr uint16_t FrameStatsBytes = 10;
// A pickup taken by a client's player: where its flight starts, then the serial.
constexpr uint16_t PickupTakenBytes = 4;
// A flying object's launch: its serial, its emitter and its steps (the age the host keeps after it is
// not sent).
constexpr uint16_t FlightEntryBytes = 3;

namespace frame_layout {

// The payload of a queued event: the stored entry without its repeat byte.
template <int Bytes, int Capacity>
constexpr uint16_t Entry(TEventQueue<Bytes, Capacity> TClientEventQueues::*) {
    return static_cast<uint16_t>(Bytes - 1);
}
// A frame list's entry is sent whole.
template <int Bytes> constexpr uint16_t Entry(TFrameList<Bytes> TClientEventQueues::*) {
    return static_cast<uint16_t>(Bytes);
}

constexpr std::array<TSectionShape, 256> MakeShapes() {
    using Q = TClientEventQueues;
    std::array<TSectionShape, 256> t{};
    auto list = [&](uint8_t tag, uint16_t size) { t[tag] = {TSectionForm::List, size}; };
    auto fixed = [&](uint8_t tag, uint16_t size) { t[tag] = {TSectionForm::Fixed, size}; };
    auto flag = [&](uint8_t tag) { t[tag] = {TSectionForm::Flag, 0}; };
    fixed(TagOwnLong, OwnLongEntryBytes);
    fixed(TagOwnShort, OwnShortEntryBytes);
    list(TagPlayersSpecial, PlayerSpecialEntryBytes);
    list(TagPlayersPlain, PlayerPlainEntryBytes);
    list(TagTraps, 1);
    t[TagEmitters] = {TSectionForm::Emitters, 0};
    list(TagDoors, 1);
    list(TagContainers, ContainerEntryBytes);
    list(TagBeasts, BeastEntryBytes);
    list(TagCastBeasts, CastBeastEntryBytes);
    list(TagCastBeastsMoving, CastBeastMovingEntryBytes);
    list(TagGhosts, GhostEntryBytes);
    list(TagSnakes, SnakeEntryBytes);
    list(TagCorpses, Entry(&Q::CorpseList));
    list(TagCulledCorpses, Entry(&Q::CorpseQueue));
    t[TagInventory1] = t[TagInventory2] = {TSectionForm::Counted, 1};
    list(TagItems1, Entry(&Q::ItemQueue1));
    list(TagItems2, Entry(&Q::ItemQueue2));
    list(TagKeys, Entry(&Q::KeyQueue));
    list(TagFootprints, Entry(&Q::FootprintList));
    list(TagSplashes, Entry(&Q::SplashList));
    t[TagItemBags] = {TSectionForm::Counted, ItemBagEntryBytes};
    list(TagBombs, Entry(&Q::BombQueue));
    list(TagFireTraps, Entry(&Q::FireTrapQueue));
    list(TagFireTrapsSprung, Entry(&Q::FireTrapSprungQueue));
    list(TagFizzles, Entry(&Q::FizzleList));
    list(TagBursts, Entry(&Q::BurstQueue));
    list(TagMagnets, Entry(&Q::MagnetQueue));
    list(TagTeleports, Entry(&Q::TeleportQueue));
    list(TagTeleportsGone, Entry(&Q::TeleportGoneQueue));
    list(TagHeroActions, Entry(&Q::HeroActionQueue));
    list(TagProjectiles, Entry(&Q::ProjectileQueue));
    list(TagLightning, Entry(&Q::LightningQueue));
    list(TagSwitchStates, Entry(&Q::SwitchQueue));
    list(TagSwitchUses, Entry(&Q::SwitchList));
    list(TagSuckerFlights, Entry(&Q::SuckerFlightQueue));
    list(TagSuckerShots, Entry(&Q::SuckerShotQueue));
    list(TagKills, Entry(&Q::KillQueue));
    t[TagChat] = {TSectionForm::Chat, 0};
    list(TagPainSounds, Entry(&Q::PainSoundList));
    list(TagFightSounds, Entry(&Q::FightSoundQueue));
    list(TagHitSounds, Entry(&Q::HitSoundQueue));
    list(TagFlights, FlightEntryBytes);
    list(TagFlightHits, Entry(&Q::FlightHitQueue));
    list(TagBeastSounds, Entry(&Q::BeastSoundList));
    // The notices: a serial, and for a hurt notice or a player who left, the player.
    for (uint8_t tag : {TagHurt1, TagHurtFatal1, TagHurt2, TagHurtFatal2, TagPlayerLeft})
        fixed(tag, 2);
    for (uint8_t tag : {TagManaFlow1, TagManaTank1, TagManaFlow2, TagManaTank2, TagMessageSound, TagQuake})
        fixed(tag, 1);
    for (int s = 0; s < 2; ++s) {
        fixed(static_cast<uint8_t>(TagPanelNotice1 + s), 1);
        fixed(static_cast<uint8_t>(TagPanelNotice2 + s), 1);
    }
    for (int s = 0; s < PanelFlashSlots; ++s) {
        flag(static_cast<uint8_t>(TagPanelFlash1 + s));
        flag(static_cast<uint8_t>(TagPanelFlash2 + s));
    }
    for (int k = 0; k < PickupNoticeKinds; ++k) {
        fixed(static_cast<uint8_t>(TagPickupTaken1 + k), PickupTakenBytes);
        fixed(static_cast<uint8_t>(TagPickupTaken2 + k), PickupTakenBytes);
    }
    list(TagPickupsSpawned, Entry(&Q::PickupSpawnQueue));
    list(TagPickupsGone, Entry(&Q::PickupGoneQueue));
    list(TagLights, LightEntryBytes);
    list(TagSkipped, 1);
    fixed(TagFrameStats, FrameStatsBytes);
    flag(TagLevelStart);
    flag(TagPaused);
    t[TagLevelOver] = {TSectionForm::LevelOver, 0};
    t[TagFrameEnd] = {TSectionForm::End, 0};
    return t;
}

} // namespace frame_layout

inline constexpr std::array<TSectionShape, 256> FrameSectionShapes = frame_layout::MakeShapes();

// The entry size of a list section, or the byte count of a fixed one.
constexpr size_t SectionEntryBytes(uint8_t Tag) {
    return FrameSectionShapes[Tag].Size;
}

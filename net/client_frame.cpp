#include "net/client_frame.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string>
#include <vector>

#include "core/err_sites.h"
#include "core/fights.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/main_loop.h"
#include "core/player_controls.h"
#include "core/players.h"
#include "core/pointer_spaces.h"
#include "core/random.h"
#include "core/use_targets.h"
#include "core/window_layout.h"
#include "creatures/beast_net.h"
#include "creatures/beasts.h"
#include "creatures/ghost.h"
#include "data/binio.h"
#include "data/map_data.h"
#include "frontend/lobby.h"
#include "frontend/menu.h"
#include "media/hero_sounds.h"
#include "media/sound.h"
#include "media/sound_catalogue.h"
#include "net/chat.h"
#include "net/event_queues.h"
#include "net/frame_layout.h"
#include "net/frame_sections.h"
#include "net/network.h"
#include "net/server_frame.h"
#include "render/draw_game.h"
#include "render/gl_context.h"
#include "render/lights.h"
#include "world/bombs.h"
#include "world/doors.h"
#include "world/emitters.h"
#include "world/exit_gate.h"
#include "world/fire_traps.h"
#include "world/flying_objects.h"
#include "world/footprints.h"
#include "world/item_bags.h"
#include "world/keys_containers.h"
#include "world/level_effects.h"
#include "world/light_cycle.h"
#include "world/magic_rings.h"
#include "world/magnets.h"
#include "world/mana_suckers.h"
#include "world/map_objects.h"
#include "world/pickups.h"
#include "world/pixel_cloud.h"
#include "world/player_status.h"
#include "world/rivers.h"
#include "world/secret_mode.h"
#include "world/switches.h"
#include "world/teleports.h"
#include "world/thrown_stones.h"
#include "world/traps.h"
#include "world/water.h"
#include "world/world_tables.h"
#include "world/world_tint.h"

int32_t LastFrameSequence = 0;
int32_t FrameSizeRing[30] = {};
int32_t FrameSizeRingIndex = 0;
int32_t MaxFrameSize = 0;
uint8_t LastPanelSerials[2][2] = {};
uint32_t StraySequence = 0;
uint8_t StrayRun = 0;

namespace {

// The most steps one frame makes the client run.
constexpr int32_t MaxFrameTicks = 100;
// How far apart two own-player entry numbers may be and still follow one another. A number further from
// the last one applied, either way, is not taken for the host's count: that frame is dropped, and so is
// the next one that goes on from it. The third frame of such a run is taken (the host's count moved on
// while frames were lost, or the client was moved off it). One frame more than a pair: two frames
// numbered anew on the path, ahead or behind, neither stall the client nor roll it back, and a client that
// a longer run moved off the host's count follows the host's own frames again three frames later.
constexpr int64_t FrameSequenceWindow = 100;
constexpr uint8_t StrayRunTaken = 3;
// The frame-statistics samples a client keeps at most.
constexpr size_t NetStatsSampleCapacity = 100000;
// The frames whose sizes make the average.
constexpr int32_t FrameSizeSamples = static_cast<int32_t>(std::size(FrameSizeRing));

constexpr uint8_t ClassBeastMaster = 1, ClassMagician = 2, ClassSkeleton = 3, ClassFogWoman = 4, ClassOrc = 7;

// The client's previous door and container states, for the sounds of their changes.
int16_t PrevDoorSteps[DoorCapacity] = {};
int16_t PrevContainerOpen[ContainerCapacity] = {};
// Each player's previous Orc special flag and the frame's state came from the host.
uint8_t PrevSpecialFlag[PlayerRecordCapacity] = {};

// The frame being applied: its size, the own-player entries applied so far, and whether it carried the
// earthquake.
struct TFrameState {
    int32_t Size = 0;
    int OwnEntries = 0;
    bool Quake = false;
};

// The local player of a client slot (0 first, 1 second); nullptr when the client has none there.
TPlayerRec *LocalPlayer(int Slot) {
    const int32_t p = Slot == 0 ? LocalPlayer1 : LocalPlayer2;
    return PlayerIndexInGame(p) ? &PlayerRecords[p] : nullptr;
}

bool IsLocal(int32_t p) {
    return p >= 0 && (p == LocalPlayer1 || p == LocalPlayer2);
}

bool Newer(TEventSerialKind Kind, uint8_t Serial) {
    if (!IsNewerFrame(Serial, EventSerials[Kind]))
        return false;
    EventSerials[Kind] = Serial;
    return true;
}

void PlayQuickSound(int32_t Sound, int32_t Volume, float Near, float Far, int32_t X, int32_t Y, int32_t Floor,
                    int32_t Frequency) {
    PlaySound3D(Sound, SoundClassMapEffect, false, static_cast<uint32_t>(Frequency), Volume, Near, Far,
                static_cast<float>(X), static_cast<float>(Y), 0, false, false, 0,
                static_cast<uint16_t>(Floor));
}

// ---------------------------------------------------------------------------------------------------
// Reading the sections. Every field is read through a bounded reader over the section's bytes, in the
// order the host writes them; the entry sizes come from the frame's layout table. The frame was checked
// whole before any of it is applied, so a read runs short only where an applier and the table disagree:
// such an entry reads as zeros and is left alone.

BinReader SectionReader(const TFrameSection &s) {
    return BinReader(s.Bytes.data(), s.Bytes.size());
}

struct TMapPoint {
    int16_t X = 0, Y = 0;
};

TMapPoint ReadPosition(BinReader &r) {
    TMapPoint p;
    if (const uint8_t *b = r.Take(sizeof(PackedPosition)))
        UnpackPosition(b, p.X, p.Y);
    return p;
}

int32_t ReadInt24(BinReader &r) {
    const uint8_t *b = r.Take(3);
    return b != nullptr ? UnpackInt24(b) : 0;
}

std::span<const uint8_t> ReadBytes(BinReader &r, size_t n) {
    const uint8_t *b = r.Take(n);
    return b != nullptr ? std::span<const uint8_t>(b, n) : std::span<const uint8_t>();
}

// The four state bytes of a long own-player entry or a special player entry.
struct THeroStateBytes {
    uint8_t State = 0; // the Magician's and the Fog Woman's special, the Orc's tracks
    uint8_t Out = 0;   // out of the level (a frame never puts a player out)
    int8_t Teleport = 0;
    uint8_t TeleportOwner = 0;
};

THeroStateBytes ReadHeroState(BinReader &r) {
    THeroStateBytes h;
    h.State = r.U8();
    h.Out = r.U8();
    h.Teleport = r.I8();
    h.TeleportOwner = r.U8();
    return h;
}

void SetHeroState(TPlayerRec &p, uint8_t State, bool CopyOrcFlag) {
    switch (p.HeroClass) {
    case ClassMagician:
        p.SpecialActive = State != 0;
        break;
    case ClassFogWoman:
        p.SpecialPowerOn = State != 0;
        break;
    case ClassOrc:
        if (CopyOrcFlag)
            p.TracksOnCopy = p.TracksOn;
        p.TracksOn = State > 0;
        p.TracksAlpha = State;
        break;
    default:
        break;
    }
}

// An own player that starts teleporting hears it.
void ApplyHeroState(TPlayerRec &p, const THeroStateBytes &h, bool OwnPlayer) {
    if (OwnPlayer && !p.Teleporting && h.Teleport > 0)
        PlaySound3D(EffectSounds.Teleport01, SoundClassMapEffect, false, 100, 100, 15, 350,
                    static_cast<float>(p.X), static_cast<float>(p.Y), 0, false, false, 0, p.Floor);
    p.TeleportTime = h.Teleport;
    p.Teleporting = h.Teleport > 0;
    if (p.Teleporting) {
        p.TeleportOwner = h.TeleportOwner;
        p.TeleportFrom[0] = p.X;
        p.TeleportFrom[1] = p.Y;
        p.TeleportFrom[3] = p.Floor;
    }
    if (h.Out == 0)
        p.IsOut = 0;
    SetHeroState(p, h.State, OwnPlayer);
}

// ---------------------------------------------------------------------------------------------------
// The own players.

// An own-player entry; the short form has no view fade (fully shown), no container use and plain state
// bytes.
struct TOwnPlayerEntry {
    uint32_t Sequence = 0;
    int32_t Time = 0;
    uint8_t Flags = 0; // the floor in the low four bits, then vision (64) and boots (128)
    TMapPoint View;
    uint8_t Fade = 255;
    uint8_t Zoom = 0; // the zoom fraction x 510
    uint8_t Mana = 0; // mana x 2.55
    TMapPoint At;
    uint16_t AnimFrame = 0;
    uint8_t Facing = 0; // the angle x 255 / 360
    uint8_t ContainerOpened = 0;
    uint8_t Use = 0; // bit 0 using a container, bit 1 walking to use something, above: the use kind
    THeroStateBytes State;
};

TOwnPlayerEntry ReadOwnPlayer(BinReader &r, bool LongForm) {
    TOwnPlayerEntry e;
    e.Sequence = r.U32();
    e.Time = ReadInt24(r);
    e.Flags = r.U8();
    e.View = ReadPosition(r);
    if (LongForm)
        e.Fade = r.U8();
    e.Zoom = r.U8();
    e.Mana = r.U8();
    e.At = ReadPosition(r);
    e.AnimFrame = r.U16();
    e.Facing = r.U8();
    if (LongForm) {
        e.ContainerOpened = r.U8();
        e.Use = r.U8();
        e.State = ReadHeroState(r);
    }
    return e;
}

// False when the entry's number does not follow the last one applied: the frame stops.
bool TakeFrameSequence(uint32_t Sequence) {
    const int64_t ahead = static_cast<int64_t>(Sequence) - static_cast<uint32_t>(LastFrameSequence);
    if (ahead < -FrameSequenceWindow || ahead > FrameSequenceWindow) {
        const bool goesOn =
            StrayRun > 0 && Sequence > StraySequence && Sequence - StraySequence <= FrameSequenceWindow;
        StrayRun = goesOn ? static_cast<uint8_t>(StrayRun + 1) : 1;
        StraySequence = Sequence;
        if (StrayRun < StrayRunTaken)
            return false;
    } else if (ahead < 0) {
        return false;
    } else {
        MaxDroppedFrames = std::max<int32_t>(MaxDroppedFrames, static_cast<int32_t>(ahead - 1));
    }
    StrayRun = 0;
    LastFrameSequence = static_cast<int32_t>(Sequence);
    return true;
}

void CountFrameSize(int32_t Size) {
    FrameSizeRing[FrameSizeRingIndex] = Size;
    FrameSizeRingIndex = (FrameSizeRingIndex + 1) % FrameSizeSamples;
    int64_t sum = 0;
    for (int32_t s : FrameSizeRing)
        sum += s;
    AvgFrameSize = static_cast<int32_t>(sum / FrameSizeSamples);
    if (LastFrameSequence > 5)
        MaxFrameSize = std::max(MaxFrameSize, Size);
}

// The first own player's entry sets the game time. A gap of more than a second is run as one second: a
// time from the wire never makes the client run the world for minutes at once.
void TakeGameTime(int32_t Time) {
    const int32_t old = GameTime;
    GameTime = Time;
    FrameTicks = std::clamp(GameTime - old, 1, MaxFrameTicks);
    UpdateReceiveRate(FrameTicks);
    ResetClientSteps();
}

// The pointer follows this computer's mouse.
void AimOwnPointer(TPlayerRec &p) {
    int32_t mx = MouseState.X, my = MouseState.Y;
    if (SplitScreen)
        WindowToSplit(mx, my);
    p.PointerView[0] = static_cast<int16_t>(mx);
    p.PointerView[1] = static_cast<int16_t>(my);
    p.PointerMap[0] = static_cast<int16_t>(p.ViewOrigin[0] + mx);
    p.PointerMap[1] = static_cast<int16_t>(p.ViewOrigin[1] + my);
    UpdatePointerTarget(p.Index);
}

void ApplyOwnPlayerEntry(TPlayerRec &p, const TOwnPlayerEntry &e) {
    const uint8_t floor = e.Flags & 15;
    // A floor the map lacks keeps the player where it is.
    if (floor < MapLayerCount) {
        p.Floor = floor;
        CurrentFloor = floor;
    }
    p.BootsTime = (e.Flags & 128) ? 3000 : 0;
    p.VisionTime = (e.Flags & 64) ? 3000 : 0;
    p.ViewOrigin[0] = e.View.X;
    p.ViewOrigin[1] = e.View.Y;
    p.ZoomFraction = e.Zoom / 510.0f;
    p.Mana = e.Mana / 2.55f;
    p.Dying = 0;
    p.DeathTimer = 0;
    p.X = e.At.X;
    p.Y = e.At.Y;
    p.AnimFrame = e.AnimFrame;
    p.FacingAngle = e.Facing * 360.0f / 255.0f;
    p.ViewFade = e.Fade;
    p.ContainerOpened = e.ContainerOpened;
    p.UsingContainer = e.Use & 1;
    p.WalkingToUse = (e.Use >> 1) & 1;
    p.ActiveUseKind = e.Use >> 2;
    AimOwnPointer(p);
    ApplyHeroState(p, e.State, true);
    const int32_t v = std::max<int32_t>(p.VisionTime, 0);
    int32_t pulse = v % 50;
    if (pulse > 25)
        pulse = 50 - pulse;
    p.VisionPulse = static_cast<int16_t>(pulse * 255 / 25);
}

// The long and the short own-player entry: the first is the client's first local player, the second its
// second. False when the entry is older than the last one applied: the frame stops.
template <bool LongForm> bool ApplyOwnPlayer(const TFrameSection &s, TFrameState &f) {
    BinReader r = SectionReader(s);
    const TOwnPlayerEntry e = ReadOwnPlayer(r, LongForm);
    if (!r.Ok())
        return false;
    const int slot = f.OwnEntries++;
    TPlayerRec *p = slot < 2 ? LocalPlayer(slot) : nullptr;
    if (p != nullptr)
        p->FromServer = 1;
    if (!TakeFrameSequence(e.Sequence))
        return false;
    CountFrameSize(f.Size);
    if (slot == 0)
        TakeGameTime(e.Time);
    if (p != nullptr)
        ApplyOwnPlayerEntry(*p, e);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Sections of entries: each entry is read from a reader of its own, of the size the layout table gives.

using TEntryApplier = void (*)(BinReader &);

template <TEntryApplier Apply> bool EachEntry(const TFrameSection &s, TFrameState &) {
    const size_t size = SectionEntryBytes(s.Tag);
    BinReader r = SectionReader(s);
    for (size_t i = 0; i < s.Count; ++i) {
        const uint8_t *bytes = r.Take(size);
        if (bytes == nullptr)
            break;
        BinReader e(bytes, size);
        Apply(e);
    }
    return true;
}

// An event the host queued with its kind's serial after it: applied once, when the serial is newer than
// the last one of its kind.
template <TEventSerialKind Kind, void (*Apply)(std::span<const uint8_t>)> void ApplyNewEvent(BinReader &e) {
    const std::span<const uint8_t> event = ReadBytes(e, e.Remaining() - 1);
    const uint8_t serial = e.U8();
    if (e.Ok() && Newer(Kind, serial))
        Apply(event);
}

// The other players in view: a player out of the level or teleporting takes the special entry.
void ApplySpecialPlayer(BinReader &e) {
    const uint8_t player = e.U8();
    const TMapPoint at = ReadPosition(e);
    const uint16_t death = e.U16();
    const uint16_t frame = e.U16();
    const THeroStateBytes state = ReadHeroState(e);
    if (!e.Ok() || !PlayerIndexInGame(player))
        return;
    TPlayerRec &p = PlayerRecords[player];
    p.FromServer = 1;
    p.X = at.X;
    p.Y = at.Y;
    p.AnimFrame = frame;
    p.DeathTimer = death;
    p.Dying = p.DeathTimer > 0;
    ApplyHeroState(p, state, false);
}

void ApplyPlainPlayer(BinReader &e) {
    const uint8_t player = e.U8();
    const TMapPoint at = ReadPosition(e);
    const uint16_t frame = e.U16();
    if (!e.Ok() || !PlayerIndexInGame(player))
        return;
    TPlayerRec &p = PlayerRecords[player];
    p.FromServer = 1;
    p.X = at.X;
    p.Y = at.Y;
    p.AnimFrame = frame & PlainPlayerFrameMask;
    p.DeathTimer = 0;
    p.Dying = 0;
    p.TeleportTime = -1;
    p.Teleporting = 0;
    p.IsOut = 0;
    const bool special = (frame & PlainPlayerSpecialBit) != 0;
    if (p.HeroClass == ClassMagician)
        p.SpecialActive = special;
    else if (p.HeroClass == ClassFogWoman)
        p.SpecialPowerOn = special;
}

// ---------------------------------------------------------------------------------------------------
// The objects in view. The k-th value of a section matched by view goes to the k-th object in view, in
// table order.

bool ApplyTraps(const TFrameSection &s, TFrameState &) {
    BinReader r = SectionReader(s);
    const int32_t traps = TrapsInMap();
    int32_t at = -1;
    for (size_t i = 0; i < s.Count && traps > 0; ++i) {
        const uint8_t step = r.U8();
        if (!r.Ok())
            break;
        int32_t next = at + 1;
        while (next < traps && !IsTrapInView(next, LocalPlayer1, LocalPlayer2))
            ++next;
        at = std::min(next, traps - 1);
        TTrap &t = Traps[at];
        if (t.Phase > step)
            TriggerTrapNet(static_cast<int16_t>(at), step);
        t.Phase = step;
        float phase = t.Cycle > 0 ? 2.08f * step / t.Cycle : 0.0f;
        if (phase > 1)
            phase = 2.08f - phase;
        t.Progress = std::clamp(phase, 0.0f, 1.0f);
    }
    return true;
}

bool ApplyEmitters(const TFrameSection &s, TFrameState &) {
    BinReader r = SectionReader(s);
    const int32_t emitters = EmittersInMap();
    int32_t at = -1;
    uint8_t pair = 0;
    for (size_t i = 0; i < s.Count && emitters > 0; ++i) {
        if (i % 2 == 0)
            pair = r.U8();
        if (!r.Ok())
            break;
        int32_t next = at + 1;
        while (next < emitters && !IsEmitterInView(next, LocalPlayer1, LocalPlayer2))
            ++next;
        at = std::min(next, emitters - 1);
        SetEmitterBurnNet(static_cast<int16_t>(at), i % 2 == 0 ? pair & 15 : pair >> 4);
    }
    return true;
}

bool ApplyDoors(const TFrameSection &s, TFrameState &) {
    BinReader r = SectionReader(s);
    const int32_t doors = DoorsInMap();
    int32_t at = -1;
    const float full = WorldNumber == 3 ? 25.0f : 40.0f;
    for (size_t i = 0; i < s.Count; ++i) {
        const int8_t step = r.I8();
        if (!r.Ok())
            break;
        int32_t next = at + 1;
        while (next < doors && !IsDoorInView(next, LocalPlayer1, LocalPlayer2))
            ++next;
        // None left in view: the door after the last one matched.
        at = next < doors ? next : at + 1;
        if (at >= doors)
            break;
        TDoor &d = Doors[at];
        d.OpenStep = step;
        d.Closed = std::clamp(d.OpenStep / full, 0.0f, 1.0f);
    }
    return true;
}

void ApplyContainer(BinReader &e) {
    const uint8_t container = e.U8();
    const int8_t open = e.I8();
    if (e.Ok() && container < ContainersInMap())
        Containers[container].OpenProgress = open;
}

// ---------------------------------------------------------------------------------------------------
// The beasts in view, added to the client's beast list.

void ApplyBeast(BinReader &e) {
    TBeastNetEntry b;
    b.Id = e.U8();
    b.X = e.I16();
    b.Y = e.I16();
    b.Z = e.U8();
    b.Frame = e.U16();
    b.Floor = e.U8();
    b.Direction = e.U8();
    b.Kind = e.U8();
    b.Scale = e.F32();
    if (e.Ok())
        AddBeast(b);
}

// A cast beast: its packed position and frame; one that rises adds its height and its scale.
template <bool Rising> void ApplyCastBeast(BinReader &e) {
    TBeastSpriteNetEntry b;
    e.Bytes(b.Packed.data(), b.Packed.size());
    b.Frame = e.U8();
    if (Rising) {
        b.Z = e.U8();
        b.Scale = e.U8();
    }
    if (!e.Ok())
        return;
    if (Rising)
        AddNetBeastSpriteZ(b);
    else
        AddNetBeastSprite(b);
}

void ApplyGhost(BinReader &e) {
    TGhostNetEntry g;
    g.Id = e.U8();
    g.X = e.I16();
    g.Y = e.I16();
    g.Z = e.U16();
    g.FrameA = e.U16();
    g.FrameB = e.U16();
    g.Blend = e.U8();
    g.Scale = e.F32();
    if (e.Ok())
        AddGhostNet(g);
}

void ApplySnake(BinReader &e) {
    TSnakeNetEntry n;
    n.Head = e.U8();
    n.BodyFrame = e.U8();
    n.Step = e.I16();
    for (TSnakeSegment &seg : n.Segments) {
        seg.AX = e.I16();
        seg.AY = e.I16();
        seg.BX = e.I16();
        seg.BY = e.I16();
        seg.Ground = e.I16();
    }
    if (e.Ok())
        AddSnakeNet(n);
}

void ApplyCorpse(BinReader &e) {
    const int16_t x = e.I16(), y = e.I16();
    const uint8_t floor = e.U8();
    const uint16_t frame = e.U16();
    const float scale = e.F32();
    if (e.Ok())
        AddBeastCorpseNet(floor, x, y, frame, scale);
}

// The remains of a cast beast: its point, then its frame past the first in the high half and its floor in
// the low half.
void ApplyCulledCorpse(BinReader &e) {
    const TMapPoint at = ReadPosition(e);
    const uint8_t frameAndFloor = e.U8();
    const uint8_t serial = e.U8();
    if (e.Ok() && Newer(SerialCulledCorpse, serial))
        AddCastBeastCorpseNet(at.X, at.Y, frameAndFloor);
}

// ---------------------------------------------------------------------------------------------------
// What the client's own players carry.

// The inventory as the host sent it; an item the map's item table does not hold is left out.
template <int Slot> bool ApplyInventory(const TFrameSection &s, TFrameState &) {
    TPlayerRec *p = LocalPlayer(Slot);
    if (p == nullptr)
        return true;
    BinReader r = SectionReader(s);
    const uint32_t items = MapItemsInMap();
    int n = 0;
    for (size_t i = 0; i < s.Count && n < InventoryCapacity; ++i) {
        const uint8_t item = r.U8();
        if (!r.Ok())
            break;
        if (item < items)
            p->Inventory[n++] = item;
    }
    p->InventoryCount = static_cast<uint16_t>(n);
    return true;
}

// An item flies into or out of an inventory slot: the screen point, then a byte of the flight (bit 0 out
// of the inventory, bits 1..3 the slot, the high half the item) and the serial.
template <int Slot> void ApplyItemFlight(BinReader &e) {
    const TMapPoint at = ReadPosition(e);
    const uint8_t flight = e.U8();
    const uint8_t serial = e.U8();
    if (!e.Ok() || !Newer(Slot == 0 ? SerialItem1 : SerialItem2, serial))
        return;
    if (const TPlayerRec *p = LocalPlayer(Slot))
        StartItemFlyNet(p->Index, (flight >> 1) & 7, flight >> 4, at.X, at.Y, (flight & 1) == 0);
}

bool ApplyItemBags(const TFrameSection &s, TFrameState &) {
    BinReader r = SectionReader(s);
    const std::span<const uint8_t> bags = ReadBytes(r, static_cast<size_t>(s.Count) * ItemBagEntryBytes);
    if (r.Ok())
        DropPlayerItemsNet(s.Count, bags);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// The hero items and the world's events.

// The panel slots of the hero items.
constexpr int8_t SlotFireTrap = 2, SlotManaSucker = 3, SlotMagnet = 4, SlotTeleport = 5;

// An Internet client flashes the panel slot of its own player who laid the item.
void FlashOwnSlot(int32_t Owner, int8_t Slot) {
    if (InternetClient && IsLocal(Owner))
        FlashPanelSlot(static_cast<int8_t>(Owner), Slot);
}

void ApplyKey(BinReader &e) {
    const uint8_t item = e.U8();
    if (e.Ok())
        UnlockKeyDoorsNet(item);
}

void AddFootprint(BinReader &e) {
    AddFootprintNet(ReadBytes(e, e.Remaining()));
}

void AddWaterSplash(BinReader &e) {
    AddWaterSplashNet(ReadBytes(e, e.Remaining()));
}

// A fire trap's event: its owner in the low half of the first byte.
void AddFireTrap(std::span<const uint8_t> e) {
    AddFireTrapNet(e);
    FlashOwnSlot(e[0] & 15, SlotFireTrap);
}

// A bomb or a fire trap laid in water only fizzles.
void ApplyFizzle(BinReader &e) {
    const uint8_t floor = e.U8();
    const TMapPoint at = ReadPosition(e);
    if (e.Ok() && floor < MapLayerCount)
        PlayQuickSound(EffectSounds.Put23b, 100, 30, 300, at.X, at.Y, floor, 94 + Random(6));
}

// A magnet's event: its owner in the low half of the first byte and its kind (0 laid, 1 grown, 2
// removed) in the sixth. A growth applies whatever its serial; the others only when newer.
void ApplyMagnet(BinReader &e) {
    const std::span<const uint8_t> event = ReadBytes(e, e.Remaining() - 1);
    const uint8_t serial = e.U8();
    if (!e.Ok())
        return;
    const bool newer = Newer(SerialMagnet, serial);
    const uint8_t kind = event[5];
    if (!newer && kind != 1)
        return;
    AddMagnetNet(event);
    if (newer && kind == 0)
        FlashOwnSlot(event[0] & 15, SlotMagnet);
}

// A teleport's event: its owner in bits 1..3 of the first byte.
void AddTeleport(std::span<const uint8_t> e) {
    AddTeleportNet(e);
    FlashOwnSlot((e[0] >> 1) & 7, SlotTeleport);
}

void ApplyHeroAction(std::span<const uint8_t> e) {
    ApplyRemoteHeroAction(e.data(), e.size());
}

// A switch's state on a culling client: its index and state in one byte, then the serial.
void ApplySwitchState(BinReader &e) {
    const uint8_t state = e.U8();
    const uint8_t serial = e.U8();
    if (e.Ok() && Newer(SerialSwitch, serial))
        SetSwitchNet(state);
}

// A switch use replays at most a second of its switch's steps.
void ApplySwitchUse(BinReader &e) {
    const uint8_t which = e.U8();
    const uint8_t state = e.U8();
    const int32_t time = ReadInt24(e);
    if (e.Ok())
        UseSwitchNet(which, state, std::max(time, GameTime - MaxFrameTicks));
}

// A mana sucker's flight: its owner in the high half of the ninth byte.
void AddManaSuckerFlight(std::span<const uint8_t> e) {
    AddManaSuckerNet(e);
    FlashOwnSlot(e[8] >> 4, SlotManaSucker);
}

void ApplyKill(BinReader &e) {
    const uint8_t kind = e.U8();
    const int8_t victim = e.I8(), killer = e.I8();
    const uint8_t serial = e.U8();
    if (e.Ok() && Newer(SerialKill, serial))
        AddKillNotice(kind, victim, killer);
}

// Chat lines: the head (the phrase voice, the kill kind, victim and killer, the speaker, the serial and
// the text's length), then the text.
bool ApplyChat(const TFrameSection &s, TFrameState &) {
    BinReader r = SectionReader(s);
    for (size_t i = 0; i < s.Count; ++i) {
        const int8_t phrase = r.I8();
        const uint8_t killKind = r.U8();
        const int8_t victim = r.I8(), killer = r.I8(), speaker = r.I8();
        const uint8_t serial = r.U8();
        const uint8_t length = r.U8();
        const std::span<const uint8_t> text = ReadBytes(r, length);
        if (!r.Ok())
            break;
        if (Newer(SerialChat, serial))
            AddChatLine(phrase, killKind, victim, killer, std::string(text.begin(), text.end()), speaker);
    }
    return true;
}

void PlayPainSound(BinReader &e) {
    const uint8_t player = e.U8();
    if (e.Ok())
        PlayHeroPain(player);
}

void PlayFightSound(BinReader &e) {
    const uint8_t player = e.U8();
    const uint8_t serial = e.U8();
    if (e.Ok() && Newer(SerialFightSound, serial))
        PlayHeroFight(player);
}

// A hit cry: the victim in the high half, the attacker in the low half.
void PlayHitSound(BinReader &e) {
    const uint8_t players = e.U8();
    const uint8_t serial = e.U8();
    if (e.Ok() && Newer(SerialHitSound, serial))
        PlayHeroHit(players >> 4, players & 15);
}

void ApplyFlight(BinReader &e) {
    const uint8_t serial = e.U8(), emitter = e.U8(), steps = e.U8();
    if (e.Ok())
        LaunchFlyingObjectNet(serial, emitter, steps);
}

// A flying object's hit: its serial (a word of which the low byte counts), then where.
void ApplyFlightHit(BinReader &e) {
    const uint16_t serial = e.U16();
    const int16_t x = e.I16(), y = e.I16();
    if (e.Ok())
        ExplodeFlyingObjectNet(static_cast<uint8_t>(serial), x, y);
}

// A beast's sound: the beast's point, then which of its six sounds.
void PlayBeastSoundAt(BinReader &e) {
    const TMapPoint at = ReadPosition(e);
    const uint8_t sound = e.U8();
    if (e.Ok() && sound <= 5)
        PlayBeastSound(CurrentFloor, at.X, at.Y, sound);
}

// ---------------------------------------------------------------------------------------------------
// The notices for one of the client's own players: Slot 0 the first, 1 the second.

// The player who hurt the own player, fatally or not.
template <int Slot, bool Fatal> bool ApplyHurt(const TFrameSection &s, TFrameState &) {
    BinReader r = SectionReader(s);
    const uint8_t serial = r.U8();
    const uint8_t attacker = r.U8();
    if (!r.Ok())
        return true;
    const TPlayerRec *p = LocalPlayer(Slot);
    if (Newer(Slot == 0 ? SerialHurt1 : SerialHurt2, serial) && p != nullptr && PlayerIndexInGame(attacker))
        PlayerHurt(static_cast<int16_t>(p->Index), attacker, Fatal ? 1 : 0);
    return true;
}

void ShowManaFlowNet(int32_t Player, bool Flow) {
    TPlayerRec &p = PlayerRecords[Player];
    if (Flow) {
        p.ManaFlowGlow = 30;
        PlayManaTanking(p);
    } else {
        EndManaTanking(p);
    }
}

// The start of a mana flow (Flow), or its end with the tank full.
template <int Slot, bool Flow> bool ApplyManaFlow(const TFrameSection &s, TFrameState &) {
    constexpr TEventSerialKind Kind = Flow ? (Slot == 0 ? SerialManaFlow1 : SerialManaFlow2)
                                           : (Slot == 0 ? SerialManaTank1 : SerialManaTank2);
    BinReader r = SectionReader(s);
    const uint8_t serial = r.U8();
    TPlayerRec *p = LocalPlayer(Slot);
    if (r.Ok() && Newer(Kind, serial) && p != nullptr)
        ShowManaFlowNet(p->Index, Flow);
    return true;
}

bool ApplyMessageSound(const TFrameSection &s, TFrameState &) {
    BinReader r = SectionReader(s);
    const uint8_t serial = r.U8();
    if (r.Ok() && Newer(SerialMessageSound, serial) && LocalPlayer(0) != nullptr)
        PlayMessageSound(LocalPlayer1);
    return true;
}

// Panel slots 0 and 1 of an own player flash; each slot keeps its own last serial.
template <int Slot> bool ApplyPanelNotice(const TFrameSection &s, TFrameState &) {
    const int panel = s.Tag - (Slot == 0 ? TagPanelNotice1 : TagPanelNotice2);
    BinReader r = SectionReader(s);
    const uint8_t serial = r.U8();
    uint8_t &last = LastPanelSerials[Slot][panel];
    if (!r.Ok() || !IsNewerFrame(serial, last))
        return true;
    last = serial;
    if (const TPlayerRec *p = LocalPlayer(Slot))
        FlashPanelSlot(static_cast<int8_t>(p->Index), static_cast<int8_t>(panel));
    return true;
}

// A panel slot of an own player flashes (a client that does not cull gets a flag for each slot).
template <int Slot> bool ApplyPanelFlash(const TFrameSection &s, TFrameState &) {
    const int panel = s.Tag - (Slot == 0 ? TagPanelFlash1 : TagPanelFlash2);
    if (LocalPlayer(Slot) != nullptr)
        FlashPanelSlot(static_cast<int8_t>(Slot == 0 ? LocalPlayer1 : LocalPlayer2),
                       static_cast<int8_t>(panel));
    return true;
}

// An own player took a pickup (mana, shield, sword, boots or vision): its flight to the panel starts at
// the screen point.
template <int Slot> bool ApplyPickupTaken(const TFrameSection &s, TFrameState &) {
    static void (*const take[PickupNoticeKinds])(int16_t, int16_t, int16_t) = {
        TakeManaPickup, TakeShieldPickup, TakeSwordPickup, TakeBootsPickup, TakeVisionPickup};
    const int kind = s.Tag - (Slot == 0 ? TagPickupTaken1 : TagPickupTaken2);
    BinReader r = SectionReader(s);
    const TMapPoint at = ReadPosition(r);
    const uint8_t serial = r.U8();
    if (!r.Ok())
        return true;
    const TEventSerialKind serialKind =
        static_cast<TEventSerialKind>((Slot == 0 ? SerialPickupTaken1 : SerialPickupTaken2) + kind);
    const TPlayerRec *p = LocalPlayer(Slot);
    if (Newer(serialKind, serial) && p != nullptr)
        take[kind](static_cast<int16_t>(p->Index), at.X, at.Y);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// The game's state.

bool ApplyQuake(const TFrameSection &s, TFrameState &f) {
    BinReader r = SectionReader(s);
    const uint8_t level = r.U8();
    if (!r.Ok())
        return true;
    f.Quake = true;
    StartEarthquake(level);
    return true;
}

bool ApplyPlayerLeft(const TFrameSection &s, TFrameState &) {
    BinReader r = SectionReader(s);
    const uint8_t serial = r.U8();
    const uint8_t player = r.U8();
    if (r.Ok() && Newer(SerialPlayerLeft, serial))
        ShowPlayerLeft(player);
    return true;
}

// The results: which of the client's players won, the game's events, each player's counts and whether
// its computer is the host's, the winner, and the series (the host's next map and its counts).
struct TPlayerResult {
    int16_t Score = 0;
    uint16_t Kills = 0, LevelsWon = 0, Deaths = 0;
    uint8_t Ready = 0, Connected = 0;
};

TPlayerResult ReadPlayerResult(BinReader &r) {
    TPlayerResult p;
    p.Score = r.I16();
    p.Kills = r.U16();
    p.LevelsWon = r.U16();
    p.Deaths = r.U16();
    p.Ready = r.U8();
    p.Connected = r.U8();
    return p;
}

void ReadFrameEvents(BinReader &r) {
    const uint16_t events = r.U16();
    FrameEvents.clear();
    for (size_t i = 0; i < events && r.Ok(); ++i) {
        TFrameEvent e;
        e.Player = r.U8();
        e.Kind = r.U8();
        e.Other = r.U8();
        e.Reserved = r.U8();
        e.Time = r.I32();
        if (r.Ok())
            FrameEvents.push_back(e);
    }
    FrameEventCount = static_cast<uint16_t>(FrameEvents.size());
}

void ApplyPlayerResults(BinReader &r) {
    const int32_t slots = LobbySlotsInUse();
    for (int32_t p = 0; p < PlayerCount; ++p) {
        const TPlayerResult result = ReadPlayerResult(r);
        if (!r.Ok())
            return;
        if (p < slots) {
            LobbySlots[p].Ready = result.Ready == 1 ? 1 : 0;
            LobbySlots[p].Connected = result.Connected == 1 ? 1 : 0;
        }
        if (p >= PlayerRecordCapacity)
            continue;
        TPlayerRec &rec = PlayerRecords[p];
        rec.Score = result.Score;
        rec.Kills = result.Kills;
        rec.LevelsWon = result.LevelsWon;
        rec.Deaths = result.Deaths;
    }
}

void ClearLevelWinners() {
    for (int32_t p = 0; p < PlayersInGame(); ++p)
        PlayerRecords[p].LevelWinner = 0;
}

bool ApplyLevelOver(const TFrameSection &s, TFrameState &) {
    LevelOver = 1;
    StopAllSounds();
    ClearLevelWinners();
    BinReader r = SectionReader(s);
    const uint8_t ownWinner = r.U8();
    if (TPlayerRec *own = LocalPlayer(0))
        own->LevelWinner = ownWinner == 1;
    ReadFrameEvents(r);
    ApplyPlayerResults(r);
    const uint8_t winner = r.U8();
    ClearLevelWinners();
    if (r.Ok() && PlayerIndexInGame(winner))
        PlayerRecords[winner].LevelWinner = 1;
    // The series: the host's next map (shown, never loaded from here) and its counts.
    const uint8_t nameLength = r.U8();
    const std::span<const uint8_t> name = ReadBytes(r, nameLength);
    const uint8_t remaining = r.U8(), played = r.U8(), total = r.U8();
    if (!r.Ok())
        return true;
    PlayList.ServerMapName.assign(name.begin(), name.end());
    PlayList.GamesRemaining = remaining;
    PlayList.GamesPlayed = played;
    PlayList.TotalGames = total;
    return true;
}

// The host starts the next level: the client shows the waiting screen and tells the host it is ready.
// Nothing after it in the frame is applied.
bool ApplyLevelStart(const TFrameSection &, TFrameState &) {
    MenuNeedsInit = 1;
    ClientGameFrame();
    ShowWaitingScreen();
    StartTransition();
    Draw_Game();
    WaitingForPlayers = 1;
    SendLoadedAck();
    return false;
}

bool ApplyPaused(const TFrameSection &, TFrameState &) {
    PauseRequested = 1;
    return true;
}

// Bounded: a host that sends them every frame cannot grow the list without end.
bool ApplyFrameStats(const TFrameSection &s, TFrameState &) {
    BinReader r = SectionReader(s);
    const std::span<const uint8_t> stats = ReadBytes(r, FrameStatsBytes);
    if (r.Ok() && NetStats.Samples.size() < NetStatsSampleCapacity)
        CountFrameStats(stats.data());
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Which applier takes which section. A section without one (lights, skipped bytes) is read and left.
// An applier returns false when the frame stops at its section.

using TSectionApplier = bool (*)(const TFrameSection &, TFrameState &);

constexpr std::array<TSectionApplier, 256> MakeSectionAppliers() {
    std::array<TSectionApplier, 256> t{};
    t[TagOwnLong] = ApplyOwnPlayer<true>;
    t[TagOwnShort] = ApplyOwnPlayer<false>;
    t[TagPlayersSpecial] = EachEntry<ApplySpecialPlayer>;
    t[TagPlayersPlain] = EachEntry<ApplyPlainPlayer>;
    t[TagTraps] = ApplyTraps;
    t[TagEmitters] = ApplyEmitters;
    t[TagDoors] = ApplyDoors;
    t[TagContainers] = EachEntry<ApplyContainer>;
    t[TagBeasts] = EachEntry<ApplyBeast>;
    t[TagCastBeasts] = EachEntry<ApplyCastBeast<false>>;
    t[TagCastBeastsMoving] = EachEntry<ApplyCastBeast<true>>;
    t[TagGhosts] = EachEntry<ApplyGhost>;
    t[TagSnakes] = EachEntry<ApplySnake>;
    t[TagCorpses] = EachEntry<ApplyCorpse>;
    t[TagCulledCorpses] = EachEntry<ApplyCulledCorpse>;
    t[TagInventory1] = ApplyInventory<0>;
    t[TagInventory2] = ApplyInventory<1>;
    t[TagItems1] = EachEntry<ApplyItemFlight<0>>;
    t[TagItems2] = EachEntry<ApplyItemFlight<1>>;
    t[TagKeys] = EachEntry<ApplyKey>;
    t[TagFootprints] = EachEntry<AddFootprint>;
    t[TagSplashes] = EachEntry<AddWaterSplash>;
    t[TagItemBags] = ApplyItemBags;
    t[TagBombs] = EachEntry<ApplyNewEvent<SerialBomb, AddBombNet>>;
    t[TagFireTraps] = EachEntry<ApplyNewEvent<SerialFireTrap, AddFireTrap>>;
    t[TagFireTrapsSprung] = EachEntry<ApplyNewEvent<SerialFireTrapSprung, TriggerFireTrapNet>>;
    t[TagFizzles] = EachEntry<ApplyFizzle>;
    t[TagBursts] = EachEntry<ApplyNewEvent<SerialBurst, AddParticleBurstNet>>;
    t[TagMagnets] = EachEntry<ApplyMagnet>;
    t[TagTeleports] = EachEntry<ApplyNewEvent<SerialTeleport, AddTeleport>>;
    t[TagTeleportsGone] = EachEntry<ApplyNewEvent<SerialTeleportGone, RemoveTeleportNet>>;
    t[TagHeroActions] = EachEntry<ApplyNewEvent<SerialHeroAction, ApplyHeroAction>>;
    t[TagProjectiles] = EachEntry<ApplyNewEvent<SerialProjectile, LaunchProjectileNet>>;
    t[TagLightning] = EachEntry<ApplyNewEvent<SerialLightning, StartLightningSpellNet>>;
    t[TagSwitchStates] = EachEntry<ApplySwitchState>;
    t[TagSwitchUses] = EachEntry<ApplySwitchUse>;
    t[TagSuckerFlights] = EachEntry<ApplyNewEvent<SerialSuckerFlight, AddManaSuckerFlight>>;
    t[TagSuckerShots] = EachEntry<ApplyNewEvent<SerialSuckerShot, AddManaSuckerShotNet>>;
    t[TagKills] = EachEntry<ApplyKill>;
    t[TagChat] = ApplyChat;
    t[TagPainSounds] = EachEntry<PlayPainSound>;
    t[TagFightSounds] = EachEntry<PlayFightSound>;
    t[TagHitSounds] = EachEntry<PlayHitSound>;
    t[TagFlights] = EachEntry<ApplyFlight>;
    t[TagFlightHits] = EachEntry<ApplyFlightHit>;
    t[TagBeastSounds] = EachEntry<PlayBeastSoundAt>;
    t[TagHurt1] = ApplyHurt<0, false>;
    t[TagHurtFatal1] = ApplyHurt<0, true>;
    t[TagHurt2] = ApplyHurt<1, false>;
    t[TagHurtFatal2] = ApplyHurt<1, true>;
    t[TagManaFlow1] = ApplyManaFlow<0, true>;
    t[TagManaTank1] = ApplyManaFlow<0, false>;
    t[TagManaFlow2] = ApplyManaFlow<1, true>;
    t[TagManaTank2] = ApplyManaFlow<1, false>;
    t[TagMessageSound] = ApplyMessageSound;
    for (int panel = 0; panel < 2; ++panel) {
        t[TagPanelNotice1 + panel] = ApplyPanelNotice<0>;
        t[TagPanelNotice2 + panel] = ApplyPanelNotice<1>;
    }
    for (int panel = 0; panel < PanelFlashSlots; ++panel) {
        t[TagPanelFlash1 + panel] = ApplyPanelFlash<0>;
        t[TagPanelFlash2 + panel] = ApplyPanelFlash<1>;
    }
    for (int kind = 0; kind < PickupNoticeKinds; ++kind) {
        t[TagPickupTaken1 + kind] = ApplyPickupTaken<0>;
        t[TagPickupTaken2 + kind] = ApplyPickupTaken<1>;
    }
    t[TagQuake] = ApplyQuake;
    t[TagPickupsSpawned] = EachEntry<ApplyNewEvent<SerialPickupSpawn, SpawnPickupNet>>;
    t[TagPickupsGone] = EachEntry<ApplyNewEvent<SerialPickupGone, RemovePickupNet>>;
    t[TagPlayerLeft] = ApplyPlayerLeft;
    t[TagLevelOver] = ApplyLevelOver;
    t[TagLevelStart] = ApplyLevelStart;
    t[TagPaused] = ApplyPaused;
    t[TagFrameStats] = ApplyFrameStats;
    return t;
}

constexpr std::array<TSectionApplier, 256> SectionAppliers = MakeSectionAppliers();

// The world's readers of the queued events take the event without its serial.
static_assert(SectionEntryBytes(TagBombs) == BombEventSize + 1);
static_assert(SectionEntryBytes(TagFireTraps) == FireTrapEventSize + 1);
static_assert(SectionEntryBytes(TagFireTrapsSprung) == FireTrapEventSize + 1);
static_assert(SectionEntryBytes(TagBursts) == ParticleBurstEventSize + 1);
static_assert(SectionEntryBytes(TagMagnets) == MagnetEventSize + 1);
static_assert(SectionEntryBytes(TagTeleports) == TeleportEventSize + 1);
static_assert(SectionEntryBytes(TagTeleportsGone) == TeleportRemovedEventSize + 1);
static_assert(SectionEntryBytes(TagHeroActions) == RemoteHeroActionSize + 1);
static_assert(SectionEntryBytes(TagProjectiles) == ProjectileEventSize + 1);
static_assert(SectionEntryBytes(TagLightning) == LightningSpellEventSize + 1);
static_assert(SectionEntryBytes(TagSuckerFlights) == ManaSuckerEventSize + 1);
static_assert(SectionEntryBytes(TagSuckerShots) == ManaSuckerEventSize + 1);
static_assert(SectionEntryBytes(TagPickupsSpawned) == PickupEventSize + 1);
static_assert(SectionEntryBytes(TagPickupsGone) == PickupEventSize + 1);
static_assert(SectionEntryBytes(TagFootprints) == FootprintEventSize);
static_assert(SectionEntryBytes(TagSplashes) == WaterSplashEventSize);
static_assert(ItemBagEntryBytes == ItemBagEntrySize);

// Applies one section. False when the frame stops here.
bool ApplySection(const TFrameSection &s, TFrameState &f) {
    const TSectionApplier apply = SectionAppliers[s.Tag];
    return apply == nullptr || apply(s, f);
}

} // namespace

void ResetClientFrameState() {
    LastFrameSequence = 0;
    StrayRun = 0;
    MaxFrameSize = 0;
    std::fill(&LastPanelSerials[0][0], &LastPanelSerials[0][0] + 4, uint8_t{0});
}

bool IsNewerFrame(uint8_t New, uint8_t Last) {
    return (New > Last && !(New > 200 && Last < 100)) || (Last > 200 && New < 100);
}

void ClientHandleMessage(const uint8_t *Data, size_t Size) {
    SetErrSite(81121);
    AddFrameSizeSample(static_cast<int16_t>(std::min<size_t>(Size, INT16_MAX)));
    if (Data == nullptr || Size == 0 || ClientHandleLobbyMessage(Data, Size))
        return;
    if (Data[0] == MsgServerFrame)
        ApplyServerFrame({Data, Size});
}

void ApplyServerFrame(std::span<const uint8_t> Frame) {
    SetErrSite(81122);
    static std::vector<TFrameSection> sections;
    if (!ReadFrameSections(Frame, PlayerCount, sections))
        return;
    WaitingForPlayers = 0;
    Paused = 0;
    ClientPrepareFrame();
    const int32_t floor = PlayerIndexInGame(LocalPlayer1) ? PlayerRecords[LocalPlayer1].Floor : 0;
    for (int32_t p = 0; p < PlayersInGame(); ++p)
        if (p != LocalPlayer1) {
            PlayerRecords[p].FromServer = 0;
            PlayerRecords[p].Floor = static_cast<uint8_t>(floor);
        }
    TFrameState f;
    f.Size = static_cast<int32_t>(Frame.size());
    for (const TFrameSection &s : sections)
        if (!ApplySection(s, f))
            return;
    if (WorldNumber == 3 && !f.Quake)
        StartEarthquake(0);
    ClientGameFrame();
    ServerFrameReady = 1;
}

void SaveLastValues() {
    for (int32_t i = 0; i < PlayersInGame(); ++i) {
        TPlayerRec &p = PlayerRecords[i];
        p.PrevAnimFrame = p.AnimFrame;
        p.SpecialActiveCopy = p.SpecialActive;
        p.SpecialPowerOnCopy = p.SpecialPowerOn;
        PrevSpecialFlag[i] = p.TracksOn;
    }
    for (int32_t i = 0; i < ContainersInMap(); ++i)
        PrevContainerOpen[i] = Containers[i].OpenProgress;
    for (int32_t i = 0; i < DoorsInMap(); ++i)
        PrevDoorSteps[i] = Doors[i].OpenStep;
}

void ClearContainerStates() {
    for (int32_t i = 0; i < ContainersInMap(); ++i)
        Containers[i].OpenProgress = 0;
}

void ClientPrepareFrame() {
    SaveLastValues();
    ClearLights();
    RotateBeastLists();
    ClearContainerStates();
}

void UpdateLocalViewSize() {
    if (!PlayerIndexInGame(LocalPlayer1))
        return;
    TPlayerRec &p = PlayerRecords[LocalPlayer1];
    p.ViewSize[0] =
        static_cast<int16_t>(ViewPortWidth - static_cast<int32_t>(ViewPortWidth * p.ZoomFraction));
    p.ViewSize[1] =
        static_cast<int16_t>(ViewPortHeight - static_cast<int32_t>(ViewPortHeight * p.ZoomFraction));
}

void ClientGameFrame() {
    SetErrSite(81061);
    BlinkTicks = static_cast<int16_t>(std::min(BlinkTicks + std::max(FrameTicks, 0), 30000));
    while (BlinkTicks > 30) {
        BlinkTicks = static_cast<int16_t>(BlinkTicks - 30);
        CursorBlink = CursorBlink ? 0 : 1;
    }
    UpdateLookUpLevelP1();
    UpdateLookUpLevelP2();
    StepsSinceFrame += FrameTicks;
    if (TPlayerRec *p = LocalPlayer(0))
        FindUseTarget(*p);
    if (TPlayerRec *p = LocalPlayer(1); p != nullptr && SplitScreen)
        FindUseTarget(*p);
    UpdateWorldTint();
    TickLightCycle();
    TickLightFlicker(FrameTicks);
    for (int32_t i = 0; i < PlayersInGame(); ++i) {
        TPlayerRec &p = PlayerRecords[i];
        uint16_t depth = 0, area = 0;
        p.InWater = IsWaterAt(p.Floor, p.X, p.Y, depth, area) ? 1 : 0;
        if (p.InWater) {
            p.WaterDepth = static_cast<int16_t>(depth);
            p.WaterArea = area;
        }
    }
    SetCursorFromTarget();
    UpdateLocalViewSize();
    TickExitGate();
    TickManaBubbles();
    TickAnimClocks();
    TickItemFlies();
    TickPickups();
    TickFootprints();
    TickWaterRipples();
    TickItemBags();
    TickBombs();
    TickMagnets();
    TickTeleports();
    TickProjectiles();
    TickManaSuckerFlights();
    TickManaSuckerShots();
    TickRivers();
    TickSecretEffect();
    AnimateGhostsNet();
    for (int32_t k = 0; k < FrameTicks; ++k) {
        TickLightningSpells();
        TickParticleBursts();
        TickFireTraps();
        if (!InternetClient) {
            TickEmitters();
            TickAllTraps();
        }
        TickKeyHints();
    }
    if (WorldNumber == 3)
        TickFlyingObjectsClient();
    for (int32_t i = 0; i < PlayersInGame(); ++i)
        if (PlayerRecords[i].IsOut)
            TickPixelCloud(PlayerRecords[i].DeathCloud);
    ++ClientStepCount;
    PlayClientStateSounds();
    AgeMessageLines();
    TickLastAttacker();
    ManaRefill();
    TickPanelSlotFlashes();
}

void PlayStepSounds(int16_t Player) {
    if (!PlayerIndexInGame(Player))
        return;
    const TPlayerRec &p = PlayerRecords[Player];
    const auto crossed = [&](int32_t first, int32_t last) {
        if (p.PrevAnimFrame < first || p.PrevAnimFrame > last || p.AnimFrame < first || p.AnimFrame > last)
            return false;
        return (((p.PrevAnimFrame - first) % 16) < 8) != (((p.AnimFrame - first) % 16) < 8);
    };
    if (crossed(16, 271) || (p.HeroClass == ClassSkeleton && crossed(500, 756)))
        PlayHeroStep(Player);
}

void PlayClientStateSounds() {
    SetErrSite(81123);
    for (int16_t i = 0; i < PlayersInGame(); ++i) {
        TPlayerRec &p = PlayerRecords[i];
        if (!p.FromServer || p.HeroClass > 7)
            continue;
        PlayStepSounds(i);
        const THeroSoundSet &set = HeroSounds.Heroes[p.HeroClass];
        const auto play = [&](int32_t sound, int32_t volume, int32_t speed) {
            PlaySound3D(sound, SoundClassMapEffect, false, static_cast<uint32_t>(speed), volume, 45, 350,
                        static_cast<float>(p.X), static_cast<float>(p.Y), 0, false, false, 0, p.Floor);
        };
        if (p.HeroClass == ClassMagician && p.SpecialActive != p.SpecialActiveCopy)
            play(set.Magic, 150, p.SpecialActive ? 93 : 100);
        else if (p.HeroClass == ClassFogWoman && p.SpecialPowerOn != p.SpecialPowerOnCopy)
            play(p.SpecialPowerOn ? set.Magic01 : set.Magic02, 100, 95 + Random(6));
        else if (p.HeroClass == ClassBeastMaster && p.AnimFrame >= 500 && p.AnimFrame <= 800 &&
                 (p.PrevAnimFrame < 500 || p.PrevAnimFrame > 800))
            play(Random(2) ? set.Special3 : set.Special2, 100, 95 + Random(6));
        else if (p.HeroClass == ClassOrc && IsLocal(i) && p.TracksOn && !PrevSpecialFlag[i])
            play(set.Magic, 100, 95 + Random(6));
    }
    for (int32_t i = 0; i < ContainersInMap(); ++i) {
        const TContainer &c = Containers[i];
        const bool opened = PrevContainerOpen[i] == 0 && c.OpenProgress > 0;
        const bool closed = PrevContainerOpen[i] == 29 && c.OpenProgress < 29;
        if (opened || closed)
            PlayQuickSound(opened ? EffectSounds.CaddyOpen01 : EffectSounds.CaddyClose01, 80, 30, 400, c.X,
                           c.Y, c.Floor, 91 + Random(10));
    }
    const int16_t full = WorldNumber == 3 ? 25 : 40;
    const bool forest = WorldNumber == 2;
    for (int32_t i = 0; i < DoorsInMap(); ++i) {
        const TDoor &d = Doors[i];
        if (PrevDoorSteps[i] == 0 && d.OpenStep > 0)
            PlayQuickSound(forest ? EffectSounds.DoorOpen : EffectSounds.DoorOpen01, 100, 40, 400, d.X, d.Y,
                           d.Floor, 100);
        else if (PrevDoorSteps[i] == full && d.OpenStep < full)
            PlayQuickSound(forest ? EffectSounds.DoorClose : EffectSounds.DoorClose01, 100, forest ? 40 : 45,
                           forest ? 400 : 550, d.X, d.Y, d.Floor, 100);
    }
}

#include "net/client_frame.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/err_sites.h"
#include "core/fights.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/main_loop.h"
#include "core/player_controls.h"
#include "core/players.h"
#include "core/random.h"
#include "core/use_targets.h"
#include "core/window_layout.h"
#include "creatures/beast_net.h"
#include "creatures/beasts.h"
#include "creatures/ghost.h"
#include "data/map_data.h"
#include "frontend/lobby.h"
#include "frontend/menu.h"
#include "media/hero_sounds.h"
#include "media/sound.h"
#include "media/sound_catalogue.h"
#include "net/chat.h"
#include "net/event_queues.h"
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
uint8_t StraySeen = 0;

namespace {

// The most steps one frame makes the client run.
constexpr int32_t MaxFrameTicks = 100;
// How far apart two own-player entry numbers may be and still follow one another. A number further from
// the last one applied, either way, is not taken for the host's count: that frame alone is dropped,
// unless the next frame goes on from it (the host's count really moved on, while frames were lost).
constexpr int64_t FrameSequenceWindow = 100;
// The frame-statistics samples a client keeps at most.
constexpr size_t NetStatsSampleCapacity = 100000;

constexpr uint8_t ClassBeastMaster = 1, ClassMagician = 2, ClassSkeleton = 3, ClassFogWoman = 4, ClassOrc = 7;

// The client's previous door and container states, for the sounds of their changes.
int16_t PrevDoorSteps[DoorCapacity] = {};
int16_t PrevContainerOpen[ContainerCapacity] = {};
// Each player's previous Orc special flag and the frame's state came from the host.
uint8_t PrevSpecialFlag[PlayerRecordCapacity] = {};

// The frame being applied and where its reader stands.
struct TFrameState {
    int32_t Size = 0;
    int OwnEntries = 0;
    bool Quake = false;
    bool Dropped = false;
};

// The local player of a client slot (0 first, 1 second); nullptr when the client has none there.
TPlayerRec *LocalPlayer(int Slot) {
    const int32_t p = Slot == 0 ? LocalPlayer1 : LocalPlayer2;
    return PlayerIndexInGame(p) ? &PlayerRecords[p] : nullptr;
}

bool IsLocal(int32_t p) {
    return p >= 0 && (p == LocalPlayer1 || p == LocalPlayer2);
}

uint16_t U16(const uint8_t *b) {
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

bool Newer(TEventSerialKind Kind, uint8_t Serial) {
    if (!IsNewerFrame(Serial, EventSerials[Kind]))
        return false;
    EventSerials[Kind] = Serial;
    return true;
}

void Unpack(const uint8_t *b, int32_t &X, int32_t &Y) {
    int16_t x = 0, y = 0;
    UnpackPosition(b, x, y);
    X = x;
    Y = y;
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

// The four state bytes of a long own-player entry or a special player entry: the hero state, out of
// the level, the teleport progress (signed) and the teleport-state byte. A frame never puts a player
// out of the level. An own player that starts teleporting hears it.
void ApplyStateBytes(TPlayerRec &p, const uint8_t *b, bool OwnPlayer) {
    const int8_t progress = static_cast<int8_t>(b[2]);
    if (OwnPlayer && !p.Teleporting && progress > 0)
        PlaySound3D(EffectSounds.Teleport01, SoundClassMapEffect, false, 100, 100, 15, 350,
                    static_cast<float>(p.X), static_cast<float>(p.Y), 0, false, false, 0, p.Floor);
    p.TeleportTime = progress;
    p.Teleporting = progress > 0;
    if (p.Teleporting) {
        p.TeleportOwner = b[3];
        p.TeleportFrom[0] = p.X;
        p.TeleportFrom[1] = p.Y;
        p.TeleportFrom[3] = p.Floor;
    }
    if (b[1] == 0)
        p.IsOut = 0;
    SetHeroState(p, b[0], OwnPlayer);
}

// Sections 1 and 2. False when the entry is older than the last one applied: the frame stops.
bool ApplyOwnPlayer(const uint8_t *e, bool LongForm, TFrameState &f) {
    const int slot = f.OwnEntries++;
    const uint32_t seq = e[0] | (e[1] << 8) | (e[2] << 16) | (static_cast<uint32_t>(e[3]) << 24);
    TPlayerRec *pp = slot < 2 ? LocalPlayer(slot) : nullptr;
    if (pp != nullptr)
        pp->FromServer = 1;
    const int64_t ahead = static_cast<int64_t>(seq) - static_cast<uint32_t>(LastFrameSequence);
    if (ahead < -FrameSequenceWindow || ahead > FrameSequenceWindow) {
        const bool goesOn = StraySeen && seq > StraySequence && seq - StraySequence <= FrameSequenceWindow;
        StraySeen = 1;
        StraySequence = seq;
        if (!goesOn)
            return false;
    } else if (ahead < 0) {
        return false;
    } else {
        MaxDroppedFrames = std::max<int32_t>(MaxDroppedFrames, static_cast<int32_t>(ahead - 1));
    }
    StraySeen = 0;
    LastFrameSequence = static_cast<int32_t>(seq);
    FrameSizeRing[FrameSizeRingIndex] = f.Size;
    FrameSizeRingIndex = (FrameSizeRingIndex + 1) % 30;
    int64_t sum = 0;
    for (int32_t s : FrameSizeRing)
        sum += s;
    AvgFrameSize = static_cast<int32_t>(sum / 30);
    if (LastFrameSequence > 5)
        MaxFrameSize = std::max(MaxFrameSize, f.Size);
    if (slot == 0) {
        const int32_t old = GameTime;
        GameTime = UnpackInt24(e + 4);
        // A gap of more than a second is run as one second: a time from the wire never makes the client
        // run the world for minutes at once.
        FrameTicks = std::clamp(GameTime - old, 1, MaxFrameTicks);
        UpdateReceiveRate(FrameTicks);
        ResetClientSteps();
    }
    if (pp == nullptr)
        return true;
    TPlayerRec &p = *pp;
    const uint8_t floor = e[7] & 15;
    // A floor the map lacks keeps the player where it is.
    if (floor < MapLayerCount) {
        p.Floor = floor;
        CurrentFloor = floor;
    }
    p.BootsTime = (e[7] & 128) ? 3000 : 0;
    p.VisionTime = (e[7] & 64) ? 3000 : 0;
    int16_t vx = 0, vy = 0;
    UnpackPosition(e + 8, vx, vy);
    p.ViewOrigin[0] = vx;
    p.ViewOrigin[1] = vy;
    const uint8_t *at = e + 11;
    const uint8_t fade = LongForm ? *at++ : 255;
    p.ZoomFraction = *at++ / 510.0f;
    p.Mana = *at++ / 2.55f;
    p.Dying = 0;
    p.DeathTimer = 0;
    Unpack(at, p.X, p.Y);
    at += 3;
    p.AnimFrame = U16(at);
    at += 2;
    p.FacingAngle = *at++ * 360.0f / 255.0f;
    p.ViewFade = fade;
    if (LongForm) {
        p.ContainerOpened = at[0];
        p.UsingContainer = at[1] & 1;
        p.WalkingToUse = (at[1] >> 1) & 1;
        p.ActiveUseKind = at[1] >> 2;
    } else {
        p.ContainerOpened = p.UsingContainer = p.WalkingToUse = 0;
        p.ActiveUseKind = 0;
    }
    // The pointer follows this computer's mouse.
    int32_t mx = MouseState.X, my = MouseState.Y;
    if (SplitScreen && ScreenWidth > 0 && ScreenHeight > 0) {
        mx = mx * 1024 / ScreenWidth;
        my = my * 768 / ScreenHeight;
    }
    p.PointerView[0] = static_cast<int16_t>(mx);
    p.PointerView[1] = static_cast<int16_t>(my);
    p.PointerMap[0] = static_cast<int16_t>(p.ViewOrigin[0] + mx);
    p.PointerMap[1] = static_cast<int16_t>(p.ViewOrigin[1] + my);
    UpdatePointerTarget(p.Index);
    if (LongForm) {
        ApplyStateBytes(p, at + 2, true);
    } else {
        static const uint8_t plain[4] = {0, 0, 0, 0};
        ApplyStateBytes(p, plain, true);
    }
    const int32_t v = std::max<int32_t>(p.VisionTime, 0);
    int32_t pulse = v % 50;
    if (pulse > 25)
        pulse = 50 - pulse;
    p.VisionPulse = static_cast<int16_t>(pulse * 255 / 25);
    return true;
}

void ApplyOtherPlayers(const TFrameSection &s) {
    const size_t size = s.Tag == TagPlayersSpecial ? 12 : 6;
    for (size_t i = 0; i < s.Count; ++i) {
        const uint8_t *e = s.Bytes.data() + i * size;
        if (!PlayerIndexInGame(e[0]))
            continue;
        TPlayerRec &p = PlayerRecords[e[0]];
        p.FromServer = 1;
        Unpack(e + 1, p.X, p.Y);
        if (s.Tag == TagPlayersSpecial) {
            p.AnimFrame = U16(e + 6);
            p.DeathTimer = U16(e + 4);
            p.Dying = p.DeathTimer > 0;
            ApplyStateBytes(p, e + 8, false);
        } else {
            const uint16_t frame = U16(e + 4);
            p.AnimFrame = frame & 0x7FFF;
            p.DeathTimer = 0;
            p.Dying = 0;
            p.TeleportTime = -1;
            p.Teleporting = 0;
            p.IsOut = 0;
            if (p.HeroClass == ClassMagician)
                p.SpecialActive = (frame & 0x8000) != 0;
            else if (p.HeroClass == ClassFogWoman)
                p.SpecialPowerOn = (frame & 0x8000) != 0;
        }
    }
}

// The k-th value of a section matched by view goes to the k-th object in view, in table order.
void ApplyTraps(const TFrameSection &s) {
    const int32_t traps = std::min<int32_t>(TrapCount, TrapCapacity);
    int32_t at = -1;
    for (size_t i = 0; i < s.Count && traps > 0; ++i) {
        int32_t next = at + 1;
        while (next < traps && !IsTrapInView(next, LocalPlayer1, LocalPlayer2))
            ++next;
        at = std::min(next, traps - 1);
        TTrap &t = Traps[at];
        const uint8_t b = s.Bytes[i];
        if (t.Phase > b)
            TriggerTrapNet(static_cast<int16_t>(at), b);
        t.Phase = b;
        float phase = t.Cycle > 0 ? 2.08f * b / t.Cycle : 0.0f;
        if (phase > 1)
            phase = 2.08f - phase;
        t.Progress = std::clamp(phase, 0.0f, 1.0f);
    }
}

void ApplyEmitters(const TFrameSection &s) {
    const int32_t emitters = static_cast<int32_t>(std::min<uint32_t>(EmitterCount, EmitterTableSize));
    int32_t at = -1;
    for (size_t i = 0; i < s.Count && emitters > 0; ++i) {
        int32_t next = at + 1;
        while (next < emitters && !IsEmitterInView(next, LocalPlayer1, LocalPlayer2))
            ++next;
        at = std::min(next, emitters - 1);
        const uint8_t b = s.Bytes[i / 2];
        SetEmitterBurnNet(static_cast<int16_t>(at), i % 2 == 0 ? b & 15 : b >> 4);
    }
}

void ApplyDoors(const TFrameSection &s) {
    const int32_t doors = std::min<int32_t>(DoorCount, DoorCapacity);
    int32_t at = -1;
    const float full = WorldNumber == 3 ? 25.0f : 40.0f;
    for (size_t i = 0; i < s.Count; ++i) {
        int32_t next = at + 1;
        while (next < doors && !IsDoorInView(next, LocalPlayer1, LocalPlayer2))
            ++next;
        // None left in view: the door after the last one matched.
        at = next < doors ? next : at + 1;
        if (at >= doors)
            return;
        TDoor &d = Doors[at];
        d.OpenStep = static_cast<int8_t>(s.Bytes[i]);
        d.Closed = std::clamp(d.OpenStep / full, 0.0f, 1.0f);
    }
}

template <typename Entry> void ReadBeastList(const TFrameSection &s, size_t Size, Entry Read) {
    for (size_t i = 0; i < s.Count; ++i)
        Read(s.Bytes.data() + i * Size);
}

void ApplyBeastSection(const TFrameSection &s) {
    switch (s.Tag) {
    case TagBeasts:
        ReadBeastList(s, 15, [](const uint8_t *e) {
            TBeastNetEntry b;
            b.Id = e[0];
            b.X = static_cast<int16_t>(U16(e + 1));
            b.Y = static_cast<int16_t>(U16(e + 3));
            b.Z = e[5];
            b.Frame = U16(e + 6);
            b.Floor = e[8];
            b.Direction = e[9];
            b.Kind = e[10];
            std::memcpy(&b.Scale, e + 11, 4);
            AddBeast(b);
        });
        break;
    case TagCastBeasts:
        ReadBeastList(s, 4, [](const uint8_t *e) {
            TBeastSpriteNetEntry b;
            b.Packed = {e[0], e[1], e[2]};
            b.Frame = e[3];
            AddNetBeastSprite(b);
        });
        break;
    case TagCastBeastsMoving:
        ReadBeastList(s, 6, [](const uint8_t *e) {
            TBeastSpriteNetEntry b;
            b.Packed = {e[0], e[1], e[2]};
            b.Frame = e[3];
            b.Z = e[4];
            b.Scale = e[5];
            AddNetBeastSpriteZ(b);
        });
        break;
    case TagGhosts:
        ReadBeastList(s, 16, [](const uint8_t *e) {
            TGhostNetEntry g;
            g.Id = e[0];
            g.X = static_cast<int16_t>(U16(e + 1));
            g.Y = static_cast<int16_t>(U16(e + 3));
            g.Z = U16(e + 5);
            g.FrameA = U16(e + 7);
            g.FrameB = U16(e + 9);
            g.Blend = e[11];
            std::memcpy(&g.Scale, e + 12, 4);
            AddGhostNet(g);
        });
        break;
    case TagSnakes:
        ReadBeastList(s, 214, [](const uint8_t *e) {
            TSnakeNetEntry n;
            n.Head = e[0];
            n.BodyFrame = e[1];
            n.Step = static_cast<int16_t>(U16(e + 2));
            for (int k = 0; k < SnakeSegmentCount; ++k) {
                const uint8_t *v = e + 4 + 10 * k;
                TSnakeSegment &seg = n.Segments[k];
                seg.AX = static_cast<int16_t>(U16(v));
                seg.AY = static_cast<int16_t>(U16(v + 2));
                seg.BX = static_cast<int16_t>(U16(v + 4));
                seg.BY = static_cast<int16_t>(U16(v + 6));
                seg.Ground = static_cast<int16_t>(U16(v + 8));
            }
            AddSnakeNet(n);
        });
        break;
    default:
        break;
    }
}

// The inventory as the host sent it; an item the map's item table does not hold is left out.
void ApplyInventory(const TFrameSection &s, int Slot) {
    TPlayerRec *p = LocalPlayer(Slot);
    if (p == nullptr)
        return;
    const uint32_t items = std::min<uint32_t>(MapItemCount, MapItemCapacity);
    int n = 0;
    for (size_t i = 0; i < s.Count && n < InventoryCapacity; ++i)
        if (s.Bytes[i] < items)
            p->Inventory[n++] = s.Bytes[i];
    p->InventoryCount = static_cast<uint16_t>(n);
}

// Each entry of a list, Size bytes, with its serial at SerialAt, applied when newer.
template <typename F>
void EachNewer(const TFrameSection &s, size_t Size, size_t SerialAt, TEventSerialKind Kind, F Apply) {
    for (size_t i = 0; i < s.Count; ++i) {
        const std::span<const uint8_t> e = s.Bytes.subspan(i * Size, Size);
        if (Newer(Kind, e[SerialAt]))
            Apply(e);
    }
}

template <typename F> void Each(const TFrameSection &s, size_t Size, F Apply) {
    for (size_t i = 0; i < s.Count; ++i)
        Apply(s.Bytes.subspan(i * Size, Size));
}

// An Internet client flashes the panel slot of its own player who laid the item.
void FlashOwnSlot(int32_t Owner, int8_t Slot) {
    if (InternetClient && IsLocal(Owner))
        FlashPanelSlot(static_cast<int8_t>(Owner), Slot);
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

void ApplyPickupTaken(int Slot, int Kind, std::span<const uint8_t> b) {
    static void (*const take[5])(int16_t, int16_t, int16_t) = {
        TakeManaPickup, TakeShieldPickup, TakeSwordPickup, TakeBootsPickup, TakeVisionPickup};
    const TPlayerRec *p = LocalPlayer(Slot);
    const TEventSerialKind kind =
        static_cast<TEventSerialKind>((Slot == 0 ? SerialPickupTaken1 : SerialPickupTaken2) + Kind);
    if (!Newer(kind, b[3]) || p == nullptr)
        return;
    int16_t x = 0, y = 0;
    UnpackPosition(b.data(), x, y);
    take[Kind](static_cast<int16_t>(p->Index), x, y);
}

void ApplyLevelOver(std::span<const uint8_t> b) {
    LevelOver = 1;
    StopAllSounds();
    for (int32_t p = 0; p < PlayersInGame(); ++p)
        PlayerRecords[p].LevelWinner = 0;
    if (TPlayerRec *own = LocalPlayer(0))
        own->LevelWinner = b[0] == 1;
    const size_t events = U16(b.data() + 1);
    FrameEvents.clear();
    for (size_t i = 0; i < events; ++i) {
        const uint8_t *e = b.data() + 3 + 8 * i;
        FrameEvents.push_back(
            {e[0], e[1], e[2], e[3],
             static_cast<int32_t>(e[4] | (e[5] << 8) | (e[6] << 16) | (static_cast<uint32_t>(e[7]) << 24))});
    }
    FrameEventCount = static_cast<uint16_t>(FrameEvents.size());
    size_t at = 3 + 8 * events;
    const int32_t slots = std::min<int32_t>(LobbySlotCount, LobbySlotCapacity);
    for (int32_t p = 0; p < PlayerCount; ++p, at += 10) {
        if (p < slots) {
            LobbySlots[p].Ready = b[at + 8] == 1 ? 1 : 0;
            LobbySlots[p].Connected = b[at + 9] == 1 ? 1 : 0;
        }
        if (p >= PlayerRecordCapacity)
            continue;
        TPlayerRec &r = PlayerRecords[p];
        r.Score = static_cast<int16_t>(U16(b.data() + at));
        r.Kills = U16(b.data() + at + 2);
        r.LevelsWon = U16(b.data() + at + 4);
        r.Deaths = U16(b.data() + at + 6);
    }
    for (int32_t p = 0; p < PlayersInGame(); ++p)
        PlayerRecords[p].LevelWinner = 0;
    if (PlayerIndexInGame(b[at]))
        PlayerRecords[b[at]].LevelWinner = 1;
    // The series: the host's next map (shown, never loaded from here) and its counts.
    const uint8_t nameLength = b[at + 1];
    PlayList.ServerMapName.assign(reinterpret_cast<const char *>(b.data() + at + 2), nameLength);
    const uint8_t *counts = b.data() + at + 2 + nameLength;
    PlayList.GamesRemaining = counts[0];
    PlayList.GamesPlayed = counts[1];
    PlayList.TotalGames = counts[2];
}

void ApplyLevelStart() {
    MenuNeedsInit = 1;
    ClientGameFrame();
    ShowWaitingScreen();
    StartTransition();
    Draw_Game();
    WaitingForPlayers = 1;
    SendLoadedAck();
}

void PlayQuickSound(int32_t Sound, int32_t Volume, float Near, float Far, int32_t X, int32_t Y, int32_t Floor,
                    int32_t Frequency) {
    PlaySound3D(Sound, SoundClassMapEffect, false, static_cast<uint32_t>(Frequency), Volume, Near, Far,
                static_cast<float>(X), static_cast<float>(Y), 0, false, false, 0,
                static_cast<uint16_t>(Floor));
}

// Applies one section. False when the frame stops here.
bool ApplySection(const TFrameSection &s, TFrameState &f) {
    const std::span<const uint8_t> b = s.Bytes;
    switch (s.Tag) {
    case TagOwnLong:
    case TagOwnShort:
        return ApplyOwnPlayer(b.data(), s.Tag == TagOwnLong, f);
    case TagPlayersSpecial:
    case TagPlayersPlain:
        ApplyOtherPlayers(s);
        break;
    case TagTraps:
        ApplyTraps(s);
        break;
    case TagEmitters:
        ApplyEmitters(s);
        break;
    case TagDoors:
        ApplyDoors(s);
        break;
    case TagContainers:
        Each(s, 2, [](std::span<const uint8_t> e) {
            if (e[0] < std::min<int32_t>(ContainerCount, ContainerCapacity))
                Containers[e[0]].OpenProgress = static_cast<int8_t>(e[1]);
        });
        break;
    case TagBeasts:
    case TagCastBeasts:
    case TagCastBeastsMoving:
    case TagGhosts:
    case TagSnakes:
        ApplyBeastSection(s);
        break;
    case TagCorpses:
        Each(s, 11, [](std::span<const uint8_t> e) {
            float scale = 1;
            std::memcpy(&scale, e.data() + 7, 4);
            AddBeastCorpseNet(e[4], static_cast<int16_t>(U16(e.data())),
                              static_cast<int16_t>(U16(e.data() + 2)), U16(e.data() + 5), scale);
        });
        break;
    case TagCulledCorpses:
        EachNewer(s, 5, 4, SerialCulledCorpse, [](std::span<const uint8_t> e) {
            int32_t x = 0, y = 0;
            Unpack(e.data(), x, y);
            AddCastBeastCorpseNet(x, y, static_cast<uint8_t>((e[3] & 15) | (e[3] & 0xF0)));
        });
        break;
    case TagInventory1:
    case TagInventory2:
        ApplyInventory(s, s.Tag == TagInventory1 ? 0 : 1);
        break;
    case TagItems1:
    case TagItems2: {
        const int slot = s.Tag == TagItems1 ? 0 : 1;
        EachNewer(s, 5, 4, slot == 0 ? SerialItem1 : SerialItem2, [slot](std::span<const uint8_t> e) {
            const TPlayerRec *p = LocalPlayer(slot);
            if (p == nullptr)
                return;
            int32_t x = 0, y = 0;
            Unpack(e.data(), x, y);
            StartItemFlyNet(p->Index, (e[3] >> 1) & 7, e[3] >> 4, x, y, (e[3] & 1) == 0);
        });
        break;
    }
    case TagKeys:
        Each(s, 1, [](std::span<const uint8_t> e) { UnlockKeyDoorsNet(e[0]); });
        break;
    case TagFootprints:
        Each(s, 11, [](std::span<const uint8_t> e) { AddFootprintNet(e); });
        break;
    case TagSplashes:
        Each(s, 4, [](std::span<const uint8_t> e) { AddWaterSplashNet(e); });
        break;
    case TagItemBags:
        DropPlayerItemsNet(s.Count, b);
        break;
    case TagBombs:
        EachNewer(s, 5, 4, SerialBomb, [](std::span<const uint8_t> e) { AddBombNet(e); });
        break;
    case TagFireTraps:
        EachNewer(s, 5, 4, SerialFireTrap, [](std::span<const uint8_t> e) {
            AddFireTrapNet(e);
            FlashOwnSlot(e[0] & 15, 2);
        });
        break;
    case TagFireTrapsSprung:
        EachNewer(s, 5, 4, SerialFireTrapSprung, [](std::span<const uint8_t> e) { TriggerFireTrapNet(e); });
        break;
    case TagFizzles:
        Each(s, 4, [](std::span<const uint8_t> e) {
            if (e[0] >= MapLayerCount)
                return;
            int32_t x = 0, y = 0;
            Unpack(e.data() + 1, x, y);
            PlayQuickSound(EffectSounds.Put23b, 100, 30, 300, x, y, e[0], 94 + Random(6));
        });
        break;
    case TagBursts:
        EachNewer(s, 6, 5, SerialBurst, [](std::span<const uint8_t> e) { AddParticleBurstNet(e); });
        break;
    case TagMagnets:
        for (size_t i = 0; i < s.Count; ++i) {
            const std::span<const uint8_t> e = b.subspan(i * 7, 7);
            // An update applies whatever its serial; the others only when newer.
            const bool newer = Newer(SerialMagnet, e[6]);
            if (!newer && e[5] != 1)
                continue;
            AddMagnetNet(e);
            if (newer && e[5] == 0)
                FlashOwnSlot(e[0] & 15, 4);
        }
        break;
    case TagTeleports:
        EachNewer(s, 5, 4, SerialTeleport, [](std::span<const uint8_t> e) {
            AddTeleportNet(e);
            FlashOwnSlot((e[0] >> 1) & 7, 5);
        });
        break;
    case TagTeleportsGone:
        EachNewer(s, 9, 8, SerialTeleportGone, [](std::span<const uint8_t> e) { RemoveTeleportNet(e); });
        break;
    case TagHeroActions:
        EachNewer(s, 8, 7, SerialHeroAction,
                  [](std::span<const uint8_t> e) { ApplyRemoteHeroAction(e.data(), e.size()); });
        break;
    case TagProjectiles:
        EachNewer(s, 8, 7, SerialProjectile, [](std::span<const uint8_t> e) { LaunchProjectileNet(e); });
        break;
    case TagLightning:
        EachNewer(s, 4, 3, SerialLightning, [](std::span<const uint8_t> e) { StartLightningSpellNet(e); });
        break;
    case TagSwitchStates:
        EachNewer(s, 2, 1, SerialSwitch, [](std::span<const uint8_t> e) { SetSwitchNet(e[0]); });
        break;
    case TagSwitchUses:
        // A use replays at most a second of its switch's steps.
        Each(s, 5, [](std::span<const uint8_t> e) {
            UseSwitchNet(e[0], e[1], std::max(UnpackInt24(e.data() + 2), GameTime - MaxFrameTicks));
        });
        break;
    case TagSuckerFlights:
        EachNewer(s, 11, 10, SerialSuckerFlight, [](std::span<const uint8_t> e) {
            AddManaSuckerNet(e);
            FlashOwnSlot(e[8] >> 4, 3);
        });
        break;
    case TagSuckerShots:
        EachNewer(s, 11, 10, SerialSuckerShot, [](std::span<const uint8_t> e) { AddManaSuckerShotNet(e); });
        break;
    case TagKills:
        EachNewer(s, 4, 3, SerialKill, [](std::span<const uint8_t> e) {
            AddKillNotice(e[0], static_cast<int8_t>(e[1]), static_cast<int8_t>(e[2]));
        });
        break;
    case TagChat: {
        size_t at = 0;
        for (size_t i = 0; i < s.Count; ++i) {
            const uint8_t *e = b.data() + at;
            const size_t length = e[6];
            if (Newer(SerialChat, e[5]))
                AddChatLine(
                    static_cast<int8_t>(e[0]), e[1], static_cast<int8_t>(e[2]), static_cast<int8_t>(e[3]),
                    std::string(reinterpret_cast<const char *>(e + 7), length), static_cast<int8_t>(e[4]));
            at += 7 + length;
        }
        break;
    }
    case TagPainSounds:
        Each(s, 1, [](std::span<const uint8_t> e) { PlayHeroPain(e[0]); });
        break;
    case TagFightSounds:
        EachNewer(s, 2, 1, SerialFightSound, [](std::span<const uint8_t> e) { PlayHeroFight(e[0]); });
        break;
    case TagHitSounds:
        EachNewer(s, 2, 1, SerialHitSound,
                  [](std::span<const uint8_t> e) { PlayHeroHit(e[0] >> 4, e[0] & 15); });
        break;
    case TagFlights:
        Each(s, 3, [](std::span<const uint8_t> e) { LaunchFlyingObjectNet(e[0], e[1], e[2]); });
        break;
    case TagFlightHits:
        Each(s, 6, [](std::span<const uint8_t> e) {
            ExplodeFlyingObjectNet(static_cast<uint8_t>(U16(e.data())),
                                   static_cast<int16_t>(U16(e.data() + 2)),
                                   static_cast<int16_t>(U16(e.data() + 4)));
        });
        break;
    case TagBeastSounds:
        Each(s, 4, [](std::span<const uint8_t> e) {
            int32_t x = 0, y = 0;
            Unpack(e.data(), x, y);
            if (e[3] <= 5)
                PlayBeastSound(CurrentFloor, x, y, e[3]);
        });
        break;
    case TagHurt1:
    case TagHurtFatal1:
    case TagHurt2:
    case TagHurtFatal2: {
        const int slot = s.Tag == TagHurt1 || s.Tag == TagHurtFatal1 ? 0 : 1;
        const TPlayerRec *p = LocalPlayer(slot);
        if (Newer(slot == 0 ? SerialHurt1 : SerialHurt2, b[0]) && p != nullptr && PlayerIndexInGame(b[1]))
            PlayerHurt(static_cast<int16_t>(p->Index), b[1],
                       s.Tag == TagHurtFatal1 || s.Tag == TagHurtFatal2 ? 1 : 0);
        break;
    }
    case TagManaFlow1:
    case TagManaFlow2:
    case TagManaTank1:
    case TagManaTank2: {
        const int slot = s.Tag == TagManaFlow1 || s.Tag == TagManaTank1 ? 0 : 1;
        const bool flow = s.Tag == TagManaFlow1 || s.Tag == TagManaFlow2;
        const TEventSerialKind kind = flow ? (slot == 0 ? SerialManaFlow1 : SerialManaFlow2)
                                           : (slot == 0 ? SerialManaTank1 : SerialManaTank2);
        TPlayerRec *p = LocalPlayer(slot);
        if (Newer(kind, b[0]) && p != nullptr)
            ShowManaFlowNet(p->Index, flow);
        break;
    }
    case TagMessageSound:
        if (Newer(SerialMessageSound, b[0]) && LocalPlayer(0) != nullptr)
            PlayMessageSound(LocalPlayer1);
        break;
    case TagPanelNotice1:
    case TagPanelNotice1 + 1:
    case TagPanelNotice2:
    case TagPanelNotice2 + 1: {
        const int slot = s.Tag < TagPanelNotice2 ? 0 : 1;
        const int panel = s.Tag - (slot == 0 ? TagPanelNotice1 : TagPanelNotice2);
        uint8_t &last = LastPanelSerials[slot][panel];
        const TPlayerRec *p = LocalPlayer(slot);
        if (IsNewerFrame(b[0], last)) {
            last = b[0];
            if (p != nullptr)
                FlashPanelSlot(static_cast<int8_t>(p->Index), static_cast<int8_t>(panel));
        }
        break;
    }
    case TagQuake:
        f.Quake = true;
        StartEarthquake(b[0]);
        break;
    case TagPickupsSpawned:
        EachNewer(s, 5, 4, SerialPickupSpawn, [](std::span<const uint8_t> e) { SpawnPickupNet(e); });
        break;
    case TagPickupsGone:
        EachNewer(s, 5, 4, SerialPickupGone, [](std::span<const uint8_t> e) { RemovePickupNet(e); });
        break;
    case TagPlayerLeft:
        if (Newer(SerialPlayerLeft, b[0]))
            ShowPlayerLeft(b[1]);
        break;
    case TagLevelOver:
        ApplyLevelOver(b);
        break;
    case TagLevelStart:
        ApplyLevelStart();
        return false;
    case TagPaused:
        PauseRequested = 1;
        break;
    case TagFrameStats:
        // Bounded: a host that sends them every frame cannot grow the list without end.
        if (NetStats.Samples.size() < NetStatsSampleCapacity)
            CountFrameStats(b.data());
        break;
    default:
        if (s.Tag >= TagPanelFlash1 && s.Tag < TagPanelFlash1 + 6) {
            if (LocalPlayer(0) != nullptr)
                FlashPanelSlot(static_cast<int8_t>(LocalPlayer1),
                               static_cast<int8_t>(s.Tag - TagPanelFlash1));
        } else if (s.Tag >= TagPanelFlash2 && s.Tag < TagPanelFlash2 + 6) {
            if (LocalPlayer(1) != nullptr)
                FlashPanelSlot(static_cast<int8_t>(LocalPlayer2),
                               static_cast<int8_t>(s.Tag - TagPanelFlash2));
        } else if (s.Tag >= TagPickupTaken1 && s.Tag < TagPickupTaken1 + 5) {
            ApplyPickupTaken(0, s.Tag - TagPickupTaken1, b);
        } else if (s.Tag >= TagPickupTaken2 && s.Tag < TagPickupTaken2 + 5) {
            ApplyPickupTaken(1, s.Tag - TagPickupTaken2, b);
        }
        break;
    }
    return true;
}

} // namespace

void ResetClientFrameState() {
    LastFrameSequence = 0;
    StraySeen = 0;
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
    for (int32_t i = 0; i < std::min<int32_t>(ContainerCount, ContainerCapacity); ++i)
        PrevContainerOpen[i] = Containers[i].OpenProgress;
    for (int32_t i = 0; i < std::min<int32_t>(DoorCount, DoorCapacity); ++i)
        PrevDoorSteps[i] = Doors[i].OpenStep;
}

void ClearContainerStates() {
    for (int32_t i = 0; i < std::min<int32_t>(ContainerCount, ContainerCapacity); ++i)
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
    for (int32_t i = 0; i < std::min<int32_t>(ContainerCount, ContainerCapacity); ++i) {
        const TContainer &c = Containers[i];
        const bool opened = PrevContainerOpen[i] == 0 && c.OpenProgress > 0;
        const bool closed = PrevContainerOpen[i] == 29 && c.OpenProgress < 29;
        if (opened || closed)
            PlayQuickSound(opened ? EffectSounds.CaddyOpen01 : EffectSounds.CaddyClose01, 80, 30, 400, c.X,
                           c.Y, c.Floor, 91 + Random(10));
    }
    const int16_t full = WorldNumber == 3 ? 25 : 40;
    const bool forest = WorldNumber == 2;
    for (int32_t i = 0; i < std::min<int32_t>(DoorCount, DoorCapacity); ++i) {
        const TDoor &d = Doors[i];
        if (PrevDoorSteps[i] == 0 && d.OpenStep > 0)
            PlayQuickSound(forest ? EffectSounds.DoorOpen : EffectSounds.DoorOpen01, 100, 40, 400, d.X, d.Y,
                           d.Floor, 100);
        else if (PrevDoorSteps[i] == full && d.OpenStep < full)
            PlayQuickSound(forest ? EffectSounds.DoorClose : EffectSounds.DoorClose01, 100, forest ? 40 : 45,
                           forest ? 400 : 550, d.X, d.Y, d.Floor, 100);
    }
}

/*
 * Turns the host's game state into one tagged binary message per client, limited to what that
 * client's one or two players can see, and sends it alone or in a bundle. ServerSendFrames walks
 * the connected clients; BuildServerFrame writes the sections for one of them, and
 * SendOrBundleFrame fetches the result through BuiltFrame. The built frame, the reusable entry
 * list and the send-rate ring are shared by all clients, so a frame has to be sent or copied
 * before the next is built, and one section written before the next is gathered. ApplyBeastEntries
 * is the receiving side for beasts.
 */
#include "net/server_frame.h"

#include <algorithm>

#include "core/err_sites.h"
#include "core/players.h"
#include "creatures/beasts.h"
#include "data/map_data.h"
#include "world/floors.h"

namespace {

// The edges count as inside: with a view origin of 100, a width of 800 and a margin of 30, an x
// from 70 to 930 passes. The index is checked against both the player count and the capacity of
// the record array before the record is read, so -1 for an absent player simply sees nothing.
bool InPlayersView(const TBeastRec &b, int32_t player, int32_t margin) {
    if (player < 0 || player >= PlayerCount || player >= PlayerRecordCapacity)
        return false;
    const TPlayerRec &p = PlayerRecords[player];
    if (b.Floor != p.Floor)
        return false;
    const int32_t y = MapHasHeights ? b.Y - GetFloorHeight(b.Floor, b.X, b.Y) : b.Y;
    const int32_t left = p.ViewOrigin[0] - margin, top = p.ViewOrigin[1] - margin;
    const int32_t right = p.ViewOrigin[0] + p.ViewSize[0] + margin,
                  bottom = p.ViewOrigin[1] + p.ViewSize[1] + margin;
    return b.X >= left && b.X <= right && y >= top && y <= bottom;
}

} // namespace

bool IsBeastInView(int32_t Beast, int32_t PlayerA, int32_t PlayerB) {
    SetErrSite(8411);
    if (Beast < 0 || static_cast<size_t>(Beast) >= Beasts.size())
        return false;
    TBeastRec &b = Beasts[static_cast<size_t>(Beast)];
    // This changes the stored beast, not a copy. WriteBeastEntries runs this test before it reads
    // the record, and the floor height in the view test is taken at the head's position.
    if (b.Kind == BeastSnake && b.Snake) {
        b.X = b.Snake->HeadX;
        b.Y = b.Snake->HeadY;
    }
    const int32_t margin = b.Kind == BeastSnake ? 300 : b.Kind == BeastGhost ? 100 : 30;
    return InPlayersView(b, PlayerA, margin) || InPlayersView(b, PlayerB, margin);
}

void WriteBeastEntries(int32_t PlayerA, int32_t PlayerB, TBeastFrameEntries &Entries) {
    SetErrSite(8412);
    Entries = TBeastFrameEntries{};
    for (int32_t i = 0; i < static_cast<int32_t>(Beasts.size()); ++i) {
        const int32_t kind = Beasts[static_cast<size_t>(i)].Kind;
        // Motes are dropped before the view test, which keeps that test from running for beasts
        // that are not sent at all.
        if (kind == BeastMote || !IsBeastInView(i, PlayerA, PlayerB))
            continue;
        const TBeastRec &b = Beasts[static_cast<size_t>(i)];
        if (kind == BeastGhost) {
            WriteGhostNet(Entries.Ghosts.emplace_back(), i);
        } else if (kind == BeastSnake) {
            // A snake record without its snake body is left out of the frame; it does not fall
            // through to the plain entries.
            if (b.Snake)
                WriteSnakeNet(Entries.Snakes.emplace_back(), *b.Snake);
        } else {
            TBeastNetEntry &e = Entries.Beasts.emplace_back();
            // Only the low byte of the id travels, so id 300 arrives as 44. Height and frame are
            // clamped instead, because a wrapped value would show a wrong height or picture: a
            // height of 260 is sent as 255, not as 4.
            e.Id = static_cast<uint8_t>(b.Id & 0xFF);
            e.X = static_cast<int16_t>(b.X);
            e.Y = static_cast<int16_t>(b.Y);
            e.Z = static_cast<uint8_t>(std::clamp(b.Z, 0, 255));
            e.Frame = static_cast<uint16_t>(std::clamp(b.Frame, 0, 65535));
            e.Floor = static_cast<uint8_t>(b.Floor);
            e.Direction = static_cast<uint8_t>(b.Direction);
            e.Kind = static_cast<uint8_t>(kind);
            e.Scale = b.Scale;
        }
    }
}

void ApplyBeastEntries(const TBeastFrameEntries &Entries) {
    SetErrSite(8413);
    // The lists are rotated before the first entry is added; rotating later would act on lists
    // that already hold part of this frame.
    RotateBeastLists();
    for (const TBeastNetEntry &e : Entries.Beasts)
        AddBeast(e);
    for (const TGhostNetEntry &e : Entries.Ghosts)
        AddGhostNet(e);
    for (const TSnakeNetEntry &e : Entries.Snakes)
        AddSnakeNet(e);
}

// ---------------------------------------------------------------------------------------------------
// The client's frame.

#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "core/debug_form.h"
#include "core/fights.h"
#include "core/game_state.h"
#include "creatures/ai_queries.h"
#include "creatures/cast_beasts.h"
#include "frontend/menu.h"
#include "net/connected_clients.h"
#include "net/event_queues.h"
#include "net/frame_layout.h"
#include "net/frame_sections.h"
#include "net/network.h"
#include "world/emitters.h"
#include "world/level_effects.h"
#include "world/traps.h"
#include "world/world_tables.h"

uint32_t FramesBuilt = 0;

namespace {

constexpr uint8_t ClassBeastMaster = 1, ClassMagician = 2, ClassFogWoman = 4, ClassOrc = 7;

// The rectangle (left, top, right, bottom) on Floor meets the player's view widened by Margin.
bool BoxInView(int32_t Player, int32_t Floor, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom,
               int32_t Margin) {
    // Here the view is not tested for a thing on another floor, however close its coordinates are.
    // Rectangles that merely touch count as meeting, since the comparisons include equality.
    const TPlayerRec *p = GamePlayerAt(Player);
    if (p == nullptr || p->Floor != Floor)
        return false;
    return Right >= p->ViewOrigin[0] - Margin && Left <= p->ViewOrigin[0] + p->ViewSize[0] + Margin &&
           Bottom >= p->ViewOrigin[1] - Margin && Top <= p->ViewOrigin[1] + p->ViewSize[1] + Margin;
}

// Box holds left, top, right and bottom in that order, as the frame, cover and door rectangles do.
bool BoxInViews(int32_t First, int32_t Second, int32_t Floor, const int16_t *Box, int32_t Margin) {
    return BoxInView(First, Floor, Box[0], Box[1], Box[2], Box[3], Margin) ||
           BoxInView(Second, Floor, Box[0], Box[1], Box[2], Box[3], Margin);
}

// A point is tested as a rectangle of no size, so it follows the same edge rules as BoxInView.
bool PointInViews(int32_t First, int32_t Second, int32_t Floor, int32_t X, int32_t Y, int32_t Margin) {
    return BoxInView(First, Floor, X, Y, X, Y, Margin) || BoxInView(Second, Floor, X, Y, X, Y, Margin);
}

// A second player index outside the players stands for the first.
int32_t SecondOrFirst(int32_t First, int32_t Second) {
    return Second >= 0 && Second < PlayerCount ? Second : First;
}

// The shared rules of the player view and hearing tests, then the point test with Margin.
bool PlayerSeen(int32_t First, int32_t Second, int32_t Player, int32_t Margin) {
    const TPlayerRec *p = GamePlayerAt(Player);
    const TPlayerRec *own = GamePlayerAt(First);
    if (p == nullptr || own == nullptr)
        return false;
    // The order of these rules matters. In lockstep mode everyone on the first player's floor
    // passes, the client's own players included, because this comes before the test that shuts
    // them out.
    if (LockstepMode && p->Floor == own->Floor)
        return true;
    // From here on Second is a valid record index, which the lightning rule needs when it reads
    // that player's floor. With no second player, the first is simply tested twice.
    Second = SecondOrFirst(First, Second);
    // A dying player passes on any floor and at any distance, even when it is one of the client's
    // own.
    if (p->Dying)
        return true;
    if (Player == First || Player == Second)
        return false;
    // Pending lightning drops the distance test but not the floor: the player has to share a floor
    // with one of the two viewers.
    if (HasPendingLightning(Player) && (p->Floor == own->Floor || p->Floor == PlayerRecords[Second].Floor))
        return true;
    // During the first 50 units of a teleport the player still counts as being at the place it
    // left: time 49 tests TeleportFrom, time 50 the current position. WriteOtherPlayers makes the
    // same choice for the position it sends, so change both together.
    const bool early = p->Teleporting && p->TeleportTime < 50;
    const int32_t floor = early ? p->TeleportFrom[3] : p->Floor;
    const int32_t x = early ? p->TeleportFrom[0] : p->X;
    const int32_t y = early ? p->TeleportFrom[1] : p->Y - p->GroundHeight;
    return PointInViews(First, Second, floor, x, y, Margin);
}

// Brings the stored angle itself into 0 to 360, then scales its whole degrees to a byte: 450
// becomes 90 and is sent as 63, and 360 stays as it is and gives 255.
uint8_t AngleByte(float &Angle) {
    while (Angle > 360)
        Angle -= 360;
    while (Angle < 0)
        Angle += 360;
    return static_cast<uint8_t>(static_cast<int32_t>(Angle) * 255 / 360);
}

uint8_t ZoomByte(TPlayerRec &p) {
    p.ZoomFraction = std::clamp(p.ZoomFraction, 0.0f, 0.5f);
    return static_cast<uint8_t>(p.ZoomFraction * 510);
}

// Also corrects the player's own mana to 0 to 100 before scaling; 50 is sent as 127.
uint8_t ManaByte(TPlayerRec &p) {
    p.Mana = std::clamp(p.Mana, 0.0f, 100.0f);
    return static_cast<uint8_t>(p.Mana * 2.55f);
}

// Clamps before narrowing, so a coordinate of 40000 is packed as 32767 and does not wrap to a
// negative one. The packed pair takes three bytes, which is why the writers step on by 3 after it.
void Pos(uint8_t *At, int32_t X, int32_t Y) {
    PackPosition(static_cast<int16_t>(std::clamp(X, -32768, 32767)),
                 static_cast<int16_t>(std::clamp(Y, -32768, 32767)), At);
}

// Least significant byte first, and anything above 16 bits is cut off. PutFloat relies on that cut
// when it passes the whole bit pattern for the lower half.
void Put16(uint8_t *At, uint32_t V) {
    At[0] = static_cast<uint8_t>(V);
    At[1] = static_cast<uint8_t>(V >> 8);
}

// A float as its four bytes, least significant first.
void PutFloat(uint8_t *At, float V) {
    const uint32_t bits = std::bit_cast<uint32_t>(V);
    Put16(At, bits);
    Put16(At + 2, bits >> 16);
}

// The meaning of the byte depends on the hero class: an on/off flag for two classes, the strength
// of the tracks for the orc, and 0 for the rest. A reader has to know the class before it can use
// it.
uint8_t HeroStateByte(const TPlayerRec &p) {
    switch (p.HeroClass) {
    case ClassMagician:
        return p.SpecialActive ? 1 : 0;
    case ClassFogWoman:
        return p.SpecialPowerOn ? 1 : 0;
    case ClassOrc:
        return static_cast<uint8_t>(p.TracksAlpha);
    default:
        return 0;
    }
}

// The short form leaves out fade, container, hero state and teleport fields, so each condition
// here marks a value that differs from its resting state. A new field in the long part needs its
// own condition if it must arrive by itself; WalkingToUse and ActiveUseKind, for instance, only
// ride along when something else asks for the long form.
bool NeedsLongForm(const TPlayerRec &p) {
    return p.ViewFade < 255 || p.UsingContainer || (p.HeroClass == ClassMagician && p.SpecialActive) ||
           (p.HeroClass == ClassFogWoman && p.SpecialPowerOn) ||
           (p.HeroClass == ClassOrc && p.TracksAlpha > 0) || p.IsOut || p.Teleporting;
}

// 255 stands for no teleport in progress.
uint8_t TeleportByte(const TPlayerRec &p) {
    return p.Teleporting ? static_cast<uint8_t>(p.TeleportTime) : 255;
}

void WriteOwnPlayer(TMsgWriter &w, tServer_Connection &c, TPlayerRec &p) {
    const bool long_form = NeedsLongForm(p);
    uint8_t e[OwnLongEntryBytes] = {};
    // The number rises once per own player, so a client with two players uses up two numbers in
    // each frame.
    const uint32_t seq = ++c.FrameSequence;
    for (int k = 0; k < 4; ++k)
        e[k] = static_cast<uint8_t>(seq >> (8 * k));
    PackInt24(GameTime, e + 4);
    // The low four bits carry the floor and the top two the boots and the vision: floor 3 with
    // boots active gives 131.
    e[7] = static_cast<uint8_t>((p.Floor & 15) | (p.BootsTime > 0 ? 128 : 0) | (p.VisionTime > 0 ? 64 : 0));
    Pos(e + 8, p.ViewOrigin[0], p.ViewOrigin[1]);
    uint8_t *at = e + 11;
    // The entry is laid out by a moving pointer because the fade byte shifts all that follows it.
    // The short form ends after 19 bytes and the long one after 26, and the tag written below
    // tells the reader which it gets.
    if (long_form)
        *at++ = static_cast<uint8_t>(p.ViewFade);
    *at++ = ZoomByte(p);
    *at++ = ManaByte(p);
    Pos(at, p.X, p.Y);
    at += 3;
    Put16(at, static_cast<uint16_t>(p.AnimFrame));
    at += 2;
    *at++ = AngleByte(p.FacingAngle);
    if (long_form) {
        *at++ = p.ContainerOpened;
        *at++ = static_cast<uint8_t>((p.UsingContainer ? 1 : 0) | (p.WalkingToUse ? 2 : 0) |
                                     ((p.ActiveUseKind & 63) << 2));
        *at++ = HeroStateByte(p);
        *at++ = p.IsOut ? 1 : 0;
        *at++ = TeleportByte(p);
        *at++ = p.TeleportOwner;
    }
    w.U8(long_form ? TagOwnLong : TagOwnShort);
    w.Bytes(e, static_cast<size_t>(at - e));
}

// Room left before the closing flags.
size_t Room(const TMsgWriter &w) {
    // Gives 0 when less than the reserve is left; a plain subtraction would wrap to a huge size
    // and let a section overrun the space kept for the closing tags.
    return w.Room() > FrameTrailerRoom ? w.Room() - FrameTrailerRoom : 0;
}

// Entries gathered for one counted list, written with as many entries as fit (at most 254).
struct TList {
    explicit TList(uint8_t ListTag) : Tag(ListTag), Size(SectionEntryBytes(ListTag)) {}
    uint8_t Tag;
    size_t Size;
    int Count = 0;
    // Sized for 254 snake entries so that one list can serve the different sections in turn,
    // whatever entry size the tag selects.
    uint8_t Bytes[254 * SnakeEntryBytes] = {};
    // Returns a zeroed entry, so bytes a writer does not set go out as 0 and not as leftovers of
    // an earlier section. Once 254 entries are held it returns null, and the caller leaves the
    // rest out of this frame.
    uint8_t *Add() {
        if (Count >= 254)
            return nullptr;
        uint8_t *e = Bytes + static_cast<size_t>(Count++) * Size;
        std::memset(e, 0, Size);
        return e;
    }
    // An empty list, or one without room for a single entry, writes nothing, not even its tag.
    // Otherwise the list is cut to whole entries: with 100 bytes of room and entries of 12, (100 -
    // 2) / 12 gives 8, and that is the count sent.
    void Write(TMsgWriter &w) const {
        const size_t room = Room(w);
        if (Count == 0 || room < 2 + Size)
            return;
        const int n = std::min<int>(Count, static_cast<int>((room - 2) / Size));
        w.U8(Tag);
        w.U8(static_cast<uint8_t>(n));
        w.Bytes(Bytes, static_cast<size_t>(n) * Size);
    }
};

TList &ListFor(uint8_t Tag) {
    // There is one list for all callers, and each call empties it. Write a list out before asking
    // for the next, or its entries are lost; two lists that must fill at the same time need
    // storage of their own, as in WriteBeasts.
    static TList list{0};
    list.Tag = Tag;
    list.Size = SectionEntryBytes(Tag);
    list.Count = 0;
    return list;
}

void WriteOtherPlayers(TMsgWriter &w, int32_t First, int32_t Second) {
    // Two passes over the players, one per entry form. A player is special or plain, never both,
    // so it can appear in only one of the two lists.
    for (const uint8_t tag : {TagPlayersSpecial, TagPlayersPlain}) {
        TList &l = ListFor(tag);
        for (int32_t i = 0; i < PlayersInGame(); ++i) {
            const TPlayerRec &p = PlayerRecords[i];
            const bool special = p.IsOut || p.Teleporting;
            if (special != (tag == TagPlayersSpecial) || !IsPlayerInView(First, Second, i))
                continue;
            uint8_t *e = l.Add();
            e[0] = static_cast<uint8_t>(i);
            if (special) {
                const bool early = p.Teleporting && p.TeleportTime < 50;
                Pos(e + 1, early ? p.TeleportFrom[0] : p.X, early ? p.TeleportFrom[1] : p.Y);
                // The death timer is held at 1 or more while the player is dying, because 0 in
                // this field means that it is not.
                Put16(e + 4, p.Dying ? static_cast<uint16_t>(std::clamp(p.DeathTimer, 1, 65535)) : 0);
                Put16(e + 6, static_cast<uint16_t>(p.AnimFrame));
                e[8] = HeroStateByte(p);
                e[9] = p.IsOut ? 1 : 0;
                e[10] = TeleportByte(p);
                e[11] = p.TeleportOwner;
            } else {
                Pos(e + 1, p.X, p.Y);
                const bool lit = (p.HeroClass == ClassMagician && p.SpecialActive) ||
                                 (p.HeroClass == ClassFogWoman && p.SpecialPowerOn);
                // The plain entry has no hero state byte, so the frame number is masked to make
                // room for one bit that tells whether the magician's or fog woman's special is on.
                Put16(e + 4, static_cast<uint16_t>((p.AnimFrame & PlainPlayerFrameMask) |
                                                   (lit ? PlainPlayerSpecialBit : 0)));
            }
        }
        l.Write(w);
    }
}

void WriteTrapsAndEmitters(TMsgWriter &w, int32_t First, int32_t Second) {
    TList &traps = ListFor(TagTraps);
    // An entry is a lone state byte without an index. Which trap it belongs to follows only from
    // its place among the traps in view, so the map order and the view test are part of the
    // message format. A trap with phase 0 sends its cycle less one: cycle 8 gives 7.
    for (int32_t i = 0; i < TrapsInMap(); ++i)
        if (IsTrapInView(i, First, Second))
            if (uint8_t *e = traps.Add())
                *e = static_cast<uint8_t>(Traps[i].Phase != 0 ? Traps[i].Phase : Traps[i].Cycle - 1);
    traps.Write(w);
    uint8_t nibbles[254] = {};
    int n = 0;
    for (int32_t i = 0; i < EmittersInMap() && n < 254; ++i) {
        if (!IsEmitterInView(i, First, Second))
            continue;
        TEmitter &e = Emitters[i];
        const int32_t frames = std::max<int32_t>(e.BurnLength, 1);
        // Clamps the emitter's own time below its length, so the scaled value stays within 0 to
        // 15: at a length of 40, time 20 gives 8 and time 39 gives 15. A larger value would spill
        // into the neighbour that shares its byte.
        e.BurnTime = static_cast<int16_t>(std::clamp<int32_t>(e.BurnTime, 0, frames - 1));
        nibbles[n++] = static_cast<uint8_t>(e.BurnTime * 16 / frames);
    }
    // Two emitters share a byte, the first in the low half; five emitters take three bytes and
    // leave the last high half 0. Unlike a TList section, this one is written whole or not at all.
    const size_t bytes = (static_cast<size_t>(n) + 1) / 2;
    if (n == 0 || Room(w) < 2 + bytes)
        return;
    w.U8(TagEmitters);
    w.U8(static_cast<uint8_t>(n));
    for (size_t b = 0; b < bytes; ++b)
        w.U8(static_cast<uint8_t>(nibbles[2 * b] |
                                  (2 * b + 1 < static_cast<size_t>(n) ? nibbles[2 * b + 1] << 4 : 0)));
}

void WriteDoorsAndContainers(TMsgWriter &w, int32_t First, int32_t Second) {
    TList &doors = ListFor(TagDoors);
    // As with traps, a door is known only by its order among the doors in view.
    for (int32_t i = 0; i < DoorsInMap(); ++i)
        if (IsDoorInView(i, First, Second))
            if (uint8_t *e = doors.Add())
                *e = static_cast<uint8_t>(Doors[i].OpenStep);
    doors.Write(w);
    TList &containers = ListFor(TagContainers);
    // Containers carry their index in one byte, hence the limit of 256. Closed ones are not sent,
    // so a container missing from the list is either closed or out of view, or found no room.
    for (int32_t i = 0; i < std::min<int32_t>(ContainersInMap(), 256); ++i)
        if (Containers[i].OpenProgress > 0 && IsContainerInView(i, First, Second))
            if (uint8_t *e = containers.Add()) {
                e[0] = static_cast<uint8_t>(i);
                e[1] = static_cast<uint8_t>(Containers[i].OpenProgress);
            }
    containers.Write(w);
}

// The five values of a snake segment as the frame carries them.
std::array<int32_t, 5> SegmentValues(const TSnakeSegment &s) {
    return {s.AX, s.AY, s.BX, s.BY, s.Ground};
}

// The fields are placed by hand in 15 bytes, so the entry does not depend on how the struct is
// laid out in memory. The offsets must agree with the entry size of the plain beast section.
void PutBeastEntry(uint8_t *e, const TBeastNetEntry &b) {
    e[0] = b.Id;
    Put16(e + 1, static_cast<uint16_t>(b.X));
    Put16(e + 3, static_cast<uint16_t>(b.Y));
    e[5] = b.Z;
    Put16(e + 6, b.Frame);
    e[8] = b.Floor;
    e[9] = b.Direction;
    e[10] = b.Kind;
    PutFloat(e + 11, b.Scale);
}

// Each cast beast's countdown for each client: written to a culling client when it is 0.
uint8_t CastCountdown[NetClientCapacity][PlayerRecordCapacity][MaxCastBeasts] = {};

// A cast beast as the frame shows it: its height byte and its rise fraction s (1 once landed), its point.
struct TCastView {
    int32_t X, Y;
    uint8_t Height;
    float S;
};

TCastView ViewOfCast(const TCastBeast &b) {
    if (b.AppearTime > 0) {
        // The fraction runs from 0 at 30 steps left to 1 at none: with 15 left it is 0.5. The
        // height is the lift less its eased share, clamped to fit the byte.
        const float s = (30.0f - b.AppearTime) / 30.0f;
        const float h = b.AppearLift;
        return {b.X, b.Y,
                static_cast<uint8_t>(std::clamp(static_cast<int32_t>(h - h * EaseInCos(s)), 0, 255)), s};
    }
    return {b.X, b.Y, 0, 1.0f};
}

void WriteBeasts(TMsgWriter &w, tServer_Connection &c, int32_t First, int32_t Second) {
    static TBeastFrameEntries entries;
    WriteBeastEntries(First, Second, entries);
    TList &plain = ListFor(TagBeasts);
    for (const TBeastNetEntry &b : entries.Beasts)
        if (uint8_t *e = plain.Add())
            PutBeastEntry(e, b);
    // These two need lists of their own because the shared list is still being filled with plain
    // beasts in the same loop.
    static TList rising{TagCastBeastsMoving};
    static TList landed{TagCastBeasts};
    rising.Count = landed.Count = 0;
    for (int32_t p = 0; p < PlayersInGame(); ++p) {
        if (PlayerRecords[p].HeroClass != ClassBeastMaster)
            continue;
        int k = 0;
        // k is the beast's place in its owner's chain and also picks its countdown, so when a
        // beast leaves the chain, those behind it take over the countdown of the place before. The
        // limit keeps k inside the table.
        for (const TCastBeast *b = PlayerRecords[p].CastBeasts; b != nullptr && k < MaxCastBeasts;
             b = b->Next, ++k) {
            const TCastView v = ViewOfCast(*b);
            // A client that does not cull gets cast beasts as ordinary spider entries at their
            // current point, growing from half size to full: halfway through the rise the scale is
            // 0.75.
            if (!c.CullByDistance) {
                if (!IsCastBeastInView(b->Floor, b->X, b->Y, First, Second))
                    continue;
                if (uint8_t *e = plain.Add()) {
                    TBeastNetEntry n;
                    n.X = b->X;
                    n.Y = b->Y;
                    n.Z = v.Height;
                    n.Frame = static_cast<uint16_t>(b->Frame);
                    n.Floor = static_cast<uint8_t>(b->Floor);
                    n.Kind = BeastSpider;
                    n.Scale = 0.5f + 0.5f * v.S;
                    PutBeastEntry(e, n);
                }
                continue;
            }
            uint8_t &countdown = CastCountdown[c.Index % NetClientCapacity][p][k];
            // A countdown of 1 skips one frame, so a beast that stays in reach is sent in every
            // second frame. One out of reach keeps 0 and is sent in the first frame that finds it
            // near.
            if (countdown > 0) {
                --countdown;
                continue;
            }
            const int32_t y = b->Y - (MapHasHeights ? GetFloorHeight(b->Floor, b->X, b->Y) : 0);
            if (!HitsPlayerBox(First, b->Floor, b->X, y, 0, 20) &&
                !(Second >= 0 && HitsPlayerBox(Second, b->Floor, b->X, y, 0, 20)))
                continue;
            countdown = 1;
            if (b->AppearTime > 0) {
                if (uint8_t *e = rising.Add()) {
                    // While rising, the point moves in a straight line from where the beast
                    // appeared to where it lands. The last byte carries the same fraction from 127
                    // at the start up to 254; halfway it is 190.
                    Pos(e, static_cast<int32_t>(b->AppearFromX + (b->LandX - b->AppearFromX) * v.S),
                        static_cast<int32_t>(b->AppearFromY + (b->LandY - b->AppearFromY) * v.S));
                    e[3] = static_cast<uint8_t>(b->Frame);
                    e[4] = v.Height;
                    e[5] = static_cast<uint8_t>(v.S * 127 + 127);
                }
            } else if (uint8_t *e = landed.Add()) {
                Pos(e, b->X, b->Y);
                e[3] = static_cast<uint8_t>(b->Frame);
            }
        }
    }
    // Written only now, since the loop above may have added cast beasts to it, and before the next
    // ListFor call, which would empty it.
    plain.Write(w);
    if (c.CullByDistance) {
        landed.Write(w);
        rising.Write(w);
    }
    TList &ghosts = ListFor(TagGhosts);
    for (const TGhostNetEntry &g : entries.Ghosts)
        if (uint8_t *e = ghosts.Add()) {
            e[0] = g.Id;
            Put16(e + 1, static_cast<uint16_t>(g.X));
            Put16(e + 3, static_cast<uint16_t>(g.Y));
            Put16(e + 5, g.Z);
            Put16(e + 7, g.FrameA);
            Put16(e + 9, g.FrameB);
            e[11] = g.Blend;
            PutFloat(e + 12, g.Scale);
        }
    ghosts.Write(w);
    TList &snakes = ListFor(TagSnakes);
    for (const TSnakeNetEntry &s : entries.Snakes)
        if (uint8_t *e = snakes.Add()) {
            e[0] = s.Head;
            e[1] = s.BodyFrame;
            Put16(e + 2, static_cast<uint16_t>(s.Step));
            for (int k = 0; k < SnakeSegmentCount; ++k)
                for (int v = 0; v < 5; ++v)
                    Put16(e + 4 + SnakeSegmentBytes * k + 2 * v,
                          static_cast<uint16_t>(SegmentValues(s.Segments[k])[v]));
        }
    snakes.Write(w);
}

// The series as the results tell it: the map of the game after those played (the host's game counter
// already counts the level that ended) and how far the series has come.
struct TPlayListProgress {
    int32_t Played = 0, Total = 0;
};
TPlayListProgress PlayListProgress() {
    return {PlayList.GamesPlayed, PlayList.TotalGames};
}
// The frame as built: in MsgBuffer, or for a level-over frame in a buffer of its own size.
std::vector<uint8_t> LevelOverFrame;
bool FrameInOwnBuffer = false;

void AppendLevelOver(std::vector<uint8_t> &f, const tServer_Connection &c) {
    // The byte after the tag is 2 when the client's second player won, 1 when only its first did
    // and 0 when neither did; if both won, the second decides.
    const int32_t second = ClientSecondPlayer(c);
    const auto won = [](int32_t p) { return p >= 0 && p < PlayerCount && PlayerRecords[p].LevelWinner; };
    f.push_back(TagLevelOver);
    f.push_back(second > 0 && won(second) ? 2 : won(c.FirstPlayer) ? 1 : 0);
    const int32_t players = PlayersInGame();
    const std::string name = CurrentPlayListMap();
    // Adds up what follows the events: the player rows, the winner, the name's length, the name,
    // three series bytes and the end tag. The events get what is left under the message limit
    // after their two-byte count, so they are what gets cut, down to none if need be.
    const size_t tail = LevelOverPlayerBytes * static_cast<size_t>(players) + 1 + 1 +
                        std::min<size_t>(name.size(), 255) + 3 + 1;
    const size_t room = FrameMessageLimit > f.size() + 2 + tail ? FrameMessageLimit - f.size() - 2 - tail : 0;
    const size_t events =
        std::min<size_t>({FrameEvents.size(), FrameEventCapacity, room / LevelOverEventBytes});
    // The count goes low byte first: 300 events give 44, then 1.
    f.push_back(static_cast<uint8_t>(events));
    f.push_back(static_cast<uint8_t>(events >> 8));
    for (size_t i = 0; i < events; ++i) {
        const TFrameEvent &e = FrameEvents[i];
        const uint8_t b[LevelOverEventBytes] = {e.Player,
                                                e.Kind,
                                                e.Other,
                                                e.Reserved,
                                                static_cast<uint8_t>(e.Time),
                                                static_cast<uint8_t>(e.Time >> 8),
                                                static_cast<uint8_t>(e.Time >> 16),
                                                static_cast<uint8_t>(e.Time >> 24)};
        f.insert(f.end(), b, b + LevelOverEventBytes);
    }
    uint8_t winner = 255;
    for (int32_t p = 0; p < players; ++p) {
        const TPlayerRec &r = PlayerRecords[p];
        uint8_t b[LevelOverPlayerBytes];
        Put16(b, static_cast<uint16_t>(r.Score));
        Put16(b + 2, r.Kills);
        Put16(b + 4, r.LevelsWon);
        Put16(b + 6, r.Deaths);
        // Marks a player that no client is playing.
        b[8] = FindClientOfPlayer(static_cast<int16_t>(p)) < 0 ? 1 : 0;
        b[9] = 1;
        f.insert(f.end(), b, b + LevelOverPlayerBytes);
        // The lowest player index with a win is reported, and 255 if there is none.
        if (r.LevelWinner && winner == 255)
            winner = static_cast<uint8_t>(p);
    }
    f.push_back(winner);
    // The length has to fit one byte, so a longer name is cut to 255 characters here and in the
    // copy below.
    f.push_back(static_cast<uint8_t>(std::min<size_t>(name.size(), 255)));
    f.insert(f.end(), name.begin(),
             name.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(name.size(), 255)));
    const TPlayListProgress g = PlayListProgress();
    // Games left, played and total: 4 of 10 played sends 6, 4 and 10. The first is held at 0
    // should more games be played than planned.
    f.push_back(static_cast<uint8_t>(std::max(g.Total - g.Played, 0)));
    f.push_back(static_cast<uint8_t>(g.Played));
    f.push_back(static_cast<uint8_t>(g.Total));
}

// The steps between the last sends, in a ring of 20.
int32_t SendIntervals[20] = {};
int32_t SendIntervalIndex = 0;
int32_t LastSendTime = 0;

} // namespace

bool IsPlayerInView(int32_t First, int32_t Second, int32_t Player) {
    // Shares its rules with IsPlayerInHearing; the two differ only in the margin, 100 here against
    // 350 there.
    return PlayerSeen(First, Second, Player, 100);
}

bool IsTrapInView(int32_t Trap, int32_t First, int32_t Second) {
    if (Trap < 0 || Trap >= TrapsInMap())
        return false;
    return BoxInViews(First, Second, Traps[Trap].Floor, Traps[Trap].FrameRect, 0);
}

bool IsEmitterInView(int32_t Emitter, int32_t First, int32_t Second) {
    if (Emitter < 0 || Emitter >= EmittersInMap())
        return false;
    return BoxInViews(First, Second, Emitters[Emitter].Floor, Emitters[Emitter].CoverRect, 0);
}

bool IsDoorInView(int32_t Door, int32_t First, int32_t Second) {
    if (Door < 0 || Door >= DoorsInMap())
        return false;
    return BoxInViews(First, Second, Doors[Door].Floor, Doors[Door].Box, 0);
}

bool IsContainerInView(int32_t Container, int32_t First, int32_t Second) {
    if (Container < 0 || Container >= ContainersInMap())
        return false;
    const TContainer &c = Containers[Container];
    return PointInViews(First, Second, c.Floor, c.X, c.Y, 100);
}

bool IsCastBeastInView(int32_t Floor, int32_t X, int32_t Y, int32_t First, int32_t Second) {
    // The ground height comes off y, as for ordinary beasts, and the margin of 30 matches theirs.
    const int32_t y = MapHasHeights ? Y - GetFloorHeight(Floor, X, Y) : Y;
    return PointInViews(First, Second, Floor, X, y, 30);
}

bool IsPlayerInHearing(int32_t First, int32_t Second, int32_t Player) {
    return PlayerSeen(First, Second, Player, 350);
}

// The result is a view into the buffer, not a copy, so it goes stale with the next build. A
// negative message length is read as an empty frame.
std::span<const uint8_t> BuiltFrame() {
    if (FrameInOwnBuffer)
        return LevelOverFrame;
    return {MsgBuffer, static_cast<size_t>(std::max(MsgLength, 0))};
}

void BuildServerFrame(int16_t Client, bool LevelStart, bool &Guaranteed) {
    SetErrSite(8414);
    Guaranteed = false;
    // Has to be cleared for each frame, or BuiltFrame would go on returning the last level-over
    // frame.
    FrameInOwnBuffer = false;
    ++FramesBuilt;
    tServer_Connection &c = NetClients[Client];
    const int32_t first = c.FirstPlayer, second = ClientSecondPlayer(c);
    TMsgWriter w(MsgServerFrame);
    if (first < PlayerCount)
        WriteOwnPlayer(w, c, PlayerRecords[first]);
    if (second >= 0)
        WriteOwnPlayer(w, c, PlayerRecords[second]);
    WriteOtherPlayers(w, first, second);
    if (c.CullByDistance)
        WriteTrapsAndEmitters(w, first, second);
    // With LowDataSend the frame shrinks to the players, the traps and emitters of a culling
    // client, and the pause. The level's start and end are then neither written nor marked as
    // guaranteed.
    if (!LowDataSend()) {
        WriteDoorsAndContainers(w, first, second);
        WriteBeasts(w, c, first, second);
        WriteEventSections(w, c);
        if (WorldNumber == 3 && !Earthquake.Armed && Earthquake.Level > 0 && Room(w) >= 2) {
            w.U8(TagQuake);
            w.U8(static_cast<uint8_t>(Earthquake.Level));
        }
        if (LevelStart) {
            w.U8(TagLevelStart);
            Guaranteed = true;
        }
    }
    if (LevelOver && !LowDataSend()) {
        // The results may outgrow the shared message buffer, so the sections written so far are
        // copied out and the rest is appended to the vector. MsgLength is then zeroed, which
        // leaves the shared buffer holding no message.
        LevelOverFrame.assign(MsgBuffer, MsgBuffer + w.Size());
        AppendLevelOver(LevelOverFrame, c);
        if (Paused)
            LevelOverFrame.push_back(TagPaused);
        LevelOverFrame.push_back(TagFrameEnd);
        FrameInOwnBuffer = true;
        MsgLength = 0;
        Guaranteed = true;
        return;
    }
    if (Paused) {
        w.U8(TagPaused);
        Guaranteed = true;
    }
    w.U8(TagFrameEnd);
    w.Finish();
}

std::vector<uint8_t> NetBundle(const tServer_Connection &c) {
    const size_t n = static_cast<size_t>(std::clamp(c.BundleCount, 0, 10));
    // Three waiting frames give a first byte of 163, their sizes low byte first in bytes 1 to 6,
    // and the frames from byte 7 on, in the order they were added.
    std::vector<uint8_t> message(1 + 2 * n);
    message[0] = static_cast<uint8_t>(MsgServerFrame + n);
    for (size_t i = 0; i < n; ++i)
        Put16(&message[1 + 2 * i], c.BundleSizes[i]);
    message.insert(message.end(), c.BundleBuffer.begin(), c.BundleBuffer.end());
    return message;
}

bool AddToBundle(tServer_Connection &c, std::span<const uint8_t> Frame) {
    // On failure the bundle is left untouched. The count, the sizes and the buffer have to change
    // together, because NetBundle describes the buffer by the sizes alone.
    if (c.BundleCount >= 10 || Frame.size() > 32767)
        return false;
    c.BundleBuffer.insert(c.BundleBuffer.end(), Frame.begin(), Frame.end());
    c.BundleSizes[c.BundleCount++] = static_cast<uint16_t>(Frame.size());
    c.BundleLength = static_cast<int32_t>(c.BundleBuffer.size());
    return true;
}

void SendOrBundleFrame(int16_t Client, bool Guaranteed) {
    SetErrSite(8415);
    tServer_Connection &c = NetClients[Client];
    const std::span<const uint8_t> frame = BuiltFrame();
    const int32_t interval = std::clamp(Form2.SpinEdit11, 1, 10);
    // Does nothing on an empty bundle. After sending it resets the count, the length and the
    // buffer, so the next frame starts a new bundle.
    const auto send_bundle = [&](bool guaranteed) {
        if (c.BundleCount <= 0)
            return;
        const std::vector<uint8_t> message = NetBundle(c);
        SendBufferToNetPlayer(Client, message.data(), static_cast<int32_t>(message.size()), guaranteed);
        c.BundleCount = 0;
        c.BundleLength = 0;
        c.BundleBuffer.clear();
    };
    // A bundle carries sizes below 32768; a larger frame (the results) goes alone.
    if (interval <= 1 || frame.size() > 32767) {
        // Frames still waiting go first, so the client gets them in the order they were built,
        // also when the interval has just been set down to 1.
        send_bundle(Guaranteed);
        SendBufferToNetPlayer(Client, frame.data(), static_cast<int32_t>(frame.size()), Guaranteed);
        return;
    }
    // This cannot fail here: the size was tested above, and a bundle is sent as soon as it reaches
    // the interval, which is at most 10, so there is room for one more.
    AddToBundle(c, frame);
    // At an interval of 3, two frames wait and the third sends them all. A guaranteed frame does
    // not wait, and the whole bundle it belongs to goes out guaranteed.
    if (c.BundleCount >= interval || Guaranteed)
        send_bundle(Guaranteed);
}

void CountSendRate() {
    // Called for each client served, so several clients in one step add intervals of 0 and raise
    // the rate. Twenty intervals of 4 sum to 80 and give 25; with two clients they alternate
    // between 0 and 4, sum to 40 and give 50.
    SendIntervals[SendIntervalIndex] = GameTime - LastSendTime;
    SendIntervalIndex = (SendIntervalIndex + 1) % 20;
    LastSendTime = GameTime;
    int64_t sum = 0;
    for (int32_t v : SendIntervals)
        sum += v;
    // A sum of 0 would divide by zero, and a negative one can follow when GameTime is set back; in
    // both cases the last rate stays.
    if (sum > 0)
        SendFPS = static_cast<int32_t>(100.0 * 20 / static_cast<double>(sum));
}

bool ServerSendFrames(bool LevelStart) {
    SetErrSite(8416);
    if (!IsServer || !NetGame || NetObject == nullptr)
        return false;
    for (int16_t i = 0; i < ClientRecordsInUse(); ++i) {
        tServer_Connection &c = NetClients[i];
        if (!c.Connected)
            continue;
        // A client whose link is behind gets fewer but current frames; the frames that start or end a
        // level, and the one that begins a pause, go out whatever its queue holds (nothing sends them
        // again: a client left without the level's start would wait for it for ever, and one not told
        // of the pause would give up on a host that rightly sends nothing).
        if (NetObject->NetSendQueueLength(c.DpId) >= std::clamp(Form2.SpinEdit9, 1, 1000) && !LevelOver &&
            !LevelStart && !Paused)
            continue;
        CountSendRate();
        bool guaranteed = false;
        BuildServerFrame(i, LevelStart, guaranteed);
        // The sample is 16 bits wide, so the size of a large results frame is capped and does not
        // turn negative.
        AddFrameSizeSample(static_cast<int16_t>(std::min<size_t>(BuiltFrame().size(), INT16_MAX)));
        bool dropped = false;
        // Simulated loss for testing; guaranteed frames are exempt. The first mode loses runs:
        // with 100 and 5, the builds whose number modulo 100 is 0 to 4 are dropped. The other
        // loses single frames: with 20, each twentieth. FramesBuilt counts the builds for all
        // clients together, and the tests for above 0 keep the modulo from dividing by zero.
        if (Form2.CheckBox17 && !guaranteed) {
            if (Form2.RadioButton1)
                dropped = Form2.SpinEdit14 > 0 &&
                          static_cast<int32_t>(FramesBuilt % static_cast<uint32_t>(Form2.SpinEdit14)) <
                              Form2.SpinEdit13;
            else
                dropped = Form2.SpinEdit15 > 0 && FramesBuilt % static_cast<uint32_t>(Form2.SpinEdit15) == 0;
        }
        if (!dropped)
            SendOrBundleFrame(i, guaranteed);
        // Runs for a dropped frame too, so simulated loss leaves the host in the same state as a
        // real send. A client passed over above for its full queue does not get here and keeps its
        // pending state for the next frame.
        ResetNetPlayerFrame(c);
    }
    // Once per call and after the loop, so that the clients of one step are served from events of
    // the same age.
    AgeAllFlightEvents();
    return true;
}

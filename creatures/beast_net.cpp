/*
 * Fills the host's network entries for ghosts and snakes, and turns the entries a client receives
 * back into beast records. On a client RotateBeastLists has to run before a frame's entries are
 * added: it moves Beasts into PrevBeasts and leaves a nearly empty list for the Add functions to
 * append to. Each of those checks its entry first, so a bad one leaves the list untouched. Records
 * are rebuilt every frame, so a running loop sound or a ghost's wobble survives by being fetched
 * from the record with the same id in PrevBeasts. Remains go to AddBeastCorpse instead of the
 * list.
 */
#include "creatures/beast_net.h"

#include <algorithm>

#include "core/err_sites.h"
#include "core/random.h"
#include "creatures/beasts.h"
#include "creatures/ghost.h"
#include "creatures/snakes.h"
#include "data/graphics_sets.h"
#include "data/map_data.h"
#include "media/ambience.h"
#include "media/sound.h"
#include "world/world_tables.h"

std::vector<TBeastRec> PrevBeasts;
uint32_t PrevBeastCount = 0;

namespace {

// Frame numbers in the beast picture set. A ghost's directions lie 5 frames apart from the first
// one, while the cast remains have one frame per direction.
constexpr int32_t GhostFirstFrame = 134, BatRestFrame = 190, CastRemainsFrame = 174;

// The sign is tested before the cast, since a negative floor turned unsigned would become a huge
// number.
bool FloorExists(int32_t floor) {
    return floor >= 0 && static_cast<uint32_t>(floor) < MapLayerCount;
}

bool FrameExists(int32_t frame) {
    return frame >= 0 && frame < FrameSlotCount;
}

// A kind the client draws from a plain beast entry.
bool PlainKind(int32_t kind) {
    return kind == BeastSpider || kind == BeastScorpion || kind == BeastRat || kind == BeastBat ||
           kind == BeastFrog;
}

// Every new record of a received entry goes through here, which keeps BeastCount equal to the
// list's size.
void Append(TBeastRec &&b) {
    Beasts.push_back(std::move(b));
    BeastCount = static_cast<uint32_t>(Beasts.size());
}

// The beast of the previous frame that carries the id (the last one for a plain beast, the first
// ghost for a ghost), or null.
TBeastRec *PreviousWithId(uint16_t id, bool ghost) {
    // The pointer leads into PrevBeasts, so it holds until the next rotation replaces that list.
    TBeastRec *found = nullptr;
    for (TBeastRec &b : PrevBeasts) {
        if (b.Id != id || (ghost && b.Kind != BeastGhost))
            continue;
        found = &b;
        if (ghost)
            break;
    }
    return found;
}

// Moves the sound handle rather than copying it. The old record is left with -1, so the stop calls
// at the next rotation do not silence a sound the new record still owns.
void TakeOverLoopSound(TBeastRec &to, TBeastRec *from) {
    if (from == nullptr)
        return;
    to.LoopSound = from->LoopSound;
    from->LoopSound = -1;
}

// Builds a picture-only record. The entry carries no floor, so the current one is used. Kind
// spider together with KeepFrames 1 is what RotateBeastLists looks for when it carries the picture
// into one more list.
TBeastRec SpriteRecord(const TBeastSpriteNetEntry &Entry) {
    TBeastRec b;
    b.Id = SpriteOnlyBeastId;
    int16_t x = 0, y = 0;
    UnpackPosition(Entry.Packed, x, y);
    b.X = x;
    b.Y = y;
    b.Floor = CurrentFloor;
    b.Kind = BeastSpider;
    b.Frame = Entry.Frame;
    b.Scale = 1.0f;
    b.KeepFrames = 1;
    b.LoopSound = -1;
    return b;
}

} // namespace

void WriteGhostNet(TGhostNetEntry &Entry, int32_t Index) {
    if (Index < 0 || static_cast<size_t>(Index) >= Beasts.size())
        return;
    const TBeastRec &b = Beasts[static_cast<size_t>(Index)];
    if (b.Kind != BeastGhost)
        return;
    Entry.Id = static_cast<uint8_t>(b.Id & 0xFF);
    Entry.X = static_cast<int16_t>(b.X);
    Entry.Y = static_cast<int16_t>(b.Y);
    // The entry has two bytes for the height, so it is clamped; a plain cast would wrap a negative
    // height round to a large one.
    Entry.Z = static_cast<uint16_t>(std::clamp(b.Z, 0, 65535));
    Entry.Scale = b.Scale;
    int32_t d1 = 0, d2 = 0, blend = 0;
    // While turning, both directions' standing frames are sent: direction 3 gives 134 + 5 * 3 =
    // 149. The blend is sent inverted, so a fade value of 55 goes out as 200. Outside a turn both
    // frames are the same and the blend is 255.
    if (GhostTurnFade(b, d1, d2, blend)) {
        Entry.FrameA = static_cast<uint16_t>(GhostFirstFrame + 5 * d1);
        Entry.FrameB = static_cast<uint16_t>(GhostFirstFrame + 5 * d2);
        Entry.Blend = static_cast<uint8_t>(255 - blend);
    } else {
        Entry.FrameA = Entry.FrameB = static_cast<uint16_t>(std::clamp(b.Frame, 0, 65535));
        Entry.Blend = 255;
    }
}

void WriteSnakeNet(TSnakeNetEntry &Entry, const TSnakeBody &Body) {
    Entry.Head = static_cast<uint8_t>(Body.Head & 0xFF);
    Entry.BodyFrame = Body.BodyFrame;
    Entry.Step = Body.Step;
    // The entry has a fixed number of segments, so a shorter body is padded with default ones and
    // no stale values are sent.
    for (size_t k = 0; k < static_cast<size_t>(SnakeSegmentCount); ++k)
        Entry.Segments[k] = k < Body.Segments.size() ? Body.Segments[k] : TSnakeSegment{};
}

void RotateBeastLists() {
    SetErrSite(5300);
    // Both stops must come before PrevBeasts is overwritten, because the handles of sounds nobody
    // took over are held there.
    StopPrevBatSounds();
    StopPrevGhostVoices();
    PrevBeasts = std::move(Beasts);
    PrevBeastCount = static_cast<uint32_t>(PrevBeasts.size());
    // A moved-from vector has no promised content, so it is cleared before records are added.
    Beasts.clear();
    // A sprite arrives with KeepFrames 1, is copied here once with 0, and is left out at the
    // following rotation. This bridges one frame in which its entry is not repeated.
    for (TBeastRec &b : PrevBeasts)
        if (b.Kind == BeastSpider && b.KeepFrames > 0) {
            TBeastRec kept;
            kept.Id = b.Id;
            kept.Floor = b.Floor;
            kept.X = b.X;
            kept.Y = b.Y;
            kept.Z = b.Z;
            kept.Kind = b.Kind;
            kept.Frame = b.Frame;
            kept.Scale = b.Scale;
            kept.LoopSound = -1;
            kept.KeepFrames = static_cast<uint8_t>(b.KeepFrames - 1);
            Beasts.push_back(std::move(kept));
        }
    BeastCount = static_cast<uint32_t>(Beasts.size());
}

bool AddBeast(const TBeastNetEntry &Entry) {
    SetErrSite(5301);
    if (!PlainKind(Entry.Kind) || !FrameExists(Entry.Frame) || !FloorExists(Entry.Floor) ||
        Beasts.size() >= BeastCapacity)
        return false;
    TBeastRec b;
    b.Id = Entry.Id;
    b.X = Entry.X;
    b.Y = Entry.Y;
    b.Z = Entry.Z;
    b.Floor = Entry.Floor;
    b.Direction = Entry.Direction;
    b.Frame = Entry.Frame;
    b.Kind = Entry.Kind;
    b.Scale = Entry.Scale;
    b.LoopSound = -1;
    // The entry has no moving flag; a bat counts as flying whenever its frame is not the resting
    // one.
    if (b.Kind == BeastBat)
        b.Moving = b.Frame != BatRestFrame;
    TakeOverLoopSound(b, PreviousWithId(b.Id, false));
    Append(std::move(b));
    return true;
}

bool AddGhostNet(const TGhostNetEntry &Entry) {
    SetErrSite(5302);
    if (!FrameExists(Entry.FrameA) || !FrameExists(Entry.FrameB) || Beasts.size() >= BeastCapacity)
        return false;
    TBeastRec b;
    b.LoopSound = -1;
    b.Kind = BeastGhost;
    b.Id = Entry.Id;
    b.Floor = CurrentFloor;
    b.X = Entry.X;
    b.Y = Entry.Y;
    b.Z = Entry.Z;
    b.Frame = Entry.FrameA;
    b.Scale = Entry.Scale;
    auto g = std::make_unique<TGhostFlight>();
    g->FrameA = Entry.FrameA;
    g->FrameB = Entry.FrameB;
    g->Blend = Entry.Blend;
    g->ExactX = Entry.X;
    g->ExactY = Entry.Y;
    // A ghost seen in the previous frame goes on with its hover phase and corner offsets. Starting
    // them afresh each frame would make the wobble jump. A ghost without a predecessor gets random
    // periods and alphas, so that several ghosts do not wobble in step.
    if (TBeastRec *before = PreviousWithId(b.Id, true); before != nullptr && before->Ghost) {
        g->HoverTime = before->Ghost->HoverTime;
        g->HoverPeriod = before->Ghost->HoverPeriod;
        std::copy(std::begin(before->Ghost->Corners), std::end(before->Ghost->Corners),
                  std::begin(g->Corners));
        TakeOverLoopSound(b, before);
    } else {
        g->HoverTime = 0;
        g->HoverPeriod = static_cast<uint16_t>(40 + Random(20));
        for (TGhostCorner &c : g->Corners) {
            RandomCornerOffsets(c);
            c.Time = 0;
            c.Period = static_cast<uint16_t>(20 + Random(20));
            c.FromAlpha = static_cast<uint16_t>(55 + Random(200));
            c.ToAlpha = static_cast<uint16_t>(55 + Random(200));
        }
    }
    b.Ghost = std::move(g);
    Append(std::move(b));
    return true;
}

bool AddSnakeNet(const TSnakeNetEntry &Entry) {
    SetErrSite(5303);
    // The head indexes the ring of segments, so a value outside it is refused before the body is
    // built.
    if (Entry.Head >= SnakeSegmentCount || !FloorExists(0) || Beasts.size() >= BeastCapacity)
        return false;
    TBeastRec b;
    b.Floor = 0;
    b.Kind = BeastSnake;
    b.LoopSound = -1;
    auto s = std::make_unique<TSnakeBody>();
    SetSnakeBodyFrame(*s, Entry.BodyFrame);
    s->Head = Entry.Head;
    s->Step = Entry.Step;
    s->LastSegment = SnakeSegmentCount - 1;
    // The whole ring is copied in its own order, which keeps Head valid as an index into it.
    s->Segments.assign(std::begin(Entry.Segments), std::end(Entry.Segments));
    s->Bulge = 1.6f;
    s->SegmentSteps = 40;
    s->ArcSteps = 160;
    s->Side = 0;
    s->Chasing = 0;
    s->Burst = 0;
    b.Snake = std::move(s);
    Append(std::move(b));
    return true;
}

bool AddNetBeastSprite(const TBeastSpriteNetEntry &Entry) {
    SetErrSite(5304);
    if (!FrameExists(Entry.Frame) || Beasts.size() >= BeastCapacity)
        return false;
    Append(SpriteRecord(Entry));
    return true;
}

bool AddNetBeastSpriteZ(const TBeastSpriteNetEntry &Entry) {
    SetErrSite(5305);
    if (!FrameExists(Entry.Frame) || Beasts.size() >= BeastCapacity)
        return false;
    TBeastRec b = SpriteRecord(Entry);
    b.Z = Entry.Z;
    // The byte maps 0..255 to 0..1: 255 is full size and 51 is a scale of 0.2.
    b.Scale = static_cast<float>(Entry.Scale) / 255.0f;
    Append(std::move(b));
    return true;
}

void AddBeastCorpseNet(int32_t Floor, int32_t X, int32_t Y, int32_t Frame, float Scale) {
    SetErrSite(5306);
    if (!FloorExists(Floor) || !FrameExists(Frame))
        return;
    AddBeastCorpse(Floor, X, Y, Frame, Scale, CorpseFrameToKind(Frame));
}

void AddCastBeastCorpseNet(int32_t X, int32_t Y, uint8_t FloorAndDirection) {
    // For example 0x23 means floor 3 and direction 2, which gives remains frame 174 + 2 = 176.
    const int32_t floor = FloorAndDirection & 0x0F, direction = FloorAndDirection >> 4;
    if (!FloorExists(floor))
        return;
    AddBeastCorpse(floor, X, Y, CastRemainsFrame + direction, 1.0f, BeastSpider);
}

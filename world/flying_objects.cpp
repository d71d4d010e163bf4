/*
 * Keeps a doubly linked list of projectiles and moves them in steps, by TickFlyingObjects on the
 * host and StepFlyingObjectClient on a network client. Both work out the next point, test it, and
 * leave FinishStep to age a burst, move the object or remove it. Players are struck on the host's
 * side alone; a client tests walls and learns of hits through ExplodeFlyingObjectNet, which finds
 * the object by its serial. LauncherShapes is read at kind less 710, so IsLauncher has to hold
 * first.
 */
#include "world/flying_objects.h"

#include <algorithm>
#include <cmath>

#include "core/err_sites.h"
#include "core/fights.h"
#include "core/game_state.h"
#include "core/player_view.h"
#include "core/players.h"
#include "core/walk_tests.h"
#include "data/map_data.h"
#include "media/sound.h"
#include "net/event_queues.h"
#include "render/map_sprites.h"
#include "world/emitters.h"

TFlyingObject *FlyingObjects = nullptr;
uint8_t FlyingObjectSerial = 0;

namespace {

constexpr float FlightStep = 4.0f;
constexpr float MapEdge = 6400.0f;
constexpr int16_t FlyingSet = 31;

bool IsLauncher(uint16_t kind) {
    return kind >= 710 && kind <= 713;
}

// Direction, launch offset from the launcher and the knock-back of a hit, by kind 710..713.
struct TLauncherShape {
    float DX, DY;
    int16_t LaunchX, LaunchY;
    int32_t KnockDirection;
    float KnockDegrees;
};
// One row per kind from 710: up, down, left, right. Y grows downwards, so the angles turn from
// right (360) through down (90) and left (180) to up (270), while KnockDirection counts from down
// (0) through left (2) and up (4) to right (6).
constexpr TLauncherShape LauncherShapes[4] = {{0, -1, 0, -11, 4, 270.0f},
                                              {0, 1, 0, 11, 0, 90.0f},
                                              {-1, 0, -30, -4, 2, 180.0f},
                                              {1, 0, 30, -4, 6, 360.0f}};

// The kind is not checked here and would index outside the table if it were no launcher. The
// launch offset is not added either: x and y must already be the starting point.
TFlyingObject *NewObject(float x, float y, uint16_t kind, uint16_t emitter, uint16_t serial) {
    const TLauncherShape &shape = LauncherShapes[kind - 710];
    auto *o = new TFlyingObject;
    o->Emitter = emitter;
    o->X = x;
    o->Y = y;
    o->DX = shape.DX;
    o->DY = shape.DY;
    o->Kind = kind;
    o->Serial = serial;
    o->Next = FlyingObjects;
    if (FlyingObjects != nullptr)
        FlyingObjects->Prev = o;
    FlyingObjects = o;
    return o;
}

// Once Exploded is set FinishStep no longer moves the object, so it bursts at its last free point,
// not at the blocked one.
void Burst(TFlyingObject &o) {
    o.Exploded = 1;
    o.Age = 0;
    StopSound(o.Sound);
}

bool OffMap(const TFlyingObject &o) {
    return o.X < 0 || o.Y < 0 || o.X >= MapEdge || o.Y >= MapEdge;
}

// The end of one step shared by host and client: a burst object ages (not in the step it burst) and
// goes at the end of its burst; a flying one moves on. False when the object was removed.
bool FinishStep(TFlyingObject *&cursor, bool burstNow, float nx, float ny) {
    TFlyingObject &o = *cursor;
    if (o.Exploded) {
        // The step of the burst leaves Age at 0 and the following ones count it up; the 25th frees
        // the object. A listed object therefore has an Age of 0 to 24, which keeps
        // DrawFlyingObject within its burst pictures.
        if (!burstNow && ++o.Age >= FlyingBurstSteps) {
            // The removal has already put the cursor on the next object, so false tells the host's
            // loop not to advance again. The reference o is dead from here on.
            RemoveFlyingObject(cursor);
            return false;
        }
        return true;
    }
    o.X = nx;
    o.Y = ny;
    o.Frame = static_cast<uint16_t>((o.Frame + 1) % FlyingFrameCount);
    if (OffMap(o)) {
        RemoveFlyingObject(cursor);
        return false;
    }
    return true;
}

} // namespace

void LaunchFlyingObject(int16_t X, int16_t Y, uint16_t Kind, uint16_t Emitter) {
    SetErrSite(2940);
    if (!IsLauncher(Kind))
        return;
    ++FlyingObjectSerial;
    const TFlyingObject *o = NewObject(X, Y, Kind, Emitter, FlyingObjectSerial);
    if (NetGame && IsServer)
        QueueFlyingObject(o);
}

void TickFlyingObjects() {
    SetErrSite(2941);
    for (TFlyingObject *o = FlyingObjects; o != nullptr;) {
        const float nx = o->X + o->DX * FlightStep, ny = o->Y + o->DY * FlightStep;
        bool burstNow = false;
        // Players are tested before walls, so an object reaching both in one step counts as a hit
        // on the player.
        if (!o->Exploded && HitPlayerWithFlyingObject(o->Kind, static_cast<int16_t>(o->Emitter), nx, ny)) {
            Burst(*o);
            burstNow = true;
            QueueFlyingObjectHit(static_cast<uint8_t>(o->Serial), static_cast<int16_t>(o->X),
                                 static_cast<int16_t>(o->Y));
        }
        // No report is queued for a wall, because each client finds it with the same test in its
        // own step.
        if (!o->Exploded && FlyingObjectBlocked(o->Kind, nx, ny)) {
            Burst(*o);
            burstNow = true;
        }
        if (FinishStep(o, burstNow, nx, ny))
            o = o->Next;
    }
}

bool HitPlayerWithFlyingObject(uint16_t Kind, int16_t Emitter, float X, float Y) {
    SetErrSite(2942);
    if ((NetGame && !IsServer) || !IsLauncher(Kind))
        return false;
    const int32_t players = PlayersInGame();
    for (int32_t v = 0; v < players; ++v) {
        TPlayerRec &p = PlayerRecords[v];
        if (p.IsOut || p.Teleporting)
            continue;
        // Only X and Y are compared, not the floor. The box is 30 units wide against a step of 4,
        // so an object cannot jump over a standing player.
        if (!(X > p.X - 15 && X < p.X + 15 && Y > p.Y - 15 && Y < p.Y + 15))
            continue;
        DamagePlayer(v, FlyingObjectAttacker(Emitter, static_cast<int16_t>(v)), false, 20.0f, false, false, 3,
                     false, true);
        // The damage may just have put the player out. Then the knock-back is left off, but the
        // hit still counts and the object bursts.
        if (!p.IsOut) {
            const TLauncherShape &shape = LauncherShapes[Kind - 710];
            KnockBackPlayer(static_cast<uint16_t>(v), shape.KnockDirection, false,
                            static_cast<float>(shape.KnockDegrees * 3.14159265358979 / 180.0), true, 6,
                            false);
        }
        return true;
    }
    return false;
}

int32_t FlyingObjectAttacker(int16_t Emitter, int16_t Victim) {
    if (Victim < 0 || Victim >= PlayerRecordCapacity)
        return Victim;
    const TPlayerRec &p = PlayerRecords[Victim];
    if (p.PushedTime > 0)
        return p.PushedBy;
    // A BlamedPlayer of 32768 or more counts as nobody, and the victim gets the blame.
    if (Emitter >= 0 && Emitter < EmittersInMap() && Emitters[Emitter].BlamedPlayer < 32768)
        return Emitters[Emitter].BlamedPlayer;
    return Victim;
}

bool FlyingObjectBlocked(uint16_t, float X, float Y) {
    const int32_t tx = static_cast<int32_t>(X), ty = static_cast<int32_t>(Y);
    // The area reaches well beyond the map before it blocks: 250 units to the left and top, 8
    // cells past MapMaxX and MapMaxY. Within that margin a missing cell has no walls and lets the
    // object through.
    if (tx < -250 || ty < -250)
        return true;
    const int32_t cx = tx / 64, cy = ty / 64;
    if (cx > MapMaxX + 8 || cy > MapMaxY + 8)
        return true;
    // The walls are floor 0's whatever floor is being drawn: the objects' light and sound are there too.
    const TMapCell *cell = MapCellAt(0, cx, cy);
    if (cell == nullptr)
        return false;
    for (const TWalkBlockQuad &q : cell->BlockQuads)
        if (PointInQuad(q, tx, ty))
            return true;
    return false;
}

void RemoveFlyingObject(TFlyingObject *&Cursor) {
    if (Cursor == nullptr)
        return;
    TFlyingObject *o = Cursor;
    StopSound(o->Sound);
    if (o->Prev != nullptr)
        o->Prev->Next = o->Next;
    else
        FlyingObjects = o->Next;
    if (o->Next != nullptr)
        o->Next->Prev = o->Prev;
    Cursor = o->Next;
    delete o;
}

void FreeFlyingObjects() {
    SetErrSite(2943);
    while (FlyingObjects != nullptr) {
        TFlyingObject *o = FlyingObjects;
        RemoveFlyingObject(o);
    }
}

void TickFlyingObjectsClient() {
    SetErrSite(2944);
    for (TFlyingObject *o = FlyingObjects; o != nullptr;) {
        if (!o->Seen) {
            o->Seen = 1; // it was advanced to the host's time when it arrived
            o = o->Next;
            continue;
        }
        TFlyingObject *cursor = o;
        // The loop ends as soon as the cursor leaves o; otherwise the remaining steps would be
        // spent on the next object, which gets its own full share afterwards.
        for (int32_t k = 1; k <= FrameTicks && cursor == o; ++k)
            StepFlyingObjectClient(cursor, k == FrameTicks);
        o = cursor == o ? o->Next : cursor; // after a removal the cursor is on the next object
    }
}

void StepFlyingObjectClient(TFlyingObject *&Cursor, bool) {
    if (Cursor == nullptr)
        return;
    TFlyingObject &o = *Cursor;
    const float nx = o.X + o.DX * FlightStep, ny = o.Y + o.DY * FlightStep;
    bool burstNow = false;
    if (!o.Exploded && FlyingObjectBlocked(o.Kind, nx, ny)) {
        Burst(o);
        burstNow = true;
    }
    FinishStep(Cursor, burstNow, nx, ny);
}

void LaunchFlyingObjectNet(uint8_t Serial, uint16_t Emitter, int32_t Steps) {
    SetErrSite(2945);
    // A burst object keeps its serial until it is freed, so it still counts as in use.
    if (FlyingObjectExists(Serial) || Emitter >= EmittersInMap())
        return;
    const TEmitter &e = Emitters[Emitter];
    if (!IsLauncher(e.Kind))
        return;
    const TLauncherShape &shape = LauncherShapes[e.Kind - 710];
    TFlyingObject *const launched =
        NewObject(static_cast<float>(e.X + shape.LaunchX), static_cast<float>(e.Y + shape.LaunchY), e.Kind,
                  Emitter, Serial);
    TFlyingObject *cursor = launched;
    for (int32_t k = 1; k <= Steps && cursor == launched; ++k)
        StepFlyingObjectClient(cursor, k == Steps);
}

bool FlyingObjectExists(uint8_t Serial) {
    for (const TFlyingObject *o = FlyingObjects; o != nullptr; o = o->Next)
        if (o->Serial == Serial)
            return true;
    return false;
}

void ExplodeFlyingObjectNet(uint8_t Serial, int16_t X, int16_t Y) {
    SetErrSite(2946);
    for (TFlyingObject *o = FlyingObjects; o != nullptr; o = o->Next)
        if (o->Serial == Serial) {
            // A copy that has already burst, say on a wall, keeps its place and Age, so its burst
            // does not start over.
            if (!o->Exploded) {
                Burst(*o);
                o->X = X;
                o->Y = Y;
            }
            return;
        }
}

void InitFlyingObjectLanes() {
    SetErrSite(2947);
    if (WorldNumber != 3)
        return;
    const int32_t count = EmittersInMap();
    for (int32_t i = 0; i < count; ++i) {
        TEmitter &e = Emitters[i];
        if (!IsLauncher(e.Kind))
            continue;
        const TLauncherShape &shape = LauncherShapes[e.Kind - 710];
        const int32_t x0 = e.X + shape.LaunchX, y0 = e.Y + shape.LaunchY;
        int32_t x = x0, y = y0;
        // Walks one unit at a time to the first blocked point, for at most 4001 steps.
        for (int32_t step = 0;
             step < 4001 && !FlyingObjectBlocked(e.Kind, static_cast<float>(x), static_cast<float>(y));
             ++step) {
            x += static_cast<int32_t>(shape.DX);
            y += static_cast<int32_t>(shape.DY);
        }
        int32_t rect[4];
        // The lane is 17 units wide on either side of the flight line; min and max order the ends
        // because left and up run towards smaller values. A 713 emitter at (100, 200) starts at
        // (130, 196); blocked at x 300, it gets 130, 179, 300, 213.
        if (shape.DY == 0.0f)
            rect[0] = std::min(x0, x), rect[1] = y0 - 17, rect[2] = std::max(x0, x), rect[3] = y0 + 17;
        else
            rect[0] = x0 - 17, rect[1] = std::min(y0, y), rect[2] = x0 + 17, rect[3] = std::max(y0, y);
        for (int k = 0; k < 4; ++k)
            e.FlameRect[k] = static_cast<int16_t>(std::clamp<int32_t>(rect[k], INT16_MIN, INT16_MAX));
    }
}

void DrawFlyingObject(const TFlyingObject *Object) {
    SetErrSite(2948);
    if (Object == nullptr)
        return;
    const TFlyingObject &o = *Object;
    // Flight frames 0..29 map to pictures 0..7 and burst ages 0..24 to 8..14, since 24 * 7 / 25 is
    // 6. The sideways kinds use the next fifteen, 15..29.
    int32_t f = o.Exploded ? 8 + o.Age * 7 / FlyingBurstSteps : o.Frame * 8 / FlyingFrameCount;
    if (o.Kind == 712 || o.Kind == 713)
        f += 15;
    DrawSetFrame(FlyingSet, static_cast<int16_t>(f), static_cast<int32_t>(o.X) - ViewX,
                 static_cast<int32_t>(o.Y) - ViewY - 34, o.Kind == 713, o.Kind == 710);
}

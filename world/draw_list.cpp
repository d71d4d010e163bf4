/*
 * Collects what has to be drawn in depth order into one list sorted by Y and then X, and draws a
 * node through a table of routines. BuildDrawList clears the old list, lets the insert functions
 * add their nodes and links them in order as it returns. A node holds a position, a kind and an
 * index or handle, and DrawListNode passes it to the routine of its kind, which finds the thing
 * itself. The list is therefore good only while the arrays and records behind it stay as they were
 * at the build. The nodes come from a shared pool that ClearDrawList resets as a whole.
 */
#include "world/draw_list.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/player_drawing.h"
#include "core/players.h"
#include "creatures/beast_drawing.h"
#include "creatures/beasts.h"
#include "creatures/cast_beasts.h"
#include "data/map_data.h"
#include "world/bombs.h"
#include "world/emitters.h"
#include "world/fire_traps.h"
#include "world/flying_objects.h"
#include "world/mana_suckers.h"
#include "world/map_objects.h"
#include "world/pickups.h"
#include "world/secret_mode.h"
#include "world/thrown_stones.h"
#include "world/traps.h"
#include "world/world_tables.h"

// The first node, the one with the smallest Y. The pool owns the nodes, so nothing is freed
// through this pointer.
TDrawNode *DrawList = nullptr;
// Counts the inserts since the last clear, including those a running build has not linked yet.
int32_t DrawNodeCount = 0;

namespace {

constexpr int32_t SiteClearDrawList = 2800;
constexpr int32_t SiteInsertDrawNode = 2801;
constexpr int32_t SiteBuildDrawList = 2802;
constexpr int32_t SiteDrawListNode = 2803;

// Nodes live in a pool that keeps their addresses; a clear hands them all back at once.
std::deque<TDrawNode> NodePool;
// The pool's nodes below this count belong to the present list; the rest wait for reuse.
size_t NodesUsed = 0;

// While a list is built, nodes are only collected, in insertion order; the build then orders them all at
// once (n log n) instead of walking the list for every node (n squared: a floor of burning bombs holds
// tens of thousands of flames).
bool Collecting = false;
// Kept between builds so that its storage is used again.
std::vector<TDrawNode *> Ordered;

// The bombs in list order while the list is built, so a flame finds its bomb by its ordinal at once.
std::vector<const TBomb *> ListedBombs;

TDrawNode *NewNode() {
    // The pool grows only when all its nodes are taken, so a build no larger than an earlier one
    // adds none. A reused node is reset because it still holds the link and fields of an older
    // list.
    if (NodesUsed == NodePool.size())
        NodePool.emplace_back();
    TDrawNode *n = &NodePool[NodesUsed++];
    *n = TDrawNode{};
    return n;
}

// a sorts after b, or equal to it.
bool AtOrAfter(const TDrawNode &a, const TDrawNode &b) {
    return a.Y > b.Y || (a.Y == b.Y && a.X >= b.X);
}
// The mirror of AtOrAfter. Both are true for equal keys, which lets InsertDrawNode put a node in
// front of its equals.
bool AtOrBefore(const TDrawNode &a, const TDrawNode &b) {
    return a.Y < b.Y || (a.Y == b.Y && a.X <= b.X);
}

bool OnNetworkClient() {
    return NetGame != 0 && IsServer == 0;
}

void InsertPlayers(int16_t viewPlayer) {
    for (int32_t i = 0; i < PlayersInGame(); ++i) {
        const TPlayerRec &p = PlayerRecords[i];
        // A client leaves out players whose FromServer is not set.
        if (OnNetworkClient() && p.FromServer == 0)
            continue;
        if (p.HeroClass == 2 && p.SpecialActive != 0 && i != viewPlayer)
            continue; // an invisible Magician is seen in his own view only
        // A teleporting hero gets a node whatever his Floor is; the test against the current floor
        // applies only to the others.
        if (p.Teleporting != 0) {
            // Wherever it is going, a teleporting hero shows at the departure until halfway.
            if (p.TeleportTime < 50)
                InsertDrawNode(p.TeleportFrom[0], p.TeleportFrom[1], DrawKindPlayer, i, 0, 0);
            else
                InsertDrawNode(p.X, p.Y, DrawKindPlayer, i, 0, 0);
        } else if (p.Floor == CurrentFloor) {
            InsertDrawNode(p.X, p.Y, DrawKindPlayer, i, 0, 0);
        }
    }
}

void InsertStones() {
    for (int32_t slot = 0; slot < ProjectileSlots; ++slot) {
        const TProjectile *p = Projectiles[slot].get();
        // An empty slot holds a null pointer, so that is tested before the floor is read.
        if (p == nullptr || p->Floor != CurrentFloor)
            continue;
        // Each stone has its own life, so one projectile can give several nodes or none. The node
        // names both the slot and the stone.
        for (int32_t s = 0; s < static_cast<int32_t>(std::size(p->Stones)); ++s) {
            const TStone &stone = p->Stones[s];
            if (stone.Life > 0)
                InsertDrawNode(static_cast<int32_t>(stone.X), static_cast<int32_t>(stone.Y), DrawKindStone,
                               slot, s, 0);
        }
    }
}

void InsertBombFlames() {
    int32_t ordinal = 0;
    for (const TBomb &b : Bombs) {
        // Each bomb is entered, drawn or not, so that the ordinal is also the bomb's place in
        // Bombs, by which DrawBombFlame counts.
        ListedBombs.push_back(&b);
        if (b.Floor == CurrentFloor && b.Fuse <= 0)
            for (int32_t f = 0; f < static_cast<int32_t>(std::size(b.Flames)); ++f)
                InsertDrawNode(b.Flames[f].X, b.Flames[f].Y, DrawKindBombFlame, ordinal, f, 0);
        ++ordinal;
    }
}

// Every beast of the kind on the current floor that passes the test, at its position moved by dy.
template <typename F> void InsertBeasts(int32_t beastKind, int16_t drawKind, int32_t dy, F test) {
    // The shift dy affects only the sorting, since the beast routines pass on the index and not
    // the node's position. A bat at Y 100 with dy -2 sorts as 98, ahead of things at 99.
    for (int32_t i = 0; i < BeastsInLevel(); ++i) {
        const TBeastRec &b = Beasts[static_cast<size_t>(i)];
        if (b.Kind == beastKind && b.Floor == CurrentFloor && test(b))
            InsertDrawNode(b.X, b.Y + dy, drawKind, i, 0, 0);
    }
}
bool Always(const TBeastRec &) {
    return true;
}
bool Raised(const TBeastRec &b) {
    return b.Z > 0;
}

void InsertEmitters() {
    if (WorldNumber > 2)
        return; // the launchers of the rock world draw through their flying objects
    const int32_t count = EmittersInMap();
    for (int32_t i = 0; i < count; ++i) {
        const TEmitter &e = Emitters[i];
        if (e.Floor != CurrentFloor)
            continue;
        const bool linked = e.LinkId != -1;
        // World 1 lists its linked emitters whatever their kind, world 0 its linked ones of kinds
        // 60 to 62, and world 2 those three kinds with or without a link.
        if (WorldNumber == 1) {
            if (linked)
                InsertDrawNode(e.X, e.Y + 10, DrawKindEmitter, i, 0, 0);
            continue;
        }
        if (WorldNumber == 0 && !linked)
            continue;
        // Each kind has its own offset from the emitter's point to the point it sorts by: at Y
        // 200, kind 60 sorts as 280 and kind 61 as 214. Other kinds get no node.
        switch (e.Kind) {
        case 60:
            InsertDrawNode(e.X, e.Y + 80, DrawKindEmitter, i, 0, 0);
            break;
        case 61:
            InsertDrawNode(e.X + 28, e.Y + 14, DrawKindEmitter, i, 0, 0);
            break;
        case 62:
            InsertDrawNode(e.X, e.Y + 14, DrawKindEmitter, i, 0, 0);
            break;
        default:
            break;
        }
    }
}

void InsertFireTraps() {
    const int32_t count = FireTrapsInMap();
    for (int32_t i = 0; i < count; ++i) {
        const TFireTrap &t = FireTraps[static_cast<size_t>(i)];
        // The trap sorts 30 units further down than its point, so flames with a Y offset below 30
        // come before it in the list.
        if (t.Sprung != 0 && t.Floor == CurrentFloor)
            InsertDrawNode(t.X, t.Y + 30, DrawKindFireTrap, i, 0, 0);
    }
    for (int32_t i = 0; i < count; ++i) {
        const TFireTrap &t = FireTraps[static_cast<size_t>(i)];
        if (t.Sprung == 0 || t.Floor != CurrentFloor)
            continue;
        // Flame positions are offsets from the trap, so the trap's point is added to each.
        for (int32_t f = 0; f < static_cast<int32_t>(std::size(t.Flames)); ++f)
            InsertDrawNode(t.X + t.Flames[f].X, t.Y + t.Flames[f].Y, DrawKindFireTrapFlame, i, f, 0);
    }
}

void InsertSuckers(const std::vector<TManaSuckerFlight> &list, uint16_t count, int16_t kind) {
    // The count and the vector's size are separate values, so the smaller one bounds the walk.
    const int32_t n = std::min<int32_t>(count, static_cast<int32_t>(list.size()));
    for (int32_t i = 0; i < n; ++i) {
        const TManaSuckerFlight &f = list[static_cast<size_t>(i)];
        // The 1 added to Y sorts a flight after things that stand at its own Y.
        if (f.Floor == CurrentFloor)
            InsertDrawNode(f.CurX, f.CurY + 1, kind, i, 0, 0);
    }
}

void InsertFlyingObjects() {
    // These objects form a linked list and have no index, so the node carries a handle that
    // DrawNodeFlyingObject turns back into the record. Y less 1 sorts an object ahead of things at
    // the same Y.
    for (TFlyingObject *o = FlyingObjects; o != nullptr; o = o->Next)
        InsertDrawNode(static_cast<int32_t>(o->X), static_cast<int32_t>(o->Y) - 1, DrawKindFlyingObject,
                       DrawHandle(o), 0, 0);
}

void InsertSteam() {
    if (WorldNumber != 3)
        return;
    // Steam sorts 20 units below the trap's point, and the floor is not looked at here.
    const int32_t count = TrapsInMap();
    for (int32_t i = 0; i < count; ++i)
        InsertDrawNode(Traps[i].X, Traps[i].Y + 20, DrawKindSteam, i, 0, 0);
}

void InsertCastBeasts() {
    for (int32_t i = 0; i < PlayersInGame(); ++i) {
        if (PlayerRecords[i].HeroClass != 1)
            continue;
        // A beast whose AppearTime is not 0 gets no node.
        for (TCastBeast *c = PlayerRecords[i].CastBeasts; c != nullptr; c = c->Next)
            if (c->AppearTime == 0 && c->Floor == CurrentFloor)
                InsertDrawNode(c->X, c->Y, DrawKindCastBeast, DrawHandle(c), 0, 0);
    }
}

// Beasts in the air. The host draws its own beasts by what they do; a client draws what the host's
// frames sent, by world.
void InsertAirborneBeasts() {
    if (!OnNetworkClient()) {
        if (WorldNumber == 0 || WorldNumber == 3)
            for (int32_t i = 0; i < BeastsInLevel(); ++i) {
                const TBeastRec &b = Beasts[static_cast<size_t>(i)];
                // Beasts of two kinds share this node kind; DrawNodeLeapingBeast picks the spider
                // or scorpion drawer from the beast's record.
                if (b.Floor == CurrentFloor && b.Attacking != 0 && b.Kind < 2)
                    InsertDrawNode(b.X, b.Y, DrawKindLeapingBeast, i, 0, 0);
            }
        if (WorldNumber == 0)
            InsertBeasts(BeastRat, DrawKindLeapingRat, 0,
                         [](const TBeastRec &b) { return b.Attacking != 0; });
        if (WorldNumber == 1) {
            InsertBeasts(BeastBat, DrawKindBat, -2, Always);
            InsertBeasts(BeastFrog, DrawKindFrog, -4,
                         [](const TBeastRec &b) { return b.Moving != 0 && b.InWater == 0; });
        }
        InsertCastBeasts();
    }
    // Spiders above the ground are listed on host and client alike, whatever the world.
    InsertBeasts(BeastSpider, DrawKindRaisedBeast, 0, Raised);
    if (!OnNetworkClient())
        return;
    // A client goes by the height of rats, frogs and scorpions, where the host looks at Attacking
    // or Moving. Bats and ghosts need only be on the current floor.
    switch (WorldNumber) {
    case 0:
        InsertBeasts(BeastRat, DrawKindRaisedBeast, 0, Raised);
        break;
    case 1:
        InsertBeasts(BeastBat, DrawKindClientBatOrFrog, -2, Always);
        InsertBeasts(BeastFrog, DrawKindClientBatOrFrog, 0, Raised);
        break;
    case 2:
        InsertBeasts(BeastGhost, DrawKindClientGhost, 0, Always);
        break;
    case 3:
        InsertBeasts(BeastScorpion, DrawKindClientScorpion, 0, Raised);
        break;
    default:
        break;
    }
}

void InsertPickups() {
    const int32_t count = PickupsInPlay();
    for (int32_t i = 0; i < count; ++i) {
        const TPickup &p = Pickups[i];
        // Pickups of other kinds get no node here.
        if (p.Floor == CurrentFloor && p.Kind >= 2 && p.Kind <= 4)
            InsertDrawNode(p.X, p.Y, DrawKindPickup, i, 0, 0);
    }
}

// The drawers of the kinds, reached with the node's fields.
int32_t Index32(const TDrawNode &n) {
    // Index is wide enough to carry a handle; this cut to 32 bits is for the kinds that store a
    // plain index.
    return static_cast<int32_t>(n.Index);
}
bool ValidBeast(const TDrawNode &n) {
    return n.Index >= 0 && n.Index < BeastsInLevel();
}
int32_t BeastKindOf(const TDrawNode &n) {
    // An index outside the level gives -1, so the routines that choose by kind draw nothing for
    // it.
    return ValidBeast(n) ? Beasts[static_cast<size_t>(n.Index)].Kind : -1;
}

void DrawNodePlayer(const TDrawNode &n) {
    // Dying is tested at drawing and not at insertion, so a hero who starts to die after the build
    // is left out all the same.
    if (n.Index >= 0 && n.Index < PlayersInGame() && PlayerRecords[n.Index].Dying == 0)
        DrawPlayer(static_cast<uint16_t>(n.Index), false);
}
void DrawNodeStone(const TDrawNode &n) {
    DrawProjectileElement(Index32(n), n.Sub);
}
void DrawNodeBombFlame(const TDrawNode &n) {
    // The ordinal picks the bomb straight from the pointers gathered by the build. Where it lies
    // outside them, DrawBombFlame counts through Bombs and makes its own range checks.
    if (n.Index >= 0 && static_cast<size_t>(n.Index) < ListedBombs.size())
        DrawBombFlameOf(*ListedBombs[static_cast<size_t>(n.Index)], n.Sub);
    else
        DrawBombFlame(Index32(n), n.Sub);
}
void DrawNodeGhost(const TDrawNode &n) {
    DrawGhost(Index32(n));
}
void DrawNodeEmitter(const TDrawNode &n) {
    DrawEmitters(static_cast<int16_t>(n.Index));
}
void DrawNodeFireTrap(const TDrawNode &n) {
    DrawFireTrap(Index32(n));
}
void DrawNodeFireTrapFlame(const TDrawNode &n) {
    DrawFireTrapFlame(Index32(n), n.Sub);
}
void DrawNodeSuckerFlight(const TDrawNode &n) {
    DrawManaSuckerFlight(Index32(n));
}
void DrawNodeSuckerShot(const TDrawNode &n) {
    DrawManaSuckerShot(Index32(n));
}
void DrawNodeFlyingObject(const TDrawNode &n) {
    DrawFlyingObject(DrawHandleRecord<TFlyingObject>(n.Index));
}
void DrawNodeSteam(const TDrawNode &n) {
    DrawSteamTrap(static_cast<int16_t>(n.Index));
}
void DrawNodeLeapingBeast(const TDrawNode &n) {
    const int32_t kind = BeastKindOf(n);
    if (kind == BeastSpider)
        DrawSpider(Index32(n));
    else if (kind == BeastScorpion)
        DrawScorpion(Index32(n));
}
void DrawNodeRat(const TDrawNode &n) {
    DrawRat(Index32(n));
}
void DrawNodeBat(const TDrawNode &n) {
    DrawBat(Index32(n));
}
void DrawNodeFrog(const TDrawNode &n) {
    DrawFrog(Index32(n), false);
}
void DrawNodeCastBeast(const TDrawNode &n) {
    DrawCastBeast(DrawHandleRecord<TCastBeast>(n.Index));
}
void DrawNodeRaisedBeast(const TDrawNode &n) {
    const int32_t kind = BeastKindOf(n);
    if (kind == BeastSpider)
        DrawSpider(Index32(n));
    else if (kind == BeastRat)
        DrawRat(Index32(n));
}
void DrawNodeClientBatOrFrog(const TDrawNode &n) {
    const int32_t kind = BeastKindOf(n);
    if (kind == BeastBat)
        DrawBat(Index32(n));
    else if (kind == BeastFrog)
        DrawFrog(Index32(n), false);
}
void DrawNodeClientGhost(const TDrawNode &n) {
    DrawGhostNet(Index32(n));
}
void DrawNodeClientScorpion(const TDrawNode &n) {
    DrawScorpion(Index32(n));
}
void DrawNodeSecretSprite(const TDrawNode &n) {
    // The one routine that draws at the node's own position; for the others X and Y only decide
    // the order.
    DrawSecretSprite(n.X, n.Y, Index32(n), n.Sub);
}
void DrawNodePickup(const TDrawNode &n) {
    DrawPickup(Index32(n), 255);
}

// The collected nodes linked in list order: ascending (Y, X), the later inserted first among equal keys,
// exactly as inserting them one by one orders them. The pool holds them in insertion order; a stable
// sort of them taken last to first keeps the later ones first among equal keys.
void LinkCollected() {
    Ordered.clear();
    // Nodes A at Y 5, B at Y 3 and C at Y 5 with equal X are taken as C, B, A and sorted to B, C,
    // A: C was inserted after A and stays ahead of it.
    for (size_t i = NodesUsed; i-- > 0;)
        Ordered.push_back(&NodePool[i]);
    std::stable_sort(Ordered.begin(), Ordered.end(), [](const TDrawNode *a, const TDrawNode *b) {
        return a->Y != b->Y ? a->Y < b->Y : a->X < b->X;
    });
    TDrawNode *next = nullptr;
    // Linked from the tail, so that each node's successor is already known. Without nodes the list
    // ends up null.
    for (size_t i = Ordered.size(); i-- > 0;) {
        Ordered[i]->Next = next;
        next = Ordered[i];
    }
    DrawList = next;
}

// Collects the inserts of one build and links them when it ends, also when the build is left by an
// error.
struct TCollecting {
    TCollecting() { Collecting = true; }
    ~TCollecting() {
        // With the flag off again, a node inserted after the build goes straight to its sorted
        // place.
        Collecting = false;
        LinkCollected();
    }
};

} // namespace

// A node's kind is its position in this table, so the entries must keep the order of the DrawKind
// values. The null entry at position 7 is a kind without a routine, which DrawListNode passes
// over.
TDrawNodeRoutine DrawNodeRoutines[DrawKindCount] = {
    DrawNodePlayer,
    DrawNodeStone,
    DrawNodeBombFlame,
    DrawNodeGhost,
    DrawNodeEmitter,
    DrawNodeFireTrap,
    DrawNodeFireTrapFlame,
    nullptr,
    DrawNodeSuckerFlight,
    DrawNodeSuckerShot,
    DrawNodeFlyingObject,
    DrawNodeSteam,
    DrawNodeLeapingBeast,
    DrawNodeRat,
    DrawNodeBat,
    DrawNodeFrog,
    DrawNodeCastBeast,
    DrawNodeRaisedBeast,
    DrawNodeClientBatOrFrog,
    DrawNodeClientGhost,
    DrawNodeClientScorpion,
    DrawNodeSecretSprite,
    DrawNodePickup,
};

void ClearDrawList() {
    SetErrSite(SiteClearDrawList);
    DrawList = nullptr;
    DrawNodeCount = 0;
    // The nodes stay in the pool and later inserts overwrite them, so no pointer to one may be
    // kept across a clear.
    NodesUsed = 0;
    ListedBombs.clear();
}

void InsertDrawNode(int32_t X, int32_t Y, int16_t Kind, intptr_t Index, int32_t Sub, int32_t Extra) {
    SetErrSite(SiteInsertDrawNode);
    TDrawNode *n = NewNode();
    // Positions are cut to 16 bits, so callers must stay within -32768 to 32767: 40000 would turn
    // into -25536 and sort near the front.
    n->X = static_cast<int16_t>(X);
    n->Y = static_cast<int16_t>(Y);
    n->Kind = Kind;
    n->Index = Index;
    n->Sub = Sub;
    n->Extra = Extra;
    ++DrawNodeCount;
    // During a build the node is not yet reachable from DrawList; LinkCollected sets its link
    // later.
    if (Collecting)
        return;
    if (DrawList == nullptr || AtOrAfter(*DrawList, *n)) {
        n->Next = DrawList;
        DrawList = n;
        return;
    }
    // The head sorts before the new node; find the first successor at or after it.
    TDrawNode *c = DrawList;
    // Stops at the first pair of neighbours the new node fits between, or at the tail when it
    // sorts after everything.
    while (c->Next != nullptr && !(AtOrBefore(*c, *n) && AtOrAfter(*c->Next, *n)))
        c = c->Next;
    n->Next = c->Next;
    c->Next = n;
}

void BuildDrawList(int16_t ViewPlayer) {
    SetErrSite(SiteBuildDrawList);
    ClearDrawList();
    // Made after the clear, since LinkCollected links every node in use. It lives to the end of
    // the function, where its destructor links the list, so DrawList stays null until then.
    const TCollecting collecting;
    // The order of these calls decides between equal positions: what is inserted later comes
    // first, so a pickup at a player's exact point precedes him in the list.
    InsertPlayers(ViewPlayer);
    InsertStones();
    InsertBombFlames();
    // Ghosts go in here without a floor test; a client lists its own through InsertAirborneBeasts.
    if (!OnNetworkClient())
        for (int32_t i = 0; i < BeastsInLevel(); ++i)
            if (Beasts[static_cast<size_t>(i)].Kind == BeastGhost)
                InsertDrawNode(Beasts[static_cast<size_t>(i)].X, Beasts[static_cast<size_t>(i)].Y,
                               DrawKindGhost, i, 0, 0);
    InsertEmitters();
    InsertFireTraps();
    InsertSuckers(ManaSuckerFlights, ManaSuckerFlightCount, DrawKindSuckerFlight);
    InsertSuckers(ManaSuckerShots, ManaSuckerShotCount, DrawKindSuckerShot);
    InsertFlyingObjects();
    InsertSteam();
    InsertAirborneBeasts();
    InsertPickups();
    AddSecretSprites();
}

void DrawListNode(const TDrawNode &Node) {
    SetErrSite(SiteDrawListNode);
    // Both bounds are needed because the kind is used directly as an index into the table.
    if (Node.Kind < 0 || Node.Kind >= DrawKindCount)
        return;
    if (const TDrawNodeRoutine r = DrawNodeRoutines[Node.Kind]; r != nullptr)
        r(Node);
}

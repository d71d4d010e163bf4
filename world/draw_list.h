// The depth-sorted list of what moves or changes on the floor being drawn: players, stones, flames,
// beasts, fire jets, fire traps, mana suckers, flying objects, steam, cast beasts, pickups and the
// secret sprites. Rebuilt for every view of every frame; the map view walks it in order, merged with
// the walls and objects of the map, and hands each node to the drawer of its kind.
#pragma once

#include <cstdint>

// Draw kinds: the number of a node names the routine that draws it.
enum TDrawKind : int16_t {
    DrawKindPlayer = 0,
    DrawKindStone = 1,
    DrawKindBombFlame = 2,
    DrawKindGhost = 3,
    DrawKindEmitter = 4,
    DrawKindFireTrap = 5,
    DrawKindFireTrapFlame = 6,
    DrawKindNothing = 7,
    DrawKindSuckerFlight = 8,
    DrawKindSuckerShot = 9,
    DrawKindFlyingObject = 10,
    DrawKindSteam = 11,
    DrawKindLeapingBeast = 12,
    DrawKindLeapingRat = 13,
    DrawKindBat = 14,
    DrawKindFrog = 15,
    DrawKindCastBeast = 16,
    DrawKindRaisedBeast = 17,
    DrawKindClientBatOrFrog = 18,
    DrawKindClientGhost = 19,
    DrawKindClientScorpion = 20,
    DrawKindSecretSprite = 21,
    DrawKindPickup = 22,
};
constexpr int DrawKindCount = 23;

// One node. Index names the object: an index into its table, or, for objects held in lists (flying
// objects, cast beasts), the record's address; the field is pointer-sized so an address fits whole.
struct TDrawNode {
    int16_t X = 0; // map x: second sort key
    int16_t Y = 0; // map y: first sort key
    int16_t Kind = 0;
    intptr_t Index = 0;
    int32_t Sub = 0; // an element of the object (a stone, a flame, a secret sprite's frame); 0 otherwise
    int32_t Extra = 0;
    TDrawNode *Next = nullptr;
};

// The first node; nullptr when the list is empty. Ordered by Y, then X (signed 16-bit); among equal
// keys the node inserted last comes first.
extern TDrawNode *DrawList;
// Nodes inserted since the last clear.
extern int32_t DrawNodeCount;

// Empties the list. Also when a map is released.
void ClearDrawList();
// Adds a node in its place; X and Y are stored as 16-bit values (larger ones wrap).
void InsertDrawNode(int32_t X, int32_t Y, int16_t Kind, intptr_t Index, int32_t Sub, int32_t Extra);
// Rebuilds the list for the view of a player on CurrentFloor.
void BuildDrawList(int16_t ViewPlayer);
// Draws one node by its kind; kind 7 and kinds outside 0..22 draw nothing.
void DrawListNode(const TDrawNode &Node);

// The drawer of each kind, called with the node; nullptr draws nothing.
using TDrawNodeRoutine = void (*)(const TDrawNode &Node);
extern TDrawNodeRoutine DrawNodeRoutines[DrawKindCount];

// A list-held record as a node's Index, and back.
template <typename T> intptr_t DrawHandle(const T *Record) {
    return reinterpret_cast<intptr_t>(Record);
}
template <typename T> T *DrawHandleRecord(intptr_t Index) {
    return reinterpret_cast<T *>(Index);
}

// What a network game carries of the beasts: the values the host writes for each beast, ghost and
// snake in a client's view, and how a client turns every received entry into a record of its own beast
// list, which it only draws. The client's list lives for one server frame; the previous frame's list
// (PrevBeasts) lends the new one the loop sounds, the ghosts' wobble and the picture-only entries.
//
// The entries hold the values as the frame carries them (ids in one byte, a beast's height in one
// byte, a ghost's in two); where they sit in the frame's bytes is the frame's own business.
#pragma once

#include <cstdint>
#include <vector>

#include "creatures/beast_types.h"
#include "net/packed_position.h"

// A beast of kind 0 (spider), 1 (scorpion), 4 (rat), 6 (bat) or 7 (frog).
struct TBeastNetEntry {
    uint8_t Id = 0;
    int16_t X = 0, Y = 0;
    uint8_t Z = 0;
    uint16_t Frame = 0;
    uint8_t Floor = 0;
    uint8_t Direction = 0;
    uint8_t Kind = 0;
    float Scale = 1;
};

struct TGhostNetEntry {
    uint8_t Id = 0;
    int16_t X = 0, Y = 0;
    uint16_t Z = 0;
    uint16_t FrameA = 0, FrameB = 0;
    uint8_t Blend = 255;
    float Scale = 1;
};

struct TSnakeNetEntry {
    uint8_t Head = 0;
    uint8_t BodyFrame = 80;
    int16_t Step = 0;
    TSnakeSegment Segments[SnakeSegmentCount];
};

// A picture of a beast-like thing (a cast beast): its packed position and frame; the long form adds a
// height and a scale byte (scale x 255).
struct TBeastSpriteNetEntry {
    PackedPosition Packed{};
    uint16_t Frame = 0;
    uint8_t Z = 0;
    uint8_t Scale = 255;
};

extern std::vector<TBeastRec> PrevBeasts;
extern uint32_t PrevBeastCount;

// Host: the values of a ghost's entry (its frames cross-faded while it turns, as it is drawn) and of a
// snake's. Nothing for an index that names no ghost or snake.
void WriteGhostNet(TGhostNetEntry &Entry, int32_t Index);
void WriteSnakeNet(TSnakeNetEntry &Entry, const TSnakeBody &Body);

// Client, before a frame's entries are applied: the loop sounds of the ghosts and bats of the list
// before last that nobody took over stop, the last frame's list becomes the previous one, and its
// picture-only entries still to be kept are carried into the new list.
void RotateBeastLists();
// Client: appends a record built from the entry. An entry the client cannot draw (a kind other than
// 0, 1, 4, 6 or 7, a frame outside the picture table, a floor the map lacks, a snake ring head outside
// the ring) is dropped; false then.
bool AddBeast(const TBeastNetEntry &Entry);
bool AddGhostNet(const TGhostNetEntry &Entry);
bool AddSnakeNet(const TSnakeNetEntry &Entry);
bool AddNetBeastSprite(const TBeastSpriteNetEntry &Entry);
bool AddNetBeastSpriteZ(const TBeastSpriteNetEntry &Entry);
// Client: remains that appeared (their death sound plays by the frame); cast-beast remains carry the
// floor in the low 4 bits of one byte and the direction in the high 4.
void AddBeastCorpseNet(int32_t Floor, int32_t X, int32_t Y, int32_t Frame, float Scale);
void AddCastBeastCorpseNet(int32_t X, int32_t Y, uint8_t FloorAndDirection);

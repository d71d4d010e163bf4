#include "creatures/snakes.h"

#include "core/random.h"
#include "data/graphics_sets.h"
#include "world/floors.h"

void MakeSnakeBody(TBeastRec &Beast) {
    auto body = std::make_unique<TSnakeBody>();
    const int32_t r = Random(5);
    body->BodyFrame = static_cast<uint8_t>(r < 2 ? 80 + Random(4) : r < 4 ? 84 + Random(5) : 89 + Random(4));
    const TFrameRec *f = GetFrame(SetBeasts, body->BodyFrame);
    const int32_t height = f != nullptr ? f->Bottom - f->Top : 0;
    body->HalfWidth = height > 100 ? 3 : 2;
    body->Reach = height < 101 ? 10 : height <= 150 ? 13 : height <= 200 ? 16 : 13;
    body->HeadX = Beast.X;
    body->HeadY = Beast.Y;
    body->SpawnGround = GetFloorHeight(0, Beast.X, Beast.Y);
    body->Segments.assign(static_cast<size_t>(body->LastSegment + 1),
                          TSnakeSegment{Beast.X, Beast.Y, Beast.X, Beast.Y, body->SpawnGround});
    body->Step = 160;
    Beast.Snake = std::move(body);
}

// Snakes do not slide yet: a snake lies where it was born.
void SnakeThink(int32_t) {}
// Snakes do not take fright yet.
void AlertSnakes(int16_t, int32_t, int32_t) {}

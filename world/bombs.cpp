/*
 * Lays bombs, steps their fuses and flames, burns the players in a fire and draws both stages.
 * AddBomb and AddBombNet put a record into the shared list Bombs through MakeBomb, and TickBombs
 * moves it on through StepBomb until the fire is dead and the record is erased. StepBomb derives
 * the light's radius and intensity from the flames, and the damage and fire tests read these two
 * values instead of the flames themselves. A fuse of 0 hands a bomb over from DrawBombFuses to the
 * flame drawing.
 */
#include "world/bombs.h"

#include <cmath>
#include <iterator>

#include "core/err_sites.h"
#include "core/fights.h"
#include "core/game_state.h"
#include "core/geometry.h"
#include "core/player_view.h"
#include "core/players.h"
#include "core/random.h"
#include "core/walk_tests.h"
#include "media/sound.h"
#include "media/sound_catalogue.h"
#include "net/event_queues.h"
#include "platform/gl.h"
#include "render/lights.h"
#include "render/sprite_rules.h"
#include "world/floors.h"
#include "world/hero_item_rules.h"
#include "world/map_objects.h"
#include "world/water.h"
#include "world/world_tables.h"

namespace {

constexpr int32_t SiteAddBomb = 4700;
constexpr int32_t SiteAddBombNet = 4701;
constexpr int32_t SiteTickBombs = 4702;
constexpr int32_t SiteBurnPlayersInBombs = 4703;
constexpr int32_t SiteDrawBombFlame = 4704;
constexpr int32_t SiteDrawBombFuses = 4705;

// Tied to two other numbers: 32 flames at 11.25 degrees make the full circle of 360, and 32 alphas
// of 255 make the 8160 that StepBomb divides by.
constexpr int FlameCount = 32;
constexpr int16_t FuseSteps = 40;
// A client hears of a bomb a little late, so its fuse is shorter.
constexpr int16_t ClientFuseSteps = 36;
constexpr float BombBurn = 0.2f; // mana per step in a fire
constexpr uint8_t CauseBombed = 2;
constexpr uint8_t HeroFogWoman = 4;
constexpr float DegToRad = 3.14159265358979323846f / 180.0f;

void PlayBombSound(int32_t sound, int32_t frequency, float minDistance, int32_t x, int32_t y, int32_t level) {
    PlaySound3D(sound, SoundClassMapEffect, false, frequency, 100, minDistance, 300.0f, static_cast<float>(x),
                static_cast<float>(y), 0, false, false, 0, level);
}

// Steps 2 to 4 of laying: the record with its fuse and its 32 flames at the head of the list.
void MakeBomb(int32_t floor, int32_t x, int32_t y, int32_t height, int32_t owner, int16_t fuse) {
    TBomb b;
    b.Floor = floor;
    b.X = x;
    b.Y = y;
    b.Height = height;
    b.Owner = static_cast<uint16_t>(owner);
    b.Variant = static_cast<uint8_t>(Random(4));
    // The total stays 40 for a client's shorter fuse too: its first step has 35 left and 35 * 5 /
    // 40 = 4, the same fuse frame a full fuse starts with.
    b.FuseTotal = FuseSteps;
    b.Fuse = fuse;
    // BombBurnRadius gives -89 for this start value, and the zero intensity keeps Burning false
    // until the first flame step sets both.
    b.LightRadius = 1;
    b.LightIntensity = 0.0f;
    b.Hissed = 0;
    for (int i = 0; i < FlameCount; ++i) {
        TBombFlame &f = b.Flames[i];
        f.Frame = Random(8);
        f.VX = 0.0f;
        // Straight up at about 1 unit per step: a random 300 gives 1 + 100 / 1000 = 1.1. The
        // rotation then turns flame i to its own direction.
        f.VY = -(1.0f + static_cast<float>(Random(400) - 200) / 1000.0f);
        RotateVector(f.VX, f.VY, static_cast<float>(i) * 11.25f * DegToRad);
        f.FX = static_cast<float>(x);
        f.FY = static_cast<float>(y);
        f.X = x;
        f.Y = y;
        f.Lift = 0;
        f.HopStep = 0;
        f.Energy = 10 + Random(20);
        f.Red = 255;
        f.Green = f.Blue = static_cast<uint8_t>(100 + Random(150));
        f.Alpha = 255;
    }
    // The newest bomb becomes the head, so the ordinals of all the others shift by one.
    Bombs.push_front(b);
}

int32_t Round(float v) {
    return static_cast<int32_t>(std::nearbyint(v)); // halves to the even neighbour
}

// The flame hops one step: the straight point, then X reversed, then Y reversed, then both.
void MoveFlame(TBombFlame &f, int32_t floor) {
    const float vx = f.VX, vy = f.VY;
    const float tries[4][2] = {{vx, vy}, {-vx, vy}, {vx, -vy}, {-vx, -vy}};
    // The velocity that worked is kept, so a bounce lasts: (0.8, -0.6) against a wall on the right
    // goes on as (-0.8, -0.6). When all four points are blocked, the flame stays put and starts
    // its next step with both parts reversed.
    for (const auto &t : tries) {
        f.VX = t[0];
        f.VY = t[1];
        const float nx = f.FX + f.VX, ny = f.FY + f.VY;
        if (EffectInWalkSpace(Round(nx), Round(ny), floor)) {
            f.FX = nx;
            f.FY = ny;
            return;
        }
    }
}

// Records how far the fire reaches on each axis. The exact position decides whether a flame lies
// farther out, but the distance stored is that of its drawn point.
void Widen(const TBomb &b, const TBombFlame &f, int32_t &dx, int32_t &dy) {
    if (std::fabs(f.FX - static_cast<float>(b.X)) > static_cast<float>(dx))
        dx = std::abs(f.X - b.X);
    if (std::fabs(f.FY - static_cast<float>(b.Y)) > static_cast<float>(dy))
        dy = std::abs(f.Y - b.Y);
}

bool InWater(int32_t floor, int32_t x, int32_t y) {
    uint16_t area = 0;
    return FindWaterArea(floor, x, y, area);
}

// The intensity passes 1 only while the alphas of the flames add up to more than 2720 (3 * 2720 /
// 8160 = 1), so a fading fire stops hurting before it disappears.
bool Burning(const TBomb &b, int32_t floor) {
    return b.Floor == floor && b.Fuse == 0 && b.LightIntensity > 1.0f;
}

} // namespace

void AddBomb(int16_t Floor, int16_t X, int16_t Y, int16_t Height, int16_t Owner) {
    SetErrSite(SiteAddBomb);
    // The sound belongs to the owner's floor when he is a player in the game, otherwise to the
    // bomb's own.
    const int32_t level = PlayerIndexInGame(Owner) ? PlayerRecords[Owner].Floor : Floor;
    // The height is taken off Y, as StepBomb does for its flames. This test comes first because a
    // bomb over water gets no record at all.
    if (InWater(Floor, X, Y - Height)) {
        PlayBombSound(EffectSounds.Put23b, 94 + Random(6), 30.0f, X, Y, level);
        if (NetGame && IsServer)
            QueueWaterFizzle(Floor, X, Y);
        return;
    }
    PlayBombSound(EffectSounds.Put2, 94 + Random(6), 30.0f, X, Y, level);
    MakeBomb(Floor, X, Y, Height, Owner, FuseSteps);
    if (NetGame && IsServer)
        QueueBomb(Floor, X, Y);
}

void AddBombNet(std::span<const uint8_t> Event) {
    SetErrSite(SiteAddBombNet);
    int16_t x = 0, y = 0;
    // The size is tested first because the later tests read the event's bytes. The bound keeps a
    // stream of events from growing the list without end.
    if (Event.size() < BombEventSize || !EventPosition(Event, 1, x, y) || !EventFloorValid(Event[0]) ||
        Bombs.size() >= HeroItemEventCapacity)
        return;
    const int32_t floor = Event[0];
    PlayBombSound(EffectSounds.Put2, 94 + Random(6), 30.0f, x, y, floor);
    // The event carries neither height nor owner: the height is looked up here and the owner is
    // set to 0.
    MakeBomb(floor, x, y, GetFloorHeight(floor, x, y), 0, ClientFuseSteps);
}

bool StepBomb(TBomb &b) {
    if (b.Fuse > 0) {
        b.Fuse = static_cast<int16_t>(b.Fuse - 1);
        const int32_t total = b.FuseTotal > 0 ? b.FuseTotal : FuseSteps;
        // Each variant has five frames: variant 1 starts at 5 + 29 - 4 = 30 with 39 steps left and
        // ends at 34 when the fuse reaches 0.
        b.FuseFrame = static_cast<uint8_t>(b.Variant * 5 + 29 - b.Fuse * 5 / total);
        AddLight(b.Floor, b.X, b.Y, b.Height + 50, 255, 90, 255, 0, 0, 3.0f);
        // On the step that brings the fuse to 0 the code runs on, so the flames make their first
        // move at once.
        if (b.Fuse > 0)
            return true;
    }
    bool alive = false;
    int32_t dx = 0, dy = 0;
    int32_t alphaSum = 0;
    for (TBombFlame &f : b.Flames) {
        // A spent flame stands still and loses one alpha per step: from 255 it takes 254 steps to
        // reach 1, and the next one sets 0 without keeping the bomb alive.
        if (f.Energy <= 0) {
            Widen(b, f, dx, dy);
            if (f.Alpha > 1) {
                f.Alpha = static_cast<uint8_t>(f.Alpha - 1);
                alive = true;
            } else {
                f.Alpha = 0;
            }
            alphaSum += f.Alpha;
            continue;
        }
        alphaSum += f.Alpha;
        alive = true;
        f.HopStep += 1;
        // Each hop is shorter than the last: energy 10 falls to 6, 3, 1 and 0 after hops of 10, 6,
        // 3 and 1 steps.
        if (f.HopStep >= f.Energy) {
            f.HopStep -= f.Energy;
            f.Energy -= f.Energy / 3 + 1;
        }
        MoveFlame(f, b.Floor);
        Widen(b, f, dx, dy);
        if (f.Energy <= 1) {
            f.Lift = 0;
        } else {
            // Energy is at least 2 here, so half is never 0. The lift follows a sine up and down:
            // energy 20 at step 5 has half 10 and t 5, and 20 * sin(45 degrees) rounds to 14.
            const int32_t half = f.Energy / 2;
            const int32_t t = f.HopStep > half ? f.Energy - f.HopStep : f.HopStep;
            f.Lift = Round(static_cast<float>(f.Energy) *
                           std::sin(90.0f * DegToRad * static_cast<float>(t) / static_cast<float>(half)));
        }
        // The flame's drawn point of the last step decides whether it landed in water.
        if (f.Lift == 0 && InWater(b.Floor, f.X, f.Y - b.Height)) {
            // Both go to 0 together, so the flame vanishes at once instead of fading. Hissed
            // limits the sound to one per bomb.
            f.Energy = 0;
            f.Alpha = 0;
            if (!b.Hissed) {
                b.Hissed = 1;
                PlayBombSound(EffectSounds.Put2b, 95 + Random(6), 20.0f, b.X, b.Y, b.Floor);
            }
        }
        f.X = Round(f.FX);
        f.Y = Round(f.FY) - f.Lift;
    }
    // BombBurnRadius takes the 90 off again: dx 50 and dy 30 give a light radius of 130 and a
    // burning radius of 40.
    b.LightRadius = (dx + dy) / 2 + 90;
    b.LightIntensity = 3.0f * static_cast<float>(alphaSum) / 8160.0f;
    return alive;
}

void TickBombs() {
    SetErrSite(SiteTickBombs);
    for (auto it = Bombs.begin(); it != Bombs.end();) {
        bool alive = true;
        // The last result is enough: a dead fire has neither energy nor alpha left, so further
        // steps return false again.
        for (int32_t k = 0; k < FrameTicks; ++k)
            alive = StepBomb(*it);
        it = alive ? std::next(it) : Bombs.erase(it);
    }
}

int32_t BombBurnRadius(const TBomb &Bomb) {
    const int32_t r = static_cast<int16_t>(Bomb.LightRadius & 0xFFFF) - 90;
    // A negative result reaches nobody, as no distance is that small.
    return r > 60 ? 60 : r;
}

void BurnPlayersInBombs() {
    SetErrSite(SiteBurnPlayersInBombs);
    const int32_t players = PlayersInGame();
    for (int32_t i = 0; i < players; ++i) {
        TPlayerRec &p = PlayerRecords[i];
        if (p.HeroClass == HeroFogWoman && p.SpecialPowerOn)
            continue;
        // The loop does not stop at the first hit, so a player standing in two fires takes the
        // damage of both.
        for (const TBomb &b : Bombs) {
            if (b.Floor != p.Floor || b.Fuse != 0)
                continue;
            const float dx = static_cast<float>(p.X - b.X), dy = static_cast<float>(p.Y - b.Y);
            const float d = std::sqrt(dx * dx + dy * dy);
            if (b.LightIntensity > 1.0f && static_cast<float>(BombBurnRadius(b)) >= d) {
                DamagePlayer(i, b.Owner, true, BombBurn, false, true, CauseBombed, false, true);
                p.AiState.HurtByWorld = 1;
            }
        }
    }
}

bool FindBombNear(const TPlayerRec &Player, const TBomb *&Bomb) {
    // The first match from the head is returned, which is the newest one and not always the
    // nearest. The pointer leads into Bombs and is good until that bomb is erased; when nothing is
    // found, Bomb stays untouched.
    for (const TBomb &b : Bombs) {
        if (!Burning(b, Player.Floor) && b.Fuse <= 0)
            continue;
        const int32_t dx = Player.X - b.X, dy = Player.Y - b.Y;
        const float fx = static_cast<float>(dx), fy = static_cast<float>(dy);
        if (std::abs(dx) <= 60 && std::abs(dy) <= 60 && std::sqrt(fx * fx + fy * fy) <= 60.0f) {
            Bomb = &b;
            return true;
        }
    }
    return false;
}

bool IsInBombFire(const TPlayerRec &Player) {
    for (const TBomb &b : Bombs) {
        if (!Burning(b, Player.Floor))
            continue;
        const int32_t r = BombBurnRadius(b);
        const int32_t dx = Player.X - b.X, dy = Player.Y - b.Y;
        const float fx = static_cast<float>(dx), fy = static_cast<float>(dy);
        if (std::abs(dx) <= r && std::abs(dy) <= r && std::sqrt(fx * fx + fy * fy) <= static_cast<float>(r))
            return true;
    }
    return false;
}

bool IsBombAt(int16_t X, int16_t Y, int16_t Floor) {
    for (const TBomb &b : Bombs) {
        if (!Burning(b, Floor))
            continue;
        const float dx = static_cast<float>(X - b.X), dy = static_cast<float>(Y - b.Y);
        // A fixed reach, whatever the spread of the fire.
        if (std::sqrt(dx * dx + dy * dy) < 61.0f)
            return true;
    }
    return false;
}

void DrawBombFlame(int32_t BombIndex, int32_t FlameIndex) {
    SetErrSite(SiteDrawBombFlame);
    if (BombIndex < 0 || FlameIndex < 0 || FlameIndex >= FlameCount ||
        static_cast<size_t>(BombIndex) >= Bombs.size())
        return;
    DrawBombFlameOf(*std::next(Bombs.begin(), BombIndex), FlameIndex);
}

void DrawBombFlameOf(const TBomb &b, int32_t FlameIndex) {
    SetErrSite(SiteDrawBombFlame);
    if (FlameIndex < 0 || FlameIndex >= FlameCount)
        return;
    const TBombFlame &f = b.Flames[FlameIndex];
    const TFrameRec *frame = DrawableFrame(SetEffects, static_cast<int16_t>(f.Frame));
    if (frame == nullptr)
        return;
    // The height lifts the picture above the ground point. The box is tested before the texture is
    // bound, so flames out of sight cost little.
    const TSpriteBox box = NaturalBox(*frame, f.X - ViewX, f.Y - b.Height - ViewY);
    if (BoxOutsideView(box))
        return;
    if (!gl.IsEnabled(GL_TEXTURE_2D))
        gl.Enable(GL_TEXTURE_2D);
    BindFrameTexture(*frame);
    TSpriteVertex corners[4];
    BoxCorners(*frame, box, f.Red, f.Green, f.Blue, AlphaTable[f.Alpha], corners);
    EmitCornersA(corners);
}

void DrawBombFuses() {
    SetErrSite(SiteDrawBombFuses);
    for (const TBomb &b : Bombs) {
        // The draw list takes the flames of bombs whose fuse is 0 or less, so no bomb shows in
        // both forms.
        if (b.Fuse <= 0 || b.Floor != CurrentFloor)
            continue;
        const TFrameRec *frame = DrawableFrame(SetEffects, b.FuseFrame);
        if (frame == nullptr)
            continue;
        if (!gl.IsEnabled(GL_TEXTURE_2D))
            gl.Enable(GL_TEXTURE_2D);
        BindFrameTexture(*frame);
        TSpriteVertex corners[4];
        BoxCorners(*frame, NaturalBox(*frame, b.X - ViewX, b.Y - b.Height - ViewY), 255, 255, 255, 255,
                   corners);
        EmitCornersA(corners);
    }
}

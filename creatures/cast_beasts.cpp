/*
 * Runs and draws the beasts that Beast Masters cast. Each player record heads a doubly linked list
 * of beasts; CastBeast allocates them, and the kill, free and release functions delete them. A new
 * beast flies out from its owner for 30 steps, then wanders around him on planned paths and leaps
 * at other players within range. UpdateCastBeasts drives this through StepCastBeast. Drawing is
 * split the same way: one function for the flight out, one for walkers and leap shadows on the
 * ground, and one for the body of a leaping beast.
 */
#include "creatures/cast_beasts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/player_view.h"
#include "core/players.h"
#include "core/random.h"
#include "core/walk_tests.h"
#include "creatures/ai_reactions.h"
#include "creatures/beast_drawing.h"
#include "creatures/beasts.h"
#include "creatures/walk_data.h"
#include "creatures/walk_paths.h"
#include "data/graphics_sets.h"
#include "data/map_data.h"
#include "render/map_sprites.h"
#include "world/floors.h"

namespace {

constexpr uint8_t HeroBeastMaster = 1, HeroMagician = 2, HeroSkeleton = 3;
// Length of the flight out from the owner. AppearTime counts down from it, and it is the divisor
// of the flight's progress.
constexpr int16_t AppearSteps = 30;
constexpr double Pi = 3.14159265358979323846;
constexpr double Degree = Pi / 180.0;
// Units per pass. The fraction is why ExactX and ExactY are kept beside the whole-number position.
constexpr float WalkStep = 1.6f;

// The 8-way direction from (x, y) towards (nx, ny).
int16_t DirectionTowards(int32_t x, int32_t y, int32_t nx, int32_t ny) {
    const double a = std::atan2(static_cast<double>(ny - y), static_cast<double>(nx - x)) / Degree;
    // atan2 gives 0 for right with y growing downwards. Adding 90 puts 0 at up, 22.5 centres each
    // 45-degree sector on its direction, and 360 keeps the sum positive before truncation. A point
    // straight to the right gives 472, then 112, then direction 2. Two equal points also give 2.
    const int32_t w = static_cast<int32_t>(a + 360.0 + 90.0 + 22.5);
    return static_cast<int16_t>(((w % 360) / 45 % 8 + 8) % 8);
}

void AimAtNext(TCastBeast &c) {
    c.Direction = DirectionTowards(c.X, c.Y, c.NextX, c.NextY);
}

// The spider frame's direction column: 0..4 as they are, 5..7 as their mirror images.
int16_t MirrorColumn(int32_t direction) {
    // Direction 5 shares column 3, 6 shares 2 and 7 shares 1; the drawing code flips the picture
    // when the direction is above 4.
    return static_cast<int16_t>(direction > 4 ? 8 - direction : direction);
}

void FreeOne(TCastBeast *c) {
    delete c;
}

// Unlinks the beast from its owner's list.
void Unlink(TPlayerRec &owner, TCastBeast *c) {
    // The first beast has no Prev, so the owner's list head moves on instead. The beast's own
    // links stay as they were, since it is freed right after.
    if (c->Prev != nullptr)
        c->Prev->Next = c->Next;
    else
        owner.CastBeasts = c->Next;
    if (c->Next != nullptr)
        c->Next->Prev = c->Prev;
}

// Cast beasts leave spider remains, frames 174 to 181 by facing, with the spider's death sound.
void LeaveRemains(const TCastBeast &c) {
    AddBeastCorpse(c.Floor, c.X, c.Y, 174 + (c.Direction % 8 + 8) % 8, 1.0f, BeastSpider);
}

void SetNextToWalkPoint(TCastBeast &c) {
    // Needs a PathIndex of 0 or more, which the callers check. An index past the path gives
    // 0xFFFF, which is no walk point; the next point then stays where it was.
    const uint16_t w =
        c.PathIndex < static_cast<int16_t>(c.Path.size()) ? c.Path[static_cast<size_t>(c.PathIndex)] : 0xFFFF;
    if (w < WalkPointsInMap()) {
        c.NextX = static_cast<int16_t>(WalkPoints[w].X);
        c.NextY = static_cast<int16_t>(WalkPoints[w].Y);
    }
}

// Moves the beast 1.6 units along the line to its next point.
void WalkTowardsNext(TCastBeast &c) {
    const float dx = static_cast<float>(c.NextX) - c.ExactX, dy = static_cast<float>(c.NextY) - c.ExactY;
    const float d = std::sqrt(dx * dx + dy * dy);
    // Already on the point: there is no direction to walk in, and the division below would be by
    // zero.
    if (d <= 0.0f)
        return;
    // With the point 3 right and 4 down, the distance is 5 and the move is 0.96 and 1.28. The
    // arrival test in StepLanded allows one unit on each axis, so a step cannot skip past the
    // point.
    c.ExactX += dx / d * WalkStep;
    c.ExactY += dy / d * WalkStep;
}

void ChangeFloorInZone(TCastBeast &c) {
    // InZone yields a floor offset here. A sum outside the map's layers is dropped and the beast
    // keeps its floor.
    const int32_t floor = c.Floor + InZone(c.X, c.Y, c.Floor);
    if (floor >= 0 && static_cast<uint32_t>(floor) < MapLayerCount)
        c.Floor = static_cast<uint16_t>(floor);
}

void BiteAtLanding(TCastBeast &c) {
    if (c.Bitten)
        return;
    // Set before the target is checked, so a landing uses up the leap's one bite even when the
    // target has left the game or is vaporized. The next leap clears it.
    c.Bitten = 1;
    if (!PlayerIndexInGame(c.Target) || IsVaporizedFogWoman(c.Target))
        return;
    DamageByBite(c.Target, static_cast<int16_t>(c.Owner), 1.0f, 0);
    AiOnBitten(c.Target);
}

// One pass of a landed beast. False when it rests through this pass.
bool StepLanded(TCastBeast &c) {
    // The pick comes last because it overwrites Target, LeapProgress and LeapTime; the tests
    // before it keep it from running in the middle of a leap.
    if (!c.Leaping && c.LeapCooldown <= 0 && CastBeastPickTarget(static_cast<int16_t>(c.Owner), c)) {
        // The wait counts from take-off, so the leap itself takes up part of it.
        c.LeapCooldown = static_cast<int16_t>(120 + Random(60));
        c.Leaping = 1;
        c.Bitten = 0;
        c.LeapFromX = c.X;
        c.LeapFromY = c.Y;
        c.NextX = static_cast<int16_t>(PlayerRecords[c.Target].X);
        c.NextY = static_cast<int16_t>(PlayerRecords[c.Target].Y);
        AimAtNext(c);
        PlayBeastSound(c.Floor, c.X, c.Y, BeastSoundSpiderAttack);
        // Ends a rest at once; otherwise the beast would hang at the start of its leap until the
        // rest ran out.
        c.RestTime = 0;
    }
    if (c.Leaping) {
        if (PlayerIndexInGame(c.Target)) {
            // The end of the leap follows the player as he moves. If he leaves the game, the leap
            // goes on to his last known spot.
            c.NextX = static_cast<int16_t>(PlayerRecords[c.Target].X);
            c.NextY = static_cast<int16_t>(PlayerRecords[c.Target].Y);
        }
        c.LeapProgress = std::min<int16_t>(static_cast<int16_t>(c.LeapProgress + 1), c.LeapTime);
    }
    c.RestTime = std::max<int16_t>(static_cast<int16_t>(c.RestTime - 1), 0);
    // A resting beast skips the frame update in StepCastBeast as well, so it holds its pose. The
    // count drops before the test, so a rest of 20 skips 19 passes.
    if (c.RestTime > 0)
        return false;
    c.Anim = static_cast<int16_t>((c.Anim + 1) % 32);
    if (c.Leaping) {
        const int32_t t = std::max<int32_t>(c.LeapTime, 1);
        // The position is worked out anew from the take-off point each pass, so a moving target
        // bends the leap without adding up errors. From 100 to 180 with LeapTime 17, progress 8
        // gives 100 + 640 / 17 = 137.
        c.ExactX = static_cast<float>(c.LeapFromX + (c.NextX - c.LeapFromX) * c.LeapProgress / t);
        c.ExactY = static_cast<float>(c.LeapFromY + (c.NextY - c.LeapFromY) * c.LeapProgress / t);
    } else {
        WalkTowardsNext(c);
    }
    c.X = static_cast<int16_t>(c.ExactX);
    c.Y = static_cast<int16_t>(c.ExactY);
    ChangeFloorInZone(c);
    if (std::abs(c.X - c.NextX) <= 1 && std::abs(c.Y - c.NextY) <= 1) {
        if (c.Leaping) {
            c.Leaping = 0;
            BiteAtLanding(c);
        }
        // Snaps to the exact point, since the test below asks for equality and the next stretch
        // starts from ExactX and ExactY.
        c.X = c.NextX;
        c.Y = c.NextY;
        c.ExactX = c.X;
        c.ExactY = c.Y;
    }
    if (c.X == c.NextX && c.Y == c.NextY) {
        // Paths are walked from the highest index down to 0. Below 0 the path is used up and a new
        // one is planned.
        c.PathIndex = static_cast<int16_t>(c.PathIndex - 1);
        if (c.PathIndex >= 0) {
            SetNextToWalkPoint(c);
            AimAtNext(c);
        } else if (!PlanCastBeastWander(c, true)) {
            // With no new path the beast waits where it is; without this rest it would search for
            // paths again on the very next pass.
            c.RestTime = static_cast<int16_t>(20 + Random(70));
        }
    }
    return true;
}

// One pass of one cast beast.
void StepCastBeast(TCastBeast &c) {
    // This runs during the flight out too, so of the 150 passes set by CastBeast 120 are left at
    // landing.
    c.LeapCooldown = std::max<int16_t>(static_cast<int16_t>(c.LeapCooldown - 1), 0);
    if (c.AppearTime < 1) {
        if (!StepLanded(c))
            return;
    } else {
        c.AppearTime = static_cast<uint16_t>(c.AppearTime - 1);
        // Runs from 1/30 on the first pass to 1 on the last, when AppearTime reaches 0 and the
        // beast is exactly on its landing point.
        const float t = static_cast<float>(AppearSteps - c.AppearTime) / AppearSteps;
        c.X = static_cast<int16_t>(c.AppearFromX + (c.LandX - c.AppearFromX) * t);
        c.Y = static_cast<int16_t>(c.AppearFromY + (c.LandY - c.AppearFromY) * t);
    }
    // Eight frames to a direction column, each shown for four passes. Direction 6 with Anim 13 is
    // column 2, frame 16 + 3 = 19.
    c.Frame = static_cast<int16_t>(8 * MirrorColumn(c.Direction) + c.Anim / 4);
}

// The beast's picture at a view point, lit as cast beasts are: by the light at the point in worlds 0
// and 1, white in world 2, by the dynamic lights in world 3.
void DrawCastSprite(int32_t frame, int32_t mapX, int32_t mapY, int32_t lift, bool mirror, float scale,
                    bool shadow) {
    const int32_t ground = GetFloorHeight(CurrentFloor, mapX, mapY);
    uint8_t r = 0, g = 0, b = 0;
    // A shadow keeps the colour 0, 0, 0 and is drawn at alpha 100, so it needs no light.
    if (!shadow)
        BeastLightColour(WorldNumber == 2 ? TBeastLight::Flat255 : BeastLightByWorld(), mapX, mapY, r, g, b);
    DrawSpriteScaledColorAlphaF(GetFrame(SetBeasts, frame), mapX - ViewX, mapY - lift - ground - ViewY,
                                mirror, scale, r, g, b, shadow ? 100 : 255);
}

} // namespace

void CastBeast(int16_t Player) {
    SetErrSite(5280);
    if (!PlayerIndexInGame(Player) || CountCastBeasts(Player) >= MaxCastBeasts)
        return;
    TPlayerRec &p = PlayerRecords[Player];
    auto *c = new TCastBeast;
    c->Owner = static_cast<uint16_t>(Player);
    c->AppearTime = AppearSteps;
    c->OwnerFacing = static_cast<uint16_t>((p.FacingDir16 % 16 + 16) % 16);
    // A facing step is 22.5 degrees, and taking off 90 makes facing 0 point up. Facing 4 gives 0
    // degrees, so the beast lands 30 units to the right.
    const double a = (c->OwnerFacing * 22.5 - 90.0) * Degree;
    c->AppearFromX = static_cast<int16_t>(p.X + static_cast<int32_t>(10 * std::cos(a)));
    c->AppearFromY = static_cast<int16_t>(p.Y + static_cast<int32_t>(10 * std::sin(a)));
    c->AppearLift = 38;
    c->LandX = static_cast<int16_t>(p.X + static_cast<int32_t>(30 * std::cos(a)));
    c->LandY = static_cast<int16_t>(p.Y + static_cast<int32_t>(30 * std::sin(a)));
    // The beast is put on its landing point first so that the wander planned below starts there.
    // StepCastBeast then moves X and Y along the flight line until it lands.
    c->X = c->NextX = c->LandX;
    c->Y = c->NextY = c->LandY;
    c->ExactX = c->LandX;
    c->ExactY = c->LandY;
    c->Floor = p.Floor;
    c->LeapCooldown = 150;
    c->Next = p.CastBeasts;
    if (p.CastBeasts != nullptr)
        p.CastBeasts->Prev = c;
    p.CastBeasts = c;
    // A new beast is close to its owner, so allowing a rest here could leave it without a path.
    PlanCastBeastWander(*c, false);
}

int16_t CountCastBeasts(int16_t Player) {
    if (Player < 0 || Player >= PlayerRecordCapacity)
        return 0;
    int16_t n = 0;
    for (const TCastBeast *c = PlayerRecords[Player].CastBeasts; c != nullptr; c = c->Next)
        ++n;
    return n;
}

void UpdateCastBeasts() {
    SetErrSite(5281);
    for (int32_t pass = 0; pass < FrameTicks; ++pass)
        for (int32_t i = 0; i < PlayersInGame(); ++i) {
            if (PlayerRecords[i].HeroClass != HeroBeastMaster)
                continue;
            for (TCastBeast *c = PlayerRecords[i].CastBeasts; c != nullptr;) {
                // Taken before the step, so the walk through the list does not read the beast
                // again afterwards.
                TCastBeast *next = c->Next;
                StepCastBeast(*c);
                c = next;
            }
        }
}

// Removes all of a player's cast beasts as deaths, each leaving remains and its sound;
// ReleaseCastBeasts does the same without a trace.
void FreeCastBeasts(uint16_t Player) {
    SetErrSite(5282);
    if (Player >= PlayerRecordCapacity)
        return;
    TPlayerRec &p = PlayerRecords[Player];
    while (TCastBeast *c = p.CastBeasts) {
        // The head moves on before the beast is deleted, so the list never starts at freed memory.
        p.CastBeasts = c->Next;
        LeaveRemains(*c);
        FreeOne(c);
    }
}

void ReleaseCastBeasts(uint16_t Player) {
    SetErrSite(5283);
    if (Player >= PlayerRecordCapacity)
        return;
    TPlayerRec &p = PlayerRecords[Player];
    while (TCastBeast *c = p.CastBeasts) {
        p.CastBeasts = c->Next;
        FreeOne(c);
    }
}

void KillCastBeastsAt(int32_t Floor, int32_t X, int32_t Y, int16_t Killer, int32_t Reach) {
    SetErrSite(5284);
    for (int32_t i = 0; i < PlayersInGame(); ++i) {
        TPlayerRec &owner = PlayerRecords[i];
        // A Beast Master's own footstep or stone spares his own beasts.
        if (owner.HeroClass != HeroBeastMaster || i == Killer)
            continue;
        for (TCastBeast *c = owner.CastBeasts; c != nullptr;) {
            // Read before the beast may be freed below. Beasts still flying out count too, by
            // their current place on the flight line.
            TCastBeast *next = c->Next;
            if (c->Floor == Floor && std::abs(c->X - X) < Reach && std::abs(c->Y - Y) < Reach) {
                LeaveRemains(*c);
                Unlink(owner, c);
                FreeOne(c);
            }
            c = next;
        }
    }
}

bool PlanCastBeastWander(TCastBeast &Beast, bool NearOwnerMayRest) {
    SetErrSite(5285);
    Beast.Path.clear();
    Beast.PathCount = 0;
    if (!PlayerIndexInGame(Beast.Owner))
        return false;
    const TPlayerRec &owner = PlayerRecords[Beast.Owner];
    // Off the walk space, the next point becomes the owner himself. If no path is found below, the
    // beast walks straight towards him and so can get back onto walkable ground.
    if (!InWalkSpace(Beast.X, Beast.Y, Beast.Floor)) {
        Beast.PathIndex = -1;
        Beast.NextX = static_cast<int16_t>(owner.X);
        Beast.NextY = static_cast<int16_t>(owner.Y);
    }
    if (NearOwnerMayRest && owner.Floor == Beast.Floor && std::abs(owner.X - Beast.X) <= 60 &&
        std::abs(owner.Y - Beast.Y) <= 60 && Random(3) == 0) {
        Beast.RestTime = static_cast<int16_t>(20 + Random(70));
        return false;
    }
    // Each try draws a spot in a square around the owner. A spot outside the walk space uses up a
    // try too, so the search stays short on cramped ground.
    for (int tries = 0; tries < 5; ++tries) {
        const int32_t px = owner.X + Random(120) - 60;
        const int32_t py = owner.Y + Random(120) - 60;
        if (!InWalkSpace(px, py, Beast.Floor))
            continue;
        int16_t count = 0;
        float length = 0;
        if (!FindWalkPath(Beast.X, Beast.Y, static_cast<uint8_t>(Beast.Floor), px, py, owner.Floor,
                          Beast.Path, count, length))
            continue;
        Beast.PathCount = count;
        Beast.PathLength = length;
        Beast.PathIndex = static_cast<int16_t>(count - 1);
        // Without walk points on the way the beast goes straight to the spot. Otherwise it heads
        // for the walk point at the highest index and stops following the path at index 0; it does
        // not go on to the spot itself.
        if (Beast.PathIndex < 0) {
            Beast.NextX = static_cast<int16_t>(px);
            Beast.NextY = static_cast<int16_t>(py);
        } else {
            SetNextToWalkPoint(Beast);
        }
        AimAtNext(Beast);
        return true;
    }
    return false;
}

bool CastBeastPickTarget(int16_t Owner, TCastBeast &Beast) {
    SetErrSite(5286);
    const int32_t count = PlayersInGame();
    const int32_t start = Random(PlayerCount);
    for (int32_t k = 0; k < count; ++k) {
        // Every player is tried once from a random start, so low indexes are not favoured: with 4
        // players and start 2 the order is 2, 3, 0, 1.
        const int32_t i = (start + k) % count;
        if (i == Owner)
            continue;
        const TPlayerRec &p = PlayerRecords[i];
        if (p.Floor != Beast.Floor || (p.HeroClass == HeroSkeleton && p.RunningOn) || p.TurboTime > 0 ||
            p.IsOut || p.Teleporting || (p.HeroClass == HeroMagician && p.SpecialActive))
            continue;
        const int32_t dx = p.X - Beast.X, dy = p.Y - Beast.Y;
        // Players more than 90 units away on an axis skip the square root; 100 simply fails the
        // range test below.
        const float d = std::abs(dx) < 91 && std::abs(dy) < 91
                            ? std::sqrt(static_cast<float>(dx * dx + dy * dy))
                            : 100.0f;
        if (d < 70.0f || d > 90.0f)
            continue;
        if (BeastLineBlocked(Beast.Floor, Beast.X, Beast.Y, p.Floor, p.X, p.Y))
            continue;
        Beast.Target = static_cast<int16_t>(i);
        Beast.LeapProgress = 0;
        // About five units a pass: a distance of 80 gives 86 / 5 = 17 passes, and the allowed
        // range gives 15 to 19. Nothing in the beast is changed unless a target is found.
        Beast.LeapTime = static_cast<int16_t>((static_cast<int32_t>(std::max(d, 1.0f)) + 6) / 5);
        return true;
    }
    return false;
}

void DrawCastingBeasts(uint16_t Player, bool Behind) {
    SetErrSite(5287);
    if (Player >= PlayerRecordCapacity || PlayerRecords[Player].HeroClass != HeroBeastMaster)
        return;
    for (const TCastBeast *c = PlayerRecords[Player].CastBeasts; c != nullptr; c = c->Next) {
        if (c->AppearTime < 1)
            continue;
        // Facings 4 to 11 run from right through down towards the left. Those beasts belong to the
        // pass with Behind false, the rest to the pass with Behind true, so each one is drawn in
        // just one of the two.
        const bool facingDown = c->OwnerFacing >= 4 && c->OwnerFacing <= 11;
        if (facingDown == Behind)
            continue;
        const float t = static_cast<float>(AppearSteps - c->AppearTime) / AppearSteps;
        const int32_t x = static_cast<int32_t>(c->AppearFromX + (c->LandX - c->AppearFromX) * t);
        const int32_t y = static_cast<int32_t>(c->AppearFromY + (c->LandY - c->AppearFromY) * t);
        // The height falls along a quarter cosine, slowly at first and fastest at the landing: 38
        // at the start, 26 halfway, 0 at the end.
        const int32_t lift = static_cast<int32_t>(c->AppearLift * std::cos(Pi / 2 * t));
        const int32_t half = c->OwnerFacing / 2;
        const bool mirror = half > 4;
        const int32_t m = mirror ? (15 - c->OwnerFacing) / 2 : half;
        DrawCastSprite(8 * m, x, y, lift, mirror, 0.5f + 0.5f * t, false);
    }
}

void DrawCastBeastsOnGround() {
    SetErrSite(5288);
    for (int32_t i = 0; i < PlayersInGame(); ++i) {
        if (PlayerRecords[i].HeroClass != HeroBeastMaster)
            continue;
        for (const TCastBeast *c = PlayerRecords[i].CastBeasts; c != nullptr; c = c->Next) {
            if (c->AppearTime >= 1 || c->Floor != CurrentFloor)
                continue;
            // For a leaping beast this draws just the shadow on the ground; DrawCastBeast adds the
            // body above it.
            DrawCastSprite(c->Frame, c->X, c->Y, 0, c->Direction > 4, 1.0f, c->Leaping != 0);
        }
    }
}

void DrawCastBeast(const TCastBeast *Beast) {
    SetErrSite(5289);
    // The draw list holds every landed cast beast; the walking ones are drawn by the ground pass.
    if (Beast == nullptr || !Beast->Leaping || Beast->LeapTime <= 0)
        return;
    const double arc = std::sin(Pi * Beast->LeapProgress / Beast->LeapTime);
    // The lift rises and falls as half a sine wave, peaking at about half of LeapTime: with
    // LeapTime 17 it is 0 at take-off and 8 at progress 8. Longer leaps therefore go higher.
    const int32_t lift = (Beast->LeapTime - static_cast<int32_t>(Beast->LeapTime * (1.0 - arc))) / 2;
    DrawCastSprite(Beast->Frame, Beast->X, Beast->Y, lift, Beast->Direction > 4, 1.0f, false);
}

/*
 * Runs the timed jets and launchers of a map, with WorldNumber choosing their behaviour. After
 * loading, InitEmitters sets the counters and flame areas; from then on TickEmitters takes each
 * emitter one step, in which a counter reaching 0 fires it and BurnTime then counts down. That one
 * BurnTime decides who is hurt, how bright the linked light is and which picture is drawn. In a
 * net game clients step only as far as ClientSteps allows and leave damage to the server.
 */
#include "world/emitters.h"

#include <algorithm>
#include <cmath>

#include "core/err_sites.h"
#include "core/fights.h"
#include "core/game_state.h"
#include "core/player_view.h"
#include "core/players.h"
#include "core/random.h"
#include "data/graphics_sets.h"
#include "data/map_data.h"
#include "media/sound.h"
#include "media/sound_catalogue.h"
#include "render/light_lists.h"
#include "render/map_sprites.h"
#include "world/emitter_dust.h"
#include "world/flying_objects.h"
#include "world/magnets.h"
#include "world/map_objects.h"
#include "world/world_tables.h"

TEmitter Emitters[EmitterTableSize];

namespace {

// Link ids are compared as unsigned 16-bit values, so a stored -1 also means no link.
constexpr uint16_t NoLink = 65535;
constexpr uint16_t NoBlame = 65535;

bool ValidEmitter(int32_t e) {
    return e >= 0 && e < EmittersInMap();
}

// A game without a network is not a client, so it takes the same path as a server and deals damage
// itself.
bool OnClient() {
    return NetGame && !IsServer;
}

bool HasLink(const TEmitter &e) {
    return static_cast<uint16_t>(e.LinkId) != NoLink;
}

// The counter runs on while the emitter is on; a jet without a period stops once it has fired, so it
// never comes round to 0 again.
void AdvanceCounter(TEmitter &e) {
    if (e.Period > 0 || e.Counter < 1)
        ++e.Counter;
}

// The rectangle is left, top, right, bottom, and all four edges count as inside.
bool InRect(const int16_t (&r)[4], int32_t x, int32_t y) {
    return x >= r[0] && x <= r[2] && y >= r[1] && y <= r[3];
}

// Flame rectangles relative to the emitter, by world 0..2 and kind 60..62; a zero entry is not set.
struct TFlameShape {
    bool Set;
    int16_t Rect[4];
};
constexpr TFlameShape FlameShapes[3][3] = {
    {{true, {-2, 24, 30, 124}}, {true, {28, -2, 128, 26}}, {true, {-100, -2, 0, 26}}},
    {{true, {-17, -17, 17, 17}}, {true, {-19, -14, 32, 28}}, {false, {0, 0, 0, 0}}},
    {{true, {-22, 13, 19, 53}}, {true, {19, -10, 78, 13}}, {true, {-82, -10, 22, 13}}}};

// World 3 sets no BurnTime: its emitters launch an object instead of burning. In the others
// BurnTime starts at BurnLength - 1, and SetEmitterState takes one more off in the same step.
void FireEmitter(int16_t index, TEmitter &e) {
    switch (WorldNumber) {
    case 0:
    case 2:
        e.BurnTime = static_cast<int16_t>(e.BurnLength - 1);
        break;
    case 1:
        e.BurnTime = static_cast<int16_t>(e.BurnLength - 1);
        // Each puff gets its own size and start delay, so two bursts of one emitter look
        // different; DrawCavePuffs reads both.
        for (TEmitterFlame &f : e.Flames) {
            f.Scale = 0.8f + static_cast<float>(Random(21)) / 100.0f;
            f.Delay = static_cast<uint16_t>(Random(25));
        }
        break;
    case 3:
        // Clients launch nothing here, and neither does an emitter without a period. The table
        // gives the launch point for kinds 710 to 713 in that order.
        if (!OnClient() && e.Period >= 1) {
            static const int16_t launch[4][2] = {{0, -11}, {0, 11}, {-30, -4}, {30, -4}};
            if (e.Kind >= 710 && e.Kind <= 713) {
                const int16_t *d = launch[e.Kind - 710];
                LaunchFlyingObject(static_cast<int16_t>(e.X + d[0]), static_cast<int16_t>(e.Y + d[1]), e.Kind,
                                   static_cast<uint16_t>(index));
            }
        }
        break;
    default:
        break;
    }
    ActivateEmitterNet(index, 0);
}

// The flame hurts only in the part of its burn that shows fire (or dust).
bool BurnHurts(const TEmitter &e) {
    switch (WorldNumber) {
    case 0:
        return e.BurnTime >= 1;
    case 1:
        return e.BurnTime >= 1 && e.BurnTime <= 75;
    case 2:
        return e.BurnTime >= 11 && e.BurnTime <= 79;
    default:
        return false;
    }
}

// The magnet pulling a player who just died in a flame is found and removed; a stale index from an
// earlier hold removes nothing.
void RemoveMagnetOfVictim(int32_t victim) {
    TPlayerRec &p = PlayerRecords[victim];
    int32_t index = -1;
    float strength = 0, dx = 0, dy = 0;
    // The index is checked against both MagnetCount and the size of the container before it is
    // used to read the owner.
    if (FindMagnetPull(victim, index, strength, dx, dy) && index >= 0 && index < MagnetCount &&
        static_cast<size_t>(index) < Magnets.size()) {
        p.MagnetOwner = static_cast<uint8_t>(Magnets[static_cast<size_t>(index)].Owner);
        p.MagnetIndex = static_cast<uint16_t>(index);
    }
    if (p.MagnetOwner < 255 && p.MagnetIndex < MagnetCount)
        RemoveMagnet(static_cast<int16_t>(p.MagnetIndex));
}

void DrawPrisonJet(const TEmitter &e) {
    // Plays 13 frames forward as BurnTime falls: 49 gives frame 0, 25 gives 6 and 1 gives 12. The
    // result stays within 0..12 for BurnTime 1 to 49.
    const int32_t f = 12 - e.BurnTime * 13 / 50;
    const int32_t x = e.X - ViewX, y = e.Y - ViewY;
    switch (e.Kind) {
    case 60:
        DrawSpriteAlpha(GetFrame(37, f), x, y + 100, false, 255);
        break;
    case 61:
        DrawSpriteAlpha(GetFrame(37, 13 + f), x + 28, y + 14, true, 255);
        break;
    case 62:
        DrawSpriteAlpha(GetFrame(37, 13 + f), x, y + 14, false, 255);
        break;
    default:
        break;
    }
}

void DrawCavePuffs(const TEmitter &e) {
    static const int16_t down[4][2] = {{0, -8}, {-15, 1}, {14, 0}, {1, 8}};
    static const int16_t right[5][2] = {{-14, -9}, {13, -11}, {0, -2}, {-9, 11}, {12, 11}};
    const int16_t(*offsets)[2] = e.Kind == 60 ? down : right;
    // Kind 62 has no puffs in the caves, so its count of 0 draws nothing.
    const int count = e.Kind == 60 ? 4 : e.Kind == 61 ? 5 : 0;
    const int32_t a = 75 - e.BurnTime;
    for (int i = 0; i < count; ++i) {
        const TEmitterFlame &flame = e.Flames[i];
        const int32_t d = flame.Delay;
        if (d >= 75) // a delay from the map past the whole burn would divide by nothing
            continue;
        // Each puff spreads its 21 frames over what is left of the burn after its own delay, so
        // all of them reach frame 20 together at BurnTime 1. With a delay of 10 and BurnTime 40, a
        // is 35 and the frame is 25 * 21 / 65 = 8.
        const int32_t f = (a - d) * 21 / (75 - d);
        if (f < 0 || f > 20)
            continue;
        // A smaller puff also gets less of two colour values: Scale 0.8 gives c = 163 and a
        // drawing scale of 204.
        const uint8_t c = static_cast<uint8_t>(
            std::clamp(static_cast<int32_t>(flame.Scale * flame.Scale * 255.0f), 0, 255));
        const int16_t scale =
            static_cast<int16_t>(std::clamp(static_cast<int32_t>(flame.Scale * 255.0f), 0, INT16_MAX));
        DrawSpriteScaledColorAlpha(GetFrame(33, f), static_cast<int16_t>(e.X - ViewX + offsets[i][0]),
                                   static_cast<int16_t>(e.Y - e.Height - ViewY + offsets[i][1]), scale, 255,
                                   c, c, 255);
    }
}

} // namespace

// Turns the relative shapes into map coordinates. In world 0, kind 61 at (500, 300) gets 528, 298,
// 628, 326. Emitters without a set shape keep the FlameRect they had.
void InitEmitterRects() {
    SetErrSite(2920);
    if (WorldNumber > 2)
        return;
    for (int32_t i = 0; i < EmittersInMap(); ++i) {
        TEmitter &e = Emitters[i];
        if (e.Kind < 60 || e.Kind > 62)
            continue;
        const TFlameShape &shape = FlameShapes[WorldNumber][e.Kind - 60];
        if (!shape.Set)
            continue;
        for (int k = 0; k < 4; ++k)
            e.FlameRect[k] = static_cast<int16_t>((k % 2 == 0 ? e.X : e.Y) + shape.Rect[k]);
    }
}

void InitEmitters() {
    SetErrSite(2602);
    InitEmitterRects();
    for (int32_t i = 0; i < EmittersInMap(); ++i) {
        TEmitter &e = Emitters[i];
        // A negative counter is the wait before the first shot: with a Delay of 3 the emitter
        // fires on its fourth step.
        e.Counter = static_cast<int16_t>(-e.Delay);
        // In the prisons and caves an emitter without a static light stays off.
        e.State = WorldNumber <= 1 && !HasLink(e) ? 0 : 1;
    }
}

bool PlacedFrameHasLink(const TPlacedFrame &Frame, uint16_t Id) {
    return std::find(Frame.LightList.begin(), Frame.LightList.end(), Id) != Frame.LightList.end();
}

// CoverRect becomes the smallest box holding the emitter's point and the frames on its floor whose
// light list names its link id. If no frame does, the box is just that point. The whole floor is
// searched for each linked emitter, so this is work for loading rather than for each frame.
void BindEmitterCells() {
    SetErrSite(2921);
    for (int32_t i = 0; i < EmittersInMap(); ++i) {
        TEmitter &e = Emitters[i];
        if (!HasLink(e) || e.Floor >= MapLayerCount)
            continue;
        int32_t left = e.X, right = e.X, top = e.Y, bottom = e.Y;
        for (int32_t cx = 0; cx <= MapMaxX; ++cx)
            for (int32_t cy = 0; cy <= MapMaxY; ++cy) {
                const TMapCell *cell = MapCellAt(e.Floor, cx, cy);
                if (cell == nullptr)
                    continue;
                for (const TPlacedFrame &f : cell->Frames) {
                    if (f.FrameRec == nullptr || !PlacedFrameHasLink(f, static_cast<uint16_t>(e.LinkId)))
                        continue;
                    // Frame edges are measured in a box centred on 256, so a frame at X 600 with
                    // Left 200 starts at map x 544.
                    left = std::min(left, f.X + f.FrameRec->Left - 256);
                    right = std::max(right, f.X + f.FrameRec->Right - 256);
                    top = std::min(top, f.Y + f.FrameRec->Top - 256);
                    bottom = std::max(bottom, f.Y + f.FrameRec->Bottom - 256);
                }
            }
        const int32_t box[4] = {left, top, right, bottom};
        for (int k = 0; k < 4; ++k)
            e.CoverRect[k] = static_cast<int16_t>(std::clamp<int32_t>(box[k], INT16_MIN, INT16_MAX));
    }
}

void TickEmitters() {
    SetErrSite(2922);
    for (int32_t i = 0; i < EmittersInMap(); ++i)
        SetEmitterState(static_cast<int16_t>(i));
}

// One step of one emitter. The order matters: blame runs out first, then firing, the burn
// countdown and the period, and last the damage, which uses the BurnTime just lowered.
void SetEmitterState(int16_t Emitter) {
    SetErrSite(2923);
    if (!ValidEmitter(Emitter))
        return;
    TEmitter &e = Emitters[Emitter];
    if (OnClient()) {
        // ClientSteps is a budget: a value of 3 lets a client take three steps, after which the
        // emitter stands still until it is raised again.
        if (--e.ClientSteps < 0) {
            e.ClientSteps = 0;
            return;
        }
    }
    // Blame ends when its time does, so a later burn is not credited to that player.
    if (--e.BlameTime < 0) {
        e.BlameTime = 0;
        e.BlamedPlayer = NoBlame;
    }
    if (e.State) {
        if (e.Counter == 0)
            FireEmitter(Emitter, e);
        AdvanceCounter(e);
    }
    // The value before the countdown is kept so that the step in which a flame goes out can be
    // recognised below.
    e.PrevBurnTime = e.BurnTime;
    if (e.BurnTime > 0) {
        --e.BurnTime;
        // An emitter switched off in mid-burn keeps counting until the flame is out; after that
        // its counter rests.
        if (!e.State)
            AdvanceCounter(e);
    }
    // Outside world 3 this makes the emitter fire every Period steps. In world 3 the counter
    // restarts at or below 0 by a random amount, so the shots are unevenly spaced.
    if (e.Period > 0 && e.Counter >= e.Period)
        e.Counter = static_cast<int16_t>(WorldNumber == 3 ? -Random(15) : 0);
    if (OnClient())
        return;
    BurnPlayersInFlame(Emitter);
    // In worlds 0 and 1 the flag is up for just the one step in which the flame dies. In world 2
    // it stays up while BurnTime is 10 or less, which is below the range that hurts in BurnHurts.
    e.SafeToPass = 0;
    if (WorldNumber <= 1)
        e.SafeToPass = e.BurnTime == 0 && e.PrevBurnTime == 1 ? 1 : 0;
    else if (WorldNumber == 2)
        e.SafeToPass = e.BurnTime <= 10 ? 1 : 0;
}

// Plays the firing sound, placed out along the jet rather than at the nozzle. It changes no
// emitter state, ignores its second argument and does nothing in worlds above 2.
void ActivateEmitterNet(int16_t Emitter, int16_t) {
    SetErrSite(2924);
    if (!ValidEmitter(Emitter) || WorldNumber > 2)
        return;
    const TEmitter &e = Emitters[Emitter];
    int32_t x = e.X, y = e.Y;
    if (e.Kind == 60) {
        x += 12;
        y += 50;
    } else if (e.Kind == 61) {
        x += 50;
        y += 14;
    } else if (e.Kind == 62) {
        x -= 22;
        y += 14;
    }
    int32_t sound = EffectSounds.Emiter;
    float minDistance = 25;
    if (WorldNumber <= 1) {
        sound = Random(2) == 0 ? EffectSounds.FireEmiter01 : EffectSounds.FireEmiter02;
        minDistance = WorldNumber == 0 ? 20.0f : 25.0f;
    }
    PlaySound3D(sound, SoundClassMapEffect, false, 96 + Random(9), 100, minDistance, 300,
                static_cast<float>(x), static_cast<float>(y), 0, false, false, 0, e.Floor);
}

// Sets the burn from a level of 0 to 15, with larger ones taken as 15. For a BurnLength of 50,
// level 15 gives 49 and level 7 gives 22. The sound plays only when the burn goes up, so a falling
// level is silent.
void SetEmitterBurnNet(int16_t Emitter, uint8_t Value) {
    SetErrSite(2925);
    if (!ValidEmitter(Emitter))
        return;
    TEmitter &e = Emitters[Emitter];
    const int16_t old = e.BurnTime;
    e.BurnTime = static_cast<int16_t>((e.BurnLength - 1) * std::min<int32_t>(Value, 15) / 15);
    if (e.BurnTime > old)
        ActivateEmitterNet(Emitter, e.BurnTime);
}

// Tests position only; whether the flame hurts at this moment is for BurnHurts to say.
bool PlayerInFlame(int16_t Player, int16_t Emitter) {
    if (!ValidEmitter(Emitter) || Player < 0 || Player >= PlayersInGame())
        return false;
    const TEmitter &e = Emitters[Emitter];
    const TPlayerRec &p = PlayerRecords[Player];
    if (p.Floor != e.Floor)
        return false;
    const int32_t x = e.X, y = e.Y, px = p.X, py = p.Y;
    switch (WorldNumber) {
    case 0: {
        // The prison flame grows to its full 100 units over 16 steps: BurnTime 41 gives 50, and
        // from 33 down it is 100. At full length the area equals the FlameRect of that kind.
        const int32_t n = 49 - e.BurnTime;
        const int32_t length = n < 17 ? n * 100 / 16 : 100;
        switch (e.Kind) {
        case 60:
            return px >= x - 2 && px <= x + 30 && py >= y + 24 && py <= y + 24 + length;
        case 61:
            return px >= x + 28 && px <= x + 28 + length && py >= y - 2 && py <= y + 26;
        case 62:
            return px >= x - length && px <= x && py >= y - 2 && py <= y + 26;
        default:
            return false;
        }
    }
    case 1:
    case 2:
        return InRect(e.FlameRect, px, py);
    default:
        return false;
    }
}

void BurnPlayersInFlame(int16_t Emitter) {
    SetErrSite(2926);
    if (!ValidEmitter(Emitter))
        return;
    const TEmitter &e = Emitters[Emitter];
    if (!BurnHurts(e))
        return;
    const int32_t players = PlayersInGame();
    for (int32_t v = 0; v < players; ++v) {
        TPlayerRec &p = PlayerRecords[v];
        // Players already out are skipped, so an IsOut found after the damage means that this hit
        // did it.
        if (p.IsOut || p.Teleporting || !PlayerInFlame(static_cast<int16_t>(v), Emitter))
            continue;
        int32_t attacker = v;
        uint8_t cause = 3;
        // The attacker has to be chosen before the damage and the magnet removal, because the
        // choice reads the victim's MagnetOwner, which RemoveMagnetOfVictim can change.
        ChooseFlameAttacker(Emitter, static_cast<int16_t>(v), attacker, cause);
        DamagePlayer(v, attacker, true, 1.2f, false, true, cause, false, true);
        p.AiState.HurtByWorld = 1;
        if (p.IsOut)
            RemoveMagnetOfVictim(v);
        KnockBackPlayer(static_cast<uint16_t>(v), 0, false, 0.0f, false, 1, false);
    }
}

// Finds who is credited with a burn. The first match wins: the player blamed on the emitter, the
// owner of a magnet holding the victim, the owner of a teleport used less than 100 steps ago, then
// whoever pushed the victim. With no match the victim counts as the attacker. Cause is 7 for a
// magnet, 5 for a teleport and 3 otherwise.
void ChooseFlameAttacker(int16_t Emitter, int16_t Victim, int32_t &Attacker, uint8_t &Cause) {
    Attacker = Victim;
    Cause = 3;
    if (!ValidEmitter(Emitter) || Victim < 0 || Victim >= PlayerRecordCapacity)
        return;
    const TEmitter &e = Emitters[Emitter];
    const TPlayerRec &p = PlayerRecords[Victim];
    if (e.BlamedPlayer < 32768 && e.BlameTime > 0) {
        Attacker = e.BlamedPlayer;
    } else if (p.MagnetOwner != 255) {
        Attacker = p.MagnetOwner;
        // The victim's own teleport credits nobody else, so the test moves on to the push.
        Cause = 7;
    } else if (p.SinceTeleport < 100 && p.TeleportOwner != Victim) {
        Attacker = p.TeleportOwner;
        Cause = 5;
    } else if (p.PushedTime >= 1) {
        Attacker = p.PushedBy;
    }
}

// Tells whether a point lies in the area an emitter can reach, burning or not. Only switched-on
// emitters count, and in world 0 the full length is used, not the grown part that PlayerInFlame
// uses.
bool EmitterCovers(uint16_t Floor, int32_t X, int32_t Y, int16_t Emitter) {
    if (!ValidEmitter(Emitter))
        return false;
    const TEmitter &e = Emitters[Emitter];
    if (!e.State || e.Floor != Floor)
        return false;
    switch (WorldNumber) {
    case 0:
    case 2:
        return e.Kind >= 60 && e.Kind <= 62 && InRect(e.FlameRect, X, Y);
    case 1: {
        if (e.Kind == 60) {
            const double dx = X - e.X, dy = Y - e.Y;
            // An ellipse 40 wide and 20 high from its centre, the border excluded: 19 straight
            // below is inside, 20 is not.
            return std::sqrt(dx * dx + 4.0 * dy * dy) < 40.0;
        }
        return e.Kind == 61 && InRect(e.FlameRect, X, Y);
    }
    default:
        return false;
    }
}

// Where areas overlap, the lowest index wins. Emitter is left untouched when nothing is found.
bool FindEmitterAt(uint16_t Floor, int32_t X, int32_t Y, uint16_t &Emitter) {
    for (int32_t i = 0; i < EmittersInMap(); ++i)
        if (EmitterCovers(Floor, X, Y, static_cast<int16_t>(i))) {
            Emitter = static_cast<uint16_t>(i);
            return true;
        }
    return false;
}

// Scales the linked lights in place, so the intensities must be set back to their base values
// before each call; otherwise the fading would add up from one call to the next.
void ApplyEmitterLights() {
    SetErrSite(2613);
    for (int32_t i = 0; i < EmittersInMap(); ++i) {
        const TEmitter &e = Emitters[i];
        // The id doubles as the index of the emitter's light: one the floor does not have is skipped.
        if (e.Floor != CurrentFloor || e.LinkId < 0 || e.LinkId >= StaticLightCount ||
            StaticLights == nullptr)
            continue;
        int32_t &b = StaticLights[e.LinkId].Intensity;
        const int32_t t = e.BurnTime;
        // Without a burn the light is dark. World 0 fades in down to BurnTime 30, holds, and fades
        // out below 20: a base of 200 gives 100 at BurnTime 40 and again at 10. World 1 peaks at
        // 45. Other worlds keep the base value while burning.
        if (t < 1)
            b = 0;
        else if (WorldNumber == 0 && t > 30)
            b = b * (50 - t) / 20;
        else if (WorldNumber == 0 && t < 20)
            b = b * t / 20;
        else if (WorldNumber == 1 && t > 45)
            b = b * (75 - t) / 30;
        else if (WorldNumber == 1 && t < 45)
            b = b * t / 45;
    }
}

void DrawEmitters(int16_t Emitter) {
    SetErrSite(2927);
    if (!ValidEmitter(Emitter))
        return;
    const TEmitter &e = Emitters[Emitter];
    if (e.BurnTime <= 0)
        return;
    switch (WorldNumber) {
    case 0:
        DrawPrisonJet(e);
        break;
    case 1:
        DrawCavePuffs(e);
        break;
    case 2:
        // The dust is raised by the emitter's Height, as the cave puffs are; the prison jets are
        // drawn without it.
        DrawEmitterDust(e.X, static_cast<int16_t>(e.Y - e.Height), static_cast<uint8_t>(e.Kind), e.BurnTime);
        break;
    default:
        break;
    }
}

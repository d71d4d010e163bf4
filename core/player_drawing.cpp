/*
 * Draws the players' figures, shadows and remains into the current floor's view. DrawPlayer
 * settles place, alpha, water line and light in that order, and each step may end the drawing or
 * change what the later ones use; it hands a player who is out and no longer dying to
 * DrawDeadPlayer. A wading figure is split between two calls, one with WaterPass and one without.
 * DrawPlayerShadow shares the teleport placement, so shadow and figure move together, and the
 * ground height found while drawing is kept in the player record.
 */
#include "core/player_drawing.h"

#include <algorithm>
#include <numeric>

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/player_view.h"
#include "core/players.h"
#include "core/random.h"
#include "creatures/cast_beasts.h"
#include "data/graphics_sets.h"
#include "data/map_data.h"
#include "render/work_sprites.h"
#include "world/floors.h"
#include "world/light_cycle.h"
#include "world/light_sampling.h"
#include "world/pixel_cloud.h"
#include "world/water.h"

namespace {

constexpr int HeroBeastMaster = 1, HeroMagician = 2, HeroFogWoman = 4;

bool InvisibleMagician(const TPlayerRec &p) {
    return p.HeroClass == HeroMagician && p.SpecialActive;
}
bool VaporizedFogWoman(const TPlayerRec &p) {
    return p.HeroClass == HeroFogWoman && p.SpecialPowerOn;
}

// A set number past the table gives a null palette instead of reading beyond its end.
const uint8_t *HeroPalette(const TPlayerRec &p) {
    return p.SpriteSet < HeroPaletteCount ? HeroPalettes[p.SpriteSet].get() : nullptr;
}

// Where a player is drawn during a teleport transition: arriving (second half) at its own place with
// a rising alpha, leaving (first half) at the departure point with a falling one, or not at all while
// leaving without ShowDeparture. False when not drawn.
bool TeleportPlacement(const TPlayerRec &p, int32_t &x, int32_t &y, int32_t &floor, int32_t &ground,
                       int32_t &alpha) {
    // Time 0 to 49 is the departure, 50 onwards the arrival: alpha is 255 at 0, 128 at 25, 0 at
    // 50, 127 at 75 and 255 from 100. The arrival writes only alpha, so callers must pass in the
    // player's own place.
    const int32_t t = p.TeleportTime;
    if (t >= 50) {
        alpha = std::min((t - 50) * 255 / 50, 255);
        return true;
    }
    if (!p.ShowDeparture)
        return false;
    alpha = 255 - std::max(t, 0) * 255 / 50;
    x = p.TeleportFrom[0];
    y = p.TeleportFrom[1];
    floor = p.TeleportFrom[3];
    ground = GetFloorHeight(floor, x, y);
    return true;
}

} // namespace

int32_t HeroShadowFrame(int32_t heroClass, int32_t animFrame) {
    // Offsets by animation range 0..299, 300..499, 500..899, 900..999, 1000..1500; None = shadow frame 0.
    constexpr int32_t None = 1 << 20;
    // Indexed by class, which starts at 1, so row 0 stays empty. Class 1 at frame 310 falls in the
    // second range and gives 310 + 356 = 666; class 4 at frame 600 meets None and gives 0.
    static const int32_t offsets[HeroClassCount + 1][5] = {{},
                                                           {384, 356, -260, -148, -1000},
                                                           {128, 100, 100, -404, -1000},
                                                           {240, 468, 12, -36, -1000},
                                                           {112, 84, None, -420, -1000},
                                                           {464, 436, -244, -68, -1000},
                                                           {320, 292, -260, -212, -1000},
                                                           {272, 244, None, -260, -1000}};
    if (heroClass < 1 || heroClass > HeroClassCount)
        return -1;
    if (animFrame < 0 || animFrame > 1500)
        return 0;
    const int range = animFrame < 300    ? 0
                      : animFrame < 500  ? 1
                      : animFrame < 900  ? 2
                      : animFrame < 1000 ? 3
                                         : 4;
    const int32_t off = offsets[heroClass][range];
    return off == None ? 0 : animFrame + off;
}

// Besides drawing, this updates GroundHeight, WaterArea and WaterDepth in the player record.
void DrawPlayer(uint16_t Player, bool WaterPass) {
    SetErrSite(1660);
    if (Player >= PlayerRecordCapacity)
        return;
    TPlayerRec &p = PlayerRecords[Player];
    if (p.IsOut && !p.Dying) {
        DrawDeadPlayer(Player);
        return;
    }
    int32_t x = p.X, y = p.Y, floor = p.Floor;
    if (MapHasHeights)
        p.GroundHeight = GetFloorHeight(p.Floor, p.X, p.Y);
    if (p.Dying) {
        if (p.FlingTime > 60)
            return;
        y += p.FlingHeight;
    }
    if (VaporizedFogWoman(p) && WaterPass)
        return;

    int32_t a = 255;
    // The flung body fades over heights 120 to 180: at 150 the alpha is 255 - 127 = 128, and from
    // 180 nothing is drawn.
    if (p.Dying && p.FlingHeight > 120)
        a = std::max(255 - (p.FlingHeight - 120) * 255 / 60, 0);
    if (a == 0)
        return;
    if (WorldNumber != 3)
        a = AlphaTable[a];
    if (p.Teleporting) {
        int32_t ground = p.GroundHeight;
        if (!TeleportPlacement(p, x, y, floor, ground, a))
            return;
        p.GroundHeight = ground;
    }
    // Tested only now because a departing player is drawn on the floor it left, which may not be
    // its present one.
    if (floor != CurrentFloor)
        return;

    int32_t tagMin = -500, tagMax = 500;
    uint16_t depth = 0, area = 0;
    const bool wading = IsWaterAt(floor, x, y - p.GroundHeight, depth, area);
    if (wading) {
        p.WaterArea = area;
        p.WaterDepth = static_cast<int16_t>(depth);
        // The two passes meet at the water line: at depth 60 the water pass has an upper tag limit
        // of 6 and the other pass a lower one of 5.
        if (WaterPass)
            tagMax = depth / 12 + 1;
        else
            tagMin = depth / 12;
    }
    if (InvisibleMagician(p))
        a = 128;

    uint8_t red = 255, green = 255, blue = 255;
    const bool litByGrid = MapHasHeights ? WorldNumber != 2 : WorldNumber != 3;
    if (!MapHasHeights)
        p.GroundHeight = 0;
    if (litByGrid) {
        // The light's green and blue go to the figure's blue and green.
        GetLightColorAt(x, y, red, blue, green);
    } else {
        // Without the light grid the figure gets an even grey: 170 on maps with heights, otherwise
        // following the light cycle, where level 128 gives 60 + 100 = 160.
        const uint8_t level = MapHasHeights ? 170 : static_cast<uint8_t>(LightCycleLevel * 120 / 255 + 100);
        red = green = blue = level;
    }
    if (p.KnockBack && p.ShockKnock) {
        red = green = static_cast<uint8_t>(Random(150));
        blue = 255;
    }

    if (p.HeroClass == HeroBeastMaster)
        DrawCastingBeasts(Player, true);
    const TFrameRec *frame = GetFrame(HeroSetBase + p.HeroClass, p.AnimFrame);
    const uint8_t alpha = static_cast<uint8_t>(a);
    if (frame != nullptr) {
        const int32_t vx = x - ViewX, vy = y - p.GroundHeight - ViewY;
        const uint8_t *palette = HeroPalette(p);
        // A vaporized fog woman gets here only outside the water pass, which returned early for
        // her.
        if (!wading && VaporizedFogWoman(p))
            DrawSpriteGlow(*frame, vx, vy, red, green, blue, alpha, -10, 1000, palette);
        else if (!wading)
            DrawSpriteWorkMode(*frame, vx, vy, red, green, blue, alpha, false, palette);
        else if (VaporizedFogWoman(p))
            DrawSpriteGlow(*frame, vx, vy, red, green, blue, alpha, tagMin, tagMax, palette);
        else if (WaterPass)
            DrawSpriteWorkAlpha(*frame, vx, vy, red, green, blue, alpha, tagMin, tagMax,
                                static_cast<uint8_t>(depth & 0xFF), palette);
        else
            DrawSpriteWorkTinted(*frame, vx, vy, red, green, blue, alpha, tagMin, tagMax, palette);
    }
    // The bolts and the second group of casting beasts are left to the other pass, so a wader's
    // are not drawn twice.
    if (wading && WaterPass)
        return;
    if (p.HeroClass == HeroMagician && p.LightningActive)
        for (const TLightningBolt &bolt : p.LightningBolts)
            DrawLightningBolt(bolt, true, -p.GroundHeight);
    if (p.HeroClass == HeroBeastMaster)
        DrawCastingBeasts(Player, false);
}

void DrawPlayerShadow(uint16_t Player) {
    SetErrSite(1661);
    if (Player >= PlayerRecordCapacity)
        return;
    TPlayerRec &p = PlayerRecords[Player];
    if (p.IsOut || p.Dying || (NetGame && !IsServer && !p.FromServer) || InvisibleMagician(p))
        return;
    // In world 3 the shadow follows the light cycle, from 85 at level 0 to 255 at level 255. A
    // teleport replaces this value; the reductions further down still apply to it.
    int32_t a = WorldNumber == 3 ? 85 + LightCycleLevel * 170 / 255 : 255;
    if (MapHasHeights)
        p.GroundHeight = GetFloorHeight(p.Floor, p.X, p.Y);
    int32_t x = p.X, y = p.Y, floor = p.Floor, ground = p.GroundHeight;
    if (p.Teleporting && !TeleportPlacement(p, x, y, floor, ground, a))
        return;
    if (floor != CurrentFloor)
        return;
    if (VaporizedFogWoman(p))
        a /= 2;
    const int32_t set = p.HeroClass + (WorldNumber == 3 ? HeroShadow2SetBase : HeroShadowSetBase);
    const TFrameRec *frame = GetFrame(set, HeroShadowFrame(p.HeroClass, p.AnimFrame));
    if (frame == nullptr)
        return;
    // Comes on top of the halving above: a vaporized fog woman's 255 becomes 127 and then 77.
    if (WorldNumber == 2)
        a = a * 155 / 255;
    DrawSpriteWorkMask(*frame, x - ViewX, y - ground - ViewY, static_cast<uint8_t>(a), HeroPalette(p));
}

void DrawPlayersSorted() {
    SetErrSite(1662);
    const int count = PlayersInGame();
    int order[PlayerRecordCapacity];
    std::iota(order, order + count, 0);
    auto key = [](int i) { return static_cast<int16_t>(PlayerRecords[i].Y); };
    // Exchange passes until no neighbours are out of order: equal rows keep index order.
    for (bool swapped = true; swapped;) {
        swapped = false;
        // Only a strictly greater row is exchanged; exchanging equal rows too would never end the
        // loop. Rows 300, 100, 100 give the order 1, 2, 0, so players further down the map are
        // drawn later and cover those behind.
        for (int i = 0; i + 1 < count; ++i)
            if (key(order[i]) > key(order[i + 1])) {
                std::swap(order[i], order[i + 1]);
                swapped = true;
            }
    }
    for (int k = 0; k < count; ++k) {
        const TPlayerRec &p = PlayerRecords[order[k]];
        if (NetGame && !IsServer && !p.FromServer)
            continue;
        // Only the water pass is drawn from here, and only for players in water.
        if (p.InWater)
            DrawPlayer(static_cast<uint16_t>(order[k]), true);
    }
}

void DrawDeadPlayer(uint16_t Player) {
    SetErrSite(1663);
    if (Player >= PlayerRecordCapacity)
        return;
    const TPlayerRec &p = PlayerRecords[Player];
    if (p.Floor != CurrentFloor || p.DeathMode != 0)
        return;
    // The cloud stands at the ground height last stored in the record, as DrawPlayer branches here
    // before it would work out a new one.
    DrawPixelCloud(p.X, p.Y - p.GroundHeight, p.DeathCloud);
}

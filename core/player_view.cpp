/*
 * Works out which part of the map each player sees and how bright it is, and loads one player's
 * view at a time into the globals that map drawing reads. UpdatePlayerView picks the view port,
 * lets either the teleport pan or the follow view set zoom, origin and size, then adds magnet and
 * earthquake offsets and keeps the result in the player's record. LoadPlayerView only copies that
 * stored view out, so it shows the state of the last update. SetViewFade has to run before a view
 * is drawn, because it brings AlphaTable in line with the record's fade.
 */
#include "core/player_view.h"

#include <algorithm>
#include <cmath>

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/players.h"
#include "core/random.h"
#include "data/map_data.h"
#include "data/map_prepare.h"
#include "world/floors.h"
#include "world/level_effects.h"
#include "world/magnets.h"

float Zoom = 0.0f;
int32_t ViewX = 0, ViewY = 0;
int16_t ViewWidth = 720, ViewHeight = 534;
int16_t ClipWidth = 719, ClipHeight = 533;
uint16_t FadeLevel = 255;
uint8_t AlphaTable[256];
uint16_t AlphaTableLevel = 65535;

namespace {

// No fade until a view sets one: the table starts as the identity (the first SetViewFade builds it).
const bool AlphaTableReady = [] {
    for (int i = 0; i < 256; ++i)
        AlphaTable[i] = static_cast<uint8_t>(i);
    return true;
}();

// The ease table at the fraction num / den of its range (0 .. 255), num within 0 .. den.
float EaseAt(int32_t num, int32_t den) {
    // Integer division picks the entry: 25 of 50 gives 25 * 255 / 50 = 127. den must not be 0.
    return EaseTable[std::clamp(num * 255 / den, 0, 255)];
}

// View arithmetic runs in 64 bits: a position may lie anywhere in 32; the origin keeps its low 16.
int16_t Wrap16(int64_t v) {
    return static_cast<int16_t>(v);
}

// Part f (0..1) of the way from a to b, truncated as the float product always was, without overflow.
int64_t PartOfTheWay(int64_t a, int64_t b, float f) {
    // Two 32-bit positions can lie further apart than 32 bits hold, hence the 64-bit difference.
    // The cast cuts toward zero.
    return static_cast<int64_t>(static_cast<float>(b - a) * f);
}

int32_t ViewSpan(int16_t portSize, float zoom) {
    // At zoom 0.5 a port of 720 shows 360 map units; at -0.3 a port of 664 shows 664 + 199 = 863.
    return portSize - static_cast<int32_t>(portSize * zoom);
}

// The teleport (or respawn) transition closes the view in to 0.8 at its midpoint and pans from the
// departure to the arrival.
void TeleportView(TPlayerRec &p, int32_t &ox, int32_t &oy, int32_t &w, int32_t &h) {
    const int32_t t = std::clamp(p.TeleportTime, 0, 99);
    // The view starts black and reaches 198 at step 99; FadeInView brings it the rest of the way.
    p.ViewFade = static_cast<uint16_t>(2 * t);
    const float e = t < 50 ? EaseAt(t, 50) : 1.0f - EaseAt(t - 50, 50);
    // The blend leaves SavedZoom in the first half and returns to it in the second. Its peak of
    // 0.8 lies beyond the limits FollowView clamps to, and that clamp does not run during a
    // transition.
    p.ZoomFraction = p.SavedZoom + (0.8f - p.SavedZoom) * e;
    const float f = EaseAt(t, 100);
    w = ViewSpan(ViewPortWidth, p.ZoomFraction);
    h = ViewSpan(ViewPortHeight, p.ZoomFraction);
    const int32_t *from = p.TeleportFrom, *to = p.TeleportTo;
    // Ground height is taken off y, as FollowView does with the floor height.
    const int64_t fromY = static_cast<int64_t>(from[1]) - from[2], toY = static_cast<int64_t>(to[1]) - to[2];
    ox = Wrap16(PartOfTheWay(from[0], to[0], f) + from[0] - w / 2);
    oy = Wrap16(PartOfTheWay(fromY, toY, f) + fromY - h / 2 - 30);
    // Drops a wheel animation that was under way; otherwise FollowView would resume it toward its
    // old target after the transition.
    p.ZoomAnimating = 0;
}

// The zoom keys, the wheel animation and the clamp, then the view centred 30 units under the player.
void FollowView(TPlayerRec &p, int32_t &ox, int32_t &oy, int32_t &w, int32_t &h) {
    const bool split = p.CreateFlagA != 0;
    const float zoomMin = split ? SplitZoomMin : SingleZoomMin;
    const float zoomMax = split ? SplitZoomMax : SingleZoomMax;
    if (p.ZoomInHeld)
        p.ZoomFraction += FrameTicks / 50.0f;
    if (p.ZoomOutHeld)
        p.ZoomFraction -= FrameTicks / 50.0f;
    for (int dir : {1, -1}) {
        if (!(dir > 0 ? p.WheelZoomIn : p.WheelZoomOut))
            continue;
        // A further wheel step during an animation builds on the target, not on the zoom reached
        // so far: from 0, two quick steps in aim at 0.25 and then 0.5.
        const float base = p.ZoomAnimating ? p.ZoomTarget : p.ZoomFraction;
        p.ZoomTarget = dir > 0 ? std::min(base + 0.25f, zoomMax) : std::max(base - 0.25f, zoomMin);
        p.ZoomAnimating = 1;
        // Starting again from the current zoom keeps the picture from jumping when an animation is
        // replaced.
        p.ZoomFrom = p.ZoomFraction;
        p.ZoomTime = 0;
    }
    if (p.ZoomAnimating) {
        p.ZoomTime = static_cast<uint16_t>(std::min(p.ZoomTime + FrameTicks, 65535));
        if (p.ZoomTime < ZoomAnimSteps) {
            // This overwrites what a held zoom key added above, so the keys have no effect while
            // an animation runs.
            p.ZoomFraction = p.ZoomFrom + (p.ZoomTarget - p.ZoomFrom) * EaseAt(p.ZoomTime, ZoomAnimSteps);
        } else {
            p.ZoomAnimating = 0;
            p.ZoomFraction = p.ZoomTarget;
        }
    }
    // The held keys add without a limit, so this is where their zoom is bounded.
    p.ZoomFraction = std::clamp(p.ZoomFraction, zoomMin, zoomMax);
    w = ViewSpan(ViewPortWidth, p.ZoomFraction);
    h = ViewSpan(ViewPortHeight, p.ZoomFraction);
    const int32_t g = MapHasHeights ? GetFloorHeight(p.Floor, p.X, p.Y) : 0;
    // With X and Y at 1000, a 720 x 534 view and no floor height, the origin is 640, 703.
    ox = Wrap16(static_cast<int64_t>(p.X) - w / 2);
    oy = Wrap16(static_cast<int64_t>(p.Y) - h / 2 - 30 - g);
}

} // namespace

void LoadPlayerView(int16_t Player) {
    SetErrSite(1601);
    const TPlayerRec *p = PlayerRecordAt(Player);
    if (p == nullptr)
        return;
    Zoom = p->ZoomFraction;
    ViewX = p->ViewOrigin[0];
    ViewY = p->ViewOrigin[1];
    ViewWidth = p->ViewSize[0];
    ViewHeight = p->ViewSize[1];
    ClipWidth = static_cast<int16_t>(ViewWidth - 1);
    ClipHeight = static_cast<int16_t>(ViewHeight - 1);
}

void SelectPlayerViewPort(int16_t Player) {
    SetErrSite(1602);
    const TPlayerRec *p = PlayerRecordAt(Player);
    if (p == nullptr)
        return;
    // The split flag alone is not enough: outside a net game the player gets the full port.
    const bool half = p->CreateFlagA && NetGame;
    ViewPortWidth = half ? SplitViewWidth : GameViewWidth;
    ViewPortHeight = half ? SplitViewHeight : GameViewHeight;
    LoadPlayerView(Player);
}

void UpdatePlayerView(uint16_t Player) {
    SetErrSite(1600);
    TPlayerRec *pp = PlayerRecordAt(Player);
    if (pp == nullptr)
        return;
    TPlayerRec &p = *pp;
    // Must come first, since both view functions size the view from ViewPortWidth and
    // ViewPortHeight, which this sets for the player.
    SelectPlayerViewPort(static_cast<int16_t>(Player));
    int32_t ox = p.ViewOrigin[0], oy = p.ViewOrigin[1], w = p.ViewSize[0], h = p.ViewSize[1];
    if (p.Teleporting)
        TeleportView(p, ox, oy, w, h);
    else
        FollowView(p, ox, oy, w, h);

    // The forest keeps its views on the used part of the map; the far edges win on a small map.
    if (WorldNumber == 2) {
        ox = std::max<int32_t>(ox, MapUsedRect[0]);
        oy = std::max<int32_t>(oy, MapUsedRect[1]);
        ox = std::min<int32_t>(ox, MapUsedRect[2] - w);
        oy = std::min<int32_t>(oy, MapUsedRect[3] - h);
    }
    p.ViewOrigin[0] = Wrap16(ox);
    p.ViewOrigin[1] = Wrap16(oy);
    p.ViewSize[0] = Wrap16(w);
    p.ViewSize[1] = Wrap16(h);

    if (p.MouseControl) {
        int32_t px = p.PointerMap[0], py = p.PointerMap[1];
        if (MapHasHeights)
            ScreenToMapY(p.Floor, px, py);
        const double rad = std::atan2(static_cast<double>(py) - p.Y, static_cast<double>(px) - p.X);
        // Adding 90 puts 0 at straight up (negative y) and 90 at the right. A pointer up and to
        // the left gives -135 + 90 = -45, which becomes 315.
        float angle = static_cast<float>(rad * 180.0 / 3.14159265358979323846) + 90.0f;
        if (angle < 0.0f)
            angle += 360.0f;
        // A tiny negative angle plus 360 rounds to exactly 360 in a float; this brings it back to
        // 0.
        if (angle >= 360.0f)
            angle -= 360.0f;
        p.FacingAngle = angle;
    }

    int32_t magnet = 0;
    float strength = 0.0f, dx = 0.0f, dy = 0.0f;
    if (FindMagnetPull(Player, magnet, strength, dx, dy)) {
        const int32_t r1 = Random(30), r2 = Random(5);
        // With dx 1, strength 0.5, r1 20 and r2 3 the view moves by 13. The origin is computed
        // afresh on each update, so these offsets do not pile up.
        p.ViewOrigin[0] = Wrap16(p.ViewOrigin[0] + static_cast<int32_t>(dx * strength * r1 + r2 * dx));
        p.ViewOrigin[1] = Wrap16(p.ViewOrigin[1] + static_cast<int32_t>(dy * strength * r1 + r2 * dy));
        p.ViewFade = static_cast<uint16_t>(std::clamp(255 - static_cast<int32_t>(strength * 200), 0, 255));
    }
    // Placed after the teleport and magnet fades so that it overrides both.
    if (WorldNumber == 3)
        p.ViewFade = 255;
    if (!Earthquake.Armed) {
        p.ViewOrigin[1] = Wrap16(p.ViewOrigin[1] + Wrap16(Earthquake.ShakeY));
        p.ViewOrigin[0] = Wrap16(p.ViewOrigin[0] + Wrap16(Earthquake.ShakeX));
    }
    // Puts the port and view globals back to local player 1. If that is the player just updated,
    // this also loads the new values, as the first call loaded the old ones.
    SelectPlayerViewPort(LocalPlayer1);
}

void FadeInView(int16_t Player) {
    SetErrSite(1603);
    TPlayerRec *p = PlayerRecordAt(Player);
    if (p == nullptr)
        return;
    p->ViewFade = static_cast<uint16_t>(std::min(p->ViewFade + 5 * FrameTicks, 255));
    FadeLevel = p->ViewFade;
}

void SetViewFade(int16_t Player) {
    SetErrSite(1604);
    TPlayerRec *p = PlayerRecordAt(Player);
    if (p == nullptr)
        return;
    p->ViewFade = std::min<uint16_t>(p->ViewFade, 255);
    FadeLevel = p->ViewFade;
    // The starting value 65535 cannot match a fade capped at 255, so the first call builds the
    // table. At level 128, alpha 200 becomes 128 * 200 / 255 = 100.
    if (FadeLevel != AlphaTableLevel) {
        for (int i = 0; i < 256; ++i)
            AlphaTable[i] = static_cast<uint8_t>(FadeLevel * i / 255);
        AlphaTableLevel = FadeLevel;
    }
}

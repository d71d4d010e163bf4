/*
 * Keeps the heroes' teleports in the shared list Teleports, from the laying of the exit to removal
 * after use. AddTeleport lays each end and, on the host of a network game, queues an event from
 * which a client rebuilds its own list. TickTeleports runs the delays down and arms finished
 * teleports; UseTeleports looks for a player at an armed entrance, and TeleportPlayer moves him
 * and erases the record. An erase moves the later records down, so an index or reference into the
 * list holds only until the next removal. The drawing reads the same delays and glows to decide
 * who sees an end.
 */
#include "world/teleports.h"

#include <algorithm>
#include <cmath>

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/player_view.h"
#include "core/players.h"
#include "core/tutorial.h"
#include "core/window_layout.h"
#include "media/sound.h"
#include "media/sound_catalogue.h"
#include "net/event_queues.h"
#include "platform/gl.h"
#include "render/sprite_rules.h"
#include "world/floors.h"
#include "world/hero_item_rules.h"
#include "world/map_objects.h"
#include "world/traps.h"
#include "world/world_tables.h"

namespace {

constexpr int32_t SiteAddTeleport = 4710;
constexpr int32_t SiteAddTeleportNet = 4711;
constexpr int32_t SiteRemoveTeleportNet = 4712;
constexpr int32_t SiteRemoveTeleport = 4713;
constexpr int32_t SiteTickTeleports = 4714;
constexpr int32_t SiteUseTeleports = 4715;
constexpr int32_t SiteTeleportPlayer = 4716;
constexpr int32_t SiteDrawTeleport = 4717;

// The nine rim slots of ten steps each in TeleportRimAlphas fill exactly this delay, so the two
// have to change together.
constexpr int16_t LayDelay = 90;
// At two per step a full glow lasts 128 steps after the delay: 127 steps leave 1, and the next
// clamps it to 0.
constexpr int16_t FullGlow = 255;
constexpr int32_t Reach = 30;

void PlayPut(int32_t sound, int32_t x, int32_t y, int32_t floor) {
    PlaySound3D(sound, SoundClassMapEffect, false, 100, 100, 20.0f, 350.0f, static_cast<float>(x),
                static_cast<float>(y), 0, false, false, 0, floor);
}

void AppendExit(int32_t x, int32_t y, int32_t height, int32_t floor, int32_t owner) {
    TTeleport t;
    t.Owner = static_cast<uint16_t>(owner);
    t.ExitX = x;
    t.ExitY = y;
    t.ExitHeight = height;
    t.ExitFloor = floor;
    // The entrance gets its values now, but TickTeleports leaves them alone until EntranceLaid is
    // set, so its delay still runs in full once it is laid.
    t.ExitDelay = t.EntranceDelay = LayDelay;
    t.ExitGlow = t.EntranceGlow = FullGlow;
    Teleports.push_back(t);
    TeleportCount = static_cast<int32_t>(Teleports.size());
}

// One end's delay and glow for D steps: the overshoot of the delay, doubled, comes off the glow.
void TickEnd(int16_t &delay, int16_t &glow, int32_t d) {
    // With delay 3 and d 5, left is -2: the delay ends at 0 and a glow of 255 drops to 251, so no
    // step is lost when a tick covers several. A delay that lands exactly on 0 leaves the glow
    // untouched until the next call.
    if (delay > 0) {
        const int32_t left = delay - d;
        if (left < 0) {
            glow = static_cast<int16_t>(std::max(0, glow + 2 * left));
            delay = 0;
        } else {
            delay = static_cast<int16_t>(left);
        }
    } else if (glow > 0) {
        glow = static_cast<int16_t>(std::max(0, glow - 2 * d));
    }
}

// The tutorial's refusal of an entrance too close to its exit.
bool TutorialRefuses(const TTeleport &t, int32_t x, int32_t y) {
    // Both axes have to be closer than 60: with the exit at (100, 100), (150, 140) is refused and
    // (160, 100) is accepted. Floors are not compared.
    return InTutorial() && (TutorialStep == 22 || TutorialStep == 26) && std::abs(x - t.ExitX) < 60 &&
           std::abs(y - t.ExitY) < 60;
}

bool SeesAlways(const TTeleport &t, int16_t viewPlayer, const TPlayerRec &viewer) {
    return t.Owner == viewPlayer || viewer.VisionTime > 0;
}

// One end as two fans of nine vertices: the base and the throbbing mark.
void DrawEnd(const TTeleport &t, const TPlayerRec &viewer, int16_t viewPlayer, bool exit) {
    const int32_t x = exit ? t.ExitX : t.EntranceX, y = exit ? t.ExitY : t.EntranceY;
    const int32_t height = exit ? t.ExitHeight : t.EntranceHeight;
    const int16_t delay = exit ? t.ExitDelay : t.EntranceDelay, glow = exit ? t.ExitGlow : t.EntranceGlow;
    const bool always = SeesAlways(t, viewPlayer, viewer);
    const int32_t strength =
        t.Owner != viewPlayer && viewer.VisionTime > 0 ? viewer.VisionPulse * 200 / 255 : 200;
    const uint8_t grey = HeroItemGreyLevel(x, y, 200, 55, 180);
    int32_t rim[9];
    TeleportRimAlphas(delay, glow, always, rim);
    int32_t centre;
    // For a viewer without lasting sight the centre fades four times as fast as the rim: glow 200
    // leaves 35 before scaling, and from 191 down it is 0 while the rim still shows.
    if (delay > 0)
        centre = strength * 127 / 256;
    else
        centre = (always ? 255 : std::max(0, 255 - (255 - glow) * 4)) * strength / 256;

    float f =
        t.Phase < 15 ? static_cast<float>(t.Phase) / 15.0f : 1.0f - static_cast<float>(t.Phase - 15) / 45.0f;
    // The ends throb against each other: where the exit has f 0.2, the entrance has 0.8.
    if (!exit)
        f = 1.0f - f;
    f = std::clamp(f, 0.0f, 1.0f);
    const float throb = 1.0f + 0.2f * EaseTable[static_cast<int>(f * 255.0f)];
    const int frames[2] = {TeleportBaseFrame, exit ? TeleportExitFrame : TeleportEntranceFrame};
    const float scales[2] = {1.0f, throb};
    // Rim points around the frame's box, top-middle first and clockwise, the first repeated.
    static const float RimAt[9][2] = {{0.5f, 0.0f}, {1.0f, 0.0f}, {1.0f, 0.5f}, {1.0f, 1.0f}, {0.5f, 1.0f},
                                      {0.0f, 1.0f}, {0.0f, 0.5f}, {0.0f, 0.0f}, {0.5f, 0.0f}};
    for (int layer = 0; layer < 2; ++layer) {
        const TFrameRec *frame = DrawableFrame(SetEffects, static_cast<int16_t>(frames[layer]));
        if (frame == nullptr)
            continue;
        if (!gl.IsEnabled(GL_TEXTURE_2D))
            gl.Enable(GL_TEXTURE_2D);
        BindFrameTexture(*frame);
        const float w = static_cast<float>(frame->Right - frame->Left + 1);
        const float h = static_cast<float>(frame->Bottom - frame->Top + 1);
        const float left = static_cast<float>(x - ViewX - 256 + frame->Left);
        const float top = static_cast<float>(y - height - ViewY - 256 + frame->Top);
        const float cx = left + w / 2, cy = top + h / 2, s = scales[layer];
        const float u0 = frame->U0, v0 = frame->V0, u1 = frame->U1, v1 = frame->V1;
        TSpriteVertex fan[10];
        auto vertex = [&](float rx, float ry, int32_t alpha) {
            TSpriteVertex v;
            v.X = cx + (rx - 0.5f) * w * s;
            v.Y = cy + (ry - 0.5f) * h * s;
            v.U = u0 + (u1 - u0) * rx;
            v.V = v0 + (v1 - v0) * ry;
            v.R = v.G = v.B = grey;
            v.A = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
            v.Integer = false;
            return v;
        };
        fan[0] = vertex(0.5f, 0.5f, centre);
        // Point k takes rim slot k + 1, and the closing point shares slot 8 with the one before
        // it. The top-middle point thus has slot 1 at the start and slot 8 at the end, which lets
        // the sweep open clockwise from the top.
        for (int k = 0; k < 9; ++k)
            fan[k + 1] = vertex(RimAt[k][0], RimAt[k][1], rim[std::min(k + 1, 8)] * strength / 256);
        EmitFan(fan, 10);
    }
}

} // namespace

// The entrance search runs from the end of the list because AppendExit adds there, so the owner's
// newest open teleport is found first. Without an open teleport the call lays nothing and still
// returns true.
bool AddTeleport(int16_t X, int16_t Y, int16_t Height, int16_t Floor, int16_t Owner, uint8_t Second) {
    SetErrSite(SiteAddTeleport);
    if (!Second) {
        // Snapping comes before the sound, the record and the event so that all three use the same
        // point.
        SnapToTrapCenter(static_cast<uint8_t>(Floor), X, Y);
        PlayPut(EffectSounds.Put6, X, Y, Floor);
        AppendExit(X, Y, Height, Floor, Owner);
        if (NetGame && IsServer)
            QueueTeleport(Floor, X, Y, Owner, 0);
        return true;
    }
    // Only a teleport still waiting for its entrance takes one, as on the clients.
    bool result = true;
    for (int32_t i = TeleportsInPlay() - 1; i >= 0; --i) {
        TTeleport &t = Teleports[static_cast<size_t>(i)];
        if (t.Owner != Owner || t.EntranceLaid)
            continue;
        // A refusal does not end the search: an older open teleport with a more distant exit can
        // still take the entrance and make the result true.
        if (TutorialRefuses(t, X, Y)) {
            TutorialSetStep(26);
            result = false;
            continue;
        }
        t.EntranceLaid = 1;
        t.EntranceX = X;
        t.EntranceY = Y;
        t.EntranceHeight = Height;
        t.EntranceFloor = Floor;
        PlayPut(EffectSounds.Put6b, X, Y, Floor);
        if (NetGame && IsServer)
            QueueTeleport(Floor, X, Y, Owner, 1);
        if (InTutorial())
            TutorialSetStep(23);
        return true;
    }
    return result;
}

// A first byte of 53, for example, is floor 3, owner 2 and an entrance: 53 >> 4 is 3, (53 >> 1) &
// 7 is 2 and the lowest bit is 1. The height is not in the event, so it comes from the client's
// own floor.
void AddTeleportNet(std::span<const uint8_t> Event) {
    SetErrSite(SiteAddTeleportNet);
    int16_t x = 0, y = 0;
    if (Event.size() < TeleportEventSize || !EventPosition(Event, 1, x, y))
        return;
    const int32_t floor = Event[0] >> 4, owner = (Event[0] >> 1) & 7;
    if (!EventFloorValid(floor) || !PlayerIndexInGame(owner))
        return;
    if ((Event[0] & 1) == 0) {
        if (Teleports.size() >= HeroItemEventCapacity)
            return;
        SnapToTrapCenter(static_cast<uint8_t>(floor), x, y);
        AppendExit(x, y, GetFloorHeight(floor, x, y), floor, owner);
        PlayPut(EffectSounds.Put6, x, y, floor);
        if (owner == LocalPlayer1)
            PlayerRecords[owner].TeleportPlaced = 1;
        return;
    }
    for (int32_t i = TeleportsInPlay() - 1; i >= 0; --i) {
        TTeleport &t = Teleports[static_cast<size_t>(i)];
        if (t.Owner != owner || t.EntranceLaid)
            continue;
        t.EntranceLaid = 1;
        t.EntranceX = x;
        t.EntranceY = y;
        t.EntranceHeight = GetFloorHeight(floor, x, y);
        t.EntranceFloor = floor;
        PlayPut(EffectSounds.Put6b, x, y, floor);
        if (owner == LocalPlayer1)
            PlayerRecords[owner].TeleportPlaced = 0;
        return;
    }
}

// The event carries no index, so the record is found by its owner, both floors and both positions;
// an event that matches none changes nothing.
void RemoveTeleportNet(std::span<const uint8_t> Event) {
    SetErrSite(SiteRemoveTeleportNet);
    int16_t ex = 0, ey = 0, xx = 0, xy = 0;
    if (Event.size() < TeleportRemovedEventSize || !EventPosition(Event, 1, ex, ey) ||
        !EventPosition(Event, 4, xx, xy))
        return;
    const int32_t entranceFloor = Event[0] >> 4, exitFloor = Event[0] & 15, owner = Event[7];
    for (int32_t i = 0; i < TeleportsInPlay(); ++i) {
        const TTeleport &t = Teleports[static_cast<size_t>(i)];
        if (t.Owner == owner && t.EntranceFloor == entranceFloor && t.ExitFloor == exitFloor &&
            t.EntranceX == ex && t.EntranceY == ey && t.ExitX == xx && t.ExitY == xy) {
            RemoveTeleport(static_cast<int16_t>(i));
            return;
        }
    }
}

void RemoveTeleport(int16_t Index) {
    SetErrSite(SiteRemoveTeleport);
    if (Index < 0 || Index >= TeleportsInPlay())
        return;
    // Queued before the erase, while Index still names this teleport.
    if (NetGame && IsServer)
        QueueTeleportRemoved(Index);
    Teleports.erase(Teleports.begin() + Index);
    TeleportCount = static_cast<int32_t>(Teleports.size());
}

void TickTeleports() {
    SetErrSite(SiteTickTeleports);
    for (int32_t i = 0; i < TeleportsInPlay(); ++i) {
        TTeleport &t = Teleports[static_cast<size_t>(i)];
        t.Phase = static_cast<int16_t>((t.Phase + 1) % 50);
        TickEnd(t.ExitDelay, t.ExitGlow, FrameTicks);
        if (t.EntranceLaid) {
            // The delay is tested before this tick lowers it, so the tick that brings it to 0 does
            // not arm yet; the next one does.
            if (t.EntranceDelay <= 0)
                t.Armed = 1;
            TickEnd(t.EntranceDelay, t.EntranceGlow, FrameTicks);
        }
    }
}

void UseTeleports() {
    SetErrSite(SiteUseTeleports);
    const int32_t players = PlayersInGame();
    for (int32_t i = 0; i < TeleportsInPlay(); ++i) {
        const TTeleport &t = Teleports[static_cast<size_t>(i)];
        if (!t.Armed)
            continue;
        for (int32_t k = 0; k < players; ++k) {
            const TPlayerRec &p = PlayerRecords[k];
            // The box test comes first, which keeps the squares small and excludes an offset of
            // exactly 30 on one axis. An offset of (20, 20) gives 800 and is in reach; (25, 25)
            // gives 1250, over 900, and is not.
            const int32_t dx = p.X - t.EntranceX, dy = p.Y - t.EntranceY;
            if (k == t.Owner || p.Teleporting || p.Floor != t.EntranceFloor || std::abs(dx) >= Reach ||
                std::abs(dy) >= Reach || dx * dx + dy * dy > Reach * Reach)
                continue;
            TeleportPlayer(static_cast<int16_t>(k), static_cast<int16_t>(i));
            // TeleportPlayer has erased the record t refers to, so t must not be read for another
            // player.
            break;
        }
    }
}

void TeleportPlayer(int16_t Player, int16_t Index) {
    SetErrSite(SiteTeleportPlayer);
    if (Player < 0 || Player >= PlayerRecordCapacity || Index < 0 || Index >= TeleportsInPlay())
        return;
    TPlayerRec &p = PlayerRecords[Player];
    if (p.Teleporting)
        return;
    const TTeleport &t = Teleports[static_cast<size_t>(Index)];
    // Played before the move below, so it sounds at the place of departure.
    if (Player == LocalPlayer1 || Player == LocalPlayer2)
        PlaySound3D(EffectSounds.Teleport01, SoundClassMapEffect, false, 100, 100, 15.0f, 350.0f,
                    static_cast<float>(p.X), static_cast<float>(p.Y), 0, true, true, 0, p.Floor);
    p.AiState.MoveBlocked = 1;
    p.MagnetOwner = 255;
    p.MagnetIndex = 65535;
    StartTeleportTransition(p, t.ExitX, t.ExitY, t.ExitHeight, t.ExitFloor);
    p.SavedZoom = p.ZoomFraction;
    p.UsingContainer = 0;
    p.WalkingToUse = 0;
    p.ExactX = t.ExitX;
    p.ExactY = t.ExitY;
    p.X = t.ExitX;
    p.Y = t.ExitY;
    p.GroundHeight = t.ExitHeight;
    p.Floor = static_cast<uint8_t>(t.ExitFloor);
    // A hero steered by the mouse would otherwise walk back to the point he clicked before.
    p.Waypoint[0] = t.ExitX;
    p.Waypoint[1] = t.ExitY;
    p.ShowDeparture = 1;
    p.SinceTeleport = 0;
    p.TeleportOwner = static_cast<uint8_t>(t.Owner);
    // Comes last because t refers to the record this erases, and the lines above still read the
    // exit and the owner from it.
    RemoveTeleport(Index);
}

void TeleportRimAlphas(int16_t Delay, int16_t Glow, bool SeesAlways, int32_t (&Alphas)[9]) {
    if (Delay > 0) {
        // The rim fills slot by slot while its overall strength rises for the first 30 steps.
        // After 25 steps (Delay 65) full is 212: slots 0 and 1 get 212, slot 2 is half way and
        // gets 105, the rest stay 0.
        const int32_t e = LayDelay - Delay;
        const int32_t full = std::min(e, 30) * 255 / 30;
        int32_t rest = e;
        for (int32_t &a : Alphas) {
            if (rest >= 10) {
                a = full;
                rest -= 10;
            } else {
                a = (rest * 255 / 10) * full / 255;
                rest = 0;
            }
        }
        return;
    }
    for (int32_t &a : Alphas)
        a = SeesAlways ? 255 : Glow;
}

void DrawTeleport(int16_t Index, int16_t ViewPlayer) {
    SetErrSite(SiteDrawTeleport);
    if (Index < 0 || Index >= TeleportsInPlay() || ViewPlayer < 0 || ViewPlayer >= PlayerRecordCapacity)
        return;
    const TTeleport &t = Teleports[static_cast<size_t>(Index)];
    const TPlayerRec &viewer = PlayerRecords[ViewPlayer];
    // Each end is judged on its own, since the two can lie on different floors and their delays
    // start at different times.
    const bool always = SeesAlways(t, ViewPlayer, viewer);
    if (t.ExitFloor == CurrentFloor && (t.ExitDelay > 0 || t.ExitGlow > 0 || always))
        DrawEnd(t, viewer, ViewPlayer, true);
    if (t.EntranceLaid && t.EntranceFloor == CurrentFloor &&
        (t.EntranceDelay > 0 || t.EntranceGlow > 0 || always))
        DrawEnd(t, viewer, ViewPlayer, false);
}

void DrawTeleports(int16_t ViewPlayer) {
    for (int32_t i = 0; i < TeleportsInPlay(); ++i)
        DrawTeleport(static_cast<int16_t>(i), ViewPlayer);
}

/*
 * Walks the ground rows of the map or the menu scene and draws the placed frames that fall in a
 * raster range. DrawTerrainRect picks the frames and passes each one through TerrainCalls;
 * DrawTerrain turns it into a view position with a kind and a link. A frame that is no map object
 * is drawn as a still picture, while a map object goes to its world's function, which chooses the
 * drawing by kind and uses the link to find the live record. Traps and doors turn that record's
 * progress into a shift, containers and animations into another frame index.
 */
#include "world/terrain_drawing.h"

#include <algorithm>
#include <cmath>

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/player_view.h"
#include "core/players.h"
#include "core/use_targets.h"
#include "core/window_layout.h"
#include "data/map_data.h"
#include "frontend/menu_scene.h"
#include "render/map_sprites.h"
#include "render/mesh_sprites.h"
#include "world/exit_gate.h"
#include "world/forest_gates.h"
#include "world/map_objects.h"
#include "world/switches.h"
#include "world/traps.h"
#include "world/world_tables.h"

// DrawTerrainRect reaches the frame drawers only through this table, so a replaced entry takes
// effect with the next frame walked.
TTerrainCalls TerrainCalls = {DrawTerrainRect, DrawTerrain, DrawMenuSceneObject};

namespace {

constexpr int32_t SiteDrawTerrainRect = 2810;
constexpr int32_t SiteDrawTerrain = 2811;
constexpr float DegreesToRadians = 3.14159265358979323846f / 180.0f;

// Everything a placed frame's drawing needs: where it lands on the view and what it is.
struct TTerrainFrame {
    const TPlacedFrame &F;
    int32_t X, Y; // view position of its anchor
    int16_t ViewPlayer;
    // What Link indexes depends on Kind: a trap, door, container, animation clock, sway sprite or
    // switch.
    uint16_t Kind, Link;
};

int32_t Rounded(float v) {
    return static_cast<int32_t>(std::lrint(v));
}

// A link past the end of the table gives null, here and in the lookups below, and the callers fall
// back to the placed picture.
const TTrap *TrapOf(uint16_t link) {
    return link < TrapsInMap() ? &Traps[link] : nullptr;
}
const TDoor *DoorOf(uint16_t link) {
    return link < DoorsInMap() ? &Doors[link] : nullptr;
}
const TContainer *ContainerOf(uint16_t link) {
    return link < ContainersInMap() ? &Containers[link] : nullptr;
}
const TAnimClock *ClockOf(uint16_t link) {
    return link < AnimClocksInMap() ? &AnimClocks[link] : nullptr;
}
bool HasSway(uint16_t link) {
    return link < SwaySpritesInMap();
}

bool Mirrored(const TTerrainFrame &t) {
    return t.F.Mirrored != 0;
}
int16_t SetOf(const TTerrainFrame &t) {
    return static_cast<int16_t>(t.F.Set);
}
int16_t IndexOf(const TTerrainFrame &t) {
    return static_cast<int16_t>(t.F.Frame);
}

// A still picture, by world.
void DrawPlain(const TTerrainFrame &t) {
    // World 1 finds its mesh by set and index, the others draw from the frame record. World 0 has
    // no case of its own and takes the default.
    switch (WorldNumber) {
    case 1:
        DrawObjectMeshLit(SetOf(t), IndexOf(t), t.X, t.Y, &t.F);
        break;
    case 2:
        DrawSpriteScaledRaised(t.F.FrameRec, t.X, t.Y, Mirrored(t), &t.F, t.F.Scale);
        break;
    case 3:
        DrawMeshScaledLit(t.F.FrameRec, t.X, t.Y, Mirrored(t), &t.F, true, t.F.Scale, false);
        break;
    default:
        DrawSpriteLit(t.F.FrameRec, t.X, t.Y, Mirrored(t), &t.F, true);
        break;
    }
}

// The view's player looks up or the container's mana suckers are shown to him: the marking drawers.
bool ContainerMarked(uint16_t link, int16_t viewPlayer) {
    if (ContainerShownFor(link, viewPlayer))
        return true;
    // The range test comes first so that PlayerRecords is not read for a view without a valid
    // player.
    return viewPlayer >= 0 && viewPlayer < PlayersInGame() && PlayerRecords[viewPlayer].LookUpLevel > 0;
}
// The first sucker's owner stands for all of them. The marking drawers get -1 when there is no
// sucker, as when the viewer merely looks up.
int16_t MarkedPlayerOf(const TContainer &c) {
    return c.SuckerOwnerCount > 0 ? static_cast<int16_t>(c.SuckerOwners[0]) : -1;
}

void DrawContainer(const TTerrainFrame &t) {
    const TContainer *c = ContainerOf(t.Link);
    if (c == nullptr) {
        DrawPlain(t);
        return;
    }
    // The lid chooses the frame, so the record is fetched anew instead of using t.F.FrameRec. At
    // OpenProgress 0 this is the placed frame, the same look a missing container gets above.
    const int16_t index = static_cast<int16_t>(ContainerFrameIndex(t.F.Frame, c->OpenProgress));
    const TFrameRec *frame = GetFrame(t.F.Set, index);
    const bool marked = ContainerMarked(t.Link, t.ViewPlayer);
    const int16_t owner = MarkedPlayerOf(*c);
    switch (WorldNumber) {
    case 0:
        if (marked)
            DrawContainerMeshLit(frame, t.X, t.Y, Mirrored(t), &t.F, t.F.Scale, owner, t.ViewPlayer);
        else
            DrawSpriteLit(frame, t.X, t.Y, Mirrored(t), &t.F, true);
        break;
    case 1:
        if (marked)
            DrawContainerObjectMesh(SetOf(t), index, t.X, t.Y, &t.F, owner, t.ViewPlayer);
        else
            DrawObjectMeshLit(SetOf(t), index, t.X, t.Y, &t.F);
        break;
    case 2:
        if (marked)
            DrawContainerRaised(frame, t.X, t.Y, Mirrored(t), &t.F, t.F.Scale, owner, t.ViewPlayer);
        else
            DrawSpriteScaledRaised(frame, t.X, t.Y, Mirrored(t), &t.F, t.F.Scale);
        break;
    default:
        if (marked)
            DrawContainerMeshScaled(frame, t.X, t.Y, Mirrored(t), &t.F, true, t.F.Scale, false, owner,
                                    t.ViewPlayer);
        else
            DrawMeshScaledLit(frame, t.X, t.Y, Mirrored(t), &t.F, true, t.F.Scale, false);
        break;
    }
}

// An animated decoration: its frame from its clock (a missing clock shows the placed frame).
const TFrameRec *AnimatedFrame(const TTerrainFrame &t, int32_t frames) {
    const TAnimClock *clock = ClockOf(t.Link);
    return clock == nullptr ? t.F.FrameRec
                            : GetFrame(t.F.Set, AnimatedFrameIndex(t.F.Frame, clock->Clock, frames));
}

void DrawSwitchObject(const TTerrainFrame &t) {
    DrawPlain(t);
    DrawSwitch(static_cast<int16_t>(t.Link));
}

void DrawGateObject(const TTerrainFrame &t) {
    DrawExitGate();
    DrawPlain(t);
}

// A moving part displaced by (dx, dy) behind a window fixed to the object's point: the window, in the
// coordinates of the moved frame, moves the other way.
void DrawCroppedPart(const TTerrainFrame &t, int32_t dx, int32_t dy, const TRect32 &window) {
    // With dy 10 and a window from 0 to 64, the crop is -10 to 54 in the moved frame; the shift of
    // 10 brings it back to 0 to 64 at the object's point.
    const TRect32 crop = {window.Left - dx, window.Top - dy, window.Right - dx, window.Bottom - dy};
    DrawMeshLitCropped(t.F.FrameRec, t.X + dx, t.Y + dy, dx, dy, &t.F, true, crop);
}

float TrapProgress(const TTrap &trap) {
    return trap.Progress;
}

void DrawWorld0Object(const TTerrainFrame &t) {
    // Both lookups use the same link, and only the kind tells which result means something. A case
    // left by break reaches the plain drawing at the end, so a case that has drawn must return or
    // its part is drawn twice.
    const TTrap *trap = TrapOf(t.Link);
    const TDoor *door = DoorOf(t.Link);
    switch (t.Kind) {
    case 11:
    case 21:
        DrawPlain(t);
        return;
    case 12:
    case 13:
        if (trap == nullptr)
            break;
        // s is the eased progress out of 32. Kind 12 draws its frame through two windows, both
        // pieces moving down; kind 13 moves up through one.
        if (const int32_t s = Rounded(EaseDoubleCos(TrapProgress(*trap)) * 32); t.Kind == 12) {
            DrawCroppedPart(t, 0, s, TerrainRect1);
            DrawCroppedPart(t, 0, s, TerrainRect2);
        } else {
            DrawCroppedPart(t, 0, -s, TerrainRect3);
        }
        return;
    case 22:
    case 23:
    case 24:
    case 25: {
        if (door == nullptr)
            break;
        static const int32_t travel[4] = {25, 25, 37, 41};
        const int32_t full = travel[t.Kind - 22];
        // The eased value says how far the door is shut, so it comes off the full travel: 0.5 of
        // 25 is 12.5, which rounds to the even 12, and open is 13.
        const int32_t open = full - Rounded(EaseDoubleCos(door->Closed) * static_cast<float>(full));
        if (t.Kind == 22)
            DrawCroppedPart(t, -open, 0, TerrainRect4);
        else if (t.Kind == 23)
            DrawCroppedPart(t, open, 0, TerrainRect5);
        else if (t.Kind == 24)
            DrawCroppedPart(t, 0, -open, TerrainRect6);
        else
            DrawCroppedPart(t, 0, open, TerrainRect7);
        return;
    }
    case 30:
    case 31:
    case 32:
    case 33:
    case 34:
        DrawSpriteLit(AnimatedFrame(t, 40), t.X, t.Y, Mirrored(t), &t.F, true);
        return;
    case 35:
    case 36:
        DrawSpriteLit(AnimatedFrame(t, 41), t.X, t.Y, Mirrored(t), &t.F, true);
        return;
    case 50:
    case 51:
    case 52:
    case 53:
    case 54:
    case 55:
        DrawSwitchObject(t);
        return;
    case 100:
        DrawGateObject(t);
        return;
    case 200:
    case 202:
    case 203:
    case 204:
    case 205:
    case 206:
    case 207:
    case 208:
    case 210:
    case 215:
    case 216:
        DrawContainer(t);
        return;
    default:
        return; // not drawn
    }
    DrawPlain(t); // a moving part whose record is missing stands still
}

// World 1: the parts move by whole units; the meshes are cut at a line instead of clipped.
void DrawWorld1Object(const TTerrainFrame &t) {
    const TTrap *trap = TrapOf(t.Link);
    const TDoor *door = DoorOf(t.Link);
    const int16_t set = SetOf(t), index = IndexOf(t);
    if (t.Kind >= 50 && t.Kind <= 55) {
        DrawSwitchObject(t);
    } else if (t.Kind >= 310 && t.Kind <= 312) {
        // This drawer is not given the placed frame, so the frame's Lift has to come off Y here.
        DrawSpriteAlpha(AnimatedFrame(t, 41), t.X, t.Y - t.F.Lift, Mirrored(t), 255);
    } else if (t.Kind == 320) {
        DrawPlain(t);
    } else if (t.Kind == 330) {
        DrawGateObject(t);
    } else if (t.Kind == 331 || t.Kind == 332 || t.Kind == 334 || t.Kind == 335) {
        if (door == nullptr) {
            DrawPlain(t);
            return;
        }
        // Kinds 331 and 332 slide sideways without a cut. For 334 and 335 the shift and the cut
        // line cancel: -open + (open + 19) is 19, and open - (open + 15) is -15, so the cut stays
        // in place while the leaf moves.
        const int32_t full = t.Kind <= 332 ? 24 : 40;
        const int32_t open = full - Rounded(EaseDoubleCos(door->Closed) * static_cast<float>(full));
        if (t.Kind == 331)
            DrawObjectMeshLit(set, index, t.X - open, t.Y, &t.F);
        else if (t.Kind == 332)
            DrawObjectMeshLit(set, index, t.X + open, t.Y, &t.F);
        else if (t.Kind == 334)
            DrawObjectMeshLower(set, index, t.X, t.Y - open, open + 19, &t.F);
        else
            DrawObjectMeshUpper(set, index, t.X, t.Y + open, -(open + 15), &t.F);
    } else if (t.Kind >= 336 && t.Kind <= 339) {
        if (trap == nullptr) {
            DrawPlain(t);
            return;
        }
        const float e = t.Kind == 336 || t.Kind == 339 ? EaseDoubleCos(TrapProgress(*trap))
                                                       : EaseInCos(TrapProgress(*trap));
        // At s 0 the mesh sits 64 lower with its cut at -63, at s 40 it sits 24 lower with the cut
        // at -23. The sum is 1 each time, so the part rises behind a fixed line.
        const int32_t s = Rounded(e * 64);
        DrawObjectMeshUpper(set, index, t.X, t.Y + (64 - s), -(63 - s), &t.F);
    } else if (t.Kind >= 347 && t.Kind <= 361) {
        DrawContainer(t);
    }
}

void DrawWorld2Object(const TTerrainFrame &t) {
    const TTrap *trap = TrapOf(t.Link);
    switch (t.Kind) {
    case 50:
    case 53:
        DrawSwitchObject(t);
        return;
    case 100:
        DrawGateObject(t);
        return;
    case 500:
    case 501:
        if (HasSway(t.Link))
            DrawSwayingSpriteLit(t.F.FrameRec, t.X, t.Y, &t.F, t.F.Scale);
        else
            DrawPlain(t);
        return;
    case 502:
        DrawForestGateTree(t.F.FrameRec, t.X, t.Y, t.F.Scale, &t.F);
        return;
    case 520:
        DrawMeshShaded(t.F.FrameRec, t.X, t.Y);
        return;
    case 550:
    case 551: {
        if (trap == nullptr) {
            DrawPlain(t);
            return;
        }
        const float e = EaseInCos(TrapProgress(*trap));
        // The two kinds swing opposite ways over 40 degrees: as e goes from 0 to 1, kind 550 turns
        // from 10 to -30 and kind 551 from -10 to 30.
        const float degrees = t.Kind == 550 ? (1.0f - e) * 40.0f - 30.0f : e * 40.0f - 10.0f;
        DrawSpriteRotatedLit(SetOf(t), IndexOf(t), t.F.X, t.F.Y, t.F.Scale, &t.F, degrees * DegreesToRadians);
        return;
    }
    case 600:
    case 601:
    case 602:
    case 603:
    case 604:
    case 605:
    case 606:
    case 607:
    case 610:
    case 611:
        DrawContainer(t);
        return;
    default:
        return;
    }
}

void DrawWorld3Object(const TTerrainFrame &t) {
    if (t.Kind >= 50 && t.Kind <= 55) {
        DrawSwitchObject(t);
    } else if (t.Kind == 700 || t.Kind == 701) {
        DrawGateObject(t);
    } else if (t.Kind >= 722 && t.Kind <= 725) {
        const TDoor *door = DoorOf(t.Link);
        const TFrameRec *f = t.F.FrameRec;
        if (door == nullptr || f == nullptr) {
            DrawPlain(t);
            return;
        }
        // The leaf slides inside the box of its resting place and vanishes into its edge.
        static const int32_t shift[4] = {-20, -27, -15, 5};
        const int32_t ease = static_cast<int32_t>(std::clamp(door->Closed, 0.0f, 1.0f) * 255.0f);
        // The travel of 62 starts from an offset that differs by kind: for kind 722 a table value
        // of 1 gives -20, and 0.5 gives 31 - 20 = 11. The cast drops the fraction.
        const int32_t s =
            static_cast<int32_t>((1.0f - EaseTable[ease]) * 62.0f + static_cast<float>(shift[t.Kind - 722]));
        const bool sideways = t.Kind <= 723;
        DrawMeshClippedLit(
            f, static_cast<int16_t>(t.X), static_cast<int16_t>(t.Y), static_cast<int16_t>(sideways ? s : 0),
            static_cast<int16_t>(sideways ? 0 : s), static_cast<int16_t>(t.X + f->Left - 256),
            static_cast<int16_t>(t.Y + f->Top - 256), static_cast<int16_t>(t.X + f->Right - 256),
            static_cast<int16_t>(t.Y + f->Bottom - 256), &t.F);
    } else if (t.Kind >= 740 && t.Kind <= 754) {
        DrawContainer(t);
    }
}

} // namespace

int32_t AnimatedFrameIndex(int32_t PlacedIndex, uint16_t Clock, int32_t Frames) {
    // A loop of 40 frames advances 39 frames over the clock's 200 steps, one of 41 frames 40.
    int32_t index = PlacedIndex + Clock * (Frames - 1) / 200;
    // Placed index 30 at clock 100 in a loop of 40 advances by 19 to 49 and wraps to 9. The wrap
    // leads to frame 0 of the set and not to the placed index, so the loop has to fill frames 0 to
    // Frames - 1. Frames must be above 0, or the subtraction never ends the loop.
    while (index >= Frames)
        index -= Frames;
    return std::max(index, 0);
}

int32_t ContainerFrameIndex(int32_t PlacedIndex, int16_t LidPhase) {
    // The 30 lid phases share six frames, five phases each: phase 14 gives 2 and phase 29 gives 5.
    // Without the clamp, phase 30 would step on to a seventh frame.
    return PlacedIndex + std::clamp<int32_t>(LidPhase, 0, 29) * 6 / 30;
}

void DrawTerrainRect(int32_t FromX, int32_t FromY, int32_t ToX, int32_t ToY, int32_t LeftColumn,
                     int32_t RightColumn, int16_t ViewPlayer) {
    SetErrSite(SiteDrawTerrainRect);
    const bool menu = InMenu != 0;
    const TGroundFrameRow *rows = menu ? MenuSceneGround : CurGroundFrameRows;
    const int32_t width = menu ? MenuSceneWidth : static_cast<int32_t>(MapWidth);
    const int32_t height =
        std::min<int32_t>(menu ? MenuSceneHeight : static_cast<int32_t>(MapHeight), MaxMapSize);
    if (rows == nullptr)
        return;
    FromX = std::max(FromX, 0);
    FromY = std::max(FromY, 0);
    ToX = std::min(ToX, width * CellSize - 1);
    ToY = std::min(ToY, height * CellSize - 1);
    const int32_t lastRow = std::min(ToY / CellSize, height - 1);
    // Rows are chosen by Y, so a frame has to be stored in the row its own Y falls in to be found.
    // Nothing is sorted here: within a row the drawing order is the order of Pairs.
    for (int32_t r = FromY / CellSize; r <= lastRow; ++r)
        for (const TGroundFramePair &pair : rows[r].Pairs) {
            // Comparing as signed 64-bit numbers keeps a negative LeftColumn below column 0
            // instead of letting it turn into a large unsigned value.
            if (pair.Frame == nullptr || static_cast<int64_t>(pair.CellX) < LeftColumn ||
                static_cast<int64_t>(pair.CellX) > RightColumn)
                continue;
            const int32_t fx = pair.Frame->X, fy = pair.Frame->Y;
            bool draw;
            if (FromY == ToY)
                draw = fy == FromY && fx >= FromX && fx <= ToX;
            else
                draw = fy >= FromY && fy <= ToY && (fy != FromY || fx >= FromX) && (fy != ToY || fx <= ToX);
            if (!draw)
                continue;
            if (menu)
                TerrainCalls.MenuFrame(*pair.Frame, ViewPlayer);
            else
                TerrainCalls.Frame(*pair.Frame, ViewPlayer);
        }
}

void DrawTerrain(const TPlacedFrame &Frame, int16_t ViewPlayer) {
    SetErrSite(SiteDrawTerrain);
    // In the rock world a frame stands Height units above its point.
    const int32_t lift = WorldNumber == 3 ? Frame.Height : 0;
    // The values follow the member order of TTerrainFrame; X and Y share a type, as do Kind and
    // Link, so a swapped pair would still compile.
    const TTerrainFrame t{Frame,      Frame.X - ViewX,    Frame.Y - ViewY - lift,
                          ViewPlayer, Frame.ObjectKind(), Frame.ObjectLink()};
    if (Frame.IsMapObject == 0) {
        DrawPlain(t);
        return;
    }
    switch (WorldNumber) {
    case 0:
        DrawWorld0Object(t);
        break;
    case 1:
        DrawWorld1Object(t);
        break;
    case 2:
        DrawWorld2Object(t);
        break;
    case 3:
        DrawWorld3Object(t);
        break;
    default:
        break;
    }
}

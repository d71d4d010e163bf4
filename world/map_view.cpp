#include "world/map_view.h"

#include <algorithm>

#include "core/debug_form.h"
#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/player_drawing.h"
#include "core/player_view.h"
#include "core/players.h"
#include "core/use_targets.h"
#include "creatures/beast_drawing.h"
#include "data/map_data.h"
#include "platform/gl.h"
#include "render/draw_pass.h"
#include "render/kept_picture.h"
#include "render/lights.h"
#include "render/map_sprites.h"
#include "render/mesh_sprites.h"
#include "render/opaque_draws.h"
#include "world/bombs.h"
#include "world/draw_list.h"
#include "world/fire_traps.h"
#include "world/footprints.h"
#include "world/item_bags.h"
#include "world/keys_containers.h"
#include "world/level_effects.h"
#include "world/magic_rings.h"
#include "world/magnets.h"
#include "world/pickups.h"
#include "world/ramps.h"
#include "world/rivers.h"
#include "world/secret_mode.h"
#include "world/teleports.h"
#include "world/terrain_drawing.h"
#include "world/thrown_stones.h"
#include "world/traps.h"
#include "world/water.h"
#include "world/world_tables.h"

namespace {

constexpr int32_t SiteGetViewRanges = 2820;
constexpr int32_t SiteDrawMapView = 2821;
constexpr float DegreesToRadians = 3.14159265358979323846f / 180.0f;

// A placed frame of a cell's lower frames (layers up to 5) and where it lands on the view.
struct TCellFrame {
    const TPlacedFrame &F;
    int32_t X, Y;
    bool Blend; // an earlier ground tile of the same cell lies under it
};

// Visits the lower frames of every cell of the sweep, rows outer, columns inner, each cell's frames in
// order. Within a cell the ground tiles after its first layer-2 tile blend by the floor's alphas.
template <typename F> void ForLowerFrames(const TViewRanges &r, F visit) {
    for (int32_t cy = r.FirstRow; cy <= r.LastRow; ++cy)
        for (int32_t cx = r.FirstColumn; cx <= r.LastColumn; ++cx) {
            const TMapCell *cell = MapCellAt(CurrentFloor, cx, cy);
            if (cell == nullptr)
                continue;
            const int32_t last = std::min<int32_t>(cell->LowerLast, cell->FrameCount() - 1);
            bool blend = false;
            for (int32_t i = 0; i <= last; ++i) {
                const TPlacedFrame &f = cell->Frames[static_cast<size_t>(i)];
                visit(*cell, TCellFrame{f, f.X - ViewX, f.Y - ViewY, blend});
                if (f.Layer == 2)
                    blend = true;
            }
        }
}

bool IsGround(const TPlacedFrame &f) {
    return f.Layer == 1 || f.Layer == 2;
}
bool IsLowerObject(const TPlacedFrame &f) {
    return f.Layer >= 3;
}

// A container frame of the ground pass whose container the view's player is shown.
bool MarkedContainer(const TPlacedFrame &f, int16_t viewPlayer, int16_t &owner) {
    const uint16_t link = f.ObjectLink();
    if (f.IsMapObject == 0 || link >= ContainersInMap())
        return false;
    if (!ContainerShownFor(link, viewPlayer) &&
        !(PlayerIndexInGame(viewPlayer) && PlayerRecords[viewPlayer].LookUpLevel > 0))
        return false;
    const TContainer &c = Containers[link];
    owner = c.SuckerOwnerCount > 0 ? static_cast<int16_t>(c.SuckerOwners[0]) : -1;
    return true;
}

// The pass of a ground tile: the first of its cell, or blended over it.
void GroundPass(const TCellFrame &c) {
    DrawPass = c.Blend ? TDrawPass::GroundBlended : TDrawPass::GroundOpaque;
}

void DrawGroundWorld0(const TViewRanges &r) {
    TOpaqueDraws opaque(FrameSavings);
    ForLowerFrames(r, [](const TMapCell &, const TCellFrame &c) {
        if (!IsGround(c.F))
            return;
        GroundPass(c);
        DrawGroundMeshLit(c.F.FrameRec, c.X, c.Y, &c.F, c.Blend);
    });
    opaque.Finish();
    DrawPass = TDrawPass::Sprites;
    ForLowerFrames(r, [](const TMapCell &, const TCellFrame &c) {
        if (IsLowerObject(c.F))
            DrawGroundMeshLit(c.F.FrameRec, c.X, c.Y, &c.F, false);
    });
}

void DrawGroundWorld1(const TViewRanges &r, int16_t viewPlayer) {
    LightGridCells(r.FirstColumn, r.FirstRow, r.LastColumn + 1, r.LastRow + 1);
    TOpaqueDraws opaque(FrameSavings);
    ForLowerFrames(r, [](const TMapCell &cell, const TCellFrame &c) {
        if (!IsGround(c.F))
            return;
        GroundPass(c);
        DrawGroundMesh(c.F.FrameRec, c.X, c.Y, c.Blend, cell.FlipDiagonal != 0);
    });
    opaque.Finish();
    DrawPass = TDrawPass::Sprites;
    ForLowerFrames(r, [viewPlayer](const TMapCell &, const TCellFrame &c) {
        if (!IsLowerObject(c.F))
            return;
        const uint16_t kind = c.F.ObjectKind();
        int16_t owner = -1;
        if (kind >= 347 && kind <= 361 && MarkedContainer(c.F, viewPlayer, owner))
            DrawContainerObjectMesh(static_cast<int16_t>(c.F.Set), static_cast<int16_t>(c.F.Frame), c.X, c.Y,
                                    &c.F, owner, viewPlayer);
        else
            DrawObjectMeshLit(static_cast<int16_t>(c.F.Set), static_cast<int16_t>(c.F.Frame), c.X, c.Y, &c.F);
    });
}

void DrawGroundWorld2(const TViewRanges &r, int16_t viewPlayer) {
    LightGridCellsShade(r.FirstColumn, r.FirstRow, r.LastColumn + 1, r.LastRow + 1);
    TOpaqueDraws opaque(FrameSavings);
    ForLowerFrames(r, [](const TMapCell &, const TCellFrame &c) {
        if (!IsGround(c.F))
            return;
        GroundPass(c);
        DrawGroundQuad(c.F.FrameRec, c.X, c.Y, c.Blend);
    });
    opaque.Finish();
    DrawPass = TDrawPass::Rivers;
    DrawRivers();
    DrawPass = TDrawPass::Sprites;
    ForLowerFrames(r, [viewPlayer](const TMapCell &, const TCellFrame &c) {
        if (!IsLowerObject(c.F))
            return;
        const uint16_t kind = c.F.ObjectKind();
        const bool mirror = c.F.Mirrored != 0;
        int16_t owner = -1;
        if ((kind == 610 || kind == 611) && MarkedContainer(c.F, viewPlayer, owner))
            DrawContainerScaled(c.F.FrameRec, c.X, c.Y - c.F.Lift, mirror, &c.F, c.F.Scale, owner,
                                viewPlayer);
        else
            DrawSpriteScaledRaised(c.F.FrameRec, c.X, c.Y, mirror, &c.F, c.F.Scale);
    });
}

// The rock world's frames stand Height units above their points.
void DrawScaledGroundFrame(const TCellFrame &c) {
    DrawMeshScaledLit(c.F.FrameRec, c.X, c.Y - c.F.Height, c.F.Mirrored != 0, &c.F, true, c.F.Scale, c.Blend);
}

// The rock world's clouds and its map effect, drawn first. With the savings they wait under the solid
// ground drawn before them: the ground writes the depth buffer, and the clouds and the effect then leave
// out, by the depth test, every pixel it covers (the clouds' alpha is never 0, so their alpha test is
// off, which lets the depth test come before their texturing and blending).
void DrawCloudsAndEffectWorld3() {
    DrawPass = TDrawPass::Fog;
    DrawFogLayerWorld3(FogLayerWorld3);
    DrawPass = TDrawPass::Other;
    DrawMapEffectWorld3();
}

void DrawCloudsAfterSolidGround() {
    const TDrawPass pass = DrawPass;
    const bool rgb = FogLayerWorld3.HasTexture != 0; // the clouds' own picture, without alpha
    gl.DepthFunc(GL_LESS);
    if (rgb)
        gl.Disable(GL_ALPHA_TEST);
    DrawPass = TDrawPass::Fog;
    DrawFogLayerWorld3(FogLayerWorld3);
    if (rgb)
        gl.Enable(GL_ALPHA_TEST);
    DrawPass = TDrawPass::Other;
    DrawMapEffectWorld3();
    gl.DepthFunc(GL_ALWAYS);
    DrawPass = pass;
}

void DrawGroundWorld3(const TViewRanges &r, int16_t viewPlayer) {
    TickFogLayerWorld3(FogLayerWorld3, 0.8f);
    // The depth buffer starts afresh for the solid ground: a single view that does not fade clears only
    // its colour, and a split view's clearing quad has already set its half's depth.
    const bool wait = FrameSavings && !(NetGame && SplitScreen);
    if (wait && PlayerIndexInGame(viewPlayer) && PlayerRecords[viewPlayer].ViewFade == 255)
        gl.Clear(GL_DEPTH_BUFFER_BIT);
    if (!wait)
        DrawCloudsAndEffectWorld3();
    TOpaqueDraws opaque(FrameSavings, wait ? DrawCloudsAfterSolidGround : nullptr);
    // Layer 1 row by row, each row followed by the dissolving heroes standing in it.
    for (int32_t cy = r.FirstRow; cy <= r.LastRow; ++cy) {
        TViewRanges row = r;
        row.FirstRow = row.LastRow = cy;
        DrawPass = TDrawPass::GroundOpaque;
        ForLowerFrames(row, [](const TMapCell &, const TCellFrame &c) {
            if (c.F.Layer == 1)
                DrawScaledGroundFrame(c);
        });
        DrawPass = TDrawPass::Movers;
        for (int32_t p = 0; p < PlayersInGame(); ++p) {
            const TPlayerRec &pl = PlayerRecords[p];
            if (pl.Dying != 0 && pl.IsOut != 0 && pl.Floor == CurrentFloor && pl.Y / CellSize == cy) {
                opaque.Finish();
                DrawPlayer(static_cast<uint16_t>(p), false);
            }
        }
    }
    DrawPass = TDrawPass::GroundBlended;
    ForLowerFrames(r, [](const TMapCell &, const TCellFrame &c) {
        if (c.F.Layer == 2)
            DrawScaledGroundFrame(c);
    });
    opaque.Finish();
    DrawPass = TDrawPass::Sprites;
    ForLowerFrames(r, [viewPlayer](const TMapCell &, const TCellFrame &c) {
        if (IsLowerObject(c.F))
            DrawTerrain(c.F, viewPlayer);
    });
}

void DrawMarks(int16_t viewPlayer) {
    DrawPass = TDrawPass::Movers;
    DrawKeys(viewPlayer);
    DrawTeleports(viewPlayer);
    DrawMagnets(viewPlayer);
    DrawFireTraps(viewPlayer);
    DrawFootprints();
    DrawSeenFootprints(viewPlayer, 60);
    DrawBombFuses();
    DrawItemBags(255);
    DrawBeastsOnGround();
    DrawPickups(255);
}

// Layer 0: plain overlays in white; object overlays sway, or swing with their trap.
void DrawOverlays(const TViewRanges &r) {
    ForLowerFrames(r, [](const TMapCell &, const TCellFrame &c) {
        if (c.F.Layer != 0)
            return;
        const uint16_t kind = c.F.ObjectKind(), link = c.F.ObjectLink();
        DrawPass = c.F.IsMapObject == 0 ? TDrawPass::Sprites : TDrawPass::SwaySprites;
        if (c.F.IsMapObject == 0) {
            DrawSpriteScaledWhite(c.F.FrameRec, c.X, c.Y, &c.F, c.F.Scale);
            return;
        }
        if ((kind == 552 || kind == 553) && link < TrapsInMap()) {
            const float e = EaseInCos(Traps[link].Progress);
            const float degrees = kind == 552 ? (1.0f - e) * 60.0f + 280.0f : e * 30.0f + 325.0f;
            DrawSpriteRotatedLit(static_cast<int16_t>(c.F.Set), static_cast<int16_t>(c.F.Frame), c.F.X, c.F.Y,
                                 c.F.Scale, &c.F, degrees * DegreesToRadians);
        } else if (link < SwaySpritesInMap()) {
            DrawSwayingSprite(c.F.FrameRec, c.X, c.Y, &c.F, c.F.Scale);
        } else {
            DrawSpriteScaledWhite(c.F.FrameRec, c.X, c.Y, &c.F, c.F.Scale);
        }
    });
}

// The walls and objects in raster order, each node of the draw list drawn after the terrain before it.
void Sweep(const TViewRanges &r, int16_t viewPlayer) {
    int32_t px = r.Left, py = r.Top;
    int32_t drawn = 0;
    for (const TDrawNode *n = DrawList; n != nullptr && drawn < DrawNodeCount; n = n->Next, ++drawn) {
        DrawPass = TDrawPass::Sprites;
        TerrainCalls.Rect(px, py, n->X, n->Y, r.FirstColumn, r.LastColumn, viewPlayer);
        DrawPass = TDrawPass::Movers;
        DrawListNode(*n);
        px = n->X;
        py = n->Y;
    }
    DrawPass = TDrawPass::Sprites;
    TerrainCalls.Rect(px, py, r.Right, r.Bottom, r.FirstColumn, r.LastColumn, viewPlayer);
    DrawPass = TDrawPass::Movers;
}

} // namespace

TViewRanges GetViewRanges(int16_t) {
    SetErrSite(SiteGetViewRanges);
    TViewRanges r;
    const int32_t margin = WorldNumber == 3 ? 256 : 192;
    r.Left = std::max(ViewX - margin, 0);
    r.Top = std::max(ViewY - margin, 0);
    r.Right = std::min(ViewX + ViewWidth + (WorldNumber == 3 ? 256 : 128),
                       static_cast<int32_t>(MapWidth) * CellSize - 1);
    // Ground raised by its heights can come from further below.
    r.Bottom = std::min(ViewY + ViewHeight + 256 + (MapHasHeights != 0 ? 256 : 0),
                        static_cast<int32_t>(MapHeight) * CellSize - 1);
    const auto column = [](int32_t x) { return std::clamp(x / CellSize, 0, std::max(MapMaxX, 0)); };
    const auto row = [](int32_t y) { return std::clamp(y / CellSize, 0, std::max(MapMaxY, 0)); };
    r.FirstColumn = column(r.Left);
    r.LastColumn = column(r.Right + 1);
    r.FirstRow = row(r.Top);
    r.LastRow = row(r.Bottom + 1);
    r.ViewFirstColumn = column(ViewX);
    r.ViewLastColumn = column(ViewX + ViewWidth);
    r.ViewFirstRow = row(ViewY);
    r.ViewLastRow = row(ViewY + ViewHeight);
    return r;
}

void DrawMapView(int16_t ViewPlayer) {
    SetErrSite(SiteDrawMapView);
    if (CurrentFloor < 0 || static_cast<uint32_t>(CurrentFloor) >= MapLayerCount ||
        MapCells[CurrentFloor] == nullptr)
        return;
    CurMapCells = MapCells[CurrentFloor];
    const TViewRanges r = GetViewRanges(ViewPlayer);

    switch (WorldNumber) {
    case 1:
        DrawGroundWorld1(r, ViewPlayer);
        break;
    case 2:
        DrawGroundWorld2(r, ViewPlayer);
        break;
    case 3:
        DrawGroundWorld3(r, ViewPlayer);
        break;
    default:
        DrawGroundWorld0(r);
        break;
    }
    DrawMarks(ViewPlayer);
    DrawOverlays(r);

    // Shadows and stones fall only where the depth buffer says the ground lies in front.
    DrawPass = TDrawPass::Movers;
    gl.DepthFunc(GL_GEQUAL);
    for (int32_t p = 0; p < PlayersInGame(); ++p)
        DrawPlayerShadow(static_cast<uint16_t>(p));
    DrawProjectiles();
    gl.DepthFunc(GL_ALWAYS);

    DrawWaterAreas();
    DrawPlayersSorted();
    if (WorldNumber == 2)
        DrawMapEffectWorld2();

    Sweep(r, ViewPlayer);

    DrawSeenFootprints(ViewPlayer, 60);
    DrawItemBags(170);
    DrawParticleBursts(-1);
    if (WorldNumber == 2) {
        TickFogLayerWorld2(FogLayerWorld2);
        DrawPass = TDrawPass::Fog;
        const TPlayerRec *viewer = GamePlayerAt(ViewPlayer);
        DrawFogLayerWorld2(FogLayerWorld2, static_cast<uint8_t>(viewer != nullptr ? viewer->ViewFade : 255));
    }
    DrawPass = TDrawPass::Other;
    if (Form2.CheckBox11)
        DrawRampOutlines();
}

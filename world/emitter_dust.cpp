/*
 * Shapes, fades and draws the dust puff of a burning jet. BuildDustMeshes fills three fixed meshes
 * from hand-set edge curves, and DrawEmitterDust needs them filled before its first call. For each
 * draw the kind picks a mesh, BurnTime gives both the texture scroll and, through DustAlpha, the
 * opacity of each vertex. The shape itself stays still; only the alpha and the scroll make the
 * puff seem to move.
 */
#include "world/emitter_dust.h"

#include <cmath>

#include "core/err_sites.h"
#include "core/player_view.h"
#include "data/graphics_sets.h"
#include "platform/gl.h"
#include "render/quad.h"

TDustMesh DustMeshDown;
TDustMesh DustMeshRight;
TDustMesh DustMeshLeft;

namespace {

constexpr int EffectsSet = 20;
constexpr int DustFrame = 67;

// The two outer edges of a puff, indexed by column: X0, Y0 for row 0 and X4, Y4 for row 4.
struct TEdgeRows {
    int16_t X0[5], Y0[5], X4[5], Y4[5];
};

void BuildMesh(TDustMesh &mesh, const TEdgeRows &edges) {
    for (int c = 0; c < 5; ++c) {
        mesh[0][c].X = edges.X0[c];
        mesh[0][c].Y = edges.Y0[c];
        mesh[4][c].X = edges.X4[c];
        mesh[4][c].Y = edges.Y4[c];
    }
    // Rows 1 to 3 lie at quarter steps between the edges, with the offset cut to a whole number.
    // Between X 190 and 228, row 1 gets 190 + 9 = 199.
    for (int r = 1; r <= 3; ++r) {
        const float t = static_cast<float>(r) / 4.0f;
        for (int c = 0; c < 5; ++c) {
            mesh[r][c].X = static_cast<int16_t>(
                static_cast<int32_t>(static_cast<float>(mesh[4][c].X - mesh[0][c].X) * t) + mesh[0][c].X);
            mesh[r][c].Y = static_cast<int16_t>(
                static_cast<int32_t>(static_cast<float>(mesh[4][c].Y - mesh[0][c].Y) * t) + mesh[0][c].Y);
        }
    }
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) {
            mesh[r][c].U = static_cast<float>(r) / 4.0f;
            mesh[r][c].V = static_cast<float>(c) / 4.0f;
        }
}

} // namespace

void BuildDustMeshes() {
    SetErrSite(2930);
    const TEdgeRows left = {{228, 210, 190, 174, 170},
                            {189, 192, 215, 247, 270},
                            {228, 228, 228, 228, 228},
                            {189, 210, 232, 250, 270}};
    // Mirrored about x = 256, the box centre: 228 becomes 284. The Y values stay, so row 0 is the
    // same edge in both.
    TEdgeRows right = left;
    for (int c = 0; c < 5; ++c) {
        right.X0[c] = static_cast<int16_t>(512 - left.X0[c]);
        right.X4[c] = static_cast<int16_t>(512 - left.X4[c]);
    }
    const TEdgeRows down = {{255, 240, 230, 235, 235},
                            {205, 237, 268, 293, 312},
                            {255, 270, 280, 275, 275},
                            {205, 237, 268, 293, 312}};
    BuildMesh(DustMeshLeft, left);
    BuildMesh(DustMeshRight, right);
    BuildMesh(DustMeshDown, down);
}

// Column 0 is the first to appear and the first to fade. At BurnTime 75, s is 2.5: columns 0 and 1
// have 128, column 2 has 64 and the rest 0. At BurnTime 25, s is 2.5 again and the same columns
// have 0, 0 and 64, with column 3 at 128.
uint8_t DustAlpha(int32_t Column, int32_t Row, int16_t BurnTime) {
    const float age = 100.0f - static_cast<float>(BurnTime);
    int32_t a = 0;
    if (age < 50.0f) { // the puff grows from the nozzle
        const float s = age / 50.0f * 5.0f;
        const int32_t whole = static_cast<int32_t>(s);
        if (static_cast<float>(Column) > s)
            a = 0;
        else if (Column == whole)
            a = static_cast<int32_t>((s - std::trunc(s)) * 128.0f);
        else
            a = 128;
    } else { // and dissolves from the nozzle outward
        const float s = (age - 50.0f) / 50.0f * 5.0f;
        const int32_t whole = static_cast<int32_t>(s);
        if (static_cast<float>(Column) > s)
            a = 128;
        else if (Column == whole)
            a = 128 - static_cast<int32_t>((s - std::trunc(s)) * 128.0f);
        else
            a = 0;
    }
    // Zero alpha on the rim and half on the rows beside it give the puff a soft outline in all
    // phases.
    if (Row == 0 || Row == 4 || Column == 4)
        a = 0;
    else if (Row == 1 || Row == 3)
        a /= 2;
    return static_cast<uint8_t>(a < 0 ? 0 : a > 255 ? 255 : a);
}

void DrawEmitterDust(int16_t X, int16_t Y, uint8_t Kind, int16_t BurnTime) {
    SetErrSite(2931);
    const TDustMesh *mesh = Kind == 60   ? &DustMeshDown
                            : Kind == 61 ? &DustMeshRight
                            : Kind == 62 ? &DustMeshLeft
                                         : nullptr;
    if (mesh == nullptr)
        return;
    const int16_t ox = static_cast<int16_t>(X - ViewX - 256), oy = static_cast<int16_t>(Y - ViewY - 256);
    // BurnTime counts down, so the picture drifts away from the nozzle, one full length in 50
    // steps.
    const float scroll = static_cast<float>(BurnTime) / 50.0f;
    const TFrameRec *frame = GetFrame(EffectsSet, DustFrame);
    if (frame == nullptr)
        return;
    // The wrap mode is stored with the bound texture, so the binding has to come first.
    BindSpriteTexture(frame->Texture);
    // The dust scrolls through its picture: the texture runs on past its edges.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // One strip per pair of neighbouring columns, zigzagging across the five rows.
    for (int c = 1; c <= 4; ++c) {
        gl.Begin(GL_TRIANGLE_STRIP);
        for (int r = 0; r <= 4; ++r)
            for (int k = c - 1; k <= c; ++k) {
                const TDustMeshPoint &p = (*mesh)[r][k];
                gl.Color4ub(255, 255, 255, DustAlpha(k, r, BurnTime));
                gl.TexCoord2f(p.U, p.V + scroll);
                gl.Vertex2f(static_cast<float>(p.X + ox), static_cast<float>(p.Y + oy));
            }
        gl.End();
    }
}

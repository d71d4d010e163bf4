/*
 * Reads the viewport and both matrices back from GL, combines them into the mapping from drawing
 * units to window pixels, and tests that mapping against a unit scale with whole offsets. It
 * changes no GL state.
 */
#include "render/pixel_space.h"

#include <cmath>

#include "platform/gl.h"

namespace {

// The state names of the matrices.
constexpr GLenum ModelviewMatrix = 0x0BA6, ProjectionMatrix = 0x0BA7;

// False when either value is NaN, so a broken matrix fails the test.
bool Near(double a, double b, double within) {
    return std::fabs(a - b) <= within;
}

} // namespace

bool SpaceIsPixelExact() {
    if (gl.GetIntegerv == nullptr || gl.GetFloatv == nullptr)
        return false;
    GLint view[4] = {0, 0, 0, 0};
    GLfloat p[16] = {}, m[16] = {};
    gl.GetIntegerv(GL_VIEWPORT, view);
    gl.GetFloatv(ProjectionMatrix, p);
    gl.GetFloatv(ModelviewMatrix, m);
    // Rows 0, 1 and 3 of projection times modelview, for the columns of x, y and the translation.
    double r[3][3];
    const int rows[3] = {0, 1, 3}, cols[3] = {0, 1, 3};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0;
            // GL stores matrices by column, so row r of column c is at c * 4 + r.
            for (int k = 0; k < 4; ++k)
                s += static_cast<double>(p[k * 4 + rows[i]]) * m[cols[j] * 4 + k];
            r[i][j] = s;
        }
    // Half the viewport turns clip units into pixels: a 640 wide view with x scale 2/640 gives sx
    // = 320 * 2/640 = 1.
    const double hw = view[2] / 2.0, hh = view[3] / 2.0;
    const double sx = r[0][0] * hw, sy = r[1][1] * hh;
    const double ox = view[0] + (r[0][2] + 1) * hw, oy = view[1] + (r[1][2] + 1) * hh;
    constexpr double Tight = 1e-4, Whole = 1e-3;
    if (!(std::fabs(ox) < 1e6 && std::fabs(oy) < 1e6))
        return false;
    return Near(std::fabs(sx), 1, Tight) && Near(std::fabs(sy), 1, Tight) && Near(r[0][1] * hw, 0, Tight) &&
           Near(r[1][0] * hh, 0, Tight) && Near(r[2][0], 0, 1e-7) && Near(r[2][1], 0, 1e-7) &&
           Near(r[2][2], 1, 1e-6) && Near(ox, std::round(ox), Whole) && Near(oy, std::round(oy), Whole);
}

// A GL table that records the drawing calls of the sprite and text routines, for tests without a context.
#pragma once

#include <vector>

#include "platform/gl.h"

// Stands in for immediate-mode GL: texture coordinates and colour are held as current state, and a
// vertex call copies them into the fan that the latest Begin opened. A test installs the table,
// runs drawing code, then reads the result from the shared record.
struct TRecordedVertex {
    float X, Y, U, V;
    GLubyte R, G, B, A;
    // True when the vertex came through Vertex2i, whose whole coordinates are stored as floats and
    // would otherwise look the same as Vertex2f's.
    bool Integer;
};
struct TRecordedFan {
    GLenum Mode;
    std::vector<TRecordedVertex> Vertices;
};

struct TGlRecord {
    std::vector<TRecordedFan> Fans;
    // Names in call order, repeats included, so redundant binds can be counted.
    std::vector<GLuint> Binds;
    float U = 0, V = 0;
    GLubyte R = 0, G = 0, B = 0, A = 0;
};

inline TGlRecord Recorded;

inline void InstallGlRecorder() {
    Recorded = TGlRecord{};
    // Must come before the assignments below, which it would otherwise overwrite; End stays a
    // no-op, so a fan simply lasts until the next Begin.
    FillGlTableWithNoOps(gl);
    gl.Begin = [](GLenum mode) { Recorded.Fans.push_back({mode, {}}); };
    gl.TexCoord2f = [](GLfloat u, GLfloat v) {
        Recorded.U = u;
        Recorded.V = v;
    };
    gl.Color4ub = [](GLubyte r, GLubyte g, GLubyte b, GLubyte a) {
        Recorded.R = r, Recorded.G = g, Recorded.B = b, Recorded.A = a;
    };
    gl.Vertex2i = [](GLint x, GLint y) {
        // Needs an earlier Begin, since back() on an empty list is undefined.
        Recorded.Fans.back().Vertices.push_back({static_cast<float>(x), static_cast<float>(y), Recorded.U,
                                                 Recorded.V, Recorded.R, Recorded.G, Recorded.B, Recorded.A,
                                                 true});
    };
    gl.Vertex2f = [](GLfloat x, GLfloat y) {
        Recorded.Fans.back().Vertices.push_back(
            {x, y, Recorded.U, Recorded.V, Recorded.R, Recorded.G, Recorded.B, Recorded.A, false});
    };
    gl.BindTexture = [](GLenum, GLuint name) { Recorded.Binds.push_back(name); };
}

// A GL table that records a whole frame: the state calls in order as short texts, and every primitive with
// the texture bound and the texturing state at the time, its vertices with their depth, colour and texture
// coordinates. For tests of the frame drawing and the status panel without reading pixels.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/gl.h"
#include "render/gl_context.h"

struct TFrameVertex {
    float X, Y, Z, U, V;
    GLubyte R, G, B, A;
};
struct TFramePrimitive {
    GLenum Mode;
    GLuint Texture;
    bool Textured;
    std::vector<TFrameVertex> Vertices;
};

struct TFrameRecord {
    std::vector<std::string> Calls;
    std::vector<TFramePrimitive> Primitives;
    GLuint Texture = 0;
    bool Textured = true; // the frame drawing turns texturing on before anything is drawn
    float U = 0, V = 0;
    GLubyte R = 255, G = 255, B = 255, A = 255;

    // The index of the first call with this text at or after `from`, or -1.
    int Find(const std::string &text, int from = 0) const {
        for (int i = from; i < static_cast<int>(Calls.size()); ++i)
            if (Calls[i] == text)
                return i;
        return -1;
    }
    int Count(const std::string &text) const {
        int n = 0;
        for (const std::string &c : Calls)
            n += c == text;
        return n;
    }
    // The primitives drawn with this texture.
    std::vector<const TFramePrimitive *> WithTexture(GLuint texture) const {
        std::vector<const TFramePrimitive *> out;
        for (const TFramePrimitive &p : Primitives)
            if (p.Textured && p.Texture == texture)
                out.push_back(&p);
        return out;
    }
};

inline TFrameRecord Frame;

inline const char *CapName(GLenum cap) {
    switch (cap) {
    case GL_DEPTH_TEST:
        return "DEPTH_TEST";
    case GL_ALPHA_TEST:
        return "ALPHA_TEST";
    case GL_TEXTURE_2D:
        return "TEXTURE_2D";
    case GL_BLEND:
        return "BLEND";
    case GL_DITHER:
        return "DITHER";
    default:
        return "OTHER";
    }
}

inline const char *FuncName(GLenum func) {
    switch (func) {
    case GL_ALWAYS:
        return "ALWAYS";
    case GL_LESS:
        return "LESS";
    case GL_GEQUAL:
        return "GEQUAL";
    case GL_GREATER:
        return "GREATER";
    default:
        return "OTHER";
    }
}

inline std::string Numbers(std::initializer_list<double> values) {
    std::string s;
    for (double v : values) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%s%g", s.empty() ? "" : " ", v);
        s += buf;
    }
    return s;
}

inline void AddVertex(float x, float y, float z) {
    if (Frame.Primitives.empty())
        return;
    Frame.Primitives.back().Vertices.push_back(
        {x, y, z, Frame.U, Frame.V, Frame.R, Frame.G, Frame.B, Frame.A});
}

// Replaces the table's entries with recording ones (the rest do nothing); the next sprite binds afresh.
inline void InstallFrameRecorder() {
    Frame = TFrameRecord{};
    BoundTexture = -1;
    FillGlTableWithNoOps(gl);
    gl.Begin = [](GLenum mode) {
        Frame.Primitives.push_back({mode, Frame.Texture, Frame.Textured, {}});
        Frame.Calls.push_back(mode == GL_QUADS ? "Begin QUADS" : "Begin FAN");
    };
    gl.TexCoord2f = [](GLfloat u, GLfloat v) { Frame.U = u, Frame.V = v; };
    gl.Color4ub = [](GLubyte r, GLubyte g, GLubyte b, GLubyte a) {
        Frame.R = r, Frame.G = g, Frame.B = b, Frame.A = a;
    };
    gl.Color3ub = [](GLubyte r, GLubyte g, GLubyte b) {
        Frame.R = r, Frame.G = g, Frame.B = b, Frame.A = 255;
    };
    gl.Vertex2i = [](GLint x, GLint y) { AddVertex(static_cast<float>(x), static_cast<float>(y), 0); };
    gl.Vertex2f = [](GLfloat x, GLfloat y) { AddVertex(x, y, 0); };
    gl.Vertex3f = [](GLfloat x, GLfloat y, GLfloat z) { AddVertex(x, y, z); };
    gl.BindTexture = [](GLenum, GLuint name) { Frame.Texture = name; };
    gl.Enable = [](GLenum cap) {
        if (cap == GL_TEXTURE_2D)
            Frame.Textured = true;
        Frame.Calls.push_back(std::string("Enable ") + CapName(cap));
    };
    gl.Disable = [](GLenum cap) {
        if (cap == GL_TEXTURE_2D)
            Frame.Textured = false;
        Frame.Calls.push_back(std::string("Disable ") + CapName(cap));
    };
    gl.DepthFunc = [](GLenum f) { Frame.Calls.push_back(std::string("DepthFunc ") + FuncName(f)); };
    gl.AlphaFunc = [](GLenum f, GLclampf ref) {
        Frame.Calls.push_back(std::string("AlphaFunc ") + FuncName(f) + " " + Numbers({ref}));
    };
    gl.Viewport = [](GLint x, GLint y, GLsizei w, GLsizei h) {
        Frame.Calls.push_back("Viewport " + Numbers({double(x), double(y), double(w), double(h)}));
    };
    gl.Ortho = [](GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) {
        Frame.Calls.push_back("Ortho " + Numbers({l, r, b, t, n, f}));
    };
    gl.Clear = [](GLbitfield mask) {
        std::string s = "Clear";
        if (mask & GL_COLOR_BUFFER_BIT)
            s += " COLOR";
        if (mask & GL_DEPTH_BUFFER_BIT)
            s += " DEPTH";
        Frame.Calls.push_back(s);
    };
    gl.Finish = [] { Frame.Calls.push_back("Finish"); };
}

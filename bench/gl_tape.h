// A tape of GL calls: while recording, every drawing call made through the `gl` table is kept with its
// arguments (and the pixels of texture uploads) and passed on to the real entry point; the tape then
// replays the same calls on the real table with none of the game's work around them.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/gl.h"
#include "render/draw_pass.h"

struct TGlTape {
    std::vector<std::function<void()>> Calls;
    GlTable Real;
    // Calls passed on but not kept (queries, and calls whose pointers a tape cannot keep).
    int64_t NotKept = 0;
    // While the tape plays: the pass that was being drawn when the last Begin or Clear was recorded.
    TDrawPass Pass = TDrawPass::Other;
    // A pass whose primitives and clears the tape leaves out when it plays (Count: none), to time what
    // each pass costs; Skipping while it is inside such a primitive.
    TDrawPass Leave = TDrawPass::Count;
    bool Skipping = false;

    void Replay() const {
        for (const auto &call : Calls)
            call();
    }
};

inline TGlTape Tape;

template <typename F, F GlTable::*Member> struct TTapeEntry;

template <typename R, typename... A, R (*GlTable::*Member)(A...)> struct TTapeEntry<R (*)(A...), Member> {
    static R Call(A... args) {
        if constexpr (std::is_void_v<R> && !(std::is_pointer_v<A> || ...))
            Tape.Calls.push_back([args...] {
                if (!Tape.Skipping)
                    (Tape.Real.*Member)(args...);
            });
        else
            ++Tape.NotKept;
        return (Tape.Real.*Member)(args...);
    }
};

// Bytes of a texture upload of unsigned bytes (the only kind the game makes).
inline size_t UploadBytes(GLsizei w, GLsizei h, GLenum format, GLenum type) {
    if (type != GL_UNSIGNED_BYTE || w <= 0 || h <= 0)
        return 0;
    const size_t channels = format == GL_RGBA || format == GL_BGRA ? 4
                            : format == GL_RGB || format == GL_BGR ? 3
                            : format == GL_LUMINANCE_ALPHA         ? 2
                                                                   : 1;
    // Rows start on 4-byte boundaries (the default unpack alignment).
    const size_t row = (static_cast<size_t>(w) * channels + 3) / 4 * 4;
    return row * static_cast<size_t>(h);
}

// Starts recording: the real table is kept and `gl` now records into the tape.
inline void StartGlTape() {
    Tape.Calls.clear();
    Tape.NotKept = 0;
    Tape.Real = gl;
#define DUSKVORTH_TAPE(name) gl.name = &TTapeEntry<decltype(GlTable::name), &GlTable::name>::Call
    DUSKVORTH_TAPE(Vertex2f);
    DUSKVORTH_TAPE(Vertex2i);
    DUSKVORTH_TAPE(Vertex3f);
    DUSKVORTH_TAPE(TexCoord2f);
    DUSKVORTH_TAPE(Color4ub);
    DUSKVORTH_TAPE(Color3ub);
    DUSKVORTH_TAPE(Color4f);
    DUSKVORTH_TAPE(Color3f);
    DUSKVORTH_TAPE(Enable);
    DUSKVORTH_TAPE(Disable);
    DUSKVORTH_TAPE(IsEnabled);
    DUSKVORTH_TAPE(BlendFunc);
    DUSKVORTH_TAPE(AlphaFunc);
    DUSKVORTH_TAPE(TexEnvi);
    DUSKVORTH_TAPE(TexEnvf);
    DUSKVORTH_TAPE(TexParameteri);
    DUSKVORTH_TAPE(TexParameterf);
    DUSKVORTH_TAPE(GenTextures);
    DUSKVORTH_TAPE(DeleteTextures);
    DUSKVORTH_TAPE(BindTexture);
    DUSKVORTH_TAPE(IsTexture);
    DUSKVORTH_TAPE(CopyTexImage2D);
    DUSKVORTH_TAPE(CopyTexSubImage2D);
    DUSKVORTH_TAPE(GetTexImage);
    DUSKVORTH_TAPE(ReadPixels);
    DUSKVORTH_TAPE(DrawPixels);
    DUSKVORTH_TAPE(RasterPos2i);
    DUSKVORTH_TAPE(PixelStorei);
    DUSKVORTH_TAPE(PixelZoom);
    DUSKVORTH_TAPE(ReadBuffer);
    DUSKVORTH_TAPE(DrawBuffer);
    DUSKVORTH_TAPE(Viewport);
    DUSKVORTH_TAPE(Scissor);
    DUSKVORTH_TAPE(MatrixMode);
    DUSKVORTH_TAPE(LoadIdentity);
    DUSKVORTH_TAPE(Ortho);
    DUSKVORTH_TAPE(Frustum);
    DUSKVORTH_TAPE(MultMatrixf);
    DUSKVORTH_TAPE(Translatef);
    DUSKVORTH_TAPE(Scalef);
    DUSKVORTH_TAPE(Rotatef);
    DUSKVORTH_TAPE(PushMatrix);
    DUSKVORTH_TAPE(PopMatrix);
    DUSKVORTH_TAPE(ClearColor);
    DUSKVORTH_TAPE(ClearDepth);
    DUSKVORTH_TAPE(DepthFunc);
    DUSKVORTH_TAPE(DepthMask);
    DUSKVORTH_TAPE(DepthRange);
    DUSKVORTH_TAPE(ColorMask);
    DUSKVORTH_TAPE(ShadeModel);
    DUSKVORTH_TAPE(Hint);
    DUSKVORTH_TAPE(LineWidth);
    DUSKVORTH_TAPE(PointSize);
    DUSKVORTH_TAPE(PolygonMode);
    DUSKVORTH_TAPE(CullFace);
    DUSKVORTH_TAPE(StencilFunc);
    DUSKVORTH_TAPE(StencilOp);
    DUSKVORTH_TAPE(ClearStencil);
    DUSKVORTH_TAPE(GetString);
    DUSKVORTH_TAPE(GetIntegerv);
    DUSKVORTH_TAPE(GetFloatv);
    DUSKVORTH_TAPE(GetError);
    DUSKVORTH_TAPE(Finish);
    DUSKVORTH_TAPE(Flush);
#undef DUSKVORTH_TAPE
    // A primitive and a clear keep the pass they belong to.
    gl.Begin = [](GLenum mode) {
        const TDrawPass pass = DrawPass;
        Tape.Calls.push_back([=] {
            Tape.Pass = pass;
            Tape.Skipping = pass == Tape.Leave;
            if (!Tape.Skipping)
                Tape.Real.Begin(mode);
        });
        Tape.Real.Begin(mode);
    };
    gl.End = [] {
        Tape.Calls.push_back([] {
            if (!Tape.Skipping)
                Tape.Real.End();
            Tape.Skipping = false;
        });
        Tape.Real.End();
    };
    gl.Clear = [](GLbitfield mask) {
        Tape.Calls.push_back([=] {
            Tape.Pass = TDrawPass::Clear;
            if (Tape.Leave != TDrawPass::Clear)
                Tape.Real.Clear(mask);
        });
        Tape.Real.Clear(mask);
    };
    // Texture uploads keep a copy of their pixels (the hero sprites are drawn through work textures).
    gl.TexImage2D = [](GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border,
                       GLenum format, GLenum type, const void *pixels) {
        const size_t n = pixels != nullptr ? UploadBytes(w, h, format, type) : 0;
        auto copy = std::make_shared<std::vector<uint8_t>>(n);
        if (n > 0)
            std::memcpy(copy->data(), pixels, n);
        Tape.Calls.push_back([=] {
            Tape.Real.TexImage2D(target, level, internal, w, h, border, format, type,
                                 n > 0 ? copy->data() : nullptr);
        });
        Tape.Real.TexImage2D(target, level, internal, w, h, border, format, type, pixels);
    };
    gl.TexSubImage2D = [](GLenum target, GLint level, GLint x, GLint y, GLsizei w, GLsizei h, GLenum format,
                          GLenum type, const void *pixels) {
        const size_t n = UploadBytes(w, h, format, type);
        if (n == 0 || pixels == nullptr) {
            ++Tape.NotKept;
        } else {
            auto copy = std::make_shared<std::vector<uint8_t>>(static_cast<const uint8_t *>(pixels),
                                                               static_cast<const uint8_t *>(pixels) + n);
            Tape.Calls.push_back(
                [=] { Tape.Real.TexSubImage2D(target, level, x, y, w, h, format, type, copy->data()); });
        }
        Tape.Real.TexSubImage2D(target, level, x, y, w, h, format, type, pixels);
    };
}

inline void StopGlTape() {
    gl = Tape.Real;
}

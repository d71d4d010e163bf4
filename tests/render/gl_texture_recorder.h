// A GL table that records texture uploads, deletions and texture state, for atlas tests without a context.
#pragma once

#include <cstring>
#include <vector>

#include "platform/gl.h"

struct TRecordedUpload {
    GLuint Texture;
    GLint Components;
    GLsizei Width, Height;
    GLenum Format;
    std::vector<uint8_t> Pixels;
    // Reads pixel (x, y) of the upload as its format lays it out.
    const uint8_t *At(int x, int y) const {
        const int bpp = Format == GL_ALPHA ? 1 : (Format == GL_RGB ? 3 : 4);
        return Pixels.data() + (static_cast<size_t>(y) * Width + x) * bpp;
    }
};

struct TTextureRecord {
    GLuint NextName = 1;
    GLuint Bound = 0;
    std::vector<TRecordedUpload> Uploads;
    std::vector<GLuint> Deleted;
    int DeleteCalls = 0;
    std::vector<std::pair<GLenum, GLint>> Parameters; // of the last texture given any
};

inline TTextureRecord TexRecord;

inline void InstallTextureRecorder() {
    TexRecord = TTextureRecord{};
    FillGlTableWithNoOps(gl);
    gl.GenTextures = [](GLsizei n, GLuint *names) {
        for (GLsizei i = 0; i < n; ++i)
            names[i] = TexRecord.NextName++;
    };
    gl.BindTexture = [](GLenum, GLuint name) { TexRecord.Bound = name; };
    gl.TexImage2D = [](GLenum, GLint, GLint components, GLsizei w, GLsizei h, GLint, GLenum format, GLenum,
                       const void *pixels) {
        const int bpp = format == GL_ALPHA ? 1 : (format == GL_RGB ? 3 : 4);
        std::vector<uint8_t> copy(static_cast<size_t>(w) * h * bpp);
        std::memcpy(copy.data(), pixels, copy.size());
        TexRecord.Uploads.push_back({TexRecord.Bound, components, w, h, format, std::move(copy)});
        TexRecord.Parameters.clear();
    };
    gl.TexParameteri = [](GLenum, GLenum name, GLint value) {
        TexRecord.Parameters.push_back({name, value});
    };
    gl.DeleteTextures = [](GLsizei n, const GLuint *names) {
        ++TexRecord.DeleteCalls;
        TexRecord.Deleted.insert(TexRecord.Deleted.end(), names, names + n);
    };
}

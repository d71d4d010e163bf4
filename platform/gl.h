// OpenGL 1.1 entry points, resolved at run time into one dispatch table. Game code draws only through
// `gl`; tests may fill the table with recording functions instead of a real context.
#pragma once

#include <cstddef>
#include <cstdint>

using GLenum = unsigned int;
using GLboolean = unsigned char;
using GLbitfield = unsigned int;
using GLbyte = signed char;
using GLshort = short;
using GLint = int;
using GLsizei = int;
using GLubyte = unsigned char;
using GLushort = unsigned short;
using GLuint = unsigned int;
using GLfloat = float;
using GLclampf = float;
using GLdouble = double;
using GLclampd = double;

// The constants the game uses.
constexpr GLenum GL_POINTS = 0x0000;
constexpr GLenum GL_LINES = 0x0001;
constexpr GLenum GL_LINE_LOOP = 0x0002;
constexpr GLenum GL_LINE_STRIP = 0x0003;
constexpr GLenum GL_TRIANGLES = 0x0004;
constexpr GLenum GL_TRIANGLE_STRIP = 0x0005;
constexpr GLenum GL_TRIANGLE_FAN = 0x0006;
// Each group of four vertices makes a separate quad, so eight vertices give two; an incomplete
// group at the end is not drawn.
constexpr GLenum GL_QUADS = 0x0007;
// The low three bits of these eight tests combine: 1 is less, 2 equal, 4 greater. GL_LEQUAL is
// 0x0200 + 1 + 2 = 0x0203, and GL_ALWAYS has all three.
constexpr GLenum GL_NEVER = 0x0200;
constexpr GLenum GL_LESS = 0x0201;
constexpr GLenum GL_EQUAL = 0x0202;
constexpr GLenum GL_LEQUAL = 0x0203;
constexpr GLenum GL_GREATER = 0x0204;
constexpr GLenum GL_NOTEQUAL = 0x0205;
constexpr GLenum GL_GEQUAL = 0x0206;
constexpr GLenum GL_ALWAYS = 0x0207;
// Zero and one also serve as GL_POINTS and GL_LINES, so a number has meaning only together with
// the parameter it is passed to.
constexpr GLenum GL_ZERO = 0;
constexpr GLenum GL_ONE = 1;
constexpr GLenum GL_SRC_COLOR = 0x0300;
constexpr GLenum GL_ONE_MINUS_SRC_COLOR = 0x0301;
constexpr GLenum GL_SRC_ALPHA = 0x0302;
constexpr GLenum GL_ONE_MINUS_SRC_ALPHA = 0x0303;
constexpr GLenum GL_DST_ALPHA = 0x0304;
constexpr GLenum GL_ONE_MINUS_DST_ALPHA = 0x0305;
constexpr GLenum GL_DST_COLOR = 0x0306;
constexpr GLenum GL_ONE_MINUS_DST_COLOR = 0x0307;
constexpr GLenum GL_FRONT = 0x0404;
constexpr GLenum GL_BACK = 0x0405;
constexpr GLenum GL_FRONT_AND_BACK = 0x0408;
constexpr GLenum GL_NO_ERROR = 0;
constexpr GLenum GL_LINE_SMOOTH = 0x0B20;
constexpr GLenum GL_POLYGON_SMOOTH = 0x0B41;
constexpr GLenum GL_CULL_FACE = 0x0B44;
constexpr GLenum GL_LIGHTING = 0x0B50;
constexpr GLenum GL_COLOR_MATERIAL = 0x0B57;
constexpr GLenum GL_NORMALIZE = 0x0BA1;
constexpr GLenum GL_DEPTH_TEST = 0x0B71;
constexpr GLenum GL_STENCIL_TEST = 0x0B90;
constexpr GLenum GL_ALPHA_TEST = 0x0BC0;
constexpr GLenum GL_DITHER = 0x0BD0;
constexpr GLenum GL_BLEND = 0x0BE2;
constexpr GLenum GL_SCISSOR_TEST = 0x0C11;
constexpr GLenum GL_PERSPECTIVE_CORRECTION_HINT = 0x0C50;
// Counted in pixels, not bytes; 0 means rows as wide as the image. A larger value allows uploading
// a rectangle cut from a wider picture.
constexpr GLenum GL_UNPACK_ROW_LENGTH = 0x0CF2;
// Rows start at multiples of this many bytes, 4 by default. A tightly packed RGB image 3 pixels
// wide has 9-byte rows, but OpenGL would step 12, so such data needs 1.
constexpr GLenum GL_UNPACK_ALIGNMENT = 0x0CF5;
// The PACK pair governs data coming back through ReadPixels and GetTexImage; the UNPACK pair has
// no effect there.
constexpr GLenum GL_PACK_ROW_LENGTH = 0x0D02;
constexpr GLenum GL_PACK_ALIGNMENT = 0x0D05;
constexpr GLenum GL_MAX_TEXTURE_SIZE = 0x0D33;
// A GetIntegerv query with this name writes four integers (x, y, width, height), so the caller's
// array must have room for them.
constexpr GLenum GL_VIEWPORT = 0x0BA2;
constexpr GLenum GL_RED_BITS = 0x0D52;
constexpr GLenum GL_DEPTH_BITS = 0x0D56;
constexpr GLenum GL_TEXTURE_2D = 0x0DE1;
constexpr GLenum GL_DONT_CARE = 0x1100;
constexpr GLenum GL_FASTEST = 0x1101;
constexpr GLenum GL_NICEST = 0x1102;
constexpr GLenum GL_BYTE = 0x1400;
constexpr GLenum GL_UNSIGNED_BYTE = 0x1401;
constexpr GLenum GL_SHORT = 0x1402;
constexpr GLenum GL_UNSIGNED_SHORT = 0x1403;
constexpr GLenum GL_INT = 0x1404;
constexpr GLenum GL_UNSIGNED_INT = 0x1405;
constexpr GLenum GL_FLOAT = 0x1406;
constexpr GLenum GL_MODELVIEW = 0x1700;
constexpr GLenum GL_PROJECTION = 0x1701;
constexpr GLenum GL_TEXTURE = 0x1702;
constexpr GLenum GL_ALPHA = 0x1906;
constexpr GLenum GL_RGB = 0x1907;
constexpr GLenum GL_RGBA = 0x1908;
constexpr GLenum GL_LUMINANCE = 0x1909;
constexpr GLenum GL_LUMINANCE_ALPHA = 0x190A;
// GL_BGR, GL_BGRA, GL_CLAMP_TO_EDGE and the packed 16-bit types came after OpenGL 1.1; a strictly
// 1.1 implementation answers them with an error, though all the functions load.
constexpr GLenum GL_BGR = 0x80E0;
constexpr GLenum GL_BGRA = 0x80E1;
constexpr GLenum GL_FLAT = 0x1D00;
constexpr GLenum GL_SMOOTH = 0x1D01;
constexpr GLenum GL_VENDOR = 0x1F00;
constexpr GLenum GL_RENDERER = 0x1F01;
constexpr GLenum GL_VERSION = 0x1F02;
constexpr GLenum GL_EXTENSIONS = 0x1F03;
constexpr GLenum GL_MODULATE = 0x2100;
constexpr GLenum GL_DECAL = 0x2101;
constexpr GLenum GL_REPLACE = 0x1E01;
constexpr GLenum GL_KEEP = 0x1E00;
constexpr GLenum GL_TEXTURE_ENV_MODE = 0x2200;
constexpr GLenum GL_TEXTURE_ENV = 0x2300;
constexpr GLenum GL_NEAREST = 0x2600;
constexpr GLenum GL_LINEAR = 0x2601;
constexpr GLenum GL_TEXTURE_MAG_FILTER = 0x2800;
// The default for this setting expects mipmaps. A texture given only level 0 must be set to
// GL_NEAREST or GL_LINEAR, or it is drawn as if texturing were off.
constexpr GLenum GL_TEXTURE_MIN_FILTER = 0x2801;
constexpr GLenum GL_TEXTURE_WRAP_S = 0x2802;
constexpr GLenum GL_TEXTURE_WRAP_T = 0x2803;
constexpr GLenum GL_CLAMP = 0x2900;
constexpr GLenum GL_REPEAT = 0x2901;
constexpr GLenum GL_CLAMP_TO_EDGE = 0x812F;
constexpr GLenum GL_RGB5 = 0x8050;
constexpr GLenum GL_RGB8 = 0x8051;
constexpr GLenum GL_RGBA4 = 0x8056;
constexpr GLenum GL_RGB5_A1 = 0x8057;
constexpr GLenum GL_RGBA8 = 0x8058;
// One 16-bit number holds a whole pixel, red in the highest bits: pure red is 0xF800 here, and
// opaque red is 0xF00F in the 4_4_4_4 form.
constexpr GLenum GL_UNSIGNED_SHORT_5_6_5 = 0x8363;
constexpr GLenum GL_UNSIGNED_SHORT_4_4_4_4 = 0x8033;
constexpr GLenum GL_UNSIGNED_SHORT_5_5_5_1 = 0x8034;
// The clear masks are separate bits meant to be ORed: colour and depth together make 0x4100.
constexpr GLbitfield GL_DEPTH_BUFFER_BIT = 0x00000100;
constexpr GLbitfield GL_STENCIL_BUFFER_BIT = 0x00000400;
constexpr GLbitfield GL_COLOR_BUFFER_BIT = 0x00004000;
constexpr GLboolean GL_TRUE = 1;
constexpr GLboolean GL_FALSE = 0;

// A new entry needs a line in both LoadGlTable and FillGlTableWithNoOps. If the loader's line is
// left out, the slot stays null while LoadGlTable can still return true.
struct GlTable {
    // Between Begin and End only per-vertex calls such as colour, texture coordinate and vertex
    // are legal; changing textures or blending there raises an error.
    void (*Begin)(GLenum mode) = nullptr;
    void (*End)() = nullptr;
    // A vertex takes the colour and texture coordinate current at this moment, so those must be
    // set before it, not after.
    void (*Vertex2f)(GLfloat x, GLfloat y) = nullptr;
    void (*Vertex2i)(GLint x, GLint y) = nullptr;
    void (*Vertex3f)(GLfloat x, GLfloat y, GLfloat z) = nullptr;
    void (*TexCoord2f)(GLfloat s, GLfloat t) = nullptr;
    void (*Color4ub)(GLubyte r, GLubyte g, GLubyte b, GLubyte a) = nullptr;
    // Sets alpha to fully opaque as well, so a translucent alpha from an earlier Color4ub does not
    // survive it.
    void (*Color3ub)(GLubyte r, GLubyte g, GLubyte b) = nullptr;
    void (*Color4f)(GLfloat r, GLfloat g, GLfloat b, GLfloat a) = nullptr;
    void (*Color3f)(GLfloat r, GLfloat g, GLfloat b) = nullptr;
    void (*Enable)(GLenum cap) = nullptr;
    void (*Disable)(GLenum cap) = nullptr;
    GLboolean (*IsEnabled)(GLenum cap) = nullptr;
    void (*BlendFunc)(GLenum sfactor, GLenum dfactor) = nullptr;
    void (*AlphaFunc)(GLenum func, GLclampf ref) = nullptr;
    void (*TexEnvi)(GLenum target, GLenum pname, GLint param) = nullptr;
    void (*TexEnvf)(GLenum target, GLenum pname, GLfloat param) = nullptr;
    void (*TexParameteri)(GLenum target, GLenum pname, GLint param) = nullptr;
    void (*TexParameterf)(GLenum target, GLenum pname, GLfloat param) = nullptr;
    void (*GenTextures)(GLsizei n, GLuint *textures) = nullptr;
    void (*DeleteTextures)(GLsizei n, const GLuint *textures) = nullptr;
    void (*BindTexture)(GLenum target, GLuint texture) = nullptr;
    GLboolean (*IsTexture)(GLuint texture) = nullptr;
    // Null `pixels` reserves storage with undefined contents, to be filled later by TexSubImage2D
    // or a copy. Both of those need this call first and must stay within its size.
    void (*TexImage2D)(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height,
                       GLint border, GLenum format, GLenum type, const void *pixels) = nullptr;
    void (*TexSubImage2D)(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width,
                          GLsizei height, GLenum format, GLenum type, const void *pixels) = nullptr;
    void (*CopyTexImage2D)(GLenum target, GLint level, GLenum internalformat, GLint x, GLint y, GLsizei width,
                           GLsizei height, GLint border) = nullptr;
    void (*CopyTexSubImage2D)(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y,
                              GLsizei width, GLsizei height) = nullptr;
    void (*GetTexImage)(GLenum target, GLint level, GLenum format, GLenum type, void *pixels) = nullptr;
    // No buffer size is passed, so the caller must provide enough: 2 by 2 pixels of GL_RGBA bytes
    // take 16. Row 0 is the bottom one.
    void (*ReadPixels)(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                       void *pixels) = nullptr;
    void (*DrawPixels)(GLsizei width, GLsizei height, GLenum format, GLenum type,
                       const void *pixels) = nullptr;
    // The position goes through the current matrices. If it falls outside the view, a following
    // DrawPixels draws nothing at all.
    void (*RasterPos2i)(GLint x, GLint y) = nullptr;
    void (*PixelStorei)(GLenum pname, GLint param) = nullptr;
    void (*PixelZoom)(GLfloat xfactor, GLfloat yfactor) = nullptr;
    void (*ReadBuffer)(GLenum mode) = nullptr;
    void (*DrawBuffer)(GLenum mode) = nullptr;
    void (*Viewport)(GLint x, GLint y, GLsizei width, GLsizei height) = nullptr;
    void (*Scissor)(GLint x, GLint y, GLsizei width, GLsizei height) = nullptr;
    void (*MatrixMode)(GLenum mode) = nullptr;
    void (*LoadIdentity)() = nullptr;
    // Multiplies the current matrix instead of replacing it, so LoadIdentity normally comes first.
    // Passing bottom 480 and top 0 puts y = 0 at the top edge.
    void (*Ortho)(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear,
                  GLdouble zFar) = nullptr;
    void (*Frustum)(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear,
                    GLdouble zFar) = nullptr;
    // The sixteen numbers are in column order: a translation sits in m[12], m[13] and m[14].
    void (*MultMatrixf)(const GLfloat *m) = nullptr;
    void (*Translatef)(GLfloat x, GLfloat y, GLfloat z) = nullptr;
    void (*Scalef)(GLfloat x, GLfloat y, GLfloat z) = nullptr;
    void (*Rotatef)(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) = nullptr;
    void (*PushMatrix)() = nullptr;
    void (*PopMatrix)() = nullptr;
    // Clearing obeys the scissor rectangle and the write masks: after DepthMask(GL_FALSE) the
    // depth buffer keeps its old contents.
    void (*Clear)(GLbitfield mask) = nullptr;
    void (*ClearColor)(GLclampf r, GLclampf g, GLclampf b, GLclampf a) = nullptr;
    void (*ClearDepth)(GLclampd depth) = nullptr;
    void (*DepthFunc)(GLenum func) = nullptr;
    void (*DepthMask)(GLboolean flag) = nullptr;
    void (*DepthRange)(GLclampd zNear, GLclampd zFar) = nullptr;
    void (*ColorMask)(GLboolean r, GLboolean g, GLboolean b, GLboolean a) = nullptr;
    void (*ShadeModel)(GLenum mode) = nullptr;
    void (*Hint)(GLenum target, GLenum mode) = nullptr;
    void (*LineWidth)(GLfloat width) = nullptr;
    void (*PointSize)(GLfloat size) = nullptr;
    void (*PolygonMode)(GLenum face, GLenum mode) = nullptr;
    void (*CullFace)(GLenum mode) = nullptr;
    void (*StencilFunc)(GLenum func, GLint ref, GLuint mask) = nullptr;
    void (*StencilOp)(GLenum fail, GLenum zfail, GLenum zpass) = nullptr;
    void (*ClearStencil)(GLint s) = nullptr;
    const GLubyte *(*GetString)(GLenum name) = nullptr;
    void (*GetIntegerv)(GLenum pname, GLint *params) = nullptr;
    void (*GetFloatv)(GLenum pname, GLfloat *params) = nullptr;
    // Reading an error also resets it, so a check placed in one routine can pick up an error
    // raised by a much earlier call.
    GLenum (*GetError)() = nullptr;
    void (*Finish)() = nullptr;
    void (*Flush)() = nullptr;
};

// The table every drawing routine calls through.
extern GlTable gl;

// Fills `gl` from the current context's library; false when an entry point is missing.
bool LoadGlTable();
// Fills every entry of `table` with a harmless function that does nothing (returns 0),
// so a test can then override only the entries it records.
void FillGlTableWithNoOps(GlTable &table);

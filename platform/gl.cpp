/*
 * Fills a table of OpenGL function pointers, either from the library SDL has loaded or with stubs
 * that need no context. The loading path asks SDL for one name per slot, writes each result
 * straight into the global `gl`, and gathers failures in one shared flag that becomes the return
 * value. The stub path touches only the table passed to it and leaves the flag alone. Loading
 * needs a current OpenGL context, so the window and its context come first and drawing through
 * `gl` comes last.
 */
#include "platform/gl.h"

#include <SDL.h>

// Every pointer in it starts null, so a draw call made before one of the two fill functions has
// run jumps through a null pointer.
GlTable gl;

namespace {
// Load only ever raises this flag. LoadGlTable lowers it at its start, so the flag describes the
// latest load alone.
bool Missing = false;

// The pointer type is deduced from the slot, which lets one function serve every signature. The
// cast hides any mismatch, so a name paired with the wrong slot compiles and goes wrong only when
// called.
template <typename F> void Load(F &slot, const char *name) {
    slot = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
    // A failed look-up does not stop the load: the slot stays null, even if it held a pointer
    // before, and the remaining names are still tried.
    if (slot == nullptr)
        Missing = true;
}
} // namespace

bool LoadGlTable() {
    // Without this reset, one failed load would make each later load report failure too, even with
    // all names found.
    Missing = false;
    // This is a reference and not a scratch copy, so after a failed load `gl` holds a mixture of
    // working and null entries.
    GlTable &table = gl;
    // The string is the exported name with its "gl" prefix, while the slot drops the prefix. Both
    // halves of a line must name the same function.
    Load(table.Begin, "glBegin");
    Load(table.End, "glEnd");
    Load(table.Vertex2f, "glVertex2f");
    Load(table.Vertex2i, "glVertex2i");
    Load(table.Vertex3f, "glVertex3f");
    Load(table.TexCoord2f, "glTexCoord2f");
    Load(table.Color4ub, "glColor4ub");
    Load(table.Color3ub, "glColor3ub");
    Load(table.Color4f, "glColor4f");
    Load(table.Color3f, "glColor3f");
    Load(table.Enable, "glEnable");
    Load(table.Disable, "glDisable");
    Load(table.IsEnabled, "glIsEnabled");
    Load(table.BlendFunc, "glBlendFunc");
    Load(table.AlphaFunc, "glAlphaFunc");
    Load(table.TexEnvi, "glTexEnvi");
    Load(table.TexEnvf, "glTexEnvf");
    Load(table.TexParameteri, "glTexParameteri");
    Load(table.TexParameterf, "glTexParameterf");
    Load(table.GenTextures, "glGenTextures");
    Load(table.DeleteTextures, "glDeleteTextures");
    Load(table.BindTexture, "glBindTexture");
    Load(table.IsTexture, "glIsTexture");
    Load(table.TexImage2D, "glTexImage2D");
    Load(table.TexSubImage2D, "glTexSubImage2D");
    Load(table.CopyTexImage2D, "glCopyTexImage2D");
    Load(table.CopyTexSubImage2D, "glCopyTexSubImage2D");
    Load(table.GetTexImage, "glGetTexImage");
    Load(table.ReadPixels, "glReadPixels");
    Load(table.DrawPixels, "glDrawPixels");
    Load(table.RasterPos2i, "glRasterPos2i");
    Load(table.PixelStorei, "glPixelStorei");
    Load(table.PixelZoom, "glPixelZoom");
    Load(table.ReadBuffer, "glReadBuffer");
    Load(table.DrawBuffer, "glDrawBuffer");
    Load(table.Viewport, "glViewport");
    Load(table.Scissor, "glScissor");
    Load(table.MatrixMode, "glMatrixMode");
    Load(table.LoadIdentity, "glLoadIdentity");
    Load(table.Ortho, "glOrtho");
    Load(table.Frustum, "glFrustum");
    Load(table.MultMatrixf, "glMultMatrixf");
    Load(table.Translatef, "glTranslatef");
    Load(table.Scalef, "glScalef");
    Load(table.Rotatef, "glRotatef");
    Load(table.PushMatrix, "glPushMatrix");
    Load(table.PopMatrix, "glPopMatrix");
    Load(table.Clear, "glClear");
    Load(table.ClearColor, "glClearColor");
    Load(table.ClearDepth, "glClearDepth");
    Load(table.DepthFunc, "glDepthFunc");
    Load(table.DepthMask, "glDepthMask");
    Load(table.DepthRange, "glDepthRange");
    Load(table.ColorMask, "glColorMask");
    Load(table.ShadeModel, "glShadeModel");
    Load(table.Hint, "glHint");
    Load(table.LineWidth, "glLineWidth");
    Load(table.PointSize, "glPointSize");
    Load(table.PolygonMode, "glPolygonMode");
    Load(table.CullFace, "glCullFace");
    Load(table.StencilFunc, "glStencilFunc");
    Load(table.StencilOp, "glStencilOp");
    Load(table.ClearStencil, "glClearStencil");
    Load(table.GetString, "glGetString");
    Load(table.GetIntegerv, "glGetIntegerv");
    Load(table.GetFloatv, "glGetFloatv");
    Load(table.GetError, "glGetError");
    Load(table.Finish, "glFinish");
    Load(table.Flush, "glFlush");
    // A single absent name makes the whole result false. The entries that were found stay usable,
    // but the caller is not told which ones are null.
    return !Missing;
}

// Lambdas without captures convert to plain function pointers, so each parameter list and return
// type must match its slot exactly. All slots are overwritten, so replacements set before this
// call are lost; install them afterwards.
void FillGlTableWithNoOps(GlTable &table) {
    table.Begin = [](GLenum) -> void {};
    table.End = []() -> void {};
    table.Vertex2f = [](GLfloat, GLfloat) -> void {};
    table.Vertex2i = [](GLint, GLint) -> void {};
    table.Vertex3f = [](GLfloat, GLfloat, GLfloat) -> void {};
    table.TexCoord2f = [](GLfloat, GLfloat) -> void {};
    table.Color4ub = [](GLubyte, GLubyte, GLubyte, GLubyte) -> void {};
    table.Color3ub = [](GLubyte, GLubyte, GLubyte) -> void {};
    table.Color4f = [](GLfloat, GLfloat, GLfloat, GLfloat) -> void {};
    table.Color3f = [](GLfloat, GLfloat, GLfloat) -> void {};
    table.Enable = [](GLenum) -> void {};
    table.Disable = [](GLenum) -> void {};
    // The empty braces give a zero of the return type, here GL_FALSE, so every capability reads as
    // disabled whatever Enable was told.
    table.IsEnabled = [](GLenum) -> GLboolean { return {}; };
    table.BlendFunc = [](GLenum, GLenum) -> void {};
    table.AlphaFunc = [](GLenum, GLclampf) -> void {};
    table.TexEnvi = [](GLenum, GLenum, GLint) -> void {};
    table.TexEnvf = [](GLenum, GLenum, GLfloat) -> void {};
    table.TexParameteri = [](GLenum, GLenum, GLint) -> void {};
    table.TexParameterf = [](GLenum, GLenum, GLfloat) -> void {};
    // No texture names are written. The caller's array keeps its earlier contents, so code run on
    // the stubs should initialise it first.
    table.GenTextures = [](GLsizei, GLuint *) -> void {};
    table.DeleteTextures = [](GLsizei, const GLuint *) -> void {};
    table.BindTexture = [](GLenum, GLuint) -> void {};
    table.IsTexture = [](GLuint) -> GLboolean { return {}; };
    table.TexImage2D = [](GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum,
                          const void *) -> void {};
    table.TexSubImage2D = [](GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum,
                             const void *) -> void {};
    table.CopyTexImage2D = [](GLenum, GLint, GLenum, GLint, GLint, GLsizei, GLsizei, GLint) -> void {};
    table.CopyTexSubImage2D = [](GLenum, GLint, GLint, GLint, GLint, GLint, GLsizei, GLsizei) -> void {};
    table.GetTexImage = [](GLenum, GLint, GLenum, GLenum, void *) -> void {};
    // The destination buffer is left as it was, as with GetTexImage above; a test that wants
    // pixels has to supply its own function.
    table.ReadPixels = [](GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void *) -> void {};
    table.DrawPixels = [](GLsizei, GLsizei, GLenum, GLenum, const void *) -> void {};
    table.RasterPos2i = [](GLint, GLint) -> void {};
    table.PixelStorei = [](GLenum, GLint) -> void {};
    table.PixelZoom = [](GLfloat, GLfloat) -> void {};
    table.ReadBuffer = [](GLenum) -> void {};
    table.DrawBuffer = [](GLenum) -> void {};
    table.Viewport = [](GLint, GLint, GLsizei, GLsizei) -> void {};
    table.Scissor = [](GLint, GLint, GLsizei, GLsizei) -> void {};
    table.MatrixMode = [](GLenum) -> void {};
    table.LoadIdentity = []() -> void {};
    table.Ortho = [](GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble) -> void {};
    table.Frustum = [](GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble) -> void {};
    table.MultMatrixf = [](const GLfloat *) -> void {};
    table.Translatef = [](GLfloat, GLfloat, GLfloat) -> void {};
    table.Scalef = [](GLfloat, GLfloat, GLfloat) -> void {};
    table.Rotatef = [](GLfloat, GLfloat, GLfloat, GLfloat) -> void {};
    table.PushMatrix = []() -> void {};
    table.PopMatrix = []() -> void {};
    table.Clear = [](GLbitfield) -> void {};
    table.ClearColor = [](GLclampf, GLclampf, GLclampf, GLclampf) -> void {};
    table.ClearDepth = [](GLclampd) -> void {};
    table.DepthFunc = [](GLenum) -> void {};
    table.DepthMask = [](GLboolean) -> void {};
    table.DepthRange = [](GLclampd, GLclampd) -> void {};
    table.ColorMask = [](GLboolean, GLboolean, GLboolean, GLboolean) -> void {};
    table.ShadeModel = [](GLenum) -> void {};
    table.Hint = [](GLenum, GLenum) -> void {};
    table.LineWidth = [](GLfloat) -> void {};
    table.PointSize = [](GLfloat) -> void {};
    table.PolygonMode = [](GLenum, GLenum) -> void {};
    table.CullFace = [](GLenum) -> void {};
    table.StencilFunc = [](GLenum, GLint, GLuint) -> void {};
    table.StencilOp = [](GLenum, GLenum, GLenum) -> void {};
    table.ClearStencil = [](GLint) -> void {};
    // The zero here is a null pointer, so code that turns the vendor or extension string into text
    // must check it first.
    table.GetString = [](GLenum) -> const GLubyte * { return {}; };
    // Nothing is stored through the pointer: a size limit asked for here keeps whatever value the
    // caller's variable already had.
    table.GetIntegerv = [](GLenum, GLint *) -> void {};
    table.GetFloatv = [](GLenum, GLfloat *) -> void {};
    // Zero equals GL_NO_ERROR, so a loop that drains errors until none is left ends on its first
    // pass.
    table.GetError = []() -> GLenum { return {}; };
    table.Finish = []() -> void {};
    table.Flush = []() -> void {};
}

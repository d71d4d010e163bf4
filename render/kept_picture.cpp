/*
 * Keeps a copy of the window in a texture and draws it back as one quad. A caller asks Holds
 * first: if true, Draw replaces the drawing; if not, it draws the part and calls Keep before
 * anything else goes on top. KeptPictureGeneration ties the texture's name to the context's
 * present set of textures.
 */
#include "render/kept_picture.h"

#include "core/window_layout.h"
#include "data/texture_list.h"
#include "platform/gl.h"
#include "platform/window.h"
#include "render/gl_context.h"
#include "render/quad.h"

// Starts above the 0 of a new TKeptPicture, so the two cannot match before Keep.
uint32_t KeptPictureGeneration = 1;

namespace {

// Gives 2048 for 1366, 1 for anything up to 1, and stops at 16384.
int32_t PowerOfTwoAtLeast(int32_t n) {
    int32_t p = 1;
    while (p < n && p < (1 << 14))
        p <<= 1;
    return p;
}

} // namespace

bool TKeptPicture::Holds(uint64_t Signature) const {
    return held_ && texture_ != 0 && generation_ == KeptPictureGeneration && width_ == ScreenWidth &&
           height_ == ScreenHeight && signature_ == Signature;
}

void TKeptPicture::Keep(uint64_t Signature) {
    const int32_t w = ScreenWidth, h = ScreenHeight;
    // Cleared first, so that an early return leaves nothing that Holds accepts.
    held_ = false;
    if (w <= 0 || h <= 0)
        return;
    const int32_t pw = PowerOfTwoAtLeast(w), ph = PowerOfTwoAtLeast(h);
    // Only a name of this generation is freed; an older one went with its textures.
    if (texture_ != 0 && generation_ == KeptPictureGeneration && (pw != pageWidth_ || ph != pageHeight_))
        Forget();
    if (texture_ == 0 || generation_ != KeptPictureGeneration) {
        GLuint name = 0;
        gl.GenTextures(1, &name);
        if (name == 0)
            return;
        texture_ = name;
        generation_ = KeptPictureGeneration;
        pageWidth_ = pw;
        pageHeight_ = ph;
        // Listed with the atlas pages, so that it goes with them when the context's textures go.
        TextureList.AddTexture(name);
        BindTextureOnce(name);
        // Three components, no alpha; the null pointer reserves the page without filling it.
        gl.TexImage2D(GL_TEXTURE_2D, 0, 3, pw, ph, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    BindTextureOnce(texture_);
    gl.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, w, h);
    width_ = w;
    height_ = h;
    signature_ = Signature;
    held_ = true;
}

void TKeptPicture::Draw(float Width, float Height) const {
    if (texture_ == 0 || pageWidth_ <= 0 || pageHeight_ <= 0)
        return;
    // The texture's rows run from the bottom of the window; each pixel's centre falls on its own texel.
    const float u = static_cast<float>(width_) / static_cast<float>(pageWidth_);
    // A 1080-row window on a 2048-row page gives v = 0.527; the rest of the page is never shown.
    const float v = static_cast<float>(height_) / static_cast<float>(pageHeight_);
    BindTextureOnce(texture_);
    gl.Disable(GL_BLEND);
    gl.Disable(GL_ALPHA_TEST);
    // The texture's colour alone is written, unaffected by the current colour.
    gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    gl.Begin(GL_TRIANGLE_FAN);
    gl.Color4ub(255, 255, 255, 255);
    gl.TexCoord2f(0, v);
    gl.Vertex2f(0, 0);
    gl.TexCoord2f(u, v);
    gl.Vertex2f(Width, 0);
    gl.TexCoord2f(u, 0);
    gl.Vertex2f(Width, Height);
    gl.TexCoord2f(0, 0);
    gl.Vertex2f(0, Height);
    gl.End();
    gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    gl.Enable(GL_ALPHA_TEST);
    gl.Enable(GL_BLEND);
    TriangleCount += 2;
}

void TKeptPicture::Forget() {
    // An older name may by now belong to another texture.
    if (texture_ != 0 && generation_ == KeptPictureGeneration && GlContextExists())
        TextureList.DeleteTexture(texture_);
    texture_ = 0;
    held_ = false;
}

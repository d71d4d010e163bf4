#include "render/enlarged_picture.h"

#include "data/graphics_sets.h"
#include "data/texture_list.h"
#include "platform/gl.h"
#include "platform/window.h"
#include "render/gl_context.h"
#include "render/kept_picture.h"

std::vector<uint8_t> EnlargeTwice(const std::vector<uint8_t> &Rgba, int32_t Width, int32_t Height) {
    if (Width <= 0 || Height <= 0 || Rgba.size() < static_cast<size_t>(Width) * Height * 4)
        return {};
    const int32_t w = Width * 2, h = Height * 2;
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
    // New texel i has its centre at (i + 0.5) / 2 old texels: a quarter of a texel before or after an old
    // texel's centre, so the weights are 3/4 and 1/4, the nearer old texel weighing more.
    const auto taps = [](int32_t i, int32_t n, int32_t &near, int32_t &far) {
        near = i / 2;
        far = (i % 2 == 0 ? near - 1 + n : near + 1) % n;
    };
    for (int32_t y = 0; y < h; ++y) {
        int32_t y0 = 0, y1 = 0;
        taps(y, Height, y0, y1);
        for (int32_t x = 0; x < w; ++x) {
            int32_t x0 = 0, x1 = 0;
            taps(x, Width, x0, x1);
            const auto texel = [&](int32_t tx, int32_t ty, int c) {
                return static_cast<int32_t>(Rgba[(static_cast<size_t>(ty) * Width + tx) * 4 + c]);
            };
            for (int c = 0; c < 4; ++c) {
                const int32_t sum =
                    9 * texel(x0, y0, c) + 3 * texel(x1, y0, c) + 3 * texel(x0, y1, c) + texel(x1, y1, c);
                out[(static_cast<size_t>(y) * w + x) * 4 + c] = static_cast<uint8_t>((sum + 8) / 16);
            }
        }
    }
    return out;
}

uint32_t TEnlargedPicture::TextureOf(const TFrameRec &Frame) {
    if (texture_ != 0 && generation_ == KeptPictureGeneration && source_ == Frame.Texture &&
        width_ == Frame.PageWidth && height_ == Frame.PageHeight)
        return texture_;
    Forget();
    const int32_t w = Frame.PageWidth, h = Frame.PageHeight;
    // Pages are at most 4096 texels a side; a copy past that is not made.
    if (Frame.Texture == 0 || w <= 0 || h <= 0 || w > 2048 || h > 2048 || gl.GetTexImage == nullptr)
        return Frame.Texture;
    std::vector<uint8_t> page(static_cast<size_t>(w) * h * 4);
    gl.BindTexture(GL_TEXTURE_2D, Frame.Texture);
    BoundTexture = static_cast<int32_t>(Frame.Texture);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.GetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, page.data());
    const std::vector<uint8_t> enlarged = EnlargeTwice(page, w, h);
    GLuint name = 0;
    gl.GenTextures(1, &name);
    if (name == 0 || enlarged.empty())
        return Frame.Texture;
    texture_ = name;
    source_ = Frame.Texture;
    generation_ = KeptPictureGeneration;
    width_ = w;
    height_ = h;
    // Listed with the atlas pages, so that it goes with them when the context's textures go.
    TextureList.AddTexture(name);
    gl.BindTexture(GL_TEXTURE_2D, name);
    BoundTexture = static_cast<int32_t>(name);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // A page without alpha reads back with alpha 255 everywhere, and its copy keeps it.
    gl.TexImage2D(GL_TEXTURE_2D, 0, 4, 2 * w, 2 * h, 0, GL_RGBA, GL_UNSIGNED_BYTE, enlarged.data());
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return texture_;
}

void TEnlargedPicture::Forget() {
    if (texture_ != 0 && generation_ == KeptPictureGeneration && GlContextExists())
        TextureList.DeleteTexture(texture_);
    texture_ = 0;
    source_ = 0;
}

/*
 * Places graphics frames on OpenGL texture pages: a layout lists pages and the rectangle of each
 * frame, the frames are drawn into a page's pixel buffer, the buffer is uploaded, and each placed
 * frame gets its texture name and coordinates. LoadTextures runs that whole path, while
 * ReadTextureAtlas refreshes only the coordinates. CacheMenuTextures runs it with
 * MenuTexturesCaching raised, so that pixels and frame bindings stay in the shared menu lists,
 * from which LoadMenuTextures can upload again without drawing. The graphics sets must be loaded
 * before a layout, because entries find their frames by name, and the menu cache must be filled
 * before LoadMenuTextures has pages to upload.
 */
#include "data/texture_atlas.h"
#include "data/atlas_opacity.h"

#include "core/ascii_case.h"
#include "core/err_sites.h"
#include "core/game_error.h"
#include "core/game_state.h"
#include "data/frame_raster.h"
#include "data/graphics_names.h"
#include "data/graphics_sets.h"
#include "data/paks.h"
#include "data/texture_list.h"
#include "platform/files.h"
#include "platform/gl.h"

#include <algorithm>
#include <cstdio>

// While this is nonzero, LoadAtlasPage moves the pixels of each page it uploads into
// MenuTexturePages and records its frames in MenuTextureFrames.
uint8_t MenuTexturesCaching = 0;
std::vector<TMenuTexturePage> MenuTexturePages;
int16_t MenuTexturePageCount = 0;
// Each binding refers to its page by index into MenuTexturePages, so the two lists must be filled
// and cleared together.
std::vector<TMenuTextureFrame> MenuTextureFrames;
int16_t MenuTextureFrameCount = 0;

namespace {

// These values go to SetErrSite at the start of the functions they are named after;
// LoadTexturesFromImage shares the one of LoadTextures.
constexpr int32_t SiteLoadTextures = 2730;
constexpr int32_t SiteReadTextureAtlas = 2731;
constexpr int32_t SiteLoadMenuTextures = 2732;
constexpr int32_t SiteCacheMenuTextures = 2733;
constexpr int32_t SiteReadAtlasLayout = 2734;
constexpr int32_t SiteLoadAtlasPage = 2735;

// The names are compared with an upper-cased file name, so an entry with a lower-case letter would
// never match.
const char *const ColourKeepingSets[] = {
    "001FIRE_CHRLIC.FC3", "001FIRE2.FC3",          "001FIREF.FC3",          "001FIREL.FC3",
    "001FIRER.FC3",       "002 FIRE_CANDLE01.FC3", "002 FIRE_CANDLE02.FC3", "002 FIRE_STOJAN.FC3",
    "002_FIREEMITER.FC3", "002 FIREF.FC3",         "002 FIREL.FC3",         "002 FIRER.FC3"};

// Stems without extension: IsFogFrame adds the one that fits the current source, paks or loose
// files.
const char *const FogFrameStems[] = {"02_forest_fog", "18_forest_fog2", "18_forest_fog3", "18_menu_fog"};
const char *const RockFogStem = "05_rock_fog";

// The layout image: from the paks (a missing entry reads nothing) or the loose file (a missing file
// raises, as every missing loose data file does).
bool ReadLayoutBytes(const std::string &Name, uint8_t FromPaks, std::vector<uint8_t> &bytes) {
    const std::string fileName = Name + atlasfmt::Extension;
    // Both the global switch and the caller's flag must be set for the paks; otherwise the loose
    // file is read.
    if (UsePaks && FromPaks)
        return ReadPakEntry(fileName, bytes);
    if (!ReadWholeFile(NativePath(DataPath + fileName), bytes))
        throw GameError("Cannot open file \"" + DataPath + fileName + "\"");
    return true;
}

// A layout refused whole is said on the terminal too: the frames it would have placed stay invisible.
void ReportRefusedLayout(const std::string &Name, const std::string &why) {
    const std::string text = "Atlas layout " + Name + atlasfmt::Extension + " refused: " + why;
    std::fprintf(stderr, "%s\n", text.c_str());
    ReportError(text);
}

// Page sizes come from the file: every page within MaxPageSide, all of them within MaxLayoutBytes.
bool LayoutSizeOk(const std::string &Name, const TAtlasLayout &layout) {
    uint64_t bytes = 0;
    for (const TAtlasPageLayout &page : layout.Pages) {
        // The sides are checked before they are multiplied, and one bad page refuses the whole
        // layout, so no page buffer is made for any of it.
        if (page.Width > atlasfmt::MaxPageSide || page.Height > atlasfmt::MaxPageSide) {
            ReportRefusedLayout(Name, "a page of " + std::to_string(page.Width) + " x " +
                                          std::to_string(page.Height) + " pixels");
            return false;
        }
        bytes += uint64_t{page.Width} * page.Height * 4;
    }
    if (bytes > atlasfmt::MaxLayoutBytes) {
        // Shifting by 20 turns bytes into whole megabytes, rounded down: one page of 2048 x 2048
        // takes 16777216 bytes and is told as 16 MB.
        ReportRefusedLayout(Name, "pages of " + std::to_string(bytes >> 20) + " MB in all");
        return false;
    }
    return true;
}

// A damaged layout is reported but not refused: the result depends on the sizes alone, and the
// pages read whole before the damage are still used. If the third page is cut short, the first two
// load.
bool LoadLayoutImage(const std::string &Name, const std::vector<uint8_t> &bytes, TAtlasLayout &layout) {
    BinReader r(bytes);
    if (!ReadAtlasLayout(r, layout))
        ReportError("Atlas layout damaged: " + Name + atlasfmt::Extension);
    return LayoutSizeOk(Name, layout);
}

// Returns false for a missing pak entry or refused page sizes; a missing loose file leaves as a
// GameError instead.
bool LoadLayout(const std::string &Name, uint8_t FromPaks, TAtlasLayout &layout) {
    std::vector<uint8_t> bytes;
    if (!ReadLayoutBytes(Name, FromPaks, bytes))
        return false;
    return LoadLayoutImage(Name, bytes, layout);
}

// An empty page holds nothing to upload.
bool PageSizeOk(const std::string &Name, const TAtlasPageLayout &page) {
    // The sides are unsigned, so this catches zero, which would also be a divisor in
    // BindFrameGeometry. Callers skip just this page and go on with the next.
    if (page.Width >= 1 && page.Height >= 1)
        return true;
    ReportError("Atlas page size refused: " + Name + " " + std::to_string(page.Width) + " x " +
                std::to_string(page.Height));
    return false;
}

// Moves the rectangle in by one pixel on every side; a coordinate at the end of its range stays there
// (such an entry lies on no page anyway).
void MoveIn(TAtlasEntry &e) {
    // The sum is taken in 64 bits because adding 1 to INT32_MAX in 32 bits would overflow before
    // the clamp could act.
    auto step = [](int32_t &v, int32_t d) {
        v = static_cast<int32_t>(std::clamp<int64_t>(int64_t{v} + d, INT32_MIN, INT32_MAX));
    };
    step(e.X0, 1);
    step(e.Y0, 1);
    step(e.X1, -1);
    step(e.Y1, -1);
}

// An entry must lie on its page; one that does not is neither drawn nor bound.
bool EntryOnPage(const std::string &Name, const TAtlasEntry &e, const TAtlasPageLayout &page) {
    const int64_t w = page.Width, h = page.Height;
    // X1 and Y1 name the last column and row, so on a page 512 wide an X1 of 511 passes and 512
    // does not.
    if (e.X0 >= 0 && e.Y0 >= 0 && e.X0 < w && e.Y0 < h && e.X1 < w && e.Y1 < h)
        return true;
    ReportError("Atlas entry outside its page: " + Name + " " + e.FrameName);
    return false;
}

// Page size, frame size, texture coordinates of the frame and of its mesh.
void BindFrameGeometry(TFrameRec &f, const TAtlasEntry &e, const TAtlasPageLayout &page) {
    // Scale is a percentage: 100 keeps the frame's size and 50 halves it. Products are taken in 64
    // bits and divided by 100 last, to keep precision.
    const int64_t scale = static_cast<int32_t>(page.Scale);
    const float w = static_cast<float>(page.Width), h = static_cast<float>(page.Height);
    f.PageWidth = static_cast<uint16_t>(page.Width);
    f.PageHeight = static_cast<uint16_t>(page.Height);
    // The box comes from a graphics file: its sums are taken in 64 bits.
    f.Width = static_cast<int16_t>(int64_t{f.Right} - f.Left + 1);
    // Both edges of the box belong to the frame, hence the added 1: a Top of 10 and a Bottom of 41
    // give a height of 32.
    f.Height = static_cast<int16_t>(int64_t{f.Bottom} - f.Top + 1);
    f.U0 = static_cast<float>(e.X0) / w;
    f.V0 = static_cast<float>(e.Y0) / h;
    f.AtlasU = f.U0;
    f.AtlasV = f.V0;
    // The far edge comes from the frame's own size, not from the entry's X1. With X0 at 11, a
    // width of 32 and a scale of 50 it lies at 11 + 16 = 27 texels, divided by the page width.
    f.U1 = static_cast<float>(e.X0 + static_cast<int64_t>(f.Width) * scale / 100) / w;
    f.V1 = static_cast<float>(e.Y0 + static_cast<int64_t>(f.Height) * scale / 100) / h;
    // The offset makes a mesh point at Screen X = Left - 256 land on X0. With Left 200, X0 11 and
    // scale 50, ox is 11 + 28 = 39, and the point at -56 gives -28 + 39 = 11.
    const int64_t ox = e.X0 - (static_cast<int64_t>(f.Left) - 256) * scale / 100;
    const int64_t oy = e.Y0 - (static_cast<int64_t>(f.Top) - 256) * scale / 100;
    // A frame without a mesh keeps just the rectangle coordinates set above.
    for (uint16_t q = 0; q < f.QuadCount && f.Quads; ++q) {
        TFrameQuad &quad = f.Quads[q];
        for (int k = 0; k < 4; ++k) {
            quad.U[k] = static_cast<float>(quad.Screen[k].X * scale / 100 + ox) / w;
            quad.V[k] = static_cast<float>(quad.Screen[k].Y * scale / 100 + oy) / h;
        }
    }
}

// The frame an entry names, or nullptr (set and frame indexes returned).
TFrameRec *LookUpEntry(const TAtlasEntry &e, int32_t &set, int32_t &frame) {
    // A return of nullptr ends the page's entry loop in both callers, so the order of entries in
    // the layout matters.
    set = FindGraphicsSet(e.FileName);
    if (set == -1)
        return nullptr;
    frame = FindFrameInSet(set, e.FrameName);
    if (frame == -1)
        return nullptr;
    return GetFrame(set, frame);
}

// Every texel of the entry's box on the page, and of the ring around it that linear filtering reaches,
// is fully opaque (an RGB page has no alpha; the ring must lie on the page).
bool BoxOpaque(const TFrameRec &f, const TAtlasEntry &e, int32_t scale, int32_t w, int32_t h, GLenum format,
               const uint8_t *pixels) {
    const int64_t fw = int64_t{f.Right} - f.Left + 1, fh = int64_t{f.Bottom} - f.Top + 1;
    if (fw <= 0 || fh <= 0 || pixels == nullptr)
        return false;
    // The ring starts one texel before the box, so an entry at X0 = 0 or Y0 = 0 cannot count as
    // opaque.
    const int64_t x0 = int64_t{e.X0} - 1, y0 = int64_t{e.Y0} - 1;
    // These bounds are inclusive: with X0 5 and a frame 32 wide at scale 50, the box covers 5 to
    // 20 and x1 = 21 is the ring's column.
    const int64_t x1 = e.X0 + fw * scale / 100, y1 = e.Y0 + fh * scale / 100;
    if (x0 < 0 || y0 < 0 || x1 >= w || y1 >= h)
        return false;
    if (format == GL_RGB)
        return true;
    // Alpha is the sole byte of a GL_ALPHA texel and the fourth of an RGBA one.
    const size_t stride = format == GL_ALPHA ? 1 : 4, at = format == GL_ALPHA ? 0 : 3;
    for (int64_t y = y0; y <= y1; ++y)
        for (int64_t x = x0; x <= x1; ++x)
            if (pixels[static_cast<size_t>(y * w + x) * stride + at] != 255)
                return false;
    return true;
}

// The texels of the entry's box and of the ring around it (on the page) whose alpha is above 0, whole and
// in bands of rows; an RGB page has no alpha, so all of them.
TInkBands InkOf(const TFrameRec &f, const TAtlasEntry &e, int32_t scale, int32_t w, int32_t h, GLenum format,
                const uint8_t *pixels) {
    const int64_t fw = int64_t{f.Right} - f.Left + 1, fh = int64_t{f.Bottom} - f.Top + 1;
    TInkBands ink;
    // The result stays as constructed when there is nothing to measure.
    if (fw <= 0 || fh <= 0 || pixels == nullptr)
        return ink;
    // Unlike in BoxOpaque, a ring that leaves the page is cut to it, and the upper bounds are
    // exclusive. X0 5 with a scaled width of 16 gives columns 4 up to, not including, 22.
    const int64_t x0 = std::max<int64_t>(int64_t{e.X0} - 1, 0), y0 = std::max<int64_t>(int64_t{e.Y0} - 1, 0);
    const int64_t x1 = std::min<int64_t>(e.X0 + fw * scale / 100 + 1, w),
                  y1 = std::min<int64_t>(e.Y0 + fh * scale / 100 + 1, h);
    if (x0 >= x1 || y0 >= y1)
        return ink;
    const size_t stride = format == GL_ALPHA ? 1 : 4, at = format == GL_ALPHA ? 0 : 3;
    const auto box = [](int64_t a, int64_t b, int64_t c, int64_t d) {
        return TTexelBox{static_cast<int32_t>(a), static_cast<int32_t>(b), static_cast<int32_t>(c),
                         static_cast<int32_t>(d)};
    };
    // The bounds start inside out, with the low side at the far end, so the first inked texel sets
    // both, and a low side not below the high side later means that no ink was found.
    int64_t ix0 = x1, iy0 = y1, ix1 = x0, iy1 = y0;
    for (int band = 0; band < InkBandCount; ++band) {
        // A band ends where the next begins, so no row is missed or counted twice. With four
        // bands, ten rows would split at 0, 2, 5, 7 and 10; with fewer rows than bands some bands
        // are empty.
        const int64_t from = y0 + (y1 - y0) * band / InkBandCount,
                      to = y0 + (y1 - y0) * (band + 1) / InkBandCount;
        int64_t bx0 = x1, by0 = to, bx1 = x0, by1 = from;
        for (int64_t y = from; y < to; ++y)
            for (int64_t x = x0; x < x1; ++x)
                if (format == GL_RGB || pixels[static_cast<size_t>(y * w + x) * stride + at] != 0) {
                    bx0 = std::min(bx0, x), bx1 = std::max(bx1, x + 1);
                    by0 = std::min(by0, y), by1 = std::max(by1, y + 1);
                }
        // A band without ink keeps its initial box and must not widen the whole box.
        if (bx0 < bx1) {
            ink.Bands[band] = box(bx0, by0, bx1, by1);
            ix0 = std::min(ix0, bx0), ix1 = std::max(ix1, bx1);
            iy0 = std::min(iy0, by0), iy1 = std::max(iy1, by1);
        }
    }
    if (ix0 < ix1)
        ink.Ink = box(ix0, iy0, ix1, iy1);
    return ink;
}

// Uploads rows that are not a multiple of four bytes long with a byte-aligned unpack.
void UploadPage(uint32_t components, int32_t w, int32_t h, GLenum format, const uint8_t *pixels) {
    const int bytesPerPixel = format == GL_ALPHA ? 1 : (format == GL_RGB ? 3 : 4);
    // OpenGL by default expects each row to start on a multiple of four bytes. An RGB page 3
    // pixels wide has rows of 9 bytes, so it would read 12 per row and skew the picture.
    const bool odd = (w * bytesPerPixel) % 4 != 0;
    if (odd)
        gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(components), w, h, 0, format, GL_UNSIGNED_BYTE,
                  pixels);
    // The default is put back because the setting is global to the context, not part of the
    // texture.
    if (odd)
        gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

// Acts on the texture bound at the moment, so it must follow the page's BindTexture before another
// texture is bound.
void SetPageTextureState(GLenum filter) {
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    // The default minifying filter needs mipmaps, and UploadPage supplies level 0 alone; without a
    // plain filter here the texture would be incomplete.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(filter));
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(filter));
    gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

// The entry points stay null until they are loaded, so this is tested before the first GL call of
// a load.
bool GlReady() {
    if (gl.GenTextures != nullptr && gl.BindTexture != nullptr && gl.TexImage2D != nullptr)
        return true;
    ReportError("Texture atlas loaded without an OpenGL context");
    return false;
}

} // namespace

// Ignores ASCII case. LoadAtlasPage draws frames of these sets with brightness and saturation 1,
// whatever its caller asked for.
bool IsColourKeepingSet(const std::string &fileName) {
    const std::string upper = UpperAscii(fileName);
    for (const char *name : ColourKeepingSets)
        if (upper == name)
            return true;
    return false;
}

// The comparison is exact, including case and extension. The rock flag is written on every call,
// so a caller need not reset it.
bool IsFogFrame(const std::string &frameName, bool &rock) {
    const std::string ext = UsePaks ? ".ppq" : ".psp";
    rock = frameName == std::string(RockFogStem) + ext;
    if (rock)
        return true;
    for (const char *stem : FogFrameStems)
        if (frameName == std::string(stem) + ext)
            return true;
    return false;
}

// Frees the pixel copies and bindings but deletes no OpenGL texture.
void ClearMenuTextureCache() {
    MenuTexturesCaching = 0;
    MenuTexturePages.clear();
    MenuTexturePageCount = 0;
    MenuTextureFrames.clear();
    MenuTextureFrameCount = 0;
}

// Returns false as soon as the data runs out, with the pages read whole until then left in the
// layout.
bool ReadAtlasLayout(BinReader &r, TAtlasLayout &layout) {
    SetErrSite(SiteReadAtlasLayout);
    layout.Pages.clear();
    r.U32(); // not read by the game
    const uint32_t pageCount = r.U32();
    if (!r.Ok())
        return false;
    // A huge page count costs nothing up front: pages are added one at a time, and the first
    // failed read ends the loop.
    for (uint32_t p = 0; p < pageCount; ++p) {
        TAtlasPageLayout page;
        page.Width = r.U32();
        page.Height = r.U32();
        // The check below divides the remaining bytes instead of multiplying n, since n times the
        // entry size could overflow and pass.
        const uint32_t n = r.U32();
        page.Kind = r.U32();
        page.Scale = r.U32();
        page.Border = r.U32();
        // The count comes from the file: it must fit in what is left before anything is allocated.
        if (!r.Ok() || n > r.Remaining() / atlasfmt::EntrySize)
            return false;
        page.Entries.resize(n);
        for (TAtlasEntry &e : page.Entries) {
            e.X0 = r.I32();
            e.Y0 = r.I32();
            e.X1 = r.I32();
            e.Y1 = r.I32();
            e.FileName = r.ShortString(atlasfmt::FileNameLength);
            e.FrameName = r.ShortString(atlasfmt::FrameNameLength);
        }
        if (!r.Ok())
            return false;
        // The page is added only after its last entry was read, so a half-read page never reaches
        // the callers.
        layout.Pages.push_back(std::move(page));
    }
    return true;
}

namespace {

// One page of LoadTextures: raster pass, upload, cache, texture list, binding pass.
void LoadAtlasPage(ttexturelist &list, const std::string &Name, TAtlasPageLayout &page, uint32_t Filter,
                   float Brightness, float Saturation, bool logos) {
    SetErrSite(SiteLoadAtlasPage);
    if (!PageSizeOk(Name, page))
        return;
    const int32_t w = static_cast<int32_t>(page.Width), h = static_cast<int32_t>(page.Height);
    const int32_t scale = static_cast<int32_t>(page.Scale);
    bool rgb = logos;
    // Four bytes per pixel is the largest of the three formats; which one the page gets is known
    // only after the raster pass.
    TPageBuffer pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);

    // Raster pass: a set or frame that is not loaded ends it; later entries are neither drawn nor bound.
    struct TPlaced {
        size_t Entry;
        int32_t Set, Frame;
    };
    std::vector<TPlaced> placed;
    for (size_t i = 0; i < page.Entries.size(); ++i) {
        TAtlasEntry &e = page.Entries[i];
        int32_t set = -1, index = -1;
        TFrameRec *f = LookUpEntry(e, set, index);
        if (f == nullptr)
            break;
        const bool keepColours = IsColourKeepingSet(e.FileName);
        // Changes the entry in place, so the opacity tests and the binding pass see the moved
        // rectangle and must not move it again.
        if (page.Border)
            MoveIn(e);
        if (!EntryOnPage(Name, e, page))
            continue;
        f->AtlasX = static_cast<uint16_t>(e.X0);
        f->AtlasY = static_cast<uint16_t>(e.Y0);
        bool rock = false;
        // Once set, rgb stays set: from the first fog frame on, the page's later entries are drawn
        // by RasterizeFrame too. A logos page starts that way.
        if (rgb) {
            RasterizeFrame(*f, e.X0, e.Y0, w, h, pixels.data(), scale, Brightness);
        } else if (IsFogFrame(f->Name, rock)) {
            RasterizeFrame(*f, e.X0, e.Y0, w, h, pixels.data(), scale, rock ? 2.0f : Brightness);
            rgb = true;
        } else {
            RasterizeFrameRGBA(*f, e.X0, e.Y0, w, h, pixels.data(), scale, keepColours ? 1.0f : Brightness,
                               keepColours ? 1.0f : Saturation);
        }
        // Keeps the entry's index, because skipped entries make positions in this list differ from
        // those in the page.
        placed.push_back({i, set, index});
    }

    GLuint texture = 0;
    // A texture is made even when no frame was placed, so each page of valid size adds one to the
    // list.
    gl.GenTextures(1, &texture);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    GLenum format;
    uint32_t components;
    // The kind is tested first and therefore wins over rgb.
    if (page.Kind == atlasfmt::PageKindAlpha) {
        TPageBuffer alpha(static_cast<size_t>(w) * static_cast<size_t>(h));
        // A page with nothing drawn is all zero, as the new buffer is.
        if (!placed.empty())
            for (size_t k = 0; k < alpha.size(); ++k)
                alpha[k] = pixels[4 * k + 3];
        pixels.swap(alpha);
        format = GL_ALPHA;
        // Four components with GL_ALPHA data make OpenGL store 0 for red, green and blue.
        components = 4;
    } else if (!rgb) {
        if (page.Border) {
            // Only the rectangles of the frames drawn hold pixels to bleed.
            std::vector<TAtlasEntry> drawn;
            drawn.reserve(placed.size());
            for (const TPlaced &p : placed)
                drawn.push_back(page.Entries[p.Entry]);
            // Has to come after all frames are drawn and before the opacity tests and the upload,
            // so that these see the ring as it ends up in the texture.
            BleedAtlasBorders(pixels.data(), pixels.size(), w, h, drawn.data(),
                              static_cast<int32_t>(drawn.size()));
        }
        format = GL_RGBA;
        components = 4;
    } else {
        format = GL_RGB;
        components = 3;
    }
    // Both lists run parallel to placed. They are filled here because the pixels may be moved into
    // the menu cache before the frames are bound.
    std::vector<uint8_t> opaque(placed.size(), 0);
    std::vector<TInkBands> ink(placed.size());
    for (size_t k = 0; k < placed.size(); ++k)
        if (const TFrameRec *f = GetFrame(placed[k].Set, placed[k].Frame)) {
            opaque[k] =
                BoxOpaque(*f, page.Entries[placed[k].Entry], scale, w, h, format, pixels.data()) ? 1 : 0;
            ink[k] = InkOf(*f, page.Entries[placed[k].Entry], scale, w, h, format, pixels.data());
        }
    UploadPage(components, w, h, format, pixels.data());

    int32_t cachedPage = -1;
    if (MenuTexturesCaching) {
        // The size before the push is the index the new page will have; -1 means that the page is
        // not cached.
        cachedPage = static_cast<int32_t>(MenuTexturePages.size());
        TMenuTexturePage cached;
        cached.Texture = texture;
        cached.Width = static_cast<int16_t>(w);
        cached.Height = static_cast<int16_t>(h);
        // Moves the buffer instead of copying it, so pixels must not be read below this point.
        cached.Pixels = std::move(pixels);
        cached.Format = format;
        cached.Components = components;
        MenuTexturePages.push_back(std::move(cached));
        // The count is 16 bits wide and stops at 32767 instead of wrapping to a negative number.
        MenuTexturePageCount = static_cast<int16_t>(std::min<size_t>(MenuTexturePages.size(), INT16_MAX));
    }
    list.AddTexture(texture);
    SetPageTextureState(Filter);

    // Binding pass over the frames the raster pass placed.
    for (const TPlaced &p : placed) {
        TFrameRec *f = GetFrame(p.Set, p.Frame);
        if (f == nullptr)
            break;
        if (cachedPage >= 0) {
            MenuTextureFrames.push_back({static_cast<int16_t>(p.Set), static_cast<int16_t>(p.Frame),
                                         static_cast<int16_t>(cachedPage)});
            MenuTextureFrameCount =
                static_cast<int16_t>(std::min<size_t>(MenuTextureFrames.size(), INT16_MAX));
        }
        f->InAtlas = 1;
        f->Texture = texture;
        BindFrameGeometry(*f, page.Entries[p.Entry], page);
        // The distance from the start of the vector gives the position in opaque and ink.
        const size_t k = static_cast<size_t>(&p - placed.data());
        NoteFrameOpacity(*f, opaque[k] != 0, ink[k]);
    }
}

} // namespace

// A missing pak entry loads nothing and raises no error here; a missing loose file throws from
// ReadLayoutBytes.
void ttexturelist::LoadTextures(const std::string &Name, uint32_t Filter, float Brightness, float Saturation,
                                uint8_t FromPaks) {
    SetErrSite(SiteLoadTextures);
    std::vector<uint8_t> bytes;
    if (ReadLayoutBytes(Name, FromPaks, bytes))
        LoadTexturesFromImage(Name, bytes, Filter, Brightness, Saturation);
}

// Takes layout bytes already in memory; Name then serves for messages and for recognising the
// logos layout.
void ttexturelist::LoadTexturesFromImage(const std::string &Name, const std::vector<uint8_t> &Image,
                                         uint32_t Filter, float Brightness, float Saturation) {
    SetErrSite(SiteLoadTextures);
    const bool logos = LowerAscii(Name) == "logos";
    TAtlasLayout layout;
    // The layout is checked first, so damage or refused sizes are reported even without an OpenGL
    // context.
    if (!LoadLayoutImage(Name, Image, layout) || !GlReady())
        return;
    for (TAtlasPageLayout &page : layout.Pages)
        LoadAtlasPage(*this, Name, page, Filter, Brightness, Saturation, logos);
}

// Repeats the lookup, move and page test of LoadAtlasPage, so the coordinates match those of a
// full load. It makes no GL call and leaves each frame's Texture and InAtlas untouched.
void ttexturelist::ReadTextureAtlas(const std::string &Name, uint8_t FromPaks) {
    SetErrSite(SiteReadTextureAtlas);
    TAtlasLayout layout;
    if (!LoadLayout(Name, FromPaks, layout))
        return;
    for (TAtlasPageLayout &page : layout.Pages) {
        if (!PageSizeOk(Name, page))
            continue;
        for (TAtlasEntry &e : page.Entries) {
            int32_t set = -1, index = -1;
            TFrameRec *f = LookUpEntry(e, set, index);
            if (f == nullptr)
                break;
            if (page.Border)
                MoveIn(e);
            if (EntryOnPage(Name, e, page))
                BindFrameGeometry(*f, e, page);
        }
    }
}

// Gives the cached pages new textures and points their frames at them. The pixels stay in the
// cache, so this can be done again for a later context.
void ttexturelist::LoadMenuTextures(uint8_t Reread) {
    SetErrSite(SiteLoadMenuTextures);
    if (Reread) {
        ReadTextureAtlas("Menu", PakGraphics);
        ReadTextureAtlas("Game_Menu_Single", PakGraphics);
    }
    // Comes after the reread, so coordinates are refreshed even when no page is cached.
    if (MenuTexturePages.empty() || !GlReady())
        return;
    for (TMenuTexturePage &page : MenuTexturePages) {
        GLuint texture = 0;
        gl.GenTextures(1, &texture);
        // The new name waits here until all pages are uploaded; the bindings below then read it by
        // page index.
        page.NewTexture = texture;
        gl.BindTexture(GL_TEXTURE_2D, texture);
        UploadPage(page.Components, page.Width, page.Height, page.Format, page.Pixels.data());
        SetPageTextureState(GL_LINEAR);
        AddTexture(texture);
    }
    for (const TMenuTextureFrame &binding : MenuTextureFrames) {
        TFrameRec *f = GetFrame(binding.Set, binding.Frame);
        // A frame no longer loaded or a page index outside the list skips that one binding, while
        // the others are still restored.
        if (f == nullptr || binding.Page < 0 || static_cast<size_t>(binding.Page) >= MenuTexturePages.size())
            continue;
        f->Texture = MenuTexturePages[binding.Page].NewTexture;
        f->InAtlas = 1;
    }
    for (TMenuTexturePage &page : MenuTexturePages)
        page.Texture = page.NewTexture;
}

// Appends to whatever the cache holds; ClearMenuTextureCache is what empties it. Brightness and
// saturation are fixed at 1, so the cached pixels carry no adjustment by the caller.
void ttexturelist::CacheMenuTextures() {
    SetErrSite(SiteCacheMenuTextures);
    MenuTexturesCaching = 1;
    try {
        LoadTextures("Menu", GL_LINEAR, 1.0f, 1.0f, PakGraphics);
        LoadTextures("Game_Menu_Single", GL_LINEAR, 1.0f, 1.0f, PakGraphics);
    } catch (...) {
        // A missing loose layout must not leave every later atlas load caching its pages.
        MenuTexturesCaching = 0;
        throw;
    }
    MenuTexturesCaching = 0;
}

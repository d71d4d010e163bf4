/*
 * Produces small, repeatable graphics data and clears the tables that graphics tests fill.
 * SampleCanvas draws the figure that the true-colour and paletted frames are made from, while the
 * shadow frame has a dither pattern of its own. The variant number changes the output by fixed
 * arithmetic, so equal arguments give equal data.
 */
#include "tests/support/graphics_fixture.h"

#include "core/err_sites.h"

#include <cstring>

TFrameCanvas SampleCanvas(int variant, bool paletted) {
    TFrameCanvas c(96, 96, 208, 208);
    const int d = variant * 3;
    // For k 2 and variant 1 the true-colour ink is (81, 140, 17), and the paletted one starts with
    // index 13.
    auto ink = [&](int k, uint8_t a) {
        return paletted
                   ? TInk::Paletted(static_cast<uint8_t>(10 + k + variant), static_cast<uint8_t>(k), a)
                   : TInk::Rgb(static_cast<uint8_t>(40 * k + variant), static_cast<uint8_t>(200 - 30 * k),
                               static_cast<uint8_t>(17 * variant), a);
    };
    c.FillRect(230 + d, 240, 270 + d, 290, ink(1, 255));
    c.FillCircle(256, 230 - d, 14, ink(2, 128));
    c.Line(220, 300, 290, 260 + d, ink(3, 200));
    c.Outline(ink(4, 64));
    return c;
}

TFc3FrameData SampleFc3Frame(const std::string &name, int variant, bool lists) {
    TFc3FrameData f = MakeFc3Frame(name, SampleCanvas(variant), 512, 480);
    // Without the lists the frame carries just what MakeFc3Frame gave it.
    if (!lists)
        return f;
    SetFrameLayerAndKind(f, 2, static_cast<uint16_t>(100 + variant));
    SetFrameProperty(f, 9, 0xBEEF);
    f.Shapes1 = {ShapeRect(-20, -10, 20, 30)};
    f.Shapes2 = {ShapeRect(-5, -5, 5, 5), ShapeRect(-40 - variant, 0, -30, 8)};
    f.Shapes3 = {ShapeRect(1, 2, 3, 4)};
    // The mesh must exist before the next lines change single values in its two quads, which make
    // mixed-up corners or fields show in a comparison.
    SetGridMesh(f, 2, 1);
    f.Quads[1].Normal[2] = {0.25f, -0.5f, 0.75f};
    f.Quads[1].U[3] = 0.125f;
    f.Quads[0].Space[1].Z = -17;
    f.HeightQuads = {HeightRect(-10, -10, 10, 10, static_cast<int16_t>(-30 + variant))};
    return f;
}

TSmallFrameData SamplePalettedFrame(int variant) {
    return MakePalettedFrame(SampleCanvas(variant, true), 300, 280);
}

TSmallFrameData SampleShadowFrame(int variant) {
    // The canvas is 64 x 40 at (230, 250), so the loops leave five empty rows above and below the
    // pattern.
    TFrameCanvas c(64, 40, 230, 250);
    for (int x = 230; x < 294; ++x)
        for (int y = 255; y < 285; ++y)
            if ((x + y + variant) % 7 != 0)
                c.Set(x, y, TInk::Shade(static_cast<uint8_t>((x + 2 * y + variant) % 16)));
    return MakeShadowFrame(c, 512, 512);
}

TPaletteBytes SamplePalette(int variant) {
    TPaletteBytes p{};
    // Values wrap at 256: 280 is stored as 24.
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = static_cast<uint8_t>(i * 7 + variant * 13);
    return p;
}

bool TrailHasReport() {
    for (int32_t site : ErrSiteRing)
        if (site == SiteReportError)
            return true;
    return false;
}

// Clears the ring of error sites too, so TrailHasReport() doesn't see a report from an earlier
// test.
void ClearGraphicsState() {
    for (int set = 0; set < GraphicsSetCount; ++set) {
        GraphicsSets[set] = TGraphicsSet{};
        for (auto &slot : FrameTable[set])
            slot.reset();
    }
    Palettes.clear();
    PaletteCount = 0;
    for (auto &p : HeroPalettes)
        p.reset();
    for (int32_t &site : ErrSiteRing)
        site = 0;
}

// The encoded bytes are copied into the frame, but the palette is kept as a plain pointer, so its
// bytes must outlive the frame. A shadow frame ignores the palette argument.
std::unique_ptr<TFrameRec> FrameFromCanvas(const TFrameCanvas &canvas, bool shadow, const uint8_t *palette) {
    const TEncodedStream s = shadow ? EncodeShadow(canvas) : EncodePaletted(canvas);
    auto f = std::make_unique<TFrameRec>();
    f->Left = s.Left, f->Top = s.Top, f->Right = s.Right, f->Bottom = s.Bottom;
    f->RowCount = s.RowCount;
    f->PixelSize = static_cast<uint32_t>(s.Bytes.size());
    f->Pixels = std::make_unique<uint8_t[]>(s.Bytes.size());
    std::memcpy(f->Pixels.get(), s.Bytes.data(), s.Bytes.size());
    (shadow ? f->IsShadow : f->IsPaletted) = 1;
    f->Palette = shadow ? nullptr : palette;
    return f;
}

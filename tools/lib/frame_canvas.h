// A small procedural canvas for drawing graphics frames: each pixel holds a colour with alpha and,
// for paletted frames, a palette index and a tag. A pixel with alpha 0 is empty (not stored).
//
// The canvas covers a window of a frame's full canvas: columns OriginX .. OriginX + Width - 1 and rows
// OriginY .. OriginY + Height - 1, so a small figure around the anchor (256, 256) needs no 512 x 512
// buffer. All drawing takes full-canvas coordinates and is clipped to the window.
#pragma once

#include <cstdint>
#include <vector>

struct TInk {
    uint8_t R = 0;
    uint8_t G = 0;
    uint8_t B = 0;
    uint8_t A = 255;
    uint8_t Index = 0; // paletted frames
    uint8_t Tag = 0;   // paletted frames

    static TInk Rgb(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) { return TInk{r, g, b, a, 0, 0}; }
    static TInk Paletted(uint8_t index, uint8_t tag = 0, uint8_t a = 255) {
        return TInk{0, 0, 0, a, index, tag};
    }
    // A shadow pixel: shade 0 (none) .. 15 (darkest), kept in the alpha's high half.
    static TInk Shade(uint8_t shade) {
        return TInk{0, 0, 0, static_cast<uint8_t>((shade & 15) << 4 | 15), 0, 0};
    }
};

class TFrameCanvas {
public:
    TFrameCanvas(int width, int height, int originX = 0, int originY = 0);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int OriginX() const { return originX_; }
    int OriginY() const { return originY_; }
    bool Contains(int x, int y) const;
    // The pixel at canvas point (x, y); an empty pixel outside the window.
    TInk At(int x, int y) const;
    bool Present(int x, int y) const { return At(x, y).A != 0; }

    void Clear();
    void Set(int x, int y, const TInk &ink);
    void Fill(const TInk &ink);
    // Rectangles are inclusive: left, top, right, bottom.
    void FillRect(int left, int top, int right, int bottom, const TInk &ink);
    void FrameRect(int left, int top, int right, int bottom, const TInk &ink);
    void FillCircle(int cx, int cy, int radius, const TInk &ink);
    void Circle(int cx, int cy, int radius, const TInk &ink);
    void Line(int x0, int y0, int x1, int y1, const TInk &ink);
    // Puts the ink on every empty pixel that touches a drawn pixel (left, right, up or down).
    void Outline(const TInk &ink);
    // The inclusive box of the drawn pixels; false when the canvas is empty.
    bool Bounds(int &left, int &top, int &right, int &bottom) const;

private:
    int width_, height_, originX_, originY_;
    std::vector<TInk> pixels_;
};

/*
 * Turns strings into textured quads and measures them with the same advances, so that alignment,
 * hover boxes and wrapping agree with what is drawn. A text first passes through Shown, and its
 * bytes are then walked one by one, each giving a glyph and a pen movement. Most public routines
 * only work out a starting pen and hand over to DrawRun or DrawRunClipped, which describe the text
 * to the draw record before sending its glyphs. Hover items test MouseState in the same call that
 * draws them. Blocks are built on TakeWrappedLine, called with a moving 1-based position until it
 * returns an empty line.
 */
#include "render/font_text.h"

#include "core/font_map.h"
#include "core/geometry.h"
#include "core/input.h"
#include "data/graphics_sets.h"
#include "render/draw_record.h"
#include "render/quad.h"

#include <algorithm>

// Only added to here, and only for quads really sent: a glyph without a frame, or one wholly
// outside its clip, does not count.
int32_t GlyphTriangles = 0;

namespace {
// A character the font has no glyph for is drawn and measured as the stand-in.
uint8_t Glyph(uint8_t c) {
    return CharGlyph[FontShownChar(c)];
}
int Width(uint8_t c) {
    return CharWidths[FontShownChar(c)];
}

// How far the pen moves after a character. Neighbouring glyphs overlap by 4 pixels: a width of 12
// moves the pen by 8.
int Advance(uint8_t c) {
    return c == ' ' ? FontBlankAdvance : Width(c) - 4;
}

// The text as it is drawn (FontShownText): the text itself, or the shown copy made in `scratch`.
const std::string &Shown(const std::string &text, std::string &scratch) {
    // The result refers to one of the two arguments, so both must outlive it; callers declare
    // scratch right beside the reference. Some callers pass a text already shown on to DrawRun or
    // TextWidth, which come through here again, so they rely on a second pass leaving it as it is.
    if (!FontTextIsUtf8(text))
        return text;
    scratch = FontShownText(text);
    return scratch;
}

// The rows a line drawn at y covers with its glyphs, as DrawGlyph places them (bottom exclusive); the
// line's own height when none has a picture.
void InkRows(const std::string &text, int y, int &top, int &bottom) {
    // The span starts inside out, so that the glyphs alone decide it. With y 100 it begins as
    // 116..100; a glyph with Top 3 and Height 10 makes it 103..113. If no glyph has rows it stays
    // inside out, which the test after the loop recognises.
    top = y + FontLineHeight, bottom = y;
    std::string scratch;
    for (char ch : Shown(text, scratch)) {
        const auto c = static_cast<uint8_t>(ch);
        const TFrameRec *f = c == ' ' ? nullptr : GetFrame(SetFont, Glyph(c));
        if (f == nullptr || f->Height == 0)
            continue;
        top = std::min(top, y + static_cast<int>(f->Top));
        bottom = std::max(bottom, y + static_cast<int>(f->Top) + static_cast<int>(f->Height));
    }
    if (bottom <= top)
        top = y, bottom = y + FontLineHeight;
}

// Describes a run without drawing it. The item keeps the text as it was passed in, with the width
// and glyph rows of the whole line; a clip is stored beside them and does not shorten them. The
// early return also spares the measuring when nothing is recorded.
void RecordText(const std::string &text, int pen, int16_t y, uint8_t r, uint8_t g, uint8_t b, uint8_t a,
                const TClipRect *clip = nullptr) {
    if (!DrawRecord.Active || text.empty())
        return;
    TDrawnItem item;
    item.Kind = TDrawnItem::KindText;
    item.X = static_cast<float>(pen);
    item.Y = y;
    item.W = TextWidth(text);
    item.H = FontLineHeight;
    item.R = r, item.G = g, item.B = b, item.A = a;
    item.Text = text;
    int top = 0, bottom = 0;
    InkRows(text, y, top, bottom);
    item.InkTop = static_cast<int16_t>(top);
    item.InkBottom = static_cast<int16_t>(bottom);
    if (clip != nullptr) {
        item.Clipped = true;
        item.ClipLeft = clip->Left, item.ClipTop = clip->Top;
        item.ClipRight = clip->Right, item.ClipBottom = clip->Bottom;
    }
    RecordDrawn(item);
}

// Draws the text glyph by glyph from the pen position.
void DrawRun(const std::string &text, int pen, int16_t y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    RecordText(text, pen, y, r, g, b, a);
    std::string scratch;
    // The pen is kept as an int and narrowed only for each glyph. A blank sends no quad but still
    // moves the pen.
    for (char ch : Shown(text, scratch)) {
        auto c = static_cast<uint8_t>(ch);
        if (c != ' ')
            DrawGlyph(Glyph(c), static_cast<int16_t>(pen), y, r, g, b, a);
        pen += Advance(c);
    }
}

// The same walk as DrawRun. Glyphs outside the clip are still stepped through, because the pen of
// the later ones depends on their advances.
void DrawRunClipped(const std::string &text, int pen, int16_t y, uint8_t r, uint8_t g, uint8_t b, uint8_t a,
                    const TClipRect &clip) {
    RecordText(text, pen, y, r, g, b, a, &clip);
    std::string scratch;
    for (char ch : Shown(text, scratch)) {
        auto c = static_cast<uint8_t>(ch);
        if (c != ' ')
            DrawGlyphClipped(Glyph(c), static_cast<int16_t>(pen), y, r, g, b, a, clip);
        pen += Advance(c);
    }
}

// Marks the text drawn last as reacting to the pointer in the hover box of InHoverBox.
void RecordTextHoverBox(int left, int width, int16_t y) {
    // These rows must stay the same as in InHoverBox, or the recorded box would differ from the
    // one that reacts.
    RecordHoverBox(left, y + 7, left + width, y + 22);
}

// The box is as wide as the text and 15 rows high, set below the line's top: at y 100 it runs from
// 107 to 122.
bool InHoverBox(int left, int width, int16_t y) {
    return PointInRect16(MouseState.X, MouseState.Y, static_cast<int16_t>(left),
                         static_cast<int16_t>(left + width), static_cast<int16_t>(y + 7),
                         static_cast<int16_t>(y + 22));
}

// Reads the button without using it up, so each hovered item asked while LeftPressed is set
// answers true.
bool Clicked(bool hovered) {
    return hovered && MouseState.LeftPressed != 0;
}

// A hover item whose text starts at `start`; returns hovered.
bool HoverItem(const std::string &text, int start, int16_t y, uint8_t r, uint8_t g, uint8_t b,
               uint8_t hotAlpha, uint8_t alpha) {
    int width = TextWidth(text);
    // Tested before drawing, since the alpha depends on the answer. The same start and width then
    // go into the recorded box, which has to follow DrawRun because it belongs to the text
    // recorded last.
    bool hovered = InHoverBox(start, width, y);
    DrawRun(text, start, y, r, g, b, hovered ? hotAlpha : alpha);
    RecordTextHoverBox(start, width, y);
    return hovered;
}

// A string of blanks becomes empty. The npos case needs its own branch, as substr throws for a
// start beyond the end.
std::string TrimLeadingBlanks(const std::string &s) {
    size_t i = s.find_first_not_of(' ');
    return i == std::string::npos ? std::string() : s.substr(i);
}

std::string TrimTrailingBlanks(const std::string &s) {
    size_t i = s.find_last_not_of(' ');
    return i == std::string::npos ? std::string() : s.substr(0, i + 1);
}
} // namespace

// Adds up the advances, with the last glyph at full width: glyphs 12 and 10 wide measure 8 + 10 =
// 18. After a trailing blank no glyph is last, so the one before it counts its advance only. An
// empty text measures 0. The sum is narrowed to 16 bits, so a width has to stay below 32768.
int16_t TextWidth(const std::string &TextIn) {
    std::string scratch;
    const std::string &Text = Shown(TextIn, scratch);
    int width = 0;
    for (size_t i = 0; i < Text.size(); ++i) {
        auto c = static_cast<uint8_t>(Text[i]);
        // The last glyph counts its whole width: nothing follows it to overlap.
        if (i + 1 == Text.size() && c != ' ')
            width += Width(c);
        else
            width += Advance(c);
    }
    return static_cast<int16_t>(width);
}

// Frame is an index into the font's set, not a character code; text loops translate through Glyph
// first. Y is the top of the line, and the frame's own Top moves the picture down from it. A
// missing frame draws nothing.
void DrawGlyph(int16_t Frame, int16_t X, int16_t Y, uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t Alpha) {
    const TFrameRec *f = GetFrame(SetFont, Frame);
    if (f == nullptr)
        return;
    BindSpriteTexture(f->Texture);
    int top = Y + static_cast<int16_t>(f->Top);
    EmitQuadI(X, top, X + f->Width, top + f->Height, f->U0, f->V0, f->U1, f->V1, Red, Green, Blue, Alpha);
    GlyphTriangles += 2;
}

void DrawGlyphClipped(int16_t Frame, int16_t X, int16_t Y, uint8_t Red, uint8_t Green, uint8_t Blue,
                      uint8_t Alpha, const TClipRect &Clip) {
    const TFrameRec *f = GetFrame(SetFont, Frame);
    if (f == nullptr)
        return;
    BindSpriteTexture(f->Texture);
    int left = X, top = Y + static_cast<int16_t>(f->Top);
    int right = X + f->Width, bottom = top + f->Height;
    // An empty picture has nothing to cut, and leaving here keeps the proportions below from
    // dividing by zero.
    if (f->Width == 0 || f->Height == 0)
        return;
    // Only glyphs wholly beyond an edge are dropped. One that just touches an edge goes on and
    // ends as a quad without area.
    if (left > Clip.Right || top > Clip.Bottom || right < Clip.Left || bottom < Clip.Top)
        return;
    float u0 = f->U0, v0 = f->V0, u1 = f->U1, v1 = f->V1;
    // Cut the texture coordinates in proportion so the visible part is not stretched.
    if (left < Clip.Left) {
        u0 = u0 + (u1 - u0) * static_cast<float>(Clip.Left - left) / static_cast<float>(right - left);
        left = Clip.Left;
    }
    if (top < Clip.Top) {
        v0 = v0 + (v1 - v0) * static_cast<float>(Clip.Top - top) / static_cast<float>(bottom - top);
        top = Clip.Top;
    }
    // The far edges are measured from the near edges as already cut, which works because position
    // and texture coordinate moved together. A glyph at 95..105 cut to start at 100 has u0
    // halfway; with Clip.Right 103 it keeps 3/5 of the rest, so u1 ends at 0.8 of the original
    // span, just as (103 - 95) / 10 gives.
    if (right > Clip.Right) {
        u1 = u0 + (u1 - u0) * static_cast<float>(Clip.Right - left) / static_cast<float>(right - left);
        right = Clip.Right;
    }
    if (bottom > Clip.Bottom) {
        v1 = v0 + (v1 - v0) * static_cast<float>(Clip.Bottom - top) / static_cast<float>(bottom - top);
        bottom = Clip.Bottom;
    }
    EmitQuadI(left, top, right, bottom, u0, v0, u1, v1, Red, Green, Blue, Alpha);
    GlyphTriangles += 2;
}

void DrawText(const std::string &Text, int16_t X, int16_t Y, uint8_t Red, uint8_t Green, uint8_t Blue,
              uint8_t Alpha) {
    DrawRun(Text, X, Y, Red, Green, Blue, Alpha);
}

void DrawTextRight(const std::string &Text, int16_t X, int16_t Y, uint8_t Red, uint8_t Green, uint8_t Blue,
                   uint8_t Alpha) {
    // X is the right edge here: the text ends at it.
    DrawRun(Text, X - TextWidth(Text), Y, Red, Green, Blue, Alpha);
}

void DrawTextCentered(const std::string &Text, int16_t X, int16_t Y, uint8_t Red, uint8_t Green, uint8_t Blue,
                      uint8_t Alpha) {
    // The halving drops the remainder, so an odd pixel falls to the right: a width of 15 puts 7
    // pixels left of X and 8 right of it.
    DrawRun(Text, X - TextWidth(Text) / 2, Y, Red, Green, Blue, Alpha);
}

void DrawTextCaret(const std::string &Text, int16_t X, int16_t Y, uint8_t Red, uint8_t Green, uint8_t Blue,
                   uint8_t Alpha, bool CaretOn) {
    DrawRun(CaretOn ? Text + "_" : Text, X, Y, Red, Green, Blue, Alpha);
}

void DrawTextCenteredCaret(const std::string &Text, int16_t X, int16_t Y, uint8_t Red, uint8_t Green,
                           uint8_t Blue, uint8_t Alpha, bool CaretOn) {
    int start = X - TextWidth(Text + "_") / 2;
    DrawRun(CaretOn ? Text + "_" : Text, start, Y, Red, Green, Blue, Alpha);
}

void DrawTextCenteredMark(const std::string &Text, int16_t X, int16_t Y, uint8_t Red, uint8_t Green,
                          uint8_t Blue, uint8_t Alpha, bool Mark) {
    // The mark hangs 15 pixels to the left and takes no part in the centring, so the text stays in
    // place when Mark changes.
    int start = X - TextWidth(Text) / 2;
    DrawRun(Text, start, Y, Red, Green, Blue, Alpha);
    if (Mark)
        DrawRun("~", start - 15, Y, Red, Green, Blue, Alpha);
}

void DrawTextTail(const std::string &TextIn, int16_t X, int16_t Y, int16_t MaxWidth, uint8_t Red,
                  uint8_t Green, uint8_t Blue, uint8_t Alpha, bool CaretOn) {
    std::string scratch;
    const std::string &Text = Shown(TextIn, scratch);
    // Walks back from the end and stops before the character whose advance would bring the sum to
    // MaxWidth or more. With advances of 8 and MaxWidth 30, three characters (24) are kept, as a
    // fourth would make 32. The caret is not part of the sum.
    int sum = 0;
    size_t tailStart = Text.size();
    while (tailStart > 0) {
        int add = Advance(static_cast<uint8_t>(Text[tailStart - 1]));
        if (sum + add >= MaxWidth)
            break;
        sum += add;
        --tailStart;
    }
    std::string tail = Text.substr(tailStart);
    if (CaretOn)
        tail += "_";
    DrawRun(tail, X, Y, Red, Green, Blue, Alpha);
}

bool DrawTextHover(const std::string &Text, int16_t X, int16_t Y, uint8_t Red, uint8_t Green, uint8_t Blue,
                   uint8_t HotAlpha, uint8_t Alpha) {
    // An empty text has no box to point at: nothing is drawn or recorded.
    if (Text.empty())
        return false;
    return HoverItem(Text, X, Y, Red, Green, Blue, HotAlpha, Alpha);
}

bool DrawTextRightHover(const std::string &Text, int16_t X, int16_t Y, uint8_t Red, uint8_t Green,
                        uint8_t Blue, uint8_t HotAlpha, uint8_t Alpha) {
    if (Text.empty())
        return false;
    return HoverItem(Text, X - TextWidth(Text), Y, Red, Green, Blue, HotAlpha, Alpha);
}

// Centred on X. The result says only that the pointer is over the item; the mouse button is not
// looked at.
bool TextButton(const std::string &Text, int16_t X, int16_t Y, uint8_t Red, uint8_t Green, uint8_t Blue,
                uint8_t HotAlpha, uint8_t Alpha) {
    if (Text.empty())
        return false;
    return HoverItem(Text, X - TextWidth(Text) / 2, Y, Red, Green, Blue, HotAlpha, Alpha);
}

bool DrawTextHoverSel(const std::string &Text, int16_t X, int16_t Y, uint8_t Red, uint8_t Green, uint8_t Blue,
                      uint8_t HotAlpha, uint8_t Alpha, bool Selected) {
    if (Text.empty())
        return false;
    // The box covers the text alone. The mark of a selected item stands 20 pixels to the left,
    // outside the box, so selecting an item moves neither its text nor its box.
    bool hovered = InHoverBox(X, TextWidth(Text), Y);
    uint8_t a = (hovered || Selected) ? HotAlpha : Alpha;
    if (Selected)
        DrawGlyph(CharGlyph[static_cast<uint8_t>('~')], static_cast<int16_t>(X - 20), Y, Red, Green, Blue, a);
    DrawRun(Text, X, Y, Red, Green, Blue, a);
    RecordTextHoverBox(X, TextWidth(Text), Y);
    return Clicked(hovered) && !Selected;
}

bool DrawTextCenteredHoverSel(const std::string &Text, int16_t X, int16_t Y, uint8_t Red, uint8_t Green,
                              uint8_t Blue, uint8_t HotAlpha, uint8_t Alpha, bool Marker) {
    if (Text.empty())
        return false;
    // Here the mark belongs to the item: its 20 pixels count in the box and in the centring. A
    // text 60 wide at X 400 gives a box of 80 from 360, with the mark at 360 and the text at 380.
    int boxWidth = TextWidth(Text) + (Marker ? 20 : 0);
    int left = X - boxWidth / 2;
    bool hovered = InHoverBox(left, boxWidth, Y);
    uint8_t a = hovered ? HotAlpha : Alpha;
    if (Marker) {
        DrawGlyph(CharGlyph[static_cast<uint8_t>('~')], static_cast<int16_t>(left), Y, Red, Green, Blue, a);
        DrawRun(Text, left + 20, Y, Red, Green, Blue, a);
    } else {
        DrawRun(Text, left, Y, Red, Green, Blue, a);
    }
    RecordTextHoverBox(left, boxWidth, Y);
    return Clicked(hovered);
}

bool DrawTextFit(const std::string &TextIn, int16_t X, int16_t Y, uint8_t Red, uint8_t Green, uint8_t Blue,
                 uint8_t HotAlpha, uint8_t Alpha, int32_t MaxWidth) {
    if (TextIn.empty())
        return false;
    std::string scratch;
    const std::string &Text = Shown(TextIn, scratch);
    int width = TextWidth(Text);
    // The box stays within MaxWidth even while the pointer makes the whole text appear, so the
    // area that reacts does not grow with it.
    bool hovered = InHoverBox(X, width < MaxWidth ? width : MaxWidth, Y);
    std::string shown = Text;
    if (!hovered && width > MaxWidth) {
        // Tries the longest beginning first, so the first candidate that fits keeps the most
        // characters.
        for (size_t n = Text.size() - 1; n >= 1; --n) {
            std::string candidate = Text.substr(0, n) + "...";
            if (TextWidth(candidate) <= MaxWidth) {
                shown = candidate;
                break;
            }
        }
    }
    DrawRun(shown, X, Y, Red, Green, Blue, hovered ? HotAlpha : Alpha);
    RecordTextHoverBox(X, width < MaxWidth ? width : MaxWidth, Y);
    return hovered;
}

std::string FitTextToWidth(const std::string &TextIn, int32_t MaxWidth) {
    // A text that fits comes back with its own bytes, not as its shown copy.
    if (TextWidth(TextIn) <= MaxWidth)
        return TextIn;
    // A UTF-8 text is cut as it is shown, never inside one of its letters.
    std::string scratch;
    const std::string &Text = Shown(TextIn, scratch);
    static const std::string Ellipsis = "...";
    // A beginning followed by the ellipsis measures the beginning's advances plus the ellipsis' width.
    const int32_t room = MaxWidth - TextWidth(Ellipsis);
    if (room < 0)
        return std::string();
    // With advances of 8, an ellipsis 10 wide and MaxWidth 50, room is 40 and five characters are
    // kept.
    size_t n = 0;
    int32_t advance = 0;
    while (n < Text.size() && advance + Advance(static_cast<uint8_t>(Text[n])) <= room)
        advance += Advance(static_cast<uint8_t>(Text[n++]));
    // Dropping blanks before the dots only shortens the result, so it still fits. If nothing is
    // left, the dots stand alone.
    while (n > 0 && Text[n - 1] == ' ')
        --n;
    return Text.substr(0, n) + Ellipsis;
}

void DrawTextClipped(const std::string &Text, int16_t X, int16_t Y, uint8_t Red, uint8_t Green, uint8_t Blue,
                     uint8_t Alpha, const TClipRect &Clip) {
    DrawRunClipped(Text, X, Y, Red, Green, Blue, Alpha, Clip);
}

void DrawTextCenteredClipped(const std::string &Text, int16_t X, int16_t Y, uint8_t Red, uint8_t Green,
                             uint8_t Blue, uint8_t Alpha, const TClipRect &Clip) {
    DrawRunClipped(Text, X - TextWidth(Text) / 2, Y, Red, Green, Blue, Alpha, Clip);
}

void DrawTextParts(const std::string &Text1, const std::string &Text2, const std::string &Text3,
                   const std::string &Text4, const std::string &Text5, bool Flag1, bool Flag2, bool Flag3,
                   bool Flag4, bool Flag5, int16_t X, int16_t Y, uint8_t Red1, uint8_t Green1, uint8_t Blue1,
                   uint8_t Alpha1, uint8_t Red2, uint8_t Green2, uint8_t Blue2, uint8_t Alpha2,
                   uint8_t Lines) {
    // The parts are converted before they are joined, so that positions in the joined text match
    // the characters counted while drawing. Each part needs a string of its own here, because
    // parts may point into it until the end.
    std::string shown[5];
    const std::string *parts[5] = {&Text1, &Text2, &Text3, &Text4, &Text5};
    for (int k = 0; k < 5; ++k)
        parts[k] = &Shown(*parts[k], shown[k]);
    const bool flags[5] = {Flag1, Flag2, Flag3, Flag4, Flag5};
    std::string joined = *parts[0] + *parts[1] + *parts[2] + *parts[3] + *parts[4];
    size_t length = joined.size();
    if (length == 0)
        return;
    // The split blank, 1-based; 0 for one line.
    size_t split = 0;
    // Searches backwards from the middle. "one two three" has 13 characters, so the search starts
    // at position 6 and finds the blank at 4: the lines are "one" and "two three". Without a blank
    // in the first half the text stays on one line, as it does when the only one found is the very
    // first character, which would leave the first line empty.
    if (Lines == 2) {
        for (size_t p = length / 2; p >= 1; --p) {
            if (joined[p - 1] == ' ') {
                split = p;
                break;
            }
        }
        if (split == 1)
            split = 0;
    }
    int pen;
    int secondStart = 0;
    if (split == 0) {
        pen = X - TextWidth(joined) / 2;
    } else {
        // The split blank belongs to neither line, so it is left out of both widths.
        pen = X - TextWidth(joined.substr(0, split - 1)) / 2;
        secondStart = X - TextWidth(joined.substr(split)) / 2;
    }
    int y = Y;
    size_t position = 0; // 1-based position of the character being drawn
    // The glyphs are sent one at a time because the colour changes between parts while the pen
    // runs on.
    for (int k = 0; k < 5; ++k) {
        for (char ch : *parts[k]) {
            ++position;
            auto c = static_cast<uint8_t>(ch);
            // The position counts across all five parts, so the split may lie inside any of them.
            // The blank is swallowed: it moves the pen to the second line instead of advancing it.
            if (position == split) {
                pen = secondStart;
                y += FontLineHeight;
                continue;
            }
            if (c == ' ') {
                pen += FontBlankAdvance;
                continue;
            }
            if (flags[k])
                DrawGlyph(Glyph(c), static_cast<int16_t>(pen), static_cast<int16_t>(y), Red1, Green1, Blue1,
                          Alpha1);
            else
                DrawGlyph(Glyph(c), static_cast<int16_t>(pen), static_cast<int16_t>(y), Red2, Green2, Blue2,
                          Alpha2);
            pen += Advance(c);
        }
    }
}

// Adds characters until the line is too wide, then goes back to the start of the last word. For
// "ab cd" where only "ab c" fits, the first call returns "ab " and leaves Position at 4, and the
// next returns "cd". A word too wide for a line by itself gives an empty result, so the block ends
// before it.
std::string TakeWrappedLine(const std::string &Text, int &Position, int Width) {
    const int length = static_cast<int>(Text.size());
    if (Position > length || Position < 1)
        return std::string();
    const int start = Position;
    int wordStart = Position;
    std::string line;
    // Text[i - 1] is the character at 1-based position i.
    while (true) {
        char c = Text[Position - 1];
        line += c;
        if (line == " ")
            line.clear(); // leading blanks never start a line
        // A word starts at a character that follows a blank; this is where the next line begins if
        // the word does not fit.
        if (Position > 1 && Text[Position - 2] == ' ' && c != ' ')
            wordStart = Position;
        ++Position;
        // Blanks at the end are not measured, so a blank that passes the edge does not push the
        // word before it to the next line.
        if (TextWidth(TrimTrailingBlanks(line)) > Width) {
            Position = wordStart;
            return TrimLeadingBlanks(Text.substr(start - 1, wordStart - start));
        }
        if (Position > length)
            return line;
    }
}

namespace {
void DrawBlock(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, uint8_t r, uint8_t g, uint8_t b, uint8_t a,
               const std::string &textIn, bool centred) {
    // Wrapped as shown, so that no line starts or ends inside a UTF-8 letter.
    std::string scratch;
    const std::string &text = Shown(textIn, scratch);
    const int width = X2 - X1;
    const TClipRect clip{X1, Y1, X2, Y2};
    int position = 1;
    int y = Y1;
    while (true) {
        std::string line = TakeWrappedLine(text, position, width);
        if (line.empty())
            return;
        if (centred)
            DrawTextCenteredClipped(line, static_cast<int16_t>((X1 + X2) / 2), static_cast<int16_t>(y), r, g,
                                    b, a, clip);
        else
            DrawTextClipped(line, X1, static_cast<int16_t>(y), r, g, b, a, clip);
        y += FontLineHeight;
        // A line is drawn as long as it starts no lower than Y2, and the clip cuts what hangs
        // over. From 100 to 140 the lines start at 100, 116 and 132; 148 is past the edge.
        if (y > Y2)
            return;
    }
}
} // namespace

// Repeats the wrapping width and line step of DrawBlock without drawing; the two must stay alike,
// or the text would be cut at another line than the one that overflows.
std::string WholeBlockLines(const std::string &Text, int16_t X1, int16_t Y1, int16_t X2, int16_t Y2) {
    std::string scratch;
    const std::string &text = Shown(Text, scratch);
    int position = 1, y = Y1;
    while (true) {
        const int lineStart = position;
        const std::string line = TakeWrappedLine(text, position, X2 - X1);
        if (line.empty())
            return text;
        int top = 0, bottom = 0;
        // A line is judged by the rows of its glyphs, not by its full height: one at 132 whose
        // glyphs end at 145 is kept for a Y2 of 146, although the line itself would end at 148.
        InkRows(line, y, top, bottom);
        // lineStart was taken before the position moved on, so the result ends just before the
        // line that does not fit; it is empty when that is the first line.
        if (bottom > Y2)
            return text.substr(0, static_cast<std::size_t>(lineStart - 1));
        y += FontLineHeight;
    }
}

void DrawTextBlock(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, uint8_t Red, uint8_t Green, uint8_t Blue,
                   uint8_t Alpha, const std::string &Text) {
    DrawBlock(X1, Y1, X2, Y2, Red, Green, Blue, Alpha, Text, false);
}

void DrawTextBlockCentered(int16_t X1, int16_t Y1, int16_t X2, int16_t Y2, uint8_t Red, uint8_t Green,
                           uint8_t Blue, uint8_t Alpha, const std::string &Text) {
    DrawBlock(X1, Y1, X2, Y2, Red, Green, Blue, Alpha, Text, true);
}

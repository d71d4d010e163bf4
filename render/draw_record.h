// What a frame drew, kept apart from the GL emission: while recording is on, the menu primitives (sprites,
// panels, text) note every item they draw, with the box in which the pointer hovers it when the item
// reacts to the pointer. Tests read the list to see what a screen drew and to click an item by its text
// or its picture. A scripted run clicks and waits only on what a person could see and click: an item of
// the frame the screen shows now, on the screen, inside its clip and not fully transparent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TDrawnItem {
    enum TKind : uint8_t { KindSprite, KindPanel, KindText };
    TKind Kind = KindSprite;
    int16_t Set = -1; // the graphics set and frame of a sprite, -1 for panels and text
    int16_t Frame = -1;
    float X = 0, Y = 0, W = 0, H = 0; // the drawn rectangle
    uint8_t R = 255, G = 255, B = 255, A = 255;
    float Zoom = 1.0f;
    std::string Text;
    bool Hoverable = false;
    int16_t HoverLeft = 0, HoverTop = 0, HoverRight = 0, HoverBottom = 0; // inclusive
    // The rectangle a clipped item is cut to, by its edges: only the pixels from ClipLeft to ClipRight - 1
    // and from ClipTop to ClipBottom - 1 are drawn.
    bool Clipped = false;
    int16_t ClipLeft = 0, ClipTop = 0, ClipRight = 0, ClipBottom = 0;
    // A text's glyph rows, from the top of its tallest glyph to the bottom of its lowest (bottom exclusive).
    int16_t InkTop = 0, InkBottom = 0;
};

struct TDrawRecord {
    bool Active = false;
    std::vector<TDrawnItem> Items; // the current frame's items, in drawing order
    // The screen shows the recorded frame: set when it is presented, cleared when the next one begins and
    // when another picture takes the screen (a frame kept for a transition, the transition itself, an
    // effect, a video).
    bool Shown = false;
};
extern TDrawRecord DrawRecord;

// Tests without a GL context fill the GL table with no-ops and set this, so the menus run and draw.
extern bool DrawWithoutContext;
// A GL context exists, or the tests draw without one.
bool CanDraw();

// A new frame: the items of the last one are dropped (only while recording).
void BeginDrawRecord();
void RecordDrawn(const TDrawnItem &Item);
// Marks the item recorded last as reacting to the pointer inside the box.
void RecordHoverBox(int Left, int Top, int Right, int Bottom);
// The recorded frame is on the screen now.
void PresentDrawRecord();
// Another picture is on the screen now: nothing of the recorded frame can be seen.
void CoverDrawRecord();

// The width and height of the menu drawing space the items are recorded in.
constexpr int DrawRecordWidth = 800, DrawRecordHeight = 600;
// Why a person could not see and click the item where the frame drew it, or nullptr when they could: the
// screen shows the frame, the item is not fully transparent, its click point lies on the screen and inside
// its clip, and a text's glyph rows are wholly on the screen and inside its clip.
const char *ItemNotShownReason(const TDrawnItem &Item);
// The item of the frame that a click at the point (menu space) aimed at Item (one of the frame's) lands
// on: Item when the point lies in its box (its hover box, else its drawn rectangle within its clip) and
// no item drawn after it reacts to the pointer there (its hover box holds the point); else the last item
// drawn that reacts there, or nullptr.
const TDrawnItem *ItemClickLandsOn(const TDrawnItem &Item, int X, int Y);
// How a person would name the item: its text in quotes, "menu picture N", "picture S/F" or "a panel".
std::string DrawnItemName(const TDrawnItem &Item);

// The last item of the frame drawing the text (a hoverable one first), or nullptr.
const TDrawnItem *FindDrawnText(const std::string &Text);
// The last item of the frame drawing the frame of the set (a hoverable one first), or nullptr.
const TDrawnItem *FindDrawnFrame(int Set, int Frame);
// The same among the items a person could see and click (ItemNotShownReason); when none is, `drawn` (if
// given) is the item FindDrawn* would answer, so that the caller can say why it is not shown.
const TDrawnItem *FindShownText(const std::string &Text, const TDrawnItem **drawn = nullptr);
const TDrawnItem *FindShownFrame(int Set, int Frame, const TDrawnItem **drawn = nullptr);
// The point a person would click: the centre of the item's hover box, else of its drawn rectangle.
void ItemClickPoint(const TDrawnItem &Item, int &X, int &Y);

// What a frame drew, kept apart from the GL emission: while recording is on, the menu primitives (sprites,
// panels, text) note every item they draw, with the box in which the pointer hovers it when the item
// reacts to the pointer. Tests read the list to see what a screen showed and to click an item by its text
// or its picture; a scripted run clicks the same way.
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
};

struct TDrawRecord {
    bool Active = false;
    std::vector<TDrawnItem> Items; // the current frame's items, in drawing order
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

// The last item of the frame showing the text (a hoverable one first), or nullptr.
const TDrawnItem *FindDrawnText(const std::string &Text);
// The last item of the frame showing the frame of the set (a hoverable one first), or nullptr.
const TDrawnItem *FindDrawnFrame(int Set, int Frame);
// The point a person would click: the centre of the item's hover box, else of its drawn rectangle.
void ItemClickPoint(const TDrawnItem &Item, int &X, int &Y);

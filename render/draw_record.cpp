/*
 * Keeps the list of items the current frame drew and answers which of them could be seen and where
 * a click would land. A frame begins by emptying the list, drawing appends to it in order, and
 * presenting marks it as shown. The searches and click tests rely on that order, a later item
 * lying over an earlier one. Pointers they return lead into the list itself, so they hold only
 * until it is next added to or emptied.
 */
#include "render/draw_record.h"

#include "data/graphics_sets.h"
#include "platform/window.h"

TDrawRecord DrawRecord;
bool DrawWithoutContext = false;

bool CanDraw() {
    return DrawWithoutContext || GlContextExists();
}

void BeginDrawRecord() {
    // With recording off, the list stays as it was.
    if (DrawRecord.Active)
        DrawRecord.Items.clear();
    DrawRecord.Shown = false;
}

void PresentDrawRecord() {
    DrawRecord.Shown = true;
}

void CoverDrawRecord() {
    DrawRecord.Shown = false;
}

void RecordDrawn(const TDrawnItem &Item) {
    if (DrawRecord.Active)
        DrawRecord.Items.push_back(Item);
}

void RecordHoverBox(int Left, int Top, int Right, int Bottom) {
    // The box goes to the last item in the list, so this must directly follow the recording of its
    // item. An empty list has no last item to change.
    if (!DrawRecord.Active || DrawRecord.Items.empty())
        return;
    TDrawnItem &item = DrawRecord.Items.back();
    item.Hoverable = true;
    item.HoverLeft = static_cast<int16_t>(Left);
    item.HoverTop = static_cast<int16_t>(Top);
    item.HoverRight = static_cast<int16_t>(Right);
    item.HoverBottom = static_cast<int16_t>(Bottom);
}

namespace {
// Walks from the newest item back. A hoverable match ends the search even if a plain match was
// drawn later: with plain matches at 2 and 7 and a hoverable one at 5, the answer is 5; without
// the hoverable one it is 7.
template <typename Match> const TDrawnItem *FindLast(Match match) {
    const TDrawnItem *plain = nullptr;
    for (auto it = DrawRecord.Items.rbegin(); it != DrawRecord.Items.rend(); ++it) {
        if (!match(*it))
            continue;
        if (it->Hoverable)
            return &*it;
        if (plain == nullptr)
            plain = &*it;
    }
    return plain;
}

bool IsText(const TDrawnItem &i, const std::string &text) {
    return i.Kind == TDrawnItem::KindText && i.Text == text;
}

bool IsFrame(const TDrawnItem &i, int set, int frame) {
    return i.Kind == TDrawnItem::KindSprite && i.Set == set && i.Frame == frame;
}

bool Shown(const TDrawnItem &i) {
    return ItemNotShownReason(i) == nullptr;
}

// Inside the rectangle an item is cut to (edges: its right column and bottom row are not drawn).
bool InClip(const TDrawnItem &i, int x, int y) {
    return x >= i.ClipLeft && x < i.ClipRight && y >= i.ClipTop && y < i.ClipBottom;
}

bool InHoverBox(const TDrawnItem &i, int x, int y) {
    // Unlike the clip, the right and bottom edges count as inside: a box from 10 to 20 is 11
    // pixels wide.
    return x >= i.HoverLeft && x <= i.HoverRight && y >= i.HoverTop && y <= i.HoverBottom;
}

// The point lies where the item takes a click: its hover box, else the rectangle it was drawn in.
bool InBox(const TDrawnItem &i, int x, int y) {
    if (i.Hoverable)
        return InHoverBox(i, x, y);
    const bool drawn = x >= i.X && x < i.X + i.W && y >= i.Y && y < i.Y + i.H;
    return drawn && (!i.Clipped || InClip(i, x, y));
}
} // namespace

const TDrawnItem *FindDrawnText(const std::string &Text) {
    return FindLast([&](const TDrawnItem &i) { return IsText(i, Text); });
}

const TDrawnItem *FindDrawnFrame(int Set, int Frame) {
    return FindLast([&](const TDrawnItem &i) { return IsFrame(i, Set, Frame); });
}

const TDrawnItem *FindShownText(const std::string &Text, const TDrawnItem **drawn) {
    // Being shown is part of the match, so a hidden later copy of the text does not mask a visible
    // earlier one.
    const TDrawnItem *shown = FindLast([&](const TDrawnItem &i) { return IsText(i, Text) && Shown(i); });
    if (drawn != nullptr)
        *drawn = shown != nullptr ? shown : FindDrawnText(Text);
    return shown;
}

const TDrawnItem *FindShownFrame(int Set, int Frame, const TDrawnItem **drawn) {
    const TDrawnItem *shown =
        FindLast([&](const TDrawnItem &i) { return IsFrame(i, Set, Frame) && Shown(i); });
    if (drawn != nullptr)
        *drawn = shown != nullptr ? shown : FindDrawnFrame(Set, Frame);
    return shown;
}

const char *ItemNotShownReason(const TDrawnItem &Item) {
    if (!DrawRecord.Shown)
        return "the screen does not show the frame that drew it";
    if (Item.A == 0)
        return "it is fully transparent";
    int x = 0, y = 0;
    // Only the click point is tested, so an item may be partly off the screen: a plain one 100
    // wide at x -30 has its point at 20 and passes, at x -60 it has it at -10 and fails.
    ItemClickPoint(Item, x, y);
    if (x < 0 || y < 0 || x >= DrawRecordWidth || y >= DrawRecordHeight)
        return "it lies outside the screen";
    if (Item.Clipped && !InClip(Item, x, y))
        return "it lies outside its box";
    if (Item.Kind == TDrawnItem::KindText) {
        // A text counts once it can be read: the whole height of its glyphs.
        if (Item.InkTop < 0 || Item.InkBottom > DrawRecordHeight)
            return "its text is cut by the screen's edge";
        if (Item.Clipped && (Item.InkTop < Item.ClipTop || Item.InkBottom > Item.ClipBottom))
            return "its text is cut by its box";
    }
    return nullptr;
}

const TDrawnItem *ItemClickLandsOn(const TDrawnItem &Item, int X, int Y) {
    // The last of the items that react to the pointer there and Item, when it holds the point.
    const TDrawnItem *landed = nullptr;
    for (const TDrawnItem &i : DrawRecord.Items) {
        // Compared by address: Item must be the list's own element, as a copy would never be
        // found.
        if (&i == &Item) {
            if (InBox(Item, X, Y))
                landed = &Item;
        } else if (i.Hoverable && InHoverBox(i, X, Y)) {
            // Each later hit replaces the earlier one, so the topmost wins. Items without a hover
            // box do not block the click, even when drawn over Item.
            landed = &i;
        }
    }
    return landed;
}

std::string DrawnItemName(const TDrawnItem &Item) {
    switch (Item.Kind) {
    case TDrawnItem::KindText:
        return "\"" + Item.Text + "\"";
    case TDrawnItem::KindPanel:
        return "a panel";
    case TDrawnItem::KindSprite:
        break;
    }
    if (Item.Set == SetMenu)
        return "menu picture " + std::to_string(Item.Frame);
    return "picture " + std::to_string(Item.Set) + "/" + std::to_string(Item.Frame);
}

void ItemClickPoint(const TDrawnItem &Item, int &X, int &Y) {
    if (Item.Hoverable) {
        // Integer division rounds the middle down for positive edges: a box from 10 to 21 gives
        // 15.
        X = (Item.HoverLeft + Item.HoverRight) / 2;
        Y = (Item.HoverTop + Item.HoverBottom) / 2;
    } else {
        X = static_cast<int>(Item.X + Item.W / 2);
        Y = static_cast<int>(Item.Y + Item.H / 2);
    }
}

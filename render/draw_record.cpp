#include "render/draw_record.h"

#include "platform/window.h"

TDrawRecord DrawRecord;
bool DrawWithoutContext = false;

bool CanDraw() {
    return DrawWithoutContext || GlContextExists();
}

void BeginDrawRecord() {
    if (DrawRecord.Active)
        DrawRecord.Items.clear();
}

void RecordDrawn(const TDrawnItem &Item) {
    if (DrawRecord.Active)
        DrawRecord.Items.push_back(Item);
}

void RecordHoverBox(int Left, int Top, int Right, int Bottom) {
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
} // namespace

const TDrawnItem *FindDrawnText(const std::string &Text) {
    return FindLast([&](const TDrawnItem &i) { return i.Kind == TDrawnItem::KindText && i.Text == Text; });
}

const TDrawnItem *FindDrawnFrame(int Set, int Frame) {
    return FindLast([&](const TDrawnItem &i) {
        return i.Kind == TDrawnItem::KindSprite && i.Set == Set && i.Frame == Frame;
    });
}

void ItemClickPoint(const TDrawnItem &Item, int &X, int &Y) {
    if (Item.Hoverable) {
        X = (Item.HoverLeft + Item.HoverRight) / 2;
        Y = (Item.HoverTop + Item.HoverBottom) / 2;
    } else {
        X = static_cast<int>(Item.X + Item.W / 2);
        Y = static_cast<int>(Item.Y + Item.H / 2);
    }
}

/*
 * Lays rectangular frames out on atlas pages and turns such a layout into the bytes of an atlas
 * file. PackAtlas sorts the scaled items tallest first, then fills page after page until nothing
 * is pending, trying page widths through Shelves. WriteAtlasFile writes a finished layout out in
 * page order. PlacedExtent gives the size used for packing as well as for the stored corners, so
 * both follow any change to it.
 */
#include "tools/lib/atlas_writer.h"

#include "data/binio.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

// The order and width of these writes are the file format. Each count goes ahead of the items it
// counts, so a reader knows how many follow.
std::vector<uint8_t> WriteAtlasFile(const TAtlasLayout &layout) {
    BinWriter w;
    w.U32(0);
    w.U32(static_cast<uint32_t>(layout.Pages.size()));
    for (const TAtlasPageLayout &page : layout.Pages) {
        w.U32(page.Width);
        w.U32(page.Height);
        w.U32(static_cast<uint32_t>(page.Entries.size()));
        w.U32(page.Kind);
        w.U32(page.Scale);
        w.U32(page.Border);
        for (const TAtlasEntry &e : page.Entries) {
            w.I32(e.X0);
            w.I32(e.Y0);
            w.I32(e.X1);
            w.I32(e.Y1);
            w.ShortString(e.FileName, atlasfmt::FileNameLength);
            w.ShortString(e.FrameName, atlasfmt::FrameNameLength);
        }
    }
    return w.Take();
}

// With size 10 and scale 50 the last pixel lands at 9 * 50 / 100 = 4, so the extent is 5, or 7
// with a border pixel on both sides. The product is taken in 64 bits so that a large size cannot
// overflow.
int32_t PlacedExtent(int32_t size, uint32_t scale, bool border) {
    // The last pixel of a scaled frame lands at (size - 1) * scale / 100.
    const int32_t scaled =
        size <= 0 ? 0 : static_cast<int32_t>((static_cast<int64_t>(size) - 1) * scale / 100) + 1;
    return scaled + (border ? 2 : 0);
}

namespace {

// Item is an index into the caller's items, which survives sorting and erasing; W and H are placed
// extents, border included.
struct TSlot {
    size_t Item;
    int32_t W, H;
};
struct TSpot {
    size_t Item;
    int32_t X, Y;
};

// Shelf packing of `order` into a page `width` wide and at most `maxHeight` high. Returns the spots of
// the items that fit (in packing order) and the height used.
std::vector<TSpot> Shelves(const std::vector<TSlot> &order, int32_t width, int32_t maxHeight, int32_t &used) {
    std::vector<TSpot> spots;
    int32_t x = 0, y = 0, shelf = 0;
    used = 0;
    for (const TSlot &s : order) {
        if (s.W > width)
            continue;
        // The shelf is full: the next one starts below its tallest item. At width 64, a 40 by 30
        // item followed by a 30 by 20 one puts the second at (0, 30).
        if (x + s.W > width) {
            y += shelf;
            x = 0;
            shelf = 0;
        }
        if (y + s.H > maxHeight)
            continue; // too tall for what is left: it goes to a later page
        spots.push_back({s.Item, x, y});
        x += s.W;
        shelf = std::max(shelf, s.H);
        used = std::max(used, y + s.H);
    }
    return spots;
}

int32_t NextPowerOfTwo(int32_t v) {
    int32_t p = 4;
    while (p < v)
        p *= 2;
    return p;
}

} // namespace

TAtlasLayout PackAtlas(const std::vector<TAtlasItem> &items, const TAtlasPackOptions &options) {
    const int32_t maxSide = static_cast<int32_t>(options.MaxPageSide);
    std::vector<TSlot> pending;
    for (size_t i = 0; i < items.size(); ++i) {
        const TSlot s{i, PlacedExtent(items[i].Width, options.Scale, options.Border),
                      PlacedExtent(items[i].Height, options.Scale, options.Border)};
        // Refusing such items up front also guarantees that the packing loop ends: the first
        // pending item fits an empty full-size page, so each round places at least one.
        if (s.W > maxSide || s.H > maxSide || s.W <= 0 || s.H <= 0)
            throw std::invalid_argument("atlas item does not fit a page: " + items[i].FrameName);
        pending.push_back(s);
    }
    // Tallest first, so a shelf's first item sets its height and little is wasted above the rest.
    // The stable sort keeps items of equal size in input order, which makes the result repeatable.
    std::stable_sort(pending.begin(), pending.end(),
                     [](const TSlot &a, const TSlot &b) { return a.H != b.H ? a.H > b.H : a.W > b.W; });

    TAtlasLayout layout;
    while (!pending.empty()) {
        // The smallest power-of-two page that holds everything left, else a full page of what fits.
        int32_t bestW = maxSide, bestH = maxSide;
        int64_t bestArea = -1;
        for (int32_t w = 4; w <= maxSide; w *= 2) {
            int32_t used = 0;
            const std::vector<TSpot> spots = Shelves(pending, w, maxSide, used);
            if (spots.size() != pending.size())
                continue;
            const int32_t h = NextPowerOfTwo(used);
            const int64_t area = static_cast<int64_t>(w) * h;
            // Between equal areas the squarer page wins: 32 by 32 beats 16 by 64.
            if (bestArea < 0 || area < bestArea ||
                (area == bestArea && std::abs(w - h) < std::abs(bestW - bestH))) {
                bestArea = area;
                bestW = w;
                bestH = h;
            }
        }
        int32_t used = 0;
        std::vector<TSpot> spots = Shelves(pending, bestW, bestH, used);
        // Entries are stored in the order of the input items, not in packing order.
        std::sort(spots.begin(), spots.end(), [](const TSpot &a, const TSpot &b) { return a.Item < b.Item; });

        TAtlasPageLayout page;
        page.Width = static_cast<uint32_t>(bestW);
        page.Height = static_cast<uint32_t>(bestH);
        page.Kind = options.Kind;
        page.Scale = options.Scale;
        page.Border = options.Border ? 1 : 0;
        std::vector<bool> placed(items.size(), false);
        for (const TSpot &s : spots) {
            const TAtlasItem &item = items[s.Item];
            TAtlasEntry e;
            e.X0 = s.X;
            e.Y0 = s.Y;
            // Corners are inclusive, hence the -1: an extent of 7 at X 0 ends at 6.
            e.X1 = s.X + PlacedExtent(item.Width, options.Scale, options.Border) - 1;
            e.Y1 = s.Y + PlacedExtent(item.Height, options.Scale, options.Border) - 1;
            e.FileName = item.FileName;
            e.FrameName = item.FrameName;
            page.Entries.push_back(std::move(e));
            placed[s.Item] = true;
        }
        layout.Pages.push_back(std::move(page));
        // Removing the placed items keeps the rest sorted, so the next page needs no new sort.
        std::erase_if(pending, [&](const TSlot &s) { return placed[s.Item]; });
    }
    return layout;
}

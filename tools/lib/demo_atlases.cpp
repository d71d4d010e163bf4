#include "tools/lib/demo_atlases.h"

#include "data/binio.h"
#include "data/graphics_format.h"
#include "data/graphics_sets.h"
#include "data/texture_atlas.h"
#include "tools/lib/demo_menu_graphics.h"
#include "tools/lib/demo_paks.h"
#include "tools/lib/demo_water.h"

#include <cstdio>
#include <stdexcept>

namespace {

struct TDemoAtlas {
    std::string Name;
    std::vector<std::string> Sets; // file names without extension
    uint32_t MaxPageSide = 1024;
    size_t FramesPerSet = 0; // 0: every frame
    bool SetsApart = false;  // each set on pages of its own
};

const PakFile *FindPakFile(const DemoPakContents &paks, const std::string &fileName) {
    const std::string entry = PakEntryName(fileName);
    for (const std::vector<PakFile> *pak : {&paks.Pak25, &paks.Pak21, &paks.Pak01})
        for (const PakFile &f : *pak)
            if (f.Name == entry)
                return &f;
    return nullptr;
}

std::vector<TDemoAtlas> DemoAtlases() {
    // The frames drawn in play (keys, portraits, pointers) sit on the panel atlases, which a game
    // loads again when it starts; the menus list them too.
    const std::vector<std::string> inPlay = {"MapKeys", "Game_Menu_Xixty", "xCursors"};
    auto with = [&](std::vector<std::string> sets) {
        sets.insert(sets.end(), inPlay.begin(), inPlay.end());
        return sets;
    };
    std::vector<TDemoAtlas> atlases = {
        {"font", {"Font de"}},
        // The menu set's pages are laid out as the in-game options atlas lays them, which a level binds the
        // menu set's frames to: back in the menus the cached menu pages fit those coordinates.
        {"Menu", with({"Menu", "Menu_GH", "Menu_Eff", "Menu_Map", "Menu_Postawy Eff"}), 1024, 0, true},
        {"Game_Menu_Single", with({"Game_Menu_Single"})},
        {"Game_Menu_Split", with({"Game_Menu_Split"})},
        {"Options_Game", {"Menu"}},
        {"Logos", {"Logos"}},
        // Only the first frame of the end-of-level effect can be found in its set.
        {"BH_Eff", {"BH_Eff"}, 1024, 1},
        {"Effects2", {"Effects2"}},
    };
    for (int world = 1; world <= 4; ++world) {
        const std::string n = std::to_string(world);
        atlases.push_back({"Effects_0" + n, {"Effects"}});
        atlases.push_back({"Beasts 0" + n, {"Beasts"}});
    }
    const std::vector<std::vector<std::string>> worldSets = {
        {"001", "001a", "001b", "001fire2", "001fireL", "001fireF", "001fireR", "001fire_chrlic",
         "001_Effects"},
        {"002", "002 fire_candle01", "002 fire_candle02", "002_FireEmiter", "002 fire_stojan", "002 fireF",
         "002 fireL", "002 fireR"},
        {"003", "003_Trees", "003_Stones"},
        {"004", "004_Effects"}};
    for (int world = 0; world < 4; ++world)
        atlases.push_back({"00" + std::to_string(world + 1), worldSets[world], 2048});
    return atlases;
}

} // namespace

std::vector<TAtlasItem> ScanFc3Frames(const std::string &fileName, const std::vector<uint8_t> &bytes) {
    BinReader r(bytes);
    std::vector<TAtlasItem> items;
    const uint32_t n = r.U32();
    for (uint32_t i = 0; i < n && r.Ok(); ++i) {
        const uint32_t pixels = r.U32();
        const uint8_t length = r.U8();
        const uint8_t *name = r.Take(length);
        r.U32(); // canvas width
        r.U32(); // canvas height
        r.U32(); // rows
        const int32_t left = r.I32(), top = r.I32(), right = r.I32(), bottom = r.I32();
        r.Skip(8 + gfxfmt::Fc3PropertySize); // alpha flag, reserved, properties
        const size_t shapes = static_cast<size_t>(r.U16()) + r.U16() + r.U16();
        const size_t quads = r.U16(), heights = r.U16();
        r.Skip(shapes * ShapeQuadFileSize + quads * FrameQuadFileSize + heights * HeightQuadFileSize +
               pixels);
        if (!r.Ok() || name == nullptr)
            return {};
        items.push_back({fileName, std::string(reinterpret_cast<const char *>(name), length),
                         right - left + 1, bottom - top + 1});
    }
    return r.Ok() ? items : std::vector<TAtlasItem>{};
}

bool AddDemoAtlases(DemoPakContents &paks) {
    try {
        std::vector<PakFile> layouts;
        for (const TDemoAtlas &atlas : DemoAtlases()) {
            // Items packed together, in groups: one per set when the sets lie apart.
            std::vector<std::vector<TAtlasItem>> groups(1);
            std::vector<TAtlasItem> alone;
            for (const std::string &set : atlas.Sets) {
                if (atlas.SetsApart && !groups.back().empty())
                    groups.emplace_back();
                const std::string fileName = set + gfxfmt::ExtTrueColour;
                const PakFile *file = FindPakFile(paks, fileName);
                if (file == nullptr)
                    continue;
                std::vector<TAtlasItem> frames = ScanFc3Frames(fileName, file->Bytes);
                if (atlas.FramesPerSet > 0 && frames.size() > atlas.FramesPerSet)
                    frames.resize(atlas.FramesPerSet);
                for (TAtlasItem &item : frames) {
                    bool rock = false;
                    // A fog frame turns the rest of its page into colour without alpha, and the water
                    // pictures are drawn over their whole texture: each gets a page of its own.
                    const bool own = IsFogFrame(item.FrameName, rock) ||
                                     IsWholeTextureFrame(item.FrameName) ||
                                     IsOwnPageMenuFrame(item.FrameName);
                    (own ? alone : groups.back()).push_back(std::move(item));
                }
            }
            TAtlasPackOptions options;
            options.MaxPageSide = atlas.MaxPageSide;
            TAtlasLayout layout;
            for (const std::vector<TAtlasItem> &items : groups) {
                const TAtlasLayout part = PackAtlas(items, options);
                layout.Pages.insert(layout.Pages.end(), part.Pages.begin(), part.Pages.end());
            }
            for (const TAtlasItem &item : alone) {
                // A picture drawn over its whole texture fills its page: no ring around it.
                TAtlasPackOptions single = options;
                single.Border = !IsWholeTextureFrame(item.FrameName) && !IsOwnPageMenuFrame(item.FrameName);
                TAtlasLayout own = PackAtlas({item}, single);
                layout.Pages.insert(layout.Pages.end(), own.Pages.begin(), own.Pages.end());
            }
            layouts.push_back(
                PakFile{PakEntryName(atlas.Name + atlasfmt::Extension), WriteAtlasFile(layout)});
        }
        paks.Pak25.insert(paks.Pak25.end(), layouts.begin(), layouts.end());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "demo atlases: %s\n", e.what());
        return false;
    }
    return true;
}

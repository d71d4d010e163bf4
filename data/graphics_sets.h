// The graphics model: 51 numbered graphics sets, the frame table of 51 x 2001 frame slots, the frame
// record with its shapes, mesh and pixel stream, the palettes and the fixed set numbers.
//
// Types and globals only (plus tiny inline accessors), so the renderer can include it without the
// loaders. The look-ups live in data/graphics_sets.cpp, the file loaders in data/graphics_files.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr int GraphicsSetCount = 51;   // sets 0..50
constexpr int FrameSlotCount = 2001;   // frame slots 0..2000 per set
constexpr int MaxFrameNameLength = 35; // string[35]
constexpr int FramePropertySize = 20;
constexpr size_t PaletteSize = 1024; // 256 entries of red, green, blue and an unused byte
constexpr int HeroPaletteCount = 21;

// One corner of a shape quad, relative to the frame's anchor.
struct TShapeCorner {
    int32_t X = 0;
    int32_t Y = 0;
};

// 32 bytes in the files: four corners of i32 x, i32 y.
struct TShapeQuad {
    TShapeCorner P[4];
};

struct TMeshPoint2 {
    int32_t X = 0;
    int32_t Y = 0;
};
struct TMeshPoint3 {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Z = 0;
};
struct TMeshNormal {
    float X = 0;
    float Y = 0;
    float Z = 0;
};
// The ground's tilt at a vertex, as the light factor reads it; (0, 1, 0, 1) is flat ground.
struct TMeshOrientation {
    float A = 0;
    float B = 0;
    float C = 0;
    float D = 0;
};

// One sub-quad of a frame's mesh; 224 bytes in the files, fields in file order.
struct TFrameQuad {
    TMeshPoint2 Screen[4];     // screen-plane corners relative to the anchor, drawing order
    TMeshPoint3 Space[4];      // the same corners as points in space (lighting)
    TMeshNormal Normal[4];     // vertex normals (lighting)
    float U[4] = {0, 0, 0, 0}; // texture coordinates; the atlas builder overwrites them
    float V[4] = {0, 0, 0, 0};
    TMeshOrientation Orientation[4]; // ground tilt per vertex
};

struct THeightCorner {
    int16_t X = 0;
    int16_t Y = 0;
};

// 18 bytes in the files: four corners of i16 x, i16 y relative to the anchor, then the i16 height.
struct THeightQuad {
    THeightCorner P[4];
    int16_t Height = 0;
};

// Record sizes in the files.
constexpr size_t ShapeQuadFileSize = 32;
constexpr size_t FrameQuadFileSize = 224;
constexpr size_t HeightQuadFileSize = 18;

// One frame. A frame slot owns its record and everything the record points to except the palette,
// which belongs to `Palettes` (or `HeroPalettes`).
struct TFrameRec {
    std::string Name; // as stored (exact case), at most 35 characters
    int32_t Left = 0; // inclusive bounding box on the canvas; the anchor is canvas point (256, 256)
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    uint16_t CanvasWidth = 0;
    uint16_t CanvasHeight = 0;
    uint16_t RowCount = 0;                      // rows stored in Pixels
    uint8_t Properties[FramePropertySize] = {}; // true-colour frames only; word 0 Layer, word 1 ObjectKind
    std::unique_ptr<TShapeQuad[]> ShapeQuads1;  // walkable (or area codes for a few kinds)
    std::unique_ptr<TShapeQuad[]> ShapeQuads2;  // not walkable
    std::unique_ptr<TShapeQuad[]> ShapeQuads3;  // blocks sight
    uint16_t ShapeCount1 = 0;
    uint16_t ShapeCount2 = 0;
    uint16_t ShapeCount3 = 0;
    std::unique_ptr<uint8_t[]> Pixels; // encoded pixel stream (see graphics_format.h)
    uint32_t PixelSize = 0;
    // Encoding flags; precedence IsShadow, IsPaletted, IsTrueColour, HasAlpha.
    uint8_t IsShadow = 0;
    uint8_t HasAlpha = 0;
    uint8_t IsPaletted = 0;
    uint8_t IsTrueColour = 0;
    const uint8_t *Palette = nullptr; // PaletteSize bytes, paletted frames only; not owned
    // Atlas binding, filled by the atlas builder.
    uint8_t InAtlas = 0;
    uint32_t Texture = 0;
    uint16_t PageWidth = 0;
    uint16_t PageHeight = 0;
    float U0 = 0;
    float V0 = 0;
    float U1 = 0;
    float V1 = 0;
    int16_t Width = 0; // Right - Left + 1 (true-colour loader, atlas builder); 0 when never set
    int16_t Height = 0;
    float AtlasU = 0;
    float AtlasV = 0;
    uint16_t AtlasX = 0;
    uint16_t AtlasY = 0;
    std::unique_ptr<TFrameQuad[]> Quads; // lit mesh
    uint16_t QuadCount = 0;
    std::unique_ptr<THeightQuad[]> HeightQuads;
    uint16_t HeightQuadCount = 0;
};

// The little-endian u16 word k (0..9) of a frame's property block.
inline uint16_t FramePropertyWord(const TFrameRec &frame, int k) {
    if (k < 0 || k >= FramePropertySize / 2)
        return 0;
    return static_cast<uint16_t>(frame.Properties[2 * k] | (frame.Properties[2 * k + 1] << 8));
}
inline void SetFramePropertyWord(TFrameRec &frame, int k, uint16_t value) {
    if (k < 0 || k >= FramePropertySize / 2)
        return;
    frame.Properties[2 * k] = static_cast<uint8_t>(value);
    frame.Properties[2 * k + 1] = static_cast<uint8_t>(value >> 8);
}
inline int16_t FrameLayer(const TFrameRec &frame) {
    return static_cast<int16_t>(FramePropertyWord(frame, 0));
}
inline uint16_t FrameObjectKind(const TFrameRec &frame) {
    return FramePropertyWord(frame, 1);
}

// The pixel encoding a frame's flags select.
enum class TPixelEncoding : uint8_t { Shadow, Paletted, TrueColour, Rgb565Alpha, Rgb565 };

inline TPixelEncoding FrameEncoding(const TFrameRec &frame) {
    if (frame.IsShadow)
        return TPixelEncoding::Shadow;
    if (frame.IsPaletted)
        return TPixelEncoding::Paletted;
    if (frame.IsTrueColour)
        return TPixelEncoding::TrueColour;
    if (frame.HasAlpha)
        return TPixelEncoding::Rgb565Alpha;
    return TPixelEncoding::Rgb565;
}

// One set header. `Name` is the lower-cased DataPath + file name + extension of the file last
// loaded into the set (kept whole, however long the data path is); `FrameCount` that file's count.
struct TGraphicsSet {
    std::string Name;
    uint32_t FrameCount = 0;
};

extern TGraphicsSet GraphicsSets[GraphicsSetCount];
// FrameTable[set][index]; empty = no frame.
extern std::unique_ptr<TFrameRec> FrameTable[GraphicsSetCount][FrameSlotCount];
// Every palette of a paletted file, in load order; they stay until the program ends.
extern std::vector<std::unique_ptr<uint8_t[]>> Palettes;
extern int32_t PaletteCount;
// Three colour variants per hero class: index (class - 1) * 3 + variant. Empty = use the frame's own.
extern std::unique_ptr<uint8_t[]> HeroPalettes[HeroPaletteCount];
// The ".pal" file names of HeroPalettes, in table order.
extern const char *const HeroPaletteNames[HeroPaletteCount];

// The frame in a slot, or nullptr (also for a set or index out of range).
inline TFrameRec *GetFrame(int set, int index) {
    if (set < 0 || set >= GraphicsSetCount || index < 0 || index >= FrameSlotCount)
        return nullptr;
    return FrameTable[set][index].get();
}

// Fixed set numbers.
constexpr int HeroSetBase = 0;         // hero class c (1..7) is set c, paletted
constexpr int HeroShadowSetBase = 10;  // "hero0c_Sh" is set 10 + c
constexpr int HeroShadow2SetBase = 40; // "hero0c_Sh2" is set 40 + c
constexpr int SetMenuHeroes = 8;       // "Menu_Heroes"
constexpr int SetMenuPostawyEff = 9;   // "Menu_Postawy Eff"
constexpr int SetMenuEff = 18;         // "Menu_Eff"
constexpr int SetMenuMap = 19;         // "Menu_Map"
constexpr int SetEffects = 20;         // "Effects"
constexpr int SetBeasts = 21;          // "Beasts"
constexpr int SetGameMenuSingle = 22;  // "Game_Menu_Single"
constexpr int SetGameMenuSplit = 23;   // "Game_Menu_Split"
constexpr int SetFont = 24;            // "Font de"
constexpr int SetShadeMask = 25;       // "ShadeMask" at 0, "BH_Eff" at 1
constexpr int SetMapKeys = 26;         // "MapKeys"
constexpr int SetGameMenuXixty = 27;   // "Game_Menu_Xixty"
constexpr int SetMenu = 28;            // "Menu"
constexpr int SetMenuGH = 29;          // "Menu_GH"
constexpr int WorldSetFirst = 30;      // the loaded world's sets 30..38
constexpr int WorldSetLast = 38;
constexpr int SetLogos = 49;     // "Logos" or "Effects2"
constexpr int SetCursors = 50;   // "xCursors"
constexpr int CursorSetBase = 0; // first frame index of the cursors
constexpr float HeroShadowFactor = 0.8f;

// Sets searched by name (FindGraphicsSet); 0..8 are never found by name.
constexpr int FirstNamedSet = 9;

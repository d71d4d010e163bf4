/*
 * Draws extra map pictures and a panel glow once a typed chat line has passed CheckSecretChat.
 * That check calls LoadEffects2Texture, which loads the picture set and raises SecretSetLoaded;
 * the tick and the drawing functions test this flag and the menu state through SecretShown and
 * otherwise do nothing. Tables keyed by map file name decide what appears where. The fixed sprites
 * go through the draw list: AddSecretSprites inserts nodes whose values DrawSecretSprite later
 * takes back, while the world effects, the gate ornament and the glow are drawn directly.
 */
#include "world/secret_mode.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/player_view.h"
#include "data/graphics_files.h"
#include "data/graphics_sets.h"
#include "data/map_data.h"
#include "data/texture_list.h"
#include "platform/gl.h"
#include "render/map_sprites.h"
#include "world/draw_list.h"
#include "world/floors.h"
#include "world/light_cycle.h"
#include "world/world_tables.h"

uint8_t SecretSetLoaded = 0;
int32_t SecretClock = 0;
// Steps left of each glow, counted down from SecretFlashLength by DrawSecretFlash. Zero means
// faded and ready to be armed again.
int16_t SecretFlashTop = 0;
int16_t SecretFlashBottom = 0;

namespace {

constexpr int32_t SiteCheckSecretChat = 4730;
constexpr int32_t SiteLoadEffects2Texture = 4731;
constexpr int32_t SiteTickSecretEffect = 4732;
constexpr int32_t SiteDrawMapEffectWorld3 = 4733;
constexpr int32_t SiteDrawMapEffectWorld2 = 4734;
constexpr int32_t SiteDrawExitGateSecret = 4735;
constexpr int32_t SiteAddSecretSprites = 4736;
constexpr int32_t SiteDrawSecretSprite = 4737;
constexpr int32_t SiteDrawSecretFlash = 4738;

constexpr int32_t SetEffects2 = 49;
constexpr int32_t SetWorldFirst = 30;
constexpr int32_t SecretClockWrap = 10000;
constexpr int16_t SecretFlashLength = 100;

// The code as the transform below leaves it.
constexpr uint8_t SecretChatCode[] = {0xF7, 0xAA, 0xBE, 0xA8, 0x89, 0x88, 0x81, 0x9B,
                                      0x83, 0x47, 0x92, 0xEB, 0xE2, 0xD0, 0xCE};

// The position enters both the sum and the mask, so equal characters give different bytes at
// different places: a zero byte becomes 0x1B at position 0 and 0x37 at position 1. SecretChatCode
// holds results of this function, so changing a constant here means recomputing that table.
uint8_t Transform(uint8_t c, size_t position) {
    return static_cast<uint8_t>(((c + 13 * position + 71) & 0xFF) ^ ((0x5C + 7 * position) & 0xFF));
}

// The frame sequence of the rocks' animation (frame 19 + value).
constexpr uint8_t SecretFrames[41] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 2, 3, 4, 4, 4, 5, 4,
                                      5, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 4, 5, 4, 4, 4, 3, 2, 2, 2};

// One place in map coordinates for the map file named. PointOf returns the first match, so a
// second entry for the same map would have no effect.
struct TSecretPoint {
    const char *Map;
    int32_t X, Y;
};

constexpr TSecretPoint World3Effects[] = {{"map04_01.mpk", 2449, 1626},
                                          {"map04_02.mpk", 2001, 1568},
                                          {"map04_03.mpk", 2588, 1066},
                                          {"map04_04.mpk", 2778, 1351},
                                          {"map04_05.mpk", 1578, 3189}};
constexpr TSecretPoint World2Effects[] = {{"map02_01.mpk", 756, 1526},
                                          {"map02_02.mpk", 1029, 1770},
                                          {"map02_03.mpk", 1393, 327},
                                          {"map02_04.mpk", 2567, 444},
                                          {"map02_05.mpk", 1691, 2164}};

// AddSecretSprites replaces this with the current floor, so such a sprite passes the floor test on
// whichever floor is shown.
constexpr int32_t AnyFloor = -1;

// X and Y are the node's position in the draw list, not the picture's; the offset of the variant
// is added when drawing. Variant indexes SecretVariants, and Lift raises the picture above the
// ground.
struct TSecretSprite {
    const char *Map;
    int32_t Floor;
    int32_t X, Y;
    int32_t Variant;
    int32_t Lift;
};

// clang-format off
constexpr TSecretSprite SecretSprites[] = {
    {"map01_01.mpk", 0, 1396, 1028, 0, 40},
    {"map01_02.mpk", 0, 545, 1092, 0, 40},
    {"map01_02.mpk", 0, 1423, 149, 3, 0},
    {"map01_03.mpk", 0, 1518, 1071, 0, 40},
    {"map01_03.mpk", 0, 901, 1685, 1, 0},
    {"map01_04.mpk", 0, 606, 1056, 0, 0},
    {"map01_04.mpk", 1, 974, 693, 1, 0},
    {"map01_04.mpk", 0, 1620, 227, 4, 0},
    {"map01_05.mpk", 0, 1670, 982, 0, 40},
    {"map01_05.mpk", 1, 1198, 1099, 1, 0},
    {"map02_01.mpk", 0, 1899, 2282, 0, 0},
    {"map02_02.mpk", AnyFloor, 2584, 706, 2, 0},
    {"map02_02.mpk", 0, 2159, 840, 3, 0},
    {"map02_03.mpk", 0, 2472, 1023, 5, 0},
    {"map02_04.mpk", 0, 3498, 1240, 1, 0},
    {"map02_04.mpk", AnyFloor, 811, 410, 2, 0},
    {"map02_05.mpk", AnyFloor, 2207, 482, 0, 0},
    {"map02_05.mpk", 0, 535, 2902, 1, 0},
    {"map02_05.mpk", AnyFloor, 2296, 2944, 4, 0},
    {"map03_01.mpk", 0, 1101, 1371, 0, 0},
    {"map03_01.mpk", 0, 1515, 1315, 1, 0},
    {"map03_01.mpk", 0, 1570, 1430, 3, 0},
    {"map03_02.mpk", 1, 1064, 1769, 0, 0},
    {"map03_02.mpk", 0, 1907, 2434, 3, 0},
    {"map03_02.mpk", 0, 833, 1755, 4, 0},
    {"map03_03.mpk", 1, 1012, 1506, 0, 0},
    {"map03_03.mpk", 0, 1084, 1038, 1, 0},
    {"map03_03.mpk", 0, 1346, 1921, 3, 0},
    {"map03_04.mpk", 0, 1856, 2447, 3, 0},
    {"map03_04.mpk", 0, 951, 2210, 4, 0},
    {"map03_04.mpk", 0, 1481, 1857, 6, 0},
    {"map03_05.mpk", 0, 950, 425, 0, 0},
    {"map03_05.mpk", 0, 1535, 352, 1, 0},
    {"map03_05.mpk", 0, 2033, 1293, 3, 0},
    {"map03_05.mpk", 0, 749, 1495, 6, 0},
    {"map04_01.mpk", 0, 1256, 1243, 0, 0},
    {"map04_01.mpk", 0, 2780, 523, 1, 0},
    {"map04_02.mpk", 0, 2671, 1319, 3, 0},
    {"map04_02.mpk", 0, 1518, 2028, 4, 0},
    {"map04_02.mpk", 0, 1329, 839, 6, 0},
    {"map04_03.mpk", 0, 3205, 2282, 0, 0},
    {"map04_03.mpk", 0, 368, 1991, 1, 0},
    {"map04_03.mpk", 0, 2196, 2297, 3, 0},
    {"map04_04.mpk", 0, 2539, 2648, 0, 0},
    {"map04_04.mpk", 0, 532, 735, 1, 0},
    {"map04_04.mpk", 0, 3072, 451, 3, 0},
    {"map04_05.mpk", 0, 2551, 3090, 0, 0},
    {"map04_05.mpk", 0, 1185, 1990, 1, 0},
    {"map04_05.mpk", 0, 2186, 1819, 3, 0},
    {"map04_05.mpk", 0, 780, 3573, 4, 0},
    {"map04_05.mpk", 0, 1537, 429, 6, 0},
};
// clang-format on

// Each variant's offset from its node and its frames: an animated pair, or Second -1 for a still frame.
struct TSecretVariant {
    int32_t DX, DY;
    int32_t First, Second;
};
// The length 7 is repeated as the range check in DrawSecretSprite, so a new variant needs both
// changed.
constexpr TSecretVariant SecretVariants[7] = {{197, 233, 5, 6},   {223, 196, 2, 3},  {138, 186, 9, 10},
                                              {228, 216, 16, 17}, {217, 186, 4, -1}, {177, 132, 15, -1},
                                              {231, 227, 0, 1}};

// The gate ornament's offset by world.
constexpr int32_t GateOrnament[4][2] = {{274, 192}, {233, 192}, {229, 190}, {231, 181}};

// The secret mode's pictures show: the mode is on and a level, not the menu, is on the screen.
bool SecretShown() {
    return SecretSetLoaded != 0 && InMenu == 0;
}

// Animated sprites alternate between two frames every 30 game steps.
int32_t Animated(int32_t base) {
    // Game times 0 to 29 give base and 30 to 59 give base + 1. All callers share GameTime, so
    // their pictures change together.
    return base + ((GameTime / 30) % 2 != 0 ? 1 : 0);
}

const TFrameRec *Effects2(int32_t frame) {
    return GetFrame(SetEffects2, frame);
}

void DrawWhite(const TFrameRec *frame, int32_t x, int32_t y) {
    DrawSpriteColorAlpha(frame, x, y, false, 255, 255, 255, 255);
}

// Gives nullptr on a map without an entry, and the callers then draw nothing.
template <size_t N> const TSecretPoint *PointOf(const TSecretPoint (&points)[N]) {
    for (const TSecretPoint &p : points)
        if (CurrentMapFile == p.Map)
            return &p;
    return nullptr;
}

} // namespace

bool CheckSecretChat(const std::string &Line) {
    SetErrSite(SiteCheckSecretChat);
    // The equal length tested here also keeps the index in the loop below inside SecretChatCode.
    if (Line.size() != std::size(SecretChatCode))
        return false;
    for (size_t i = 0; i < Line.size(); ++i)
        if (Transform(static_cast<uint8_t>(Line[i]), i) != SecretChatCode[i])
            return false;
    // Typing the code again still returns true; the loader then returns at once because the set is
    // already there.
    LoadEffects2Texture();
    return true;
}

void LoadEffects2Texture() {
    SetErrSite(SiteLoadEffects2Texture);
    if (SecretSetLoaded)
        return;
    LoadFrameSet("Effects2", SetEffects2, 0, PakGraphics);
    TextureList.LoadTextures("Effects2", GL_LINEAR, 1.0f, 1.0f, PakGraphics);
    // Raised only after both loads, since the drawing functions take this flag to mean that the
    // frames can be used.
    SecretSetLoaded = 1;
    SecretClock = 0;
}

void TickSecretEffect() {
    SetErrSite(SiteTickSecretEffect);
    if (!SecretShown() || WorldNumber != 3)
        return;
    SecretClock += FrameTicks;
    // The reset doesn't show: a clock of 10000 is at entry 8 of SecretFrames and a clock of 0 at
    // entry 0, and both hold 2.
    if (SecretClock > SecretClockWrap)
        SecretClock = 0;
}

void DrawMapEffectWorld3() {
    SetErrSite(SiteDrawMapEffectWorld3);
    if (!SecretShown() || WorldNumber != 3)
        return;
    const TSecretPoint *p = PointOf(World3Effects);
    if (p == nullptr)
        return;
    // Each entry lasts 20 steps and the 41 entries repeat after 820. A clock of 300 gives entry
    // 15, which holds 3, so frame 22 is drawn.
    const int32_t step = std::max(SecretClock, 0) / 20 % static_cast<int32_t>(std::size(SecretFrames));
    // The grey follows the light cycle at half strength above a base of 50: a level of 100 gives
    // 100.
    const auto c = static_cast<uint8_t>(LightCycleLevel / 2 + 50);
    DrawSpriteColorAlpha(Effects2(19 + SecretFrames[step]), p->X - ViewX, p->Y - ViewY, false, c, c, c, 255);
}

void DrawMapEffectWorld2() {
    SetErrSite(SiteDrawMapEffectWorld2);
    if (!SecretShown() || WorldNumber != 2)
        return;
    const TSecretPoint *p = PointOf(World2Effects);
    if (p == nullptr)
        return;
    DrawWhite(Effects2(Animated(0)), p->X - ViewX, p->Y - ViewY);
    // Drawn second, so it lies over the animated picture; its offset is measured from the same map
    // point.
    DrawWhite(GetFrame(SetWorldFirst, 37), p->X - 232 - ViewX, p->Y - 186 - ViewY);
}

bool DrawExitGateSecret() {
    SetErrSite(SiteDrawExitGateSecret);
    if (!SecretShown())
        return false;
    // World numbers above 3 fall back to row 0, which keeps the index inside the table.
    const int32_t *at = GateOrnament[WorldNumber <= 3 ? WorldNumber : 0];
    DrawWhite(Effects2(Animated(11)), ExitGate.X + at[0] - ViewX,
              ExitGate.Y + at[1] - ExitGate.Height - ViewY);
    return true;
}

void AddSecretSpriteIf(int32_t Floor, int32_t X, int32_t Y, const char *MapFile, int32_t Index, int32_t Sub,
                       int32_t Extra, int16_t Kind) {
    if (CurrentMapFile == MapFile && Floor == CurrentFloor)
        InsertDrawNode(X, Y, Kind, Index, Sub, Extra);
}

void AddSecretSprites() {
    SetErrSite(SiteAddSecretSprites);
    if (!SecretShown())
        return;
    // Lift travels as the node's Index and Variant as its Sub, the meaning DrawSecretSprite gives
    // them. Swapping the two would still compile.
    for (const TSecretSprite &s : SecretSprites)
        AddSecretSpriteIf(s.Floor == AnyFloor ? CurrentFloor : s.Floor, s.X, s.Y, s.Map, s.Lift, s.Variant, 0,
                          DrawKindSecretSprite);
}

void DrawSecretSprite(int32_t X, int32_t Y, int32_t Index, int32_t Sub) {
    SetErrSite(SiteDrawSecretSprite);
    if (!SecretShown() || Sub < 0 || Sub >= 7)
        return;
    const TSecretVariant &v = SecretVariants[Sub];
    // Only the sign of Second is read. Animated yields First or First + 1, so the frames of a pair
    // have to be neighbours, as 9 and 10 are.
    const int32_t frame = v.Second < 0 ? v.First : Animated(v.First);
    const auto px = static_cast<int16_t>(X + v.DX), py = static_cast<int16_t>(Y + v.DY);
    const auto x = static_cast<int16_t>(px - ViewX);
    // The ground height is taken under the shifted point, not under the node. A node at (1396,
    // 1028) with variant 0 looks it up at (1593, 1261), and an Index of 40 then lifts the picture
    // by 40 more.
    const auto y = static_cast<int16_t>(py - GetFloorHeight(CurrentFloor, px, py) - Index - ViewY);
    DrawWhite(Effects2(frame), x, y);
}

void TriggerSecretFlash(bool Top) {
    int16_t &t = Top ? SecretFlashTop : SecretFlashBottom;
    // A running pulse is left alone, so calling this on every frame doesn't hold the glow at its
    // start.
    if (t < 1)
        t = SecretFlashLength;
}

void DrawSecretFlash(bool Top) {
    SetErrSite(SiteDrawSecretFlash);
    if (!SecretShown())
        return;
    int16_t &t = Top ? SecretFlashTop : SecretFlashBottom;
    // Time passes here and not in a tick function, so drawing the same half twice in a frame would
    // make its glow run twice as fast. The clamp keeps the alpha computed below within 0 to 255.
    t = static_cast<int16_t>(std::clamp<int32_t>(t - FrameTicks, 0, SecretFlashLength));
    if (t < 1)
        return;
    // The glow rises and then falls as t counts down: 100 gives alpha 0, 75 gives 128, 50 gives
    // 255 and 25 gives 127.
    const int32_t alpha = t < 50 ? t * 255 / 50 : 255 - (t - 50) * 255 / 50;
    static constexpr uint8_t Colours[4][3] = {
        {210, 225, 210}, {240, 220, 200}, {210, 210, 230}, {255, 255, 255}};
    const uint8_t *c = Colours[WorldNumber <= 3 ? WorldNumber : 0];
    const TFrameRec *frame = Effects2(25);
    if (NetGame && SplitScreen)
        DrawSpriteColorAlphaNoClip(frame, 1152, 249, false, c[0], c[1], c[2], static_cast<uint8_t>(alpha));
    else
        DrawSpriteColorAlpha(frame, 965, 347, false, c[0], c[1], c[2], static_cast<uint8_t>(alpha));
}

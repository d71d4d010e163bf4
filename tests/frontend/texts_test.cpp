// The text tables: their sizes and spot entries, the lookups that guard their indexes, kill notices and
// chat phrases, the font's glyphs, and the texts the game words itself in the boxes they are drawn in.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/font_map.h"
#include "core/game_state.h"
#include "data/graphics_files.h"
#include "data/graphics_sets.h"
#include "frontend/key_names.h"
#include "frontend/texts.h"
#include "render/font_text.h"
#include "tests/support/demo_play.h"
#include "tests/support/game_state_test.h"
#include "tests/support/graphics_fixture.h"

namespace {

// N is deduced from the array, so a whole table is copied without passing its length. A null entry
// becomes an empty string, because building a std::string from a null pointer is undefined.
template <std::size_t N> std::vector<std::string> Entries(const char *const (&table)[N]) {
    std::vector<std::string> v;
    for (const char *s : table)
        v.emplace_back(s != nullptr ? s : "");
    return v;
}

// Each table is flattened to plain strings under its name, so one loop can check them all and a
// failure can report the table and the entry's index.
struct TTable {
    std::string Name;
    std::vector<std::string> Entries;
};

// DeathTexts is listed empty and must stay last: the loop below fills it through t.back(), so a
// table added after it would receive the death texts instead.
std::vector<TTable> AllTables() {
    std::vector<TTable> t = {
        {"MenuTexts", std::vector<std::string>(std::begin(MenuTexts), std::end(MenuTexts))},
        {"MenuTexts2", Entries(MenuTexts2)},
        {"Taunts", std::vector<std::string>(Taunts.begin(), Taunts.end())},
        {"MapNames", Entries(MapNames)},
        {"BuiltInMapFiles", Entries(BuiltInMapFiles)},
        {"WorldNames", Entries(WorldNames)},
        {"WorldTitles", Entries(WorldTitles)},
        {"WorldNamesUpper", Entries(WorldNamesUpper)},
        {"WorldDescriptions", Entries(WorldDescriptions)},
        {"BotNames", Entries(BotNames)},
        {"HeroNames", Entries(HeroNames)},
        {"HeroNamesUpper", Entries(HeroNamesUpper)},
        {"HeroShortNames", Entries(HeroShortNames)},
        {"HeroAbilities", Entries(HeroAbilities)},
        {"HeroBios", Entries(HeroBios)},
        {"CreditsTexts", Entries(CreditsTexts)},
        {"DeathTexts", {}},
    };
    // Every TDeathText adds three entries in the order Before, After, Self. A failing index
    // therefore names its part: entry 7 is 7 / 3 = 2, the third text, and 7 % 3 = 1, its After.
    for (const auto &kind : DeathTexts)
        for (const TDeathText &d : kind)
            for (const char *s : {d.Before, d.After, d.Self})
                t.back().Entries.emplace_back(s != nullptr ? s : "");
    return t;
}

// The entries the game words itself: the world introductions, the heroes' stories and the credits.
std::vector<std::string> WrittenTexts() {
    // Unlike AllTables this drops the table names, so a check over these texts has to print the
    // text itself to show which one failed.
    std::vector<std::string> v;
    for (const auto &table : {Entries(WorldDescriptions), Entries(HeroBios), Entries(CreditsTexts)})
        v.insert(v.end(), table.begin(), table.end());
    return v;
}

} // namespace

// Other code picks these texts by number, so an entry inserted or removed would shift the ones
// behind it. The exact sizes and the entries sampled at both ends and in between catch such a
// shift.
TEST(Texts, TableSizesAndSpotEntries) {
    const struct {
        const char *what;
        std::size_t size, expected;
    } sizes[] = {{"MenuTexts", std::size(MenuTexts), 154},
                 {"MenuTexts2", std::size(MenuTexts2), 90},
                 {"DeathTexts kinds", std::size(DeathTexts), 9},
                 {"MapNames", std::size(MapNames), 20},
                 {"BuiltInMapFiles", std::size(BuiltInMapFiles), 20},
                 {"Taunts", Taunts.size(), 140},
                 {"WorldDescriptions", std::size(WorldDescriptions), 4},
                 {"BotNames", std::size(BotNames), 42},
                 {"HeroBios", std::size(HeroBios), 8},
                 {"CreditsTexts", std::size(CreditsTexts), 70}};
    for (const auto &s : sizes)
        EXPECT_EQ(s.size, s.expected) << s.what;

    // Both sides are held as std::string so that EXPECT_EQ compares characters; two const char
    // pointers would be compared by address. The match is exact, down to capitals and the trailing
    // space of MenuTexts2[3].
    const struct {
        std::string actual, expected;
    } entries[] = {
        {MenuTexts[0], "Last played"},
        {MenuTexts[10], ""},
        {MenuTexts[93], "P L A Y  N E X T  M A P"},
        {MenuTexts[136], ""},
        {MenuTexts[147].substr(0, 58), "Your system does not support hardware OpenGL acceleration."},
        {MenuTexts[153], "Back to manimenu"},
        {MenuTexts2[0], "Play tutorial"},
        {MenuTexts2[3], "This is your mana - your life, and you magic energy at the same time. "},
        {MenuTexts2[47], "To continue, press the Enter key."},
        {MenuTexts2[53], "Split screen resolution:"},
        {MenuTexts2[83], "Retrieve the games again"},
        {MapNames[14], "labyrinth Of Death"},
        {BuiltInMapFiles[0], "map01_01"},
        {BuiltInMapFiles[19], "Map04_05"},
        {WorldTitles[0], "The Prison"},
        {WorldNamesUpper[3], "ROCKS"},
        {BotNames[22], "Queen Of Fog"},
        {HeroNamesUpper[7], "ORC THE SLEUTH"},
        {HeroShortNames[3], "Skeleton"},
        {HeroAbilities[5], "Throws stones"},
        {TauntText(1, 12), "Get Out Of My Way, Looser! (6)"},
        {DeathTexts[6][0].Before, " was magnetized in gilotine by "},
    };
    for (const auto &e : entries)
        EXPECT_EQ(e.actual, e.expected);

    // The tutorial's item and boost texts open with their names; unused entries stay empty.
    const struct {
        int entry;
        const char *start;
    } openings[] = {{24, "TURBO: "},  {25, "BOMB: "},  {26, "FIRE TRAP: "}, {27, "MANA SUCKER: "},
                    {28, "MAGNET: "}, {35, "SWORD: "}, {36, "SHIELD: "},    {39, "VISION: "}};
    // rfind with start position 0 can match only at the very beginning, so the result is 0 for a
    // prefix and npos otherwise, even if the word occurs later in the text.
    for (const auto &o : openings)
        EXPECT_EQ(std::string(MenuTexts2[o.entry]).rfind(o.start, 0), 0u) << o.entry;
    // EXPECT_STREQ tells a null pointer from an empty string, so these unused entries have to be
    // "" and not null.
    for (int i : {48, 49, 56, 57, 58, 59, 84, 85, 86, 87, 88, 89})
        EXPECT_STREQ(MenuTexts2[i], "") << i;
    for (int i = 130; i <= 136; ++i)
        EXPECT_EQ(MenuTexts[i], "") << i;
    // The lambda reads the first character of each entry, so none may be null. Of the 70 entries
    // 28 hold text and the other 42 are blank lines.
    EXPECT_EQ(
        std::count_if(std::begin(CreditsTexts), std::end(CreditsTexts), [](const char *s) { return *s; }),
        28);
}

TEST(Texts, LookupsAnswerEmptyOutsideTheirTables) {
    for (const auto *table : {&HeroNames, &HeroNamesUpper, &HeroShortNames, &HeroAbilities, &HeroBios}) {
        // Heroes count from 1. Index 0 is inside the eight-entry tables but holds an empty text,
        // while -1 and 8 are the nearest indexes outside them.
        for (int hero : {-1, 0, 8, 1000})
            EXPECT_EQ(TableText(*table, hero), "") << hero;
        for (int hero = 1; hero <= 7; ++hero)
            EXPECT_NE(TableText(*table, hero), "") << hero;
    }
    // The world tables count from 0 and have four entries, so 3 is the last valid index and 4 the
    // first one beyond the end.
    for (const auto *table : {&WorldNames, &WorldTitles, &WorldNamesUpper, &WorldDescriptions}) {
        EXPECT_EQ(TableText(*table, -1), "");
        EXPECT_EQ(TableText(*table, 4), "");
        EXPECT_NE(TableText(*table, 3), "");
    }
    EXPECT_EQ(TableText(BuiltInMapFiles, 20), "");
    // Hero and phrase are each checked against their own range. The pair {1, 20} is one past the
    // first hero's 20 phrases, although 20 is well within the 140 entries of the whole table.
    const struct { int hero, phrase; } outside[] = {{0, 0}, {8, 0}, {-1, 3}, {1, -1}, {1, 20}, {7, 255}};
    for (const auto &o : outside)
        EXPECT_EQ(TauntText(o.hero, o.phrase), "") << o.hero << " " << o.phrase;
}

TEST(Texts, EveryHeroSaysTheSamePhrasesButTheSeventhOnceAndEachEndsInItsCategory) {
    for (int hero = 1; hero <= 7; ++hero)
        for (int phrase = 0; phrase < TauntsPerHero; ++phrase) {
            const std::string text = TauntText(hero, phrase);
            EXPECT_EQ(text, hero == 7 && phrase == 14 ? "You'll Pay For That! (7)" : TauntText(1, phrase))
                << hero << " " << phrase;
            // Integer division puts two neighbouring phrases in a category: 12 and 13 both end in
            // "(6)", and 14 starts "(7)".
            const std::string category = "(" + std::to_string(phrase / 2) + ")";
            // The subtraction is unsigned, so a text shorter than its category would wrap round
            // and make substr throw, which also fails the test.
            EXPECT_EQ(text.substr(text.size() - category.size()), category) << hero << " " << phrase;
        }
}

TEST(Texts, KillNoticesNameTheKillerUnlessTheKindHasItsOwnWordsForSelf) {
    // The number picks the hero's short name, 5 giving Golem and 7 Orc. A number outside the
    // table, such as 9, leaves the brackets empty.
    const std::string ann = NameTag("Ann", 5), bob = NameTag("Bob", 7);
    EXPECT_EQ(ann, "Ann (Golem)");
    EXPECT_EQ(NameTag("Nobody", 9), "Nobody ()");
    const struct {
        int kind, world;
        bool self;
        std::string expected;
    } cases[] = {
        {0, 0, false, "Ann (Golem) was killed by Bob (Orc)."},
        {0, 3, true, "Ann (Golem) was killed by Ann (Golem)."},
        {1, 2, false, "Ann (Golem) died."},
        {2, 0, false, "Ann (Golem) was bombed by Bob (Orc)."},
        {2, 1, true, "Ann (Golem) bombed self."},
        {3, 2, true, "Ann (Golem) was burned to death."},
        {4, 1, false, "Ann (Golem) was teleported to spears by Bob (Orc)."},
        {4, 2, true, "Ann (Golem) was teleported to nippers by Ann (Golem)."},
        {5, 3, false, "Ann (Golem) was teleported to fireball by Bob (Orc)."},
        {6, 2, false, "Ann (Golem) was magnetized between nippers by Bob (Orc)."},
        {6, 3, true, "Ann (Golem) magnetized in steam self."},
        {7, 2, true, "Ann (Golem) magnetized to dust self."},
        {8, 1, false, "Ann (Golem) was killed by beast!"},
        {9, 0, false, ""},
        {-1, 0, false, ""},
        {0, 4, false, ""},
    };
    // For a self kill the victim's tag is passed as the killer too. Kind 0 has no words for self
    // and so names Ann twice, while kind 2 uses its own and says "bombed self".
    for (const auto &c : cases)
        EXPECT_EQ(KillNoticeText(c.kind, c.world, ann, c.self ? ann : bob, c.self), c.expected)
            << c.kind << " " << c.world;

    // The fire of the first two worlds reads the same; a beast kills alike everywhere.
    for (int kind : {5, 7})
        EXPECT_EQ(KillNoticeText(kind, 0, ann, bob, false), KillNoticeText(kind, 1, ann, bob, false));
    // World 0 is the reference, so the loop starts at 1.
    for (int world = 1; world < DeathWorldCount; ++world)
        EXPECT_EQ(KillNoticeText(8, world, ann, bob, false), KillNoticeText(8, 0, ann, bob, false));
}

TEST(Texts, EveryCharacterIsAGlyphOfTheFont) {
    // The list is copied by its bounds, so its full length counts. The space is allowed separately
    // in the check and needs no glyph in the list.
    const std::string glyphs(std::begin(FontCharList), std::end(FontCharList));
    for (const TTable &table : AllTables())
        for (std::size_t i = 0; i < table.Entries.size(); ++i)
            for (char c : table.Entries[i])
                EXPECT_TRUE(c == ' ' || glyphs.find(c) != std::string::npos)
                    << table.Name << " " << i << ": code " << int(static_cast<uint8_t>(c));
    // The tilde marks the chosen item in a menu: the texts the game words itself never use it.
    for (const std::string &text : WrittenTexts())
        EXPECT_EQ(text.find('~'), std::string::npos) << text;
}

namespace {

// The glyphs of a line reach this far below its Y.
constexpr int LineInkBottom = 22;

// The demo data's font, measured as the game measures it.
class TextsInDemoFont : public GameStateTest {
protected:
    // The font's frames have to be loaded before BuildFontMap runs. If loading fails, ASSERT_TRUE
    // leaves SetUp at once and the test body is skipped.
    void SetUp() override {
        StartDemoPlay();
        ClearGraphicsState();
        ASSERT_TRUE(LoadFrameSet("Font de", SetFont, 0, PakGraphics));
        BuildFontMap();
    }
    // This runs even when SetUp stopped early, and undoes its steps in reverse order.
    void TearDown() override {
        ClearGraphicsState();
        EndDemoPlay();
    }

    // The lines of Text as DrawTextBlock wraps it to Width; empty when the block would end before the
    // text does (a word wider than the box).
    static std::vector<std::string> BlockLines(const std::string &text, int width) {
        std::vector<std::string> lines;
        // Positions count from 1, and TakeWrappedLine moves this one past the text it has taken.
        // The loop ends at the first empty line.
        int position = 1;
        while (true) {
            std::string line = TakeWrappedLine(text, position, width);
            if (line.empty())
                break;
            lines.push_back(line);
        }
        // After a text of 10 characters is used up the position is 11. A position of 10 or less
        // means wrapping stopped early, and the empty result then makes Fits answer false.
        if (position <= static_cast<int>(text.size()))
            lines.clear();
        return lines;
    }
    // The last line's glyphs end above Bottom.
    static bool Fits(std::size_t lines, int top, int bottom) {
        // The test for lines > 0 must come first: lines is unsigned, so 0 - 1 would wrap to a huge
        // number. Only the line steps between the first and last line are counted, then the last
        // line's ink.
        return lines > 0 && top + FontLineHeight * static_cast<int>(lines - 1) + LineInkBottom <= bottom;
    }
};

} // namespace

TEST_F(TextsInDemoFont, WrittenTextsFitTheirBoxes) {
    // The hero panel fully open (its narrower mode) and the world introduction.
    for (int hero = 1; hero <= 7; ++hero) {
        // The box is 345 pixels wide. With its top at 107 and its bottom at 575, the line steps
        // may add up to at most 575 - 107 - 22 = 446 pixels.
        const std::vector<std::string> lines = BlockLines(HeroBios[hero], 780 - 435);
        EXPECT_TRUE(Fits(lines.size(), 60 + 47, 575)) << "hero " << hero << ": " << lines.size() << " lines";
    }
    for (int world = 0; world < CampaignWorldCount; ++world) {
        // Here the width is 610, and the line steps have 510 - 120 - 22 = 368 pixels.
        const std::vector<std::string> lines = BlockLines(WorldDescriptions[world], 705 - 95);
        EXPECT_TRUE(Fits(lines.size(), 120, 510)) << "world " << world << ": " << lines.size() << " lines";
    }
    // Credits are measured as single unwrapped lines. Centred on x 400, a line of 800 pixels just
    // reaches both edges of the screen.
    for (const char *line : CreditsTexts)
        EXPECT_LE(TextWidth(line), 800) << line;
}

// The message log (wrapping by the font's widths, the 100-line history, the 21-line bound of one message
// from a peer), the names the match results show, and the copy of a hero's portrait into the menu
// texture's slot (bounded by the slot's page, whatever the frame's pixel rows say).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/font_map.h"
#include "core/players.h"
#include "data/graphics_format.h"
#include "data/graphics_sets.h"
#include "frontend/hero_portrait.h"
#include "frontend/message_log.h"
#include "platform/gl.h"
#include "render/draw_record.h"
#include "tests/support/font_fixture.h"
#include "tests/support/game_state_test.h"

namespace {

// The width of a line as the wrap counts it: glyphs overlap by 4 pixels, a blank is 10 wide.
int WrapWidth(const std::string &line) {
    int w = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<uint8_t>(line[i]);
        w += c == ' ' ? 10 : CharWidths[c] - (i == 0 ? 0 : 4);
    }
    return w;
}

class MessageLogTest : public GameStateTest {
protected:
    void SetUp() override {
        BuildFixtureFont(0);
        ClearMessageLog();
    }
};

} // namespace

TEST_F(MessageLogTest, MessagesWrapAtTheLineWidthAndKeepEveryCharacter) {
    const std::string text = "Nia: the key is behind the second door, left of the guillotine; take the torch "
                             "and mind the rats, they come out at night.";
    const std::vector<std::string> lines = WrapMessageText(text);
    ASSERT_GE(lines.size(), 2u);
    std::string joined;
    for (const std::string &line : lines) {
        EXPECT_LE(WrapWidth(line), MessageLineWidth) << line;
        joined += line;
    }
    EXPECT_EQ(joined, text);
    // Every line but the last was full: its next character would not have fitted.
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        EXPECT_GT(WrapWidth(lines[i] + lines[i + 1][0]), MessageLineWidth);
    EXPECT_TRUE(WrapMessageText("").empty());
}

// A message in UTF-8 wraps as it is shown, each letter of more than one byte one stand-in: no line ends or
// starts inside a letter (a line cut there would show its half letter as Windows-1250 glyphs).
TEST_F(MessageLogTest, AUtf8MessageWrapsBetweenItsLetters) {
    std::string text = "Zo\xC3\xAB:";
    for (int i = 0; i < 40; ++i)
        text += " caf\xC3\xA9";
    const std::vector<std::string> lines = WrapMessageText(text);
    ASSERT_GE(lines.size(), 2u);
    std::string joined;
    for (const std::string &line : lines)
        joined += line;
    EXPECT_EQ(joined, FontShownText(text));
    EXPECT_EQ(joined.substr(0, 9), "Zo?: caf?");
}

TEST_F(MessageLogTest, ALastCharacterThatStartsALineStaysOnItsOwn) {
    std::string text;
    while (WrapWidth(text + "m") <= MessageLineWidth)
        text += "m";
    const std::vector<std::string> lines = WrapMessageText(text + "x");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], text);
    EXPECT_EQ(lines[1], "x");
}

TEST_F(MessageLogTest, AMessageFromAPeerWrapsIntoAtMost21Lines) {
    const std::vector<std::string> lines = WrapMessageText(std::string(20000, 'W'));
    EXPECT_EQ(lines.size(), static_cast<size_t>(MessageMaxLines));
    AddMessage(std::string(20000, 'W'));
    EXPECT_EQ(MessageCount, MessageMaxLines);
}

TEST_F(MessageLogTest, TheLogKeepsTheNewest100Lines) {
    for (int i = 0; i < 105; ++i)
        AddMessage("line " + std::to_string(i));
    EXPECT_EQ(MessageCount, MessageLogCapacity);
    EXPECT_EQ(MessageLog[0], "line 5");
    EXPECT_EQ(MessageLog[MessageLogCapacity - 1], "line 104");
    EXPECT_EQ(MessageLogTop, MessageLogCapacity);
    ClearMessageLog();
    EXPECT_EQ(MessageCount, 0);
    EXPECT_EQ(MessageLogTop, 0);
}

// A reader of the log (the terminal's "chat:" lines) finds every line once, in order, also after the
// 100th, when each new line pushes out the oldest and the count stays at 100.
TEST_F(MessageLogTest, EveryLineIsFoundOnceAlsoAfterTheHundredth) {
    uint64_t seen = MessageLinesAppended;
    for (int i = 0; i < 115; ++i) {
        AddMessage("line " + std::to_string(i));
        EXPECT_EQ(MessageLinesSince(seen), std::vector<std::string>{"line " + std::to_string(i)});
    }
    EXPECT_TRUE(MessageLinesSince(seen).empty());
    // More lines at once than the log holds: the ones it still holds.
    for (int i = 0; i < 130; ++i)
        AddMessage("burst " + std::to_string(i));
    const std::vector<std::string> burst = MessageLinesSince(seen);
    ASSERT_EQ(burst.size(), static_cast<size_t>(MessageLogCapacity));
    EXPECT_EQ(burst.front(), "burst 30");
    EXPECT_EQ(burst.back(), "burst 129");
    // A log emptied before the reader came: the lines since.
    AddMessage("gone");
    ClearMessageLog();
    AddMessage("after");
    EXPECT_EQ(MessageLinesSince(seen), std::vector<std::string>{"after"});
}

TEST(ResultNames, WinnersAndTheMostDeadAreFound) {
    const struct {
        const char *Case;
        int Players;
        int Scores[3], Wins[3], Deaths[3], Winner;
        const char *Level, *Total, *MostDead;
    } cases[] = {
        {"no players", 0, {}, {}, {}, -1, "???", "???", "???"},
        {"clear leader", 3, {10, 40, 20}, {0, 1, 0}, {1, 0, 3}, 1, "B", "B", "C"},
        {"equal score, more wins", 3, {30, 30, 5}, {0, 1, 0}, {2, 2, 0}, 0, "A", "B", "A"},
        {"equal score and wins", 3, {30, 30, 5}, {1, 1, 0}, {1, 1, 0}, -1, "???", "A", "A"},
        {"nobody scored, won or died", 3, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, -1, "???", "???", "???"},
        {"no score, one earlier win", 3, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}, -1, "???", "B", "???"},
    };
    for (const auto &c : cases) {
        PlayerCount = static_cast<uint16_t>(c.Players);
        for (int i = 0; i < 3; ++i) {
            TPlayerRec &p = PlayerRecords[i];
            p.Name = std::string(1, static_cast<char>('A' + i));
            p.Score = c.Scores[i];
            p.LevelsWon = static_cast<uint16_t>(c.Wins[i]);
            p.Deaths = static_cast<uint16_t>(c.Deaths[i]);
            p.LevelWinner = i == c.Winner ? 1 : 0;
        }
        EXPECT_EQ(LevelWinnerName(), c.Level) << c.Case;
        EXPECT_EQ(TotalWinnerName(), c.Total) << c.Case;
        EXPECT_EQ(MostDeadName(), c.MostDead) << c.Case;
    }
}

namespace {

struct TUpload {
    int X = -1, Y = -1, W = 0, H = 0;
    std::vector<uint8_t> Pixels;
} Uploaded;

// A true-colour portrait frame of the hero set whose box is 6 x 2 from (Left, Top); its pixel rows are
// given as bytes (row: y, span count, 2 spare; span: x, count, then blue, green, red, alpha per pixel).
TFrameRec &PortraitFrame(int index, int left, int top, std::vector<uint8_t> rows, int rowCount) {
    auto f = std::make_unique<TFrameRec>();
    f->Left = left;
    f->Top = top;
    f->Right = left + 5;
    f->Bottom = top + 1;
    f->Width = 6;
    f->Height = 2;
    f->IsTrueColour = 1;
    f->RowCount = static_cast<uint16_t>(rowCount);
    f->PixelSize = static_cast<uint32_t>(rows.size());
    f->Pixels = std::make_unique<uint8_t[]>(rows.size());
    if (!rows.empty())
        std::memcpy(f->Pixels.get(), rows.data(), rows.size());
    FrameTable[SetMenuHeroes][index] = std::move(f);
    return *FrameTable[SetMenuHeroes][index];
}

void Word(std::vector<uint8_t> &b, int v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

class Portrait : public GameStateTest {
protected:
    void SetUp() override {
        FillGlTableWithNoOps(gl);
        DrawWithoutContext = true;
        gl.TexSubImage2D = [](GLenum, GLint, GLint x, GLint y, GLsizei w, GLsizei h, GLenum, GLenum,
                              const void *pixels) {
            Uploaded = {x, y, w, h, {}};
            const auto *p = static_cast<const uint8_t *>(pixels);
            Uploaded.Pixels.assign(p, p + static_cast<size_t>(w) * h * 4);
        };
        Uploaded = TUpload{};
        auto slot = std::make_unique<TFrameRec>();
        slot->Texture = 7;
        slot->AtlasX = 0;
        slot->AtlasY = 0;
        slot->PageWidth = 256;
        slot->PageHeight = 512;
        FrameTable[SetMenu][PortraitSlotFrame] = std::move(slot);
    }
};

} // namespace

TEST_F(Portrait, AHerosPortraitIsCopiedIntoTheSlotAndDrawnFromThere) {
    // Row 0 of the box: two pixels from column 1; row 1 is not stored.
    std::vector<uint8_t> rows;
    Word(rows, 300), Word(rows, 1), Word(rows, 0);
    Word(rows, 101), Word(rows, 2);
    for (uint8_t v : {10, 20, 30, 255, 40, 50, 60, 128})
        rows.push_back(v);
    TFrameRec &f = PortraitFrame(2, 100, 300, rows, 1);
    LoadHeroPortrait(3, 0, PortraitSlotFrame);
    // The box is 6 wide, rounded up to 8.
    ASSERT_EQ(Uploaded.W, 8);
    ASSERT_EQ(Uploaded.H, 2);
    const std::vector<uint8_t> expected = {0, 0, 0, 0, 30, 20, 10, 255, 60, 50, 40, 128};
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), Uploaded.Pixels.begin()));
    EXPECT_EQ(Uploaded.Pixels[8 * 4 + 4], 0) << "row 1 stays transparent";
    EXPECT_FLOAT_EQ(f.U0, 0.0f);
    EXPECT_FLOAT_EQ(f.U1, 6.0f / 256);
    EXPECT_FLOAT_EQ(f.V1, 2.0f / 512);
}

TEST_F(Portrait, HeroNumbersOutsideTheClassesShowTheNearestClass) {
    std::vector<uint8_t> none;
    PortraitFrame(0, 0, 0, none, 0).U1 = -1;
    PortraitFrame(6, 0, 0, none, 0).U1 = -1;
    for (int hero : {0, 9}) {
        LoadHeroPortrait(static_cast<int16_t>(hero), 0, PortraitSlotFrame);
        EXPECT_GT(GetFrame(SetMenuHeroes, hero == 0 ? 0 : 6)->U1, 0.0f) << hero;
    }
}

TEST_F(Portrait, PixelRowsOutsideTheBoxOrTheSlotsPageAreLeftOut) {
    // A span that runs past the box's right edge: the walk stops there and nothing lands outside.
    std::vector<uint8_t> rows;
    Word(rows, 0), Word(rows, 1), Word(rows, 0);
    Word(rows, 4), Word(rows, 5);
    rows.insert(rows.end(), 5 * 4, 200);
    PortraitFrame(1, 0, 0, rows, 1);
    LoadHeroPortrait(2, 0, PortraitSlotFrame);
    ASSERT_EQ(Uploaded.Pixels.size(), 8u * 2 * 4);
    for (uint8_t v : Uploaded.Pixels)
        EXPECT_EQ(v, 0);
    // A slot near its page's corner takes only what fits.
    FrameTable[SetMenu][PortraitSlotFrame]->AtlasX = 252;
    FrameTable[SetMenu][PortraitSlotFrame]->AtlasY = 511;
    LoadHeroPortrait(2, 0, PortraitSlotFrame);
    EXPECT_EQ(Uploaded.W, 4);
    EXPECT_EQ(Uploaded.H, 1);
}

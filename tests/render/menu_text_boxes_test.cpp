// Every text the menus draw, laid out by the screens themselves with the demo data's font, lies wholly in
// the box it is drawn in: on the 800 x 600 menu space (which a larger window only stretches), inside the
// clip it is drawn with (no line cut at a block's bottom), never across the edge of a panel under it, and
// clear of every other text. Each screen is drawn frame by frame while it settles, so a sliding panel is
// looked at in every position it passes through; the hero texts for every hero, the map titles of every
// world, the credits at every point of their roll.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/font_map.h"
#include "core/main_loop.h"
#include "core/map_catalogue.h"
#include "core/players.h"
#include "core/random.h"
#include "core/settings.h"
#include "data/graphics_sets.h"
#include "data/saves.h"
#include "frontend/current_save.h"
#include "frontend/hero_portrait.h"
#include "frontend/hero_screens.h"
#include "frontend/lobby.h"
#include "frontend/map_browser.h"
#include "frontend/menu_helpers.h"
#include "frontend/menu_screens.h"
#include "frontend/message_log.h"
#include "frontend/network_screens.h"
#include "frontend/options_screen.h"
#include "frontend/play_list.h"
#include "frontend/texts.h"
#include "media/video.h"
#include "net/network.h"
#include "net/web_game_list.h"
#include "render/draw_record.h"
#include "render/font_text.h"
#include "tests/render/menu_picture.h"
#include "tools/lib/demo_font.h"
#include "tools/lib/demo_videos.h"

namespace {

struct TBox {
    int Left, Top, Right, Bottom; // edges: Right and Bottom are the first column and row outside
};

// The glyphs' box: blanks at either end of a line draw nothing.
TBox InkBox(const TDrawnItem &i) {
    const std::size_t first = i.Text.find_first_not_of(' '), last = i.Text.find_last_not_of(' ');
    if (first == std::string::npos)
        return {static_cast<int>(i.X), i.InkTop, static_cast<int>(i.X), i.InkBottom};
    const int left = static_cast<int>(i.X) + FontBlankAdvance * static_cast<int>(first);
    return {left, i.InkTop, left + TextWidth(i.Text.substr(first, last - first + 1)), i.InkBottom};
}

bool Inside(const TBox &a, const TBox &b) {
    return a.Left >= b.Left && a.Right <= b.Right && a.Top >= b.Top && a.Bottom <= b.Bottom;
}

bool Overlap(const TBox &a, const TBox &b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

std::string Describe(const TBox &b) {
    return "(" + std::to_string(b.Left) + "," + std::to_string(b.Top) + ")-(" + std::to_string(b.Right) +
           "," + std::to_string(b.Bottom) + ")";
}

// The boxes of a text's glyphs as DrawGlyph places them, less their lowest row: the letters' shadow falls
// a pixel below them, and rows of text set 12 pixels apart (the results' rows) touch there.
std::vector<TBox> GlyphBoxes(const TDrawnItem &i) {
    std::vector<TBox> boxes;
    int pen = static_cast<int>(i.X);
    const std::string text = FontTextIsUtf8(i.Text) ? FontShownText(i.Text) : i.Text;
    for (char ch : text) {
        const uint8_t c = FontShownChar(static_cast<uint8_t>(ch));
        if (c == ' ') {
            pen += FontBlankAdvance;
            continue;
        }
        if (const TFrameRec *f = GetFrame(SetFont, CharGlyph[c]); f != nullptr && f->Height > 0) {
            const int top = static_cast<int>(i.Y) + f->Top;
            boxes.push_back({pen, top, pen + f->Width, top + f->Height - 1});
        }
        pen += CharWidths[c] - 4;
    }
    return boxes;
}

// Two texts whose letters cover the same pixels; a line's box alone may reach into the next line's where
// no letter of either does.
// Rows: letters that share only that many rows touch without covering each other.
bool GlyphsMeet(const TDrawnItem &a, const TDrawnItem &b, int rows) {
    if (!Overlap(InkBox(a), InkBox(b)))
        return false;
    for (TBox x : GlyphBoxes(a))
        for (const TBox &y : GlyphBoxes(b))
            if (Overlap(x, y) && std::min(x.Bottom, y.Bottom) - std::max(x.Top, y.Top) > rows)
                return true;
    return false;
}

TBox PanelBox(const TDrawnItem &p) {
    return {static_cast<int>(p.X), static_cast<int>(p.Y), static_cast<int>(p.X + p.W),
            static_cast<int>(p.Y + p.H)};
}

// A line of underscores underlines the text it is drawn over; the mark of a chosen item stands beside it.
bool Decoration(const std::string &text) {
    return text.find_first_not_of("_~ ") == std::string::npos;
}

class MenuTextBoxes : public MenuPicture {
protected:
    void SetUp() override {
        MenuPicture::SetUp();
        UserDataPath = dir.Path();
        CursorBlink = 1;
        P1Name = "Nia";
        P1Pal = 0;
        CurrentSave = tSP_SaveGame{};
        CurrentSave.Name = "Nia";
        CurrentSave.Hero = 4;
        WriteNewSave(CurrentSave);
        LoadSave();
        for (TWorldMapList &w : WorldTable)
            std::fill(std::begin(w.Available), std::end(w.Available), uint8_t{1});
    }
    void TearDown() override {
        for (tServer_Connection &c : NetClients)
            c = tServer_Connection{};
        NetClientCount = 0;
        ComputerPlayerCount = 0;
        NetGame = IsServer = 0;
        SplitScreen = 0;
        HeroInfoToggle = 0;
        HeroPanelState1 = 0;
        UserDataPath.clear();
        DrawRecord.Active = false;
        MenuPicture::TearDown();
    }

    // The screen drawn Frames times with the pointer resting at (x, y), every frame looked at.
    void Look(const std::string &what, uint16_t state, int frames = 6, int x = 799, int y = 2) {
        MenuState = state;
        ResetMenuGlow();
        MouseState = TMouseState{};
        MouseState.X = MouseState.PrevX = static_cast<int16_t>(x);
        MouseState.Y = MouseState.PrevY = static_cast<int16_t>(y);
        DrawRecord.Active = true;
        for (int i = 0; i < frames; ++i) {
            MenuFrame();
            LookAtFrame(what + " frame " + std::to_string(i));
            if (MenuState != state)
                break;
        }
        DrawRecord.Active = false;
        ++looked;
    }

    // Texts whose roll moves them through the screen's top and bottom edges.
    bool rolling = false;
    // Rows of a table set closer than the letters are high: a descender may touch the line below by this
    // many rows.
    int touchingRows = 0;
    // Texts the screen places on the bottom edge of their panel.
    std::vector<std::string> onPanelEdge;
    int looked = 0;
    std::vector<std::string> faults;

    void LookAtFrame(const std::string &what) {
        const std::vector<TDrawnItem> &items = DrawRecord.Items;
        const TBox screen{0, 0, DrawRecordWidth, DrawRecordHeight};
        for (std::size_t n = 0; n < items.size(); ++n) {
            const TDrawnItem &t = items[n];
            if (t.Kind != TDrawnItem::KindText || t.A == 0)
                continue;
            const TBox ink = InkBox(t);
            const TBox clip = t.Clipped ? TBox{t.ClipLeft, t.ClipTop, t.ClipRight, t.ClipBottom} : screen;
            // Wholly out of its clip: a list row scrolled away, not shown at all.
            if (!Overlap(ink, clip))
                continue;
            auto fault = [&](const std::string &why) {
                faults.push_back(what + ": \"" + t.Text + "\" " + Describe(ink) + " " + why);
            };
            const TBox onScreen = rolling ? TBox{0, -1000, DrawRecordWidth, 1600} : screen;
            if (!Inside(ink, onScreen))
                fault("is drawn off the screen");
            else if (t.Clipped && !rolling && !Inside(ink, clip))
                fault("is cut by its clip " + Describe(clip));
            // The text's own box: the last panel drawn before it that holds it. What was drawn before that
            // panel lies under it.
            std::size_t layer = 0;
            for (std::size_t p = 0; p < n; ++p)
                if (items[p].Kind == TDrawnItem::KindPanel && Inside(ink, PanelBox(items[p])))
                    layer = p + 1;
            const bool onEdge =
                std::find(onPanelEdge.begin(), onPanelEdge.end(), t.Text) != onPanelEdge.end();
            for (std::size_t p = layer; p < n && !onEdge; ++p)
                if (items[p].Kind == TDrawnItem::KindPanel && Overlap(ink, PanelBox(items[p])))
                    fault("crosses the edge of the panel " + Describe(PanelBox(items[p])));
            if (Decoration(t.Text))
                continue;
            for (std::size_t o = layer; o < n; ++o) {
                const TDrawnItem &other = items[o];
                if (other.Kind != TDrawnItem::KindText || other.A == 0 || Decoration(other.Text))
                    continue;
                const TBox otherClip =
                    other.Clipped ? TBox{other.ClipLeft, other.ClipTop, other.ClipRight, other.ClipBottom}
                                  : screen;
                if (Overlap(InkBox(other), otherClip) && GlyphsMeet(t, other, touchingRows))
                    fault("runs into \"" + other.Text + "\" " + Describe(InkBox(other)));
            }
        }
    }

    void ExpectNoFaults() {
        EXPECT_GT(looked, 0);
        for (const std::string &f : faults)
            ADD_FAILURE() << f;
    }

    void HostLobby() {
        NetGame = 1, IsServer = 1, SplitScreen = 0;
        HostMaxPlayers = 7;
        LobbyOption = 1;
        ClearMessageLog();
        AddNetPlayer(5);
        NetClients[0].Name1 = "Cyril", NetClients[0].Hero1 = 6, NetClients[0].Ready = 1;
        NetClients[0].JoinHandled = 1;
        ComputerPlayerCount = 0;
        RandSeed = 8;
        for (int i = 0; i < 5; ++i)
            AddComputerPlayer();
        PlayList = tCurrent_Map_List{};
        for (int w = 0; w < CampaignWorldCount; ++w)
            AddPlayListMap(w, 0);
        AppendMessageLine("Cyril joined the game.");
        AppendMessageLine("Nia: good luck, all of you!");
    }
};

} // namespace

// The lobby's description of each hero, with the panel at rest closed, sliding open and at rest open.
TEST_F(MenuTextBoxes, TheLobbyWithEveryHero) {
    HostLobby();
    for (uint8_t hero = 1; hero <= 7; ++hero) {
        P1Type = hero;
        LoadHeroPortrait(P1Type, P1Pal, PortraitSlotFrame);
        const std::string name = "lobby, hero " + std::to_string(hero);
        HeroInfoToggle = 0;
        HeroPanelState1 = 0;
        Look(name + " closed", msLobby, 3);
        HeroInfoToggle = 1;
        Look(name + " opening", msLobby, 42);
        // Open, the story shows to its end.
        std::string line, last;
        for (int position = 1; !(line = TakeWrappedLine(HeroBios[hero], position, 780 - 435)).empty();)
            last = line;
        EXPECT_NE(FindDrawnText(last), nullptr) << name << ": " << last;
    }
    ExpectNoFaults();
}

// The lobby as a client sees it, ready and not, with two players on its computer; the lobby's options.
TEST_F(MenuTextBoxes, TheLobbyOfAClientAndItsOptions) {
    HostLobby();
    RebuildLobbyList();
    IsServer = 0;
    for (uint8_t split = 0; split <= 1; ++split)
        for (uint8_t ready = 0; ready <= 1; ++ready) {
            SplitScreen = split;
            ClientReady = ready;
            Look("client lobby, split " + std::to_string(split) + " ready " + std::to_string(ready), msLobby);
        }
    ClientReady = 0;
    SplitScreen = 0;
    IsServer = 1;
    OpenOptionsScreen();
    Look("lobby options", msLobbyOptions);
    ExpectNoFaults();
}

// The map titles of every world in the map browser, a long play list, and the play-list files.
TEST_F(MenuTextBoxes, TheMapBrowserOfEveryWorld) {
    HostLobby();
    for (int w = 0; w < CampaignWorldCount; ++w)
        for (int m = 0; m < 5; ++m)
            AddPlayListMap(w, m);
    for (int16_t world = 0; world < 4; ++world) {
        BrowserWorld = world;
        Look("map browser, world " + std::to_string(world), msMapBrowser);
    }
    Look("save play list", msSavePlayList);
    Look("load play list", msLoadPlayList);
    ExpectNoFaults();
}

// The hero screens of every hero: the new hero with its story open, the question of replacing it, the
// levels with every title open, and the level results.
TEST_F(MenuTextBoxes, TheHeroScreensOfEveryHero) {
    for (uint8_t hero = 1; hero <= 7; ++hero) {
        const std::string name = "hero " + std::to_string(hero);
        P1Type = hero;
        LoadHeroPortrait(P1Type, P1Pal, PortraitSlotFrame);
        PlayTutorialChoice = 1;
        LobbyOption = hero % 3;
        Look(name + " new hero", msNewHero);
        Look(name + " replace", msReplaceHero);
        CurrentSave.Hero = hero;
        CurrentSave.Difficulty = static_cast<uint8_t>(hero % 3);
        CurrentSave.LevelReached = 19;
        CurrentSave.Level = static_cast<uint8_t>(hero * 2);
        CurrentSave.StrengthPoints = 4;
        CurrentSave.SpeedPoints = 3;
        Look(name + " levels", msLevels);
        PlayerCount = 2;
        PlayerRecords[0].Name = "Nia";
        PlayerRecords[0].HeroClass = hero;
        PlayerRecords[0].LevelWinner = 1;
        PlayerRecords[1].Name = "Witch";
        PlayerRecords[1].HeroClass = 4;
        PlayerRecords[1].IsComputer = 1;
        for (uint8_t points : {0, 1, 3}) {
            CurrentSave.Points = points;
            Look(name + " level results, " + std::to_string(points) + " points", msLevelResults);
        }
    }
    for (uint8_t hero = 1; hero <= 7; ++hero) {
        tSP_SaveGame save;
        save.Name = "Hero" + std::to_string(hero);
        save.Hero = hero;
        WriteNewSave(save);
    }
    LoadSave();
    Look("saved heroes", msSavedHeroes);
    Look("remove hero", msRemoveHero);
    Look("single player", msSinglePlayer);
    PlayerCount = 0;
    PlayerRecords[0] = PlayerRecords[1] = TPlayerRec{};
    ExpectNoFaults();
}

TEST_F(MenuTextBoxes, TheIntroductionOfEveryWorld) {
    for (uint8_t world = 1; world <= 4; ++world) {
        CurrentSave.WorldVideos = world;
        Look("world " + std::to_string(world), msWorldIntro);
    }
    ExpectNoFaults();
}

// The credits at every point of their roll: each line within the screen's width (the roll carries them
// through its top and bottom edges).
TEST_F(MenuTextBoxes, TheCreditsAsTheyRoll) {
    rolling = true;
    for (int32_t time = 0; time <= 3500; time += 50) {
        CreditsTime = time;
        Look("credits at " + std::to_string(time), msCredits, 1);
    }
    ExpectNoFaults();
}

TEST_F(MenuTextBoxes, TheMainAndNetworkScreensAndTheOptions) {
    Look("main menu", msMainMenu);
    Look("quit", msQuitConfirm);
    Look("multiplayer", msMultiplayer);
    for (uint8_t internet = 0; internet <= 1; ++internet) {
        InternetHost = internet;
        Look("host game, internet " + std::to_string(internet), msHostGame);
    }
    InternetHost = 0;
    // The ping limit's line and field stand 10 pixels above their panel's bottom edge, lower than a line
    // of letters is high: the letters sit on the edge.
    MaxPingText = "400";
    onPanelEdge = {MenuTexts2[71], MaxPingText};
    Look("internet host", msInternetHost);
    onPanelEdge.clear();
    GameConfig.IPBookCount = 3;
    for (int i = 0; i < 3; ++i)
        GameConfig.IPBook[i] = {"127.0.0." + std::to_string(i + 1), "Home " + std::to_string(i), 2350};
    for (uint16_t stage = 0; stage <= 4; ++stage) {
        JoinStage = stage;
        Look("join game, stage " + std::to_string(stage), msJoinGame);
    }
    JoinStage = 0;
    GameConfig.IPBookCount = 0;
    Look("internet join", msInternetJoin);
    Look("choose server", msChooseServer);
    ResetWebList();
    tInetGame &e = GameList[GameListCount++];
    e.Name = "Hall of Echoes";
    e.MaxPlayers = 7;
    e.FreeSlots = 4;
    e.Ping.store(35);
    Look("internet games", msInternetGames);
    Look("joining", msJoiningInternetGame);
    Look("version mismatch", msVersionMismatch);
    ResetWebList();
    // The notices of a network game that could not start or was left, over each screen that shows them.
    for (const std::string &notice :
         {std::string(JoinRefusedStarted), std::string(JoinRefusedFull), std::string(JoinRefusedVersion),
          std::string(HostLeftGame), PortInUseText(65535),
          std::string("The host did not begin the level within 120.5 s: the game was left."),
          std::string("The host sent nothing of the game for 120.5 s: the game was left.")})
        for (uint16_t state : {msMultiplayer, msHostGame, msJoinGame, msInternetJoin}) {
            NetStartFailure = notice;
            Look("screen " + std::to_string(state) + " with \"" + notice + "\"", state, 2);
        }
    NetStartFailure.clear();
    SetDefaultKeyBindings();
    for (uint16_t device = 0; device <= 3; ++device)
        for (uint8_t one = 0; one <= 1; ++one) {
            GameConfig.Device1 = GameConfig.Device2 = device;
            OptionsPlayerOne = one;
            OpenOptionsScreen();
            Look("options, device " + std::to_string(device) + " player one " + std::to_string(one),
                 msOptions);
        }
    ExpectNoFaults();
}

TEST_F(MenuTextBoxes, TheMatchResults) {
    HostLobby();
    RebuildLobbyList();
    PlayList.GamesPlayed = 2;
    for (int i = 0; i < LobbySlotCount; ++i) {
        PlayerRecords[i].Name = LobbySlots[i].Name;
        PlayerRecords[i].HeroClass = LobbySlots[i].Hero;
        PlayerRecords[i].LevelsWon = static_cast<int16_t>(i % 2);
        PlayerRecords[i].Kills = static_cast<int16_t>(3 * i);
    }
    PlayerCount = LobbySlotCount;
    // Each player's number, name and hero stand 12 and 14 pixels apart.
    touchingRows = 2;
    Look("match results", msMatchResults);
    for (int i = 0; i < LobbySlotCount; ++i)
        PlayerRecords[i] = TPlayerRec{};
    PlayerCount = 0;
    ExpectNoFaults();
}

// The intro's subtitle lines of the demo data: each drawn whole into its picture (at most 746 pixels wide
// with 8 pixels each side, 22 high), which the video screen centres in its 800 x 22 box.
TEST(DemoSubtitles, EveryLineFitsItsPicture) {
    for (int k = 1; k <= SubtitlePictureCount; ++k) {
        TTextLine line;
        ASSERT_TRUE(RenderDemoTextLine(DemoSubtitleText(k), 15, line)) << k;
        EXPECT_LE(line.Width + 16, 746) << DemoSubtitleText(k);
        EXPECT_LE(line.Height, 22) << DemoSubtitleText(k);
    }
}

/*
 * Writes the starting inputs for a set of fuzz targets, one folder per target, mostly by running
 * the game's and the tools' own writers and saving the bytes they produce. WriteFuzzSeeds calls
 * the groups in turn and hands each the same TSeedWriter, which adds the root folder to names and
 * remembers a failure. The network, lobby, play list and settings groups work through the game's
 * global state: they set it up, call a writer that reads it, and copy the result out. They
 * therefore have to run one after another, and a group must set the globals it depends on.
 */
#include "tools/lib/fuzz_seeds.h"

#include <cmath>
#include <cstdio>

#include "core/fights.h"
#include "core/game_state.h"
#include "core/map_catalogue.h"
#include "core/players.h"
#include "core/settings.h"
#include "data/saves.h"
#include "frontend/lobby.h"
#include "frontend/play_list.h"
#include "net/chat.h"
#include "net/event_queues.h"
#include "net/network.h"
#include "net/server_frame.h"
#include "platform/files.h"
#include "tools/lib/atlas_writer.h"
#include "tools/lib/demo_graphics.h"
#include "tools/lib/demo_maps.h"
#include "tools/lib/demo_paks.h"
#include "tools/lib/demo_videos.h"
#include "tools/lib/demo_world_graphics.h"
#include "tools/lib/graphics_writers.h"
#include "tools/lib/list_service.h"
#include "tools/lib/pak_writer.h"
#include "tools/lib/sound_writers.h"

namespace {

// A small figure: a filled rectangle with a half-transparent ring and a line across.
TFrameCanvas Figure(int w, int h, int variant, bool paletted) {
    // The window is centred on the anchor (256, 256): a width of 10 covers columns 251 to 260.
    TFrameCanvas c(w, h, 256 - w / 2, 256 - h / 2);
    // One number k picks the look of each part, so the same figure serves true-colour and paletted
    // frames. With variant 1, the rectangle (k = 1) gets palette index 21 and tag 1.
    auto ink = [&](int k, uint8_t a) {
        return paletted ? TInk::Paletted(static_cast<uint8_t>(k * 20 + variant), static_cast<uint8_t>(k), a)
                        : TInk::Rgb(static_cast<uint8_t>(60 * k), static_cast<uint8_t>(200 - 40 * k),
                                    static_cast<uint8_t>(30 * variant), a);
    };
    c.FillRect(256 - w / 4, 256 - h / 4, 256 + w / 4, 256 + h / 4, ink(1, 255));
    c.Line(256 - w / 2, 256 + h / 2 - 1, 256 + w / 2 - 1, 256 - h / 2, ink(2, 160));
    // The outline comes last so that it rings the rectangle and the line together; pixels it would
    // need outside the window are dropped.
    c.Outline(ink(3, 96));
    return c;
}

TFrameCanvas Shadow(int w, int h, int variant) {
    // Every fifth diagonal stays empty, which breaks the rows into short runs. Shade 0 still has
    // alpha 15, so such a pixel counts as drawn and differs from a hole.
    TFrameCanvas c(w, h, 256 - w / 2, 256 - h / 2);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x + y + variant) % 5 != 0)
                c.Set(256 - w / 2 + x, 256 - h / 2 + y, TInk::Shade(static_cast<uint8_t>((x + 3 * y) % 16)));
    return c;
}

TPaletteBytes Palette(int variant) {
    TPaletteBytes p{};
    // Values wrap at 256, giving a repeatable pattern: with variant 1, byte 50 is 250 + 31 = 281,
    // stored as 25.
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = static_cast<uint8_t>(i * 5 + variant * 31);
    return p;
}

TFc3FrameData FrameWithLists(const std::string &name) {
    // Fills all three shape lists, the mesh and the height quads, so a reader has to walk each of
    // the optional parts. The 12 x 10 figure size is repeated in the size table of
    // WriteAtlasSeeds.
    TFc3FrameData f = MakeFc3Frame(name, Figure(12, 10, 1, false));
    SetFrameLayerAndKind(f, 2, 105);
    f.Shapes1 = {ShapeRect(-6, -5, 6, 5)};
    f.Shapes2 = {ShapeRect(-2, -2, 2, 2)};
    f.Shapes3 = {ShapeRect(0, 0, 1, 1)};
    SetGridMesh(f, 2, 2);
    f.HeightQuads = {HeightRect(-4, -4, 4, 4, 12)};
    return f;
}

// Shared by all groups. Dir must be empty or end in a slash, since names are appended to it as
// they are. Ok only ever goes from true to false, so a later success cannot hide an earlier
// failure, and writing carries on after one.
struct TSeedWriter {
    std::string Dir;
    bool Ok = true;

    void Folder(const std::string &name) {
        if (!MakeDirs(Dir + name)) {
            std::fprintf(stderr, "make_fuzz_seeds: cannot create %s%s\n", Dir.c_str(), name.c_str());
            Ok = false;
        }
    }
    void File(const std::string &name, const std::vector<uint8_t> &bytes) {
        if (!WriteFileAtomic(Dir + name, bytes.data(), bytes.size())) {
            std::fprintf(stderr, "make_fuzz_seeds: cannot write %s%s\n", Dir.c_str(), name.c_str());
            Ok = false;
        }
    }
    void Text(const std::string &name, const std::string &text) {
        File(name, std::vector<uint8_t>(text.begin(), text.end()));
    }
};

void WritePakSeeds(TSeedWriter &w) {
    // Covers an ordinary pak that includes an entry of no bytes, a pak without entries, and an
    // entry name of 35 characters. A pak that cannot be built is left out without clearing Ok.
    w.Folder("read_pak");
    std::vector<uint8_t> pak;
    const std::vector<PakFile> files = {
        {"MAP01_01.MPK", {1, 2, 3, 4, 5, 6, 7, 8}},
        {"MENU.FC3", FuzzAtlasFrameSet()},
        {"HERO01.PAL", WritePalFile(Palette(1))},
        {"EMPTY.BIN", {}},
    };
    if (BuildPak(files, pak))
        w.File("read_pak/four_entries", pak);
    if (BuildPak({}, pak))
        w.File("read_pak/empty", pak);
    if (BuildPak({{std::string(35, 'N'), {9, 9, 9}}}, pak))
        w.File("read_pak/long_name", pak);
}

void WriteSaveSeeds(TSeedWriter &w) {
    w.Folder("read_save");
    tSP_SaveGame hero;
    hero.Name = "Ann";
    hero.Hero = 3;
    hero.Palette = 1;
    hero.LevelReached = 7;
    hero.Points = 2;
    hero.StrengthPoints = 4;
    hero.SpeedPoints = 1;
    hero.Level = 7;
    hero.WorldVideos = 2;
    hero.Difficulty = 1;
    w.File("read_save/ann.save", BuildSaveFile(hero));
    hero.Name = std::string(255, 'z');
    hero.Hero = 7;
    hero.LevelReached = 20;
    w.File("read_save/long_name.save", BuildSaveFile(hero));
    // Starts from the same hero as long_name.save, so the two files differ only in the last two
    // bytes.
    std::vector<uint8_t> shortFile = BuildSaveFile(hero);
    shortFile.resize(shortFile.size() - 2); // written by an older game: no videos, no difficulty
    w.File("read_save/short.save", shortFile);
}

void WriteGraphicsSeeds(TSeedWriter &w) {
    w.Folder("load_fc3");
    w.File("load_fc3/plain.fc3", WriteFc3File({MakeFc3Frame("plain.ppq", Figure(10, 8, 0, false))}));
    w.File("load_fc3/lists.fc3",
           WriteFc3File({FrameWithLists("lists.ppq"), MakeFc3Frame("second.ppq", Figure(6, 14, 2, false))}));
    // The same bytes also go into the four-entry pak as MENU.FC3, and the atlas seeds list these
    // frames by name.
    w.File("load_fc3/atlas_set.fc3", FuzzAtlasFrameSet());

    w.Folder("load_fcz");
    w.File("load_fcz/two.fcZ", WriteFcZFile(Palette(0), {MakePalettedFrame(Figure(10, 8, 0, true)),
                                                         MakePalettedFrame(Figure(20, 6, 1, true))}));
    // The line in this figure runs from column 106 to 405, so the row is wider than one byte can
    // count.
    w.File("load_fcz/wide.fcZ", WriteFcZFile(Palette(2), {MakePalettedFrame(Figure(300, 3, 2, true))}));

    w.Folder("load_fcs");
    w.File("load_fcs/two.fcS",
           WriteFcSFile({MakeShadowFrame(Shadow(9, 7, 0)), MakeShadowFrame(Shadow(3, 12, 1))}));

    w.Folder("load_pal");
    w.File("load_pal/one.pal", WritePalFile(Palette(3)));
}

void WriteAtlasSeeds(TSeedWriter &w) {
    w.Folder("load_atlas");
    const std::vector<std::string> names = FuzzAtlasFrameNames();
    std::vector<TAtlasItem> items;
    // These are the sizes of the figures in FuzzAtlasFrameSet, in the order of its names. Change a
    // figure there and its size here must follow.
    const int sizes[][2] = {{10, 8}, {12, 10}, {5, 5}, {8, 8}};
    for (size_t i = 0; i < names.size(); ++i)
        items.push_back({FuzzAtlasSetFile, names[i], sizes[i % 4][0], sizes[i % 4][1]});
    struct Variant {
        const char *file;
        uint32_t side, kind, scale;
        bool border;
    };
    // The same four items are packed five times. Each variant differs from border.fct or plain.fct
    // in one or two settings, so the files show what a setting does to the format: half.fct
    // changes page side and scale, alpha.fct only the page kind.
    const Variant variants[] = {
        {"border.fct", 64, atlasfmt::PageKindColour, 100, true},
        {"plain.fct", 64, atlasfmt::PageKindColour, 100, false},
        {"half.fct", 32, atlasfmt::PageKindColour, 50, true},
        {"alpha.fct", 64, atlasfmt::PageKindAlpha, 100, false},
        {"small_pages.fct", 16, atlasfmt::PageKindColour, 100, true},
    };
    for (const Variant &v : variants) {
        TAtlasPackOptions options;
        options.MaxPageSide = v.side;
        options.Kind = v.kind;
        options.Scale = v.scale;
        options.Border = v.border;
        w.File(std::string("load_atlas/") + v.file, WriteAtlasFile(PackAtlas(items, options)));
    }
}

void WriteSettingsSeeds(TSeedWriter &w) {
    w.Folder("load_settings");
    // Written by the game itself: the defaults, then a changed set with an IP book.
    const std::string saved = GameIniPath;
    GameIniPath = w.Dir + "load_settings/defaults.ini";
    // A file left by an earlier run would be loaded as input, and the seed would then not hold the
    // defaults.
    DeleteFile(GameIniPath);
    LoadGameIni();
    SaveGameIni();
    GameIniPath = w.Dir + "load_settings/changed.ini";
    DeleteFile(GameIniPath);
    LoadGameIni();
    P1Name = "Zed";
    MusicVolume = 17;
    GammaCorrection = 1.25f;
    GameConfig.Device1 = DeviceKeybOnly;
    GameConfig.IPBook[0] = {"192.0.2.7", "home", 2350};
    GameConfig.IPBook[1] = {"10.1.2.3", "office", 2351};
    GameConfig.IPBookCount = 2;
    SaveGameIni();
    GameIniPath = saved;
    // A UTF-8 byte order mark, then lines ended by a lone CR, a lone LF and CR LF in one file.
    w.Text("load_settings/line_ends.ini",
           "\xEF\xBB\xBF[Game initialization]\rP1Name=Ann\nMusic_Volume=40\r\nColor Depth=1\r");
    // As a player keeps it in another editor: comments after values, blanks, other forms of numbers.
    w.Text(
        "load_settings/another_editor.ini",
        "; mine\r\n[Game initialization]\r\nMusic_Volume = 40 ; quieter\r\nGamma_Correction\t=\t1,25 # x\r\n"
        "P1Type=+3rd\r\nDev_KeybOnly_Up=0x26\r\nSplit_1024=false\r\nLAN_Search_Address=127.255.255.255 ; lab"
        "\r\nIP_Book_C=1\r\nIP_Book_000=192.0.2.7 ; office\r\nIP_Book_000_Name=Office ; desk\r\n");
}

void WriteScriptSeeds(TSeedWriter &w) {
    w.Folder("parse_input_script");
    // Each command line is a number, a command word and its arguments. The key commands appear
    // both with and without the last argument, and the first line is a comment.
    w.Text("parse_input_script/keys.txt",
           "# keys\n10 keydown 65\n12 keyup 65 1\n20 keydown 122 4\n21 keyup 122\n");
    w.Text("parse_input_script/mouse.txt",
           "5 mousemove 400 300\n6 mousedown 1 400 300\n7 mouseup 1 401 299\n8 wheel up\n9 wheel down\n"
           "40 close\n");
    w.Text("parse_input_script/clicks.txt", "30 click 400 455\n40 clickframe 3\n50 clicktext Saved Heroes\n");
}

// Names and chat lines as peers send them: the game's own code page, UTF-8, controls and escapes.
void WriteTerminalTextSeeds(TSeedWriter &w) {
    w.Folder("terminal_text");
    w.Text("terminal_text/cp1250.txt", "\x8a\xe1\xe8 \x80\x81\x9f\xa0\xff Zo\xeb");
    // Holds sequences of two, three and four bytes. The pair c2 9f is well-formed UTF-8 for a
    // control character, so correct encoding alone does not make a character printable.
    w.Text("terminal_text/utf8.txt", "Zo\xc3\xab \xc2\x9f\xc2\xa0 \xe2\x82\xac \xf0\x9f\x98\x80");
    // Real control bytes stand beside a backslash spelled out as text: the double backslash puts
    // the visible characters \x0a into the file, not a line feed.
    w.Text("terminal_text/controls.txt", "Eve\nplayers: \"Forged\" \x1b[2J\x1b]0;t\x07 a\\x0ab\x7f");
}

// A short tone of `frames` frames.
std::vector<float> SeedTone(double hz, uint32_t frames, uint16_t channels, uint32_t rate) {
    // Samples are interleaved. The whole-number division i / channels gives the frame, so all
    // channels of a frame get the same value: in stereo, samples 6 and 7 both belong to frame 3.
    // The channel count must not be 0.
    std::vector<float> s(static_cast<size_t>(frames) * channels);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] =
            static_cast<float>(0.5 * std::sin(6.283185307 * hz * static_cast<double>(i / channels) / rate));
    return s;
}

std::vector<uint8_t> SeedWav(double hz, uint32_t frames, uint16_t channels, uint32_t rate) {
    const std::vector<float> tone = SeedTone(hz, frames, channels, rate);
    std::vector<int16_t> pcm(tone.size());
    // The tone peaks at 0.5, so the largest sample is 16383 and the cast cannot overflow.
    for (size_t i = 0; i < tone.size(); ++i)
        pcm[i] = static_cast<int16_t>(tone[i] * 32767.0f);
    return BuildWavImage(pcm, channels, rate);
}

std::vector<uint8_t> SeedOgg(double hz, uint32_t frames, uint16_t channels, uint32_t rate) {
    std::vector<uint8_t> ogg;
    BuildOggVorbis(SeedTone(hz, frames, channels, rate), channels, rate, -0.1f, 11, ogg);
    return ogg;
}

void WriteSoundSeeds(TSeedWriter &w) {
    w.Folder("sound_image");
    // The WAV tones last about 14 and 5 milliseconds, the Ogg ones about 136 each.
    w.File("sound_image/mono.wav", SeedWav(440, 300, 1, 22050));
    w.File("sound_image/stereo.wav", SeedWav(330, 200, 2, 44100));
    w.File("sound_image/mono.ogg", SeedOgg(440, 3000, 1, 22050));
    w.File("sound_image/stereo.ogg", SeedOgg(220, 6000, 2, 44100));

    w.Folder("read_sound_pak");
    std::vector<uint8_t> pak;
    const std::vector<SoundPakEntry> entries = {
        {"Select", SeedWav(880, 200, 1, 22050), SoundPakWav, 0, 0},
        {"Bat", SeedOgg(900, 2000, 1, 22050), SoundPakOgg, 0, 9},
        {"Logos", SeedOgg(300, 3000, 2, 44100), SoundPakOgg, 1, 7},
    };
    if (BuildSoundPak(entries, pak))
        w.File("read_sound_pak/three", pak);
    // Reuses the last entry by itself, for a pak with a single entry.
    if (BuildSoundPak({entries[2]}, pak))
        w.File("read_sound_pak/music", pak);
}

// The list service's own answers: its server list, and a game list after two hosts registered.
void WriteWebAnswerSeeds(TSeedWriter &w) {
    w.Folder("web_answers");
    ListServiceOptions options;
    options.PublicUrl = "http://127.0.0.1:2351/play.asp";
    std::vector<ListedGame> games;
    // The list of games is captured by reference and lives through all the calls, so each answer
    // depends on the requests made before it.
    const auto answer = [&](const std::string &target, const std::string &from) {
        return ListServiceAnswer(target, options, games, from);
    };
    w.Text("web_answers/server_list.txt", answer("/play.asp?action=iserverlist", "127.0.0.1"));
    // The create and change requests are made for their effect on the list of games, and their
    // answers are dropped. They must come before the game list is asked for.
    answer(
        "/play.asp?action=create&ID=127000000001010220241011120042&mpl=7&ver=200&mpi=400&gn=4D792047616D65",
        "127.0.0.1");
    answer("/play.asp?action=create&ID=127000000002010220241011120043&mpl=4&ver=200&mpi=0&gn=41",
           "127.0.0.2");
    // Repeats the ID and the sender of the second create request, so that it refers to that game.
    answer("/play.asp?action=change&server=127000000002010220241011120043&freeslots=2", "127.0.0.2");
    w.Text("web_answers/game_list.txt", answer("/play.asp?action=gamelist&ver=200", "127.0.0.3"));
    // Written by hand: rows with empty fields, a row with too few, and a last row without a line
    // end.
    w.Text("web_answers/mixed.txt", "iserverlist;\r\nlist.example.org/play.asp;Other;far\r\n;bad;\r\nx;y");
}

// Client messages as the game's writers build them, each behind the byte that sets up the record of
// the client that sent it (its join taken, two players, first player 1, second player 2).
void WriteClientMessageSeeds(TSeedWriter &w) {
    w.Folder("server_handle_message");
    P1Name = "Ann", P1Type = 3, P1Pal = 2, P2Name = "Bo", P2Type = 5, P2Pal = 1;
    // The map list check needs a known catalogue, so the table is emptied and given two maps. It
    // stays filled at the end; the later groups that depend on it clear it first.
    ClearWorldTable();
    RegisterExtraMap("MAP01_01.mpk", true);
    RegisterExtraMap("MAP04_02.mpk", true);
    PlayerCount = 2;
    LocalPlayer1 = 0, LocalPlayer2 = 1;
    int n = 0;
    // Writers take no arguments, so what they send varies only through globals set before the
    // call; a captureless lambda wraps one that needs a text. Files are numbered in call order,
    // and a seed put in the middle renames those after it.
    auto seed = [&](void (*write)(), uint8_t setup) {
        // Starts the message at the front of the buffer, so the copy below holds this message
        // alone.
        MsgLength = 0;
        write();
        std::vector<uint8_t> bytes{setup};
        bytes.insert(bytes.end(), MsgBuffer, MsgBuffer + MsgLength);
        w.File("server_handle_message/" + std::to_string(n++), bytes);
    };
    const uint8_t joined = 0xCB, fresh = 0xCA;
    SplitScreen = 0;
    seed(SendMapListCheck, fresh);
    seed(SendJoinRequest, fresh);
    seed(SendReady, joined);
    seed([] { SendChatToServer("good game"); }, joined);
    seed(SendLoadedAck, joined);
    seed(SendClientQuit, joined);
    seed(SendPauseRequest, joined);
    seed(SendClientInput, joined);
    // The input writer is run again with mouse control and a chat line, then in split screen with
    // a phrase, and last in split screen without the mouse.
    PlayerRecords[0].MouseControl = 1;
    OutgoingChatText = "hi";
    seed(SendClientInput, joined);
    SplitScreen = 1;
    seed(SendJoinRequest, fresh);
    OutgoingPhrase = 4;
    OutgoingChatPlayer = 1;
    seed(SendClientInput, joined);
    PlayerRecords[0].MouseControl = 0;
    seed(SendClientInput, joined);
    SplitScreen = 0;
    PlayerCount = 0;
}

void WriteBundleSeeds(TSeedWriter &w) {
    w.Folder("unpack_net_bundle");
    // The first byte is 160 plus the number of messages, followed by one 16-bit length for each,
    // low byte first, and then the messages. Here 163 means three, with lengths 4, 0 and 2: the
    // bytes 160 1 2 3, an empty message, and 160 9.
    w.File("unpack_net_bundle/three", {163, 4, 0, 0, 0, 2, 0, 160, 1, 2, 3, 160, 9});
    w.File("unpack_net_bundle/one", {161, 3, 0, 160, 7, 7});
    std::vector<uint8_t> ten = {170};
    // All the lengths come before the first message, hence two loops: 1 + 20 + 20 = 41 bytes.
    for (int i = 0; i < 10; ++i)
        ten.insert(ten.end(), {2, 0});
    for (int i = 0; i < 10; ++i)
        ten.insert(ten.end(), {160, static_cast<uint8_t>(i)});
    w.File("unpack_net_bundle/ten", ten);
    // This message and the next carry no table of lengths.
    w.File("unpack_net_bundle/frame", {160, 1, 2, 3, 4});
    w.File("unpack_net_bundle/chat", {200, 2, 'g', 'g'});
}

// Server frames as the host builds them for client 0 (first player 1, second player 2), behind the
// client's set-up byte: plain, with events and beasts, culled, paused, at the start and at the end.
void WriteClientFrameSeeds(TSeedWriter &w) {
    w.Folder("client_frame");
    NetGame = IsServer = 1;
    PlayerCount = 4;
    // Each record is reset first so that nothing from the client message group leaks in. The four
    // players stand at X 400, 460, 520 and 580 with hero classes 1, 3, 5 and 7.
    for (int p = 0; p < PlayerCount; ++p) {
        PlayerRecords[p] = TPlayerRec{};
        PlayerRecords[p].Index = static_cast<uint16_t>(p);
        PlayerRecords[p].HeroClass = static_cast<uint8_t>(1 + 2 * p);
        PlayerRecords[p].X = 400 + 60 * p, PlayerRecords[p].Y = 500;
        PlayerRecords[p].ViewOrigin[0] = 0, PlayerRecords[p].ViewOrigin[1] = 200;
        PlayerRecords[p].ViewSize[0] = 800, PlayerRecords[p].ViewSize[1] = 600;
        PlayerRecords[p].ViewFade = 255;
    }
    NetClientCount = 1;
    tServer_Connection &c = NetClients[0];
    c = tServer_Connection{};
    c.Connected = 1;
    c.FirstPlayer = 1;
    int n = 0;
    // The set-up byte follows the state below: it is odd once the client has two players, 3 for
    // the level start and 5 for the paused end. It has to be kept in step by hand.
    const auto frame = [&](uint8_t setup, bool levelStart) {
        bool guaranteed = false;
        BuildServerFrame(0, levelStart, guaranteed);
        std::vector<uint8_t> bytes{setup};
        // The span does not own its bytes, so they are copied before another frame is built.
        const std::span<const uint8_t> f = BuiltFrame();
        bytes.insert(bytes.end(), f.begin(), f.end());
        w.File("client_frame/" + std::to_string(n++), bytes);
        ResetNetPlayerFrame(c);
    };
    frame(0, false);
    // Queued after the first frame, which therefore stays plain; the next one is built with these
    // events waiting.
    QueueBomb(0, 420, 520);
    QueueKillNotice(2, 1, 0);
    QueueChatMessage(6, -1, 0, "hello");
    QueuePickupSpawned(1, 500, 520, 0);
    QueuePlayerLeft(3);
    QueuePanelFlash(1, 0);
    PlayerRecords[3].Teleporting = 1;
    PlayerRecords[0].Dying = 1;
    frame(0, false);
    c.TwoPlayers = 1;
    c.SecondPlayer = 2;
    c.CullByDistance = 1;
    PlayerRecords[1].IsOut = 1;
    QueueTeleport(0, 430, 530, 1, 0);
    frame(1, false);
    frame(3, true);
    Paused = 1;
    LevelOver = 1;
    FrameEvents.push_back({1, 3, 4, 0, 77});
    PlayerRecords[2].LevelWinner = 1;
    frame(5, false);
    // Puts the shared state back. The lobby group adds a client and then fills in slot 0, so it
    // counts on the slot being free and the client count being 0.
    Paused = LevelOver = 0;
    FrameEvents.clear();
    c = tServer_Connection{};
    NetClientCount = 0;
    NetGame = IsServer = 0;
    PlayerCount = 0;
}

// Play lists as the game saves them, of maps the target's catalogue holds (and one it lacks).
void WriteMapListSeeds(TSeedWriter &w) {
    w.Folder("read_map_list");
    ClearWorldTable();
    for (const char *name : {"MAP01_01.mpk", "MAP01_04.mpk", "MAP02_04.mpk", "MAP03_01.mpk", "MAP04_02.mpk"})
        RegisterExtraMap(name, true);
    PlayList = tCurrent_Map_List{};
    AddPlayListMap(1, 0);
    AddPlayListMap(1, 0);
    AddPlayListMap(1, 0);
    AddPlayListMap(0, 0);
    w.File("read_map_list/two", MapListBytes());
    // Adds to the four calls above without clearing the list; the first argument runs through 0 to
    // 3 three times.
    for (int16_t i = 0; i < 12; ++i)
        AddPlayListMap(static_cast<int16_t>(i % 4), 0);
    PlayList.ScrollTop = 3;
    w.File("read_map_list/many", MapListBytes());
    // Written by hand: after four bytes of header come two entries, each a 16-bit number, the
    // length 8 and a name without extension. The first name is in lower case and is not among the
    // five registered maps; the second is.
    w.File("read_map_list/missing", {2,   0,   0, 0, 1, 0,   8,   'm', 'a', 'p', '0', '4', '_',
                                     '0', '5', 9, 0, 8, 'M', 'A', 'P', '0', '3', '_', '0', '1'});
    PlayList = tCurrent_Map_List{};
    ClearWorldTable();
}

// The host's lobby messages as its writers build them, each behind the byte that sets split screen.
void WriteClientLobbySeeds(TSeedWriter &w) {
    w.Folder("client_lobby_message");
    ClearWorldTable();
    for (const char *name : {"MAP01_01.mpk", "MAP02_04.mpk", "MAP03_01.mpk"})
        RegisterExtraMap(name, true);
    NetGame = 1, IsServer = 1, SplitScreen = 0;
    P1Name = "Ann", P1Type = 3, P1Pal = 2;
    AddNetPlayer(5);
    NetClients[0].Name1 = "Cy", NetClients[0].Hero1 = 6, NetClients[0].Ready = 1,
    NetClients[0].JoinHandled = 1;
    ComputerPlayers[0] = TLobbyComputer{1, 4, 0};
    ComputerPlayerCount = 1;
    PlayList = tCurrent_Map_List{};
    AddPlayListMap(1, 0);
    AddPlayListMap(2, 0);
    int n = 0;
    // Copies whatever message was built last, so it must come straight after its writer. Calling
    // it twice saves one message under both split-screen settings.
    auto seed = [&](uint8_t split) {
        std::vector<uint8_t> bytes{split};
        bytes.insert(bytes.end(), MsgBuffer, MsgBuffer + MsgLength);
        w.File("client_lobby_message/" + std::to_string(n++), bytes);
    };
    SendPlayerList();
    seed(0);
    seed(1);
    SendGameStart("MAP02_04.mpk");
    seed(0);
    // The same map name with a path in front, which is not how the catalogue was given it.
    SendGameStart("../MAP02_04.mpk");
    seed(1);
    SendReadyFlags(-1);
    seed(0);
    SendChatToAll("good luck", -1);
    seed(0);
    // These messages are their id byte alone, so they are put into the buffer by hand.
    for (uint8_t id : {151, 182, 184}) {
        MsgBuffer[0] = id;
        MsgLength = 1;
        seed(0);
    }
    // Clears the clients, the lobby, the play list and the map table, so nothing set here remains
    // for later code.
    for (tServer_Connection &c : NetClients)
        c = tServer_Connection{};
    NetClientCount = 0;
    ComputerPlayerCount = 0;
    LobbySlotCount = 0;
    PlayList = tCurrent_Map_List{};
    NetGame = IsServer = 0;
    ClearWorldTable();
}

} // namespace

std::vector<std::string> FuzzAtlasFrameNames() {
    // The order is a contract: FuzzAtlasFrameSet draws its frames by index into this list, and
    // WriteAtlasSeeds pairs the names with sizes in the same order. A new name needs a frame and a
    // size as well.
    return {"a.ppq", "b.ppq", "c.ppq", "02_forest_fog.ppq"};
}

std::vector<uint8_t> FuzzAtlasFrameSet() {
    const std::vector<std::string> names = FuzzAtlasFrameNames();
    std::vector<TFc3FrameData> frames;
    frames.push_back(MakeFc3Frame(names[0], Figure(10, 8, 0, false)));
    frames.push_back(FrameWithLists(names[1]));
    frames.push_back(MakeFc3Frame(names[2], Figure(5, 5, 1, false)));
    frames.push_back(MakeFc3Frame(names[3], Figure(8, 8, 2, false)));
    return WriteFc3File(frames);
}

bool WriteFuzzLevelData(const std::string &dataDir) {
    // All paks are gathered in memory and written in one go at the end. If the graphics fail, the
    // function returns before any pak is written.
    DemoPakContents paks;
    if (!MakeDirs(dataDir) || !AddDemoGraphics(paks) || !AddDemoWorldGraphics(paks))
        return false;
    AddDemoMaps(paks);
    return WriteDemoPaks(dataDir, paks);
}

// Short demo clips, whole and damaged: cut short, bytes overwritten, a stretch of zeros. Ten pictures
// hold a key picture, the pictures that follow it and their sound, in a few kilobytes: inputs that
// small are read many times faster than whole seconds of video, and reach the same code.
constexpr int SeedClipPictures = 10;

void WriteVideoSeeds(TSeedWriter &w) {
    w.Folder("read_video");
    std::vector<uint8_t> clip;
    std::string error;
    // The three damaged files below are made from this clip, so without it the group ends here.
    if (!EncodeDemoClip(5, SeedClipPictures, clip, error, 64, 48)) {
        std::fprintf(stderr, "make_fuzz_seeds: %s\n", error.c_str());
        w.Ok = false;
        return;
    }
    w.File("read_video/intro.mpg", clip);
    std::vector<uint8_t> ending;
    if (EncodeDemoClip(12, SeedClipPictures, ending, error, 48, 32))
        w.File("read_video/ending.mpg", ending);
    w.File("read_video/cut.mpg",
           std::vector<uint8_t>(clip.begin(), clip.begin() + static_cast<ptrdiff_t>(clip.size() / 2)));
    std::vector<uint8_t> damaged = clip;
    // The first 100 bytes stay as they are, then every 397th byte changes: offsets 100, 497, 894
    // and so on. XOR with a value other than 0 alters each byte it hits.
    for (size_t i = 100; i < damaged.size(); i += 397)
        damaged[i] ^= 0x5A;
    w.File("read_video/flipped.mpg", damaged);
    damaged = clip;
    // In a clip of 3000 bytes this clears bytes 1000 to 1511. The stretch fits as long as the clip
    // has at least 767 bytes.
    std::fill(damaged.begin() + static_cast<ptrdiff_t>(damaged.size() / 3),
              damaged.begin() + static_cast<ptrdiff_t>(damaged.size() / 3 + 512), 0);
    w.File("read_video/zeros.mpg", damaged);
}

bool WriteFuzzSeeds(const std::string &dir) {
    // Adds the slash that TSeedWriter expects; an empty name stays empty, so the seeds go to the
    // current folder and not to the root.
    TSeedWriter w{dir.empty() || dir.back() == '/' ? dir : dir + "/"};
    w.Folder("");
    WritePakSeeds(w);
    WriteSaveSeeds(w);
    WriteGraphicsSeeds(w);
    WriteAtlasSeeds(w);
    WriteSettingsSeeds(w);
    WriteScriptSeeds(w);
    WriteTerminalTextSeeds(w);
    WriteSoundSeeds(w);
    WriteWebAnswerSeeds(w);
    WriteClientMessageSeeds(w);
    WriteBundleSeeds(w);
    WriteClientFrameSeeds(w);
    // The level data is built only if everything before it was written. The groups after it run
    // either way, and the result is true only when no failure was recorded.
    if (w.Ok && !WriteFuzzLevelData(w.Dir + FuzzLevelFolder)) {
        std::fprintf(stderr, "make_fuzz_seeds: cannot write %s%s\n", w.Dir.c_str(), FuzzLevelFolder);
        w.Ok = false;
    }
    WriteMapListSeeds(w);
    WriteClientLobbySeeds(w);
    WriteVideoSeeds(w);
    return w.Ok;
}

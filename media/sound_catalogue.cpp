/*
 * Fills the game's sound handles by name and reports sound files that fail. Lists of name and
 * handle address tie each sound to its slot in four global tables; LoadSound puts an engine id
 * into the slot, from the loaded archive or from a loose file. StartSoundEngine must run first,
 * since it sets the sounds folder, empties the tables and creates the engine; LoadSoundCatalogue
 * then loads the archive before it looks up names in it. If the engine fails, SoundSystem is empty
 * and SoundEnabled is 0, so later loading calls return without touching a handle.
 */
#include "media/sound_catalogue.h"

#include "core/ascii_case.h"
#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/settings.h"
#include "media/sound.h"
#include "media/sound_engine.h"
#include "media/sound_time.h"
#include "platform/files.h"

#include <algorithm>
#include <cstdio>
#include <set>

TMenuSounds MenuSounds;
TEffectSounds EffectSounds;
TBeastSounds BeastSounds;
THeroSounds HeroSounds;
std::string SoundsDir;
// LoadSoundCatalogue and LoadSound must see the same value: when it is set, LoadSound searches
// just the engine's list, which the archive has to have filled before.
uint8_t SoundsFromPaks = UsePaks;
std::vector<std::string> SoundFileReports;

namespace {
// Native paths already reported. It grows and is cleared together with SoundFileReports.
std::set<std::string> ReportedSoundFiles;
} // namespace

void ReportSoundFile(const std::string &Kind, const std::string &GamePath, const std::string &Problem) {
    const std::string path = NativePath(GamePath);
    // The path alone is the key, so a second, different problem of the same file is dropped until
    // ClearSoundFileReports runs.
    if (!ReportedSoundFiles.insert(path).second)
        return;
    const std::string line = Kind + " " + path + " " + Problem;
    ReportError(line);
    SoundFileReports.push_back(line);
    std::fprintf(stderr, "%s\n", line.c_str());
}

void ClearSoundFileReports() {
    ReportedSoundFiles.clear();
    SoundFileReports.clear();
}

TEffectSounds::TEffectSounds() {
    // The header gives this array no initial value, so without the fill missing phrases would hold
    // arbitrary ids. The three dimensions are filled as one run of 8 * 10 * 2 = 160 integers.
    std::fill(&HeroVoices[0][0][0], &HeroVoices[0][0][0] + sizeof HeroVoices / sizeof(int32_t), -1);
}

const THeroSoundSet &HeroSoundSet(int32_t heroClass) {
    // A class outside the range gets slot 0, which no loader fills, so its handles are all -1.
    // Class 9, for example, yields a silent set and not a read past the array.
    return HeroSounds.Heroes[heroClass >= 1 && heroClass <= 7 ? heroClass : 0];
}

namespace {

// Archive streams: the logo music plays from memory through a ring of ten parts; every other sound is
// an effect, for which the sizes do not matter.
constexpr uint32_t LogosBufferBytes = 441000, LogosParts = 10;
constexpr uint32_t EffectBufferBytes = 36864, EffectParts = 2;
// Loose files.
constexpr uint32_t FileBufferBytes = 88600, FileParts = 2;

// The addresses point into a global that StartSoundEngine resets by assignment, so they stay valid
// when the engine is replaced.
std::vector<TCatalogueName> MenuNames() {
    TMenuSounds &m = MenuSounds;
    return {{"Select", &m.Select}, {"Swap", &m.Swap}, {"MenuTick", &m.MenuTick}, {"Logos", &m.Logos}};
}

// Spaces, underscores and digits are part of the key and must match the stored name exactly; with
// paks only the letter case is ignored. The chat phrases also live in EffectSounds but are listed
// by HeroNames.
std::vector<TCatalogueName> GameNames() {
    TEffectSounds &e = EffectSounds;
    TBeastSounds &b = BeastSounds;
    return {
        {"Caddy Close 01", &e.CaddyClose01},
        {"Caddy Open 01", &e.CaddyOpen01},
        {"DoorClose 01", &e.DoorClose01},
        {"DoorOpen 01", &e.DoorOpen01},
        {"DoorClose", &e.DoorClose},
        {"DoorOpen", &e.DoorOpen},
        {"Teleport 01", &e.Teleport01},
        {"Gilotina Down", &e.GilotinaDown},
        {"Gilotina Down 2", &e.GilotinaDown2},
        {"Gilotina Kill", &e.GilotinaKill},
        {"Clapec", &e.Clapec},
        {"Clapec 2", &e.Clapec2},
        {"Kopie", &e.Kopie},
        {"Kopie2", &e.Kopie2},
        {"Steam", &e.Steam},
        {"Steam 2", &e.Steam2},
        {"Emiter", &e.Emiter},
        {"Put 2", &e.Put2},
        {"Put 2b", &e.Put2b},
        {"Put 23b", &e.Put23b},
        {"Put 3", &e.Put3},
        {"Put 4", &e.Put4},
        {"Put 5", &e.Put5},
        {"Put 6", &e.Put6},
        {"Put 6b", &e.Put6b},
        {"Magnet ActiveLoop", &e.MagnetActiveLoop},
        {"Trap 3", &e.Trap3},
        {"Trap 4", &e.Trap4},
        {"Key Find", &e.KeyFind},
        {"Key Put", &e.KeyPut},
        {"Nothing", &e.Nothing},
        {"Switch", &e.Switch},
        {"Mana Tanking", &e.ManaTanking},
        {"Mana Tanking 2", &e.ManaTanking2},
        {"Start", &e.Start},
        {"Message", &e.Message},
        {"FireBall Loop", &e.FireBallLoop},
        {"FireBall Crash", &e.FireBallCrash},
        {"FadeEff 01", &e.FadeEff01},
        {"FadeEff 02", &e.FadeEff02},
        {"River Loop", &e.RiverLoop},
        {"Trees Loop", &e.TreesLoop},
        {"Gate Loop", &e.GateLoop},
        {"Zemtras", &e.Zemtras},
        {"Lightening", &e.Lightening},
        {"Heart", &e.Heart},
        {"WalkWater 02", &e.WalkWater02},
        {"WalkWater 03", &e.WalkWater03},
        {"WalkWater 04", &e.WalkWater04},
        {"FireEmiter 01", &e.FireEmiter01},
        {"FireEmiter 02", &e.FireEmiter02},
        {"Rat", &b.Rat},
        {"Rat_Death", &b.RatDeath},
        {"Frog", &b.Frog},
        {"Frog_Death", &b.FrogDeath},
        {"Bat", &b.Bat},
        {"Bat_Whistle", &b.BatWhistle},
        {"Spider_Death", &b.SpiderDeath},
        {"Spider_Attack", &b.SpiderAttack},
        {"Scorpion_Death", &b.ScorpionDeath},
        {"Scorpion_Attack", &b.ScorpionAttack},
        {"Ghost", &b.Ghost},
        {"Snake", &b.Snake},
    };
}

// "H<h>_", the start of every sound name of hero h.
std::string HeroPrefix(int h) {
    std::string prefix(1, 'H');
    // Works for a single digit only: 3 gives "H3_".
    prefix += static_cast<char>('0' + h);
    prefix += '_';
    return prefix;
}

// The sounds of hero h after its phrases, in the order of its record: "<suffix>" becomes "H<h>_<suffix>".
std::vector<TCatalogueName> HeroFieldNames(int h) {
    THeroSoundSet &s = HeroSounds.Heroes[h];
    std::vector<TCatalogueName> names;
    const std::string prefix = HeroPrefix(h);
    const auto add = [&](const std::string &suffix, int32_t *handle) {
        names.push_back({prefix + suffix, handle});
    };
    // Slots fill from 0 in list order, whatever the number in the name: for hero 2, "Walk 10",
    // "Walk 11" and "Walk 12" go to slots 0, 1 and 2. Slots without a name stay -1, and a list may
    // hold at most three names, the size of the arrays.
    const auto addWalks = [&](const char *set, int32_t *slots, std::initializer_list<const char *> numbers) {
        int i = 0;
        for (const char *n : numbers)
            add(std::string(set) + " " + n, &slots[i++]);
    };
    // Unlike the walks, a cry's number is its slot: "Au3" goes to Cries[3]. Hero 1 therefore has
    // gaps at 2, 4, 6 and 7, which keep -1.
    const auto addCries = [&](std::initializer_list<int> numbers) {
        for (int k : numbers)
            add("Au" + std::to_string(k), &s.Cries[k]);
    };
    // The sounds listed for every hero, appended after the switch whichever case ran.
    const auto addEnd = [&] {
        add("Au", &s.Au);
        add("He", &s.He);
        add("Hee", &s.Hee);
        add("Heee", &s.Heee);
        add("Death1", &s.Death1);
        add("Death2", &s.Death2);
    };
    switch (h) {
    case 1:
        addWalks("Walk", s.Walk, {"01", "02", "03"});
        addWalks("Walk2", s.Walk2, {"01", "02", "03"});
        add("Special2", &s.Special2);
        add("Special3", &s.Special3);
        add("Fight", &s.Fight);
        addCries({1, 3, 5});
        break;
    case 2:
        add("Fight", &s.Fight);
        add("Magic", &s.Magic);
        addWalks("Walk", s.Walk, {"10", "11", "12"});
        addWalks("Walk2", s.Walk2, {"10", "11", "12"});
        break;
    case 3:
        addWalks("Walk", s.Walk, {"01", "02", "03"});
        addWalks("Walk2", s.Walk2, {"02"});
        add("Fight", &s.Fight);
        addCries({1});
        break;
    case 4:
        addWalks("Walk", s.Walk, {"02", "03"});
        addWalks("Walk2", s.Walk2, {"01"});
        add("Magic 01", &s.Magic01);
        add("Magic 02", &s.Magic02);
        add("Fight", &s.Fight);
        break;
    case 5:
    case 6:
        addWalks("Walk", s.Walk, {"01", "02", "03"});
        // These two heroes share a case and differ in the number of this step sound and in
        // "Stones", which only hero 5 has.
        addWalks("Walk2", s.Walk2, {h == 5 ? "03" : "02"});
        add("Magic", &s.Magic);
        add("Fight", &s.Fight);
        addCries({1, 3, 4, 5, 6, 7});
        if (h == 5)
            add("Stones", &s.Stones);
        break;
    default: // 7
        addWalks("Walk", s.Walk, {"01", "02", "03"});
        addWalks("Walk2", s.Walk2, {"01"});
        add("Magic", &s.Magic);
        add("Fight", &s.Fight);
        break;
    }
    addEnd();
    // The empty first name is a placeholder that keeps each name at the index of its slot in
    // Boosts, which counts from 1.
    const char *boosts[] = {"", "boots", "mana", "shield", "sword", "vision"};
    for (int b = 1; b <= 5; ++b)
        add(std::string("boost_") + boosts[b], &s.Boosts[b]);
    return names;
}

std::vector<TCatalogueName> HeroNames() {
    std::vector<TCatalogueName> names;
    for (int h = 1; h <= 7; ++h) {
        // Gives "H1_0a", "H1_0b", "H1_1a" and so on to "H1_9b", twenty phrases for each hero,
        // before that hero's other sounds.
        for (int n = 0; n <= 9; ++n)
            for (int v = 0; v < 2; ++v)
                names.push_back({HeroPrefix(h) + std::to_string(n) + (v == 0 ? "a" : "b"),
                                 &EffectSounds.HeroVoices[h][n][v]});
        for (TCatalogueName &c : HeroFieldNames(h))
            names.push_back(std::move(c));
    }
    return names;
}

// The sound archive's sounds, each prepared; what cannot be prepared is removed. A missing or damaged
// archive, and its sounds that cannot be played, are said.
void LoadSoundPakSounds(const std::string &pak) {
    // LoadSoundPak sets LastError on failure but does not clear it on success, so an older error
    // would otherwise be taken for a damaged archive.
    SoundSystem->LastError = 0;
    SoundSystem->LoadSoundPak(pak);
    // Kept before the preparing and removing below, so that the report speaks of the archive's own
    // loading.
    const int32_t loadError = SoundSystem->LastError;
    std::vector<TSound> &items = SoundSystem->SoundList.Items;
    std::vector<std::string> unplayable;
    // Runs from the end so that removing an item does not shift those still to be visited. The
    // names are put at the front of the list for the same reason: the report then has them in
    // archive order.
    for (size_t i = items.size(); i-- > 0;) {
        const bool logos = LowerAscii(items[i].Name) == "logos";
        if (!SoundSystem->PrepareSound(&items[i], logos ? LogosBufferBytes : EffectBufferBytes,
                                       logos ? LogosParts : EffectParts)) {
            unplayable.insert(unplayable.begin(), "\"" + items[i].Name + "\"");
            SoundSystem->RemoveSound(&items[i]);
        }
    }
    if (loadError == SoundErrFileNotFound) {
        ReportSoundFile("Sound pak", pak, "is missing: the game plays without its sounds");
    } else if (loadError == SoundErrArchive) {
        // LoadSoundPak stops at the first bad entry and keeps those before it. The number said
        // here is what is left of them after the loop has removed the unplayable ones.
        ReportSoundFile("Sound pak", pak,
                        "is damaged (its header, its directory or a sound does not fit the file): " +
                            (items.empty()
                                 ? std::string("the game plays without its sounds")
                                 : "only " + std::to_string(items.size()) + " of its sounds can be played"));
    } else if (!unplayable.empty()) {
        std::string names;
        for (const std::string &name : unplayable)
            names += (names.empty() ? "" : ", ") + name;
        ReportSoundFile("Sound pak", pak,
                        "is damaged: " + std::to_string(unplayable.size()) +
                            " of its sounds cannot be played (" + names + ")");
    }
}

// Needs SoundsDir, which StartSoundEngine sets. The folder matters for loose files; with paks
// LoadSound cuts it off again.
void LoadNames(const std::vector<TCatalogueName> &names) {
    for (const TCatalogueName &c : names)
        LoadSound(SoundsDir + c.Name, SoundGroupEffects, *c.Handle);
}

} // namespace

std::vector<TCatalogueName> CatalogueNames() {
    std::vector<TCatalogueName> names = MenuNames();
    // Keeps the order in which LoadSoundCatalogue loads: menu, game, heroes.
    for (auto *part : {&GameNames, &HeroNames})
        for (TCatalogueName &c : part())
            names.push_back(std::move(c));
    return names;
}

void SoundsInit() {
    StartSoundEngine();
    LoadSoundCatalogue();
}

void StartSoundEngine() {
    std::string error;
    std::unique_ptr<AudioDevice> device = OpenGameAudioDevice(&error);
    if (!device)
        std::fprintf(stderr, "Sound: %s\n", error.c_str());
    // A null device is passed on too, so that the handles are still reset and the engine's
    // LastError decides whether sound is switched off.
    StartSoundEngine(std::move(device));
}

void SoundsInit(std::unique_ptr<AudioDevice> Device) {
    StartSoundEngine(std::move(Device));
    LoadSoundCatalogue();
}

void StartSoundEngine(std::unique_ptr<AudioDevice> Device) {
    SoundsDir = DataPath + "Sounds\\";
    InitMusicTable();
    // The handles were ids of the engine that the new one replaces: they are loaded again.
    MenuSounds = TMenuSounds{};
    // Also clears Loaded, as the hero reset does below; otherwise LoadGameSounds and
    // LoadHeroSounds would return at once and leave the handles at -1.
    EffectSounds = TEffectSounds{};
    BeastSounds = TBeastSounds{};
    HeroSounds = THeroSounds{};
    SoundSystem = std::make_unique<TSounds>(std::move(Device));
    if (SoundSystem->LastError != 0) {
        std::fprintf(stderr, "Sound: the sound engine failed (error %d); the game plays silent\n",
                     SoundSystem->LastError);
        // Both are needed: some loaders test only SoundEnabled, while FindPakSound and
        // LoadSoundCatalogue test only the engine.
        SoundEnabled = 0;
        SoundSystem.reset();
        return;
    }
    SoundSystem->UseDecoder = 0; // no processor-specific sample converter exists here
    SoundSystem->SetSoundGroupVolume(100);
    SoundSystem->SetMusicGroupVolume(MusicVolume);
    SoundVolume = static_cast<int16_t>(SoundSystem->GetMasterVolume());
}

void LoadSoundCatalogue() {
    if (!SoundSystem)
        return;
    // Has to come before the names: a lookup in an archive not yet loaded would store -1, and the
    // Loaded flags would prevent a second try.
    if (SoundsFromPaks)
        LoadSoundPakSounds(PakPath + "03");
    if (SoundEnabled) {
        LoadMenuSounds();
        LoadGameSounds();
        LoadHeroSounds();
        InMenu = 1;
    }
}

void LoadSound(const std::string &Name, int32_t Group, int32_t &Handle) {
    if (!SoundSystem || !SoundEnabled)
        return;
    if (SoundsFromPaks) {
        // Leaves the part after the last backslash or colon: "Sounds\H1_Fight" is looked up as
        // "h1_fight". The group plays no part here, and a name not found overwrites the handle
        // with -1.
        const size_t cut = Name.find_last_of("\\:");
        Handle = FindPakSound(LowerAscii(cut == std::string::npos ? Name : Name.substr(cut + 1)));
        return;
    }
    Handle = SoundSystem->LoadSoundFromFile(Name + (Group == SoundGroupMusic ? ".ogg" : ".wav"), Group);
    SoundSystem->PrepareSoundById(Handle, FileBufferBytes, FileParts);
}

int32_t FindPakSound(const std::string &Name) {
    if (!SoundSystem)
        return -1;
    // Only the stored name is lowered, so Name must arrive in lower case. Of duplicate names the
    // first in the list wins.
    for (const TSound &s : SoundSystem->SoundList.Items)
        if (LowerAscii(s.Name) == Name)
            return s.Id;
    return -1;
}

// Has no Loaded flag, unlike the two loaders below, so each call looks the menu sounds up again.
void LoadMenuSounds() {
    if (SoundEnabled)
        LoadNames(MenuNames());
}

void LoadGameSounds() {
    if (!SoundEnabled || EffectSounds.Loaded)
        return;
    EffectSounds.Loaded = 1;
    LoadNames(GameNames());
}

void LoadHeroSounds() {
    if (!SoundEnabled || HeroSounds.Loaded)
        return;
    // Covers the chat phrases as well, although their handles are in EffectSounds.
    HeroSounds.Loaded = 1;
    LoadNames(HeroNames());
}

// Compares the handle with 7 * 10 * 2 = 140 phrase slots and 7 * 5 = 35 boost slots. Hero 0 and
// boost 0 are left out because no loader fills them.
bool IsVoiceSound(int32_t Handle) {
    for (int h = 1; h <= 7; ++h)
        for (int n = 0; n <= 9; ++n)
            for (int v = 0; v < 2; ++v)
                if (EffectSounds.HeroVoices[h][n][v] == Handle)
                    return true;
    for (int h = 1; h <= 7; ++h)
        for (int b = 1; b <= 5; ++b)
            if (HeroSounds.Heroes[h].Boosts[b] == Handle)
                return true;
    return false;
}

#include "media/music.h"

#include "core/ascii_case.h"
#include "core/game_state.h"
#include "core/random.h"
#include "core/settings.h"
#include "data/map_data.h"
#include "media/sound.h"
#include "media/sound_catalogue.h"

std::string MusicTracks[MusicWorldCount][MusicTrackSlots];
uint16_t MusicTrackCounts[MusicWorldCount] = {};
const char *const MusicPakNames[MusicPakNameCount] = {"menu",    "rocks",   "track02", "track03", "track04",
                                                      "track06", "track07", "track09", "track12", "track14",
                                                      "track15", "track18", "track19", "wood"};
int32_t MusicHandle = -1;
int16_t MusicTrackIndex = 0;
uint8_t NonThemeTrack = 0;

namespace {

constexpr uint16_t MenuScreenWorldIntro = 24;

// Stream sizes: the menu's track reads more at once and keeps five seconds in its ring, a level's track
// two seconds. Each sound frame refills the ring up to the part being heard (a quarter of a second), so
// at least 1.75 s wait to be heard after it: more than the longest tick of the game clock (a second), the
// time a sound card plays on by itself before the next frame.
struct TStreamSizes {
    uint32_t InitialRead, ChunkSize, BufferBytes, Parts;
};
constexpr TStreamSizes LargeStream = {500000, 200000, 882000, 20};
constexpr TStreamSizes SmallStream = {100000, 40000, 352800, 8};

// The loaded map's world, or -1 for a number outside the table.
int32_t MusicWorld() {
    return WorldNumber < MusicWorldCount ? static_cast<int32_t>(WorldNumber) : -1;
}

// The menu's track goes on from its start as it ends, while the menus show: a track restarted only once
// its stream has played out would leave the silence of its ring's last lap at every turn. Out of the menus
// it ends at its end as any track does, and the next is picked by the rules.
bool LoopsInMenus(const std::string &track) {
    return InMenu && MusicPakIndex(track) == 0;
}

// A level's track picked to go on where the one that plays ends, in its ring: it is heard, and becomes
// MusicHandle, once that one's last sample is; -1 none. Whether it is the theme waits with it.
int32_t FollowingHandle = -1;
uint8_t FollowingNonTheme = 0;

// A track that did not start: the file is missing, damaged, or (a pak) holds no such track.
void ReportMusicFailure(const std::string &kind, const std::string &file, const std::string &track) {
    switch (SoundSystem->LastError) {
    case SoundErrFileNotFound:
        ReportSoundFile(kind, file, "is missing: the game plays without music");
        break;
    case 0:
        ReportSoundFile(kind, file, "is damaged: it holds no " + track);
        break;
    default:
        ReportSoundFile(kind, file, "is damaged: " + track + " cannot be played");
        break;
    }
}

} // namespace

void InitMusicTable() {
    static const char *const tracks[MusicWorldCount][MusicTrackSlots] = {
        {"Track01", "Track03", "Track05", "Track13", "Track17", "Track04", "Track09", "Track10", "Track12",
         "Track16", "Prisons"},
        {"Track04", "Track08", "Track10", "Track11", "Track16", "Track01", "Track05", "Track12", "Track13",
         "Track17", "Caves"},
        {"Track15", "Track09", "Track14", "Track06", "Track18", "Track19", "Wood"},
        {"Track02", "Track19", "Track07", "Track04", "Track03", "Track12", "Rocks"},
    };
    for (int w = 0; w < MusicWorldCount; ++w) {
        MusicTrackCounts[w] = 0;
        for (int k = 0; k < MusicTrackSlots; ++k) {
            MusicTracks[w][k] = tracks[w][k] != nullptr ? tracks[w][k] : "";
            if (!MusicTracks[w][k].empty())
                MusicTrackCounts[w] = static_cast<uint16_t>(k + 1);
        }
    }
}

namespace {

// Starts the named track as a stream, or has it go on where stream `follows` ends (see FollowMusicTrack);
// its handle, or -1.
int32_t StartTrack(const std::string &Name, bool Large, int32_t follows) {
    TSoundParams r;
    r.IfPlaying = IfPlayingRestart;
    r.Loop = LoopsInMenus(Name) ? 1 : 0;
    r.Frequency = 100;
    r.Volume = 100;
    const TStreamSizes &s = Large ? LargeStream : SmallStream;
    SoundSystem->LastError = 0;
    // At its end it holds for the next track to go on in its ring (a track that loops goes on by itself).
    int32_t handle = -1;
    if (SoundsFromPaks) {
        const int32_t index = MusicPakIndex(Name);
        handle = SoundSystem->LoadSoundFromPak(MusicPakName, index, r, 1, s.InitialRead, s.ChunkSize,
                                               s.BufferBytes, s.Parts, 1, follows, true);
        // A name the archive does not list has no entry by design: that track is simply not heard.
        if (handle < 0 && index >= 0)
            ReportMusicFailure("Music pak", MusicPakName,
                               "track " + std::to_string(index) + " (\"" + LowerAscii(Name) + "\")");
    } else {
        const std::string file = SoundsDir + "Music\\" + Name + ".ogg";
        handle = SoundSystem->LoadStreamedSound(file, r, 1, s.InitialRead, s.ChunkSize, s.BufferBytes,
                                                s.Parts, 1, follows, true);
        if (handle < 0)
            ReportMusicFailure("Music file", file, "its music");
    }
    return handle;
}

// The index of the world's next track: the next in the list, wrapping, shaped by the style.
void StepTrackIndex(int32_t count) {
    if (MusicTrackIndex < 0)
        MusicTrackIndex = 0;
    // An index carried over from a world with more tracks wraps too.
    MusicTrackIndex = static_cast<int16_t>(MusicTrackIndex + 1 >= count ? 0 : MusicTrackIndex + 1);
    if (MusicStyle > MusicStyleBoth)
        MusicStyle = MusicStyleBoth;
    ApplyMusicStyle();
}

// In a level, as the track that plays reaches the end of its data: the next track, picked by the same
// rules as NextMusicTrack's, goes on in its ring right after its last sample instead of starting once the
// ring has played out (its silent last lap would be heard between the two). A track that cannot be had is
// passed over at once, at most once round the list, as NextMusicTrack passes it over a frame later. False
// when none follows.
bool FollowMusicTrack() {
    const int32_t world = MusicWorld();
    if (world < 0 || MusicTrackCounts[world] == 0)
        return false;
    const int32_t count = MusicTrackCounts[world];
    for (int32_t tries = 0; tries < count; ++tries) {
        StepTrackIndex(count);
        const uint8_t nonTheme = MusicTrackIndex != count - 1 ? 1 : 0;
        const int32_t handle = StartTrack(MusicTracks[world][MusicTrackIndex], false, MusicHandle);
        if (handle < 0)
            continue;
        if (SoundSystem->GetSoundStatusById(handle) != SoundStatusPlaying) {
            FollowingHandle = handle;
            FollowingNonTheme = nonTheme;
            return true;
        }
        // One that could not join the ring (another format) started on its own: it takes over at once.
        StopSound(MusicHandle);
        MusicHandle = handle;
        NonThemeTrack = nonTheme;
        SetMusicVolume(MusicVolume);
        return true;
    }
    return false;
}

} // namespace

void PlayMusic(const std::string &Name, bool Large) {
    if (!SoundOn())
        return;
    SetMusicVolume(MusicVolume);
    MusicHandle = StartTrack(Name, Large, -1);
}

void NextMusicTrack() {
    if (!SoundEnabled)
        return;
    if (InMenu) {
        StopSound(MusicHandle);
        FollowingHandle = -1; // went with it
        NonThemeTrack = 0;
        PlayMusic("MENU", true);
        return;
    }
    const int32_t world = MusicWorld();
    if (world < 0 || MusicTrackCounts[world] == 0)
        return;
    const int32_t count = MusicTrackCounts[world];
    StepTrackIndex(count);
    StopSound(MusicHandle);
    FollowingHandle = -1; // went with it
    NonThemeTrack = MusicTrackIndex != count - 1 ? 1 : 0;
    PlayMusic(MusicTracks[world][MusicTrackIndex], false);
}

bool ApplyMusicStyle() {
    const int32_t world = MusicWorld();
    if (world < 0 || MusicTrackCounts[world] == 0)
        return false;
    const int32_t theme = MusicTrackCounts[world] - 1;
    if (MusicStyle == MusicStyleScenic && MusicTrackIndex != theme) {
        MusicTrackIndex = static_cast<int16_t>(theme);
        return true;
    }
    if (MusicStyle == MusicStyleRock && MusicTrackIndex == theme) {
        MusicTrackIndex = static_cast<int16_t>(Random(theme));
        return true;
    }
    return false;
}

void MusicTick() {
    if (!SoundOn())
        return;
    // Lost pages are heard as a gap or a jump, a file cut short as an early end: said once.
    if (const TSound *s = SoundSystem->FindSound(MusicHandle); s != nullptr && s->Source.StreamDamaged)
        ReportSoundFile(SoundsFromPaks ? "Music pak" : "Music file", s->Source.FileName,
                        "is damaged: track \"" + s->Name + "\" cannot be read whole");
    if (TransitionActive || (InMenu && MenuState == MenuScreenWorldIntro))
        return;
    if (TSound *s = SoundSystem->FindSound(MusicHandle); s != nullptr) {
        TSoundParams r = s->Params;
        r.Loop = LoopsInMenus(s->Name) ? 1 : 0;
        if (r.Loop != s->Params.Loop)
            SoundSystem->ApplySoundParams(s, r, ParamLoop);
    }
    if (MusicVolume == 0 || VideoPlaying) {
        StopMusic();
        return;
    }
    if (MusicHandle < 0)
        FollowingHandle = -1; // nothing it could follow
    if (SoundSystem->GetSoundStatusById(MusicHandle) != SoundStatusPlaying) {
        // The track that followed in its ring is heard now: it plays at the volume of its kind from here.
        if (SoundSystem->GetSoundStatusById(FollowingHandle) == SoundStatusPlaying) {
            MusicHandle = FollowingHandle;
            NonThemeTrack = FollowingNonTheme;
            SetMusicVolume(MusicVolume);
        } else {
            NextMusicTrack();
        }
        FollowingHandle = -1;
    }
    // At the end of a track's data the next one follows in its ring; where none can (in the menus, or no
    // track to be had) it ends as before, and the next frame after its end starts the next.
    if (FollowingHandle < 0 && SoundSystem->StreamAtEnd(MusicHandle) && (InMenu || !FollowMusicTrack()))
        SoundSystem->SetAwaitsNext(MusicHandle, false);
}

void StopMusic() {
    if (!SoundEnabled)
        return;
    StopSound(MusicHandle); // with the track that was to follow it
    MusicHandle = -1;
    FollowingHandle = -1;
}

void UpdateMusic() {
    if (!SoundOn())
        return;
    SoundSystem->UpdateStreams();
    MusicTick();
}

int32_t MusicPakIndex(const std::string &Name) {
    const std::string lower = LowerAscii(Name);
    for (int32_t i = 0; i < MusicPakNameCount; ++i)
        if (lower == MusicPakNames[i])
            return i;
    return -1;
}

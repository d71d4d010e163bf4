/*
 * Gates requests to play sounds, places them for one or two local players, and keeps moving sounds
 * in step with the players. Level sounds pass PlaySound3D and menu sounds PlayMenuSound; both
 * build one parameter set and hand it to SoundSystem. The listener sits at player 1, so in a
 * split-screen game SplitScreenSoundPos shifts a sound to suit both players, and ActiveSounds
 * keeps its true place so that UpdateActiveSounds can shift it again as they walk. SoundFrame
 * drives the streams, music, ambience and listener. Most entry points do nothing until SoundSystem
 * exists and SoundEnabled is set.
 */
#include "media/sound.h"

#include "core/debug_form.h"
#include "core/game_state.h"
#include "core/players.h"
#include "core/settings.h"
#include "media/ambience.h"
#include "media/sound_call_time.h"
#include "media/sound_check.h"

#include <algorithm>
#include <cmath>

std::unique_ptr<TSounds> SoundSystem;
int16_t SoundVolume = 100;
// Slots 0 to ActiveSoundCount - 1 are in use, without gaps; removal fills a hole with the last
// entry, so their order says nothing about age.
TActiveSound ActiveSounds[ActiveSoundSlots];
int32_t ActiveSoundCount = 0;

bool SoundOn() {
    return SoundSystem && SoundEnabled;
}

bool SplitScreenGame() {
    return NetGame && SplitScreen;
}

// Null for an index outside the running game, such as -1, so callers must test the result before
// reading it.
TPlayerRec *PlayerInGame(int32_t Index) {
    return Index >= 0 && Index < PlayersInGame() ? &PlayerRecords[Index] : nullptr;
}

namespace {

bool StandsOn(const TPlayerRec *p, int32_t level) {
    return p != nullptr && p->Floor == level;
}

float Distance(float x, float y, const TPlayerRec &p) {
    const float dx = x - static_cast<float>(p.X), dy = y - static_cast<float>(p.Y);
    return std::sqrt(dx * dx + dy * dy);
}

// The box test that rejects a far point before any square root.
bool InBox(const TPlayerRec *p, int32_t level, float x, float y, float d) {
    return StandsOn(p, level) && std::fabs(x - static_cast<float>(p->X)) <= d &&
           std::fabs(y - static_cast<float>(p->Y)) < d;
}

// Map coordinates become sound space here: height goes to Y and the map's y is negated into Z, so
// y = 40 gives Z = -40. Whatever else sets a position, the listener included, must use the same
// mapping.
TSoundParams BuildParams(uint32_t ifPlaying, uint8_t loop, uint32_t frequency, int32_t volume,
                         float minDistance, float maxDistance, float x, float y, float height,
                         uint8_t noPositioning, uint8_t software, uint16_t startPosition) {
    TSoundParams r;
    r.IfPlaying = ifPlaying;
    r.Loop = loop ? 1 : 0;
    r.Frequency = static_cast<int32_t>(frequency);
    r.Volume = std::min(volume, 100);
    r.MinDistance = minDistance;
    r.MaxDistance = maxDistance;
    r.X = x;
    r.Y = height;
    r.Z = -y;
    r.NoPositioning = noPositioning ? 1 : 0;
    r.Software = software ? 1 : 0;
    r.StartPosition = startPosition;
    r.UseEffectsVolume = 1;
    return r;
}

} // namespace

int32_t PlaySound3D(int32_t Handle, uint32_t IfPlaying, uint8_t Loop, uint32_t Frequency, int32_t Volume,
                    float MinDistance, float MaxDistance, float X, float Y, float Height,
                    uint8_t NoPositioning, uint8_t Software, uint16_t StartPosition, uint16_t Level) {
    const TSoundCallTimer timer;
    if (Handle == -1 || !Form2.CheckBox24)
        return -1;
    if (!GameConfig.Dubbing && IsVoiceSound(Handle))
        return -1;
    if (!SoundOn() || MenuNeedsInit || InMenu)
        return -1;
    const bool positional = !NoPositioning;
    const bool split = SplitScreenGame();
    const TPlayerRec *p1 = PlayerInGame(LocalPlayer1);
    // A positioned sound needs a local player on its floor; in split screen either of the two will
    // do.
    if (positional && !StandsOn(p1, Level) && !(split && StandsOn(PlayerInGame(LocalPlayer2), Level)))
        return -1;
    TSoundParams r = BuildParams(IfPlaying, Loop, std::min(Frequency, 100u), Volume, MinDistance, MaxDistance,
                                 X, Y, Height, NoPositioning, Software, StartPosition);
    // Without split screen the true position can be used as it is, because the listener follows
    // player 1.
    if (!positional || !split)
        return SoundSystem->PlaySoundExById(Handle, r);
    float outX = 0, outY = 0;
    if (!SplitScreenSoundPos(Level, outX, outY, X, Y, r))
        return -1;
    r.X = outX;
    r.Z = -outY;
    // A loop asked for every frame (the gate's hum) keeps its one entry instead of filling the table;
    // a sound that starts anew takes over the entry its handle had.
    const bool kept = IfPlaying == IfPlayingKeep && IsSoundPlaying(Handle);
    // Whether the handle was already playing had to be read before this call, which may itself
    // start it.
    const int32_t id = SoundSystem->PlaySoundExById(Handle, r);
    if (id == -1)
        return id;
    if (TActiveSound *a = FindActiveSound(id); a == nullptr)
        AddActiveSound(Level, r, id, X, Y);
    else if (!kept)
        *a = TActiveSound{X, Y, Level, r, id};
    return id;
}

int32_t PlayMenuSound(int32_t Sound, uint32_t IfPlaying, bool Loop, uint32_t FrequencyPercent, int32_t Volume,
                      float MinDistance, float MaxDistance, float X, float Y, float Height,
                      bool NoPositioning, bool Software, uint16_t StartPosition) {
    if (Sound == -1 || !SoundOn() || MenuNeedsInit || !InMenu)
        return -1;
    const TSoundParams r = BuildParams(IfPlaying, Loop, FrequencyPercent, Volume, MinDistance, MaxDistance, X,
                                       Y, Height, NoPositioning, Software, StartPosition);
    if (!Form2.CheckBox24)
        return -1;
    return SoundSystem->PlaySoundExById(Sound, r);
}

// Resets the caller's variable to -1, so a second call does nothing. It works with SoundEnabled
// off too, as it tests SoundSystem alone.
void StopSound(int32_t &Handle) {
    const TSoundCallTimer timer;
    if (!SoundSystem || Handle < 0)
        return;
    SoundSystem->StopSoundById(Handle);
    Handle = -1;
}

bool IsSoundPlaying(int32_t Handle) {
    const TSoundCallTimer timer;
    return SoundOn() && SoundSystem->GetSoundStatusById(Handle) == SoundStatusPlaying;
}

void SetHandleVolume(int32_t Handle, int32_t VolumePercent) {
    const TSoundCallTimer timer;
    if (SoundOn())
        SoundSystem->SetSoundVolumeById(Handle, VolumePercent);
}

void StopAllSounds() {
    const TSoundCallTimer timer;
    if (SoundOn())
        SoundSystem->StopAll();
}

// The box test also covers a missing player: it fails on null, so Distance is not reached with a
// null p1.
bool IsOutOfHearing(int32_t Level, float X, float Y, float D) {
    const TPlayerRec *p1 = PlayerInGame(LocalPlayer1);
    if (!SplitScreenGame())
        return !InBox(p1, Level, X, Y, D) || Distance(X, Y, *p1) >= D;
    const TPlayerRec *p2 = PlayerInGame(LocalPlayer2);
    if (!InBox(p1, Level, X, Y, D) && !InBox(p2, Level, X, Y, D))
        return true;
    // One of them passed the box: either player within the distance hears it, whatever his floor.
    if (p1 != nullptr && Distance(X, Y, *p1) < D)
        return false;
    return p2 == nullptr || Distance(X, Y, *p2) >= D;
}

// Finds where to place a sound, relative to player 1, so that it suits both players; false means
// it should not be heard. R's distances may be raised on the way, and the caller keeps the raised
// values.
bool SplitScreenSoundPos(int32_t Level, float &OutX, float &OutY, float X, float Y, TSoundParams &R) {
    const TPlayerRec *p1 = PlayerInGame(LocalPlayer1), *p2 = PlayerInGame(LocalPlayer2);
    if (!SplitScreenGame() || p1 == nullptr || p2 == nullptr || IsOutOfHearing(Level, X, Y, R.MaxDistance))
        return false;
    const float x1 = static_cast<float>(p1->X), y1 = static_cast<float>(p1->Y);
    const float x2 = static_cast<float>(p2->X), y2 = static_cast<float>(p2->Y);
    // With player 1 at (10, 10), player 2 at (50, 50) and a sound at (53, 50), the result is (13,
    // 10).
    if (p1->Floor != Level) {
        // Heard from player 2: the sound keeps its offset from him, taken from player 1.
        OutX = x1 + (X - x2);
        OutY = y1 + (Y - y2);
        return true;
    }
    if (p2->Floor != Level) {
        OutX = X;
        OutY = Y;
        return true;
    }
    const float d1 = Distance(X, Y, *p1), d2 = Distance(X, Y, *p2);
    if (R.MinDistance < 1)
        R.MinDistance = 1;
    if (R.MaxDistance < R.MinDistance)
        R.MaxDistance = R.MinDistance;
    // Loudness share of one player: 1 up to MinDistance, 0 from MaxDistance on, MinDistance / d
    // between. With a MinDistance of 2, a player 4 away gets 0.5.
    const auto weight = [&R](float d) {
        const float w = d <= R.MinDistance ? 1.0f : d >= R.MaxDistance ? 0.0f : R.MinDistance / d;
        return std::clamp(w, 0.0f, 1.0f);
    };
    const float w1 = weight(d1), w2 = weight(d2), s = w1 + w2;
    // A source practically on top of either player is placed at the listener; this also keeps d1
    // and d2 from being zero in the divisions below.
    if (d1 <= 1 || d2 <= 1) {
        OutX = x1;
        OutY = y1;
        return true;
    }
    // g is the distance from the listener that gives the joint loudness. Up to s = 1 it inverts
    // the weight: shares 0.5 and 0 with MinDistance 2 give g = 4, the hearing player's own
    // distance. Above 1 it shrinks from MinDistance to 0 at s = 2, where both stand close.
    float g = 0;
    if (s > 1)
        g = (2 - s) * R.MinDistance;
    else if (s <= 0.0001f)
        return false;
    else
        g = R.MinDistance / s;
    // Player 1 stands at the listener: the sound sits off him towards the source, by each player's share.
    const float a1 = w1 / s * g, a2 = w2 / s * g;
    OutX = x1 - (a1 * (x1 - X) / d1 + a2 * (x2 - X) / d2);
    OutY = y1 - (a1 * (y1 - Y) / d1 + a2 * (y2 - Y) / d2);
    return true;
}

// When the table is full the sound still plays, but it stays where it started instead of being
// shifted as players move.
void AddActiveSound(int32_t Level, const TSoundParams &Params, int32_t Handle, float X, float Y) {
    if (ActiveSoundCount >= MaxActiveSounds)
        return;
    ActiveSounds[ActiveSoundCount++] = TActiveSound{X, Y, Level, Params, Handle};
}

void UpdateActiveSounds() {
    if (!SplitScreenGame())
        return;
    // Walking down makes removal safe: with five entries, dropping slot 2 moves slot 4 into it,
    // and slot 4 has already been handled.
    for (int32_t i = ActiveSoundCount - 1; i >= 0; --i) {
        TActiveSound &a = ActiveSounds[i];
        float x = 0, y = 0;
        if (SplitScreenSoundPos(a.Level, x, y, a.X, a.Y, a.Params) && IsSoundPlaying(a.Handle)) {
            // Only the shifted position goes into Params; a.X and a.Y stay the true source, from
            // which the next frame computes afresh.
            a.Params.X = x;
            a.Params.Z = -y;
            SoundSystem->ApplySoundParamsById(a.Handle, a.Params, ParamPosition);
            continue;
        }
        a = ActiveSounds[ActiveSoundCount - 1];
        ActiveSounds[--ActiveSoundCount] = TActiveSound{};
    }
}

void ClearActiveSounds() {
    std::fill(std::begin(ActiveSounds), std::end(ActiveSounds), TActiveSound{});
    ActiveSoundCount = 0;
}

// The pointer leads into the table itself, and a later removal may put another sound in that slot,
// so use it at once.
TActiveSound *FindActiveSound(int32_t Handle, bool FromEnd) {
    for (int32_t k = 0; k < ActiveSoundCount; ++k) {
        TActiveSound &a = ActiveSounds[FromEnd ? ActiveSoundCount - 1 - k : k];
        if (a.Handle == Handle)
            return &a;
    }
    return nullptr;
}

void SoundFrame(uint8_t Full) {
    const TSoundCallTimer timer;
    if (!SoundOn())
        return;
    // Streams are refilled even on a frame that is not full, or the music would run dry.
    SoundSystem->UpdateStreams();
    if (!Full)
        return;
    if (!LevelOver || InMenu)
        MusicTick();
    SoundSystem->FreeFinishedInstances();
    UpdateActiveSounds();
    // Uses the same negated y as BuildParams; with no player 1 the listener is left where it was.
    if (const TPlayerRec *p1 = PlayerInGame(LocalPlayer1))
        SoundSystem->SetListenerPosition(static_cast<float>(p1->X), 0, -static_cast<float>(p1->Y));
    if (!LevelOver)
        UpdateAmbience();
    SoundCheckTick();
    SoundSystem->CommitListener();
}

void SetSoundVolume(int16_t Percent) {
    if (!SoundOn())
        return;
    SoundVolume = std::clamp<int16_t>(Percent, 0, 100);
    SoundSystem->SetMasterVolume(SoundVolume);
}

// NonThemeTrack must be set before this call, since it picks the level: a volume of 50 gives 32
// for a non-theme track, rounded down. MusicVolume itself keeps the unscaled value, so repeated
// calls do not lower it further.
void SetMusicVolume(int16_t Percent) {
    if (!SoundOn())
        return;
    MusicVolume = std::clamp<int16_t>(Percent, 0, 100);
    SoundSystem->SetMusicGroupVolume(NonThemeTrack ? MusicVolume * 65 / 100 : MusicVolume);
}

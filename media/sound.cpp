// Sounds are started, changed and stopped here. Game sounds at map positions (PlaySound3D) stay quiet
// until positional playback exists: the answer is -1, as for a sound that may not be heard, so no game
// code depends on the timing of a sound device yet. Menu sounds play.
#include "media/sound.h"

#include "core/debug_form.h"
#include "core/game_state.h"
#include "core/players.h"
#include "media/sound_check.h"
#include "media/sound_engine.h"

#include <algorithm>

std::unique_ptr<TSounds> SoundSystem;
int16_t SoundVolume = 100;

namespace {
bool SoundOn() {
    return SoundSystem && SoundEnabled;
}
} // namespace

void SoundFrame(uint8_t Full) {
    if (!SoundOn())
        return;
    SoundSystem->UpdateStreams();
    if (!Full)
        return;
    SoundSystem->FreeFinishedInstances();
    if (LocalPlayer1 >= 0 && LocalPlayer1 < PlayerCount) {
        const TPlayerRec &p = PlayerRecords[LocalPlayer1];
        SoundSystem->SetListenerPosition(static_cast<float>(p.X), 0, -static_cast<float>(p.Y));
    }
    SoundCheckTick();
    SoundSystem->CommitListener();
}

void UpdateMusic() {
    if (SoundOn())
        SoundSystem->UpdateStreams();
}

void StopAllSounds() {
    if (SoundOn())
        SoundSystem->StopAll();
}

void StopMusic() {}

void StopSound(int32_t &Handle) {
    if (!SoundSystem || Handle < 0)
        return;
    SoundSystem->StopSoundById(Handle);
    Handle = -1;
}

int32_t PlaySound3D(int32_t, uint8_t, bool, int32_t, int32_t, float, float, float, float, int32_t, bool, bool,
                    int32_t, int32_t) {
    return -1;
}

int32_t PlayMenuSound(int32_t Sound, uint32_t IfPlaying, bool Loop, uint32_t FrequencyPercent, int32_t Volume,
                      float MinDistance, float MaxDistance, float X, float Y, float Height,
                      bool NoPositioning, bool Software, uint16_t StartPosition) {
    if (Sound == -1 || !SoundOn() || MenuNeedsInit || !InMenu)
        return -1;
    TSoundParams r;
    r.IfPlaying = IfPlaying;
    r.Loop = Loop ? 1 : 0;
    r.Frequency = static_cast<int32_t>(FrequencyPercent);
    r.Volume = std::min(Volume, 100);
    r.MinDistance = MinDistance;
    r.MaxDistance = MaxDistance;
    r.X = X;
    r.Y = Height;
    r.Z = -Y;
    r.NoPositioning = NoPositioning ? 1 : 0;
    r.Software = Software ? 1 : 0;
    r.StartPosition = StartPosition;
    r.UseEffectsVolume = 1;
    if (!Form2.CheckBox24)
        return -1;
    return SoundSystem->PlaySoundExById(Sound, r);
}

bool IsSoundPlaying(int32_t Handle) {
    return SoundOn() && SoundSystem->GetSoundStatusById(Handle) == SoundStatusPlaying;
}

int32_t PlayHeroHeee(uint16_t) {
    return -1;
}

void ClearActiveSounds() {}

void SetHandleVolume(int32_t Handle, int32_t VolumePercent) {
    if (SoundOn())
        SoundSystem->SetSoundVolumeById(Handle, VolumePercent);
}

void SetSoundVolume(int16_t Percent) {
    if (!SoundOn())
        return;
    SoundVolume = std::clamp<int16_t>(Percent, 0, 100);
    SoundSystem->SetMasterVolume(SoundVolume);
}

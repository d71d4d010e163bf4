#include "frontend/menu_sounds.h"

#include "core/game_state.h"
#include "core/random.h"
#include "frontend/menu_layout.h"
#include "media/menu_sound_standins.h"
#include "media/sound.h"

namespace {
// Busy modes of the sound calls: a playing instance restarts, or a new one starts beside it.
constexpr uint8_t RestartIfPlaying = 1;
constexpr uint8_t NewInstance = 2;

void PlayButtonSound(int32_t frequencyPercent) {
    PlayMenuSound(MenuSounds.Select, NewInstance, false, frequencyPercent, 60, 15.0f, 15.0f, 0, 0, 0, true, true,
                  0);
}
} // namespace

void PlayMenuClick() {
    PlayMenuSound(MenuSounds.MenuTick, NewInstance, false, 70 + 3 * Random(10), 100, 0, 0, 0, 0, 0, true, true,
                  0);
}

void PlayMenuHover() {}

void PlayStartSound() {
    const int32_t frequency = 96 + Random(5);
    if (InMenu)
        PlayMenuSound(StartSound, RestartIfPlaying, false, frequency, 100, 0, 0, 0, 0, 0, true, true, 0);
    else
        PlaySound3D(StartSound, RestartIfPlaying, false, frequency, 100, 0, 0, 0, 0, 0, true, true, 0, 0);
}

void PlayButtonPressSound() {
    PlayButtonSound(MenuPressPitch);
}

void PlayButtonClickSound() {
    PlayButtonSound(MenuClickPitch);
}

/*
 * Chooses the key bindings the options screen shows, by player and input device.
 */
#include "frontend/menu_helpers.h"

TKeyBindingSet *KeyBindingSet = &GameConfig.KeySets1[0];
uint8_t OptionsPlayerOne = 1;

void SelectKeyBindingSet() {
    uint16_t device = OptionsPlayerOne ? GameConfig.Device1 : GameConfig.Device2;
    // A device above 3 uses set 0.
    if (device > 3)
        device = 0;
    KeyBindingSet = OptionsPlayerOne ? &GameConfig.KeySets1[device] : &GameConfig.KeySets2[device];
}

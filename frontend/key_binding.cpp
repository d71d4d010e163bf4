/*
 * Rebinds keys from labelled rows and hands the bindings to the local players. A press on a label
 * stores that row's Binding pointer in KeyBindingWait; on a later call the row with the same
 * pointer takes LastKey and ends the wait. The edit changes the configuration, and
 * ApplyKeyBindings has to run for it to reach the player records.
 */
#include "frontend/key_binding.h"

#include "core/game_state.h"
#include "core/input.h"
#include "core/players.h"
#include "core/settings.h"
#include "frontend/key_names.h"
#include "frontend/menu_layout.h"
#include "frontend/menu_sounds.h"
#include "render/draw_record.h"
#include "render/font_text.h"
#include "render/menu_sprites.h"

uint16_t *KeyBindingWait = nullptr;

namespace {

constexpr uint16_t KeyCtrl = 17, KeyPause = 19, KeyEscape = 27, KeyF11 = 122;
// The label's first colour component while the pointer is over it.
constexpr uint8_t LabelHoverRed = 120;

TKeyBindingSet &DeviceSet(TKeyBindingSet (&sets)[4], uint16_t device) {
    // A device number above 3 uses set 0 instead of reading past the array.
    return sets[device <= 3 ? device : 0];
}

void ApplyTo(int16_t player, TKeyBindingSet (&sets)[4], uint16_t device) {
    // KeyBindingSet is shared, so after both players are applied it points to the second player's
    // set.
    KeyBindingSet = &DeviceSet(sets, device);
    uint16_t slots[KeyBindingSlotCount];
    for (int i = 0; i < KeyBindingSlotCount; ++i)
        slots[i] = BindingSlot(*KeyBindingSet, i);
    if (TPlayerRec *p = PlayerRecordAt(player))
        SetPlayerDevice(*p, device, slots);
}

} // namespace

bool IsReservedKey(uint16_t Key) {
    return Key == KeyEscape || Key == KeyCtrl || Key == KeyPause || Key == KeyF11 ||
           (Key >= '0' && Key <= '9') || Key == KeyTypedText;
}

void KeyBindingField(int16_t X, int16_t Y, const std::string &Label, uint16_t *Binding) {
    if (KeyBindingWait == Binding && LastKey != 0) {
        if (!IsReservedKey(LastKey)) {
            *Binding = LastKey;
            SaveGameIni();
        }
        KeyBindingWait = nullptr;
        // The key is used up here, so an Escape that ends the wait does not also leave the screen
        // in a later test.
        LastKey = 0;
    }
    const int16_t left = static_cast<int16_t>(X - TextWidth(Label));
    const bool hovered = MouseInRect(left, static_cast<int16_t>(Y + 7), X, static_cast<int16_t>(Y + 22));
    DrawText(Label, left, Y, hovered ? LabelHoverRed : MenuTextR, MenuTextG, MenuTextB, 255);
    RecordHoverBox(left, Y + 7, X, Y + 22);
    if (hovered && MouseState.LeftPressed) {
        PlayMenuClick();
        KeyBindingWait = Binding;
        // Mouse buttons count as keys, so without this the click that starts the wait could be
        // taken as the new binding.
        LastKey = 0;
    }
    if (KeyBindingWait != Binding)
        DrawText(KeyName(*Binding), static_cast<int16_t>(X + 20), Y, MenuTextR, MenuTextG, MenuTextB, 255);
}

void ApplyKeyBindings() {
    ApplyTo(LocalPlayer1, GameConfig.KeySets1, DeviceInUse(GameConfig.Device1));
    if (NetGame && SplitScreen)
        ApplyTo(LocalPlayer2, GameConfig.KeySets2, DeviceInUse(GameConfig.Device2));
}

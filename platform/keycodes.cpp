/*
 * Turns one SDL key, given as physical position and layout character, into a Windows virtual-key
 * code. The tests run in order and the first match wins: the character decides for letters and
 * digits, then the position for named keys, punctuation, function keys and the keypad. No state is
 * kept, so the caller must pass the current Num Lock state with each key.
 */
#include "platform/keycodes.h"

#include <SDL.h>

uint16_t VirtualKeyFromSdl(int scancode, int keycode, bool numLock) {
    // Letters and digits follow the keyboard layout, as Windows virtual keys do.
    if (keycode >= SDLK_a && keycode <= SDLK_z)
        return static_cast<uint16_t>('A' + (keycode - SDLK_a));
    // SDL's codes for these keys are their ASCII values. Keypad digits have other keycodes, so
    // they pass this test and reach the Num Lock choice below.
    if (keycode >= SDLK_0 && keycode <= SDLK_9)
        return static_cast<uint16_t>('0' + (keycode - SDLK_0));

    switch (scancode) {
    case SDL_SCANCODE_BACKSPACE:
        return vk::Back;
    case SDL_SCANCODE_TAB:
        return vk::Tab;
    case SDL_SCANCODE_CLEAR:
        return vk::Clear;
    case SDL_SCANCODE_RETURN:
        return vk::Return;
    case SDL_SCANCODE_KP_ENTER:
        return vk::Return;
    // Left and right Shift, Ctrl and Alt merge into one code each, so a caller that tracks held
    // keys cannot tell the sides apart by the result.
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
        return vk::Shift;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
        return vk::Control;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
        return vk::Menu;
    case SDL_SCANCODE_PAUSE:
        return vk::Pause;
    case SDL_SCANCODE_CAPSLOCK:
        return vk::Capital;
    case SDL_SCANCODE_ESCAPE:
        return vk::Escape;
    case SDL_SCANCODE_SPACE:
        return vk::Space;
    case SDL_SCANCODE_PAGEUP:
        return vk::Prior;
    case SDL_SCANCODE_PAGEDOWN:
        return vk::Next;
    case SDL_SCANCODE_END:
        return vk::End;
    case SDL_SCANCODE_HOME:
        return vk::Home;
    case SDL_SCANCODE_LEFT:
        return vk::Left;
    case SDL_SCANCODE_UP:
        return vk::Up;
    case SDL_SCANCODE_RIGHT:
        return vk::Right;
    case SDL_SCANCODE_DOWN:
        return vk::Down;
    case SDL_SCANCODE_PRINTSCREEN:
        return vk::Snapshot;
    case SDL_SCANCODE_INSERT:
        return vk::Insert;
    case SDL_SCANCODE_DELETE:
        return vk::Delete;
    case SDL_SCANCODE_LGUI:
        return vk::LWin;
    case SDL_SCANCODE_RGUI:
        return vk::RWin;
    case SDL_SCANCODE_APPLICATION:
        return vk::Apps;
    case SDL_SCANCODE_KP_MULTIPLY:
        return vk::Multiply;
    case SDL_SCANCODE_KP_PLUS:
        return vk::Add;
    case SDL_SCANCODE_KP_MINUS:
        return vk::Subtract;
    case SDL_SCANCODE_KP_DIVIDE:
        return vk::Divide;
    case SDL_SCANCODE_NUMLOCKCLEAR:
        return vk::NumLock;
    case SDL_SCANCODE_SCROLLLOCK:
        return vk::Scroll;
    // Punctuation goes by position on a US keyboard: the key right of L gives Oem1 whatever sign
    // the layout prints on it, unless that is a letter or digit, which has already returned above.
    case SDL_SCANCODE_SEMICOLON:
        return vk::Oem1;
    case SDL_SCANCODE_EQUALS:
        return vk::OemPlus;
    case SDL_SCANCODE_COMMA:
        return vk::OemComma;
    case SDL_SCANCODE_MINUS:
        return vk::OemMinus;
    case SDL_SCANCODE_PERIOD:
        return vk::OemPeriod;
    case SDL_SCANCODE_SLASH:
        return vk::Oem2;
    case SDL_SCANCODE_GRAVE:
        return vk::Oem3;
    case SDL_SCANCODE_LEFTBRACKET:
        return vk::Oem4;
    case SDL_SCANCODE_BACKSLASH:
        return vk::Oem5;
    case SDL_SCANCODE_RIGHTBRACKET:
        return vk::Oem6;
    case SDL_SCANCODE_APOSTROPHE:
        return vk::Oem7;
    case SDL_SCANCODE_NONUSBACKSLASH:
        return vk::Oem102;
    default:
        break;
    }
    // Both numberings run without gaps here, so the offset carries over: F5 is 112 + 4 = 116.
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return static_cast<uint16_t>(vk::F1 + (scancode - SDL_SCANCODE_F1));
    // SDL numbers F13 to F24 in a separate block, hence a second range. The Windows codes simply
    // go on after F12's 123, so F13 is 124 and F24 is 135.
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24)
        return static_cast<uint16_t>(124 + (scancode - SDL_SCANCODE_F13));
    // Keypad digits: with Num Lock off they are the navigation keys.
    static const uint16_t padNav[10] = {vk::Insert, vk::End,   vk::Down, vk::Next, vk::Left,
                                        vk::Clear,  vk::Right, vk::Home, vk::Up,   vk::Prior};
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_0) {
        // SDL places keypad 0 after keypad 9, so without its own case it would come out as 10,
        // past the end of padNav. Keypad 7 gives digit 7: code 103 with Num Lock on, Home (36)
        // with it off.
        int digit = scancode == SDL_SCANCODE_KP_0 ? 0 : scancode - SDL_SCANCODE_KP_1 + 1;
        return numLock ? static_cast<uint16_t>(vk::Numpad0 + digit) : padNav[digit];
    }
    if (scancode == SDL_SCANCODE_KP_PERIOD)
        return numLock ? vk::Decimal : vk::Delete;
    // Layout keys not matched by scancode (other layouts): fall back on the key's character.
    if (keycode >= 'a' && keycode <= 'z')
        return static_cast<uint16_t>(keycode - 'a' + 'A');
    return 0;
}

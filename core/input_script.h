// Timed input for scripted runs (the --input-script test aid): each line names a tick of the main loop
// and an input event, which is handed to the window's handlers just before that tick runs.
//
//   # comment
//   <tick> keydown <code> [shift]      <tick> keyup <code> [shift]
//   <tick> mousemove <x> <y>           <tick> mousedown <button 1-3> <x> <y>
//   <tick> mouseup <button 1-3> <x> <y>
//   <tick> wheel up|down               <tick> close
//   <tick> click <x> <y>               the left button pressed at the point, released a tick later
//   <tick> clickframe <frame>          the same on the menu picture (menu-set frame) the last frame showed
//   <tick> clicktext <text>            the same on the item showing the text (the rest of the line)
//   <tick> waittext <text>             the script holds here until a frame shows the text; the lines
//                                      after it come as many ticks later as it held
// The points of the mouse lines and of `click` are the window's pixels, as the mouse events give them;
// `clickframe` and `clicktext` press where the window shows the item (core/pointer_spaces.h), and count
// only when the click lands on it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TScriptEvent {
    int64_t Tick = 0;
    enum Kind {
        KeyDown,
        KeyUp,
        MouseMove,
        MouseDown,
        MouseUp,
        WheelUp,
        WheelDown,
        Close,
        Click,
        ClickFrame,
        ClickText,
        WaitText
    } Type = KeyDown;
    int32_t A = 0, B = 0, C = 0;
    std::string Text;
};

// Parses a script; on a bad line returns false with the line number and reason in `error`.
bool ParseInputScript(const std::string &text, std::vector<TScriptEvent> &events, std::string &error);
bool LoadInputScript(const std::string &path, std::string &error);
// Hands the events due at `tick` to the handlers: keys to the main form's key handlers (a key types what
// its code and shift type), the mouse and the close to the handlers the window calls.
void ApplyInputScript(int64_t tick);
// The script's clicks on something the screen did not show (each said on the terminal): a run with any
// did not go as scripted.
int32_t InputScriptMisses();

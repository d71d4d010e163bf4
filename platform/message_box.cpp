/*
 * Sends each message or question to a hook if one is set, otherwise to stderr and, where a display
 * is usable, to an SDL dialog as well. The hook replaces stderr and dialog alike. Only the dialog
 * gets wrapped text; the other two receive it as given. The hook is a global without a lock, so it
 * must not be changed while another thread shows a message.
 */
#include "platform/message_box.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
MessageBoxHook Hook;

Uint32 SdlFlags(MessageBoxKind kind) {
    switch (kind) {
    case MessageBoxKind::Error:
        return SDL_MESSAGEBOX_ERROR;
    case MessageBoxKind::Warning:
        return SDL_MESSAGEBOX_WARNING;
    default:
        return SDL_MESSAGEBOX_INFORMATION;
    }
}
} // namespace

// Handles one paragraph at a time, counting width in bytes. With width 7, "aaa bbb ccc" is cut at
// the space at index 7, giving "aaa bbb" and "ccc".
std::string WrapMessageText(const std::string &text, size_t width) {
    if (width == 0)
        return text;
    std::string out;
    size_t lineStart = 0; // where the current paragraph's unwritten part begins
    size_t pos = 0;
    // The test includes the text's size so that a final line break is followed by one last, empty
    // paragraph, which ends the loop.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        // One paragraph: text[pos, end).
        lineStart = pos;
        while (end - lineStart > width) {
            // The search starts one past the last character that fits, since a space there allows
            // a completely full line.
            size_t cut = text.rfind(' ', lineStart + width);
            size_t next;
            if (cut == std::string::npos || cut <= lineStart) {
                cut = lineStart + width; // a word longer than a line
                next = cut;
            } else {
                next = cut + 1;
                while (cut > lineStart && text[cut - 1] == ' ')
                    --cut;
            }
            out.append(text, lineStart, cut - lineStart);
            out += '\n';
            lineStart = next;
            // Spaces at the cut are dropped on both sides, so a continuation line does not start
            // indented.
            while (lineStart < end && text[lineStart] == ' ')
                ++lineStart;
        }
        out.append(text, lineStart, end - lineStart);
        if (end == text.size())
            break;
        out += '\n';
        pos = end + 1;
    }
    return out;
}

bool DialogsAreHeadless() {
    // An empty value or "0" counts as not set.
    if (const char *v = std::getenv("DUSKVORTH_NO_DIALOGS");
        v != nullptr && *v != 0 && std::strcmp(v, "0") != 0)
        return true;
    if (const char *d = std::getenv("SDL_VIDEODRIVER");
        d != nullptr && (std::strcmp(d, "offscreen") == 0 || std::strcmp(d, "dummy") == 0))
        return true;
    return std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr;
}

void SetMessageBoxHook(MessageBoxHook hook) {
    Hook = std::move(hook);
}

void ShowMessageBox(MessageBoxKind kind, const std::string &title, const std::string &text) {
    if (Hook) {
        Hook(title, text);
        return;
    }
    // Written before the dialog is tried, so the text is not lost if the dialog fails.
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    if (DialogsAreHeadless())
        return;
    SDL_ShowSimpleMessageBox(SdlFlags(kind), title.c_str(), WrapMessageText(text).c_str(), nullptr);
}

bool AskYesNo(const std::string &title, const std::string &text, bool defaultYes) {
    if (Hook)
        return Hook(title, text);
    std::fprintf(stderr, "%s: %s [%s]\n", title.c_str(), text.c_str(), defaultYes ? "Yes" : "No");
    if (DialogsAreHeadless())
        return defaultYes;
    const SDL_MessageBoxButtonData buttons[] = {
        {defaultYes ? Uint32(SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT) : 0u, 1, "Yes"},
        {defaultYes ? 0u : Uint32(SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT), 0, "No"},
    };
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_WARNING;
    data.title = title.c_str();
    // SDL is handed only a pointer to the characters, so this string must live until the dialog
    // returns.
    const std::string wrapped = WrapMessageText(text);
    data.message = wrapped.c_str();
    data.numbuttons = 2;
    data.buttons = buttons;
    // The button ids are 1 for Yes and 0 for No; any other id also ends up as No.
    int answer = defaultYes ? 1 : 0;
    if (SDL_ShowMessageBox(&data, &answer) != 0)
        return defaultYes;
    return answer == 1;
}

/*
 * Copies SDL's last error message into a string, empty for a null pointer.
 */
#include "platform/system_error.h"

#include <SDL.h>

std::string WindowSystemErrorText() {
    const char *text = SDL_GetError();
    return text != nullptr ? std::string(text) : std::string();
}

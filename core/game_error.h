// The one exception type of the game. Anything thrown inside a tick is caught by the main loop, which
// writes the crash report and goes on with the next tick.
#pragma once

#include <stdexcept>
#include <string>

class GameError : public std::runtime_error {
public:
    explicit GameError(const std::string &message) : std::runtime_error(message) {}
};

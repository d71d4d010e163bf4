// The window system's own description of its last failure, for error messages.
#pragma once

#include <string>

std::string WindowSystemErrorText();

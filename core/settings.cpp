#include "core/settings.h"

TGameConfig GameConfig;

// Stand-ins for the front end's parts that come later: the play list is empty.
#include "frontend/menu.h"

#include "core/game_state.h"
#include "core/settings.h"



std::string MapListName = "Last played";
TPlayList PlayList;

void LoadMapList(const std::string &) {}

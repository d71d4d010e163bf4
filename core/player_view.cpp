#include "core/player_view.h"

#include "core/err_sites.h"

// The view code is not in yet: a player's view stays as the record was created.
void UpdatePlayerView(uint16_t player) {
    SetErrSite(1600);
    (void)player;
}

#include "net/server_frame.h"

#include "core/err_sites.h"
#include "core/players.h"
#include "creatures/beasts.h"
#include "data/map_data.h"
#include "world/floors.h"

namespace {

bool InPlayersView(const TBeastRec &b, int32_t player, int32_t margin) {
    if (player < 0 || player >= PlayerCount || player >= PlayerRecordCapacity)
        return false;
    const TPlayerRec &p = PlayerRecords[player];
    if (b.Floor != p.Floor)
        return false;
    const int32_t y = MapHasHeights ? b.Y - GetFloorHeight(b.Floor, b.X, b.Y) : b.Y;
    const int32_t left = p.ViewOrigin[0] - margin, top = p.ViewOrigin[1] - margin;
    const int32_t right = p.ViewOrigin[0] + p.ViewSize[0] + margin, bottom = p.ViewOrigin[1] + p.ViewSize[1] + margin;
    return b.X >= left && b.X <= right && y >= top && y <= bottom;
}

} // namespace

bool IsBeastInView(int32_t Beast, int32_t PlayerA, int32_t PlayerB) {
    SetErrSite(8411);
    if (Beast < 0 || static_cast<size_t>(Beast) >= Beasts.size())
        return false;
    TBeastRec &b = Beasts[static_cast<size_t>(Beast)];
    if (b.Kind == BeastSnake && b.Snake) {
        b.X = b.Snake->HeadX;
        b.Y = b.Snake->HeadY;
    }
    const int32_t margin = b.Kind == BeastSnake ? 300 : b.Kind == BeastGhost ? 100 : 30;
    return InPlayersView(b, PlayerA, margin) || InPlayersView(b, PlayerB, margin);
}

#include "net/server_frame.h"

#include <algorithm>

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

void WriteBeastEntries(int32_t PlayerA, int32_t PlayerB, TBeastFrameEntries &Entries) {
    SetErrSite(8412);
    Entries = TBeastFrameEntries{};
    for (int32_t i = 0; i < static_cast<int32_t>(Beasts.size()); ++i) {
        const int32_t kind = Beasts[static_cast<size_t>(i)].Kind;
        if (kind == BeastMote || !IsBeastInView(i, PlayerA, PlayerB))
            continue;
        const TBeastRec &b = Beasts[static_cast<size_t>(i)];
        if (kind == BeastGhost) {
            WriteGhostNet(Entries.Ghosts.emplace_back(), i);
        } else if (kind == BeastSnake) {
            if (b.Snake)
                WriteSnakeNet(Entries.Snakes.emplace_back(), *b.Snake);
        } else {
            TBeastNetEntry &e = Entries.Beasts.emplace_back();
            e.Id = static_cast<uint8_t>(b.Id & 0xFF);
            e.X = static_cast<int16_t>(b.X);
            e.Y = static_cast<int16_t>(b.Y);
            e.Z = static_cast<uint8_t>(std::clamp(b.Z, 0, 255));
            e.Frame = static_cast<uint16_t>(std::clamp(b.Frame, 0, 65535));
            e.Floor = static_cast<uint8_t>(b.Floor);
            e.Direction = static_cast<uint8_t>(b.Direction);
            e.Kind = static_cast<uint8_t>(kind);
            e.Scale = b.Scale;
        }
    }
}

void ApplyBeastEntries(const TBeastFrameEntries &Entries) {
    SetErrSite(8413);
    RotateBeastLists();
    for (const TBeastNetEntry &e : Entries.Beasts)
        AddBeast(e);
    for (const TGhostNetEntry &e : Entries.Ghosts)
        AddGhostNet(e);
    for (const TSnakeNetEntry &e : Entries.Snakes)
        AddSnakeNet(e);
}

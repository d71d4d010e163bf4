#include "creatures/ai_queries.h"

#include "core/players.h"

bool HitsPlayerBox(int32_t Player, int32_t Floor, int32_t X, int32_t Y, int32_t Z, int32_t Margin) {
    const TPlayerRec *p = PlayerRecordAt(Player);
    if (p == nullptr || p->Floor != Floor)
        return false;
    const int32_t left = p->ViewOrigin[0], top = p->ViewOrigin[1];
    const int32_t y = Y - Z;
    return X >= left - Margin && X <= left + p->ViewSize[0] + Margin && y >= top - Margin &&
           y <= top + p->ViewSize[1] + Margin;
}

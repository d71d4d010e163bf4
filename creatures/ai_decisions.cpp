#include "creatures/ai_decisions.h"

#include "core/game_state.h"
#include "core/players.h"
#include "creatures/ai_driver.h"

bool AiGateA(int32_t Player, int32_t EasyLimit, int32_t MediumLimit) {
    const TPlayerRec *p = PlayerRecordAt(Player);
    if (p == nullptr)
        return false;
    if (p->AiDifficulty == AiEasy)
        return p->AiCycle < EasyLimit;
    if (p->AiDifficulty == AiMedium)
        return p->AiCycle < MediumLimit;
    return true;
}

bool AiGateM(int32_t Player, int32_t Period, int32_t EasyLimit, int32_t MediumLimit) {
    const TPlayerRec *p = PlayerRecordAt(Player);
    if (p == nullptr || Period <= 0)
        return false;
    const int32_t c = p->AiCycle % Period;
    if (p->AiDifficulty == AiEasy)
        return c < EasyLimit;
    if (p->AiDifficulty == AiMedium)
        return c < MediumLimit;
    return true;
}

void AiRefreshContainerMemory(int32_t Player) {
    TPlayerRec *p = AiPlayer(Player);
    if (p == nullptr)
        return;
    for (TAiContainerMemo &m : p->AiState.AiContainerMemory)
        m.Searchable = GameTime - m.LastSearch > 9000 ? 1 : 0;
}

void AiDecide(int32_t) {}

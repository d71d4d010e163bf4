#include "creatures/ai_combat.h"

// The computer players do not fight yet, nor run or use their skills.
void AiUseTurbo(int32_t) {}
void AiTurboStep(int32_t) {}
void AiBombStep(int32_t) {}
void AiFightStep(int32_t) {}
void AiSpecialStep(int32_t) {}

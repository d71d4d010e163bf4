#include "core/hero_specials.h"

#include <cmath>

// Skills and items are not built yet: pressing their keys does nothing.
void UseSpecialAbility(TPlayerRec &) {}
void UseHeroItems() {}
void EndSpecialsAtManaPool(TPlayerRec &) {}

double TurboSpeedFactor(int32_t stepsLeft) {
    const double quarter = 3.14159265358979323846 / 2.0;
    double v;
    if (stepsLeft >= 50)
        v = 0.5 + 0.5 * std::sin(quarter * (stepsLeft - 50) / 50.0);
    else
        v = 0.5 * (1.0 - std::cos(quarter * stepsLeft / 50.0));
    return 3.0 * v + 1.0;
}

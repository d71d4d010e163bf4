#pragma once

// Advances the world's colour tint once per game step.
void UpdateWorldTint();

// Fights and the mana of heroes are not built yet: nobody attacks, no mana drains and nobody dies,
// so nobody needs respawning.
#include "core/fights.h"

#include "core/players.h"

void HandleFight(uint16_t) {}

void StepAttack(uint16_t, uint8_t &stopped, int32_t) {
    stopped = 1;
}

void CheckPlayerDeath(uint16_t, uint8_t, int32_t, uint8_t, int32_t) {}

// The least of damage: the mana loss over the shield, then the death test.
void DamagePlayer(int16_t Victim, int16_t Attacker, uint8_t, float Damage, uint8_t, uint8_t, uint8_t Cause, uint8_t,
                  uint8_t) {
    if (Victim < 0 || Victim >= PlayerCount || Victim >= PlayerRecordCapacity)
        return;
    TPlayerRec &p = PlayerRecords[Victim];
    if (p.IsOut || p.Teleporting)
        return;
    p.Mana -= Damage / (1.0f + static_cast<float>(p.ShieldLevel) * 0.3f);
    CheckPlayerDeath(static_cast<uint16_t>(Victim), Attacker == Victim ? 0 : 1, Attacker == Victim ? 0 : Attacker,
                     Cause, Attacker);
}

// The least of a death: the player is out, with no body, notice or respawn.
void PlayerDies(uint16_t player, int32_t mode, uint8_t, int32_t, uint8_t, int32_t) {
    if (player >= PlayerRecordCapacity || PlayerRecords[player].IsOut)
        return;
    TPlayerRec &p = PlayerRecords[player];
    p.Mana = 0;
    p.IsOut = 1;
    p.IsOutCopy = 1;
    p.DeathMode = mode < 0 ? 0 : mode;
    p.DeathTimer = 0;
}

void DrainMana(TPlayerRec &) {}
void TickRespawn(uint16_t) {}
void TickDeadBody(uint16_t) {}
void RefillAtManaPool(uint16_t) {}
void CheckRockFall(uint16_t) {}
void FlickerLightning() {}

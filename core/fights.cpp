// Fights and the mana of heroes are not built yet: nobody attacks, no mana drains and nobody dies,
// so nobody needs respawning.
#include "core/fights.h"

#include "core/players.h"

void HandleFight(uint16_t) {}

void StepAttack(uint16_t, uint8_t &stopped, int32_t) {
    stopped = 1;
}

void CheckPlayerDeath(uint16_t, uint8_t, int32_t, uint8_t, int32_t) {}

// The least of damage: the shield divides it, and a hero left without mana dies, credited to another
// player who caused it.
void DamagePlayer(int32_t victim, int32_t attacker, bool, float amount, bool, bool, uint8_t cause, bool, bool) {
    if (victim < 0 || victim >= PlayerRecordCapacity)
        return;
    TPlayerRec &p = PlayerRecords[victim];
    if (p.IsOut || p.Teleporting)
        return;
    p.Mana -= amount / (1 + p.ShieldLevel * 0.3f);
    if (p.Mana <= 0)
        PlayerDies(static_cast<uint16_t>(victim), 0, attacker >= 0 && attacker != victim ? 1 : 0, attacker, cause,
                   attacker);
}

void KnockBackPlayer(uint16_t, int32_t, bool, float, bool, int32_t, bool) {}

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

// The computer players' decisions: once per tick each chooses its goal among refilling mana, fighting
// back, picking up bags and boosts, searching containers for keys, hiding its items and taking them
// back, unlocking doors, heading for the exit, pressing switches and chasing key carriers. Every kind of
// decision runs on its own timer with a random period; the difficulty decides how much of the
// difficulty clock lets a decision through.
#pragma once

#include <cstdint>

// Difficulty gates on AiCycle. Gate A: Easy passes below EasyLimit, Medium below MediumLimit, Hard
// always. Gate M: the same on AiCycle mod Period.
bool AiGateA(int32_t Player, int32_t EasyLimit, int32_t MediumLimit);
bool AiGateM(int32_t Player, int32_t Period, int32_t EasyLimit, int32_t MediumLimit);

void AiDecide(int32_t Player);
// Once per step: a container may be searched again 90 seconds of game time after its last use.
void AiRefreshContainerMemory(int32_t Player);

// The choosers.
uint16_t AiChooseManaPoint(int32_t Player, float &Distance); // 65535 when none is reachable
bool AiChooseDropPoint(int32_t Player, int32_t &X, int32_t &Y, int32_t &Floor, int32_t MaxBagDistance,
                       int32_t MaxPickupDistance, bool &IsBag);
bool AiChooseSearchContainer(int32_t Player, int32_t &Container, int32_t &Distance);
bool AiChooseKeyDoor(int32_t Player, int32_t &Door, int32_t &Side);
bool AiChooseDoorOrExit(int32_t Player, bool &IsExit);
bool AiNeedsKeys(int32_t Player);
bool CanAffordExit(int32_t Player);
void AiHideItems(int32_t Player);
bool AiRecoverHiddenItems(int32_t Player); // true when it set a goal
bool AiChooseSafetySwitch(int32_t Player, int32_t &Switch);
bool AiChooseTrapSwitch(int32_t Player, int32_t &Switch);
bool AiChooseKeyCarrier(int32_t Player, int32_t &Target);

// The sounds a player's hero makes, picked by its class: footsteps, the fight shout, the pain cry, the
// cry when another hero hits it, the long shout, the boost announcements and the cue of a refused
// action. On the host of a network game the pain, fight, hit and message sounds are also queued for the
// clients, which play them at their own listeners.
#pragma once

#include <cstdint>

// Slots of TPlayerRec.VoiceHandles this code keeps: the playing pain cry and boost announcement.
constexpr int VoicePain = 2;
constexpr int VoiceBoost = 3;

// The pain cry; one at a time per player.
void PlayHeroPain(int16_t Player);
void PlayHeroFight(int16_t Player);
// The victim's cry when another hero hits it, chosen by both classes.
void PlayHeroHit(int16_t Victim, int16_t Attacker);
// The cry a victim of VictimClass gives when a hero of AttackerClass hits it (Sound, -1 when the sound is
// missing); false when that blow has no cry.
bool HeroHitCry(int32_t VictimClass, int32_t AttackerClass, int32_t &Sound);
// One footstep of the player's hero.
void PlayHeroStep(int16_t Player);
// The long shout of a hero class, not positioned; the handle, -1 when nothing plays.
int32_t PlayHeroHeee(int16_t HeroClass);
// The cue of a refused action for a local player; a host tells the computer that owns another player.
void PlayMessageSound(int16_t Player);
// A local player's announcement of boost N (1 boots, 2 mana, 3 shield, 4 sword, 5 vision).
void PlayBoostVoice(int16_t Player, int16_t N);

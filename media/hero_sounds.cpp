/*
 * Plays the heroes' cries, steps and voices, each with a small random change of pitch. A network
 * host queues the pain, fight and hit cries before its own tests, so sound switched off or a hero
 * out of hearing here does not keep them from the queue. After that come the local tests: sound
 * on, player in game, known class, near enough, and then the sound is picked from the class's set.
 * Pain and boost voices keep their handles in the player record, which stops a second one from
 * starting over the first.
 */
#include "media/hero_sounds.h"

#include "core/game_state.h"
#include "core/players.h"
#include "core/random.h"
#include "data/map_data.h"
#include "media/sound.h"
#include "net/event_queues.h"

#include <algorithm>

namespace {

constexpr int16_t HeroSkeletonWarrior = 3, HeroFogWoman = 4, HeroGolem = 5, HeroKnight = 6, HeroOrc = 7;
constexpr uint32_t WorldForest = 2;

bool OnNetworkHost() {
    return NetGame && IsServer;
}

// Guards the sound sets and the eight-entry tables below, whose columns are class numbers. Class 0
// fails, so it can stand for no attacker.
bool ValidClass(int32_t heroClass) {
    return heroClass >= 1 && heroClass <= 7;
}

bool OwnPlayer(int32_t player) {
    return player >= 0 && (player == LocalPlayer1 || player == LocalPlayer2);
}

// Silences the fight cry and the steps only; pain and hit cries do not ask.
bool Vaporized(const TPlayerRec &p) {
    return p.HeroClass == HeroFogWoman && p.SpecialPowerOn;
}

// A cry of the hero at his place on his floor: another instance when it already plays, heard as it is
// by the player who owns the hero.
int32_t PlayAtHero(const TPlayerRec &p, int32_t sound, int32_t frequency, float maxDistance,
                   uint16_t startPosition = 0) {
    return PlaySound3D(sound, IfPlayingNewInstance, 0, static_cast<uint32_t>(frequency), 100, 60, maxDistance,
                       static_cast<float>(p.X), static_cast<float>(p.Y), 0, IsLocalPlayer(p.Index) ? 1 : 0, 1,
                       startPosition, p.Floor);
}

// A voice heard as it is, wherever the hero stands.
int32_t PlayVoice(int32_t sound, uint32_t ifPlaying, int32_t frequency, float minDistance,
                  float maxDistance) {
    return PlaySound3D(sound, ifPlaying, 0, static_cast<uint32_t>(frequency), 100, minDistance, maxDistance,
                       0, 0, 0, 1, 1, 0, 0);
}

// The 300 equals the reach given to the pain, fight and hit cries, so the two should change
// together. Steps reach 350 and skip this test.
bool OutOfHearing(const TPlayerRec &p) {
    return IsOutOfHearing(p.Floor, static_cast<float>(p.X), static_cast<float>(p.Y), 300);
}

} // namespace

void PlayHeroPain(int16_t Player) {
    if (OnNetworkHost())
        QueueHeroPainSound(Player);
    TPlayerRec *p = PlayerInGame(Player);
    if (!SoundOn() || p == nullptr || !ValidClass(p->HeroClass) || OutOfHearing(*p) ||
        IsSoundPlaying(p->VoiceHandles[VoicePain]))
        return;
    // Drawn only once the cry is certain: 90..100 for the Fog Woman, 85..100 for the others.
    const int32_t frequency = p->HeroClass == HeroFogWoman ? Random(11) + 90 : Random(16) + 85;
    const uint16_t start = p->HeroClass == HeroOrc ? static_cast<uint16_t>(Random(2)) : 0;
    p->VoiceHandles[VoicePain] = PlayAtHero(*p, HeroSoundSet(p->HeroClass).Au, frequency, 300, start);
}

void PlayHeroFight(int16_t Player) {
    if (OnNetworkHost())
        QueueHeroFightSound(Player);
    const TPlayerRec *p = PlayerInGame(Player);
    if (!SoundOn() || p == nullptr || !ValidClass(p->HeroClass) || OutOfHearing(*p) || Vaporized(*p))
        return;
    PlayAtHero(*p, HeroSoundSet(p->HeroClass).Fight, Random(6) + 95, 300);
}

bool HeroHitCry(int32_t VictimClass, int32_t AttackerClass, int32_t &Sound) {
    Sound = -1;
    // Tested before the attacker's class, so this victim cries even when the attacker is unknown
    // (class 0).
    if (VictimClass == HeroSkeletonWarrior) {
        Sound = HeroSoundSet(HeroSkeletonWarrior).Cries[1];
        return true;
    }
    if (!ValidClass(VictimClass) || !ValidClass(AttackerClass))
        return false;
    // The cry number by the attacker's class (0 none); a Golem and a Knight cry their own, the others the
    // Beast Master's.
    static const int8_t golem[8] = {0, 1, 0, 3, 4, 5, 3, 3};
    static const int8_t knight[8] = {0, 1, 0, 3, 4, 5, 6, 7};
    static const int8_t others[8] = {0, 1, 0, 3, 1, 5, 3, 3};
    const bool own = VictimClass == HeroGolem || VictimClass == HeroKnight;
    const int8_t *row = VictimClass == HeroGolem ? golem : VictimClass == HeroKnight ? knight : others;
    if (row[AttackerClass] == 0)
        return false;
    // A Golem hit by a Knight reads golem[6] = 3 and cries the Golem's own Cries[3]; an Orc hit by
    // a Fog Woman reads others[4] = 1 and cries Cries[1] of class 1.
    Sound = HeroSoundSet(own ? VictimClass : 1).Cries[row[AttackerClass]];
    return true;
}

void PlayHeroHit(int16_t Victim, int16_t Attacker) {
    if (OnNetworkHost())
        QueueHeroHitSound(Victim, Attacker);
    const TPlayerRec *v = PlayerInGame(Victim);
    if (!SoundOn() || v == nullptr || OutOfHearing(*v))
        return;
    const TPlayerRec *a = PlayerInGame(Attacker);
    // An attacker no longer in the game counts as class 0, which leaves every victim but a
    // Skeleton Warrior silent.
    const int32_t attackerClass = a != nullptr ? a->HeroClass : 0;
    int32_t sound = -1;
    if (!HeroHitCry(v->HeroClass, attackerClass, sound))
        return;
    // A Knight's or an Orc's blow lowers the cry, except a Skeleton Warrior's and a Knight's own.
    int32_t base = 85;
    if (v->HeroClass != HeroSkeletonWarrior && v->HeroClass != HeroKnight)
        base = attackerClass == HeroKnight ? 45 : attackerClass == HeroOrc ? 60 : 85;
    // A Golem hit by an Orc gets 60..75, by a Knight 45..60, by anyone else 85..100.
    PlayAtHero(*v, sound, Random(16) + base, 300);
}

void PlayHeroStep(int16_t Player) {
    const TPlayerRec *p = PlayerInGame(Player);
    if (!SoundOn() || p == nullptr || !ValidClass(p->HeroClass) || Vaporized(*p))
        return;
    // How many of the hero's step sounds each world uses, first to last.
    static const int8_t walks[8] = {0, 3, 3, 1, 2, 3, 3, 3};
    static const int8_t forestWalks[8] = {0, 3, 3, 1, 1, 1, 1, 1};
    const THeroSoundSet &s = HeroSoundSet(p->HeroClass);
    const bool forest = WorldNumber == WorldForest;
    const int32_t count = (forest ? forestWalks : walks)[p->HeroClass];
    // A count of 1 takes the first step sound without drawing a number; a count of 3 picks entry
    // 0, 1 or 2.
    const int32_t pick = count > 1 ? Random(count) : 0;
    PlayAtHero(*p, (forest ? s.Walk2 : s.Walk)[pick], Random(11) + 90, 350);
}

// Needs only a class, not a player in the game. Returns the handle, or -1 when the sound is off or
// the class unknown.
int32_t PlayHeroHeee(int16_t HeroClass) {
    if (!SoundOn() || !ValidClass(HeroClass))
        return -1;
    return PlayVoice(HeroSoundSet(HeroClass).Heee, IfPlayingNewInstance, Random(16) + 85, 0, 0);
}

void PlayBoostVoice(int16_t Player, int16_t N) {
    TPlayerRec *p = PlayerInGame(Player);
    // N indexes Boosts directly, from 1 to 5. A boost voice still playing wins over the new one,
    // which is dropped.
    if (!SoundOn() || p == nullptr || !OwnPlayer(Player) || N < 1 || N > 5 ||
        IsSoundPlaying(p->VoiceHandles[VoiceBoost]) || !ValidClass(p->HeroClass))
        return;
    p->VoiceHandles[VoiceBoost] =
        PlayVoice(HeroSoundSet(p->HeroClass).Boosts[N], IfPlayingNewInstance, Random(16) + 85, 0, 0);
}

void PlayMessageSound(int16_t Player) {
    // Another player's message is queued whatever the sound setting here, since that setting
    // matters only for playing it locally.
    if (!OwnPlayer(Player)) {
        QueueMessageSound(Player);
        return;
    }
    if (SoundOn())
        PlayVoice(EffectSounds.Nothing, IfPlayingRestart, Random(11) + 90, 15, 300);
}

#include "world/player_status.h"

#include <algorithm>
#include <cmath>

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/players.h"
#include "core/random.h"
#include "data/graphics_sets.h"
#include "media/hero_sounds.h"
#include "media/sound.h"
#include "media/sound_catalogue.h"
#include "net/event_queues.h"
#include "render/font_text.h"
#include "render/panel_sprites.h"

namespace {

constexpr int16_t LastAttackerRepeat = 449; // just below the spin-in: a repeated hit shows without spinning
constexpr int16_t LastAttackerSpinIn = 450, LastAttackerSpinOut = 30;
constexpr int16_t ManaFlowGlowSteps = 30;
constexpr uint8_t TextRed = 230, TextGreen = 180, TextBlue = 120;

bool OnNetworkClient() {
    return NetGame && !IsServer;
}

bool SplitScreenPlay() {
    return NetGame && SplitScreen;
}

bool IsViewPlayer(int32_t player) {
    return player >= 0 && (player == LocalPlayer1 || player == LocalPlayer2);
}

TPlayerRec *PlayerInPlay(int32_t player) {
    return player >= 0 && player < std::min<int>(PlayerCount, PlayerRecordCapacity) ? &PlayerRecords[player]
                                                                                      : nullptr;
}

int32_t PlayTankingSound(const TPlayerRec &p, int32_t sound) {
    return PlaySound3D(sound, SoundClassMapEffect, false, 95 + Random(6), 100, 15, 300, static_cast<float>(p.X),
                       static_cast<float>(p.Y), 0, true, true, 0, p.Floor);
}

// The short or the middle shout of the attacker's class.
void PlayHurtShout(TPlayerRec &victim, int32_t heroClass) {
    const THeroSoundSet &sounds = HeroSoundSet(heroClass);
    const int32_t sound = Random(2) == 0 ? sounds.He : sounds.Hee;
    victim.ShoutHandle = PlaySound3D(sound, SoundClassMapEffect, false, Random(16) + 85, 100, 0, 0,
                                     static_cast<float>(victim.X), static_cast<float>(victim.Y), 0, true, true, 0,
                                     victim.Floor);
}

void TickLastAttackerOf(int32_t player) {
    if (player < 0 || player >= PlayerRecordCapacity)
        return;
    TPlayerRec &p = PlayerRecords[player];
    if (p.LastAttackerTime >= 0)
        p.LastAttackerTime = static_cast<int16_t>(p.LastAttackerTime - FrameTicks);
}

// The flow of a player's mana, once per tick on the host or alone.
void RunManaFlow(int32_t index, TPlayerRec &p) {
    if (!p.ManaFlowActive && p.ManaFlowDelay <= 0)
        p.ManaFlowAmount = 0;
    if (p.ManaFlowActive) {
        if (IsViewPlayer(index))
            PlayManaTanking(p);
        const float step = std::min(static_cast<float>(FrameTicks) * RefillRate, p.ManaFlowAmount);
        p.ManaFlowAmount -= step;
        p.Mana += step;
        if (p.ManaFlowAmount < 0.01f || p.Mana > p.MaxMana) {
            // The flow ends; what would overfill the bottle is lost.
            EndManaTanking(p);
            QueueManaTanking(index);
            p.Mana = std::min(p.Mana, p.MaxMana);
            p.ManaFlowActive = 0;
            p.ManaFlowAmount = 0;
        }
        p.ManaFlowDelay = 0;
    }
    if (p.ManaFlowDelay > 0) {
        p.ManaFlowDelay = static_cast<int16_t>(std::max<int32_t>(p.ManaFlowDelay - FrameTicks, INT16_MIN));
        if (p.ManaFlowDelay <= 0) {
            // It flows from the next tick on.
            p.ManaFlowActive = 1;
            p.ManaFlowGlow = ManaFlowGlowSteps;
            QueueManaFlow(index);
        }
    }
}

} // namespace

// The mana bottle's bubbles are not built yet.
void TickManaBubbles() {}

void PlayerHurt(int16_t Victim, int16_t Attacker, uint8_t Fatal) {
    SetErrSite(2700);
    if (Attacker < 0 || Victim < 0 || Attacker == Victim)
        return;
    QueuePlayerHurt(Victim, Attacker, Fatal);
    if (Attacker > PlayerCount - 1 || Attacker >= PlayerRecordCapacity || Victim >= PlayerRecordCapacity ||
        !IsViewPlayer(Victim))
        return;
    TPlayerRec &v = PlayerRecords[Victim];
    const bool repeated = v.LastAttackerTime > 0 && Attacker == v.LastAttacker && !Fatal && !v.LastAttackFatal;
    if (repeated) {
        v.LastAttackerTime = std::max(v.LastAttackerTime, LastAttackerRepeat);
    } else {
        v.LastAttacker = static_cast<uint16_t>(Attacker);
        v.LastAttackerTime = LastAttackerShowSteps;
    }
    v.LastAttackFatal = Fatal ? 1 : 0;
    const int32_t heroClass = PlayerRecords[Attacker].HeroClass;
    if (Fatal)
        v.ShoutHandle = PlayHeroHeee(static_cast<int16_t>(heroClass));
    else if (!repeated || !IsSoundPlaying(v.ShoutHandle))
        PlayHurtShout(v, heroClass);
}

void TickLastAttacker() {
    SetErrSite(2701);
    TickLastAttackerOf(LocalPlayer1);
    if (SplitScreenPlay())
        TickLastAttackerOf(LocalPlayer2);
}

void DrawLastAttacker(int16_t Player) {
    SetErrSite(2702);
    if (!IsViewPlayer(Player) || Player >= PlayerRecordCapacity)
        return;
    TPlayerRec &p = PlayerRecords[Player];
    if (p.LastAttackerTime < 0)
        return;
    const TPlayerRec *attacker = PlayerInPlay(p.LastAttacker);
    if (attacker == nullptr)
        return;
    p.LastAttackerTime = std::min(p.LastAttackerTime, LastAttackerShowSteps);
    const int32_t t = p.LastAttackerTime;
    int32_t alpha = 255, spin = 0;
    if (t <= LastAttackerSpinOut || t >= LastAttackerSpinIn) {
        // Fading out, or in, while making two turns.
        alpha = t <= LastAttackerSpinOut ? t * 255 / LastAttackerSpinOut
                                         : (LastAttackerShowSteps - t) * 255 / (LastAttackerShowSteps - LastAttackerSpinIn);
        spin = static_cast<int32_t>(EaseSin(alpha / 255.0f) * 720.0f);
    }
    const uint8_t a = static_cast<uint8_t>(alpha);
    int32_t portraitY = 532;
    int32_t nameX = 789 + spin, nameY = 566;
    if (SplitScreenPlay()) {
        const bool first = Player == LocalPlayer1;
        portraitY = first ? 313 : 70;
        nameX = (first ? 97 : 99) - spin;
        nameY = first ? 347 : 104;
    }
    const int32_t portraitX = SplitScreenPlay() ? 99 : 752;
    if (const TFrameRec *frame = GetFrame(SetGameMenuXixty, attacker->HeroClass - 1))
        DrawSpriteRotated(*frame, portraitX, portraitY, 255, 255, 255, a, static_cast<float>(spin));
    const int16_t x = static_cast<int16_t>(nameX), y = static_cast<int16_t>(nameY);
    if (SplitScreenPlay())
        DrawTextCentered(attacker->Name, x, y, TextRed, TextGreen, TextBlue, a);
    else
        DrawTextRight(attacker->Name, x, y, TextRed, TextGreen, TextBlue, a);
}

void GrantMana(int16_t Player, int16_t Delay, float Amount) {
    SetErrSite(2703);
    if (!OnNetworkClient())
        AddManaFlow(Player, Delay, Amount);
}

void AddManaFlow(int16_t Player, int16_t Delay, float Amount) {
    SetErrSite(2704);
    TPlayerRec *p = PlayerInPlay(Player);
    if (p == nullptr)
        return;
    p->ManaFlowAmount += Amount;
    if (Delay < 1 || p->ManaFlowActive) {
        // At once; mana given while a flow runs joins it.
        if (Delay < 1)
            p->ManaFlowActive = 1;
        p->ManaFlowDelay = 0;
        p->ManaFlowGlow = ManaFlowGlowSteps;
        QueueManaFlow(Player);
    } else if (p->ManaFlowDelay < 1) {
        p->ManaFlowDelay = Delay; // a flow already waiting keeps its own time
    }
}

void ManaRefill() {
    SetErrSite(2705);
    const int count = std::min<int>(PlayerCount, PlayerRecordCapacity);
    for (int i = 0; i < count; ++i) {
        TPlayerRec &p = PlayerRecords[i];
        if (p.IsOut) {
            p.ManaFlowGlow = 0;
            p.ManaFlowActive = 0;
            p.ManaFlowDelay = 0;
            p.ManaFlowAmount = 0;
            continue;
        }
        if (p.ManaFlowGlow > 0)
            p.ManaFlowGlow = static_cast<int16_t>(std::max<int32_t>(p.ManaFlowGlow - FrameTicks, INT16_MIN));
        if (!OnNetworkClient())
            RunManaFlow(i, p);
    }
}

void FlashPanelSlot(int8_t Player, int8_t Slot) {
    SetErrSite(2706);
    TPlayerRec *p = PlayerInPlay(Player);
    if (Slot < 0 || Slot >= PanelSlotCount || p == nullptr)
        return;
    p->PanelFlashes[Slot] = PanelFlashSteps;
    QueuePanelFlash(Player, Slot);
}

void TickPanelSlotFlashes() {
    SetErrSite(2707);
    const int count = std::min<int>(PlayerCount, PlayerRecordCapacity);
    for (int i = 0; i < count; ++i)
        for (int8_t &flash : PlayerRecords[i].PanelFlashes)
            flash = static_cast<int8_t>(std::clamp<int32_t>(flash - FrameTicks, 0, PanelFlashSteps));
}

void PlayManaTanking(TPlayerRec &p) {
    if (!IsSoundPlaying(p.VoiceHandles[0]))
        p.VoiceHandles[0] = PlayTankingSound(p, EffectSounds.ManaTanking);
}

void EndManaTanking(TPlayerRec &p) {
    if (!IsSoundPlaying(p.VoiceHandles[0]))
        return;
    StopSound(p.VoiceHandles[0]);
    if (!IsSoundPlaying(p.VoiceHandles[1]))
        p.VoiceHandles[1] = PlayTankingSound(p, EffectSounds.ManaTanking2);
}

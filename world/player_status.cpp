/*
 * Advances and draws the changing parts of the status panel: mana bubbles, mana flow, slot
 * flashes, boost icons and the last attacker. The state lives in the player records, where event
 * functions such as PlayerHurt, AddManaFlow and FlashPanelSlot set counters, the tick functions
 * run them down by FrameTicks, and the draw functions turn them into positions, alpha and frames.
 * Mana itself moves only on the host or in a game played alone; a network client just lets the
 * glow fade here. Changes that other computers must show are also put into event queues. Positions
 * and mirroring depend on whether the screen is split and which local player is drawn.
 */
#include "world/player_status.h"

#include <algorithm>
#include <cmath>

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/players.h"
#include "core/random.h"
#include "core/use_targets.h"
#include "core/window_layout.h"
#include "data/graphics_sets.h"
#include "media/hero_sounds.h"
#include "media/sound.h"
#include "media/sound_catalogue.h"
#include "net/event_queues.h"
#include "render/font_text.h"
#include "render/panel_sprites.h"
#include "world/pickups.h"

namespace {

constexpr int16_t LastAttackerRepeat = 449; // just below the spin-in: a repeated hit shows without spinning
// The display counts down from LastAttackerShowSteps: 500 to 450 spins in, 449 to 31 stands still,
// and 30 to 0 spins out.
constexpr int16_t LastAttackerSpinIn = 450, LastAttackerSpinOut = 30;
constexpr int16_t ManaFlowGlowSteps = 30;
constexpr uint8_t TextRed = 230, TextGreen = 180, TextBlue = 120;

bool OnNetworkClient() {
    return NetGame && !IsServer;
}

// The split flag counts only within a network game, so panel code should ask this and not
// SplitScreen alone.
bool SplitScreenPlay() {
    return NetGame && SplitScreen;
}

bool IsViewPlayer(int32_t player) {
    // The check for a negative index matters if a local player variable itself holds a negative
    // value: without it, two negative values would match and then index the records.
    return player >= 0 && (player == LocalPlayer1 || player == LocalPlayer2);
}

int32_t PlayTankingSound(const TPlayerRec &p, int32_t sound) {
    return PlaySound3D(sound, SoundClassMapEffect, false, 95 + Random(6), 100, 15, 300,
                       static_cast<float>(p.X), static_cast<float>(p.Y), 0, true, true, 0, p.Floor);
}

// The short or the middle shout of the attacker's class.
void PlayHurtShout(TPlayerRec &victim, int32_t heroClass) {
    // The voice is the attacker's, but the sound is placed at the victim and its handle kept in
    // the victim's record, where PlayerHurt looks to avoid overlapping shouts.
    const THeroSoundSet &sounds = HeroSoundSet(heroClass);
    const int32_t sound = Random(2) == 0 ? sounds.He : sounds.Hee;
    victim.ShoutHandle = PlaySound3D(sound, SoundClassMapEffect, false, Random(16) + 85, 100, 0, 0,
                                     static_cast<float>(victim.X), static_cast<float>(victim.Y), 0, true,
                                     true, 0, victim.Floor);
}

// The panel graphics of the current play.
int32_t PanelSet() {
    // Both sets are read with the same frame numbers, such as 25 for the sword and 26 for the
    // shield, so their numbering must stay in step.
    return SplitScreenPlay() ? SetGameMenuSplit : SetGameMenuSingle;
}

// Which panel a player's parts are drawn on.
enum class TPanelLayout { Single = 0, SplitFirst = 1, SplitSecond = 2 };
// The enum values index the position tables in DrawBoostIcons and DrawBoostFlights, so their order
// is fixed. A player who is not local gets the single layout even on a split screen.
TPanelLayout LayoutOf(int32_t player) {
    if (!SplitScreenPlay() || !IsViewPlayer(player))
        return TPanelLayout::Single;
    return player == LocalPlayer1 ? TPanelLayout::SplitFirst : TPanelLayout::SplitSecond;
}

struct TScreenPoint {
    float X, Y;
};
constexpr float DegToRad = 3.14159265358979f / 180.0f;

// How far a boost icon has flown with t of its 40 steps left: 0 at the start, 1 on the panel.
float FlightEase(float t) {
    // The table is indexed by steps left, not steps flown: with 40 steps, t = 40 gives entry 255
    // and t = 20 gives entry 127. The clamp keeps any other t inside the table.
    const int32_t i = std::clamp(static_cast<int32_t>(t * 255.0f / BoostFlightSteps), 0, 255);
    return 1.0f - EaseTable[i];
}
// Straight line from the flight's start to the target; e is the result of FlightEase, so all the
// easing is in the speed and none in the path.
TScreenPoint FlightPoint(const TBoostFlight &f, const TScreenPoint &target, float e) {
    return {static_cast<float>(f.X) + (target.X - static_cast<float>(f.X)) * e,
            static_cast<float>(f.Y) + (target.Y - static_cast<float>(f.Y)) * e};
}

void TickLastAttackerOf(int32_t player) {
    if (player < 0 || player >= PlayerRecordCapacity)
        return;
    TPlayerRec &p = PlayerRecords[player];
    // Counting goes on through 0 and stops at the first negative value, which is what
    // DrawLastAttacker takes as "nothing to show".
    if (p.LastAttackerTime >= 0)
        p.LastAttackerTime = static_cast<int16_t>(p.LastAttackerTime - FrameTicks);
}

// The flow of a player's mana, once per tick on the host or alone.
void RunManaFlow(int32_t index, TPlayerRec &p) {
    // With neither a running nor a waiting flow, a leftover amount is dropped so that it cannot
    // add to the next grant.
    if (!p.ManaFlowActive && p.ManaFlowDelay <= 0)
        p.ManaFlowAmount = 0;
    if (p.ManaFlowActive) {
        if (IsViewPlayer(index))
            PlayManaTanking(p);
        // The last step takes just what is left, so the player never receives more than was
        // granted. At one tick per call, a flow of 1.0 gives 0.3 three times and then about 0.1.
        const float step = std::min(static_cast<float>(FrameTicks) * RefillRate, p.ManaFlowAmount);
        p.ManaFlowAmount -= step;
        p.Mana += step;
        // The 0.01 absorbs float rounding in the repeated subtraction. A bottle that is exactly
        // full does not end the flow yet; the next step overfills it, and the excess is cut off
        // below.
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
    // This comes after the flow block on purpose: a delay that runs out here sets ManaFlowActive
    // too late for this tick. A running flow has already set its delay to 0 and skips this.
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

void TickManaBubble(int16_t Player) {
    SetErrSite(2750);
    TPlayerRec *pp = PlayerRecordAt(Player);
    if (pp == nullptr)
        return;
    TPlayerRec &p = *pp;
    // The limit is applied before the cast, so a large FrameTicks cannot wrap the 16-bit timer
    // round to a positive value.
    p.BubbleTimer = static_cast<int16_t>(std::max<int32_t>(p.BubbleTimer - FrameTicks, INT16_MIN));
    // The mana level in the bubbles' own units: 270 high at 100 mana, so 135 at 50. Rise is
    // measured from the bottom of the bottle, as DrawManaBubbles subtracts it from Y.
    const float top = p.Mana * 270.0f / 100.0f;
    int32_t count = ManaBubblesShown(p);
    for (int32_t i = 0; i < count;) {
        TManaBubble &b = p.Bubbles[i];
        b.Rise += static_cast<float>(FrameTicks) * b.Speed;
        if (b.Rise <= top) {
            // The sideways offset follows the height and not the time: one full swing per 36 units
            // of Rise, shifted by the bubble's random Phase.
            b.Wobble = std::cos((b.Rise * 10.0f + static_cast<float>(b.Phase)) * DegToRad) * b.Amplitude;
            ++i;
            continue;
        }
        // Above the mana level the bubble bursts.
        std::copy(p.Bubbles + i + 1, p.Bubbles + count, p.Bubbles + i);
        // The later bubbles have moved down one place, so i stays put and the next pass handles
        // the one now at i. Each bubble thus rises once per call.
        --count;
    }
    // A loop, as one large FrameTicks can cover several births: a timer of 5 less 30 ticks is -25
    // and needs at least one more interval of 10 to 49, often two.
    while (p.BubbleTimer < 1) {
        p.BubbleTimer = static_cast<int16_t>(p.BubbleTimer + Random(40) + 10);
        // The timer was already advanced above, so a full bottle skips the birth and the loop
        // still ends.
        if (count >= ManaBubbleCapacity)
            continue;
        TManaBubble &b = p.Bubbles[count++];
        const int32_t r = Random(10);
        b = TManaBubble{};
        // Out of ten draws, one gives size 0, two size 1, three size 2 and four size 3. Size also
        // picks the frame, counted from FirstFrame.
        b.Size = static_cast<uint8_t>(r == 0 ? 0 : r <= 2 ? 1 : r <= 5 ? 2 : 3);
        const float smallness = static_cast<float>(3 - b.Size);
        // Size 0 rises fastest and straight, with speed 1.1 and amplitude 0; size 3 is slowest and
        // sways most, with speed 0.5 and amplitude 1.
        b.Amplitude = 1.0f - smallness / 3.0f;
        b.Speed = smallness / 5.0f + 0.5f;
        b.Phase = static_cast<int16_t>(Random(360));
    }
    p.BubbleCount = static_cast<int16_t>(count);
}

void TickManaBubbles() {
    SetErrSite(2751);
    if (!NetGame) {
        const int count = PlayersInGame();
        for (int i = 0; i < count; ++i)
            TickManaBubble(static_cast<int16_t>(i));
        return;
    }
    TickManaBubble(LocalPlayer1);
    if (SplitScreen)
        TickManaBubble(LocalPlayer2);
}

void PlayerHurt(int16_t Victim, int16_t Attacker, uint8_t Fatal) {
    SetErrSite(2700);
    if (Attacker < 0 || Victim < 0 || Attacker == Victim)
        return;
    // Queued before the check for a local victim, since the victim may sit at another computer;
    // everything after that check concerns only this computer's panels.
    QueuePlayerHurt(Victim, Attacker, Fatal);
    if (Attacker > PlayerCount - 1 || Attacker >= PlayerRecordCapacity || Victim >= PlayerRecordCapacity ||
        !IsViewPlayer(Victim))
        return;
    TPlayerRec &v = PlayerRecords[Victim];
    // A fatal hit, or any hit after one, is never a repeat, so the display starts afresh at 500.
    const bool repeated =
        v.LastAttackerTime > 0 && Attacker == v.LastAttacker && !Fatal && !v.LastAttackFatal;
    if (repeated) {
        // Taking the larger value lets a spin-in still under way finish: at 480 it stays 480,
        // while at 200 it goes back to 449 and the still phase restarts.
        v.LastAttackerTime = std::max(v.LastAttackerTime, LastAttackerRepeat);
    } else {
        v.LastAttacker = static_cast<uint16_t>(Attacker);
        v.LastAttackerTime = LastAttackerShowSteps;
    }
    v.LastAttackFatal = Fatal ? 1 : 0;
    const int32_t heroClass = PlayerRecords[Attacker].HeroClass;
    // A fatal hit shouts at once. Other hits shout for a new display, or for a repeat once the
    // last shout has ended, so rapid hits do not pile up sounds.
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
    const TPlayerRec *attacker = GamePlayerAt(p.LastAttacker);
    if (attacker == nullptr)
        return;
    // A value above 500 would make the fade-in alpha negative, so it is cut here, in the record
    // itself.
    p.LastAttackerTime = std::min(p.LastAttackerTime, LastAttackerShowSteps);
    const int32_t t = p.LastAttackerTime;
    int32_t alpha = 255, spin = 0;
    if (t <= LastAttackerSpinOut || t >= LastAttackerSpinIn) {
        // Fading out, or in, while making two turns.
        alpha = t <= LastAttackerSpinOut
                    ? t * 255 / LastAttackerSpinOut
                    : (LastAttackerShowSteps - t) * 255 / (LastAttackerShowSteps - LastAttackerSpinIn);
        spin = static_cast<int32_t>(EaseSin(alpha / 255.0f) * 720.0f);
    }
    const uint8_t a = static_cast<uint8_t>(alpha);
    int32_t portraitY = 532;
    // The spin in degrees serves again as a pixel offset, so the name slides sideways while the
    // portrait turns: to the right on the single panel, to the left on a split one.
    int32_t nameX = 789 + spin, nameY = 566;
    if (SplitScreenPlay()) {
        const bool first = Player == LocalPlayer1;
        portraitY = first ? 313 : 70;
        nameX = (first ? 97 : 99) - spin;
        nameY = first ? 347 : 104;
    }
    const int32_t portraitX = SplitScreenPlay() ? 99 : 752;
    // Hero classes count from 1, the portrait frames from 0.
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
    TPlayerRec *p = GamePlayerAt(Player);
    if (p == nullptr)
        return;
    // Grants merge into one amount, whatever their delays. If 20 mana waits with 50 steps left and
    // 10 more comes with a delay of 100, all 30 start after those 50 steps.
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
    const int count = PlayersInGame();
    for (int i = 0; i < count; ++i) {
        TPlayerRec &p = PlayerRecords[i];
        // A player who is out loses any running or waiting flow, on clients as well, so nothing
        // resumes later.
        if (p.IsOut) {
            p.ManaFlowGlow = 0;
            p.ManaFlowActive = 0;
            p.ManaFlowDelay = 0;
            p.ManaFlowAmount = 0;
            continue;
        }
        // The glow fades before RunManaFlow, so a glow lit in this tick keeps its full 30 steps
        // until the next one.
        if (p.ManaFlowGlow > 0)
            p.ManaFlowGlow = static_cast<int16_t>(std::max<int32_t>(p.ManaFlowGlow - FrameTicks, INT16_MIN));
        if (!OnNetworkClient())
            RunManaFlow(i, p);
    }
}

void FlashPanelSlot(int8_t Player, int8_t Slot) {
    SetErrSite(2706);
    TPlayerRec *p = GamePlayerAt(Player);
    if (Slot < 0 || Slot >= PanelSlotCount || p == nullptr)
        return;
    p->PanelFlashes[Slot] = PanelFlashSteps;
    QueuePanelFlash(Player, Slot);
}

void TickPanelSlotFlashes() {
    SetErrSite(2707);
    const int count = PlayersInGame();
    for (int i = 0; i < count; ++i)
        for (int8_t &flash : PlayerRecords[i].PanelFlashes)
            flash = static_cast<int8_t>(std::clamp<int32_t>(flash - FrameTicks, 0, PanelFlashSteps));
}

// VoiceHandles[0] holds the refill sound and VoiceHandles[1] the closing one. Since a playing
// sound is left alone, this may be called on every tick of a flow.
void PlayManaTanking(TPlayerRec &p) {
    if (!IsSoundPlaying(p.VoiceHandles[0]))
        p.VoiceHandles[0] = PlayTankingSound(p, EffectSounds.ManaTanking);
}

void EndManaTanking(TPlayerRec &p) {
    // RunManaFlow calls this for any player whose flow ends, but starts the refill sound only for
    // local ones; without this test the closing sound would play for the others too.
    if (!IsSoundPlaying(p.VoiceHandles[0]))
        return;
    StopSound(p.VoiceHandles[0]);
    if (!IsSoundPlaying(p.VoiceHandles[1]))
        p.VoiceHandles[1] = PlayTankingSound(p, EffectSounds.ManaTanking2);
}

void DrawManaBubbles(int16_t Player, int16_t X, int16_t Y, int16_t FirstFrame) {
    SetErrSite(2752);
    const TPlayerRec *p = PlayerRecordAt(Player);
    if (p == nullptr)
        return;
    const int32_t count = ManaBubblesShown(*p);
    for (int32_t i = 0; i < count; ++i) {
        const TManaBubble &b = p->Bubbles[i];
        if (const TFrameRec *frame = GetFrame(PanelSet(), FirstFrame + b.Size))
            DrawSpriteShifted(*frame, static_cast<float>(X) + b.Wobble, static_cast<float>(Y) - b.Rise);
    }
}

void DrawBoostIcons(int32_t Player) {
    SetErrSite(2753);
    const TPlayerRec *pp = PlayerRecordAt(Player);
    if (pp == nullptr)
        return;
    const TPlayerRec &p = *pp;
    const TPanelLayout layout = LayoutOf(Player);
    const bool single = layout == TPanelLayout::Single;
    struct TLevelRow {
        uint16_t Level;
        int32_t Flight, Frame;
        int32_t X, Y; // the first icon's centre when one shows
    };
    const TLevelRow rows[2] = {
        {p.SwordLevel, BoostFlightSword, 25, single ? 733 : 110, single ? 61 : 168},
        {p.ShieldLevel, BoostFlightShield, 26, single ? 775 : 61, single ? 62 : 168},
    };
    for (const TLevelRow &row : rows) {
        // The icon still flying is not shown yet.
        const int32_t n =
            std::min<int32_t>(row.Level, BoostLevelLimit) - (p.BoostFlights[row.Flight].Timer > 3 ? 1 : 0);
        const TFrameRec *frame = GetFrame(PanelSet(), row.Frame);
        for (int32_t i = 0; frame != nullptr && i < n; ++i)
            DrawSpriteScaledCentered(*frame, static_cast<float>(row.X - 2 * (n - 1) + 4 * i),
                                     static_cast<float>(row.Y), 255, 255, 255, 255, 255);
    }
    // A first boost lights up once its icon has landed; one that extends a running boost at once.
    const auto lit = [&](uint16_t time, int32_t flight) {
        return time > 0 && (p.BoostFlights[flight].Timer <= 0 || time > BoostTimeSteps);
    };
    struct THighlight {
        int32_t Boots, FirstVision, X, Y;
        bool FlipX, FlipY;
    };
    // One row per TPanelLayout value, in that order. Vision takes four frames in a row from
    // FirstVision: 21 to 24, or 19 to 22 for the first split player, whose boots use frame 24.
    static constexpr THighlight highlights[3] = {
        {19, 21, 0, 0, false, false}, {24, 19, 867, 0, true, false}, {19, 21, 867, 385, true, true}};
    const THighlight &h = highlights[static_cast<int>(layout)];
    const auto flip = [&](int32_t frameIndex) {
        if (const TFrameRec *frame = GetFrame(PanelSet(), frameIndex))
            DrawSpriteFlip(*frame, h.X, h.Y, h.FlipX, h.FlipY, 118, 172, 97, 200);
    };
    if (lit(p.BootsTime, BoostFlightBoots))
        flip(h.Boots);
    if (lit(p.VisionTime, BoostFlightVision))
        for (int32_t k = 0; k < 4; ++k)
            flip(h.FirstVision + k);
}

void DrawBoostFlights(int32_t Player) {
    SetErrSite(2754);
    const TPlayerRec *pp = PlayerRecordAt(Player);
    if (pp == nullptr)
        return;
    const TPlayerRec &p = *pp;
    const int layout = static_cast<int>(LayoutOf(Player));
    // Targets per layout (single, split first player, split second player).
    static constexpr TScreenPoint manaTargets[3] = {{754, 252}, {942, 168}, {942, 168}};
    static constexpr TScreenPoint swordTargets[3] = {{733, 61}, {106, 168}, {106, 168}};
    static constexpr TScreenPoint shieldTargets[3] = {{775, 62}, {67, 168}, {67, 168}};
    static constexpr TScreenPoint bootsTargets[3] = {{436, 518}, {808, 41}, {809, 121}};
    static constexpr TScreenPoint visionTargets[3][4] = {{{527, 521}, {575, 519}, {624, 513}, {673, 507}},
                                                         {{823, 123}, {825, 166}, {823, 215}, {809, 262}},
                                                         {{826, 215}, {822, 257}, {818, 300}, {809, 342}}};

    const TBoostFlight &mana = p.BoostFlights[BoostFlightMana];
    if (mana.Timer > 0) {
        if (const TFrameRec *frame = GetFrame(PanelSet(), 5))
            for (int32_t k = 0; k < 16; ++k) {
                // Each copy has half a step more left to fly, so it lags behind the one before,
                // and its alpha falls from 127 to 15. Copies with more than the full flight left
                // have not started yet.
                const float t = static_cast<float>(mana.Timer) + static_cast<float>(k) / 2.0f;
                if (t > BoostFlightSteps)
                    break;
                const float e = FlightEase(t);
                const TScreenPoint at = FlightPoint(mana, manaTargets[layout], e);
                DrawSpriteScaledCentered(
                    *frame, at.X, at.Y, 255, 255, 255, static_cast<uint8_t>((255 - 15 * k) / 2),
                    static_cast<int16_t>(static_cast<int32_t>(EaseInCos(e) * 220.0f) + 35));
            }
    }
    // Unlike the mana tail, these copies run ahead of the timer: k = 10 is nearest the panel and
    // brightest at 255, k = 0 is last at 5. Copies past the landing are skipped, so at Timer 3 the
    // brightest left has alpha 80 and the trail fades out as the panel icon appears.
    const auto trail = [&](const TBoostFlight &f, int32_t frameIndex, const TScreenPoint &target) {
        const TFrameRec *frame = GetFrame(PanelSet(), frameIndex);
        if (frame == nullptr || f.Timer <= 0 || f.Timer >= BoostFlightSteps)
            return;
        for (int32_t k = 0; k <= 10; ++k) {
            const int32_t t = f.Timer - k;
            if (t < 0)
                continue;
            const float e = FlightEase(static_cast<float>(t));
            const TScreenPoint at = FlightPoint(f, target, e);
            DrawSpriteScaledCentered(*frame, at.X, at.Y, 255, 255, 255, static_cast<uint8_t>(k * 25 + 5),
                                     static_cast<int16_t>(static_cast<int32_t>(e * 128.0f) + 128));
        }
    };
    trail(p.BoostFlights[BoostFlightSword], 25, swordTargets[layout]);
    trail(p.BoostFlights[BoostFlightShield], 26, shieldTargets[layout]);
    trail(p.BoostFlights[BoostFlightBoots], 30, bootsTargets[layout]);
    // One vision flight fans out into four trails, one to each of its four places on the panel.
    for (const TScreenPoint &target : visionTargets[layout])
        trail(p.BoostFlights[BoostFlightVision], 31, target);
}

void DrawItemSlotCursor(int32_t Player) {
    SetErrSite(2755);
    const TPlayerRec *p = PlayerRecordAt(Player);
    if (p == nullptr || p->MouseControl || p->IsComputer || !p->UsingContainer ||
        p->ActiveUseKind != UseKindContainer || p->InventoryCount < 1)
        return;
    DrawItemSlotCursorFrame(Player, p->SelectedSlot);
}

void DrawItemSlotCursorFrame(int32_t Player, int32_t Slot) {
    SetErrSite(2756);
    if (Slot < 0 || Slot >= PanelSlotCount)
        return;
    // The six slots use frames 19 to 24, counted backwards except for the second split player,
    // whose panel is flipped vertically: slot 0 is frame 24 there it is 19. The slot check above
    // keeps the number in that range.
    int32_t frameIndex = 24 - Slot, x = 800, y = 0;
    bool flipX = true, flipY = false;
    if (SplitScreenPlay() && Player == LocalPlayer1) {
        x = 158;
        flipX = false;
    } else if (SplitScreenPlay() && Player == LocalPlayer2) {
        frameIndex = 19 + Slot;
        x = 158;
        y = 385;
        flipX = false;
        flipY = true;
    }
    if (const TFrameRec *frame = GetFrame(PanelSet(), frameIndex))
        DrawSpriteFlip(*frame, x, y, flipX, flipY, 97, 118, 172, 255);
}

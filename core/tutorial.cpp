/*
 * Runs the guided lesson as a machine of numbered steps played by the first player. TutorialFrame
 * draws the current step's instruction at the place Row gives, handles its Continue button and
 * lets Watch test whether the hero has done what was asked. A step changes in two ways:
 * TutorialSetStep also runs the new step's entry actions, while the button writes TutorialStep
 * directly and leaves the follow-up to OnContinue. Along the way these add fading markers to one
 * shared list, which TutorialOverlay ages and draws. Most methods do nothing outside the lesson,
 * which InTutorial decides.
 */
#include "core/tutorial.h"

#include <algorithm>
#include <cmath>

#include "core/game_state.h"
#include "core/input.h"
#include "core/player_controls.h"
#include "core/players.h"
#include "core/settings.h"
#include "core/use_targets.h"
#include "creatures/cast_beasts.h"
#include "creatures/walk_data.h"
#include "creatures/walk_paths.h"
#include "data/map_data.h"
#include "frontend/key_names.h"
#include "frontend/texts.h"
#include "media/sound.h"
#include "media/sound_catalogue.h"
#include "platform/gl.h"
#include "render/draw_game.h"
#include "render/font_text.h"
#include "render/gl_context.h"
#include "render/menu_sprites.h"
#include "world/doors.h"
#include "world/item_bags.h"
#include "world/map_objects.h"
#include "world/pickups.h"
#include "world/player_status.h"
#include "world/traps.h"

// The numbers are not in playing order throughout: 110 comes between 34 and 35.
int32_t TutorialStep = 0;
// Steps whose Row names a waiting value write it anew in each TutorialFrame, so a value set
// elsewhere lasts only until then. While it is not 0, TutorialFrame sets CursorKind to 0.
uint8_t TutorialWaiting = 1;
// When not 0 it counts as a click on the Continue button, wherever the mouse is; the button clears
// it once used.
uint8_t TutorialEnterPressed = 0;
// Its unit depends on the hero: frame ticks for the Skeleton Warrior and Orc the Sleuth, uses for
// the heroes whose skill is pressed. SpecialPracticeDone compares it with PracticeSteps or
// PracticeUses accordingly.
int32_t SpecialPracticeTime = 0;
uint8_t TurboUsed = 0;
// Set back to 0 on entering each of the steps 17 to 22, so uses made in one item lesson do not
// count towards the next.
int32_t ItemUseCount = 0;
int32_t TutorialKillCount = 0;
// Keeps step 13 from relocking the doors on every frame the hero spends inside its rectangle.
uint8_t DoorsRelocked = 0;
std::vector<TTutorialMarker> TutorialMarkers;
// Follows TutorialMarkers.size(); whatever changes the list must update it.
int32_t TutorialMarkerCount = 0;

namespace {

constexpr uint8_t TextRed = 230, TextGreen = 180, TextBlue = 120;
constexpr int32_t TextWidthFull = 700, TextWidthNarrow = 260;
// The special-skill lessons that count steps are done after this many steps with the skill on.
constexpr int32_t PracticeSteps = 300;
// Uses of a skill that is pressed, not held, for its lesson.
constexpr int32_t PracticeUses = 4;
constexpr double Pi = 3.14159265358979323846;
// The Beast Master's lesson is done when this many of his beasts are out.
constexpr int16_t PracticeBeasts = 7;

enum THeroClass : int {
    // The values start at 1 and serve as indexes into the abilities, the bot names and the texts,
    // so their order matters; 0 stands for no hero.
    HeroBeastMaster = 1,
    HeroMagician,
    HeroSkeletonWarrior,
    HeroFogWoman,
    HeroStoneGolem,
    HeroKnight,
    HeroOrcTheSleuth
};

// Bindings named in the texts, as slots of a device's binding set.
enum TTutorialBinding : int { BindSwitch = 6, BindFight = 7, BindSpecial = 8, BindLookUp = 9 };

TPlayerRec *Hero() {
    // Null while there are no players, so each caller has to test it.
    return PlayerCount >= 1 ? &PlayerRecords[0] : nullptr;
}

bool MouseDevice() {
    return GameConfig.Device1 == DeviceMouse;
}

// The name of binding n of the device the first player plays with; empty for a device without a binding set.
std::string Key(int n, bool keyboardOnlyFallback = false) {
    uint16_t device = DeviceInUse(GameConfig.Device1);
    // Devices numbered above DeviceKeybOnly have no row in KeySets1 and must not be used as an
    // index. They give an empty name or, with the fallback, the name from the keyboard's own row.
    if (device > DeviceKeybOnly) {
        if (!keyboardOnlyFallback)
            return "";
        device = DeviceKeybOnly;
    }
    return KeyName(BindingSlot(GameConfig.KeySets1[device], n));
}

std::string Text(int n) {
    // A number outside the table gives an empty string instead of a read beyond its end.
    return n >= 0 && n < MenuTexts2Count ? MenuTexts2[n] : "";
}

std::string InParens(const std::string &key) {
    return " (" + key + ")";
}

// The heroes whose skill is pressed for each use; the others hold it or keep it on.
bool PressedSkill(int heroClass) {
    return heroClass == HeroMagician || heroClass == HeroFogWoman || heroClass == HeroStoneGolem ||
           heroClass == HeroKnight;
}

int HeroClassOfHero() {
    const TPlayerRec *p = Hero();
    return p != nullptr ? p->HeroClass : 0;
}

// Where a step's instruction is drawn and what the step does with the waiting flag and the button.
struct TStepRow {
    // X is the centre of the lines, not their left edge: a narrow text at 566 with width 260
    // reaches from 436 to 696.
    int32_t X = 360, Y = 0, Width = TextWidthFull;
    int Waiting = -1;  // -1 left as it is, else the value given every frame
    int32_t Next = -1; // the Continue button's next step, -1 without a button
    // The waiting flag's value between the click and the next step's own Row.
    bool WaitAfter = false;
};

TStepRow Row(int32_t step) {
    // Steps without a case keep these defaults: no button and the waiting flag left alone. Steps
    // 10 and 13 are such steps; they have no text either and are left through the hero's position
    // or a step set by number.
    TStepRow r;
    auto set = [&](int32_t y, int waiting, int32_t next = -1, bool waitAfter = false) {
        r.Y = y;
        r.Waiting = waiting;
        r.Next = next;
        r.WaitAfter = waitAfter;
    };
    switch (step) {
    // Steps 0 to 3 follow each other by the button alone, with the waiting flag kept at 1 from one
    // to the next; step 4 is the first to set it to 0.
    case 0:
        set(429, 1, 1, true);
        break;
    case 1:
        set(229, 1, 2, true);
        r.X = 566;
        r.Width = TextWidthNarrow;
        break;
    case 2:
        set(431, 1, 3, true);
        r.X = 246;
        r.Width = TextWidthNarrow;
        break;
    case 3:
        set(447, 1, 4, true);
        r.X = 554;
        r.Width = TextWidthNarrow;
        break;
    case 4:
        set(445, 0);
        break;
    case 5:
        set(413, 0);
        break;
    // The button skips to 10, which shows nothing and waits for the hero to walk into the next
    // room.
    case 6:
        set(397, 1, 10);
        break;
    // The flag is left alone here because TutorialFrame clears it itself, and only while the hero
    // is in the room.
    case 11:
        set(445, -1);
        break;
    case 12:
        set(429, 1, 13);
        break;
    case 14:
        set(413, 1, 15);
        break;
    case 15:
        set(429, 0);
        break;
    case 16:
        set(397, 1, 17);
        break;
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
        set(429, 0);
        break;
    case 22:
        set(445, 0);
        break;
    case 23:
        set(413, 1, 24);
        break;
    case 24:
        set(429, 0);
        break;
    case 25:
        set(413, 1, 27);
        break;
    case 26:
        set(461, 0);
        break;
    case 27:
        set(445, 0);
        break;
    // These lessons, with 29 below, return to step 27 each time; OnContinue moves on to 33 once no
    // pickup is left.
    case 28:
    case 30:
    case 31:
    case 32:
        set(429, 1, 27);
        break;
    case 29:
        set(413, 1, 27);
        break;
    case 33:
        set(445, 0);
        break;
    case 34:
        set(397, 1, 110);
        break;
    case 110:
        set(413, 1, 35);
        break;
    case 35:
        set(445, 0);
        break;
    case 36:
        set(461, 0);
        break;
    case 37:
        set(413, 1, 38);
        break;
    case 38:
        set(429, 0);
        break;
    case 39:
        set(413, 1, 40, true);
        break;
    case 40:
        set(413, 1, 41);
        // The end of the lesson: no text, no button and nothing watched, so the step stays and the
        // waiting flag is held at 0.
        break;
    case 41:
        set(0, 0);
        break;
    default:
        break;
    }
    return r;
}

// Six markers 60 x 60 over a row of panel slots, one after another.
void SlotMarkers(const int32_t (&at)[6][2]) {
    // The delays run 30, 50, 70 up to 130 while each marker lasts 80, so neighbours overlap and
    // the glow travels along the row.
    for (int i = 0; i < 6; ++i)
        AddTutorialMarker(at[i][0], at[i][1], 60, 60, 30 + 20 * i, 80, 255, false);
}

// The marker over the instruction and the one over the Continue button that several steps show on entry.
void TextAndButtonMarkers(int32_t buttonDelay, int32_t buttonDuration) {
    AddTutorialMarker(360, 440, 700, 100, 0, 80, 200, false);
    AddTutorialMarker(360, 483, 200, 60, buttonDelay, buttonDuration, 200, false);
}

// What a step does once the player continued.
void OnContinue(int32_t from) {
    // TutorialStep already holds the next step here; `from` is the one just left. The button does
    // not go through TutorialSetStep, so what a step reached by it needs at the start has to be
    // done in this switch.
    switch (from) {
    case 0:
        AddTutorialMarker(756, 256, 150, 350, 30, 80, 255, false);
        break;
    case 1: {
        static const int32_t keySlots[6][2] = {{126, 507}, {176, 514}, {224, 519},
                                               {271, 522}, {318, 522}, {363, 521}};
        SlotMarkers(keySlots);
        break;
    }
    case 2: {
        static const int32_t spellSlots[6][2] = {{438, 520}, {483, 522}, {529, 520},
                                                 {574, 516}, {624, 513}, {675, 507}};
        SlotMarkers(spellSlots);
        break;
    }
    case 6:
        AddTutorialMarker(575, 1002, 100, 80, 50, 100, 200, true);
        AddTutorialMarker(704, 1002, 100, 80, 100, 100, 200, true);
        break;
    case 14:
        // The practice count is cleared before the nested call, which draws step 15 at once and
        // already runs its watch. The outer call then finishes with Watch(14), which has no case,
        // so nothing is counted twice.
        SpecialPracticeTime = 0;
        TutorialFrame();
        break;
    case 23:
        AddTutorialMarker(360, 476, 700, 70, 0, 110, 255, false);
        break;
    case 25:
        AddTutorialMarker(360, 460, 700, 80, 0, 100, 255, false);
        // Five pickups, kinds 0 to 4, are put out; their number left in PickupCount decides when
        // steps 28 to 32 lead on.
        for (int16_t kind = 0; kind <= 4; ++kind)
            SpawnPickup(kind);
        AddTutorialMarker(1748, 821, 200, 150, 100, 100, 255, true);
        break;
    case 28:
    case 29:
    case 30:
    case 31:
    case 32:
        // The button has just set step 27, and this overrides it with 33 when nothing is left to
        // pick up; otherwise the lesson stays at 27.
        if (PickupCount <= 0)
            TutorialSetStep(33);
        break;
    case 34:
        AddTutorialMarker(360, 444, 700, 80, 0, 100, 255, false);
        break;
    case 110: {
        // Cleared before the opponent joins, so that the three kills step 35 asks for are counted
        // from here.
        TutorialKillCount = 0;
        GrantMana(0, 0, 100);
        // Without a hero the class is 0, which would make the name index below -6. The names are
        // reached in strides of six, so class 3 takes entry 12.
        const int heroClass = std::clamp(HeroClassOfHero(), 1, HeroClassCount);
        AddPlayer(BotNames[6 * (heroClass - 1)], true, 1, heroClass, 0, 1, 1100, 1500, 3, false, false,
                  false);
        break;
    }
    case 39:
        AddTutorialMarker(360, 460, 700, 80, 0, 100, 255, false);
        break;
    default:
        break;
    }
}

// What a step watches every frame.
void Watch(int32_t step) {
    // Gets the step the frame began with, even if the button has changed TutorialStep since. No
    // step has both a button and a case here, so one frame never advances by both ways.
    switch (step) {
    case 10:
        if (TutorialPlayerInRect(712, 383, 1018, 640, 0)) {
            // The step is set directly and TutorialFrame is called again, so the instruction of
            // step 11 appears in this same frame. That call finds the hero in the same rectangle
            // and sets the waiting flag back to 0; step 11 is not watched, so the nesting ends
            // there.
            TutorialWaiting = 1;
            TutorialStep = 11;
            AddTutorialMarker(360, 458, 700, 60, 0, 80, 200, false);
            TutorialFrame();
        }
        break;
    case 13:
        if (!DoorsRelocked && TutorialPlayerInRect(1062, 388, 1300, 700, 0)) {
            DoorsRelocked = 1;
            RelockKeyDoors(1);
        }
        break;
    case 15:
        if (SpecialPracticeDone())
            TutorialSetStep(16);
        break;
    case 18:
    case 19:
        // TutorialSetStep clears ItemUseCount, so steps 18 and 19 need four uses each, not four
        // together; step 20 asks for ten.
        if (ItemUseCount >= 4)
            TutorialSetStep(step + 1);
        break;
    case 20:
        if (ItemUseCount >= 10)
            TutorialSetStep(21);
        break;
    case 33:
        if (TutorialPlayerInRect(1570, 1350, 1650, 1700, 1)) {
            // Stopping the hero also sets the waiting flag, so he does not walk on into the next
            // lesson before its text is up.
            TutorialStopPlayer();
            TutorialSetStep(34);
            AddTutorialMarker(360, 444, 700, 120, 0, 100, 255, false);
            RelockKeyDoors(2);
        }
        break;
    case 35:
        if (TutorialKillCount >= 3) {
            TutorialSetStep(36);
            AddTutorialMarker(360, 476, 700, 80, 0, 100, 255, false);
            AddTutorialItemBag(2);
        }
        break;
    case 36:
        if (TutorialPlayerInRect(500, 1000, 706, 1213, 2)) {
            TutorialStopPlayer();
            TutorialSetStep(37);
            AddTutorialMarker(360, 444, 700, 80, 0, 100, 255, false);
        }
        break;
    case 38:
        // Checked every frame, but passed once only, since the step changes to 39 at the same
        // time.
        if (HasKeyItems(0)) {
            TutorialWaiting = 1;
            TutorialSetStep(39);
            AddTutorialMarker(360, 444, 700, 80, 0, 100, 255, false);
            AddTutorialMarker(46, 538, 100, 100, 100, 100, 255, false);
            TutorialStopPlayer();
        }
        break;
    default:
        break;
    }
}

void DrawMarker(const TTutorialMarker &m) {
    float f = 1.0f;
    int32_t cx = m.X, cy = m.Y;
    // Map markers move with the view and grow with the zoom: at Zoom 0.5 the factor is 2, so a
    // marker 100 to the right of ViewX is drawn at 200. Zoom must stay below 1. Other markers are
    // already in screen coordinates.
    if (m.MapSpace) {
        f = 1.0f / (1.0f - Zoom);
        cx = static_cast<int32_t>(static_cast<float>(m.X - ViewX) * f);
        cy = static_cast<int32_t>(static_cast<float>(m.Y - ViewY) * f);
    }
    // Clamped before the cast, because a value outside 0 to 255 would wrap to a wrong opacity.
    const uint8_t a = static_cast<uint8_t>(std::clamp(TutorialMarkerAlpha(m), 0, 255));
    gl.Begin(GL_TRIANGLE_FAN);
    gl.Color4ub(180, 180, 255, a);
    gl.Vertex2i(cx, cy);
    // Seventeen rim points at 22.5 degrees each: the last lies at 360 degrees on the first and
    // closes the ring. The rim has opacity 0, so the glow fades outwards, and adding Age as
    // degrees turns the alternating white and black rays by one degree per tick.
    for (int k = 0; k <= 16; ++k) {
        const double theta = (m.Age + 22.5 * k) * Pi / 180.0;
        const uint8_t c = k % 2 == 1 ? 255 : 0;
        gl.Color4ub(c, c, c, 0);
        gl.Vertex2i(cx + static_cast<int32_t>(std::cos(theta) * m.RadiusX * f),
                    cy + static_cast<int32_t>(std::sin(theta) * m.RadiusY * f));
    }
    gl.End();
}

} // namespace

// The lesson's hero objects are not looked for yet: no trap holds them.
bool InTutorial() {
    // A network game never counts as the lesson, even with TutorialMode set, and the methods that
    // ask here then do nothing.
    return TutorialMode && !NetGame;
}

void TutorialReset() {
    // Leaves the practice, item and kill counts as they are; TutorialStart clears them when a
    // lesson begins.
    TutorialMode = 0;
    TutorialStep = 0;
    TutorialWaiting = 0;
    DoorsRelocked = 0;
    TutorialEnterPressed = 0;
    TutorialMarkers.clear();
    TutorialMarkerCount = 0;
}

void TutorialStart() {
    TutorialStep = 0;
    TutorialMarkers.clear();
    TutorialMarkerCount = 0;
    TutorialWaiting = 1;
    // Must be set before TutorialSetStep is used, which ignores calls outside the lesson.
    TutorialMode = 1;
    SpecialPracticeTime = 0;
    ItemUseCount = 0;
    TutorialKillCount = 0;
    TurboUsed = 0;
    DoorsRelocked = 0;
    TutorialEnterPressed = 0;
}

void TutorialSetStep(int32_t Step) {
    if (!InTutorial())
        return;
    TutorialStep = Step;
    // Entry actions, run once per call. Steps reached by the Continue button do not come through
    // here, so a case added for one of them would have no effect; such actions belong in
    // OnContinue.
    switch (Step) {
    case 5:
        AddTutorialMarker(360, 440, 700, 100, 0, 80, 200, false);
        AddTutorialMarker(126, 507, 150, 150, 200, 80, 255, false);
        AddTutorialMarker(642, 1193, 200, 160, 250, 100, 255, true);
        break;
    case 6:
        TutorialStopPlayer();
        TextAndButtonMarkers(100, 80);
        break;
    case 12:
        // The order matters: stopping clears the walk path, so it would wipe out the walk ordered
        // on the next line.
        TutorialStopPlayer();
        TutorialWalkTo(1132, 500, 1200, 500);
        AddTutorialMarker(360, 483, 200, 60, 100, 80, 200, false);
        AddTutorialMarker(1225, 502, 200, 150, 170, 150, 200, true);
        break;
    case 14:
        TextAndButtonMarkers(100, 80);
        break;
    case 16:
        TextAndButtonMarkers(0, 180);
        TutorialStopPlayer();
        break;
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
        AddTutorialMarker(360, 460, 700, 70, 0, 100, 255, false);
        ItemUseCount = 0;
        break;
    case 23:
        TutorialStopPlayer();
        AddTutorialMarker(360, 444, 700, 100, 0, 100, 255, false);
        break;
    case 25:
        TutorialStopPlayer();
        AddTutorialMarker(360, 444, 700, 120, 0, 100, 255, false);
        break;
    case 26:
        AddTutorialMarker(360, 476, 700, 70, 0, 80, 200, false);
        break;
    case 28:
    case 29:
    case 30:
    case 31:
    case 32:
        TutorialStopPlayer();
        AddTutorialMarker(360, 455, 700, 80, 0, 100, 255, false);
        break;
    case 33:
        AddTutorialMarker(360, 470, 700, 80, 0, 100, 255, false);
        AddTutorialItemBag(1);
        AddTutorialMarker(1849, 844, 140, 110, 50, 150, 255, true);
        break;
    default:
        break;
    }
}

bool TutorialSpecialAllowed() {
    // Outside the lesson the skill is free; within it, from step 15 on, where it is taught. Step
    // 110 passes as well.
    return !InTutorial() || TutorialStep >= 15;
}

bool TutorialItemAllowed(int32_t Slot) {
    // Slot n opens with its own lesson at step 17 + n: at step 19 slots 0 to 2 may be used, and
    // slot 5 follows at step 22.
    return !InTutorial() || TutorialStep - Slot >= 17;
}

std::string TutorialText(int32_t Step) {
    const bool mouse = MouseDevice();
    switch (Step) {
    case 0:
        return mouse ? Text(2) : Text(2) + " " + Text(47);
    case 1:
    case 2:
    case 3:
        return Text(Step + 2);
    case 4: {
        // The look-up key falls back to the keyboard's binding, so players whose device has no
        // binding set are still given a key.
        std::string s = Text(6) + InParens(Key(BindLookUp, true)) + " " + Text(7);
        const uint16_t d = GameConfig.Device1;
        if (d == DeviceJoyStick || d == DeviceJoyPad || d == DeviceKeybOnly)
            s += InParens(Key(BindSwitch));
        return s;
    }
    case 5:
        return Text(8) + InParens(Key(BindSwitch));
    case 6:
        return Text(9);
    case 11:
        return Text(10);
    case 12:
        return Text(11);
    case 14:
        return Text(12);
    case 15: {
        const int c = HeroClassOfHero();
        // The class is checked before it is used as an index; a missing or unknown hero leaves the
        // ability's name empty.
        const std::string ability = c >= 1 && c <= HeroClassCount ? HeroAbilities[c] : "";
        return Text(13) + " " + ability + ". " + Text(PressedSkill(c) ? 14 : 15) +
               InParens(Key(BindSpecial)) + " " + Text(16);
    }
    case 16: {
        const int c = HeroClassOfHero();
        // Classes 1 to 7 take the texts 17 to 23.
        return c >= 1 && c <= HeroClassCount ? Text(16 + c) : "";
    }
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
        // One formula serves six items: step 19 shows text 26 and names binding slot 2.
        return Text(Step + 7) + InParens(Key(Step - 17));
    case 23:
        return Text(31);
    case 24:
        return Text(32);
    case 25:
        return Text(33);
    case 26:
        return Text(30);
    case 27:
        return Text(34);
    case 28:
    case 29:
    case 30:
    case 31:
    case 32:
        return Text(Step + 7);
    case 33:
        return Text(40);
    case 34:
        return Text(41);
    // Both steps show the same text, so the instruction stays on screen when the button is pressed
    // and the fight begins.
    case 110:
    case 35:
        return Text(42) + " " + Key(BindFight);
    case 36:
        return Text(43);
    case 37:
    case 38:
        return Text(44);
    case 39:
        return Text(45);
    case 40:
        return Text(46);
    default:
        return "";
    }
}

TTutorialTextPlace TutorialTextPlace(int32_t Step) {
    const TStepRow r = Row(Step);
    // The last field tells whether the step has a Continue button.
    return {r.X, r.Y, r.Width, r.Next >= 0};
}

void TutorialFrame() {
    if (!InTutorial())
        return;
    // Copied because the button, OnContinue and Watch may all change TutorialStep; the rest of
    // this call keeps to the step it began with.
    const int32_t step = TutorialStep;
    const TStepRow r = Row(step);
    if (step == 11) {
        // The instruction shows only while the hero is in the rats' room.
        if (TutorialPlayerInRect(712, 383, 1018, 640, 0)) {
            TutorialWrapText(TutorialText(step), r.X, r.Y, r.Width);
            TutorialWaiting = 0;
        }
    } else {
        const std::string text = TutorialText(step);
        if (!text.empty())
            TutorialWrapText(text, r.X, r.Y, r.Width);
        // Written before the button is handled, so that the button's own WaitAfter value is the
        // one that stays after a click.
        if (r.Waiting >= 0)
            TutorialWaiting = static_cast<uint8_t>(r.Waiting);
        if (r.Next >= 0 && TutorialContinueButton(r.Next, r.WaitAfter))
            OnContinue(step);
    }
    Watch(step);
    // Looked at last, so that a flag raised by Watch or by stopping the hero takes effect in this
    // frame.
    if (TutorialWaiting)
        CursorKind = 0;
}

void AddTutorialMarker(int32_t X, int32_t Y, int32_t Width, int32_t Height, int32_t Delay, int32_t Duration,
                       int32_t MaxAlpha, bool MapSpace) {
    TTutorialMarker m;
    m.Delay = Delay;
    m.Duration = Duration;
    // A third of the life is spent brightening, for example 26 of 80 ticks. At least 1, because
    // TutorialMarkerAlpha divides by it.
    m.FadeIn = std::max(Duration / 3, 1);
    m.X = X;
    m.Y = Y;
    // The callers give the full width and height; drawing works with distances from the centre.
    m.RadiusX = Width / 2;
    m.RadiusY = Height / 2;
    m.MaxAlpha = std::clamp(MaxAlpha, 0, 255);
    m.MapSpace = MapSpace ? 1 : 0;
    TutorialMarkers.push_back(m);
    TutorialMarkerCount = static_cast<int32_t>(TutorialMarkers.size());
}

void UpdateTutorialMarkers() {
    // Goes from back to front, so that erasing an entry does not shift one still to be visited.
    for (size_t i = TutorialMarkers.size(); i-- > 0;) {
        TTutorialMarker &m = TutorialMarkers[i];
        if (m.Delay > 0)
            m.Delay -= FrameTicks;
        if (m.Delay <= 0) {
            m.Age += m.Delay;
            m.Delay = 0;
            m.Age += FrameTicks;
            if (m.Age >= m.Duration)
                TutorialMarkers.erase(TutorialMarkers.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    TutorialMarkerCount = static_cast<int32_t>(TutorialMarkers.size());
}

int32_t TutorialMarkerAlpha(const TTutorialMarker &m) {
    // Rises to MaxAlpha at FadeIn, then falls to 0 at Duration. With MaxAlpha 200, Duration 80 and
    // FadeIn 26 it gives 100 at age 13, 200 at 26, 100 at 53 and 0 at 80.
    if (m.Age <= m.FadeIn)
        return m.MaxAlpha * m.Age / m.FadeIn;
    const int32_t fadeOut = m.Duration - m.FadeIn;
    // A marker of duration 1 has no time left to fade out, and this test avoids the division by
    // zero.
    return fadeOut > 0 ? m.MaxAlpha - (m.Age - m.FadeIn) * m.MaxAlpha / fadeOut : 0;
}

void TutorialOverlay() {
    if (!InTutorial())
        return;
    // The markers age here and not in TutorialFrame, so a second overlay in one frame would make
    // them run twice as fast.
    UpdateTutorialMarkers();
    // Markers are plain coloured triangles, so texturing is off while they are drawn. Afterwards
    // BoundTexture is set to -1, so that no earlier texture number is still taken as bound.
    gl.Disable(GL_TEXTURE_2D);
    for (const TTutorialMarker &m : TutorialMarkers)
        if (m.Duration > 0)
            DrawMarker(m);
    gl.Enable(GL_TEXTURE_2D);
    BoundTexture = -1;
}

std::vector<std::string> TutorialWrapLines(const std::string &Text, int32_t MaxWidth) {
    std::vector<std::string> lines;
    std::string line;
    size_t i = 0;
    while (i < Text.size()) {
        const size_t end = Text.find(' ', i);
        const std::string word = Text.substr(i, end == std::string::npos ? std::string::npos : end - i);
        i = end == std::string::npos ? Text.size() : end + 1;
        // Leading, trailing and repeated spaces give empty words, which are dropped, so words in a
        // line are joined by one space.
        if (word.empty())
            continue;
        const std::string longer = line.empty() ? word : line + " " + word;
        // The width of the whole longer line is measured, not a sum of words. A word that starts a
        // line is accepted whatever its width, so one wider than MaxWidth gets a line of its own
        // and is never split.
        if (!line.empty() && TextWidth(longer) > MaxWidth) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

void TutorialWrapText(const std::string &Text, int32_t X, int32_t Y, int32_t MaxWidth) {
    if (!InTutorial())
        return;
    int32_t y = Y;
    // Y is the first line's place; longer texts grow downwards by FontLineHeight a line.
    for (const std::string &line : TutorialWrapLines(Text, MaxWidth)) {
        DrawTextCentered(line, static_cast<int16_t>(X), static_cast<int16_t>(y), TextRed, TextGreen, TextBlue,
                         255);
        y += FontLineHeight;
    }
}

bool TutorialContinueButton(int32_t NextStep, bool WaitAfter) {
    DrawPanel(TutorialButtonRect[0], TutorialButtonRect[1], TutorialButtonRect[2], TutorialButtonRect[3], 6);
    const bool hovered =
        TextButton(Text(1), 360, 470, TextRed, TextGreen, TextBlue, 255, MouseDevice() ? 200 : 255);
    // A click counts on release and only over the button; the Enter flag needs no hovering.
    if (!(hovered && MouseState.LeftReleased) && !TutorialEnterPressed)
        return false;
    // Sets the step without TutorialSetStep, so no entry actions run; the caller follows with
    // OnContinue.
    TutorialStep = NextStep;
    TutorialWaiting = WaitAfter ? 1 : 0;
    PlaySound3D(EffectSounds.Nothing, SoundClassInterface, false, 100, 100, 15, 300, 0, 0, 0, true, true, 0,
                0);
    // Cleared so that one key press does not also continue the next step.
    TutorialEnterPressed = 0;
    return true;
}

void TutorialStopPlayer() {
    TPlayerRec *pp = Hero();
    if (pp == nullptr)
        return;
    TPlayerRec &p = *pp;
    // Dropping the path is not enough: the waypoint and the goal are moved to where the hero
    // stands, so no old target is left to walk to.
    p.WalkPath.clear();
    p.PathEntry = 0;
    p.PathLength = 0;
    p.Waypoint[0] = p.X;
    p.Waypoint[1] = p.Y;
    p.PathGoal[0] = static_cast<uint16_t>(p.X);
    p.PathGoal[1] = static_cast<uint16_t>(p.Y);
    p.PathGoal[2] = p.Floor;
    p.Moving = 0;
    p.WalkingToUse = 0;
    // Input already given is cleared too, otherwise a held key or an unhandled press could move
    // him again.
    ClearActionEdges(0);
    ClearPlayerControls(0);
    TutorialWaiting = 1;
}

void TutorialWalkTo(int32_t X, int32_t Y, int32_t PointerX, int32_t PointerY) {
    TPlayerRec *pp = Hero();
    if (pp == nullptr)
        return;
    TPlayerRec &p = *pp;
    std::vector<uint16_t> nodes;
    int16_t count = 0;
    float length = 0;
    if (FindWalkPath(p.X, p.Y, p.Floor, X, Y, p.Floor, nodes, count, length)) {
        // The list ends in the search's start mark; the walk takes the points before it, last first.
        nodes.resize(static_cast<size_t>(std::clamp<int32_t>(count, 0, static_cast<int32_t>(nodes.size()))));
        p.WalkPath = nodes;
        p.PathLength = length;
        // Borrows the walk that normally ends in using something, but with no kind and no target
        // set.
        p.WalkingToUse = 1;
        p.PendingUseKind = 0;
        p.UseTarget = NoPlayer16;
        p.PathGoal[0] = static_cast<uint16_t>(X);
        p.PathGoal[1] = static_cast<uint16_t>(Y);
        p.PathGoal[2] = p.Floor;
        p.WalkToUseEnd[0] = static_cast<int16_t>(X);
        p.WalkToUseEnd[1] = static_cast<int16_t>(Y);
        // The path is walked from its last entry down: five nodes start at entry 4, while an empty
        // path gives -1 and heads straight for the goal.
        p.PathEntry = static_cast<int16_t>(static_cast<int32_t>(p.WalkPath.size()) - 1);
        const int32_t entry = p.PathEntry;
        // The node number is checked against the map's walk points before it is used as an index.
        if (entry >= 0 && p.WalkPath[static_cast<size_t>(entry)] < WalkPointsInMap()) {
            const TWalkPoint &w = WalkPoints[p.WalkPath[static_cast<size_t>(entry)]];
            p.Waypoint[0] = w.X;
            p.Waypoint[1] = w.Y;
        } else {
            p.Waypoint[0] = X;
            p.Waypoint[1] = Y;
        }
    } else {
        // Without a path the hero is simply pointed at the goal; the path fields and the goal
        // itself stay as they were.
        p.Waypoint[0] = X;
        p.Waypoint[1] = Y;
    }
    p.PointerMap[0] = static_cast<int16_t>(PointerX);
    p.PointerMap[1] = static_cast<int16_t>(PointerY);
}

bool TutorialPlayerInRect(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t Floor) {
    const TPlayerRec *p = Hero();
    // All four edges belong to the rectangle, the floor must match as well, and without a hero the
    // answer is false.
    return p != nullptr && p->Floor == Floor && p->X >= X1 && p->X <= X2 && p->Y >= Y1 && p->Y <= Y2;
}

bool TrapHoldsHeroObject(int16_t Trap) {
    if (Trap < 0 || Trap >= TrapsInMap())
        return false;
    // The box holds left, top, right and bottom in this order, with its edges counted as inside.
    const int16_t *box = Traps[Trap].KillBox;
    auto inside = [box](int32_t x, int32_t y) {
        return x >= box[0] && x <= box[2] && y >= box[1] && y <= box[3];
    };
    // One of each is required: a magnet and the exit of a teleport, not its entrance. Each search
    // ends at its first hit.
    bool magnet = false, teleport = false;
    const size_t magnets = MagnetsInPlay();
    for (size_t i = 0; i < magnets && !magnet; ++i)
        magnet = inside(Magnets[i].X, Magnets[i].Y);
    const size_t teleports = TeleportsInPlay();
    for (size_t i = 0; i < teleports && !teleport; ++i)
        teleport = inside(Teleports[i].ExitX, Teleports[i].ExitY);
    return magnet && teleport;
}

bool SpecialPracticeDone() {
    const TPlayerRec *p = Hero();
    if (p == nullptr)
        return false;
    // For two of the heroes this call itself adds the frame's ticks, so it must run once a frame,
    // as Watch does in step 15.
    switch (p->HeroClass) {
    case HeroBeastMaster:
        // Needs exactly this number of beasts, and looks at those out now, not at a running count.
        return CountCastBeasts(0) == PracticeBeasts;
    case HeroSkeletonWarrior:
        // Standing still with the skill on does not count; the time gathered so far is kept.
        if (p->RunningOn && p->Moving)
            SpecialPracticeTime += FrameTicks;
        return SpecialPracticeTime >= PracticeSteps;
    case HeroOrcTheSleuth:
        if (p->TracksOn)
            SpecialPracticeTime += FrameTicks;
        return SpecialPracticeTime >= PracticeSteps;
    default:
        // A class that is neither listed above nor has a pressed skill never finishes the lesson
        // this way.
        return PressedSkill(p->HeroClass) && SpecialPracticeTime >= PracticeUses;
    }
}

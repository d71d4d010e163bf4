/*
 * Draws the in-game panel: frame pieces, mana bottle, carried items, key parts, portrait, boosts,
 * use gauge and end-of-level message. DrawGamePanel picks the single or the split layout, and both
 * build on the same small helpers with their own graphics set, positions and mirroring. Later
 * calls paint over earlier ones, so their order decides what covers what. A piece whose frame is
 * absent or not on an atlas page is left out without an error. Drawing also changes game state in
 * places: the single view caps the mana, and the end message can set LevelOver and clear the pause
 * flags.
 */
#include "render/panel.h"

#include <algorithm>
#include <string>

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/players.h"
#include "core/tutorial.h"
#include "core/use_targets.h"
#include "data/graphics_sets.h"
#include "data/map_data.h"
#include "frontend/current_save.h"
#include "frontend/menu_sounds.h"
#include "frontend/texts.h"
#include "media/hero_sounds.h"
#include "media/sound.h"
#include "net/chat.h"
#include "net/network.h"
#include "platform/gl.h"
#include "render/font_text.h"
#include "render/gl_context.h"
#include "render/kept_picture.h"
#include "render/nearest_texels.h"
#include "render/panel_sprites.h"
#include "world/keys_containers.h"
#include "world/player_status.h"
#include "world/secret_mode.h"

// One anchor per inventory position, first to last. DrawUseProgress measures its gauge from the
// first and last entries of these tables, so moving those moves the gauge as well.
const TPanelPoint KeySlotsSingle[KeySlotCount] = {{124, 507}, {174, 512}, {225, 519},
                                                  {269, 521}, {317, 522}, {361, 520}};
const TPanelPoint KeySlotsSplit1[KeySlotCount] = {{217, 42},  {206, 80},  {200, 123},
                                                  {197, 168}, {202, 215}, {216, 263}};
const TPanelPoint KeySlotsSplit2[KeySlotCount] = {{215, 119}, {201, 166}, {197, 215},
                                                  {201, 260}, {207, 301}, {218, 341}};

// Goes to 0 when DrawGameEndMessage starts on an ended level and to 1 when it is through; while
// the level still runs, that function leaves it alone.
uint8_t EndMessageDone = 0;

namespace {

// A frame of the panel's sets that can be drawn: present and on an atlas page.
const TFrameRec *PanelFrame(int set, int index) {
    const TFrameRec *f = GetFrame(set, index);
    return f != nullptr && f->InAtlas ? f : nullptr;
}

void Piece(int set, int index, int x, int y, bool flipX = false, bool flipY = false, uint8_t alpha = 255) {
    if (const TFrameRec *f = PanelFrame(set, index))
        DrawPanelSprite(*f, x, y, flipX, flipY, alpha);
}

// SplitScreen counts only during a network game; outside one the single layout is used whatever
// the flag says.
bool SplitInForce() {
    return NetGame && SplitScreen;
}

// The glow that pulses over the mana bottle while mana flows in; (dx, dy) shifts it to a split half.
void DrawManaGlow(const TPlayerRec &p, int dx, int dy, bool first) {
    const int32_t flash = p.ManaFlowGlow;
    if (flash <= 0)
        return;
    const uint8_t a = ManaGlowAlpha(flash);
    static constexpr int16_t Rim[7][2] = {{755, 100}, {790, 150}, {790, 350}, {755, 400},
                                          {710, 350}, {710, 150}, {755, 100}};
    gl.Disable(GL_TEXTURE_2D);
    // A fan with the glow's alpha at its centre and alpha 0 on the rim, so the light fades
    // outwards. The last rim point repeats the first to close the shape.
    gl.Begin(GL_TRIANGLE_FAN);
    gl.Color4ub(150, 150, 255, a);
    gl.Vertex2i(755 + dx, 250 + dy);
    gl.Color4ub(150, 150, 255, 0);
    for (const auto &pt : Rim)
        gl.Vertex2i(pt[0] + dx, pt[1] + dy);
    gl.End();
    gl.Enable(GL_TEXTURE_2D);
    // Drops the cached binding, so the next textured draw binds its page anew.
    BoundTexture = -1;
    // Reached only while the glow shows. Both layouts call DrawSecretFlash straight after the
    // glow, so this has to come first for a flash started here to be seen in the same pass.
    TriggerSecretFlash(first);
}

// The highlight of each spell slot that was used in the last 30 steps.
void DrawSlotHighlights(const TPlayerRec &p, int set, int x, int y, bool flipX, bool flipY, bool reversed) {
    // Each counter gives the alpha of its slot's highlight: 30 gives 255, 15 gives 127, and larger
    // values are capped at 255. Read as a signed byte, a value above 127 turns negative and is
    // skipped.
    for (int i = 0; i < 6; ++i) {
        const int v = static_cast<int8_t>(p.PanelFlashes[i]);
        if (v <= 0)
            continue;
        // Slots 0 to 5 take frames 19 to 24, or 24 down to 19 when reversed.
        const TFrameRec *f = PanelFrame(set, reversed ? 24 - i : 19 + i);
        if (f != nullptr)
            DrawSpriteFlip(*f, x, y, flipX, flipY, 97, 118, 172,
                           static_cast<uint8_t>(std::min(v * 255 / 30, 255)));
    }
}

// The carried items by inventory position; a seventh and later item has no slot and is not shown.
void DrawCarriedItems(int32_t viewPlayer, const TPanelPoint (&slots)[KeySlotCount]) {
    const TPlayerRec *p = PlayerRecordAt(viewPlayer);
    if (p == nullptr)
        return;
    // The count is held within both the slot table and the inventory array, so the loop can index
    // either.
    const int count = std::min<int>({p->InventoryCount, KeySlotCount, InventoryCapacity});
    for (int i = 0; i < count; ++i) {
        const uint16_t k = p->Inventory[i];
        // An item number outside the map's items is skipped, and so is an item still in flight.
        // The loop index keeps counting, so the slot stays empty and later items do not move up.
        if (k >= MapItemCount || k >= MapItemCapacity ||
            IsItemFlying(static_cast<int16_t>(viewPlayer), static_cast<int16_t>(k)))
            continue;
        const TMapItem &item = MapItems[k];
        const int t = item.ItemType;
        // Types below 100 are their own frame number and share one key colour. From 100 on the
        // frames start at 21, so type 102 shows frame 23, tinted with the item's own colour.
        if (t < 100) {
            if (const TFrameRec *f = PanelFrame(SetMapKeys, t))
                DrawSpriteTinted(*f, slots[i].X, slots[i].Y, KeyColorR, KeyColorG, KeyColorB);
        } else if (const TFrameRec *f = PanelFrame(SetMapKeys, t - 100 + 21)) {
            DrawSpriteTinted(*f, slots[i].X, slots[i].Y, item.Red, item.Green, item.Blue);
        }
    }
}

// A bar of panel pixels from (x0, y0) to (x1, y1): a dark frame, and inside it the filled share in gold,
// from the left (a row) or from the bottom (a column).
void DrawGauge(int x0, int y0, int x1, int y1, int filled, int whole, bool column) {
    auto quad = [](int l, int t, int r, int b) {
        gl.Vertex2i(l, t);
        gl.Vertex2i(r, t);
        gl.Vertex2i(r, b);
        gl.Vertex2i(l, b);
    };
    gl.Disable(GL_TEXTURE_2D);
    gl.Begin(GL_QUADS);
    gl.Color3ub(24, 20, 12);
    quad(x0, y0, x1, y1);
    gl.Color3ub(236, 186, 64);
    if (column) {
        // The fill lies one pixel inside the frame. For a column from 26 to 279 the inner height
        // is 251; half filled, integer division gives 125 and the gold starts at 278 - 125 = 153.
        // Multiplying before dividing keeps the small steps.
        const int top = y1 - 1 - (y1 - y0 - 2) * filled / whole;
        quad(x0 + 1, top, x1 - 1, y1 - 1);
    } else {
        quad(x0 + 1, y0 + 1, x0 + 1 + (x1 - x0 - 2) * filled / whole, y1 - 1);
    }
    gl.End();
    // The gold would otherwise remain GL's current colour for whatever draws next without setting
    // one.
    gl.Color4ub(255, 255, 255, 255);
    gl.Enable(GL_TEXTURE_2D);
}

// The whole Skull Key once all three parts are carried; until then the parts that are.
void DrawMagicKeyIndicator(int32_t viewPlayer, int x, int y, int partsX, int partsY) {
    if (HasKeyItems(viewPlayer)) {
        if (const TFrameRec *f = PanelFrame(SetMapKeys, 24))
            DrawSpriteTinted(*f, x, y, 255, 255, 255);
        return;
    }
    // Frames 18 to 20 hold one part each. All are drawn at the same anchor, so carried parts add
    // up to one picture.
    for (int c = 0; c < 3; ++c)
        if (HasKeyOfColour(c, viewPlayer))
            if (const TFrameRec *f = PanelFrame(SetMapKeys, 18 + c))
                DrawSpriteTinted(*f, partsX, partsY, 255, 255, 255);
}

void DrawPortrait(const TPlayerRec &p, int16_t x, int16_t y) {
    // HeroClass counts from 1, the portrait frames from 0.
    DrawSpriteWhite(PanelFrame(SetGameMenuXixty, p.HeroClass - 1), x, y);
}

void DrawBoostsAndFlights(int32_t player) {
    DrawItemFlies(static_cast<int16_t>(player));
    DrawBoostIcons(player);
    DrawBoostFlights(player);
    DrawLastAttacker(player);
    DrawItemSlotCursor(player);
}

// A host that had clients and has lost every one of them.
bool AllClientsGone() {
    // A host that never had a client gets false here, so playing alone as host does not end the
    // level.
    if (!NetGame || !IsServer || SplitScreen || NetClientCount == 0)
        return false;
    const int count = ClientRecordsInUse();
    for (int i = 0; i < count; ++i)
        if (NetClients[i].Connected)
            return false;
    return true;
}

// The campaign's last level was just completed: the outro follows, not the start sound.
bool CampaignJustCompleted() {
    return !NetGame && CurrentSave.Level == 19 && CurrentSave.LevelReached == 20;
}

void AnnounceWinner(const std::string &text, int16_t x, int16_t y, const TPlayerRec &winner) {
    DrawTextCentered(text, x, y, 230, 180, 120, 255);
    PlayHeroHeee(winner.HeroClass);
    SoundFrame(1);
}

} // namespace

// Rises over the first 15 steps and falls over the next 15: 5 gives 85, 15 gives 255, 20 gives
// 170, 30 gives 0. Beyond 30 the formula goes negative and the clamp holds it at 0.
uint8_t ManaGlowAlpha(int32_t Flash) {
    const int32_t a = Flash <= 15 ? Flash * 255 / 15 : 255 - 17 * (Flash - 15);
    return static_cast<uint8_t>(std::clamp(a, 0, 255));
}

void DrawGamePanel(bool TopHalf, int32_t Player) {
    SetErrSite(3420);
    if (SplitInForce()) {
        DrawGamePanelSplit(TopHalf, Player);
        return;
    }
    DrawGamePanelSingle();
    // The split layout has returned by now, and the tutorial is drawn only outside network games,
    // on top of the finished panel.
    if (TutorialMode && !NetGame) {
        TutorialFrame();
        TutorialOverlay();
    }
}

void DrawGamePanelSingle() {
    SetErrSite(3421);
    // Pieces drawn texel for pixel are sampled nearest (where the space maps a unit to a pixel).
    TNearestTexels nearest(FrameSavings);
    constexpr int S = SetGameMenuSingle;
    Piece(S, 0, 0, 441);
    Piece(S, 1, 198, 485);
    Piece(S, 2, 708, 207);
    Piece(S, 3, 672, 0);
    // Not const, because the cap on mana below is written to the player's record itself, not just
    // to the value drawn.
    TPlayerRec *p = PlayerRecordAt(LocalPlayer1);
    if (p != nullptr) {
        // The single view keeps the hero's mana within the bottle.
        if (p->Mana > 100.0f)
            p->Mana = 100.0f;
        DrawPanelBar(748, 107, 6, p->Mana);
        DrawManaBubbles(LocalPlayer1, 755, 387, 7);
    }
    Piece(S, 5, 748, 107, false, false, 100);
    Piece(S, 4, 714, 373);
    // Marks up the bottle every 10 units, from y 363 to 113, painted over the mana bar and the
    // translucent piece 5.
    for (int i = 0; i < 26; ++i)
        Piece(S, 11, 748, 363 - 10 * i);
    if (p != nullptr)
        DrawManaGlow(*p, 0, 0, true);
    DrawSecretFlash(true);
    for (int i = 0; i < 6; ++i)
        if (const TFrameRec *f = PanelFrame(S, 12 + i))
            DrawSpriteColorFlip(*f, 0, 0, false, false, 200, 200, 200, 255);
    // Without a record for the local player the frame is still drawn, but everything that belongs
    // to a hero is left out.
    if (p != nullptr) {
        DrawCarriedItems(LocalPlayer1, KeySlotsSingle);
        DrawMagicKeyIndicator(LocalPlayer1, 276, 767, 279, 771);
        DrawPortrait(*p, 700, 0);
        DrawBoostsAndFlights(LocalPlayer1);
        DrawSlotHighlights(*p, S, 0, 0, false, false, false);
        DrawUseProgress(LocalPlayer1);
    }
    DrawNetPlayerList();
    DrawGameEndMessage();
}

void DrawGamePanelSplit(bool TopHalf, int32_t Player) {
    SetErrSite(3422);
    TNearestTexels nearest(FrameSavings);
    constexpr int S = SetGameMenuSplit;
    // The bottom half reuses the top half's frame pieces, flipped vertically.
    const bool fy = !TopHalf;
    Piece(S, 1, 0, 0, false, fy);
    Piece(S, 2, 866, 0, false, fy);
    Piece(S, 0, 158, 0, false, fy);
    Piece(S, 0, 783, 0, true, fy);
    Piece(S, 32, 237, TopHalf ? 377 : -7);
    Piece(S, 32, 774, TopHalf ? 377 : -7, true);
    Piece(S, 33, 249, TopHalf ? 383 : -1, true);
    Piece(S, 33, 517, TopHalf ? 383 : -1, true);

    struct TSlotPlace {
        float X, Y, Scale;
    };
    static constexpr TSlotPlace TopSlots[6] = {{800, 30, 1.0f},  {808, 70, 0.9f},  {810, 109, 0.9f},
                                               {814, 155, 0.9f}, {808, 200, 1.0f}, {792, 253, 0.9f}};
    static constexpr TSlotPlace BottomSlots[6] = {{802, 109, 1.0f}, {812, 155, 1.0f}, {813, 202, 0.9f},
                                                  {809, 248, 0.9f}, {807, 288, 0.8f}, {795, 334, 0.7f}};
    const TSlotPlace(&slots)[6] = TopHalf ? TopSlots : BottomSlots;
    // Drawn from the last slot to the first, so where neighbours overlap the lower slot lies on
    // top.
    for (int k = 5; k >= 0; --k)
        if (const TFrameRec *f = PanelFrame(S, 12 + k))
            DrawPanelSpriteScaled(*f, slots[k].X, slots[k].Y, false, false, 255, slots[k].Scale);

    // Mana, portrait and slot highlights follow Player, while items, keys, boosts and the use
    // gauge follow the half's own local player. The caller has to pass the player that belongs to
    // the half, or the two groups show different heroes.
    const int32_t viewPlayer = TopHalf ? LocalPlayer1 : LocalPlayer2;
    const TPlayerRec *p = PlayerRecordAt(Player);
    Piece(S, 4, 900, 22);
    if (p != nullptr) {
        DrawPanelBar(936, 23, 7, p->Mana);
        DrawManaBubbles(static_cast<int16_t>(Player), 943, 303, 8);
    }
    Piece(S, 5, 936, 23, false, false, 100);
    Piece(S, 3, 902, 287);
    for (int i = 0; i < 26; ++i)
        Piece(S, 6, 935, 277 - 10 * i);
    // The shift moves the glow's centre from x 755 to 943, the column where this layout draws its
    // bubbles.
    if (p != nullptr)
        DrawManaGlow(*p, 188, -87, TopHalf);
    DrawSecretFlash(TopHalf);
    if (p != nullptr)
        DrawPortrait(*p, 31, TopHalf ? 152 : 151);
    DrawCarriedItems(viewPlayer, TopHalf ? KeySlotsSplit1 : KeySlotsSplit2);
    if (TopHalf)
        DrawMagicKeyIndicator(viewPlayer, 328, 301, 331, 304);
    else
        DrawMagicKeyIndicator(viewPlayer, 328, 545, 331, 548);
    DrawBoostsAndFlights(viewPlayer);
    if (p != nullptr) {
        // The mirroring differs by half: the top flips the highlight frames left to right and
        // takes them in reverse order, the bottom flips them both ways and keeps the order.
        if (TopHalf)
            DrawSlotHighlights(*p, S, 867, 0, true, false, true);
        else
            DrawSlotHighlights(*p, S, 867, 386, true, true, false);
    }
    DrawUseProgress(viewPlayer);
    DrawNetPlayerListSplit(viewPlayer);
    // Left to the bottom half alone, so that drawing both halves shows the message and starts its
    // sounds once.
    if (!TopHalf)
        DrawGameEndMessage();
}

// While the player's container lifts its lid, a gauge by the carried items fills with it: under the row
// of the single view, beside the column of a split-screen half.
void DrawUseProgress(int32_t Player) {
    const TPlayerRec *p = PlayerRecordAt(Player);
    // ActiveUseIndex is tested against the map's containers before it is used, as it may be
    // negative. A container already opened shows no gauge.
    if (p == nullptr || !p->UsingContainer || p->ActiveUseKind != UseKindContainer || p->ContainerOpened ||
        p->ActiveUseIndex < 0 || p->ActiveUseIndex >= ContainersInMap())
        return;
    const TContainer &c = Containers[p->ActiveUseIndex];
    if (!c.HasLid || !c.LidOpen)
        return;
    // Keeps the fill inside the bar even if the progress leaves its range.
    const int filled = std::clamp<int>(c.OpenProgress, 0, ContainerOpenedProgress);
    if (!SplitInForce()) {
        // The row runs from x 104 to 381, 20 pixels past the outer slot anchors on either side.
        DrawGauge(KeySlotsSingle[0].X - 20, 545, KeySlotsSingle[KeySlotCount - 1].X + 20, 553, filled,
                  ContainerOpenedProgress, false);
        return;
    }
    const TPanelPoint(&slots)[KeySlotCount] = Player == LocalPlayer2 ? KeySlotsSplit2 : KeySlotsSplit1;
    DrawGauge(241, slots[0].Y - 16, 249, slots[KeySlotCount - 1].Y + 16, filled, ContainerOpenedProgress,
              true);
}

void DrawGameEndMessage() {
    SetErrSite(3423);
    const bool split = SplitInForce();
    const int16_t x = split ? 512 : 400, y = split ? 45 : 400;
    // Tested before LevelOver, because losing every client is itself what ends the level for the
    // host.
    const bool abandoned = AllClientsGone();
    if (abandoned)
        LevelOver = 1;
    if (!LevelOver)
        return;
    // From here on everything runs again at each call for as long as LevelOver stays set, stopping
    // the sounds included.
    EndMessageDone = 0;
    StopAllSounds();
    if (abandoned || !CampaignJustCompleted())
        PlayStartSound();

    if (abandoned) {
        // Losing all clients outranks any winner. The message for the local winner is kept to the
        // single view; in split screen the winner is named instead, since two players share the
        // picture.
        DrawTextCentered(MenuTexts[140], x, y, 230, 180, 120, 255);
    } else if (const TPlayerRec *me = PlayerRecordAt(LocalPlayer1);
               me != nullptr && me->LevelWinner && !split) {
        if (TutorialMode)
            SoundFrame(1);
        else
            AnnounceWinner(MenuTexts[141], x, y, *me);
    } else {
        const int count = PlayersInGame();
        const TPlayerRec *winner = nullptr;
        // Stops at the first record marked as winner, so with several marked the lowest player
        // number is named.
        for (int i = 0; i < count && winner == nullptr; ++i)
            if (PlayerRecords[i].LevelWinner)
                winner = &PlayerRecords[i];
        if (winner != nullptr) {
            AnnounceWinner(winner->Name + MenuTexts[142], x, y, *winner);
        } else {
            // The host left before anyone won.
            Paused = 0;
            PauseRequested = 0;
            DrawTextCentered(MenuTexts[143], x, static_cast<int16_t>(y + 20), 230, 180, 120, 255);
        }
    }
    EndMessageDone = 1;
}

/*
 * Keeps a short table of message lines, oldest first, and draws it from the newest back. Spoken
 * phrases and typed texts come in through SayChatMessage and kill notices through AddKillNotice;
 * both end in AddChatLine, which plays the sound and appends the line. A network client does not
 * append its own message but leaves it in the Outgoing variables, while a host appends it and
 * queues it for the clients. AgeMessageLines takes expired lines out, and the drawing relies on
 * the order it keeps.
 */
#include "net/chat.h"

#include <algorithm>

#include "core/err_sites.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/main_loop.h"
#include "core/players.h"
#include "core/random.h"
#include "data/map_data.h"
#include "frontend/message_log.h"
#include "frontend/texts.h"
#include "media/sound.h"
#include "media/sound_catalogue.h"
#include "net/event_queues.h"
#include "render/font_text.h"
#include "world/secret_mode.h"

std::string OutgoingChatText;
uint8_t OutgoingPhrase = 255;
uint8_t OutgoingChatPlayer = 0;
tGameChat_Item MessageLines[MessageLineCapacity];
uint16_t MessageLineCount = 0;
uint64_t ChatLinesAdded = 0;
uint8_t PhraseVariant[10] = {};
int32_t PlayerLeftIndex = 0;
int32_t PlayerLeftTimer = 0;

namespace {

constexpr int VoiceHandleChat = 4; // after the tanking, pain and boost voices

bool IsLocal(int32_t p) {
    // The test for p >= 0 matters because LocalPlayer2 can be negative when there is no second
    // player: the victim -1 of a typed line must not match it.
    return p >= 0 && (p == LocalPlayer1 || p == LocalPlayer2);
}

// Kinds 1 and 8 speak of the victim alone, so their notices are accepted and drawn without a valid
// killer.
bool KindNamesKiller(uint8_t Kind) {
    return Kind != 1 && Kind != 8;
}

// The world of a kill notice's phrase: kinds 4 to 8 have one per world, the others one for all.
int32_t NoticeWorld() {
    // A world number past the table takes the texts of the last world.
    return static_cast<int32_t>(std::min<uint32_t>(WorldNumber, DeathWorldCount - 1));
}

const TDeathText *DeathText(uint8_t Kind) {
    return Kind < DeathKindCount ? &DeathTexts[Kind][static_cast<size_t>(NoticeWorld())] : nullptr;
}

// The rows of the newest lines that fit 4 rows, newest first.
int GatherRows(int (&Lines)[MessageLineCapacity], int &Rows) {
    int n = 0;
    Rows = 0;
    for (int i = ChatLinesShown() - 1; i >= 0; --i) {
        const tGameChat_Item &l = MessageLines[i];
        const int rows = l.KillKind != 255 ? KillNoticeLines(l.KillKind, l.Victim, l.Killer) : 1;
        // Stops at the first line that does not fit instead of trying an older, shorter one, so no
        // line is missing in between. Of three notices of two rows each, the newest two fill the 4
        // rows and the third is left out.
        if (Rows + rows > 4)
            break;
        Lines[n++] = i;
        Rows += rows;
    }
    return n;
}

// Pieces of one row drawn one after another, centred on X as a whole.
struct TPiece {
    std::string Text;
    uint8_t R, G, B;
};
void DrawRow(const TPiece *Pieces, int Count, int32_t X, int32_t Y) {
    int32_t width = 0;
    for (int i = 0; i < Count; ++i)
        width += TextWidth(Pieces[i].Text);
    // The whole row is measured first: 200 wide at X 400, it starts at 300.
    int32_t x = X - width / 2;
    for (int i = 0; i < Count; ++i) {
        DrawText(Pieces[i].Text, static_cast<int16_t>(x), static_cast<int16_t>(Y), Pieces[i].R, Pieces[i].G,
                 Pieces[i].B, 255);
        x += TextWidth(Pieces[i].Text);
    }
}

std::string SpeakerName(int32_t p) {
    return PlayerIndexInGame(p) ? PlayerRecords[p].Name : std::string();
}

void DrawKillNotice(int32_t X, int32_t Y, const tGameChat_Item &l) {
    const TDeathText *t = DeathText(l.KillKind);
    if (t == nullptr)
        return;
    const TPiece victim{PlayerLabel(l.Victim), 255, 180, 180};
    // Not every kind has a text for a player's own doing; without one the notice goes on to the
    // form that names the killer.
    const bool self = l.Victim == l.Killer && t->Self != nullptr;
    if (!KindNamesKiller(l.KillKind) || self) {
        const TPiece row[2] = {victim, {self ? t->Self : t->Before, 255, 235, 235}};
        DrawRow(row, 2, X, Y);
        return;
    }
    const TPiece killer{PlayerLabel(l.Killer), 255, 180, 180};
    // Y is the lower of the two rows and the victim's row goes 16 above it. DrawLines counts rows
    // from the bottom up and depends on this.
    if (KillNoticeLines(l.KillKind, l.Victim, l.Killer) == 2) {
        const TPiece first[2] = {victim, {t->Before, 255, 235, 235}};
        const TPiece second[2] = {killer, {std::string(t->After) + ".", 255, 235, 235}};
        DrawRow(first, 2, X, Y - 16);
        DrawRow(second, 2, X, Y);
        return;
    }
    const TPiece row[4] = {
        victim, {t->Before, 255, 235, 235}, killer, {std::string(t->After) + ".", 255, 235, 235}};
    DrawRow(row, 4, X, Y);
}

void DrawLines(int32_t X, int32_t BaseY) {
    int lines[MessageLineCapacity];
    int rows = 0;
    const int n = GatherRows(lines, rows);
    // Keeps the top row at BaseY while the newest line moves down as rows are added. With BaseY
    // 530 and 3 rows the newest is at 562 and the top one at 530.
    const int32_t base = BaseY + 16 * (rows - 1);
    int32_t row = 0;
    for (int k = 0; k < n; ++k) {
        const tGameChat_Item &l = MessageLines[lines[k]];
        if (l.KillKind != 255) {
            const int32_t r = KillNoticeLines(l.KillKind, l.Victim, l.Killer);
            DrawKillNotice(X, base - 16 * row, l);
            row += r;
            continue;
        }
        const int32_t y = base - 16 * row++;
        const TPiece name{SpeakerName(l.Speaker) + ": ", 245, 245, 170};
        // The wording of a phrase depends on the speaker's hero; a speaker no longer in the game
        // gets the texts of class 0.
        const TPiece text =
            l.Phrase != 255
                ? TPiece{TauntText(PlayerIndexInGame(l.Speaker) ? PlayerRecords[l.Speaker].HeroClass : 0,
                                   l.Phrase),
                         255, 255, 235}
                : TPiece{l.Text, 255, 255, 255};
        const TPiece pieces[2] = {name, text};
        DrawRow(pieces, 2, X, y);
    }
}

void DrawTyping(int32_t X, int32_t Y) {
    if (!ChatInput)
        return;
    // The underscore widens the centred text and so pushes its start to the left. The 5 pixels
    // taken off X while it is hidden make up for that, which keeps the text from jumping with each
    // blink.
    if (CursorBlink)
        DrawTextCentered(ChatText + "_", static_cast<int16_t>(X), static_cast<int16_t>(Y), 230, 180, 120,
                         255);
    else
        DrawTextCentered(ChatText, static_cast<int16_t>(X - 5), static_cast<int16_t>(Y), 230, 180, 120, 255);
}

void DrawPlayerLeft(int32_t X, int32_t Y) {
    if (!NetGame || PlayerLeftTimer <= 0 || PlayerCount <= 0)
        return;
    // The index was set when the notice began and may by now lie past the last player, so it is
    // limited again before it is used.
    PlayerLeftIndex = std::clamp<int32_t>(PlayerLeftIndex, 0, PlayersInGame() - 1);
    DrawTextCentered(PlayerRecords[PlayerLeftIndex].Name + " disconnected!", static_cast<int16_t>(X),
                     static_cast<int16_t>(Y), PlayerLeftRed(PlayerLeftTimer), 100, 100, 255);
}

} // namespace

std::string PlayerLabel(int32_t Player) {
    if (!PlayerIndexInGame(Player))
        return "";
    const TPlayerRec &p = PlayerRecords[Player];
    return NameTag(p.Name, p.HeroClass);
}

// GatherRows, DrawLines and DrawKillNotice all go by this count; a change here must match the rows
// DrawKillNotice really draws, or lines overlap.
int32_t KillNoticeLines(uint8_t Kind, int8_t Victim, int8_t Killer) {
    const TDeathText *t = DeathText(Kind);
    switch (Kind) {
    case 2:
    case 3:
    case 6:
    case 7:
        return Victim == Killer && t != nullptr && t->Self != nullptr ? 1 : 2;
    case 4:
    case 5:
        return 2;
    default:
        return 1;
    }
}

uint8_t PlayerLeftRed(int32_t Timer) {
    // As the timer counts down, red falls from 247 to 100 and jumps back: 699 gives 100 + 3 * 49 =
    // 247 and 650 gives 100. The second remainder keeps a negative timer within 0 to 49, so the
    // result fits a byte.
    return static_cast<uint8_t>(100 + 3 * (((Timer % 50) + 50) % 50));
}

void AddChatLine(int8_t Phrase, uint8_t KillKind, int8_t Victim, int8_t Killer, const std::string &Text,
                 int8_t Speaker) {
    SetErrSite(81062);
    // The -1 of a typed line or a kill notice becomes 255 here, the value for no phrase.
    const uint8_t phrase = static_cast<uint8_t>(Phrase);
    if (phrase != 255 && PlayerIndexInGame(Speaker)) {
        TPlayerRec &p = PlayerRecords[Speaker];
        // Voice 7 is phrase 3 in variant 1. The handle is kept so that SayChatMessage can tell
        // whether this player is still speaking.
        if (phrase < 20 && p.HeroClass >= 1 && p.HeroClass <= 7)
            p.VoiceHandles[VoiceHandleChat] = PlaySound3D(
                EffectSounds.HeroVoices[p.HeroClass][phrase / 2][phrase % 2], SoundClassInterface, false,
                static_cast<uint32_t>(93 + Random(8)), 100, 15, 300, 0, 0, 0, true, false, 0, 0);
    } else if (!IsLocal(Victim) && PlayerIndexInGame(LocalPlayer1)) {
        // Typed lines and the deaths of others sound at the first local player's own place; a
        // notice whose victim is a local player stays silent.
        const TPlayerRec &p = PlayerRecords[LocalPlayer1];
        PlaySound3D(EffectSounds.Message, SoundClassMapEffect, false, static_cast<uint32_t>(93 + Random(8)),
                    100, 15, 300, static_cast<float>(p.X), static_cast<float>(p.Y), 0, true, false, 0,
                    p.Floor);
    }
    tGameChat_Item line;
    line.Text = Text;
    line.Phrase = phrase;
    line.KillKind = KillKind;
    line.Victim = Victim;
    line.Killer = Killer;
    line.Speaker = Speaker;
    line.Timer = MessageLineSteps;
    // Slots 1 to 3 move down to 0 to 2 and the new line takes the last one, so the table stays in
    // order of age.
    if (MessageLineCount >= MessageLineCapacity) {
        std::move(MessageLines + 1, MessageLines + MessageLineCapacity, MessageLines);
        MessageLines[MessageLineCapacity - 1] = std::move(line);
        MessageLineCount = MessageLineCapacity;
    } else {
        MessageLines[MessageLineCount++] = std::move(line);
    }
    // Counts on when a line is pushed out too, since ChatLinesSince measures what a reader has
    // missed by it.
    ++ChatLinesAdded;
}

void SayChatMessage(int32_t Phrase, const std::string &Text, uint8_t Player, int32_t ExceptClient) {
    SetErrSite(81063);
    int32_t voice = 255;
    if (Phrase >= 0 && Phrase <= 9) {
        // A player whose last phrase still sounds is not heard again. This comes before the
        // variant is flipped, so a refused phrase does not use one up.
        if (Player < PlayerRecordCapacity &&
            IsSoundPlaying(PlayerRecords[Player].VoiceHandles[VoiceHandleChat]))
            return;
        // Phrase 3 with variant 1 gives voice 7; the flip makes the next one voice 6.
        voice = Phrase * 2 + PhraseVariant[Phrase];
        PhraseVariant[Phrase] ^= 1;
    } else if (Phrase >= 0) {
        // A voice already chosen (phrase x 2 + variant).
        voice = Phrase < 20 ? Phrase : 255;
    }
    // Only typed text is tested. A text that is taken here is neither shown nor sent.
    if (Phrase < 0 && CheckSecretChat(Text))
        return;
    const std::string text = voice == 255 ? Text.substr(0, 255) : std::string();
    // There is room for one waiting message: a second one said before the first is sent replaces
    // it.
    if (NetGame && !IsServer) {
        OutgoingChatText = text;
        OutgoingPhrase = static_cast<uint8_t>(voice);
        OutgoingChatPlayer = Player;
        return;
    }
    AddChatLine(static_cast<int8_t>(voice), 255, -1, -1, text, static_cast<int8_t>(Player));
    if (NetGame && IsServer)
        QueueChatMessage(static_cast<uint8_t>(voice), ExceptClient, Player, text);
}

void HandlePhraseKeys() {
    if (ChatInput)
        return;
    for (uint16_t n = 0; n <= 9; ++n) {
        const uint16_t key = static_cast<uint16_t>('0' + n);
        // Only a fresh press counts, so a held key does not repeat. The digits are tried upwards
        // from 0: with 2 and 5 pressed in the same tick, only 2 is said.
        if (!KeyDownTable[key] || KeyPrevDown[key])
            continue;
        const bool second = NetGame && SplitScreen && (ShiftState & 4) && LocalPlayer2 >= 0;
        const int32_t speaker = second ? LocalPlayer2 : LocalPlayer1;
        if (PlayerIndexInGame(speaker))
            SayChatMessage(n, "", static_cast<uint8_t>(speaker), -1);
        return;
    }
}

std::vector<tGameChat_Item> ChatLinesSince(uint64_t &Seen) {
    // Lines age alike, the oldest first out: the newest are the table's last.
    return LinesAppendedSince(Seen, ChatLinesAdded, MessageLines, ChatLinesShown());
}

void ShowPlayerLeft(int16_t Player) {
    SetErrSite(81064);
    if (!NetGame)
        return;
    PlayerLeftTimer = 700;
    // The inner maximum keeps the upper bound from falling below 0 when nobody is in the game.
    PlayerLeftIndex = std::clamp<int32_t>(Player, 0, std::max<int32_t>(PlayersInGame() - 1, 0));
    if (IsServer)
        QueuePlayerLeft(PlayerLeftIndex);
}

// ChatLinesAdded is left alone, so the counts that readers remember stay valid across levels.
void ClearMessageLines() {
    std::fill(std::begin(MessageLines), std::end(MessageLines), tGameChat_Item{});
    MessageLineCount = 0;
    OutgoingChatText.clear();
    OutgoingPhrase = 255;
    PlayerLeftTimer = 0;
    PlayerLeftIndex = 0;
}

// Lines still alive move down over the expired ones in the same pass, which keeps their order.
// Slots past the new count may hold old contents, so readers must go by the count.
void AgeMessageLines() {
    int kept = 0;
    for (int i = 0; i < ChatLinesShown(); ++i) {
        tGameChat_Item &l = MessageLines[i];
        // Subtracted in 32 bits and held at 0: 3 steps left less 5 would otherwise wrap round to
        // 65534.
        l.Timer = static_cast<uint16_t>(std::max<int32_t>(l.Timer - FrameTicks, 0));
        if (l.Timer < 1)
            continue;
        if (kept != i)
            MessageLines[kept] = std::move(l);
        ++kept;
    }
    MessageLineCount = static_cast<uint16_t>(kept);
    if (NetGame)
        PlayerLeftTimer = std::max(PlayerLeftTimer - FrameTicks, 0);
}

void AddKillNotice(uint8_t Kind, int8_t Victim, int8_t Killer) {
    SetErrSite(81065);
    // Must come before the checks, since kind 1 needs no killer and has its own text.
    if (Kind == 0 && Victim == Killer)
        Kind = 1;
    if (Kind >= DeathKindCount || !PlayerIndexInGame(Victim) ||
        (KindNamesKiller(Kind) && !PlayerIndexInGame(Killer)))
        return;
    AddChatLine(-1, Kind, Victim, Killer, "", -1);
    if (NetGame && IsServer)
        QueueKillNotice(Kind, static_cast<uint8_t>(Victim), static_cast<uint8_t>(Killer));
}

void DrawNetPlayerList() {
    DrawLines(400, 530);
    DrawTyping(400, 510);
    DrawPlayerLeft(400, 476);
}

void DrawNetPlayerListSplit(int32_t Player) {
    // The test for LocalPlayer2 >= 0 keeps a Player of -1 from passing for the second half when
    // there is no second player.
    const bool second = Player == LocalPlayer2 && LocalPlayer2 >= 0;
    // The second half lies 384 lower, so its lines begin at 729.
    DrawLines(512, 345 + (second ? 384 : 0));
    // The line being typed and the left-player notice belong to the whole screen and are drawn
    // with the second half only.
    if (!second)
        return;
    DrawTyping(512, 28);
    DrawPlayerLeft(512, 48);
}

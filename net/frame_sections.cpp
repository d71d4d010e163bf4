/*
 * Turns a client's queues, lists and notice slots into the tagged sections of a server frame, and
 * cuts a received frame back into such sections. WriteEventSections runs the small writers one
 * after another on one TMsgWriter; they ask SectionRoom what is left before they write, and many
 * lower a repeat count afterwards, so that one event goes out in several frames. Room shrinks from
 * section to section, so the order of the calls also decides who finds space. ReadFrameSections
 * takes its lengths from FrameSectionShapes, so the bytes written here must agree with that table.
 */
#include "net/frame_sections.h"

#include <algorithm>

#include "core/players.h"
#include "net/connected_clients.h"
#include "net/event_queues.h"
#include "net/frame_layout.h"
#include "world/map_objects.h"

namespace {

// Room left for section bytes once the frame's closing flags are kept free.
size_t SectionRoom(const TMsgWriter &w) {
    // The comparison comes first because the sizes are unsigned: with 2 bytes left, 2 - 3 would
    // wrap round to a huge value instead of giving 0.
    return w.Room() > FrameTrailerRoom ? w.Room() - FrameTrailerRoom : 0;
}

// A counted list from the first PayloadBytes of each stored entry (after Skip leading bytes); as many
// entries as fit the message, at most 254 (the count is one byte).
template <int EntryBytes>
int WriteList(TMsgWriter &w, uint8_t Tag, const uint8_t (*Entries)[EntryBytes], int Count, int Skip,
              int PayloadBytes) {
    if (Count <= 0)
        return 0;
    const size_t room = SectionRoom(w);
    // Two bytes go to the tag and the count, so a section is begun only if one whole entry fits
    // after them. Otherwise nothing is written and the caller gets 0.
    if (room < 2 + static_cast<size_t>(PayloadBytes))
        return 0;
    // With 100 bytes of room and 15-byte entries, (100 - 2) / 15 gives 6 entries, even if 10 are
    // waiting. The returned number tells the caller how many leading entries went out.
    const int n =
        static_cast<int>(std::min<size_t>({static_cast<size_t>(Count), 254, (room - 2) / PayloadBytes}));
    w.U8(Tag);
    w.U8(static_cast<uint8_t>(n));
    for (int i = 0; i < n; ++i)
        w.Bytes(Entries[i] + Skip, static_cast<size_t>(PayloadBytes));
    return n;
}

// A queue's section: the written entries count their repeat byte down.
template <int EntryBytes, int Capacity>
void WriteQueue(TMsgWriter &w, uint8_t Tag, TEventQueue<EntryBytes, Capacity> &q,
                int PayloadBytes = EntryBytes - 1, bool CountDown = true) {
    // The Skip of 1 keeps the repeat byte at the front of a stored entry out of the message.
    const int n = WriteList<EntryBytes>(w, Tag, q.Entries, q.Count, 1, PayloadBytes);
    if (CountDown)
        for (int i = 0; i < n; ++i)
            q.Entries[i][0] = static_cast<uint8_t>(static_cast<int8_t>(q.Entries[i][0]) - 1);
}

template <int EntryBytes> void WriteFrameList(TMsgWriter &w, uint8_t Tag, const TFrameList<EntryBytes> &l) {
    // A frame list has no repeat byte, so nothing is skipped or counted down and the list can be
    // const.
    WriteList<EntryBytes>(w, Tag, l.Entries, l.Count, 0, EntryBytes);
}

// A notice of Bytes bytes while its repeat count lasts; the count goes down when it is written.
template <typename Repeat> bool NoticeDue(TMsgWriter &w, Repeat &RepeatCount, size_t Bytes) {
    // Bytes leaves out the tag, hence the 1 added here. Room is tested before the count goes down,
    // so a notice that does not fit keeps its repeats. The cast makes byte values from 128 up
    // negative, which counts as not due.
    if (static_cast<int8_t>(RepeatCount) < 1 || SectionRoom(w) < 1 + Bytes)
        return false;
    // From here one repeat is used up, so the caller must go on to write the tag and exactly Bytes
    // bytes.
    RepeatCount = static_cast<Repeat>(RepeatCount - 1);
    return true;
}

void WriteSerialNotice(TMsgWriter &w, uint8_t Tag, TNoticeSlot &n) {
    if (!NoticeDue(w, n.Repeat, 1))
        return;
    w.U8(Tag);
    w.U8(n.Serial);
}

void WriteHurt(TMsgWriter &w, uint8_t Tag, uint8_t FatalTag, THurtNotice &n) {
    if (!NoticeDue(w, n.Repeat, 2))
        return;
    // The tag itself tells the two kinds of hit apart, so the payload stays at the 2 bytes asked
    // of NoticeDue, the size the table gives both tags.
    w.U8(n.Kind ? FatalTag : Tag);
    w.U8(n.Serial);
    w.U8(static_cast<uint8_t>(n.Attacker));
}

void WriteInventory(TMsgWriter &w, uint8_t Tag, int16_t &Refresh, int32_t Player) {
    const TPlayerRec *p = Player < PlayerCount ? PlayerRecordAt(Player) : nullptr;
    if (Refresh <= 0 || p == nullptr)
        return;
    // An inventory goes out whole or not at all: if it does not fit, Refresh stays as it was and a
    // later frame can try again. Carrying nothing still writes a section, with a count of 0, so
    // the client can learn that the inventory is empty.
    const int n = ItemsCarried(*p) & 0xFF;
    if (SectionRoom(w) < 2 + static_cast<size_t>(n))
        return;
    --Refresh;
    w.U8(Tag);
    w.U8(static_cast<uint8_t>(n));
    for (int i = 0; i < n; ++i)
        w.U8(static_cast<uint8_t>(p->Inventory[i]));
}

void WriteItemBags(TMsgWriter &w, int8_t &Refresh) {
    const int n = static_cast<int>(std::min<size_t>(ItemBags.size(), 255));
    // Ten bags need 2 + 4 * 10 = 42 bytes. As with the inventory, no partial list is written and
    // Refresh is lowered only when the section goes out.
    if (Refresh <= 0 || SectionRoom(w) < 2 + ItemBagEntryBytes * static_cast<size_t>(n))
        return;
    --Refresh;
    w.U8(TagItemBags);
    w.U8(static_cast<uint8_t>(n));
    for (int i = 0; i < n; ++i) {
        const TItemBag &b = ItemBags[static_cast<size_t>(i)];
        w.U8(static_cast<uint8_t>(b.Floor));
        w.Position(static_cast<int16_t>(b.X), static_cast<int16_t>(b.Y));
    }
}

void WriteChat(TMsgWriter &w, TChatQueue &q) {
    if (q.Count <= 0 || SectionRoom(w) < 2)
        return;
    w.U8(TagChat);
    // The count byte is reserved now and filled after the loop, since the number of lines that fit
    // is known only then. If even the first line is too long, the section stands with a count of
    // 0.
    uint8_t *count = w.Reserve(1);
    int n = 0;
    for (; n < q.Count && n < 254; ++n) {
        TChatQueueEntry &e = q.Entries[n];
        const size_t text = std::min<size_t>(e.Text.size(), 255);
        // A line of 20 characters needs 7 + 20 = 27 bytes. The loop stops at the first line that
        // does not fit instead of trying shorter ones behind it, which keeps the lines in order.
        if (SectionRoom(w) < ChatLineHeadBytes + text)
            break;
        // These 6 bytes and the length byte in front of the text make up the 7 of
        // ChatLineHeadBytes.
        const uint8_t head[6] = {e.Voice, 255, 255, 255, e.Speaker, e.Serial};
        w.Bytes(head, sizeof head);
        w.Text(e.Text);
        --e.Repeat;
    }
    *count = static_cast<uint8_t>(n);
}

void WriteLightning(TMsgWriter &w, tServer_Connection &c) {
    const TPlayerRec *own = c.FirstPlayer < PlayerCount ? PlayerRecordAt(c.FirstPlayer) : nullptr;
    if (own == nullptr || c.LightningQueue.Count <= 0)
        return;
    uint8_t picked[256][5];
    int n = 0;
    for (int16_t i = 0; i < c.LightningQueue.Count; ++i) {
        const uint8_t *e = c.LightningQueue.Entries[i];
        // Byte 1 of an entry is a player index; an index out of range drops the entry. The floor
        // compared is that of the client's first player, even when the client has two.
        const TPlayerRec *p = e[1] < PlayerCount ? PlayerRecordAt(e[1]) : nullptr;
        if (p != nullptr && p->Floor == own->Floor)
            std::copy(e, e + 5, picked[n++]);
    }
    // The picked copies still begin with their repeat byte, so it is skipped here as it is for a
    // queue.
    WriteList<5>(w, TagLightning, picked, n, 1, SectionEntryBytes(TagLightning));
}

void WritePanelFlashes(TMsgWriter &w, const tServer_Connection &c, uint8_t FlagTag, const uint8_t *Flags,
                       uint8_t NoticeTag, TNoticeSlot *Notices) {
    // Without distance culling a flag of 255 becomes a bare tag, such as 47 + 3 = 50 for slot 3 of
    // the first set. With culling, two notice slots go out instead, with a serial and a repeat
    // count.
    if (!c.CullByDistance) {
        for (int s = 0; s < PanelFlashSlots; ++s)
            if (Flags[s] == 255 && SectionRoom(w) >= 1)
                w.U8(static_cast<uint8_t>(FlagTag + s));
        return;
    }
    for (int s = 0; s < 2; ++s)
        WriteSerialNotice(w, static_cast<uint8_t>(NoticeTag + s), Notices[s]);
}

void WritePickupNotices(TMsgWriter &w, uint8_t FirstTag, TPickupNotice *Notices) {
    for (int k = 0; k < PickupNoticeKinds; ++k) {
        TPickupNotice &n = Notices[k];
        // The 4 bytes are 3 of position and the serial. A kind that is not due is passed over
        // without ending the loop, because the kinds have their own tags and repeat counts.
        if (!NoticeDue(w, n.Repeat, 4))
            continue;
        w.U8(static_cast<uint8_t>(FirstTag + k));
        w.Bytes(n.Position, 3);
        w.U8(n.Serial);
    }
}

} // namespace

void WriteEventSections(TMsgWriter &w, tServer_Connection &c) {
    const int32_t second = ClientSecondPlayer(c);
    WriteFrameList(w, TagCorpses, c.CorpseList);
    if (c.CullByDistance && SectionRoom(w) >= 2) {
        // Written even when empty.
        const int n = WriteList<6>(w, TagCulledCorpses, c.CorpseQueue.Entries, c.CorpseQueue.Count, 1,
                                   SectionEntryBytes(TagCulledCorpses));
        // Zero means an empty queue or no room for a single entry. Either way WriteList wrote
        // nothing, so the 2 bytes tested above are still free for the empty section.
        if (n == 0) {
            w.U8(TagCulledCorpses);
            w.U8(0);
        }
        for (int i = 0; i < n; ++i)
            --c.CorpseQueue.Entries[i][0];
    }
    WriteInventory(w, TagInventory1, c.InventoryRefresh1, c.FirstPlayer);
    if (c.TwoPlayers)
        WriteInventory(w, TagInventory2, c.InventoryRefresh2, second);
    WriteQueue(w, TagItems1, c.ItemQueue1);
    WriteQueue(w, TagItems2, c.ItemQueue2);
    WriteQueue(w, TagKeys, c.KeyQueue);
    WriteFrameList(w, TagFootprints, c.FootprintList);
    WriteFrameList(w, TagSplashes, c.SplashList);
    WriteItemBags(w, c.ItemBagsRefresh);
    WriteQueue(w, TagBombs, c.BombQueue);
    WriteQueue(w, TagFireTraps, c.FireTrapQueue);
    WriteQueue(w, TagFireTrapsSprung, c.FireTrapSprungQueue);
    WriteFrameList(w, TagFizzles, c.FizzleList);
    WriteQueue(w, TagBursts, c.BurstQueue);
    WriteQueue(w, TagMagnets, c.MagnetQueue);
    WriteQueue(w, TagTeleports, c.TeleportQueue);
    WriteQueue(w, TagTeleportsGone, c.TeleportGoneQueue);
    WriteQueue(w, TagHeroActions, c.HeroActionQueue);
    WriteQueue(w, TagProjectiles, c.ProjectileQueue);
    WriteLightning(w, c);
    // A culled client gets switch states from a queue, which can repeat them over several frames;
    // the others get the list, which carries no repeat count.
    if (c.CullByDistance)
        WriteQueue(w, TagSwitchStates, c.SwitchQueue);
    else
        WriteFrameList(w, TagSwitchUses, c.SwitchList);
    WriteQueue(w, TagSuckerFlights, c.SuckerFlightQueue);
    WriteQueue(w, TagSuckerShots, c.SuckerShotQueue);
    WriteQueue(w, TagKills, c.KillQueue);
    WriteChat(w, c.ChatQueue);
    WriteFrameList(w, TagPainSounds, c.PainSoundList);
    WriteQueue(w, TagFightSounds, c.FightSoundQueue);
    WriteQueue(w, TagHitSounds, c.HitSoundQueue);
    // The payload is cut to FlightEntryBytes instead of the whole stored entry. The reader's table
    // uses the same constant, so both sides change together.
    WriteQueue(w, TagFlights, c.FlightQueue, FlightEntryBytes);
    WriteQueue(w, TagFlightHits, c.FlightHitQueue);
    WriteFrameList(w, TagBeastSounds, c.BeastSoundList);
    WriteHurt(w, TagHurt1, TagHurtFatal1, c.HurtNotice1);
    WriteHurt(w, TagHurt2, TagHurtFatal2, c.HurtNotice2);
    WriteSerialNotice(w, TagManaFlow1, c.ManaFlowNotice1);
    WriteSerialNotice(w, TagManaTank1, c.ManaTankNotice1);
    WriteSerialNotice(w, TagManaFlow2, c.ManaFlowNotice2);
    WriteSerialNotice(w, TagManaTank2, c.ManaTankNotice2);
    WriteSerialNotice(w, TagMessageSound, c.MessageSoundNotice);
    WritePanelFlashes(w, c, TagPanelFlash1, c.PanelFlashFlags1, TagPanelNotice1, c.PanelFlashNotices1);
    WritePanelFlashes(w, c, TagPanelFlash2, c.PanelFlashFlags2, TagPanelNotice2, c.PanelFlashNotices2);
    WritePickupNotices(w, TagPickupTaken1, c.PickupNotices1);
    WritePickupNotices(w, TagPickupTaken2, c.PickupNotices2);
    WriteQueue(w, TagPickupsSpawned, c.PickupSpawnQueue);
    WriteQueue(w, TagPickupsGone, c.PickupGoneQueue);
    // The player is tested first because NoticeDue uses up a repeat: the other way round, a slot
    // with no player would spend its repeats on nothing.
    if (c.PlayerLeftNotice.Player >= 0 && NoticeDue(w, c.PlayerLeftNotice.Repeat, 2)) {
        w.U8(TagPlayerLeft);
        w.U8(c.PlayerLeftNotice.Serial);
        w.U8(static_cast<uint8_t>(c.PlayerLeftNotice.Player));
    }
}

namespace {

// The bytes of the level-over block after its tag, or 0 when it runs past the end.
size_t LevelOverSize(std::span<const uint8_t> b, int32_t Players) {
    if (b.size() < 3)
        return 0;
    // Bytes 1 and 2 hold the event count, low byte first. Two events and two players give 3 + 16 +
    // 20 = 39, where the winner index lies; with a 5-letter name the block ends at 39 + 1 + 1 + 5
    // + 3 = 49.
    size_t at = 3 + LevelOverEventBytes * static_cast<size_t>(b[1] | (b[2] << 8)) +
                LevelOverPlayerBytes * static_cast<size_t>(std::max(Players, 0));
    if (at + 1 >= b.size()) // the winner index, then the name's length
        return 0;
    at += 1;
    at += 1 + b[at];
    at += 3;
    return at <= b.size() ? at : 0;
}

} // namespace

bool ReadFrameSections(std::span<const uint8_t> Frame, int32_t Players,
                       std::vector<TFrameSection> &Sections) {
    // The sections will hold views into Frame, not copies, so the frame's buffer must outlive them
    // and stay unchanged while they are used.
    Sections.clear();
    if (Frame.empty() || Frame[0] != MsgServerFrame)
        return false;
    size_t at = 1;
    while (at < Frame.size()) {
        const uint8_t tag = Frame[at++];
        const TSectionShape shape = FrameSectionShapes[tag];
        const std::span<const uint8_t> rest = Frame.subspan(at);
        TFrameSection s{tag, 0, {}};
        size_t size = 0;
        switch (shape.Form) {
        case TSectionForm::Unknown:
            Sections.clear();
            return false;
        case TSectionForm::End:
            // This is the one successful way out; bytes after the end tag are not looked at.
            return true;
        case TSectionForm::Flag:
            break;
        case TSectionForm::Fixed:
            size = shape.Size;
            break;
        case TSectionForm::List:
        case TSectionForm::Counted:
        case TSectionForm::Emitters:
            if (rest.empty()) {
                Sections.clear();
                return false;
            }
            s.Count = rest[0];
            // Emitters pack two values to a byte, so 5 of them take (5 + 1) / 2 = 3 bytes, while 5
            // list entries of 4 bytes take 20.
            size = shape.Form == TSectionForm::Emitters ? (s.Count + 1u) / 2
                                                        : static_cast<size_t>(s.Count) * shape.Size;
            if (rest.size() - 1 < size) {
                Sections.clear();
                return false;
            }
            s.Bytes = rest.subspan(1, size);
            at += 1 + size;
            Sections.push_back(s);
            continue;
        case TSectionForm::Chat: {
            if (rest.empty()) {
                Sections.clear();
                return false;
            }
            s.Count = rest[0];
            size_t k = 1;
            for (int i = 0; i < s.Count; ++i) {
                const size_t head = ChatLineHeadBytes;
                // The first test must pass before the second may read the length byte at k + 6,
                // and the || keeps that order. A line with 5 characters moves k on by 12.
                if (rest.size() < k + head || rest.size() < k + head + rest[k + head - 1]) {
                    Sections.clear();
                    return false;
                }
                k += head + rest[k + head - 1];
            }
            // k also covers the count byte, so the section's bytes are k - 1 long while the read
            // position moves by k.
            s.Bytes = rest.subspan(1, k - 1);
            at += k;
            Sections.push_back(s);
            continue;
        }
        case TSectionForm::LevelOver:
            size = LevelOverSize(rest, Players);
            if (size == 0) {
                Sections.clear();
                return false;
            }
            break;
        }
        // Flags, fixed sections and the level-over block meet here. A flag has size 0, so it
        // passes with empty Bytes.
        if (rest.size() < size) {
            Sections.clear();
            return false;
        }
        s.Bytes = rest.subspan(0, size);
        at += size;
        Sections.push_back(s);
    }
    // The bytes ran out before an end tag came, so the sections gathered so far are dropped and
    // the caller gets none of them.
    Sections.clear();
    return false;
}

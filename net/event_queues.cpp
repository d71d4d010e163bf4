/*
 * Packs game events on the hosting computer into small byte entries that wait in each client's
 * record until a server frame carries them. Queues keep an entry for several frames by a repeat
 * count, and most entries also hold a serial shared by the clients, so that a repeat can be told
 * from a new event. Lists live for one frame, and notices are single slots that a newer event
 * overwrites. Within a tick the writers come first, then the frame is built, then
 * ResetNetPlayerFrame clears what was sent, and AgeAllFlightEvents runs last.
 */
#include "net/event_queues.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "core/game_state.h"
#include "core/players.h"
#include "creatures/ai_queries.h"
#include "creatures/beasts.h"
#include "data/map_data.h"
#include "net/connected_clients.h"
#include "net/packed_position.h"
#include "world/flying_objects.h"
#include "world/map_objects.h"
#include "world/play_object_types.h"

// Shared by the whole program, not held per client: an event takes one number, whichever clients
// it goes to.
uint8_t EventSerials[EventSerialKinds] = {};

namespace {

bool Hosting() {
    return NetGame && IsServer;
}

// Counts first and returns the new value, so from 0 the first event gets 1. The byte wraps from
// 255 to 0, so a newer event can carry a smaller serial than an older one: compare serials for
// difference, not for order.
uint8_t NextSerial(TEventSerialKind Kind) {
    return ++EventSerials[Kind];
}

// Calls f for every connected client.
template <typename F> void ForClients(F f) {
    // Records in use may include disconnected ones, which are skipped here. A return inside f ends
    // the work for that client only; the loop goes on to the next.
    for (int i = 0; i < ClientRecordsInUse(); ++i)
        if (NetClients[i].Connected)
            f(NetClients[i]);
}

// Low byte first whatever the machine's own order: 0x1234 becomes 0x34, 0x12.
void Put16(uint8_t *p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// Clamps before narrowing, so a far coordinate sticks at the edge instead of wrapping: 40000
// becomes 32767, where a bare cast would give -25536. The entry layouts below set aside three
// bytes for the packed result.
void PutPosition(uint8_t *p, int32_t X, int32_t Y) {
    PackPosition(static_cast<int16_t>(std::clamp(X, -32768, 32767)),
                 static_cast<int16_t>(std::clamp(Y, -32768, 32767)), p);
}

// The event at (X, Y) on Floor shows for the client: always for a local-network client, for a culling
// one when it lies within Margin of the view of one of its players.
bool Near(const tServer_Connection &c, int32_t Floor, int32_t X, int32_t Y, int32_t Margin) {
    return !c.CullByDistance || HitsPlayerBoxes(c.FirstPlayer, ClientSecondPlayer(c), Floor, X, Y, 0, Margin);
}

// The client's own player slot (1 first, 2 second) of Player; 0 when neither.
int OwnSlot(const tServer_Connection &c, int32_t Player) {
    if (Player == c.FirstPlayer)
        return 1;
    // The test for Player >= 0 keeps -1 from matching the -1 that ClientSecondPlayer returns for a
    // client without a second player.
    return Player >= 0 && Player == ClientSecondPlayer(c) ? 2 : 0;
}

// Fills a notice of the client that owns Player; Fill gets the client and the slot (1 or 2).
template <typename F> void ForOwner(int32_t Player, F Fill) {
    // Does nothing when no connected client owns the player. Callers draw their serial inside
    // Fill, so an event without a receiver does not use up a number.
    const int16_t i = FindClientOfPlayer(static_cast<int16_t>(Player));
    if (i < 0 || !NetClients[i].Connected)
        return;
    Fill(NetClients[i], OwnSlot(NetClients[i], Player));
}

// A client hears its own players without a distance test; others must be in hearing range of its
// view.
bool Hears(const tServer_Connection &c, int32_t Player) {
    return OwnSlot(c, Player) != 0 || IsPlayerInHearing(c.FirstPlayer, ClientSecondPlayer(c), Player);
}

// Kind (0 to 4) picks the notice and is also added to the first serial kind of the slot, so each
// boost counts separately for each of the two players. The enum leaves five values per player for
// this; a sixth kind would run into the next group. A second pickup of the same kind replaces the
// notice, even if the first still had repeats to go.
void PickupTaken(int32_t Player, int Kind, int32_t X, int32_t Y) {
    if (!Hosting())
        return;
    ForOwner(Player, [&](tServer_Connection &c, int slot) {
        TPickupNotice &n = slot == 2 ? c.PickupNotices2[Kind] : c.PickupNotices1[Kind];
        n.Serial = NextSerial(
            static_cast<TEventSerialKind>((slot == 2 ? SerialPickupTaken2 : SerialPickupTaken1) + Kind));
        n.Repeat = static_cast<int8_t>(c.RepeatCount);
        PutPosition(n.Position, X, Y);
    });
}

// Common writer for five-byte entries: one packed byte, the position and the serial. Queue is a
// pointer to member, so one body serves several queues.
template <typename Q>
void AppendFloorEvent(Q TClientEventQueues::*Queue, TEventSerialKind Kind, uint8_t First, int32_t X,
                      int32_t Y) {
    // Drawn once before the loop so that all clients get the same number. It advances even if a
    // client's queue is full and Append returns null, which drops the event for that client alone.
    const uint8_t serial = NextSerial(Kind);
    ForClients([&](tServer_Connection &c) {
        if (uint8_t *e = (c.*Queue).Append(c.RepeatCount)) {
            e[0] = First;
            PutPosition(e + 1, X, Y);
            e[4] = serial;
        }
    });
}

} // namespace

// A stored second player counts only in two-player mode and when it is a valid index from 0 to
// PlayerCount - 1, so callers may index with a result that is not negative.
int32_t ClientSecondPlayer(const tServer_Connection &c) {
    return c.TwoPlayers && c.SecondPlayer >= 0 && c.SecondPlayer < PlayerCount ? c.SecondPlayer : -1;
}

// Looks at records in use whether or not they are connected; the writers in this code test
// Connected themselves. The Player >= 0 guard stops -1 from matching clients that merely lack a
// second player.
int16_t FindClientOfPlayer(int16_t Player) {
    for (int i = 0; i < ClientRecordsInUse(); ++i)
        if (NetClients[i].FirstPlayer == Player ||
            (Player >= 0 && ClientSecondPlayer(NetClients[i]) == Player))
            return static_cast<int16_t>(i);
    return -1;
}

bool HasPendingLightning(int32_t Player) {
    for (int i = 0; i < ClientRecordsInUse(); ++i) {
        const auto &q = NetClients[i].LightningQueue;
        // Byte 0 of a stored entry is its repeat count, so the player that QueueHeroType2Attack
        // writes first is found at byte 1.
        for (int16_t k = 0; k < q.Count; ++k)
            if (q.Entries[k][1] == Player)
                return true;
    }
    return false;
}

// Must run after the client's frame is built: run earlier, it would throw away flags and lists
// that were never sent. Queue entries with repeats left survive it for the next frame.
void ResetNetPlayerFrame(tServer_Connection &c) {
    std::fill(std::begin(c.PanelFlashFlags1), std::end(c.PanelFlashFlags1), 0);
    std::fill(std::begin(c.PanelFlashFlags2), std::end(c.PanelFlashFlags2), 0);
    // Lists carry no repeat count. Setting Count to 0 is enough, since the next Append starts
    // again at the front.
    c.CorpseList.Count = 0;
    c.FizzleList.Count = 0;
    c.SwitchList.Count = 0;
    c.PainSoundList.Count = 0;
    c.BeastSoundList.Count = 0;
    c.FootprintList.Count = 0;
    c.SplashList.Count = 0;
    // Lifts a refresh counter that has dropped below 0 back to 0 and leaves a positive one alone,
    // so refreshes still owed go on.
    c.InventoryRefresh1 = std::max<int16_t>(c.InventoryRefresh1, 0);
    c.InventoryRefresh2 = std::max<int16_t>(c.InventoryRefresh2, 0);
    c.ItemBagsRefresh = std::max<int8_t>(c.ItemBagsRefresh, 0);
    c.ItemQueue1.RemoveSpent();
    c.ItemQueue2.RemoveSpent();
    c.KeyQueue.RemoveSpent();
    c.CorpseQueue.RemoveSpent();
    c.BombQueue.RemoveSpent();
    c.FireTrapQueue.RemoveSpent();
    c.FireTrapSprungQueue.RemoveSpent();
    c.BurstQueue.RemoveSpent();
    c.MagnetQueue.RemoveSpent();
    c.TeleportQueue.RemoveSpent();
    c.TeleportGoneQueue.RemoveSpent();
    c.HeroActionQueue.RemoveSpent();
    c.ProjectileQueue.RemoveSpent();
    c.LightningQueue.RemoveSpent();
    c.SwitchQueue.RemoveSpent();
    c.SuckerFlightQueue.RemoveSpent();
    c.SuckerShotQueue.RemoveSpent();
    c.KillQueue.RemoveSpent();
    c.FightSoundQueue.RemoveSpent();
    c.HitSoundQueue.RemoveSpent();
    c.FlightQueue.RemoveSpent();
    c.FlightHitQueue.RemoveSpent();
    c.PickupSpawnQueue.RemoveSpent();
    c.PickupGoneQueue.RemoveSpent();
    // Closes the gaps in the chat queue while keeping the order. With repeats 0, 2, 1, entry 1
    // moves to place 0, entry 2 to place 1, and Count becomes 2. Entries hold a std::string, so
    // they are moved as objects and not copied as bytes.
    int16_t kept = 0;
    for (int16_t i = 0; i < c.ChatQueue.Count; ++i)
        if (c.ChatQueue.Entries[i].Repeat >= 1) {
            // Moving a string onto itself may leave its text unspecified, so an entry already in
            // place is not touched.
            if (kept != i)
                c.ChatQueue.Entries[kept] = std::move(c.ChatQueue.Entries[i]);
            ++kept;
        }
    c.ChatQueue.Count = kept;
}

// In a stored entry byte 3 is the number of steps flown and byte 4 tells whether this pass has
// seen the entry before. The first call only sets the mark, and later calls add FrameTicks. With
// FrameTicks at 2, an entry queued with 2 steps reads 2 after the first call, 4 after the second
// and 6 after the third. Each call ages the entry, so call it once a tick.
void AgeFlightEvents(tServer_Connection &c) {
    for (int16_t i = 0; i < c.FlightQueue.Count; ++i) {
        uint8_t *e = c.FlightQueue.Entries[i];
        if (e[4])
            e[3] = static_cast<uint8_t>(e[3] + FrameTicks);
        else
            e[4] = 1;
    }
}

void AgeAllFlightEvents() {
    ForClients([](tServer_Connection &c) { AgeFlightEvents(c); });
}

// Sets the counter to the full repeat count instead of adding to it, so several changes in one
// tick cost no extra sends. No contents are stored here, only the request.
void QueueInventoryRefresh(int32_t Player) {
    if (!Hosting())
        return;
    ForOwner(Player, [](tServer_Connection &c, int slot) {
        (slot == 2 ? c.InventoryRefresh2 : c.InventoryRefresh1) = c.RepeatCount;
    });
}

void QueueItemChange(int32_t Player, int32_t Slot, int32_t Item, uint8_t Leaving, int32_t X, int32_t Y) {
    const TPlayerRec *p = GamePlayerAt(Player);
    if (!Hosting() || p == nullptr)
        return;
    const int16_t i = FindClientOfPlayer(static_cast<int16_t>(Player));
    if (i < 0 || !NetClients[i].Connected)
        return;
    tServer_Connection &c = NetClients[i];
    // The queue is chosen by the player's CreateFlagB, not by OwnSlot. A client without a second
    // player always uses the first queue.
    const bool second = ClientSecondPlayer(c) >= 0 && p->CreateFlagB == 0;
    auto &queue = second ? c.ItemQueue2 : c.ItemQueue1;
    const uint8_t serial = NextSerial(second ? SerialItem2 : SerialItem1);
    if (uint8_t *e = queue.Append(c.RepeatCount)) {
        // After the position comes one byte with Item in the high four bits, three bits of slot
        // and the leaving bit. Item 3 leaving slot 10 gives 48 + 2 * 2 + 1 = 53. Four bits hold
        // items 0 to 15.
        PutPosition(e, X, Y);
        // Slots from 8 up do not fit three bits: they travel as their low three bits.
        e[3] = static_cast<uint8_t>(Item * 16 + (Slot & 7) * 2 + (Leaving ? 1 : 0));
        e[4] = serial;
    }
}

void QueueKeyUsed(int32_t Item) {
    if (!Hosting())
        return;
    // The entry is the item number alone, without a serial, and it stays queued for twice the
    // usual repeats.
    ForClients([&](tServer_Connection &c) {
        if (uint8_t *e = c.KeyQueue.Append(static_cast<uint8_t>(2 * c.RepeatCount)))
            e[0] = static_cast<uint8_t>(Item);
    });
}

void QueueFootprint(int16_t Floor, int16_t X, int16_t Y, uint8_t Side, uint16_t Player, uint8_t AngleByte,
                    uint8_t StrengthByte, uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t Alpha) {
    const TPlayerRec *p = GamePlayerAt(Player);
    if (!Hosting() || p == nullptr)
        return;
    // Only an Orc The Sleuth sees the footprints of the other heroes.
    const bool sleuthOnly = p->HeroClass < 6;
    // Prints of classes 6 and up go to every connected client. For classes below 6 the client
    // needs a player of class 7.
    ForClients([&](tServer_Connection &c) {
        if (sleuthOnly) {
            // Takes the second player if there is one, otherwise the first again, so together with
            // the next lookup either player of the client can qualify.
            const TPlayerRec *own =
                GamePlayerAt(ClientSecondPlayer(c) >= 0 ? ClientSecondPlayer(c) : c.FirstPlayer);
            const TPlayerRec *first = GamePlayerAt(c.FirstPlayer);
            const bool sleuth =
                (first != nullptr && first->HeroClass == 7) || (own != nullptr && own->HeroClass == 7);
            if (!sleuth)
                return;
        }
        if (uint8_t *e = c.FootprintList.Append()) {
            e[0] = static_cast<uint8_t>(Floor);
            PutPosition(e + 1, X, Y);
            e[4] = Red;
            e[5] = Green;
            e[6] = Blue;
            e[7] = Alpha;
            e[8] = StrengthByte;
            e[9] = AngleByte;
            // The player sits in the high four bits and the side in bit 0: player 3 with side 1
            // gives 49.
            e[10] = static_cast<uint8_t>(((Player & 15) << 4) | (Side & 1));
        }
    });
}

void QueueWaterSplash(int16_t X, int16_t Y, uint8_t AreaIndex) {
    if (!Hosting())
        return;
    // Goes to all connected clients without a distance test, but for one frame only: the list has
    // neither repeats nor serial.
    ForClients([&](tServer_Connection &c) {
        if (uint8_t *e = c.SplashList.Append()) {
            e[0] = AreaIndex;
            PutPosition(e + 1, X, Y);
        }
    });
}

void QueueItemBagsRefresh() {
    if (!Hosting())
        return;
    ForClients([](tServer_Connection &c) { c.ItemBagsRefresh = static_cast<int8_t>(c.RepeatCount); });
}

void QueueBomb(int16_t Floor, int16_t X, int16_t Y) {
    if (!Hosting())
        return;
    // Drawn before the distance test, so a client that is too far away simply sees a gap in the
    // numbers.
    const uint8_t serial = NextSerial(SerialBomb);
    ForClients([&](tServer_Connection &c) {
        // Testing Full first saves the view test and ensures that the Append below has room, which
        // is why its result is used unchecked.
        if (c.BombQueue.Full() || !Near(c, Floor, X, Y, 200))
            return;
        uint8_t *e = c.BombQueue.Append(c.RepeatCount);
        e[0] = static_cast<uint8_t>(Floor);
        PutPosition(e + 1, X, Y);
        e[4] = serial;
    });
}

// Floor takes the high four bits and the owner the low four: floor 2 with owner 5 gives 37. An
// owner of -1 is masked to 15.
void QueueFireTrap(int16_t Floor, int16_t X, int16_t Y, int16_t Owner) {
    if (Hosting())
        AppendFloorEvent(&TClientEventQueues::FireTrapQueue, SerialFireTrap,
                         static_cast<uint8_t>(Floor * 16 + (Owner & 15)), X, Y);
}

void QueueFireTrapSprung(int16_t Floor, int16_t X, int16_t Y, int16_t Owner) {
    if (Hosting())
        AppendFloorEvent(&TClientEventQueues::FireTrapSprungQueue, SerialFireTrapSprung,
                         static_cast<uint8_t>(Floor * 16 + (Owner & 15)), X, Y);
}

// The owner has only three bits here because the lowest one tells the two ends apart: floor 1,
// owner 3, entrance gives 16 + 6 + 1 = 23.
void QueueTeleport(int16_t Floor, int16_t X, int16_t Y, int16_t Owner, uint8_t Second) {
    if (Hosting())
        AppendFloorEvent(&TClientEventQueues::TeleportQueue, SerialTeleport,
                         static_cast<uint8_t>(Floor * 16 + (Owner & 7) * 2 + (Second ? 1 : 0)), X, Y);
}

// Here the kind has the high bits and the floor the low ones: kind 2 on floor 1 gives 33.
// QueuePickupRemoved packs the byte the same way.
void QueuePickupSpawned(int32_t Kind, int32_t X, int32_t Y, int32_t Floor) {
    if (Hosting())
        AppendFloorEvent(&TClientEventQueues::PickupSpawnQueue, SerialPickupSpawn,
                         static_cast<uint8_t>(Kind * 16 + (Floor & 15)), X, Y);
}

void QueuePickupRemoved(int32_t Kind, int32_t X, int32_t Y, int32_t Floor) {
    if (Hosting())
        AppendFloorEvent(&TClientEventQueues::PickupGoneQueue, SerialPickupGone,
                         static_cast<uint8_t>(Kind * 16 + (Floor & 15)), X, Y);
}

void QueueWaterFizzle(int16_t Floor, int16_t X, int16_t Y) {
    if (!Hosting())
        return;
    ForClients([&](tServer_Connection &c) {
        // With margin 0 a culling client gets the event only if the point lies within the view
        // itself.
        if (!Near(c, Floor, X, Y, 0))
            return;
        if (uint8_t *e = c.FizzleList.Append()) {
            e[0] = static_cast<uint8_t>(Floor);
            PutPosition(e + 1, X, Y);
        }
    });
}

void QueueParticleBurst(const TParticleBurst &Burst) {
    if (!Hosting())
        return;
    const uint8_t serial = NextSerial(SerialBurst);
    ForClients([&](tServer_Connection &c) {
        if (uint8_t *e = c.BurstQueue.Append(c.RepeatCount)) {
            e[0] = static_cast<uint8_t>(Burst.Floor * 16 + (Burst.Owner & 15));
            PutPosition(e + 1, Burst.X, Burst.Y);
            e[4] = static_cast<uint8_t>(Burst.Direction);
            e[5] = serial;
        }
    });
}

// Reads the magnet's record at once, so on removal it must be called while Index still names that
// magnet. An index outside the list is ignored.
void QueueMagnet(int16_t Index, uint8_t Action) {
    if (!Hosting() || Index < 0 || static_cast<size_t>(Index) >= Magnets.size())
        return;
    const TMagnet &m = Magnets[static_cast<size_t>(Index)];
    uint8_t entry[7];
    entry[0] = static_cast<uint8_t>(m.Floor * 16 + (m.Owner & 15));
    PutPosition(entry + 1, m.X, m.Y);
    // The radius travels as one byte, so anything above 255 is sent as 255.
    entry[4] = static_cast<uint8_t>(std::clamp(static_cast<int32_t>(m.Radius), 0, 255));
    entry[5] = Action;
    // Growth sends the counter as it stands and does not advance it; laying and removing each take
    // a new number.
    entry[6] = Action == 1 ? EventSerials[SerialMagnet] : NextSerial(SerialMagnet);
    ForClients([&](tServer_Connection &c) {
        // A growth step is queued for a single send, while laying and removing get the client's
        // full repeats.
        const uint8_t repeat = Action == 1 ? 1 : c.RepeatCount;
        auto &q = c.MagnetQueue;
        // Growth and removal overwrite a waiting entry of the same magnet, so a string of growth
        // steps does not fill the queue. The match is on the first four bytes, that is floor,
        // owner and position; the + 1 steps over the stored repeat count. The search runs from the
        // newest entry back. Laying skips it and always appends.
        if (Action != 0)
            for (int16_t i = q.Count - 1; i >= 0; --i)
                if (std::equal(entry, entry + 4, q.Entries[i] + 1)) {
                    q.Entries[i][0] = repeat;
                    std::copy(entry, entry + 7, q.Entries[i] + 1);
                    return;
                }
        // Reached when a magnet is laid or when nothing matched.
        if (uint8_t *e = q.Append(repeat))
            std::copy(entry, entry + 7, e);
    });
}

void QueueTeleportRemoved(int16_t Index) {
    if (!Hosting() || Index < 0 || static_cast<size_t>(Index) >= Teleports.size())
        return;
    const TTeleport &t = Teleports[static_cast<size_t>(Index)];
    const uint8_t serial = NextSerial(SerialTeleportGone);
    ForClients([&](tServer_Connection &c) {
        if (uint8_t *e = c.TeleportGoneQueue.Append(c.RepeatCount)) {
            // Both ends travel in one entry, so one event removes the pair. The entrance floor is
            // in the high four bits: entrance on 2 and exit on 1 gives 33.
            e[0] = static_cast<uint8_t>(t.EntranceFloor * 16 + (t.ExitFloor & 15));
            PutPosition(e + 1, t.EntranceX, t.EntranceY);
            PutPosition(e + 4, t.ExitX, t.ExitY);
            e[7] = static_cast<uint8_t>(t.Owner);
            e[8] = serial;
        }
    });
}

void QueueHeroSpecial(int32_t Player, int32_t Action) {
    const TPlayerRec *p = GamePlayerAt(Player);
    if (!Hosting() || p == nullptr)
        return;
    const uint8_t serial = NextSerial(SerialHeroAction);
    ForClients([&](tServer_Connection &c) {
        // Frame, floor and position are taken now, so repeats show the hero where the action began
        // even if it has moved since. Player 3 with action 2 gives a first byte of 50.
        if (uint8_t *e = c.HeroActionQueue.Append(c.RepeatCount)) {
            e[0] = static_cast<uint8_t>(Player * 16 + (Action & 15));
            Put16(e + 1, static_cast<uint16_t>(p->AnimFrame));
            e[3] = p->Floor;
            PutPosition(e + 4, p->X, p->Y);
            e[7] = serial;
        }
    });
}

void QueueProjectile(int32_t Floor, int32_t X, int32_t Y, int32_t TargetX, int32_t TargetY) {
    if (!Hosting())
        return;
    const uint8_t serial = NextSerial(SerialProjectile);
    ForClients([&](tServer_Connection &c) {
        // The margin of 600 is measured from the launch point; the target plays no part in the
        // choice.
        if (c.ProjectileQueue.Full() || !Near(c, Floor, X, Y, 600))
            return;
        uint8_t *e = c.ProjectileQueue.Append(c.RepeatCount);
        e[0] = static_cast<uint8_t>(Floor);
        PutPosition(e + 1, X, Y);
        PutPosition(e + 4, TargetX, TargetY);
        e[7] = serial;
    });
}

void QueueHeroType2Attack(int32_t Player, int32_t Direction) {
    const TPlayerRec *p = GamePlayerAt(Player);
    if (!Hosting() || p == nullptr)
        return;
    const uint8_t serial = NextSerial(SerialLightning);
    // The angle is scaled so that a full turn of 360 becomes 250 and fits a byte. The fraction is
    // cut off: 90 degrees gives 62.5 and is sent as 62.
    uint8_t entry[4] = {static_cast<uint8_t>(Player), static_cast<uint8_t>(Direction),
                        static_cast<uint8_t>(static_cast<int32_t>(p->FacingAngle * 250 / 360)), serial};
    ForClients([&](tServer_Connection &c) {
        auto &q = c.LightningQueue;
        // Holds at most one attack per player for each client: a new one overwrites the waiting
        // entry, with a new serial and the repeats started afresh. HasPendingLightning relies on
        // the same player byte.
        for (int16_t i = 0; i < q.Count; ++i)
            if (q.Entries[i][1] == entry[0]) {
                q.Entries[i][0] = c.RepeatCount;
                std::copy(entry, entry + 4, q.Entries[i] + 1);
                return;
            }
        if (uint8_t *e = q.Append(c.RepeatCount))
            std::copy(entry, entry + 4, e);
    });
}

void QueueSwitchUse(uint16_t Switch, int32_t UseTime) {
    if (!Hosting() || Switch >= SwitchCount || Switch >= SwitchCapacity)
        return;
    // Read before the switch changes, so the state sent below is the opposite of this one: a
    // stored 0 goes out as 1. Calling this after the change would send the old state.
    const uint8_t state = Switches[Switch].State;
    const uint8_t serial = NextSerial(SerialSwitch);
    ForClients([&](tServer_Connection &c) {
        // Culling clients get a repeated entry with a serial. The others get a one-frame list
        // entry that carries the use time instead.
        if (c.CullByDistance) {
            if (uint8_t *e = c.SwitchQueue.Append(c.RepeatCount)) {
                e[0] = static_cast<uint8_t>(Switch * 2 + (state == 0 ? 1 : 0));
                e[1] = serial;
            }
        } else if (uint8_t *e = c.SwitchList.Append()) {
            e[0] = static_cast<uint8_t>(Switch);
            e[1] = static_cast<uint8_t>(state ^ 1);
            PackInt24(UseTime, e + 2);
        }
    });
}

namespace {
// Writes the eleven bytes common to both sucker events; with the repeat count in front that makes
// the 12 of the queue type.
void QueueSuckerEvent(TEventQueue<12> TClientEventQueues::*Queue, TEventSerialKind Kind,
                      const TManaSuckerFlight &f) {
    if (!Hosting())
        return;
    const uint8_t serial = NextSerial(Kind);
    ForClients([&](tServer_Connection &c) {
        if (uint8_t *e = (c.*Queue).Append(c.RepeatCount)) {
            PutPosition(e, f.StartX, f.StartY);
            PutPosition(e + 3, f.ContainerX, f.ContainerY);
            Put16(e + 6, static_cast<uint16_t>(f.AnimFrame));
            // Owner is in the high four bits and floor in the low four, the reverse of the fire
            // trap byte: owner 2 on floor 1 gives 33.
            e[8] = static_cast<uint8_t>(f.Owner * 16 + (f.Floor & 15));
            e[9] = static_cast<uint8_t>(f.Container);
            e[10] = serial;
        }
    });
}
} // namespace

void QueueManaSuckerFlight(const TManaSuckerFlight &Flight) {
    QueueSuckerEvent(&TClientEventQueues::SuckerFlightQueue, SerialSuckerFlight, Flight);
}

void QueueManaSuckerShot(const TManaSuckerFlight &Shot) {
    QueueSuckerEvent(&TClientEventQueues::SuckerShotQueue, SerialSuckerShot, Shot);
}

void QueueKillNotice(uint8_t Kind, uint8_t Victim, uint8_t Killer) {
    if (!Hosting())
        return;
    const uint8_t serial = NextSerial(SerialKill);
    // Sent without a distance test, so kills out of view are also reported.
    ForClients([&](tServer_Connection &c) {
        if (uint8_t *e = c.KillQueue.Append(c.RepeatCount)) {
            e[0] = Kind;
            e[1] = Victim;
            e[2] = Killer;
            e[3] = serial;
        }
    });
}

void QueueChatMessage(uint8_t Voice, int32_t SpeakerClient, uint8_t Speaker, const std::string &Text) {
    if (!Hosting())
        return;
    const uint8_t serial = NextSerial(SerialChat);
    // Loops by hand because the index is needed to leave out the speaker's client. A SpeakerClient
    // of -1 equals no index, so then nobody is left out.
    for (int i = 0; i < ClientRecordsInUse(); ++i) {
        tServer_Connection &c = NetClients[i];
        // A client whose chat queue is full misses the new line; the lines already waiting are
        // kept.
        if (!c.Connected || i == SpeakerClient || c.ChatQueue.Count >= TChatQueue::Limit)
            continue;
        TChatQueueEntry &e = c.ChatQueue.Entries[c.ChatQueue.Count++];
        e.Repeat = static_cast<int8_t>(c.RepeatCount);
        e.Voice = Voice;
        e.Speaker = Speaker;
        e.Serial = serial;
        // Cuts the text to 255 bytes, the largest length one byte can express. Shorter or empty
        // text is copied whole.
        e.Text = Text.substr(0, 255);
    }
}

void QueueHeroPainSound(int16_t Player) {
    if (!Hosting())
        return;
    ForClients([&](tServer_Connection &c) {
        // Unlike the fight and hit sounds, a pain cry goes into a one-frame list, so it has no
        // serial and is not repeated.
        if (!Hears(c, Player))
            return;
        if (uint8_t *e = c.PainSoundList.Append())
            e[0] = static_cast<uint8_t>(Player);
    });
}

void QueueHeroFightSound(int16_t Player) {
    if (!Hosting())
        return;
    const uint8_t serial = NextSerial(SerialFightSound);
    ForClients([&](tServer_Connection &c) {
        // The room check comes before the hearing test and lets Append be used without a null
        // check.
        if (c.FightSoundQueue.Full() || !Hears(c, Player))
            return;
        uint8_t *e = c.FightSoundQueue.Append(c.RepeatCount);
        e[0] = static_cast<uint8_t>(Player);
        e[1] = serial;
    });
}

void QueueHeroHitSound(int16_t Player, int16_t Attacker) {
    // The attacker must exist because its class is part of the entry; without one, no sound is
    // queued. Hearing is judged by the player that was hit.
    const TPlayerRec *a = GamePlayerAt(Attacker);
    if (!Hosting() || a == nullptr)
        return;
    const int32_t Variant = a->HeroClass;
    const uint8_t serial = NextSerial(SerialHitSound);
    ForClients([&](tServer_Connection &c) {
        if (c.HitSoundQueue.Full() || !Hears(c, Player))
            return;
        uint8_t *e = c.HitSoundQueue.Append(c.RepeatCount);
        // Player 1 hit by an attacker of class 7 gives 16 + 7 = 23.
        e[0] = static_cast<uint8_t>(Player * 16 + (Variant & 15));
        e[1] = serial;
    });
}

void QueueFlyingObject(const TFlyingObject *Object) {
    if (!Hosting() || Object == nullptr)
        return;
    ForClients([&](tServer_Connection &c) {
        if (uint8_t *e = c.FlightQueue.Append(c.RepeatCount)) {
            // The serial belongs to the object, not to EventSerials, so QueueFlyingObjectHit can
            // name the same object later.
            e[0] = static_cast<uint8_t>(Object->Serial);
            // Flying objects fly over every floor: the floor byte names the launcher instead.
            e[1] = static_cast<uint8_t>(Object->Emitter);
            // The starting age is one tick's worth of steps. The byte after it is the mark that
            // AgeFlightEvents sets; it must start at 0, or the first ageing pass would already add
            // steps.
            e[2] = static_cast<uint8_t>(FrameTicks);
            e[3] = 0;
        }
    });
}

void QueueFlyingObjectHit(uint8_t Serial, int16_t X, int16_t Y) {
    if (!Hosting())
        return;
    ForClients([&](tServer_Connection &c) {
        if (uint8_t *e = c.FlightHitQueue.Append(c.RepeatCount)) {
            // The one-byte serial is widened to two bytes, the high one being 0. The position
            // follows as two full 16-bit values, not in the packed form.
            Put16(e, Serial);
            Put16(e + 2, static_cast<uint16_t>(X));
            Put16(e + 4, static_cast<uint16_t>(Y));
        }
    });
}

void QueueBeastSound(int32_t Floor, int32_t X, int32_t Y, int32_t Sound) {
    if (!Hosting())
        return;
    ForClients([&](tServer_Connection &c) {
        const TPlayerRec *p = GamePlayerAt(c.FirstPlayer);
        // Measures the straight-line distance from the client's first player only, and the floor
        // must match. At exactly 300 units the sound is still sent. The test applies to all
        // clients, culling or not.
        if (p == nullptr || p->Floor != Floor || std::hypot(double(p->X - X), double(p->Y - Y)) > 300)
            return;
        if (uint8_t *e = c.BeastSoundList.Append()) {
            PutPosition(e, X, Y);
            e[3] = static_cast<uint8_t>(Sound);
        }
    });
}

void QueuePlayerHurt(int32_t Victim, int32_t Attacker, uint8_t Kind) {
    if (!Hosting())
        return;
    // One notice per player: a newer hurt replaces an older one, and its new serial marks it as a
    // separate event. The signed byte lets an attacker of -1 through unchanged.
    ForOwner(Victim, [&](tServer_Connection &c, int slot) {
        THurtNotice &n = slot == 2 ? c.HurtNotice2 : c.HurtNotice1;
        n.Serial = NextSerial(slot == 2 ? SerialHurt2 : SerialHurt1);
        n.Attacker = static_cast<int8_t>(Attacker);
        n.Kind = Kind;
        n.Repeat = c.RepeatCount;
    });
}

namespace {
// Shared by the notices that carry nothing but a serial and a repeat count. The caller passes a
// pair of fields and a pair of serial kinds, and the owner's slot picks one of each.
void FillNotice(int32_t Player, TNoticeSlot TClientEventQueues::*First,
                TNoticeSlot TClientEventQueues::*Second, TEventSerialKind FirstKind,
                TEventSerialKind SecondKind) {
    if (!Hosting())
        return;
    ForOwner(Player, [&](tServer_Connection &c, int slot) {
        TNoticeSlot &n = slot == 2 ? c.*Second : c.*First;
        n.Serial = NextSerial(slot == 2 ? SecondKind : FirstKind);
        n.Repeat = c.RepeatCount;
    });
}
} // namespace

void QueueManaFlow(int32_t Player) {
    FillNotice(Player, &TClientEventQueues::ManaFlowNotice1, &TClientEventQueues::ManaFlowNotice2,
               SerialManaFlow1, SerialManaFlow2);
}

void QueueManaTanking(int32_t Player) {
    FillNotice(Player, &TClientEventQueues::ManaTankNotice1, &TClientEventQueues::ManaTankNotice2,
               SerialManaTank1, SerialManaTank2);
}

void QueueMessageSound(int16_t Player) {
    if (!Hosting())
        return;
    // The serial is drawn after the slot test, so a cue for a second player changes nothing.
    ForOwner(Player, [&](tServer_Connection &c, int slot) {
        if (slot != 1)
            return;
        c.MessageSoundNotice.Serial = NextSerial(SerialMessageSound);
        c.MessageSoundNotice.Repeat = c.RepeatCount;
    });
}

void QueuePanelFlash(int32_t Player, int32_t Slot) {
    if (!Hosting())
        return;
    // Keeps the index inside the flag arrays: a slot below 0 flashes the first, one past the end
    // the last.
    Slot = std::clamp(Slot, 0, PanelFlashSlots - 1);
    ForOwner(Player, [&](tServer_Connection &c, int slot) {
        // Other clients get a flag that ResetNetPlayerFrame clears after one frame. Culling
        // clients get a repeated notice, and only for slots 0 and 1.
        if (!c.CullByDistance) {
            (slot == 2 ? c.PanelFlashFlags2 : c.PanelFlashFlags1)[Slot] = 255;
            return;
        }
        if (Slot > 1)
            return;
        TNoticeSlot &n = (slot == 2 ? c.PanelFlashNotices2 : c.PanelFlashNotices1)[Slot];
        // Both slots draw from one counter per player: if slot 0 flashes with 8, a following flash
        // of slot 1 gets 9.
        n.Serial = NextSerial(slot == 2 ? SerialPanelFlash2 : SerialPanelFlash1);
        n.Repeat = c.RepeatCount;
    });
}

// The number handed on by this and the four wrappers below is both the notice index and the serial
// offset, so the order 0 to 4 must stay in step with whatever reads the notices.
void QueueManaPickupTaken(int32_t Player, int32_t X, int32_t Y) {
    PickupTaken(Player, 0, X, Y);
}
void QueueShieldPickupTaken(int32_t Player, int32_t X, int32_t Y) {
    PickupTaken(Player, 1, X, Y);
}
void QueueSwordPickupTaken(int32_t Player, int32_t X, int32_t Y) {
    PickupTaken(Player, 2, X, Y);
}
void QueueBootsPickupTaken(int32_t Player, int32_t X, int32_t Y) {
    PickupTaken(Player, 3, X, Y);
}
void QueueVisionPickupTaken(int32_t Player, int32_t X, int32_t Y) {
    PickupTaken(Player, 4, X, Y);
}

void QueueCulledCorpse(int32_t Index) {
    if (!Hosting() || Index < 0 || static_cast<size_t>(Index) >= BeastCorpses.size())
        return;
    const TBeastCorpse &b = BeastCorpses[static_cast<size_t>(Index)];
    const uint8_t serial = NextSerial(SerialCulledCorpse);
    ForClients([&](tServer_Connection &c) {
        if (!c.CullByDistance)
            return;
        if (uint8_t *e = c.CorpseQueue.Append(c.RepeatCount)) {
            PutPosition(e, b.X, b.Y);
            // The frame is stored as an offset from 174 in the high four bits: frame 176 on floor
            // 2 gives 2 * 16 + 2 = 34. The range 174 to 181 is not tested here; QueueBeastCorpse
            // tests it before calling.
            e[3] = static_cast<uint8_t>((b.Frame - 174) * 16 + (b.Floor & 15));
            e[4] = serial;
        }
    });
}

void QueueBeastCorpse(int32_t Index) {
    if (!Hosting() || Index < 0 || static_cast<size_t>(Index) >= BeastCorpses.size())
        return;
    const TBeastCorpse &b = BeastCorpses[static_cast<size_t>(Index)];
    // Only these eight frames have the compact form, so remains with other frames go to culling
    // clients as full records too.
    const bool culledKind = b.Frame >= 174 && b.Frame <= 181;
    if (culledKind)
        QueueCulledCorpse(Index);
    ForClients([&](tServer_Connection &c) {
        // These clients were already served by QueueCulledCorpse, so a full record would send the
        // same remains twice.
        if (c.CullByDistance && culledKind)
            return;
        if (uint8_t *e = c.CorpseList.Append())
            WriteCorpseRecord(b, e);
    });
}

void WriteCorpseRecord(const TBeastCorpse &b, uint8_t *e) {
    Put16(e, b.X);
    Put16(e + 2, b.Y);
    e[4] = static_cast<uint8_t>(b.Floor);
    Put16(e + 5, static_cast<uint16_t>(b.Frame));
    // The scale travels as its raw 32 bits, low half first, so no precision is lost. A scale of
    // 1.0 is 0x3F800000 and is written as 00 00 80 3F.
    const uint32_t scale = std::bit_cast<uint32_t>(b.Scale);
    Put16(e + 7, static_cast<uint16_t>(scale));
    Put16(e + 9, static_cast<uint16_t>(scale >> 16));
}

void QueuePlayerLeft(int32_t Player) {
    if (!Hosting())
        return;
    const uint8_t serial = NextSerial(SerialPlayerLeft);
    // Each client has room for one departure, so a later one replaces it together with its
    // repeats. All clients share the serial drawn above.
    ForClients([&](tServer_Connection &c) {
        c.PlayerLeftNotice.Player = static_cast<int8_t>(Player);
        c.PlayerLeftNotice.Repeat = c.RepeatCount;
        c.PlayerLeftNotice.Serial = serial;
    });
}

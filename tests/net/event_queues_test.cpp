// The host's event queues and the event sections of a server frame: the bytes each event takes in a
// client's frame, how often it is repeated, the limits of the queues, and the reader that splits a
// frame into sections and refuses an inconsistent one.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "data/map_data.h"
#include "net/event_queues.h"
#include "net/frame_sections.h"
#include "tests/net/net_state.h"
#include "tests/support/game_state_test.h"
#include "world/flying_objects.h"
#include "world/map_objects.h"
#include "world/play_object_types.h"

namespace {

using Bytes = std::vector<uint8_t>;

// (100, 200) and (0, 0) as packed positions.
#define AT_100_200 0x90, 0x11, 0xF4
// Each coordinate is sent plus 300, in twelve bits: the outer bytes hold the low eight bits of X
// and Y, the middle byte their two high nibbles. So 0 becomes 300 = 0x12C, giving 2C 11 2C, while
// 100 and 200 become 0x190 and 0x1F4, giving 90 11 F4.
#define AT_0_0 0x2C, 0x11, 0x2C

// Two clients with opposite settings, so that one queued event can be checked both for a client
// that gets it once and for one that gets it repeatedly. Player 0 and player 4 belong to neither
// client.
struct EventQueues : public GameStateTest {
    void SetUp() override {
        ResetNetPlayState(true, 5);
        // With the serials back at 0, the first event of a test carries serial 1, which is the
        // closing 1 in many of the expected byte lists.
        std::fill(std::begin(EventSerials), std::end(EventSerials), 0);
        // The tests append to these lists and then queue by index 0, so an entry left from an
        // earlier case would be sent in place of the new one.
        Magnets.clear();
        Teleports.clear();
        ItemBags.clear();
        FrameTicks = 2;
        // Client 0 on the local network owns player 1; client 1 culls and owns players 2 and 3.
        NetClientCount = 2;
        tServer_Connection &a = NetClients[0];
        a.Connected = 1;
        a.FirstPlayer = 1;
        // The record is filled directly and not through AddNetPlayer, so its Index has to be set
        // by hand.
        tServer_Connection &b = NetClients[1];
        b.Connected = 1;
        b.Index = 1;
        b.FirstPlayer = 2;
        b.SecondPlayer = 3;
        b.TwoPlayers = 1;
        b.CullByDistance = 1;
        // The number of frames in which this client gets an ordinary event; key events take twice
        // as many.
        b.RepeatCount = 5;
        for (int i = 0; i < PlayerCount; ++i) {
            PlayerRecords[i].ViewSize[0] = 640;
            PlayerRecords[i].ViewSize[1] = 480;
        }
    }

    // The bytes of the client's next frame between byte 160 and the end of its event sections.
    static Bytes Frame(int Client) {
        // The writer fills the shared MsgBuffer and starts it with the message byte, which is why
        // the copy below begins at MsgBuffer + 1. The bytes must be copied out before another
        // writer is used.
        TMsgWriter w(MsgServerFrame);
        WriteEventSections(w, NetClients[Client]);
        Bytes b(MsgBuffer + 1, MsgBuffer + w.Size());
        // Ends the frame for this client: entries that have been sent often enough leave their
        // queues here. Without it the next call would return the same events again.
        ResetNetPlayerFrame(NetClients[Client]);
        return b;
    }

    // The section tags of a frame's event bytes.
    static Bytes Tags(const Bytes &Events) {
        // The reader takes only whole frames, so the message byte that Frame() left off and the
        // closing tag are put back. Each call thereby also checks that the reader accepts what the
        // writer produced.
        Bytes frame{MsgServerFrame};
        frame.insert(frame.end(), Events.begin(), Events.end());
        frame.push_back(TagFrameEnd);
        std::vector<TFrameSection> sections;
        EXPECT_TRUE(ReadFrameSections(frame, PlayerCount, sections));
        Bytes tags;
        for (const TFrameSection &s : sections)
            tags.push_back(s.Tag);
        return tags;
    }
};

// Runs one queue function per case and compares the whole event part of client 0's frame, so an
// unexpected extra section fails the case just as a wrong byte does.
TEST_F(EventQueues, EachEventTakesItsBytesInTheFrame) {
    struct Case {
        const char *Name;
        std::function<void()> Queue;
        Bytes Expected; // tag, then the section
    };
    // In most rows the byte after the tag is the number of entries. Small values often share a
    // byte, a nibble each: floor 2 and owner 3 of the fire trap give 0x23 = 35. The order differs
    // by event, as the mana sucker flight puts owner 2 before floor 1 and gives 0x21.
    const Case cases[] = {
        {"bomb", [] { QueueBomb(2, 100, 200); }, {18, 1, 2, AT_100_200, 1}},
        {"fire trap of floor 2 and owner 3",
         [] { QueueFireTrap(2, 100, 200, 3); },
         {19, 1, 35, AT_100_200, 1}},
        {"fire trap sprung", [] { QueueFireTrapSprung(1, 0, 0, 2); }, {20, 1, 18, AT_0_0, 1}},
        {"second teleport", [] { QueueTeleport(1, 100, 200, 2, 1); }, {23, 1, 21, AT_100_200, 1}},
        {"pickup spawned", [] { QueuePickupSpawned(3, 100, 200, 1); }, {58, 1, 0x31, AT_100_200, 1}},
        {"pickup removed", [] { QueuePickupRemoved(4, 0, 0, 2); }, {59, 1, 0x42, AT_0_0, 1}},
        {"key used", [] { QueueKeyUsed(7); }, {14, 1, 7}},
        {"kill notice", [] { QueueKillNotice(2, 1, 3); }, {31, 1, 2, 1, 3, 1}},
        {"water splash", [] { QueueWaterSplash(100, 200, 4); }, {16, 1, 4, AT_100_200}},
        {"water fizzle", [] { QueueWaterFizzle(1, 100, 200); }, {33, 1, 1, AT_100_200}},
        {"flying object hit", [] { QueueFlyingObjectHit(9, 100, 200); }, {39, 1, 9, 0, 100, 0, 200, 0}},
        {"hero action",
         [] {
             // The two bytes of AnimFrame differ, so the expected 0x34, 0x12 shows that the low
             // byte goes first. The event takes frame, floor and position from the player's
             // record, not from arguments.
             PlayerRecords[2].AnimFrame = 0x1234;
             PlayerRecords[2].Floor = 1;
             PlayerRecords[2].X = 100;
             PlayerRecords[2].Y = 200;
             QueueHeroSpecial(2, 3);
         },
         {25, 1, 0x23, 0x34, 0x12, 1, AT_100_200, 1}},
        {"projectile", [] { QueueProjectile(1, 100, 200, 0, 0); }, {26, 1, 1, AT_100_200, AT_0_0, 1}},
        {"chat line", [] { QueueChatMessage(7, -1, 2, "hi"); }, {32, 1, 7, 255, 255, 255, 2, 1, 2, 'h', 'i'}},
        {"hurt", [] { QueuePlayerHurt(1, 2, 0); }, {43, 1, 2}},
        {"hurt to death", [] { QueuePlayerHurt(1, 4, 1); }, {42, 1, 4}},
        {"mana flow", [] { QueueManaFlow(1); }, {44, 1}},
        {"mana tanking", [] { QueueManaTanking(1); }, {45, 1}},
        {"message sound", [] { QueueMessageSound(1); }, {37, 1}},
        {"panel flash of slot 4", [] { QueuePanelFlash(1, 4); }, {51}},
        {"panel flash clamped to slot 5", [] { QueuePanelFlash(1, 9); }, {52}},
        {"mana pickup taken", [] { QueueManaPickupTaken(1, 100, 200); }, {53, AT_100_200, 1}},
        {"vision pickup taken", [] { QueueVisionPickupTaken(1, 0, 0); }, {57, AT_0_0, 1}},
        {"player left", [] { QueuePlayerLeft(3); }, {60, 1, 3}},
        {"item leaving slot 2", [] { QueueItemChange(1, 2, 5, 1, 100, 200); }, {13, 1, AT_100_200, 85, 1}},
        {"inventory",
         [] {
             PlayerRecords[1].Inventory[0] = 7;
             // An item number takes one byte, so 300 arrives as 300 - 256 = 44. The section has no
             // serial; its second byte is InventoryCount.
             PlayerRecords[1].Inventory[1] = 300;
             PlayerRecords[1].InventoryCount = 2;
             QueueInventoryRefresh(1);
         },
         {12, 2, 7, 44}},
        {"item bags",
         [] {
             ItemBags.resize(1);
             ItemBags[0].Floor = 2;
             ItemBags[0].X = 100;
             ItemBags[0].Y = 200;
             QueueItemBagsRefresh();
         },
         {17, 1, 2, AT_100_200}},
        {"magnet laid",
         [] {
             TMagnet &m = Magnets.emplace_back();
             m.Floor = 1;
             m.Owner = 2;
             m.X = 100;
             m.Y = 200;
             // The radius loses its fraction and is not rounded: 65.7 is sent as 65. The 0 after
             // it marks a laying, where an update has 1.
             m.Radius = 65.7f;
             QueueMagnet(0, 0);
         },
         {22, 1, 18, AT_100_200, 65, 0, 1}},
        {"teleport used up",
         [] {
             TTeleport &t = Teleports.emplace_back();
             // Both floors share a byte, entrance first: 2 and 1 give 0x21. The exit position is
             // left at its default, hence AT_0_0.
             t.EntranceFloor = 2;
             t.EntranceX = 100;
             t.EntranceY = 200;
             t.ExitFloor = 1;
             t.Owner = 3;
             QueueTeleportRemoved(0);
         },
         {24, 1, 0x21, AT_100_200, AT_0_0, 3, 1}},
        {"particle burst",
         [] {
             TParticleBurst b;
             b.Floor = 1;
             b.Owner = 2;
             b.X = 100;
             b.Y = 200;
             b.Direction = 5;
             QueueParticleBurst(b);
         },
         {21, 1, 18, AT_100_200, 5, 1}},
        {"mana sucker flight",
         [] {
             TManaSuckerFlight f;
             f.StartX = 100;
             f.StartY = 200;
             f.AnimFrame = 0x0102;
             f.Owner = 2;
             f.Floor = 1;
             f.Container = 4;
             QueueManaSuckerFlight(f);
         },
         {29, 1, AT_100_200, AT_0_0, 2, 1, 0x21, 4, 1}},
        {"lightning attack",
         [] {
             // The angle is converted and not copied: 180 goes out as 125.
             PlayerRecords[2].FacingAngle = 180;
             QueueHeroType2Attack(2, 5);
         },
         {27, 1, 2, 5, 125, 1}},
        {"fight voice", [] { QueueHeroFightSound(1); }, {35, 1, 1, 1}},
        {"hit cry",
         [] {
             // The cry depends on the class of the player given second, whose class 5 joins the
             // first argument in one byte as 0x15.
             PlayerRecords[3].HeroClass = 5;
             QueueHeroHitSound(1, 3);
         },
         {36, 1, 0x15, 1}},
        {"pain voice", [] { QueueHeroPainSound(1); }, {34, 1, 1}},
        {"beast sound", [] { QueueBeastSound(0, 100, 200, 3); }, {41, 1, AT_100_200, 3}},
        {"flying object",
         [] {
             // The object is gone by the time the frame is written, so the queue function has to
             // take what it needs during the call.
             TFlyingObject o;
             o.Serial = 0x1FF;
             QueueFlyingObject(&o);
         },
         {38, 1, 0xFF, 0, 2}},
        {"switch use",
         [] {
             SwitchCount = 1;
             Switches[0].State = 0;
             QueueSwitchUse(0, 0x010203);
         },
         {28, 1, 0, 1, 3, 2, 1}},
        {"footprint of a Knight",
         [] {
             // The class of the walking player decides who sees the print: with class 6 it reaches
             // client 0. The arguments 64 and 200 go out in reverse order, and 2 and 1 share the
             // last byte as 0x21.
             PlayerRecords[2].HeroClass = 6;
             QueueFootprint(1, 100, 200, 1, 2, 64, 200, 10, 20, 30, 40);
         },
         {15, 1, 1, AT_100_200, 10, 20, 30, 40, 200, 64, 0x21}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Starts every row with empty queues and lists and with serials at 0; otherwise serials
        // would count on from row to row.
        SetUp();
        c.Queue();
        EXPECT_EQ(Frame(0), c.Expected);
        // Keys go twice; a lightning attack stays until the player's next one.
        if (c.Expected[0] != TagKeys && c.Expected[0] != TagLightning) {
            EXPECT_EQ(Frame(0), Bytes{}) << "a local-network client gets each event once";
        }
    }
}

TEST_F(EventQueues, NothingIsQueuedOffTheHost) {
    // Has to follow SetUp, which prepares the state the other tests queue events in.
    IsServer = 0;
    QueueBomb(0, 0, 0);
    QueueKillNotice(0, 1, 2);
    QueuePlayerLeft(1);
    EXPECT_EQ(Frame(0), Bytes{});
}

// Shows the repeats through section tags. Client 1 has a RepeatCount of 5, so the fire trap (19)
// and the kill notice (31) stay for five frames and the key (14) for 2 * 5 = 10. Tag 110 is in
// each of its frames, even when nothing is queued.
TEST_F(EventQueues, ACullingClientGetsAnEventInFiveFramesAndKeysTwiceAsOften) {
    QueueFireTrap(1, 100, 200, 2);
    QueueKeyUsed(3);
    QueueKillNotice(0, 2, 1);
    // The eleventh frame is the first one without the key.
    for (int frame = 0; frame < 11; ++frame) {
        SCOPED_TRACE(frame);
        const std::vector<uint8_t> expected = frame < 5    ? std::vector<uint8_t>{110, 14, 19, 31}
                                              : frame < 10 ? std::vector<uint8_t>{110, 14}
                                                           : std::vector<uint8_t>{110};
        EXPECT_EQ(Tags(Frame(1)), expected);
    }
    // Each client has queues of its own, so the eleven frames written for client 1 have used up
    // nothing here.
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(Tags(Frame(0)), frame == 0 ? (Bytes{14, 19, 31}) : frame == 1 ? Bytes{14} : Bytes{});
    }
}

TEST_F(EventQueues, AFullQueueRefusesTheEventOnlyForItsClient) {
    // 255 is the most that the one-byte entry count of a section can express.
    for (int i = 0; i < 255; ++i)
        QueueBomb(0, 10, 10);
    EXPECT_EQ(NetClients[0].BombQueue.Count, 255);
    // Emptied by hand so that only client 0's queue is full when the next bomb arrives.
    NetClients[1].BombQueue.Count = 0;
    QueueBomb(0, 10, 10);
    EXPECT_EQ(NetClients[0].BombQueue.Count, 255);
    EXPECT_EQ(NetClients[1].BombQueue.Count, 1);
}

TEST_F(EventQueues, EntriesThatDoNotFitTheFrameStayQueued) {
    for (int i = 0; i < 10; ++i)
        QueueBomb(0, 10, 10);
    TMsgWriter w(MsgServerFrame);
    // Leaves room for exactly three bombs: one byte is already taken by the message type, the
    // trailer keeps its share, the section needs a tag and a count, and a bomb takes five bytes
    // (owner, three of position, serial).
    w.Reserve(MsgBufferSize - 1 - FrameTrailerRoom - 2 - 3 * 5);
    WriteEventSections(w, NetClients[0]);
    EXPECT_TRUE(w.Ok());
    EXPECT_EQ(w.Room(), FrameTrailerRoom);
    // Removes only the three bombs that were written; the seven others wait for the next frame.
    ResetNetPlayerFrame(NetClients[0]);
    EXPECT_EQ(NetClients[0].BombQueue.Count, 7);
    const Bytes rest = Frame(0);
    ASSERT_EQ(rest.size(), 2u + 7 * 5);
    EXPECT_EQ(rest[1], 7);
    // Byte 6 is the serial of the first entry, after tag, count, owner and three position bytes.
    EXPECT_EQ(rest[6], 4) << "the first entry left is the fourth bomb";
}

TEST_F(EventQueues, MagnetUpdatesOverwriteTheirEntry) {
    TMagnet &m = Magnets.emplace_back();
    m.Floor = 1;
    m.X = 100;
    m.Y = 200;
    m.Radius = 70;
    QueueMagnet(0, 0);
    // Sends the laying to client 0 and so empties its queue, while client 1 still has it to
    // repeat. The updates below therefore meet one queue without an entry for this magnet and one
    // with it.
    Frame(0);
    m.Radius = 80;
    QueueMagnet(0, 1);
    m.Radius = 90;
    QueueMagnet(0, 1);
    EXPECT_EQ(NetClients[0].MagnetQueue.Count, 1);
    EXPECT_EQ(NetClients[1].MagnetQueue.Count, 1) << "the culling client still holds the laying, now updated";
    // The entry shows floor 1 and owner 0 as 16, the latest radius 90, the update mark 1 and
    // serial 1. The radius 80 is never sent.
    EXPECT_EQ(Frame(0), (Bytes{22, 1, 16, AT_100_200, 90, 1, 1})) << "an update keeps the serial";
}

TEST_F(EventQueues, ReceiversOfPanelFlashesFootprintsAndChat) {
    // Player 4 belongs to neither client and has a class whose footprints are not shown to
    // everyone.
    PlayerRecords[4].HeroClass = 3;
    QueueFootprint(0, 10, 10, 0, 4, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(Frame(0), Bytes{});
    EXPECT_EQ(Frame(1), (Bytes{110, 0}));
    // Player 3 is the second player of client 1, so the check must look at both players of a
    // client.
    PlayerRecords[3].HeroClass = 7;
    QueueFootprint(0, 10, 10, 0, 4, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(Frame(0), Bytes{}) << "no Orc The Sleuth";
    // Two bytes of the 110 section, then tag, count and an entry of eleven bytes. Footprints are
    // not repeated even for this client: its next frame below is back to the 110 section alone.
    EXPECT_EQ(Frame(1).size(), 15u) << "its second player is one";

    // The speaker is player 2, who belongs to client 1.
    QueueChatMessage(0, 1, 2, "x");
    EXPECT_EQ(NetClients[1].ChatQueue.Count, 0) << "not back to the speaker's client";
    EXPECT_EQ(NetClients[0].ChatQueue.Count, 1);

    QueuePanelFlash(2, 4);
    EXPECT_EQ(Frame(1), (Bytes{110, 0})) << "slot 4 does not reach a culling client";
    QueuePanelFlash(3, 1);
    for (int frame = 0; frame < 5; ++frame)
        EXPECT_EQ(Frame(1), (Bytes{110, 0, 124, 1})) << "the second player's slot 1";
    EXPECT_EQ(Frame(1), (Bytes{110, 0}));
}

TEST_F(EventQueues, TheReaderSplitsAFrameIntoItsSections) {
    QueueBomb(2, 100, 200);
    QueueChatMessage(7, -1, 2, "hi");
    QueuePanelFlash(1, 0);
    QueuePlayerLeft(3);
    TMsgWriter w(MsgServerFrame);
    WriteEventSections(w, NetClients[0]);
    // WriteEventSections writes neither the pause tag nor the end tag, so the test adds them to
    // make a whole frame.
    w.U8(TagPaused);
    w.U8(TagFrameEnd);
    const Bytes frame(MsgBuffer, MsgBuffer + w.Size());
    std::vector<TFrameSection> s;
    ASSERT_TRUE(ReadFrameSections(frame, PlayerCount, s));
    // The end tag closes the frame and is not reported as a section.
    ASSERT_EQ(s.size(), 5u);
    EXPECT_EQ(s[0].Tag, TagBombs);
    EXPECT_EQ(s[0].Count, 1);
    // The tag and the entry count are not part of a bomb section's Bytes, whereas the player-left
    // section below keeps its leading 1.
    EXPECT_EQ(Bytes(s[0].Bytes.begin(), s[0].Bytes.end()), (Bytes{2, AT_100_200, 1}));
    EXPECT_EQ(s[1].Tag, TagChat);
    EXPECT_EQ(Bytes(s[1].Bytes.begin(), s[1].Bytes.end()), (Bytes{7, 255, 255, 255, 2, 1, 2, 'h', 'i'}));
    EXPECT_EQ(s[2].Tag, TagPanelFlash1);
    EXPECT_EQ(s[3].Tag, TagPlayerLeft);
    EXPECT_EQ(Bytes(s[3].Bytes.begin(), s[3].Bytes.end()), (Bytes{1, 3}));
    EXPECT_EQ(s[4].Tag, TagPaused);
    // Tries every shorter length, from nothing at all to a frame that lacks only its end tag. A
    // refusal must also clear the five sections still in the vector.
    for (size_t cut = 0; cut < frame.size(); ++cut)
        EXPECT_FALSE(ReadFrameSections(std::span(frame).first(cut), PlayerCount, s)) << cut;
    EXPECT_TRUE(s.empty());
}

// A level-over block without game events and with Players result records.
Bytes LevelOver(int Players) {
    Bytes b{160, 0, 1, 0, 0};
    // Ten bytes for each player's result, after a two-byte event count of 0. The reader knows the
    // number of players only from its argument, so a block built for another number does not fit.
    b.insert(b.end(), 10 * static_cast<size_t>(Players), 0);
    b.insert(b.end(), {255, 1, 'm', 0, 1, 1, 191});
    return b;
}

TEST_F(EventQueues, TheReaderRefusesInconsistentFrames) {
    struct Case {
        const char *Name;
        Bytes Frame;
        bool Ok;
    };
    // Emitters take a nibble each, so three need two bytes. Other rows announce more than follows:
    // nine characters of chat with one present, or two item bags of four bytes with one present.
    const Case cases[] = {
        {"empty frame", {160, 191}, true},
        {"not a frame", {161, 191}, false},
        {"unknown tag", {160, 5, 191}, false},
        {"three emitters in two bytes", {160, 104, 3, 0x21, 0x03, 191}, true},
        {"three emitters in one byte", {160, 104, 3, 0x21, 191}, false},
        {"snake count past the end", {160, 10, 1, 0, 0, 191}, false},
        {"chat text past the end", {160, 32, 1, 0, 255, 255, 255, 0, 1, 9, 'a', 191}, false},
        {"level over, no events, two players", LevelOver(2), true},
        {"level over, two players short", LevelOver(1), false},
        {"level over with an event count past the end", {160, 0, 1, 0xFF, 0xFF, 191}, false},
        {"item bags past the end", {160, 17, 2, 0, AT_0_0, 191}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<TFrameSection> s;
        // With two players the reader expects 20 bytes of results; LevelOver(1) has only 10 and is
        // refused.
        EXPECT_EQ(ReadFrameSections(c.Frame, 2, s), c.Ok);
    }
}

} // namespace

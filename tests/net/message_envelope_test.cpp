// The message envelope: the id table, the bounded message writer, the 24-bit integer, the address a host
// announces, and the port and search address of a run.
#include <gtest/gtest.h>

#include "core/command_line.h"
#include "core/settings.h"
#include "net/message_envelope.h"

namespace {

// Checks the id table in both directions: an id inside a row must have an entry with that row's
// direction and delivery, and an id in a gap, such as 153 or 198, must have none. A new message id
// therefore needs a row here too.
TEST(MessageIds, TheTableGivesEveryIdItsDirectionAndDelivery) {
    using D = TNetDirection;
    using G = TNetDelivery;
    // First and Last are both inclusive; a single id has them equal.
    struct Row {
        int First, Last;
        D Direction;
        G Delivery;
    };
    const Row rows[] = {
        {151, 151, D::ToClient, G::Guaranteed},   {152, 152, D::ToHost, G::Guaranteed},
        {160, 170, D::ToClient, G::SenderChoice}, {180, 180, D::ToClient, G::Guaranteed},
        {181, 181, D::ToHost, G::Guaranteed},     {182, 182, D::ToClient, G::Guaranteed},
        {183, 183, D::ToHost, G::Guaranteed},     {184, 184, D::ToClient, G::Guaranteed},
        {185, 185, D::ToHost, G::Guaranteed},     {192, 193, D::ToHost, G::NotGuaranteed},
        {194, 194, D::ToHost, G::Guaranteed},     {195, 196, D::ToHost, G::NotGuaranteed},
        {197, 197, D::ToHost, G::Guaranteed},     {200, 200, D::Both, G::Guaranteed},
        {201, 201, D::ToClient, G::Guaranteed},   {202, 202, D::ToHost, G::Guaranteed},
        {203, 204, D::ToClient, G::Guaranteed},   {220, 223, D::ToHost, G::NotGuaranteed},
    };
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int id = 0; id < 256; ++id) {
        SCOPED_TRACE(id);
        const TNetMessageInfo *info = NetMessageInfo(static_cast<uint8_t>(id));
        const Row *row = nullptr;
        for (const Row &r : rows)
            if (id >= r.First && id <= r.Last)
                row = &r;
        // Stops the test on a mismatch, so a non-null row below guarantees that info can be
        // dereferenced.
        ASSERT_EQ(info != nullptr, row != nullptr);
        if (row != nullptr) {
            EXPECT_EQ(info->Direction, row->Direction);
            EXPECT_EQ(info->Delivery, row->Delivery);
            EXPECT_GE(id, 151); // never taken for anything but data
        }
    }
}

TEST(MessageWriter, AMessageThatDoesNotFitIsNotBuilt) {
    TMsgWriter w(200);
    w.Text(std::string(300, 'x')); // cut to 255
    w.Int24(70000);
    w.Position(0, 0);
    ASSERT_TRUE(w.Finish());
    // Id, length byte, 255 characters, three bytes for the integer and three for the position: 263
    // in all, which puts the integer at offset 257.
    ASSERT_EQ(MsgLength, 1 + 1 + 255 + 3 + 3);
    EXPECT_EQ(MsgBuffer[1], 255);
    // 70000 is 0x011170, written low byte first as 70 11 01. The position (0, 0) is not written as
    // zeros but as 2C 11 2C.
    const uint8_t tail[] = {0x70, 0x11, 0x01, 0x2C, 0x11, 0x2C};
    EXPECT_TRUE(std::equal(tail, tail + 6, MsgBuffer + 257));
    EXPECT_EQ(UnpackInt24(MsgBuffer + 257), 70000);

    TMsgWriter big(152);
    // The id already takes one byte, so MsgBufferSize - 1 more fill the buffer exactly and still
    // fit; the single byte after them makes Finish fail and leaves no length to send.
    big.Bytes(std::string(MsgBufferSize - 1, 'y').data(), MsgBufferSize - 1);
    EXPECT_TRUE(big.Ok());
    big.U8(1);
    EXPECT_FALSE(big.Finish());
    EXPECT_EQ(MsgLength, 0);
}

TEST(MessageEnvelope, TheAnnouncedAddressAndTheRunsPort) {
    struct Case {
        std::string Forced;
        std::vector<std::string> Addresses;
        std::string Local, Expected;
    };
    // A forced address wins outright. Otherwise the address that differs from Local is chosen,
    // whatever the order of the list, and the result is empty when there is none.
    const Case cases[] = {
        {"", {"10.0.0.5", "192.0.2.9"}, "10.0.0.5", "192.0.2.9"},
        {"", {"192.0.2.9", "10.0.0.5"}, "10.0.0.5", "192.0.2.9"},
        {"", {"10.0.0.5"}, "10.0.0.5", ""},
        {"", {}, "10.0.0.5", ""},
        {"198.51.100.1", {"10.0.0.5"}, "", "198.51.100.1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChooseGameIP(c.Forced, c.Addresses, c.Local), c.Expected);

    GameConfig.NetPort = 2350;
    GameConfig.LanSearchAddress = "255.255.255.255";
    CommandLine = ParseCommandLine({});
    EXPECT_EQ(NetPort(), 2350);
    EXPECT_EQ(NetBroadcastAddress(), "255.255.255.255");
    // A port given on the command line overrides the configured 2350 and also moves the search
    // from LanSearchAddress to the loopback range.
    CommandLine = ParseCommandLine({"--port", "40123"});
    EXPECT_EQ(NetPort(), 40123);
    EXPECT_EQ(NetBroadcastAddress(), "127.255.255.255");
    EXPECT_EQ(NetSessionSettings().BroadcastAddress, "127.255.255.255");
    CommandLine = ParseCommandLine({"--port", "0"});
    EXPECT_FALSE(CommandLine.Error.empty());
    // CommandLine is global, so the rejected port 0 must not stay behind for later tests.
    CommandLine = TCommandLine{};
}

} // namespace

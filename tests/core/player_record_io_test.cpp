/*
 * Checks the fixed-size byte image of a player record for field offsets, a write-read-write round
 * trip and the refusal of bad input. SampleRecord gives the three tests the same data, with many
 * negative, extreme or last-element values, so that a shifted or wrongly sized field shows up. The
 * offset test decodes the bytes with its own small little-endian readers instead of BinReader,
 * because a mistake shared by writer and reader would cancel out in the round trip.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/player_record_io.h"

namespace {

// The low byte comes first: 999 is stored as E7 03 and read as 231 + 3 * 256. Nothing checks the
// offset, so the caller must keep o + 1 inside the vector.
uint16_t U16At(const std::vector<uint8_t> &b, size_t o) {
    return static_cast<uint16_t>(b[o] | (b[o + 1] << 8));
}
uint32_t U32At(const std::vector<uint8_t> &b, size_t o) {
    // The top byte is widened before its shift, since a byte of 128 or more moved up 24 bits does
    // not fit a signed int.
    return b[o] | (b[o + 1] << 8) | (b[o + 2] << 16) | (static_cast<uint32_t>(b[o + 3]) << 24);
}
float F32At(const std::vector<uint8_t> &b, size_t o) {
    const uint32_t u = U32At(b, o);
    float f;
    // Copying the bits keeps the stored pattern, where a cast would convert the integer's numeric
    // value.
    std::memcpy(&f, &u, 4);
    return f;
}
double F64At(const std::vector<uint8_t> &b, size_t o) {
    // The low word comes first. The high word is widened to 64 bits first, because shifting a
    // 32-bit value by 32 is undefined.
    const uint64_t u = U32At(b, o) | (static_cast<uint64_t>(U32At(b, o + 4)) << 32);
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}

TPlayerRec SampleRecord() {
    TPlayerRec p;
    p.Index = 3;
    p.LevelWinner = 1;
    p.CreateFlagB = 1;
    p.Name = "Zora";
    p.IsComputer = 1;
    p.AiDifficulty = 2;
    p.AiCycle = 999;
    p.DeathMode = -7;
    p.DeathCloud.Count = 1234;
    // Five points against a Count of 1234: the mismatch shows that the image takes its count from
    // the field and not from the vector's size.
    p.DeathCloud.Points.resize(5);
    p.Kills = 17;
    p.Score = 77;
    p.Mana = 55.5f;
    p.PoolTime = 31;
    // 0xBEEF is stored as -16657 in the signed field, and the offset test reads the same two bytes
    // back unsigned.
    p.BoostFlights[4].Y = static_cast<int16_t>(0xBEEF);
    p.ShieldLevel = 3;
    p.LastAttackerTime = -2;
    p.ZoomFraction = -0.3f;
    p.ViewFade = 255;
    p.HeroClass = 5;
    p.SpriteSet = 13;
    p.Palette = 1;
    p.CursorKind = 0x0102;
    p.SwitchPress = 1;
    for (int i = 0; i < 17; ++i)
        p.KeyBindings[i] = static_cast<uint16_t>(1000 + i);
    p.CtrlKeys[19] = 9;
    p.MouseControl = 1;
    p.UseTarget = 65535;
    p.ActiveUseIndex = -1;
    p.FacingAngle = 135.0f;
    p.Floor = 20;
    p.X = 12799;
    p.Y = -5;
    p.ExactX = 12799.25;
    p.ExactY = -5.5;
    p.GroundHeight = 40;
    p.FacingDir16 = 6;
    p.WalkSpeed = 1.3904;
    p.Inventory[31] = 50;
    p.InventoryCount = 32;
    // Index 21 is the last flag with a place in the image: the flags start at 1154, so it lands on
    // 1175, and the item flights start at 1176.
    p.InventoryFlags[21] = 40;
    p.InventoryFlags[22] = 99; // beyond the image's room
    p.ItemFlights[20].Item = 0xCAFE;
    p.ItemFlightCount = 20;
    p.KnockDir16 = -4;
    p.StepSpeed = 2.5;
    p.TeleportTo[3] = 2;
    p.SinceTeleport = 1000;
    p.MagnetOwner = 255;
    p.MagnetIndex = 65535;
    p.LightningBolts[3].EndY = -321;
    p.LightningTime = 4;
    p.WalkPath = {7, 8, 9};
    p.PathGoal[2] = 1;
    p.VoiceHandles[4] = -1;
    p.AiState.FireTrapPlanTimer = 3999;
    p.AiState.GolemTarget = 6;
    p.AiState.AiContainerMemory.resize(2);
    p.RingRecharge = 130;
    p.RemoteControlled = 1;
    return p;
}

} // namespace

TEST(PlayerRecordIo, FieldsSitAtTheirOffsetsIn2128Bytes) {
    BinWriter w;
    w.U8(0xAA); // the image may follow other data
    WritePlayerRecord(w, SampleRecord());
    // A fatal check, because the reads below index the buffer without a bounds check.
    ASSERT_EQ(w.Size(), 1u + PlayerRecordSize);
    std::vector<uint8_t> b(w.Buffer().begin() + 1, w.Buffer().end());

    EXPECT_EQ(U16At(b, 0), 3);
    EXPECT_EQ(b[2], 1);
    EXPECT_EQ(b[4], 1);
    // The name is a length byte at 5 and characters from 6, with room for 32 of them up to the
    // next field at 38. Position 10, just past "Zora", must be zero.
    EXPECT_EQ(b[5], 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&b[6]), 4), "Zora");
    EXPECT_EQ(b[10], 0);
    EXPECT_EQ(b[38], 1);
    EXPECT_EQ(b[39], 2);
    EXPECT_EQ(U16At(b, 40), 999);
    EXPECT_EQ(static_cast<int32_t>(U32At(b, 48)), -7);
    EXPECT_EQ(U32At(b, 52), 0u); // the cloud's buffer pointer
    EXPECT_EQ(U32At(b, 56), 1234u);
    EXPECT_EQ(U16At(b, 108), 17);
    EXPECT_EQ(U32At(b, 112), 77u);
    EXPECT_FLOAT_EQ(F32At(b, 116), 55.5f);
    EXPECT_EQ(U16At(b, 138), 31);
    // Entries are 6 bytes long with Y at 4, so entry 4 has its Y at 574, right before the shield
    // level at 576.
    EXPECT_EQ(U16At(b, 546 + 6 * 4 + 4), 0xBEEF);
    EXPECT_EQ(U16At(b, 576), 3);
    EXPECT_EQ(static_cast<int16_t>(U16At(b, 590)), -2);
    EXPECT_FLOAT_EQ(F32At(b, 604), -0.3f);
    EXPECT_EQ(U16At(b, 622), 255);
    EXPECT_EQ(b[624], 5);
    EXPECT_EQ(U32At(b, 628), 13u);
    EXPECT_EQ(b[632], 1);
    EXPECT_EQ(U16At(b, 648), 0x0102);
    EXPECT_EQ(b[660], 1);
    EXPECT_EQ(U16At(b, 662), 1000);
    EXPECT_EQ(U16At(b, 694), 1016);
    EXPECT_EQ(b[757], 9);
    EXPECT_EQ(b[766], 1);
    EXPECT_EQ(U16At(b, 768), 65535);
    EXPECT_EQ(static_cast<int16_t>(U16At(b, 802)), -1);
    EXPECT_FLOAT_EQ(F32At(b, 812), 135.0f);
    EXPECT_EQ(b[832], 20);
    EXPECT_EQ(U32At(b, 836), 12799u);
    EXPECT_EQ(static_cast<int32_t>(U32At(b, 840)), -5);
    EXPECT_DOUBLE_EQ(F64At(b, 856), 12799.25);
    EXPECT_DOUBLE_EQ(F64At(b, 864), -5.5);
    EXPECT_EQ(U32At(b, 888), 40u);
    EXPECT_EQ(U32At(b, 1000), 6u);
    EXPECT_DOUBLE_EQ(F64At(b, 1024), 1.3904);
    EXPECT_EQ(U16At(b, 1088 + 62), 50);
    EXPECT_EQ(U16At(b, 1152), 32);
    EXPECT_EQ(b[1154 + 21], 40);
    // Entries are 14 bytes long: entry 20 starts at 1456 and ends at 1470, exactly where the count
    // follows.
    EXPECT_EQ(U16At(b, 1176 + 20 * 14 + 10), 0xCAFE);
    EXPECT_EQ(U16At(b, 1470), 20);
    EXPECT_EQ(static_cast<int16_t>(U16At(b, 1492)), -4);
    EXPECT_DOUBLE_EQ(F64At(b, 1544), 2.5);
    EXPECT_EQ(U32At(b, 1612), 2u);
    EXPECT_EQ(U32At(b, 1624), 1000u);
    EXPECT_EQ(b[1630], 255);
    EXPECT_EQ(U16At(b, 1632), 65535);
    EXPECT_EQ(U32At(b, 1648), 0u); // cast-beast list pointer
    EXPECT_EQ(static_cast<int32_t>(U32At(b, 1664 + 3 * 40 + 16)), -321);
    EXPECT_EQ(U32At(b, 1664 + 3 * 40 + 32), 0u);
    EXPECT_EQ(U32At(b, 1916), 4u);
    EXPECT_EQ(U32At(b, 1952), 0u); // walk path pointer
    EXPECT_EQ(U16At(b, 1956), 3);  // and its length
    EXPECT_EQ(U16At(b, 1970), 1);
    EXPECT_EQ(U32At(b, 1988), 0xFFFFFFFFu);
    EXPECT_EQ(U16At(b, 2052), 3999);
    EXPECT_EQ(U32At(b, 2092), 0u);
    EXPECT_EQ(U16At(b, 2114), 6);
    EXPECT_EQ(U16At(b, 2116), 130);
    EXPECT_EQ(b[2121], 1);
    // Unnamed and reserved bytes are zero.
    for (size_t o = 142; o < 544; ++o)
        ASSERT_EQ(b[o], 0) << o;
    for (size_t o = 2122; o < 2128; ++o)
        ASSERT_EQ(b[o], 0) << o;
}

TEST(PlayerRecordIo, ReadsBackWhatItWrote) {
    const TPlayerRec src = SampleRecord();
    BinWriter w;
    WritePlayerRecord(w, src);
    // A default record follows directly, so the second read shows that the first one consumed
    // exactly its own image and that nothing of Zora carries over.
    WritePlayerRecord(w, TPlayerRec{});
    BinReader r(w.Buffer());
    TPlayerRec a, b;
    ASSERT_TRUE(ReadPlayerRecord(r, a));
    ASSERT_TRUE(ReadPlayerRecord(r, b));
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(a.Name, "Zora");
    EXPECT_EQ(a.X, 12799);
    EXPECT_EQ(a.ExactY, -5.5);
    EXPECT_EQ(a.KnockDir16, -4);
    EXPECT_EQ(a.InventoryFlags[21], 40);
    EXPECT_EQ(a.InventoryFlags[22], 0); // not carried by the image
    EXPECT_EQ(a.ItemFlights[20].Item, 0xCAFE);
    EXPECT_EQ(a.LightningBolts[3].EndY, -321);
    EXPECT_TRUE(a.WalkPath.empty()); // pointers never come back from an image
    EXPECT_TRUE(a.AiState.AiContainerMemory.empty());
    EXPECT_EQ(a.AiState.GolemTarget, 6);
    EXPECT_EQ(a.RemoteControlled, 1);
    // A second write of what was read gives the same bytes, apart from the path length.
    BinWriter again;
    WritePlayerRecord(again, a);
    std::vector<uint8_t> first(w.Buffer().begin(), w.Buffer().begin() + PlayerRecordSize);
    // The source had a path of length 3, but the record read back has none and writes 0. Clearing
    // the low byte is enough, as the high byte of 3 is already zero.
    first[1956] = 0;
    EXPECT_EQ(again.Buffer(), first);
    EXPECT_EQ(b.Name, "");
    EXPECT_EQ(b.HeroClass, 0);
}

TEST(PlayerRecordIo, ShortOrDamagedImagesAreRefused) {
    BinWriter w;
    WritePlayerRecord(w, SampleRecord());
    std::vector<uint8_t> shortImage(w.Buffer().begin(), w.Buffer().end() - 1);
    BinReader r1(shortImage);
    TPlayerRec p;
    // A leftover value, to show that a refused read resets the record instead of leaving old data
    // in it.
    p.HeroClass = 9;
    EXPECT_FALSE(ReadPlayerRecord(r1, p));
    EXPECT_EQ(p.HeroClass, 0);

    std::vector<uint8_t> badName = w.Buffer();
    // The image has its full size here, so the length byte alone must cause the refusal: 200
    // exceeds the 32 characters the field holds.
    badName[5] = 200; // a name longer than its field
    BinReader r2(badName);
    EXPECT_FALSE(ReadPlayerRecord(r2, p));
    EXPECT_EQ(p.Name, "");
}

// Bit streams, packet streams, vectors and addresses: what a peer's bytes can do to a reader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "platform/net/Address.h"
#include "platform/net/BitStream.h"
#include "platform/net/NetLog.h"

namespace {

using net::BitStream;

// Round-trips values through net::BitStream, then gives it input that is too long or claims more
// than it holds. A writer calls rewindForRead before reading, and the reads repeat the order and
// widths of the writes, since the reader supplies the widths itself. An overrun does not throw: it
// marks the stream invalid, and callers find out through isValid. Vectors and packet streams build
// on the same state. Address parsing and the shared string pointer are checked separately at the
// end.
TEST(BitStreamTest, ValuesOfEveryWidthComeBackAsWritten) {
    BitStream s(64);
    s.writeFlag(true);
    s.writeInt(5, 3);
    s.writeInt(1023, 10);
    s.writeSignedInt(-3, 6);
    s.writeU32(0xDEADBEEF);
    s.writeFloat(-1.5f);
    s.writeFloat(std::nanf(""));
    s.writeString("Orvisk");
    s.writeFlag(false);
    s.rewindForRead();
    EXPECT_TRUE(s.readFlag());
    EXPECT_EQ(s.readInt(3), 5u);
    EXPECT_EQ(s.readInt(10), 1023u);
    EXPECT_EQ(s.readSignedInt(6), -3);
    EXPECT_EQ(s.readU32(), 0xDEADBEEFu);
    EXPECT_EQ(s.readFloat(), -1.5f);
    // NaN is unequal to itself, so EXPECT_EQ could not pass here.
    EXPECT_TRUE(std::isnan(s.readFloat()));
    EXPECT_EQ(s.readString(), "Orvisk");
    EXPECT_FALSE(s.readFlag());
    EXPECT_TRUE(s.isValid());
    // The stream was made with 64 bytes, yet nothing is left: after the rewind, reading ends where
    // writing stopped.
    EXPECT_EQ(s.bitsLeft(), 0u);
}

TEST(BitStreamTest, AReadPastTheEndGivesZeroAndFailsTheStream) {
    const uint8_t bytes[2] = {0xFF, 0xFF};
    BitStream s(bytes, 2);
    EXPECT_EQ(s.readInt(12), 0xFFFu);
    EXPECT_EQ(s.readInt(8), 0u);  // only 4 bits were left
    EXPECT_FALSE(s.isValid());
    // Four set bits were still unread, so the zero comes from the failed state and not from the
    // data.
    EXPECT_EQ(s.readInt(1), 0u);  // and every later read gives 0
    EXPECT_FALSE(s.readFlag());
}

TEST(BitStreamTest, AWriteThatDoesNotFitFailsTheStream) {
    BitStream s(2);
    s.writeInt(0xABC, 12);
    EXPECT_TRUE(s.isValid());
    // Two bytes hold 16 bits; 12 are used, and 5 more would make 17.
    s.writeInt(0x1F, 5);
    EXPECT_FALSE(s.isValid());
}

TEST(BitStreamTest, StringsAreCutAt255AndALengthPastTheBytesFails) {
    // 600 bytes would hold all 300 characters, so the cut comes from the string limit and not from
    // lack of room.
    BitStream s(600);
    s.writeString(std::string(300, 'k'));
    s.rewindForRead();
    EXPECT_EQ(s.readString(), std::string(255, 'k'));

    const uint8_t shortString[3] = {200, 'a', 'b'};  // says 200 characters, holds 2
    BitStream r(shortString, 3);
    EXPECT_EQ(r.readString(), "");
    EXPECT_FALSE(r.isValid());
}

TEST(BitStreamTest, VectorsAreCountedIn8BitsAndRefusedPast255) {
    // The three vectors need 7, 5 and 1021 bytes with their counts, 1033 in all, so room is not
    // what is tested.
    BitStream s(1500);
    EXPECT_TRUE(net::writeVector(s, std::vector<int16_t>{-2, 7, 32767}));
    EXPECT_TRUE(net::writeVector(s, std::vector<float>{0.25f}));
    EXPECT_TRUE(net::writeVector(s, std::vector<uint32_t>(255, 9u)));
    s.rewindForRead();
    std::vector<int16_t> a;
    std::vector<float> b;
    std::vector<uint32_t> c;
    EXPECT_TRUE(net::readVector(s, a));
    EXPECT_TRUE(net::readVector(s, b));
    EXPECT_TRUE(net::readVector(s, c));
    EXPECT_EQ(a, (std::vector<int16_t>{-2, 7, 32767}));
    EXPECT_EQ(b, std::vector<float>{0.25f});
    EXPECT_EQ(c.size(), 255u);

    // Older lines are cleared so that the refusal below is the only one counted.
    net::ClearLogLines();
    BitStream big(1500);
    EXPECT_FALSE(net::writeVector(big, std::vector<int16_t>(256, 1)));
    EXPECT_FALSE(big.isValid());
    ASSERT_EQ(net::RecentLogLines().size(), 1u);
    EXPECT_NE(net::RecentLogLines()[0].find("256 elements"), std::string::npos);

    // A count the bits left cannot hold fails before anything is made.
    const uint8_t lying[2] = {250, 0};
    // After the count, 8 bits are left, while 250 elements of 4 bytes would need 8000.
    BitStream r(lying, 2);
    std::vector<uint32_t> out;
    EXPECT_FALSE(net::readVector(r, out));
    EXPECT_TRUE(out.empty());
}

TEST(BitStreamTest, APacketStreamTakesAtMost1500Bytes) {
    std::vector<uint8_t> bytes(1501, 1);
    net::PacketStream tooLong(bytes.data(), bytes.size());
    EXPECT_FALSE(tooLong.isValid());
    // An oversized packet is refused as a whole: even its first byte, which is 1, reads as 0.
    EXPECT_EQ(tooLong.readInt(8), 0u);
    net::PacketStream full(bytes.data(), 1500);
    EXPECT_TRUE(full.isValid());
    net::PacketStream out;
    out.writeBytes(bytes.data(), 1500);
    EXPECT_TRUE(out.isValid());
    out.writeFlag(true);
    EXPECT_FALSE(out.isValid());
}

TEST(AddressTest, TextFormsReadAndWrite) {
    struct Case {
        const char* text;
        bool valid;
        uint32_t host;
        uint16_t port;
        const char* shown;
    };
    const Case cases[] = {
        {"IP:127.0.0.2:3307", true, 0x7F000002u, 3307, "IP:127.0.0.2:3307"},
        {"IP:broadcast:3307", true, 0xFFFFFFFFu, 3307, "IP:broadcast:3307"},
        {"IP:any:3307", true, 0, 3307, "IP:any:3307"},
        {"192.168.0.5:3074\n", true, 0xC0A80005u, 3074, "IP:192.168.0.5:3074"},
        {"IP:10.0.0.1", true, 0x0A000001u, 0, "IP:10.0.0.1:0"},
        {"IP:256.0.0.1:5", false, 0, 0, "NONE"},
        {"IP:1.2.3:5", false, 0, 0, "NONE"},
        {"IP:1.2.3.4:70000", false, 0, 0, "NONE"},
        {"IP:1.2.3.4:", false, 0, 0, "NONE"},
        {"", false, 0, 0, "NONE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        net::Address a(c.text);
        EXPECT_EQ(a.isValid(), c.valid);
        EXPECT_EQ(a.netNum, c.host);
        EXPECT_EQ(a.port, c.port);
        EXPECT_EQ(a.toString(), c.shown);
    }
}

TEST(StringPtrTest, SharedAndNullReadsEmpty) {
    net::StringPtr none;
    EXPECT_TRUE(none.isNull());
    EXPECT_EQ(none.str(), "");
    net::StringPtr a("Hesk");
    net::StringPtr b = a;
    // The copy shares the text, so both pointers count as users of it.
    EXPECT_EQ(a.useCount(), 2);
    EXPECT_STREQ(b.getString(), "Hesk");
}

}  // namespace

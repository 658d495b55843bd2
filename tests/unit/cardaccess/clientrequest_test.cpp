// The private request packets: exact lengths, field offsets and little-endian order.
#include "cardaccess/clientrequest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Checks the byte layout of the private request packets in both directions. For encoding, each
// EncodeCase pairs a request with the bytes that Expected builds independently, and
// RequestEncoding compares the two over the packet's whole length. For decoding, Answered plays
// the client's part by filling in a reply, and the typed Decode functions must pick the right
// bytes out of it. The last tests cover the limits of the packet itself: access past its length
// and a length that is too large.
std::vector<uint8_t> BytesOf(const ClientRequest& packet) {
  return std::vector<uint8_t>(packet.Bytes(), packet.Bytes() + packet.Length());
}

// A packet of `length` zero bytes with MaxLen and the subfunction filled in, then `fields`
// laid over it at their offsets.
std::vector<uint8_t> Expected(uint16_t length, uint8_t code,
                              std::vector<std::pair<size_t, std::vector<uint8_t>>> fields) {
  // The vector is not grown later, so the caller must keep each field's offset plus size within
  // length.
  std::vector<uint8_t> bytes(length, 0);
  // The length is stored low byte first: 140 becomes 0x8C, 0x00.
  bytes[0] = static_cast<uint8_t>(length);
  bytes[1] = static_cast<uint8_t>(length >> 8);
  bytes[5] = code;
  for (const auto& field : fields)
    for (size_t i = 0; i < field.second.size(); ++i) bytes[field.first + i] = field.second[i];
  return bytes;
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores. The request is held as a function, so encoding happens inside the test that checks
// it.
struct EncodeCase {
  std::string name;
  std::function<ClientRequest()> encode;
  std::vector<uint8_t> expected;
};

class RequestEncoding : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(RequestEncoding, MatchesTheRequestTable) {
  const ClientRequest packet = GetParam().encode();
  EXPECT_EQ(BytesOf(packet), GetParam().expected);
}

// Most values have two different bytes, so a swapped order shows: 0x0102 must appear as 02 01 at
// offset 6. ReadVerifyOff lists no fields because its value 0 equals the zero fill.
INSTANTIATE_TEST_SUITE_P(
    EverySubfunction, RequestEncoding,
    ::testing::Values(
        EncodeCase{"DriveAllocation", [] { return DriveAllocationRequest{0x0102}.Encode(); },
                   Expected(21, 0xA1, {{6, {0x02, 0x01}}})},
        EncodeCase{"DriveGeometry", [] { return DriveGeometryRequest{0x0203}.Encode(); },
                   Expected(16, 0xA7, {{6, {0x03, 0x02}}})},
        EncodeCase{"DriveFlag",
                   [] {
                     // The 16-bit value takes bytes 6 and 7, and 0x5A takes byte 8, the last of
                     // the nine.
                     return DriveFlagRequest{0x0104, 0x5A}.Encode();
                   },
                   Expected(9, 0xAA, {{6, {0x04, 0x01}}, {8, {0x5A}}})},
        EncodeCase{"Identify", [] { return IdentifyRequest{0x0305}.Encode(); },
                   Expected(140, 0xAB, {{6, {0x05, 0x03}}})},
        EncodeCase{"ReadVerifyOn", [] { return ReadVerifyRequest{1}.Encode(); },
                   Expected(8, 0xB1, {{6, {0x01, 0x00}}})},
        EncodeCase{"ReadVerifyOff", [] { return ReadVerifyRequest{0}.Encode(); },
                   Expected(8, 0xB1, {})},
        EncodeCase{"FtlSupport", [] { return FtlSupportRequest{1}.Encode(); },
                   Expected(8, 0xBA, {{6, {0x01, 0x00}}})},
        EncodeCase{"CardSize", [] { return CardSizeRequest{0x0A0B}.Encode(); },
                   Expected(18, 0xBB, {{6, {0x0B, 0x0A}}})},
        EncodeCase{"SetPrivateFlag",
                   [] {
                     // The 32-bit index fills bytes 6 to 9 and the 16-bit state bytes 10 and 11.
                     // The query packet has the same length and leaves the state at 0 for the
                     // answer.
                     return SetPrivateFlagRequest{0x01020304, 1}.Encode();
                   },
                   Expected(12, 0xC1, {{6, {0x04, 0x03, 0x02, 0x01}}, {10, {0x01, 0x00}}})},
        EncodeCase{"QueryPrivateFlag", [] { return QueryPrivateFlagRequest{3}.Encode(); },
                   Expected(12, 0xC2, {{6, {0x03, 0x00, 0x00, 0x00}}})}),
    [](const ::testing::TestParamInfo<EncodeCase>& info) { return info.param.name; });

// A packet as the client leaves it: `fields` at their offsets, every other byte 0xEE so
// that a decoder reading the wrong bytes shows.
ClientRequest Answered(uint8_t code, uint16_t length,
                       std::vector<std::pair<size_t, std::vector<uint8_t>>> fields) {
  ClientRequest packet(code, length);
  // The fill starts at 6 to keep the length and subfunction that the constructor wrote.
  for (uint16_t i = 6; i < length; ++i) packet.Bytes()[i] = 0xEE;
  for (const auto& field : fields)
    for (size_t i = 0; i < field.second.size(); ++i)
      packet.Bytes()[field.first + i] = field.second[i];
  return packet;
}

TEST(ReplyDecoding, DriveAllocation) {
  // Byte 11 stays 0xEE, so reading the allocation mark as 16 bits would give 0xEE01 instead of 1.
  const auto reply = DriveAllocationReply::Decode(Answered(0xA1, 21, {{10, {1}}, {12, {'E'}}}));
  EXPECT_EQ(reply.allocated, 1);
  EXPECT_EQ(reply.letter, 'E');
}

TEST(ReplyDecoding, DriveGeometry) {
  // Four 16-bit values run from offset 8 to 15, low byte first: 10 02 is 0x0210. The last, 0x8020,
  // has its top bit set and would come out negative if it were held as signed.
  const auto reply = DriveGeometryReply::Decode(
      Answered(0xA7, 16, {{8, {0x01, 0x00, 0x10, 0x02, 0x04, 0x00, 0x20, 0x80}}}));
  EXPECT_EQ(reply.indicator, 1);
  EXPECT_EQ(reply.factors[0], 0x0210);
  EXPECT_EQ(reply.factors[1], 4);
  EXPECT_EQ(reply.factors[2], 0x8020);
}

TEST(ReplyDecoding, DriveFlag) {
  EXPECT_EQ(DriveFlagReply::Decode(Answered(0xAA, 9, {{8, {0x7F}}})).value, 0x7F);
}

TEST(ReplyDecoding, IdentifyCarriesStatusTypeAndAll128DataBytes) {
  ClientRequest packet = Answered(0xAB, 140, {{8, {0xF8, 0xFF}}, {10, {0xFE, 0x00}}});
  // Multiplying by 3 gives 128 different byte values, so a shifted, repeated or missing byte
  // shows. The data ends at 12 + 128 = 140, the packet's full length.
  for (uint16_t i = 0; i < 128; ++i) packet.Bytes()[12 + i] = static_cast<uint8_t>(i * 3 + 1);
  const auto reply = IdentifyReply::Decode(packet);
  EXPECT_EQ(reply.status, 0xFFF8);
  EXPECT_EQ(reply.mediaType, 0xFE);
  for (uint16_t i = 0; i < 128; ++i)
    ASSERT_EQ(reply.data[i], static_cast<uint8_t>(i * 3 + 1)) << "data byte " << i;
}

TEST(ReplyDecoding, CardSize) {
  const auto reply = CardSizeReply::Decode(
      Answered(0xBB, 18, {{12, {0x01, 0x00}}, {14, {0x78, 0x56, 0x34, 0x12}}}));
  EXPECT_EQ(reply.sizeValid, 1);
  EXPECT_EQ(reply.cardSize, 0x12345678u);
}

TEST(ReplyDecoding, QueryPrivateFlag) {
  // The value sits in the high byte, so a decoder that read just byte 10 would return 0.
  EXPECT_EQ(QueryPrivateFlagReply::Decode(Answered(0xC2, 12, {{10, {0x00, 0x01}}})).state, 0x0100);
}

TEST(ClientRequestPacket, FieldsPastTheLengthAreNeitherWrittenNorRead) {
  ClientRequest packet(0xB1, 8);
  // A value that fits partly is dropped whole: byte 7 lies inside the packet but must stay 0 as
  // well.
  packet.Put16(7, 0xBEEF);  // would reach byte 8
  packet.Put32(6, 0x11111111);
  packet.Put8(8, 0x22);
  EXPECT_EQ(BytesOf(packet), Expected(8, 0xB1, {}));
  EXPECT_EQ(packet.Bytes()[8], 0);  // the byte just past the packet stays untouched
  // A nonzero byte is planted past the end, so the zeros below come from the length check and not
  // from empty storage. Get32(5) would also cover the subfunction 0xB1 at byte 5, yet returns 0 as
  // a whole.
  packet.Bytes()[8] = 0x33;
  EXPECT_EQ(packet.Get8(8), 0);
  EXPECT_EQ(packet.Get16(7), 0);
  EXPECT_EQ(packet.Get32(5), 0u);
}

TEST(ClientRequestPacket, LengthIsCappedAtTheLargestPacket) {
  ClientRequest packet(0xAB, 500);
  EXPECT_EQ(packet.Length(), ClientRequest::MAX_LENGTH);
  // The length field inside the packet must carry the capped value too, not the 500 asked for.
  EXPECT_EQ(packet.Get16(0), ClientRequest::MAX_LENGTH);
}

}  // namespace

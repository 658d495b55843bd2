// The private requests of the client drivers: routing by handle, packet lengths, the
// answers about sockets and drives, the settings they keep, and fail_request.
#include "bayfixture.h"

namespace baytest {
namespace {

// Sends request packets to the client drivers and checks the answer code and the fields written
// back into the packet. Most tests share this bay, whose four sockets cover the cases that matter:
// flash on E: with a given geometry, sram without a letter, an empty socket that still owns F:,
// and an ata card on G:. Socket 4 is thus the first one beyond the bay. A test fills in its
// packet, passes it to Send under a driver's name and reads the answer from the same packet; some
// then Reload or read the state file to see what was kept.
const char* const kBay =
    "[services]\nsockets = 4\n"
    "[socket 0]\nsize = 256K\nerase_block = 64K\ndrive = E\ngeometry = 16 4 8\n"
    "geometry_indicator = 1\n"
    "[socket 1]\ncard = sram\nsize = 1K\n"
    "[socket 2]\ncard = empty\ndrive = F\n"
    "[socket 3]\ncard = ata\nsize = 1M\ndrive = G\n";

class RequestTest : public BayTest {
 protected:
  void SetUp() override {
    BayTest::SetUp();
    UseBay(kBay);
  }

  uint16_t QueryFlag(uint32_t index, uint32_t* code) {
    Packet packet(12, 0xC2);
    packet.Set32(6, index);
    // The filler shows when a refused query leaves the value field alone; it is no valid flag
    // value, which is 0 or 1.
    packet.Set16(10, 0xEEEE);
    *code = Send("BRENNIK", packet);
    return packet.Get16(10);
  }
};

// One row is a whole exchange: who is asked, what for, with how long a packet, and the code
// expected back.
struct RouteCase {
  const char* client;
  uint8_t subfunction;
  uint16_t length;
  uint16_t word6;  // socket, drive index, flag index or value, as the request takes it
  uint32_t code;
};

// Names the case in test listings.
void PrintTo(const RouteCase& c, std::ostream* os) {
  *os << c.client << " " << std::hex << int{c.subfunction} << std::dec << " length " << c.length;
}

class RequestRouting : public RequestTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(RequestRouting, AnsweredOnlyByItsDriverAndOnlyWithItsLength) {
  const RouteCase& c = GetParam();
  Packet packet(c.length, c.subfunction);
  // The shortest packet in the table has 8 bytes, so the word at bytes 6 and 7 always fits.
  packet.Set16(6, c.word6);
  EXPECT_EQ(Send(c.client, packet), c.code);
}

// 0xAB is the one subfunction here that two drivers answer, TARNEX and BRENNIK; MIRVA refuses it.
// The wrong lengths include one byte too few and one too many, so neither a minimum nor a maximum
// check would be enough. Each of these rows uses a driver that does answer the request, which
// leaves the length as the only cause.
INSTANTIATE_TEST_SUITE_P(
    Table, RequestRouting,
    ::testing::Values(
        RouteCase{"TARNEX", 0xA1, 21, 0, CS_SUCCESS}, RouteCase{"TARNEX", 0xA7, 16, 0, CS_SUCCESS},
        RouteCase{"TARNEX", 0xAA, 9, 4, CS_SUCCESS}, RouteCase{"TARNEX", 0xAB, 140, 0, CS_SUCCESS},
        RouteCase{"BRENNIK", 0xAB, 140, 0, CS_SUCCESS}, RouteCase{"MIRVA", 0xB1, 8, 1, CS_SUCCESS},
        RouteCase{"BRENNIK", 0xBA, 8, 1, CS_SUCCESS}, RouteCase{"BRENNIK", 0xBB, 18, 0, CS_SUCCESS},
        RouteCase{"BRENNIK", 0xC1, 12, 0, CS_SUCCESS},
        RouteCase{"BRENNIK", 0xC2, 12, 0, CS_SUCCESS},
        // to a driver that does not answer it
        RouteCase{"MIRVA", 0xA1, 21, 0, CS_UNSUPPORTED_FUNCTION},
        RouteCase{"BRENNIK", 0xA7, 16, 0, CS_UNSUPPORTED_FUNCTION},
        RouteCase{"MIRVA", 0xAB, 140, 0, CS_UNSUPPORTED_FUNCTION},
        RouteCase{"TARNEX", 0xB1, 8, 1, CS_UNSUPPORTED_FUNCTION},
        RouteCase{"TARNEX", 0xC2, 12, 0, CS_UNSUPPORTED_FUNCTION},
        RouteCase{"MIRVA", 0xBA, 8, 1, CS_UNSUPPORTED_FUNCTION},
        // subfunctions no driver knows
        RouteCase{"TARNEX", 0xA2, 21, 0, CS_UNSUPPORTED_FUNCTION},
        RouteCase{"BRENNIK", 0x00, 12, 0, CS_UNSUPPORTED_FUNCTION},
        // a length other than the request's
        RouteCase{"TARNEX", 0xA1, 20, 0, CS_BAD_ARGS},
        RouteCase{"TARNEX", 0xA1, 22, 0, CS_BAD_ARGS},
        RouteCase{"TARNEX", 0xAB, 128, 0, CS_BAD_ARGS},
        RouteCase{"BRENNIK", 0xC1, 11, 0, CS_BAD_ARGS},
        RouteCase{"BRENNIK", 0xBB, 17, 0, CS_BAD_ARGS},
        RouteCase{"MIRVA", 0xB1, 9, 1, CS_BAD_ARGS}));

TEST_F(RequestTest, PacketHeaderAndHandleAreChecked) {
  Packet packet(21, 0xA1);
  uint32_t handle = Handle("TARNEX");
  uint32_t zero = 0;
  // The packet was built for 21 bytes, so an argument of 20 contradicts the length it carries.
  EXPECT_EQ(DoCS(CS_GET_CLIENT_INFO, &handle, &zero, 20, packet.data()), CS_BAD_ARGS)
      << "MaxLen and the argument length differ";
  EXPECT_EQ(DoCS(CS_GET_CLIENT_INFO, &handle, &zero, 5, packet.data()), CS_BAD_ARGS);
  EXPECT_EQ(DoCS(CS_GET_CLIENT_INFO, &handle, &zero, 21, nullptr), CS_BAD_ARGS);
  EXPECT_EQ(DoCS(CS_GET_CLIENT_INFO, nullptr, &zero, 21, packet.data()), 0x21u);
  uint32_t stranger = 0x1234;
  EXPECT_EQ(DoCS(CS_GET_CLIENT_INFO, &stranger, &zero, 21, packet.data()), 0x21u);
  // The same packet and handle now succeed, which shows that each refusal above came from the one
  // argument that was changed.
  EXPECT_EQ(DoCS(CS_GET_CLIENT_INFO, &handle, &zero, 21, packet.data()), CS_SUCCESS);
}

TEST_F(BayTest, ClientsNotInstalledHaveNoHandle) {
  UseBay("[services]\nclients = TARNEX BRENNIK\n[socket 0]\nsize = 1K\n");
  uint32_t mirva = 0xFFFF;
  EXPECT_EQ(ZORPGethClient("MIRVA", &mirva), 31u);
  // A failed lookup leaves the caller's variable as it was.
  EXPECT_EQ(mirva, 0xFFFFu);
  EXPECT_EQ(ZORPGethClient("tarnex", &mirva), 31u) << "names are exact";
  EXPECT_EQ(ZORPGethClient("FLOPPY", &mirva), 31u);
  EXPECT_NE(ZORPGethClient(nullptr, &mirva), 0u);

  UseBay("[socket 0]\nsize = 1K\n");
  // Without a `clients` line MIRVA is installed, so a genuine handle can be taken here and then
  // used against the next bay, where the empty list installs no MIRVA. A handle from before must
  // not keep working.
  uint32_t handle = Handle("MIRVA");
  UseBay("[services]\nclients =\n[socket 0]\nsize = 1K\n");
  Packet packet(8, 0xB1);
  uint32_t zero = 0;
  EXPECT_EQ(DoCS(CS_GET_CLIENT_INFO, &handle, &zero, packet.size(), packet.data()), 0x21u)
      << "a driver that is not installed answers nothing";
}

TEST_F(BayTest, FailRequestOverridesTheAnswer) {
  // Entries are split by spaces or commas, and the codes are hexadecimal with or without 0x: A1=1E
  // makes request 0xA1 answer 0x1E. Lower case works too.
  UseBay("[services]\nfail_request = A1=1E AB=14, c2=0x19\n[socket 0]\nsize = 1K\ndrive = E\n");
  Packet allocation(21, 0xA1), identify(140, 0xAB), flag(12, 0xC2), geometry(16, 0xA7);
  EXPECT_EQ(Send("TARNEX", allocation), 0x1Eu);
  // Socket 0 has drive E:, so a normal answer would have put 1 in this byte.
  EXPECT_EQ(allocation[10], 0) << "no answer with a failure";
  EXPECT_EQ(Send("TARNEX", identify), 0x14u);
  // An entry names a subfunction and no driver, so both drivers that answer 0xAB fail.
  EXPECT_EQ(Send("BRENNIK", identify), 0x14u);
  EXPECT_EQ(Send("BRENNIK", flag), 0x19u);
  EXPECT_EQ(Send("TARNEX", geometry), CS_SUCCESS);
}

// `letter` counts only when `allocated` is 1; the other rows leave it 0 and it is not compared.
struct AllocationCase {
  uint16_t socket;
  uint32_t code;
  uint8_t allocated;
  char letter;
};

// Names the case in test listings.
void PrintTo(const AllocationCase& c, std::ostream* os) {
  *os << "socket " << c.socket;
}

class DriveAllocation : public RequestTest, public ::testing::WithParamInterface<AllocationCase> {};

TEST_P(DriveAllocation, DriveLetterOfTheCardInTheSocket) {
  const AllocationCase& c = GetParam();
  Packet packet(21, 0xA1);
  packet.Set16(6, c.socket);
  // Both answer bytes start at 0xEE, so a socket without a drive has to write its 0 and cannot
  // pass by leaving the byte alone.
  packet[10] = 0xEE;
  packet[12] = 0xEE;
  ASSERT_EQ(Send("TARNEX", packet), c.code);
  if (c.code != CS_SUCCESS) return;
  EXPECT_EQ(packet[10], c.allocated);
  if (c.allocated) {
    EXPECT_EQ(packet[12], c.letter);
  }
}

// Socket 2 owns F: in the bay file, yet reports no drive because no card is in it. An empty socket
// is a successful answer here; only a socket beyond the bay is an error.
INSTANTIATE_TEST_SUITE_P(Table, DriveAllocation,
                         ::testing::Values(AllocationCase{0, CS_SUCCESS, 1, 'E'},
                                           AllocationCase{1, CS_SUCCESS, 0, 0},  // no letter
                                           AllocationCase{2, CS_SUCCESS, 0, 0},  // empty socket
                                           AllocationCase{3, CS_SUCCESS, 1, 'G'},
                                           AllocationCase{4, CS_BAD_SOCKET, 0, 0}));

struct SocketRequestCase {
  const char* client;
  uint8_t subfunction;
  uint16_t length;
};

// Names the case in test listings.
void PrintTo(const SocketRequestCase& c, std::ostream* os) {
  *os << c.client << " " << std::hex << int{c.subfunction};
}

class RequestAboutASocket : public RequestTest,
                            public ::testing::WithParamInterface<SocketRequestCase> {};

TEST_P(RequestAboutASocket, EmptySocketHasNoCardAndOneBeyondIsBad) {
  const SocketRequestCase& c = GetParam();
  Packet empty(c.length, c.subfunction), beyond(c.length, c.subfunction);
  // Socket 2 is the empty one and socket 4 the first beyond the bay; the two must be told apart by
  // their codes.
  empty.Set16(6, 2);
  beyond.Set16(6, 4);
  EXPECT_EQ(Send(c.client, empty), CS_NO_CARD);
  EXPECT_EQ(Send(c.client, beyond), CS_BAD_SOCKET);
}

// 0xA1 is left out because it answers an empty socket with success and no drive.
INSTANTIATE_TEST_SUITE_P(Table, RequestAboutASocket,
                         ::testing::Values(SocketRequestCase{"TARNEX", 0xA7, 16},
                                           SocketRequestCase{"TARNEX", 0xAB, 140},
                                           SocketRequestCase{"BRENNIK", 0xAB, 140},
                                           SocketRequestCase{"BRENNIK", 0xBB, 18}));

TEST_F(RequestTest, GeometryIsTheBayFilesOrCoversTheCard) {
  Packet given(16, 0xA7), derived(16, 0xA7), sram(16, 0xA7);
  given.Set16(6, 0);
  derived.Set16(6, 3);
  sram.Set16(6, 1);
  ASSERT_EQ(Send("TARNEX", given), 0u);
  ASSERT_EQ(Send("TARNEX", derived), 0u);
  ASSERT_EQ(Send("TARNEX", sram), 0u);
  EXPECT_EQ(given.Get16(8), 1);
  EXPECT_EQ(given.Get16(10), 16);
  EXPECT_EQ(given.Get16(12), 4);
  EXPECT_EQ(given.Get16(14), 8);
  EXPECT_EQ(derived.Get16(8), 0);
  // Cylinders, heads and sectors of 512 bytes must multiply to exactly the card's size: 2048
  // sectors for 1M and 2 for the 1K sram. The first factor is widened to keep the product
  // unsigned.
  EXPECT_EQ(uint32_t{derived.Get16(10)} * derived.Get16(12) * derived.Get16(14) * 512,
            1024u * 1024);
  EXPECT_EQ(uint32_t{sram.Get16(10)} * sram.Get16(12) * sram.Get16(14) * 512, 1024u);
}

TEST_F(RequestTest, DriveFlagAnswersTheValueItHeld) {
  // Sends a new value in byte 8 and returns what the driver put there in its place, the value held
  // before. Sending 1, 7 and 0 in turn therefore gives back 0, 1 and 7.
  auto send = [&](uint16_t driveIndex, uint8_t value, uint32_t* code) {
    Packet packet(9, 0xAA);
    packet.Set16(6, driveIndex);
    packet[8] = value;
    *code = Send("TARNEX", packet);
    return packet[8];
  };
  uint32_t code;
  EXPECT_EQ(send(4, 1, &code), 0);
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(send(4, 7, &code), 1);
  EXPECT_EQ(send(4, 0, &code), 7);
  EXPECT_EQ(send(6, 3, &code), 0) << "each drive has its own byte";
  // F: belongs to a socket, so the index is valid and the empty socket is the trouble; a letter
  // that no socket has is a bad argument instead.
  send(5, 1, &code);
  EXPECT_EQ(code, CS_NO_CARD) << "F: sits on the empty socket";
  send(25, 1, &code);
  EXPECT_EQ(code, CS_BAD_ARGS) << "no socket has Z:";
  // The low byte of 0x104 is 4, the index of E:, so looking at one byte only would change the flag
  // of the wrong drive.
  send(0x104, 1, &code);
  EXPECT_EQ(code, CS_BAD_ARGS) << "an index beyond Z: is no E: in disguise";
}

TEST_F(RequestTest, CardSizeIsKnownForFlashCardsOnly) {
  Packet flash(18, 0xBB), sram(18, 0xBB);
  flash.Set16(6, 0);
  sram.Set16(6, 1);
  // The word at byte 12 says whether the size is known, and the filler makes sure the sram answer
  // really writes its 0. An unknown size is still a successful request.
  sram.Set16(12, 0xEEEE);
  ASSERT_EQ(Send("BRENNIK", flash), 0u);
  ASSERT_EQ(Send("BRENNIK", sram), 0u);
  EXPECT_EQ(flash.Get16(12), 1);
  EXPECT_EQ(flash.Get32(14), 256u * 1024);
  EXPECT_EQ(sram.Get16(12), 0);
  EXPECT_EQ(sram.Get32(14), 0u);
}

TEST_F(RequestTest, PrivateFlagsStartAtTheirDefaultsAndPersist) {
  uint32_t code;
  // Indexed by flag number. There are five flags, so index 5 is the first one refused.
  const uint16_t defaults[5] = {1, 0, 0, 1, 0};
  for (uint32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(QueryFlag(i, &code), defaults[i]) << "flag " << i;
    EXPECT_EQ(code, 0u);
  }
  QueryFlag(5, &code);
  EXPECT_EQ(code, CS_BAD_ARGS);

  // Flag 1 goes from 0 to 1 and flag 0 from 1 to 0, so both directions must survive the reload,
  // while flag 3 shows that an untouched flag keeps its default of 1.
  Packet set(12, 0xC1);
  set.Set32(6, 1);
  set.Set16(10, 1);
  ASSERT_EQ(Send("BRENNIK", set), 0u);
  set.Set32(6, 0);
  set.Set16(10, 0);
  ASSERT_EQ(Send("BRENNIK", set), 0u);
  Reload();
  EXPECT_EQ(QueryFlag(0, &code), 0);
  EXPECT_EQ(QueryFlag(1, &code), 1);
  EXPECT_EQ(QueryFlag(3, &code), 1);

  // Cut to its low bits this would be flag 1, so the full 32 bits have to be checked.
  set.Set32(6, 0x80000001);  // not a flag index, whatever its low bits
  EXPECT_EQ(Send("BRENNIK", set), CS_BAD_ARGS);
  set.Set32(6, 2);
  set.Set16(10, 2);
  EXPECT_EQ(Send("BRENNIK", set), CS_BAD_ARGS) << "a flag is on or off";
}

TEST_F(RequestTest, ReadVerifyAndFtlSupportAreKeptInTheStateFile) {
  Packet verify(8, 0xB1), ftl(8, 0xBA);
  verify.Set16(6, 1);
  ftl.Set16(6, 0);
  ASSERT_EQ(Send("MIRVA", verify), 0u);
  ASSERT_EQ(Send("BRENNIK", ftl), 0u);
  // Both values are looked up in the file itself, which must already hold them as soon as the
  // requests have returned, without a reload.
  std::string state = ReadFile("bay.ini.state");
  EXPECT_NE(state.find("read_verify = on\n"), std::string::npos) << state;
  EXPECT_NE(state.find("ftl_support = off\n"), std::string::npos) << state;
  verify.Set16(6, 2);
  EXPECT_EQ(Send("MIRVA", verify), CS_BAD_ARGS);
  // The low byte of 0x100 is 0, which alone would pass as off; the whole word must be 0 or 1.
  ftl.Set16(6, 0x100);
  EXPECT_EQ(Send("BRENNIK", ftl), CS_BAD_ARGS);
  EXPECT_EQ(ReadFile("bay.ini.state"), state) << "a refused value changes nothing";
}

}  // namespace
}  // namespace baytest

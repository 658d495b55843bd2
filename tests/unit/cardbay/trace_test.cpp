// The trace: one line per DoCS and ZORP call with its arguments and result.
#include "bayfixture.h"

namespace baytest {
namespace {

TEST_F(BayTest, EveryCallLeavesOneLine) {
  // The order and the arguments of the calls below are matched line by line by the expected text,
  // so a call added here needs its line there.
  UseBay("[services]\ntrace = calls.log\n[socket 0]\nsize = 4K\nerase_block = 1K\ndrive = E\n");
  uint32_t handle = 0xFFFF, zero = 0;
  ZORPGethClient("TARNEX", &handle);
  // The failed lookup leaves the handle as it was: the later lines still show 0x0A01 from the
  // first call.
  ZORPGethClient("NOBODY", &handle);
  uint8_t info[17] = {};
  DoCS(CS_GET_CARD_SERVICES_INFO, nullptr, &zero, sizeof info, info);
  CardState(0);
  Packet allocation(21, 0xA1);
  DoCS(CS_GET_CLIENT_INFO, &handle, &zero, allocation.size(), allocation.data());
  DoCS(0x42, nullptr, &zero, 0, nullptr);
  // Hold opens the volume and then locks it, which accounts for two lines in the trace.
  Hold(DRIVE_E);
  uint8_t data[16];
  ZORPReadCommonMemory(DRIVE_E, 0x10, sizeof data, data);
  // Offset 0x1000 is 4096, the first byte past the 4K card, so the write fails and is traced with
  // result 0.
  ZORPWriteCommonMemory(DRIVE_E, 0x1000, sizeof data, data);
  uint32_t size, block;
  uint8_t flag = 0;
  ZORPGetFlashMediaParameters(DRIVE_E, &size, &block, &flag);
  ZORPEraseFlashCard(DRIVE_E, nullptr, nullptr, 0, nullptr, 2);
  uint32_t mode, power, code = 25;
  ZORPQueryPower(0, &mode, &power, &code);
  // Socket 3 is not in this bay. A failed query is traced with its return code in place of mode
  // and power.
  ZORPQueryPower(3, &mode, &power, &code);
  ZORPForceMediaChange(DRIVE_E, 0, handle);
  ZORPCloseTARNEXVolumes();

  // Output values follow the result only if the call succeeded, so the line for NOBODY shows no
  // handle. Functions known by name are traced by it, while 0x42 appears as a number.
  EXPECT_EQ(ReadFile("calls.log"),
            "ZORPGethClient(name=\"TARNEX\") = 0x0 handle=0x0A01\n"
            "ZORPGethClient(name=\"NOBODY\") = 0x1F\n"
            "DoCS(GetCardServicesInfo, length=17) = 0x0000\n"
            "DoCS(GetStatus, length=6, socket=0) = 0x0000\n"
            "DoCS(GetClientInfo, handle=0x0A01, length=21, subfunction=0xA1) = 0x0000\n"
            "DoCS(function=0x42, length=0) = 0x0015\n"
            "ZORPOpenTARNEXVolume(drive=5) = 0x1\n"
            "ZORPLockTARNEXVolume(drive=5) = 0x1\n"
            "ZORPReadCommonMemory(drive=5, offset=0x00000010, length=0x00000010) = 0x1\n"
            "ZORPWriteCommonMemory(drive=5, offset=0x00001000, length=0x00000010) = 0x0\n"
            "ZORPGetFlashMediaParameters(drive=5) = 0x1 size=0x00001000 erase_block=0x00000400 "
            "flag=0\n"
            "ZORPEraseFlashCard(drive=5, unit_limit=0x0002) = 0xFFFF\n"
            "ZORPQueryPower(socket=0) = 0x1 mode=0 power=1\n"
            "ZORPQueryPower(socket=3) = 0x0 cs_return=0x000B\n"
            "ZORPForceMediaChange(drive=5, socket=0, handle=0x0A01) = 0x1\n"
            "ZORPCloseTARNEXVolumes() = 0x1\n");
}

TEST_F(BayTest, CallsWhileCardServicesAreAbsentAreTracedAsFailed) {
  // The trace setting has to work even when the services are absent, so that a failing run can
  // still be followed. DoCS answers 0x0019 here and ZORPGethClient 0x1, not the 0x1F of an unknown
  // name.
  UseBay("[services]\npresent = no\ntrace = calls.log\n");
  uint8_t info[17] = {};
  uint32_t handle = 0xFFFF;
  DoCS(CS_GET_CARD_SERVICES_INFO, nullptr, nullptr, sizeof info, info);
  ZORPGethClient("TARNEX", &handle);
  EXPECT_EQ(ReadFile("calls.log"),
            "DoCS(GetCardServicesInfo, length=17) = 0x0019\n"
            "ZORPGethClient(name=\"TARNEX\") = 0x1\n");
}

TEST_F(BayTest, TraceIsAppendedRunAfterRun) {
  // The line already in the file must survive both runs, which shows that the trace is opened for
  // appending. Reload stands for the start of the second run.
  WriteFile("calls.log", "earlier\n");
  UseBay("[services]\ntrace = calls.log\n");
  // No socket has the letter E in this bay, so both lookups give 0xFFFF.
  ZORPDrive2Skt(DRIVE_E);
  Reload();
  ZORPDrive2Skt(DRIVE_E);
  EXPECT_EQ(ReadFile("calls.log"),
            "earlier\nZORPDrive2Skt(drive=5) = 0xFFFF\nZORPDrive2Skt(drive=5) = 0xFFFF\n");
}

}  // namespace
}  // namespace baytest

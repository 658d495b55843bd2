// Card memory transfers on a volume this process holds.
#include "cardlibs/zorp.h"
#include "cardmemory.h"
#include "traceformat.h"
#include "zorpcall.h"

using namespace cardbay;

namespace {

// Runs only for a traced call, which spares the other transfers the string work.
std::string TransferArguments(uint32_t drive, uint32_t offset, uint32_t length) {
  return DriveArgument(drive) + ", offset=" + Hex(offset, 8) + ", length=" + Hex(length, 8);
}

}  // namespace

extern "C" uint32_t ZORPReadCommonMemory(uint32_t drive, uint32_t offset, uint32_t length,
                                         void* buffer) {
  // The lambdas may capture by reference, as RunZorpTransfer is done with them before it returns.
  return RunZorpTransfer(
      "ZORPReadCommonMemory", [&] { return TransferArguments(drive, offset, length); },
      [&](Bay& bay) -> uint32_t {
        uint16_t socket;
        // The same 0 that the caller gets without a bay or Card Services.
        if (!HeldDrive(bay, drive, &socket)) return 0;
        return ReadCardMemory(bay, socket, offset, length, static_cast<uint8_t*>(buffer));
      });
}

extern "C" uint32_t ZORPWriteCommonMemory(uint32_t drive, uint32_t offset, uint32_t length,
                                          const void* buffer) {
  // As a transfer, this call does not write out the card write held back; the next call made
  // through RunZorpCall does.
  return RunZorpTransfer(
      "ZORPWriteCommonMemory", [&] { return TransferArguments(drive, offset, length); },
      [&](Bay& bay) -> uint32_t {
        uint16_t socket;
        if (!HeldDrive(bay, drive, &socket)) return 0;
        return WriteCardMemory(bay, socket, offset, length, static_cast<const uint8_t*>(buffer));
      });
}

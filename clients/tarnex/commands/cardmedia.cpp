/*
 * Each transfer cuts the library's answer to 16 bits, returns it, and sets stopped_ when it is
 * zero; no later success clears it again.
 */
#include "commands/cardmedia.h"

#include "cardlibs/zorp.h"

uint16_t CardMedia::Read(uint32_t offset, uint32_t length, void* buffer) {
  const auto result = static_cast<uint16_t>(ZORPReadCommonMemory(drive_, offset, length, buffer));
  if (result == 0) stopped_ = true;
  return result;
}

uint16_t CardMedia::Write(uint32_t offset, uint32_t length, const void* buffer) {
  const auto result = static_cast<uint16_t>(ZORPWriteCommonMemory(drive_, offset, length, buffer));
  if (result == 0) stopped_ = true;
  return result;
}

// The Card Services entry point of the KELVA library.
//
// On the original 32-bit system every argument is 32 bits wide; addresses are carried
// here as native pointers so that the same declaration serves 64-bit hosts.
#pragma once

#include <cstdint>

extern "C" {

// Card Services function codes.
enum : uint32_t {
  CS_GET_CLIENT_INFO = 0x03,
  CS_GET_CARD_SERVICES_INFO = 0x0B,
  CS_GET_STATUS = 0x0C,
};

// Card Services return codes (low 16 bits of the result).
enum : uint32_t {
  CS_SUCCESS = 0x00,
  CS_BAD_SOCKET = 0x0B,
  CS_NO_CARD = 0x14,
  CS_UNSUPPORTED_FUNCTION = 0x15,
  CS_OUT_OF_RESOURCE = 0x19,
  CS_BAD_ARGS = 0x1C,
  CS_IN_USE = 0x1E,
  CS_BAD_HANDLE = 0x21,
};

// CardState bits of the GetStatus reply.
enum : uint16_t {
  CS_CARD_WRITE_PROTECTED = 0x0001,
  CS_CARD_DETECTED = 0x0080,
};

// function:  Card Services function code
// handle:    variable holding the client handle (null when the function takes none)
// pointer:   variable holding 0
// argLength: length of the argument packet in bytes
// argPacket: the argument packet, little-endian fields
// Returns the Card Services return code; 0 is success.
uint32_t DoCS(uint32_t function, uint32_t* handle, uint32_t* pointer, uint32_t argLength,
              uint8_t* argPacket);
}

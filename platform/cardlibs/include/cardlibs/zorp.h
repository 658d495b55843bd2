// The driver-interface library (ZORP): TARNEX volumes, socket power, flash media
// parameters, FLASH erase, FTL building and card memory access.
//
// Arguments are 32 bits wide, in the library's order; buffers and out values are native
// pointers. A drive is its number (1 = A:) in the low 8 bits, a socket its number in the
// low 16 bits. Results documented as "w" are read from their low 16 bits.
#pragma once

#include <cstdint>

extern "C" {

// Called for every bad erase block; appends it to `list` and returns 1.
typedef uint32_t (*ZorpBadBlockCallback)(uint32_t block, void* list);
// Called with the percentage done; returns 1 to go on, 0 to stop.
typedef uint32_t (*ZorpProgressCallback)(uint32_t percent);

enum : uint32_t { ZORP_CLIENT_NOT_INSTALLED = 31 };

// 0 with the client's handle in the low 16 bits of *handle; ZORP_CLIENT_NOT_INSTALLED for a
// driver that is not installed.
uint32_t ZORPGethClient(const char* clientName, uint32_t* handle);

uint32_t ZORPOpenTARNEXVolume(uint32_t drive);     // w, non-zero = open
uint32_t ZORPLockTARNEXVolume(uint32_t drive);     // w, non-zero = held exclusively
uint32_t ZORPCloseTARNEXVolume(uint32_t drive);    // result ignored
uint32_t ZORPCloseTARNEXVolumes(void);             // releases every volume of the process
uint32_t ZORPIsTARNEXVolume(uint32_t drive);       // w, non-zero = a TARNEX volume
uint32_t ZORPUnMountTARNEXVolume(uint32_t drive);  // w, exactly 1 = unmounted
uint32_t ZORPDrive2Skt(uint32_t drive);            // w socket, 0xFFFF = failure
// w, non-zero = the socket was reset.
uint32_t ZORPForceMediaChange(uint32_t drive, uint32_t socket, uint32_t clientHandle);
uint32_t ZORPGetCardMediaType(uint32_t drive);  // w: 5 FLASH, 0xFFFF failure
// w, 1 = success.
uint32_t ZORPGetFlashMediaParameters(uint32_t drive, uint32_t* mediaSize, uint32_t* eraseBlockSize,
                                     uint8_t* flag);
// w: 0xFFFF = done, else the erase block where it stopped.
uint32_t ZORPEraseFlashCard(uint32_t drive, ZorpBadBlockCallback onBadBlock,
                            ZorpProgressCallback onProgress, uint32_t reserved, void* badBlockList,
                            uint32_t unitLimit);
// w, non-zero = success.
uint32_t ZORPProduceFTLFormat(uint32_t drive, uint32_t reserved1, uint32_t unitCount,
                              uint32_t unitSize, ZorpProgressCallback onProgress,
                              uint32_t reserved2, void* badBlockList, uint32_t unitLimit);
// w, non-zero = transferred.
uint32_t ZORPReadCommonMemory(uint32_t drive, uint32_t offset, uint32_t length, void* buffer);
uint32_t ZORPWriteCommonMemory(uint32_t drive, uint32_t offset, uint32_t length,
                               const void* buffer);
uint32_t ZORPIsDriveRemoved(uint32_t drive);           // w, non-zero = card taken out
uint32_t ZORPSetFlagMediaInfoChanged(uint32_t drive);  // result ignored
// mode: 0 Active, 1 Idle, 2 StandBy, 3 Sleep; power: 1 = on; csReturn preset by the
// caller. w, non-zero = success.
uint32_t ZORPQueryPower(uint32_t socket, uint32_t* mode, uint32_t* power, uint32_t* csReturn);
uint32_t ZORPRemovePower(uint32_t socket);   // w, exactly 1 = success
uint32_t ZORPRestorePower(uint32_t socket);  // w, exactly 1 = success
}

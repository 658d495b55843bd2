// Data files of the raw transfer and the host side of the FFS2 copies: plain byte files
// reached through file streams without text translation.
#pragma once

#include <cstdint>
#include <cstdio>

namespace host {

constexpr uint16_t NO_DATA_FILE = 0xFFFF;
constexpr uint32_t UNKNOWN_FILE_LENGTH = 0xFFFFFFFF;

// 1 when the file system reports that the name exists (a file or a directory), else 0.
uint16_t FileExists(const char* name);

// Opens the file with "w+b" (created or truncated) when forWriting is non-zero, else with
// "rb", and stores the stream in *file. Returns the stream's descriptor number, or
// NO_DATA_FILE (with *file null) when the open fails; a directory is never opened.
uint16_t OpenDataFile(const char* name, uint16_t forWriting, std::FILE** file);

// As OpenDataFile, but a symbolic link standing at the name (on Windows: any reparse
// point) is not followed: the open fails, and neither the link nor what it leads to is
// touched. For writing into a tree without reaching outside it.
uint16_t OpenDataFileNoFollow(const char* name, uint16_t forWriting, std::FILE** file);

// Flushes, then closes the stream; a null stream is passed over.
void CloseDataFile(std::FILE* file);

// Length in bytes of the open file as the file system holds it, or UNKNOWN_FILE_LENGTH when
// it cannot be told: not a plain disk file, or too long for 32 bits.
uint32_t GetDataFileLength(std::FILE* file);

// Move count bytes between the stream and the buffer. 1 when exactly count bytes were
// moved, else 0. A write counts only once its bytes have left the stream's buffer, so a
// full disk is seen at the block that meets it and not when the file is closed.
uint16_t ReadDataBlock(std::FILE* file, void* buffer, uint16_t count);
uint16_t WriteDataBlock(std::FILE* file, const void* buffer, uint16_t count);

}  // namespace host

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

// Flushes, then closes the stream; a null stream is passed over.
void CloseDataFile(std::FILE* file);

// What a copy carries with a file besides its bytes: the MS-DOS date and time (filetime.h)
// and the carried attributes (fileattributes.h).
struct DataFileDetails {
  uint16_t date = 0;  // date and time 0: the host's time has no MS-DOS form
  uint16_t time = 0;
  uint8_t attributes = 0;
};

// Opens the file for reading as OpenDataFile does and tells, in the same step, its length
// (as GetDataFileLength) and its details as GetHostFileTime and GetHostFileAttributes give
// them for the name (0 where they cannot be told). Where the host allows, all of it comes
// from the open file, read once.
uint16_t OpenDataFileWithDetails(const char* name, std::FILE** file, uint32_t* length,
                                 DataFileDetails* details);

// Closes a stream this run has written, as CloseDataFile does, and gives the file the
// details: the date and time as SetHostFileTime (a date or time that names no moment
// changes none), then the attributes as SetHostFileAttributes. Where the host allows, both
// are set on the open file, before it is closed; else by name, after. A null stream is
// passed over.
void CloseDataFileWithDetails(std::FILE* file, const char* name, const DataFileDetails& details);

// Length in bytes of the open file as the file system holds it, or UNKNOWN_FILE_LENGTH when
// it cannot be told: not a plain disk file, or too long for 32 bits.
uint32_t GetDataFileLength(std::FILE* file);

// Move count bytes between the stream and the buffer. 1 when exactly count bytes were
// moved, else 0. A write counts only once its bytes have left the stream's buffer, so a
// full disk is seen at the block that meets it and not when the file is closed.
uint16_t ReadDataBlock(std::FILE* file, void* buffer, uint16_t count);
uint16_t WriteDataBlock(std::FILE* file, const void* buffer, uint16_t count);

}  // namespace host

// The status word of directory entries and file information entries. Every test looks at
// the low byte only; a cleared bit records a step that has happened.
#pragma once

#include <cstdint>

namespace ffs2 {

enum EntryKind : uint16_t {
  ENTRY_DIRECTORY = 0,
  ENTRY_FILE = 1,
  ENTRY_FILE_INFO = 2,
  ENTRY_INVALID = 3,  // makes the structure invalid and ends any walk
};

constexpr uint16_t STATUS_ACTIVE = 0x0001;          // 0: deleted, stays in its chain
constexpr uint16_t STATUS_CURRENT = 0x0002;         // 0: a later entry holds date and time
constexpr uint16_t STATUS_PRIMARY_OPEN = 0x0010;    // 0: pointer at offset 6 written
constexpr uint16_t STATUS_SECONDARY_OPEN = 0x0020;  // 0: replaced by `secondary`
constexpr uint16_t STATUS_SIBLING_OPEN = 0x0040;    // 0: pointer at offset 2 written

constexpr uint16_t STATUS_ROOT_DIRECTORY = 0xFFF3;
constexpr uint16_t STATUS_NEW_DIRECTORY = 0x00F3;
constexpr uint16_t STATUS_NEW_FILE = 0x00F7;
constexpr uint16_t STATUS_NEW_FILE_INFO = 0xFCBB;  // written with its extent: bit 6 clear

uint16_t EntryType(uint16_t status);
bool IsActive(uint16_t status);
bool IsReplaced(uint16_t status);
bool HasCurrentDateTime(uint16_t status);

}  // namespace ffs2

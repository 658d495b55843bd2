// What the two copy commands share about host paths, their lines and their buffer.
#pragma once

#include <cstdint>
#include <string>

#include "console/runcontext.h"

// Data moves between card and host in pieces of this size.
constexpr uint16_t COPY_BUFFER_SIZE = 65535;

// The directory, the host's separator unless the directory ends with one, the name.
std::string JoinHostPath(const std::string& directory, const std::string& name);

// True when the copies print nothing (silent mode, or no console stream).
bool CopySilent(const RunContext& run);

// "'%s'. Copied" or "'%s'. Copy failed" for one entry (nothing in silent mode).
void PrintCopyResult(const RunContext& run, const std::string& name, uint16_t result);

// No page pause while a copy prints its lines; afterwards paging is on again with no page
// length, so the pause comes only after the line count has wrapped.
class CopyPaging {
 public:
  CopyPaging();
  ~CopyPaging();
  CopyPaging(const CopyPaging&) = delete;
  CopyPaging& operator=(const CopyPaging&) = delete;
};

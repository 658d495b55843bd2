/*
 * Builds the copies' host paths and result lines, and holds console paging off for the lifetime of
 * a CopyPaging object.
 */
#include "commands/copyshared.h"

#include "console/outputstream.h"
#include "host/hostpath.h"

std::string JoinHostPath(const std::string& directory, const std::string& name) {
  const char separator = host::PathSeparator();
  // With '/' as separator, both "/" and an empty directory joined with "A" give "/A".
  if (!directory.empty() && directory.back() == separator) return directory + name;
  return directory + separator + name;
}

bool CopySilent(const RunContext& run) {
  return run.silent || Output == nullptr;
}

void PrintCopyResult(const RunContext& run, const std::string& name, uint16_t result) {
  if (CopySilent(run)) return;
  Output->Print(result != 0 ? "'%s'. Copied\n" : "'%s'. Copy failed\n", name.c_str());
}

CopyPaging::CopyPaging() {
  Output->pagingOn = 0;
}

CopyPaging::~CopyPaging() {
  Output->pageLines = 0;
  Output->pagingOn = 1;
}

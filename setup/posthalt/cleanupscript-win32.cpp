#include "posthalt/cleanupscript-win32.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "posthalt/cleanupbatch.h"
#include "posthalt/oemtext-win32.h"
#include "posthalt/pathbuffer-win32.h"
#include "posthalt/runonce-win32.h"

namespace posthalt {

namespace {

// A path that did not fit is not used: cut short it would name another file.
bool ReadPath(DWORD length, const char* buffer, std::string& path) {
  if (length == 0 || length >= kPathBufferSize) return false;
  path.assign(buffer, length);
  return true;
}

// Writes the whole text in text mode (each "\n" becomes CR LF). A file that could not be
// written completely is removed: a cut batch file could erase some other file.
bool WriteTextFile(const std::string& path, const std::string& text) {
  FILE* file = std::fopen(path.c_str(), "wt");
  if (file == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  const bool closed = std::fclose(file) == 0;
  if (written && closed) return true;
  std::remove(path.c_str());
  return false;
}

}  // namespace

void WriteCleanupScript() {
  char programBuffer[kPathBufferSize];
  std::string programPath;
  if (!ReadPath(GetModuleFileNameA(nullptr, programBuffer, kPathBufferSize), programBuffer,
                programPath)) {
    return;
  }
  char tempBuffer[kPathBufferSize];
  std::string tempDirectory;
  if (!ReadPath(GetTempPathA(kPathBufferSize, tempBuffer), tempBuffer, tempDirectory)) {
    return;
  }
  const std::string batchPath = CleanupBatchPath(tempDirectory);
  // The batch file names the paths as the command interpreter will read them. A path that
  // cannot be written so is not used, as one that does not fit.
  std::string programInBatch;
  std::string batchInBatch;
  if (!AnsiToOem(programPath, programInBatch) || !AnsiToOem(batchPath, batchInBatch)) return;
  if (!WriteTextFile(batchPath, CleanupBatchText(programInBatch, batchInBatch))) return;
  RegisterRunOnce(kRunOnceValueName, RunOnceCommand(batchPath));
}

}  // namespace posthalt

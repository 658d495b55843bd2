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

// Whether ansi is exactly the path the system also gave in its wide form. A letter that the
// ANSI code page lacks comes out of the ANSI functions as a look-alike ("O" for an omega) or
// as '?', a wildcard to erase: either would name other files, so such a path is not used,
// as one that does not fit.
bool SameAsWide(const std::string& ansi, const wchar_t* wide, DWORD wideLength) {
  if (wideLength == 0 || wideLength >= kPathBufferSize) return false;
  const int ansiLength = static_cast<int>(ansi.size());
  const int length = MultiByteToWideChar(CP_ACP, 0, ansi.data(), ansiLength, nullptr, 0);
  if (length != static_cast<int>(wideLength)) return false;
  std::wstring back(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), ansiLength, &back[0], length);
  return back.compare(0, back.size(), wide, wideLength) == 0;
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
  wchar_t programWide[kPathBufferSize];
  wchar_t tempWide[kPathBufferSize];
  if (!SameAsWide(programPath, programWide,
                  GetModuleFileNameW(nullptr, programWide, kPathBufferSize)) ||
      !SameAsWide(tempDirectory, tempWide, GetTempPathW(kPathBufferSize, tempWide))) {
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

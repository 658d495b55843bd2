// Drives every walk the FFS2 commands make over a mounted volume: the listing of every
// directory (entered by name, as the copy commands do), date, time and attributes, a full
// read of every file, the check walk, and optionally new directories and files. Used by
// the hostile-card tests and by the fuzz target; on any card contents it must end.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ffs2/chainguard.h"
#include "ffs2/entryname.h"
#include "ffs2/entrystatus.h"
#include "ffs2/ffs2volume.h"
#include "ffs2/spacecount.h"

using namespace ffs2;

namespace ffs2test {

struct ExerciseResult {
  uint32_t directories = 0;
  uint32_t files = 0;
  uint64_t bytesRead = 0;
  std::vector<Error> listingErrors;  // how each directory walk ended
  std::vector<Error> readErrors;     // how each file read ended
  Error checkError = Error::None;
  SpaceCounters counters;
};

class VolumeExercise {
 public:
  explicit VolumeExercise(Ffs2Volume& volume) : volume_(volume) {}

  // Called in every directory entered, before its own walk (the listing command, say).
  std::function<void(Ffs2Volume&, EntryPointer)> onDirectory;

  ExerciseResult Run(bool writes) {
    here_ = volume_.RootPath();
    ListDirectory();
    result_.checkError = CountTree(volume_, NO_ENTRY, &result_.counters);
    if (writes) WriteSome();
    return result_;
  }

 private:
  // Directories are entered by name; one entered before (the same entry reached twice
  // through a looping or shared chain) is not listed again.
  void ListDirectory() {
    if (!entered_.Visit(here_.Current())) return;
    if (onDirectory) onDirectory(volume_, here_.Current());
    std::vector<std::string> subdirectories;
    DirectoryCursor cursor;
    DirectoryEntry entry;
    Error walk = volume_.FirstEntry(here_.Current(), &cursor, &entry);
    for (; walk == Error::None && cursor.AtEntry(); walk = volume_.NextEntry(&cursor, &entry)) {
      const std::string name = ComponentName(entry.name, entry.extension);
      const uint16_t type = EntryType(entry.status);
      if (type == ENTRY_DIRECTORY) {
        ++result_.directories;
        subdirectories.push_back(name);
      } else if (type == ENTRY_FILE) {
        ++result_.files;
        uint16_t date = 0, time = 0;
        uint8_t attributes = 0;
        volume_.GetDateTimeAttributes(cursor.pointer, &date, &time, &attributes);
        if (name.find('\\') == std::string::npos) ReadFile(name);
      }
    }
    result_.listingErrors.push_back(walk);
    for (const std::string& name : subdirectories) {
      if (name.empty() || name == "." || name == ".." || name.find('\\') != std::string::npos)
        continue;
      if (volume_.ChangeDirectory(&here_, name.c_str()) != Error::None) continue;
      ListDirectory();
      volume_.ChangeDirectory(&here_, "..");
    }
  }

  void ReadFile(const std::string& path) {
    uint16_t handle = 0xFFFF;
    Error error = volume_.OpenCardFile(here_, path.c_str(), &handle);
    uint8_t buffer[4096];
    for (uint16_t n = sizeof buffer; error == Error::None && n == sizeof buffer;) {
      error = volume_.ReadCardFile(handle, buffer, sizeof buffer, &n);
      result_.bytesRead += n;
    }
    result_.readErrors.push_back(error);
    if (handle != 0xFFFF) volume_.CloseCardFile(handle);
  }

  void WriteSome() {
    volume_.ChangeDirectory(&here_, "\\");
    volume_.MakeCardDirectory(here_, "FUZZ.DIR");
    const uint8_t data[700] = {0x5A};
    for (const char* path : {"FUZZ.DIR\\ONE.BIN", "TWO"}) {
      uint16_t handle = 0xFFFF;
      if (volume_.CreateCardFile(here_, path, 0x20, 0x3A21, 0x6000, &handle) != Error::None)
        continue;
      uint16_t written = 0;
      volume_.WriteCardFile(handle, data, sizeof data, &written);
      volume_.WriteCardFile(handle, data, 0, &written);
      volume_.CloseCardFile(handle);
      ReadFile(path);
    }
  }

  Ffs2Volume& volume_;
  ChainGuard entered_;
  DirectoryPath here_;
  ExerciseResult result_;
};

}  // namespace ffs2test

// Drives every operation of the FFS2 façade over a card: the whole tree listed, stated and
// read, then (optionally) every kind of change on what was found. Used by the fuzz
// target; on any card contents every operation must end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ffs2/memorymedia.h"
#include "ffs2/volume.h"

namespace ffs2test {

class FacadeExercise {
 public:
  // The tree is walked this deep and this wide at most: a card whose directories lead
  // back into themselves has paths without end.
  static constexpr int DEEPEST = 12;
  static constexpr size_t MOST_ENTRIES = 2000;

  FacadeExercise(const std::vector<uint8_t>& image, uint32_t blockSize)
      : media_(image), volume_(media_), blockSize_(blockSize) {}

  void Run(bool writes) {
    const auto size = static_cast<uint32_t>(media_.Image().size());
    uint32_t probed = 0;
    ffs2::Volume::Probe(media_, size, &probed);
    if (volume_.Mount(size, blockSize_) != ffs2::Error::None) return;
    Walk("", 0);
    ffs2::SpaceInfo space;
    volume_.Space(&space);
    if (!writes) return;
    const std::vector<std::string> found = paths_;
    for (size_t i = 0; i < found.size() && i < 40; ++i) Change(found[i], i);
    volume_.CreateFile("/FUZZ.NEW", 0x20, 1, 2);
    volume_.MakeDirectory("/FUZZ.DIR", 1, 2);
    volume_.Write("/FUZZ.NEW", 10, "data", 4);
    Walk("", 0);
  }

 private:
  void Walk(const std::string& directory, int depth) {
    if (depth > DEEPEST) return;
    std::vector<ffs2::EntryInfo> entries;
    volume_.ReadDirectory(directory.empty() ? "/" : directory, &entries);
    for (const ffs2::EntryInfo& info : entries) {
      if (paths_.size() >= MOST_ENTRIES) return;
      const std::string path = directory + "/" + info.name;
      paths_.push_back(path);
      ffs2::EntryInfo stat;
      volume_.Stat(path, &stat);
      if (info.directory) {
        Walk(path, depth + 1);
      } else {
        uint8_t buffer[4096];
        uint32_t got = 0;
        for (uint64_t offset = 0; offset < info.size && offset < (1u << 20); offset += got) {
          if (volume_.Read(path, offset, sizeof buffer, buffer, &got) != ffs2::Error::None ||
              got == 0)
            break;
        }
      }
    }
  }

  void Change(const std::string& path, size_t which) {
    switch (which % 9) {
      case 0: volume_.Write(path, 1, "xy", 2); break;
      case 1: volume_.Write(path, 70000, "z", 1); break;
      case 2: volume_.Truncate(path, 3); break;
      case 3: volume_.SetAttributes(path, 0x21); break;
      case 4: volume_.SetDateTime(path, 3, 4); break;
      case 5: volume_.Rename(path, path + "X"); break;
      case 6: volume_.Rename(path, "/FUZZMOVE"); break;
      case 7: volume_.Remove(path); break;
      case 8: volume_.RemoveDirectory(path); break;
    }
  }

  ffs2::MemoryMedia media_;
  ffs2::Volume volume_;
  uint32_t blockSize_;
  std::vector<std::string> paths_;
};

}  // namespace ffs2test

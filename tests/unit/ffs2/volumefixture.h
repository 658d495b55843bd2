// A mounted in-memory volume made from a text image (see ffs2image.h), with helpers to
// list a directory and read a whole file.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ffs2/entryname.h"
#include "ffs2/ffs2image.h"
#include "ffs2/memoryvolume.h"

using namespace ffs2;

namespace ffs2test {

// Three small blocks: block 0 (boot record, root), the spare, logical block 1.
inline const char* const SMALL_CARD = "card 3 512\nformat\n";

inline std::unique_ptr<MemoryVolume> MountedVolume(const CardImage& card) {
  auto volume = std::make_unique<MemoryVolume>(card.bytes);
  EXPECT_EQ(volume->MountImage(card.blockSize), 1) << "the image must mount";
  return volume;
}

inline std::unique_ptr<MemoryVolume> MountedVolume(const std::string& text) {
  return MountedVolume(ImageScript::Build(text));
}

inline std::string NameOf(const DirectoryEntry& entry) {
  return ComponentName(entry.name, entry.extension);
}

// The names the walk of a directory yields, in order; without one, of the root.
inline std::vector<std::string> Listing(Ffs2Volume& volume, EntryPointer directory) {
  std::vector<std::string> names;
  DirectoryCursor cursor;
  DirectoryEntry entry;
  for (uint16_t found = volume.FirstEntry(directory, &cursor, &entry); found != 0;
       found = volume.NextEntry(&cursor, &entry))
    names.push_back(NameOf(entry));
  return names;
}

inline std::vector<std::string> Listing(Ffs2Volume& volume) {
  return Listing(volume, volume.RootDirectory());
}

// The whole data of a card file (path from `from`, or from the root) read in pieces of
// `piece` bytes; empty when it does not open. The volume's status tells how the reading
// ended.
inline Bytes ReadWholeFile(Ffs2Volume& volume, const DirectoryPath& from, const std::string& path,
                           uint16_t piece = 65535) {
  const uint16_t handle = volume.OpenCardFile(from, path.c_str());
  if (handle == 0xFFFF) return {};
  Bytes data;
  std::vector<uint8_t> buffer(piece);
  for (int calls = 0; calls < 100000 && volume.status == StatusOk; ++calls) {
    const uint16_t n = volume.ReadCardFile(handle, buffer.data(), piece);
    data.insert(data.end(), buffer.begin(), buffer.begin() + n);
  }
  const uint32_t ended = volume.status;
  volume.CloseCardFile(handle);
  volume.status = ended;
  return data;
}

inline Bytes ReadWholeFile(Ffs2Volume& volume, const std::string& path, uint16_t piece = 65535) {
  return ReadWholeFile(volume, volume.RootPath(), path, piece);
}

}  // namespace ffs2test

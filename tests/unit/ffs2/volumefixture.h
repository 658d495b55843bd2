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
  EXPECT_EQ(volume->MountImage(card.blockSize), Error::None) << "the image must mount";
  return volume;
}

inline std::unique_ptr<MemoryVolume> MountedVolume(const std::string& text) {
  return MountedVolume(ImageScript::Build(text));
}

inline std::string NameOf(const DirectoryEntry& entry) {
  return ComponentName(entry.name, entry.extension);
}

// The names the walk of a directory yields, in order; without one, of the root. `*ended`,
// when asked for, is how the walk ended.
inline std::vector<std::string> Listing(Ffs2Volume& volume, EntryPointer directory,
                                        Error* ended = nullptr) {
  std::vector<std::string> names;
  DirectoryCursor cursor;
  DirectoryEntry entry;
  Error walk = volume.FirstEntry(directory, &cursor, &entry);
  for (; walk == Error::None && cursor.AtEntry(); walk = volume.NextEntry(&cursor, &entry))
    names.push_back(NameOf(entry));
  if (ended != nullptr) *ended = walk;
  return names;
}

inline std::vector<std::string> Listing(Ffs2Volume& volume, Error* ended = nullptr) {
  return Listing(volume, volume.RootDirectory(), ended);
}

// The whole data of a card file (path from `from`, or from the root) read in pieces of
// `piece` bytes; empty when it does not open. `*ended`, when asked for, tells how the
// reading ended: None at the end of the file, else the error of the open or the read.
inline Bytes ReadWholeFile(Ffs2Volume& volume, const DirectoryPath& from, const std::string& path,
                           uint16_t piece = 65535, Error* ended = nullptr) {
  Error error = Error::None;
  if (ended == nullptr) ended = &error;
  uint16_t handle = 0xFFFF;
  *ended = volume.OpenCardFile(from, path.c_str(), &handle);
  if (*ended != Error::None) return {};
  Bytes data;
  std::vector<uint8_t> buffer(piece);
  for (int calls = 0; calls < 100000; ++calls) {
    uint16_t n = 0;
    *ended = volume.ReadCardFile(handle, buffer.data(), piece, &n);
    data.insert(data.end(), buffer.begin(), buffer.begin() + n);
    if (*ended != Error::None || n < piece) break;
  }
  volume.CloseCardFile(handle);
  return data;
}

inline Bytes ReadWholeFile(Ffs2Volume& volume, const std::string& path, uint16_t piece = 65535,
                           Error* ended = nullptr) {
  return ReadWholeFile(volume, volume.RootPath(), path, piece, ended);
}

}  // namespace ffs2test

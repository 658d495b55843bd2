// A façade volume on memory media, and what tests compare of it: the whole tree as the
// façade reads it (names, kinds, sizes, attributes, dates, data).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ffs2/cuttingmedia.h"
#include "ffs2/memorymedia.h"
#include "ffs2/volume.h"

using namespace ffs2;

namespace ffs2test {

constexpr uint16_t A_DATE = 0x3A21;  // 1.1.2009
constexpr uint16_t A_TIME = 0x6000;  // 12:00:00

// One entry of a tree as the façade shows it; a file with its data.
struct TreeEntry {
  bool directory = false;
  uint8_t attributes = 0;
  uint16_t date = 0;
  uint16_t time = 0;
  std::vector<uint8_t> data;
  bool operator==(const TreeEntry& other) const {
    return directory == other.directory && attributes == other.attributes && date == other.date &&
           time == other.time && data == other.data;
  }
};
// By full path ("/DOCS/A.TXT").
using Tree = std::map<std::string, TreeEntry>;

// Everything under the root through ReadDirectory, Stat and Read; false (with a failure
// noted) when an operation fails.
inline bool ReadTree(Volume& volume, Tree* tree, const std::string& directory = "") {
  std::vector<EntryInfo> entries;
  const Error listed = volume.ReadDirectory(directory.empty() ? "/" : directory, &entries);
  if (listed != Error::None) {
    ADD_FAILURE() << "listing " << directory << ": " << ErrorText(listed);
    return false;
  }
  for (const EntryInfo& info : entries) {
    const std::string path = directory + "/" + info.name;
    TreeEntry entry;
    entry.directory = info.directory;
    entry.attributes = info.attributes;
    entry.date = info.date;
    entry.time = info.time;
    EntryInfo stat;
    const Error stated = volume.Stat(path, &stat);
    if (stated != Error::None || stat.size != info.size || stat.directory != info.directory) {
      ADD_FAILURE() << "stat " << path << ": " << ErrorText(stated);
      return false;
    }
    if (info.directory) {
      if (!ReadTree(volume, tree, path)) return false;
    } else {
      entry.data.resize(info.size);
      uint32_t got = 0;
      const Error read =
          volume.Read(path, 0, static_cast<uint32_t>(info.size) + 1, entry.data.data(), &got);
      if (read != Error::None || got != info.size) {
        ADD_FAILURE() << "read " << path << ": " << ErrorText(read) << ", " << got << " of "
                      << info.size;
        return false;
      }
    }
    (*tree)[path] = std::move(entry);
  }
  return true;
}

// Memory media with the card's FLASH rules and write verify on (that a test may cut, see
// cuttingmedia.h), and the façade on it.
struct FacadeCard {
  explicit FacadeCard(std::vector<uint8_t> image, uint32_t blockSize)
      : media(std::move(image)), volume(media), blockSize(blockSize) {
    media.SetWriteVerify(true);
  }
  Error Mount() { return volume.Mount(static_cast<uint32_t>(media.Image().size()), blockSize); }

  CuttingMedia media;
  Volume volume;
  uint32_t blockSize;
};

// An erased card of `blocks` blocks, formatted by the library and mounted.
inline std::unique_ptr<FacadeCard> FreshCard(uint32_t blocks = 8, uint32_t blockSize = 4096) {
  std::vector<uint8_t> image(size_t{blocks} * blockSize, 0xFF);
  MemoryMedia formatter(image);
  EXPECT_EQ(Volume::Format(formatter, static_cast<uint32_t>(image.size()), blockSize), Error::None);
  auto card = std::make_unique<FacadeCard>(formatter.Image(), blockSize);
  EXPECT_EQ(card->Mount(), Error::None);
  return card;
}

inline std::vector<uint8_t> Filler(size_t length, uint8_t seed) {
  std::vector<uint8_t> bytes(length);
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 13 + i / 509);
  return bytes;
}

}  // namespace ffs2test

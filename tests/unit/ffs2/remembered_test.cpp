// A volume that keeps what it read (the card pages, and the trailers, room and places of
// its blocks) must write exactly what one that reads the card again every time writes,
// and find exactly the same, on sound and on broken cards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "exercise.h"
#include "ffs2/ffs2image.h"
#include "ffs2/memoryvolume.h"
#include "rememberingvolume.h"

using namespace ffs2;

namespace fs = std::filesystem;
using namespace ffs2test;

namespace {

// Fills the card with directories and files of growing size until it is full.
void FillCard(Ffs2Volume& volume, std::vector<uint32_t>* statuses) {
  std::vector<uint8_t> data(9000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + i / 251);
  for (int d = 0; d < 6; ++d) {
    const std::string directory = "D" + std::to_string(d);
    statuses->push_back(
        static_cast<uint32_t>(volume.MakeCardDirectory(volume.RootPath(), directory.c_str())));
    for (int f = 0; f < 8; ++f) {
      const std::string path = directory + "\\F" + std::to_string(f) + ".BIN";
      uint16_t handle = 0xFFFF;
      statuses->push_back(static_cast<uint32_t>(
          volume.CreateCardFile(volume.RootPath(), path.c_str(), 0x20, 0x3A21, 0x6000, &handle)));
      if (handle == 0xFFFF) continue;
      const uint16_t length = static_cast<uint16_t>((d * 8 + f) * 190 % data.size());
      uint16_t written = 0;
      statuses->push_back(
          static_cast<uint32_t>(volume.WriteCardFile(handle, data.data(), length, &written)));
      statuses->push_back(written);
      volume.CloseCardFile(handle);
      EntryPointer found = NO_ENTRY;
      statuses->push_back(
          static_cast<uint32_t>(volume.FindFile(volume.RootPath(), path.c_str(), &found)));
      statuses->push_back(found);
    }
  }
}

struct Outcome {
  ExerciseResult exercise;
  std::vector<uint32_t> statuses;
};

template <typename Volume>
Outcome Run(Volume& volume, uint32_t blockSize, bool fill) {
  Outcome outcome;
  if (volume.MountImage(blockSize) != Error::None) return outcome;
  if (fill) FillCard(volume, &outcome.statuses);
  outcome.exercise = VolumeExercise(volume).Run(true);
  return outcome;
}

void ExpectSameRun(const CardImage& card, bool fill, bool writeVerify, const std::string& what) {
  LoggedVolume plain(card.bytes);
  RememberingVolume remembering(card.bytes);
  plain.SetWriteVerify(writeVerify);
  remembering.SetWriteVerify(writeVerify);
  const Outcome a = Run(plain, card.blockSize, fill);
  const Outcome b = Run(remembering, card.blockSize, fill);
  EXPECT_EQ(a.statuses, b.statuses) << what;
  EXPECT_EQ(a.exercise.directories, b.exercise.directories) << what;
  EXPECT_EQ(a.exercise.files, b.exercise.files) << what;
  EXPECT_EQ(a.exercise.bytesRead, b.exercise.bytesRead) << what;
  EXPECT_EQ(a.exercise.listingErrors, b.exercise.listingErrors) << what;
  EXPECT_EQ(a.exercise.readErrors, b.exercise.readErrors) << what;
  EXPECT_EQ(a.exercise.checkError, b.exercise.checkError) << what;
  EXPECT_TRUE(plain.writes == remembering.writes)
      << what << ": " << plain.writes.size() << " writes against " << remembering.writes.size();
  EXPECT_TRUE(plain.Image() == remembering.Image()) << what;
  EXPECT_LT(remembering.cardReads, plain.Reads()) << what << ": nothing was kept";
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

TEST(RememberedStructures, FillingACardWritesTheSameBytes) {
  for (bool verify : {false, true})
    ExpectSameRun(ImageScript::Build("card 8 2048\nformat\n"), true, verify,
                  verify ? "with write verify" : "without write verify");
}

TEST(RememberedStructures, WritesOntoBytesThatWereNotErased) {
  // Space the tables call free but whose bytes are not erased: what lands there is what
  // the card makes of it (FLASH keeps only the bits both have), not what was written.
  std::string script = "card 4 2048\nformat\n";
  for (int offset : {0x200, 0x1000, 0x1800}) {
    script += "poke " + std::to_string(offset);
    for (int i = 0; i < 1500; ++i) script += i % 3 ? " F0" : " 0F";
    script += "\n";
  }
  ExpectSameRun(ImageScript::Build(script), true, false, "garbage in free space");
}

TEST(RememberedStructures, BrokenCardsGiveTheSameWalksAndWrites) {
  const fs::path seeds = TARNEX_FUZZ_SEEDS_DIR;
  int cards = 0;
  for (const auto& item : fs::directory_iterator(seeds)) {
    if (item.path().extension() != ".txt") continue;
    ExpectSameRun(ImageScript::Build(ReadText(item.path())), false, false,
                  item.path().filename().string());
    ++cards;
  }
  EXPECT_GT(cards, 5);
}

// The log of the block map's writes: what its readers find in it, and what it lets go.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "writelog.h"

using namespace ffs2;

namespace {

// Write number i gets offset i * 100, so a test can tell from the offset which write a position
// returns: position 4 holds offset 400.
void AddWrites(WriteLog* log, uint32_t count, uint32_t length = 6) {
  const std::vector<uint8_t> bytes(length, 0x5A);
  for (uint32_t i = 0; i < count; ++i) log->Add(i * 100, length, bytes.data(), true);
}

// A write is let go once both readers are past it, so the oldest one held follows the slower
// reader: with rooms at 10 and chains at 4, position 3 is gone and 4 is still there.
TEST(WriteLog, KeepsWhatAReaderHasNotTakenAndLetsGoOfTheRest) {
  WriteLog log;
  const size_t rooms = log.AddReader();
  const size_t chains = log.AddReader();
  AddWrites(&log, 10);
  log.Taken(rooms, 10);
  EXPECT_TRUE(log.Holds(0)) << "the other reader has taken none";
  log.Taken(chains, 4);
  EXPECT_FALSE(log.Holds(3));
  ASSERT_TRUE(log.Holds(4));
  EXPECT_EQ(log.At(4).offset, 400u);
  log.Taken(chains, 10);
  EXPECT_FALSE(log.Holds(9));
  EXPECT_EQ(log.End(), 10u) << "positions go on";
}

TEST(WriteLog, TheBytesOfShortWritesOnly) {
  WriteLog log;
  log.AddReader();
  // DirectoryEntry::SIZE is the longest write whose bytes are kept. One byte more and the log
  // still has the write, but Data() is null, so readers must check it.
  AddWrites(&log, 1, DirectoryEntry::SIZE);
  AddWrites(&log, 1, DirectoryEntry::SIZE + 1);
  ASSERT_NE(log.At(0).Data(), nullptr);
  EXPECT_EQ(log.At(0).Data()[DirectoryEntry::SIZE - 1], 0x5A);
  EXPECT_EQ(log.At(1).Data(), nullptr) << "no index compares a longer write";
}

TEST(WriteLog, AReaderTooFarBehindFindsItsWritesGone) {
  WriteLog log;
  log.AddReader();
  // The reader has taken nothing, yet one write over the limit pushes out position 0. A reader
  // therefore has to ask Holds() before At().
  AddWrites(&log, WriteLog::MAX_KEPT + 1);
  EXPECT_FALSE(log.Holds(0));
  EXPECT_TRUE(log.Holds(1));
  log.Clear();
  EXPECT_FALSE(log.Holds(WriteLog::MAX_KEPT));
  EXPECT_TRUE(log.Holds(log.End())) << "a reader at the end after a clear";
}

}  // namespace

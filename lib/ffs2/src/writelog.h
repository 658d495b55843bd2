// The writes the block map made while it remembers structures, in order, for the indexes
// above it that hold what earlier reads found: each reads on from where it stopped before
// it answers, so nothing below has to call up into them. Writes every reader has taken are
// let go; a reader that fell further behind than the log keeps forgets what it holds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "ffs2/directoryentry.h"

namespace ffs2 {

struct LoggedWrite {
  // The longest write whose bytes are kept: a directory entry. Longer writes are file data
  // or made by hand, and no index compares them with what it read.
  static constexpr uint32_t DATA_KEPT = DirectoryEntry::SIZE;

  uint32_t offset = 0;
  uint32_t length = 0;
  bool succeeded = false;
  uint8_t data[DATA_KEPT] = {};

  // The bytes written, or null for a write longer than DATA_KEPT.
  const uint8_t* Data() const { return length <= DATA_KEPT ? data : nullptr; }
};

class WriteLog {
 public:
  // Writes kept at most: far more than one operation makes.
  static constexpr size_t MAX_KEPT = 16384;
  using Position = uint64_t;

  void Add(uint32_t offset, uint32_t length, const void* data, bool succeeded) {
    LoggedWrite write;
    write.offset = offset;
    write.length = length;
    write.succeeded = succeeded;
    if (length <= LoggedWrite::DATA_KEPT) std::memcpy(write.data, data, length);
    writes_.push_back(write);
    if (writes_.size() > MAX_KEPT) {
      writes_.pop_front();
      ++first_;
    }
  }
  // Lets every write go; the readers stand at the end.
  void Clear() {
    first_ = End();
    writes_.clear();
    std::fill(readers_.begin(), readers_.end(), first_);
  }

  // A new reader, standing at the end; its number for Taken.
  size_t AddReader() {
    readers_.push_back(End());
    return readers_.size() - 1;
  }
  // The reader has taken every write before `upTo`.
  void Taken(size_t reader, Position upTo) {
    readers_[reader] = upTo;
    const Position least = *std::min_element(readers_.begin(), readers_.end());
    while (first_ < least && !writes_.empty()) {
      writes_.pop_front();
      ++first_;
    }
  }
  // Where the next write will stand.
  Position End() const { return first_ + writes_.size(); }
  // False when writes from `from` on are no longer kept.
  bool Holds(Position from) const { return from >= first_; }
  const LoggedWrite& At(Position position) const { return writes_[position - first_]; }

 private:
  std::deque<LoggedWrite> writes_;
  Position first_ = 0;
  std::vector<Position> readers_;  // by reader: the first write it has not taken
};

}  // namespace ffs2

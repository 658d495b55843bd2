// Where a caller stands on a mounted volume: the directories from the root down to the
// current one. The caller keeps it and hands it to every operation that takes a path;
// the volume keeps none.
#pragma once

#include <array>
#include <cstdint>

#include "ffs2/entrypointer.h"

namespace ffs2 {

// Directory levels a path holds, the root included.
constexpr uint16_t PATH_LIMIT = 266;

class DirectoryPath {
 public:
  // No directory: the path of a volume that is not mounted.
  DirectoryPath() = default;
  // The root alone.
  static DirectoryPath AtRoot(EntryPointer root) {
    DirectoryPath path;
    path.levels_[0] = root;
    path.count_ = 1;
    return path;
  }

  EntryPointer Current() const { return count_ == 0 ? NO_ENTRY : levels_[count_ - 1]; }
  EntryPointer Root() const { return count_ == 0 ? NO_ENTRY : levels_[0]; }
  uint16_t Count() const { return count_; }
  EntryPointer Level(uint16_t index) const { return levels_[index]; }

  void BackToRoot() {
    if (count_ > 1) count_ = 1;
  }
  // False at the root.
  bool Up() {
    if (count_ <= 1) return false;
    --count_;
    return true;
  }
  // False when the path already holds PATH_LIMIT levels.
  bool Enter(EntryPointer directory) {
    if (count_ >= PATH_LIMIT) return false;
    levels_[count_++] = directory;
    return true;
  }

 private:
  std::array<EntryPointer, PATH_LIMIT> levels_{};
  uint16_t count_ = 0;
};

}  // namespace ffs2

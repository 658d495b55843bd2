#include "roomtree.h"

#include <algorithm>

namespace ffs2 {

void RoomTree::Reset(uint32_t slots) {
  slots_ = slots;
  leaves_ = 1;
  while (leaves_ < slots) leaves_ *= 2;
  largest_.assign(size_t{2} * leaves_, 0);
}

void RoomTree::Set(uint32_t slot, uint32_t room) {
  if (slot >= slots_) return;
  size_t node = size_t{leaves_} + slot;
  largest_[node] = room;
  for (node /= 2; node >= 1; node /= 2)
    largest_[node] = std::max(largest_[2 * node], largest_[2 * node + 1]);
}

uint32_t RoomTree::FirstWithAtLeast(uint64_t room) const {
  if (slots_ == 0 || largest_[1] < room) return NONE;
  size_t node = 1;
  while (node < leaves_) node = largest_[2 * node] >= room ? 2 * node : 2 * node + 1;
  // The padding beyond the last slot has no room: a search reaching it would have
  // stopped at slot 0.
  return static_cast<uint32_t>(node - leaves_);
}

}  // namespace ffs2

// The largest room over runs of slots, so that the first slot with at least a given room
// is found, and a slot's room changed, in steps that grow with the logarithm of the slot
// count only.
#pragma once

#include <cstdint>
#include <vector>

namespace ffs2 {

class RoomTree {
 public:
  static constexpr uint32_t NONE = 0xFFFFFFFF;

  // `slots` slots, each with no room.
  void Reset(uint32_t slots);
  void Set(uint32_t slot, uint32_t room);
  // The lowest slot whose room is at least `room`, or NONE.
  uint32_t FirstWithAtLeast(uint64_t room) const;

 private:
  uint32_t slots_ = 0;
  uint32_t leaves_ = 1;  // a power of two, at least the slot count
  // Node n holds the largest room of nodes 2n and 2n + 1; the leaves start at leaves_.
  std::vector<uint32_t> largest_;
};

}  // namespace ffs2

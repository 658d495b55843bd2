// The first slot with enough room, found through the tree, is the one a look at every slot
// in order finds, while rooms change.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "roomtree.h"

using namespace ffs2;

namespace {

uint32_t FirstByLooking(const std::vector<uint32_t>& rooms, uint64_t room) {
  for (uint32_t slot = 0; slot < rooms.size(); ++slot)
    if (rooms[slot] >= room) return slot;
  return RoomTree::NONE;
}

TEST(RoomTree, FindsTheFirstSlotWithEnoughRoomAsALookAtEverySlotDoes) {
  // Slot counts around powers of two, so that the padding of the tree is met too.
  for (uint32_t slots : {0u, 1u, 2u, 3u, 5u, 8u, 9u, 100u, 513u}) {
    std::mt19937 random(slots);
    RoomTree tree;
    tree.Reset(slots);
    std::vector<uint32_t> rooms(slots, 0);
    for (int step = 0; step < 400; ++step) {
      if (slots != 0) {
        const uint32_t slot = random() % slots;
        // Mostly small rooms, sometimes none and sometimes the largest there is.
        const uint32_t room = step % 17 == 0 ? 0 : step % 29 == 0 ? UINT32_MAX : random() % 600;
        tree.Set(slot, room);
        rooms[slot] = room;
      }
      for (uint64_t wanted : {uint64_t{0}, uint64_t{1}, uint64_t{7}, uint64_t{random() % 650},
                              uint64_t{UINT32_MAX}, uint64_t{UINT32_MAX} + 1})
        ASSERT_EQ(tree.FirstWithAtLeast(wanted), FirstByLooking(rooms, wanted))
            << slots << " slots, step " << step << ", room " << wanted;
    }
  }
}

TEST(RoomTree, ASlotBeyondTheCountChangesNothing) {
  RoomTree tree;
  tree.Reset(3);
  tree.Set(3, 100);
  tree.Set(7, 100);
  EXPECT_EQ(tree.FirstWithAtLeast(1), RoomTree::NONE);
  tree.Set(2, 100);
  EXPECT_EQ(tree.FirstWithAtLeast(1), 2u);
}

}  // namespace

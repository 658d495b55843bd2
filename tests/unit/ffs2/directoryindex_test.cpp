// What a write does to a kept directory chain: a write that leaves what a walk reads keeps
// it, one over the last entry read has that entry read again, any other over the chain's
// bytes drops it, and one over a trailer or one that failed drops every chain.
#include "directoryindex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "allocationentry.h"
#include "bitclearing.h"
#include "ffs2/entryname.h"
#include "ffs2/entrystatus.h"

using namespace ffs2;

namespace {

// Offsets below are card offsets built from this size: block 1 covers 2048 to 4095. The same size
// goes to Written, and the trailer and block-crossing cases depend on both agreeing.
constexpr uint32_t INDEX_BLOCK_SIZE = 2048;
constexpr EntryPointer DIRECTORY = MakeEntryPointer(0, 1);
constexpr EntryPointer FIRST = MakeEntryPointer(1, 0);
constexpr EntryPointer LAST = MakeEntryPointer(1, 1);

// The directory's entry and its two files A and B, in the second block.
const EntryPlace DIRECTORY_PLACE{100, 2028, 100};
// An EntryPlace gives the entry's offset on the card, then that of its allocation entry, then the
// entry's offset within its block. A's entry is at 2048 + 200 = 2248 and its allocation entry at
// 4076. B's allocation entry is six bytes lower, at 4070, because slots run down from the block's
// end.
const EntryPlace FIRST_PLACE{2048 + 200, 2048 + 2028, 200};
const EntryPlace LAST_PLACE{2048 + 300, 2048 + 2022, 300};

DirectoryEntry Named(const char* name, uint16_t status) {
  DirectoryEntry entry;
  entry.status = status;
  FillNameFields(name, "", entry.name, entry.extension);
  return entry;
}

// The directory entry as a walk would read it, already pointing at A. Cases start from this state
// and alter one thing, so the outcome can be put down to that change.
DirectoryEntry DirectoryEntryRead() {
  DirectoryEntry entry = Named("DOCS", STATUS_NEW_DIRECTORY);
  LinkFirstChild(&entry, FIRST);
  return entry;
}

DirectoryEntry FirstRead() {
  DirectoryEntry entry = Named("A", STATUS_NEW_FILE);
  LinkSibling(&entry, LAST);
  return entry;
}

// B has no sibling, which is what lets the chain count as ended once B is appended.
DirectoryEntry LastRead() {
  return Named("B", STATUS_NEW_FILE);
}

struct CardWrite {
  uint32_t offset;
  std::vector<uint8_t> bytes;
  bool succeeded = true;
};

// Writes the whole encoded entry at its place, unchanged fields included, so overlap alone does
// not decide the outcome: the index has to see which fields differ from what was read.
CardWrite EntryWrite(const EntryPlace& place, const DirectoryEntry& entry) {
  // The bytes are sized before Encode, which gets a bare pointer and cannot grow them. The success
  // flag keeps its default of true.
  CardWrite write{place.entry, std::vector<uint8_t>(DirectoryEntry::SIZE)};
  entry.Encode(write.bytes.data());
  return write;
}

// The length is fixed at the size of a directory entry, so that between cases just the status and
// the offset vary.
CardWrite AllocationWrite(const EntryPlace& place, uint8_t status, uint32_t offset) {
  AllocationEntry entry;
  entry.allocStatus = status;
  entry.SetOffset(offset);
  entry.length = DirectoryEntry::SIZE;
  CardWrite write{place.allocation, std::vector<uint8_t>(AllocationEntry::SIZE)};
  entry.Encode(write.bytes.data());
  return write;
}

// Whole means both files are still found and the chain still ends. LastToReadAgain means A stays
// and B is the next entry to read. Nothing means Find no longer gives a chain for the directory.
enum class Kept { Whole, LastToReadAgain, Nothing };

struct WriteCase {
  const char* name;
  std::function<CardWrite()> write;
  Kept kept;
};

const WriteCase WRITE_CASES[] = {
    {"a file entry given its first extent",
     [] {
       // The extent pointer leads to the file's data. Name, type and sibling stay as they were, so
       // a walk of the directory would still read the same chain.
       DirectoryEntry entry = FirstRead();
       LinkFirstExtent(&entry, MakeEntryPointer(1, 5));
       return EntryWrite(FIRST_PLACE, entry);
     },
     Kept::Whole},
    {"an entry before the last deleted",
     [] {
       // With the active bit cleared, A is a deleted file, and a chain still answering for its
       // name would be wrong.
       DirectoryEntry entry = FirstRead();
       entry.status = static_cast<uint16_t>(entry.status & ~STATUS_ACTIVE);
       return EntryWrite(FIRST_PLACE, entry);
     },
     Kept::Nothing},
    {"an entry before the last renamed",
     [] {
       // 'A' is 0x41 and '@' is 0x40, so the rename clears a single bit, a change flash can take
       // without an erase.
       DirectoryEntry entry = FirstRead();
       entry.name[0] = '@';
       return EntryWrite(FIRST_PLACE, entry);
     },
     Kept::Nothing},
    {"an entry before the last replaced",
     [] {
       // A filled secondary pointer with its open bit cleared says another entry stands in for
       // this one. The walk then has to go by entry (1, 7), which the kept chain has never seen.
       DirectoryEntry entry = FirstRead();
       entry.secondary = MakeEntryPointer(1, 7);
       entry.status = static_cast<uint16_t>(entry.status & ~STATUS_SECONDARY_OPEN);
       return EntryWrite(FIRST_PLACE, entry);
     },
     Kept::Nothing},
    {"part of an entry before the last",
     [] {
       // Four bytes from the middle of the entry are too few to decode and compare, so the chain
       // goes whatever their values are.
       return CardWrite{FIRST_PLACE.entry + 2, {0x00, 0x00, 0x00, 0x00}};
     },
     Kept::Nothing},
    {"the last byte of an entry before the last",
     [] {
       // The edge of the overlap check: one byte, the last that still belongs to the entry. The
       // case with bytes right after an entry starts one byte further on and keeps the chain.
       return CardWrite{FIRST_PLACE.entry + DirectoryEntry::SIZE - 1, {0x00}};
     },
     Kept::Nothing},
    {"the last byte of an allocation entry before the last",
     [] {
       return CardWrite{FIRST_PLACE.allocation + AllocationEntry::SIZE - 1, {0x00}};
     },
     Kept::Nothing},
    {"the last entry given a sibling",
     [] {
       // B was the end of the chain and now leads on to (1, 2). A is untouched, so reading B again
       // is enough to pick up the new sibling.
       DirectoryEntry entry = LastRead();
       LinkSibling(&entry, MakeEntryPointer(1, 2));
       return EntryWrite(LAST_PLACE, entry);
     },
     Kept::LastToReadAgain},
    {"an allocation entry losing its last mark",
     [] { return AllocationWrite(FIRST_PLACE, ALLOC_ALLOCATED_INNER, FIRST_PLACE.offset); },
     Kept::Whole},
    {"an allocation entry moved before the last",
     [] { return AllocationWrite(FIRST_PLACE, ALLOC_ALLOCATED_INNER, 400); }, Kept::Nothing},
    {"the last entry's allocation entry moved",
     [] { return AllocationWrite(LAST_PLACE, ALLOC_ALLOCATED_LAST, 400); }, Kept::LastToReadAgain},
    {"the directory's entry, its first entry the same",
     [] {
       // The directory's own sibling belongs to its parent's chain. The children hang from the
       // primary pointer, which this write repeats unchanged.
       DirectoryEntry entry = DirectoryEntryRead();
       entry.status = static_cast<uint16_t>(entry.status & ~STATUS_SIBLING_OPEN);
       entry.sibling = MakeEntryPointer(0, 4);
       return EntryWrite(DIRECTORY_PLACE, entry);
     },
     Kept::Whole},
    {"the directory's entry given another first entry",
     [] {
       // The chain would now start at (1, 4) instead of A, so nothing read from the old start
       // holds.
       DirectoryEntry entry = DirectoryEntryRead();
       entry.primary = MakeEntryPointer(1, 4);
       return EntryWrite(DIRECTORY_PLACE, entry);
     },
     Kept::Nothing},
    {"bytes right after an entry",
     [] {
       // A and B start 100 bytes apart, so these 40 bytes fall in the gap between them and touch
       // neither entry.
       return CardWrite{FIRST_PLACE.entry + DirectoryEntry::SIZE, std::vector<uint8_t>(40)};
     },
     Kept::Whole},
    {"bytes right before an entry",
     [] {
       return CardWrite{FIRST_PLACE.entry - 40, std::vector<uint8_t>(40)};
     },
     Kept::Whole},
    {"another block's trailer",
     [] {
       // Offset 6140 to 6143, the last four bytes of block 2, where this chain has no entry. It is
       // dropped all the same.
       return CardWrite{3 * INDEX_BLOCK_SIZE - 4, {0x00, 0x00, 0x00, 0x00}};
     },
     Kept::Nothing},
    {"a write across two blocks",
     [] {
       // From 8092 to 8291, across the boundary at 8192, so the end of block 3 is covered, trailer
       // included.
       return CardWrite{4 * INDEX_BLOCK_SIZE - 100, std::vector<uint8_t>(200)};
     },
     Kept::Nothing},
    {"a failed write elsewhere",
     [] {
       // Block 5 holds nothing of the chain; the failure flag alone causes the drop.
       return CardWrite{5 * INDEX_BLOCK_SIZE, {0x00}, false};
     },
     Kept::Nothing},
};

TEST(DirectoryIndex, AWriteKeepsReadsAgainOrDropsWhatItMayHaveChanged) {
  for (const WriteCase& c : WRITE_CASES) {
    // A new index for each case, so that no drop carries over into the next.
    DirectoryIndex index;
    DirectoryChain* chain = index.Start(DIRECTORY, DIRECTORY_PLACE, DirectoryEntryRead());
    ASSERT_NE(chain, nullptr);
    ASSERT_TRUE(index.Append(chain, FIRST, FIRST_PLACE, FirstRead()));
    ASSERT_TRUE(index.Append(chain, LAST, LAST_PLACE, LastRead()));
    // The precondition for all cases: with a chain that had not ended, an expected LastToReadAgain
    // would prove nothing.
    ASSERT_TRUE(chain->EndsInLastEntry());

    const CardWrite write = c.write();
    index.Written(write.offset, static_cast<uint32_t>(write.bytes.size()), write.bytes.data(),
                  write.succeeded, INDEX_BLOCK_SIZE);
    // Looked up again because the write may have dropped the chain, and the earlier pointer must
    // not be used then.
    chain = index.Find(DIRECTORY);
    switch (c.kept) {
      case Kept::Whole:
        ASSERT_NE(chain, nullptr) << c.name;
        EXPECT_TRUE(chain->EndsInLastEntry()) << c.name;
        EXPECT_EQ(chain->FindNamed(ENTRY_FILE, "A", ""), FIRST) << c.name;
        EXPECT_EQ(chain->FindNamed(ENTRY_FILE, "B", ""), LAST) << c.name;
        break;
      case Kept::LastToReadAgain:
        ASSERT_NE(chain, nullptr) << c.name;
        EXPECT_EQ(chain->Nodes().size(), 1u) << c.name;
        EXPECT_EQ(chain->Next(), LAST) << c.name;
        // B must count as not yet passed, or reading it again would look like meeting an entry
        // twice.
        EXPECT_FALSE(chain->Passed(LAST)) << c.name;
        EXPECT_EQ(chain->FindNamed(ENTRY_FILE, "A", ""), FIRST) << c.name;
        EXPECT_EQ(chain->FindNamed(ENTRY_FILE, "B", ""), NO_ENTRY) << c.name;
        break;
      case Kept::Nothing: EXPECT_EQ(chain, nullptr) << c.name; break;
    }
  }
}

// Entries dropped by a write no longer count against the limit. Past it the longest chain
// gives up its first entries: it then leaves names those may hold to the walk from the
// start.
TEST(DirectoryIndex, KeepsNoMoreEntriesThanItsLimit) {
  // The limit counts appended entries over all chains. The directory's own entry is not counted:
  // Kept is 2 after a Start and two Appends.
  DirectoryIndex index(2);
  DirectoryChain* chain = index.Start(DIRECTORY, DIRECTORY_PLACE, DirectoryEntryRead());
  ASSERT_TRUE(index.Append(chain, FIRST, FIRST_PLACE, FirstRead()));
  ASSERT_TRUE(index.Append(chain, LAST, LAST_PLACE, LastRead()));
  DirectoryEntry withSibling = LastRead();
  LinkSibling(&withSibling, MakeEntryPointer(1, 2));
  const CardWrite linked = EntryWrite(LAST_PLACE, withSibling);
  // Takes B off the chain, bringing the count from 2 to 1. The Append that follows brings it back
  // to 2; had B still counted, it would be the third and push A out.
  index.Written(linked.offset, DirectoryEntry::SIZE, linked.bytes.data(), true, INDEX_BLOCK_SIZE);
  ASSERT_EQ(chain->Nodes().size(), 1u);
  EXPECT_TRUE(index.Append(chain, LAST, LAST_PLACE, withSibling));
  EXPECT_EQ(index.Kept(), 2u);
  EXPECT_FALSE(chain->MayHaveGivenUpName("A", ""));

  // A third entry: the chain alone gives up its first one.
  const EntryPointer third = MakeEntryPointer(1, 2);
  const EntryPlace thirdPlace{2048 + 400, 2048 + 2016, 400};
  // C would make three, so A goes and B and C stay. The Append still succeeds, and the index goes
  // on keeping entries.
  ASSERT_TRUE(index.Append(chain, third, thirdPlace, Named("C", STATUS_NEW_FILE)));
  EXPECT_TRUE(index.Keeping());
  EXPECT_EQ(index.Kept(), 2u);
  ASSERT_EQ(chain->Nodes().size(), 2u);
  EXPECT_EQ(chain->Nodes().front().pointer, LAST);
  // Not finding A is no proof that it is absent, so a caller has to ask MayHaveGivenUpName before
  // trusting NO_ENTRY.
  EXPECT_EQ(chain->FindNamed(ENTRY_FILE, "A", ""), NO_ENTRY);
  EXPECT_TRUE(chain->MayHaveGivenUpName("A", ""));
  EXPECT_FALSE(chain->Passed(FIRST));
  EXPECT_EQ(chain->FindNamed(ENTRY_FILE, "B", ""), LAST);
  EXPECT_EQ(chain->FindNamed(ENTRY_FILE, "C", ""), third);

  // Another directory's entry: the longest chain gives up its first entry for it, and
  // stays (a parent and the directory filled through it never drop each other).
  const EntryPointer other = MakeEntryPointer(0, 5);
  const EntryPlace otherPlace{600, 2004, 600};
  DirectoryChain* second = index.Start(other, otherPlace, DirectoryEntryRead());
  // Before this call the first chain holds B and C and the second is empty. D makes three, the
  // longest chain gives up B, and one entry in each chain adds up to 2.
  ASSERT_TRUE(index.Append(second, MakeEntryPointer(2, 0), EntryPlace{4096 + 10, 4096 + 2028, 10},
                           Named("D", STATUS_NEW_FILE)));
  ASSERT_EQ(index.Find(DIRECTORY), chain);
  EXPECT_EQ(chain->Nodes().size(), 1u);
  EXPECT_EQ(chain->FindNamed(ENTRY_FILE, "C", ""), third);
  EXPECT_TRUE(chain->MayHaveGivenUpName("B", ""));
  ASSERT_NE(index.Find(other), nullptr);
  EXPECT_EQ(index.Kept(), 2u);

  // A write of an entry given up drops the chain that gave it up.
  index.Clear();
  chain = index.Start(DIRECTORY, DIRECTORY_PLACE, DirectoryEntryRead());
  ASSERT_TRUE(index.Append(chain, FIRST, FIRST_PLACE, FirstRead()));
  // B is appended with its sibling set, so the chain leads on to C. Appending C then goes past the
  // limit and pushes A out.
  ASSERT_TRUE(index.Append(chain, LAST, LAST_PLACE, withSibling));
  ASSERT_TRUE(index.Append(chain, third, thirdPlace, Named("C", STATUS_NEW_FILE)));
  // A is no longer among the chain's nodes, yet a write at its old place must still drop the
  // chain. The bytes are those of B's entry, so they differ from what was read there.
  index.Written(FIRST_PLACE.entry, DirectoryEntry::SIZE, linked.bytes.data(), true,
                INDEX_BLOCK_SIZE);
  EXPECT_EQ(index.Find(DIRECTORY), nullptr);
  EXPECT_EQ(index.Kept(), 0u);
}

TEST(DirectoryIndex, ALastEntryReadAgainIsWatchedAgain) {
  // After the last entry is read again at its new place, a write over its old place is
  // nothing to the chain, one over the new place is.
  DirectoryIndex index;
  DirectoryChain* chain = index.Start(DIRECTORY, DIRECTORY_PLACE, DirectoryEntryRead());
  ASSERT_TRUE(index.Append(chain, FIRST, FIRST_PLACE, FirstRead()));
  ASSERT_TRUE(index.Append(chain, LAST, LAST_PLACE, LastRead()));
  // Points B's allocation entry at offset 400 in the block. The chain loses B until it is appended
  // again with its new place.
  const CardWrite moved = AllocationWrite(LAST_PLACE, ALLOC_ALLOCATED_LAST, 400);
  index.Written(moved.offset, AllocationEntry::SIZE, moved.bytes.data(), true, INDEX_BLOCK_SIZE);
  // The slot stays where it was and just the entry's offset changes, from 2348 to 2448.
  const EntryPlace newPlace{2048 + 400, LAST_PLACE.allocation, 400};
  ASSERT_TRUE(index.Append(chain, LAST, newPlace, LastRead()));

  const std::vector<uint8_t> zeros(DirectoryEntry::SIZE, 0);
  // Zeros over the old place at 2348 would cost the chain B if that place were still watched.
  index.Written(LAST_PLACE.entry, DirectoryEntry::SIZE, zeros.data(), true, INDEX_BLOCK_SIZE);
  ASSERT_NE(index.Find(DIRECTORY), nullptr);
  EXPECT_EQ(chain->Nodes().size(), 2u);
  // The same zeros at 2448 do hit B, which leaves A as the one node.
  index.Written(newPlace.entry, DirectoryEntry::SIZE, zeros.data(), true, INDEX_BLOCK_SIZE);
  EXPECT_EQ(chain->Nodes().size(), 1u);
}

}  // namespace

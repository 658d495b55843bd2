// The walk along one chain, on chains held in memory: what it passes over, what it stops
// at, and how it ends on loops, wrong types, replacements by nothing and failed reads.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "chainwalk.h"

using namespace ffs2;

namespace {

// Bits start set and an event clears its own bit, so events combine by AND: 0xFFFE & 0xFFDF gives
// the 0xFFDE used for both at once.
constexpr uint16_t DELETED = 0xFFFE;               // active bit cleared
constexpr uint16_t REPLACED = 0xFFDF;              // replacement bit cleared
constexpr uint16_t DELETED_AND_REPLACED = 0xFFDE;  // both
constexpr uint16_t IN_FORCE = 0xFFFF;              // nothing happened to it yet
constexpr uint16_t NOT_CURRENT = 0xFFFD;           // a later entry holds date and time
// The four status constants have both type bits set, so these must be masked out before a type is
// OR-ed in; otherwise each entry would come out as type 3.
constexpr uint16_t TYPE_MASK = 0xFFF3;             // the two type bits (2 and 3) cleared

// The first argument is fixed at 1, so within these tests the index alone tells two pointers
// apart.
EntryPointer P(uint16_t index) {
  return MakeEntryPointer(1, index);
}

// An entry of the type at `index`, linked on to `onward` and replaced by `secondary`.
struct Link {
  uint16_t index;
  uint16_t status;
  uint16_t type;
  EntryPointer onward;
  EntryPointer secondary;
};

// A chain of entries in memory; reads of the pointers in `failing` fail.
class Chain {
 public:
  // Links are stored under their index, not their place in the list, so gaps are fine and a
  // repeated index would overwrite the earlier link.
  Chain(std::initializer_list<Link> links, std::vector<EntryPointer> failing = {})
      : failing_(std::move(failing)) {
    for (const Link& link : links) {
      FileInfoEntry entry;
      // For a deleted entry of type 1: 0xFFFE & 0xFFF3 = 0xFFF2, then | (1 << 2) = 0xFFF6. The
      // type has to fit in two bits.
      entry.status = static_cast<uint16_t>((link.status & TYPE_MASK) | (link.type << 2));
      entry.next = link.onward;
      entry.secondary = link.secondary;
      entry.extentLength = link.index;  // tells the entries apart
      entries_[P(link.index)] = entry;
    }
  }

  // Returns false and leaves *entry untouched both for a pointer listed as failing and for one
  // with no entry behind it.
  bool Read(EntryPointer pointer, FileInfoEntry* entry) {
    // Noted before either failure is decided, so a failed read still shows in the expected order
    // of reads.
    reads.push_back(pointer);
    for (EntryPointer failing : failing_)
      if (failing == pointer) return false;
    // Looked up with find, because operator[] would insert an empty entry and turn a pointer to
    // nothing into a successful read.
    const auto found = entries_.find(pointer);
    if (found == entries_.end()) return false;
    *entry = found->second;
    return true;
  }

  std::vector<EntryPointer> reads;

 private:
  std::map<EntryPointer, FileInfoEntry> entries_;
  std::vector<EntryPointer> failing_;
};

// One row of the table: the chain, the rule and test it is walked with, and the end, place and
// reads expected. Walks start at P(1), so each chain needs a link with index 1.
struct WalkCase {
  const char* name;
  Chain chain;
  ChainRule rule;
  // Picks the acceptance test handed to the walk: Any takes whatever is offered, Current asks for
  // the current date and time, Info asks for the file info type.
  enum Take { Any, Current, Info } take;
  ChainEnd end;
  // The accepted entry for Taken, the pointer that could not be followed or used for Broken and
  // ReadFailed, and NONE when the chain simply ends.
  EntryPointer at;                  // where the walk stopped
  // Shows that loops are caught before reading: with 1 -> 2 -> 1 the walk stops at P(1), yet P(1)
  // is listed once.
  std::vector<EntryPointer> reads;  // in order
};

// The required type holds for passed-over entries too: a deleted entry of another type breaks the
// chain instead of being skipped.
ChainRule OnlyInfo() {
  ChainRule rule;
  rule.onlyType = ENTRY_FILE_INFO;
  return rule;
}

// The first entry of a type, whatever became of it.
ChainRule FirstOfType() {
  ChainRule rule;
  rule.offersDeleted = true;
  // Offering a replaced entry does not force its choice: if the test refuses it, the walk still
  // goes to the replacement, P(5) in the last case, and not to the onward pointer P(2).
  rule.offersReplaced = true;
  return rule;
}

// With this rule a replaced entry without a replacement stops as Broken at that entry, where the
// default rule gives End at NONE. Replaced entries are still not offered themselves.
ChainRule LastOfChain() {
  ChainRule rule;
  rule.offersDeleted = true;
  rule.replacedByNothingIsBroken = true;
  return rule;
}

const EntryPointer NONE = NO_ENTRY;
const uint16_t INFO = ENTRY_FILE_INFO;
// The trailing underscore keeps the name apart from the C library's FILE.
const uint16_t FILE_ = ENTRY_FILE;
const uint16_t BAD = ENTRY_INVALID;

// Several chains hold an in-force entry on the path that must not be taken, as entry 2 beside
// replacement 5, so a wrong turn shows up as a different stop and different reads.
std::vector<WalkCase> Cases() {
  return {
      {"first entry in force",
       Chain({{1, IN_FORCE, INFO, P(2), NONE}}),
       {},
       WalkCase::Any,
       ChainEnd::Taken,
       P(1),
       {P(1)}},
      {"deleted entries passed over",
       Chain({{1, DELETED, INFO, P(2), NONE},
              {2, DELETED, INFO, P(3), NONE},
              {3, IN_FORCE, INFO, NONE, NONE}}),
       {},
       WalkCase::Any,
       ChainEnd::Taken,
       P(3),
       {P(1), P(2), P(3)}},
      {"replaced entry read as its replacement, not its onward pointer",
       Chain({{1, REPLACED, INFO, P(2), P(5)},
              {2, IN_FORCE, INFO, NONE, NONE},
              {5, IN_FORCE, INFO, NONE, NONE}}),
       {},
       WalkCase::Any,
       ChainEnd::Taken,
       P(5),
       {P(1), P(5)}},
      {"deleted and replaced follows the replacement",
       Chain({{1, DELETED_AND_REPLACED, INFO, P(2), P(5)},
              {2, IN_FORCE, INFO, NONE, NONE},
              {5, IN_FORCE, INFO, NONE, NONE}}),
       {},
       WalkCase::Any,
       ChainEnd::Taken,
       P(5),
       {P(1), P(5)}},
      {"chain of deleted entries ends",
       Chain({{1, DELETED, INFO, P(2), NONE}, {2, DELETED, INFO, NONE, NONE}}),
       {},
       WalkCase::Any,
       ChainEnd::End,
       NONE,
       {P(1), P(2)}},
      {"replaced by nothing ends the chain",
       Chain({{1, REPLACED, INFO, P(2), NONE}, {2, IN_FORCE, INFO, NONE, NONE}}),
       {},
       WalkCase::Any,
       ChainEnd::End,
       NONE,
       {P(1)}},
      {"replaced by nothing is broken where the rule says so",
       Chain({{1, REPLACED, INFO, P(2), NONE}, {2, IN_FORCE, INFO, NONE, NONE}}),
       LastOfChain(),
       WalkCase::Any,
       ChainEnd::Broken,
       P(1),
       {P(1)}},
      {"loop through onward pointers",
       Chain({{1, DELETED, INFO, P(2), NONE}, {2, DELETED, INFO, P(1), NONE}}),
       {},
       WalkCase::Any,
       ChainEnd::Broken,
       P(1),
       {P(1), P(2)}},
      {"loop through a replacement",
       Chain({{1, DELETED, INFO, P(2), NONE}, {2, REPLACED, INFO, NONE, P(2)}}),
       {},
       WalkCase::Any,
       ChainEnd::Broken,
       P(2),
       {P(1), P(2)}},
      {"invalid entry",
       Chain({{1, DELETED, INFO, P(2), NONE}, {2, IN_FORCE, BAD, NONE, NONE}}),
       {},
       WalkCase::Any,
       ChainEnd::Broken,
       P(2),
       {P(1), P(2)}},
      {"invalid entry ends the walk even when replaced",
       Chain({{1, REPLACED, BAD, NONE, P(2)}, {2, IN_FORCE, INFO, NONE, NONE}}),
       {},
       WalkCase::Any,
       ChainEnd::Broken,
       P(1),
       {P(1)}},
      {"any valid type passes without a required type",
       Chain({{1, DELETED, FILE_, P(2), NONE}, {2, IN_FORCE, INFO, NONE, NONE}}),
       {},
       WalkCase::Any,
       ChainEnd::Taken,
       P(2),
       {P(1), P(2)}},
      {"a type the chain cannot hold",
       Chain({{1, DELETED, INFO, P(2), NONE},
              {2, DELETED, FILE_, P(3), NONE},
              {3, IN_FORCE, INFO, NONE, NONE}}),
       OnlyInfo(),
       WalkCase::Any,
       ChainEnd::Broken,
       P(2),
       {P(1), P(2)}},
      {"failed read",
       Chain({{1, DELETED, INFO, P(2), NONE}, {2, IN_FORCE, INFO, NONE, NONE}}, {P(2)}),
       {},
       WalkCase::Any,
       ChainEnd::ReadFailed,
       P(2),
       {P(1), P(2)}},
      {"pointer to nothing reads as failed",
       Chain({{1, DELETED, INFO, P(9), NONE}}),
       {},
       WalkCase::Any,
       ChainEnd::ReadFailed,
       P(9),
       {P(1), P(9)}},
      {"entries the test refuses are passed over",
       Chain({{1, NOT_CURRENT, INFO, P(2), NONE},
              {2, NOT_CURRENT, INFO, P(3), NONE},
              {3, IN_FORCE, INFO, NONE, NONE}}),
       {},
       WalkCase::Current,
       ChainEnd::Taken,
       P(3),
       {P(1), P(2), P(3)}},
      {"deleted entries offered where the rule says so",
       Chain({{1, DELETED, INFO, P(2), NONE}, {2, IN_FORCE, INFO, NONE, NONE}}),
       LastOfChain(),
       WalkCase::Any,
       ChainEnd::Taken,
       P(1),
       {P(1)}},
      {"replaced entry of the type taken where the rule offers it",
       Chain({{1, DELETED, FILE_, P(2), NONE},
              {2, REPLACED, INFO, P(3), P(5)},
              {5, IN_FORCE, INFO, NONE, NONE}}),
       FirstOfType(),
       WalkCase::Info,
       ChainEnd::Taken,
       P(2),
       {P(1), P(2)}},
      {"replaced entry of another type followed where the rule offers it",
       Chain({{1, REPLACED, FILE_, P(2), P(5)},
              {2, IN_FORCE, INFO, NONE, NONE},
              {5, DELETED, INFO, NONE, NONE}}),
       FirstOfType(),
       WalkCase::Info,
       ChainEnd::Taken,
       P(5),
       {P(1), P(5)}},
  };
}

TEST(ChainWalk, StopsWhereTheChainSays) {
  // Taken by non-const reference because reading records into the row's own chain.
  for (WalkCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    // A fresh guard for each row: the rows share the same pointers, so one kept from the row
    // before would refuse P(1) at once.
    ChainGuard guard;
    EntryPointer at = P(1);
    FileInfoEntry entry;
    const ChainEnd end = FollowChain(
        c.rule, guard, &at, &entry,
        [&](EntryPointer pointer, FileInfoEntry* e) { return c.chain.Read(pointer, e); },
        [&](const FileInfoEntry& e) {
          switch (c.take) {
            case WalkCase::Current: return HasCurrentDateTime(e.status);
            case WalkCase::Info: return EntryType(e.status) == ENTRY_FILE_INFO;
            case WalkCase::Any: break;
          }
          return true;
        });
    EXPECT_EQ(end, c.end);
    EXPECT_EQ(at, c.at);
    EXPECT_EQ(c.chain.reads, c.reads);
    // The entry's contents are checked only when one was taken; the index stored in extentLength
    // must then lead back to the pointer reported.
    if (end == ChainEnd::Taken) {
      EXPECT_EQ(P(entry.extentLength), at);
    }
  }
}

TEST(ChainWalk, DirectoryEntriesGoOnBySibling) {
  // A directory's chain is linked at offset 2; its contents pointer is not followed.
  std::map<EntryPointer, DirectoryEntry> entries;
  DirectoryEntry deleted;
  // Clearing both type bits leaves type 0: 0xFFFE & 0xFFF3 = 0xFFF2.
  deleted.status = static_cast<uint16_t>(DELETED & TYPE_MASK);  // a directory
  deleted.sibling = P(3);
  // Points at an entry in force, so a walk that followed it would also end as Taken, but at P(2).
  deleted.primary = P(2);
  entries[P(1)] = deleted;
  DirectoryEntry inForce;
  inForce.status = static_cast<uint16_t>((IN_FORCE & TYPE_MASK) | (ENTRY_FILE << 2));
  entries[P(2)] = inForce;
  entries[P(3)] = inForce;
  ChainGuard guard;
  EntryPointer at = P(1);
  DirectoryEntry entry;
  const ChainEnd end = FollowChain(
      ChainRule{}, guard, &at, &entry,
      [&](EntryPointer pointer, DirectoryEntry* e) {
        *e = entries.at(pointer);
        // Can report success throughout, since at() throws for a pointer that is not in the map
        // and the test then fails.
        return true;
      },
      [](const DirectoryEntry&) { return true; });
  EXPECT_EQ(end, ChainEnd::Taken);
  // This check tells the sibling from the contents pointer; the end alone is the same for both.
  EXPECT_EQ(at, P(3));
}

// The two entries link to each other and both are acceptable, so only the shared guard ends the
// third walk.
TEST(ChainWalk, GuardKeptGoesOnWithoutPassingEntriesAgain) {
  // A walk taken up again with the same guard ends where it meets an entry of the first.
  Chain chain({{1, IN_FORCE, INFO, P(2), NONE}, {2, IN_FORCE, INFO, P(1), NONE}});
  ChainGuard guard;
  auto read = [&](EntryPointer pointer, FileInfoEntry* e) { return chain.Read(pointer, e); };
  auto any = [](const FileInfoEntry&) { return true; };
  EntryPointer at = P(1);
  FileInfoEntry entry;
  // Asserted rather than expected, because the next step relies on the entry this walk filled in.
  ASSERT_EQ(FollowChain(ChainRule{}, guard, &at, &entry, read, any), ChainEnd::Taken);
  // A walk leaves `at` on the entry it took, so the caller must step on; starting again from the
  // same pointer would meet the guard.
  at = entry.next;
  ASSERT_EQ(FollowChain(ChainRule{}, guard, &at, &entry, read, any), ChainEnd::Taken);
  EXPECT_EQ(at, P(2));
  at = entry.next;
  EXPECT_EQ(FollowChain(ChainRule{}, guard, &at, &entry, read, any), ChainEnd::Broken);
  // The stop is reported at the entry met for the second time, not at P(2), whose link led there.
  EXPECT_EQ(at, P(1));
}

}  // namespace

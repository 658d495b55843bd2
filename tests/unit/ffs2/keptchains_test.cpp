// A volume that remembers structures keeps each directory's chain as far as it walked it:
// after every change the volume writes (files and directories made, entries deleted,
// renamed or replaced through its entry writes) its lookups must answer as the walk from
// the start of the chain does, and a lookup must not walk the chain again.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bitclearing.h"
#include "directoryindex.h"
#include "ffs2/entrystatus.h"
#include "ffs2/volumefixture.h"
#include "rememberingvolume.h"

using namespace ffs2;

namespace {

using namespace ffs2test;

// Root: DOCS, A.TXT, C; DOCS: SUB, B.TXT.
const std::string KEPT_TREE =
    "card 8 2048\nformat\n"
    "dir \\DOCS\n"
    "file \\A.TXT\nextent \\A.TXT 10\n"
    "dir \\DOCS\\SUB\n"
    "file \\DOCS\\B.TXT\n"
    "file \\C\n";

const char* const PROBES[] = {
    "A.TXT", "C",         "DOCS\\B.TXT", "B.TXT",     "DOCS\\A.TXT", "NEW.TXT",   "new.txt",
    "NEW2",  "NEWDIR\\F", "NEWDIR\\G",   "A .TXT",    "A.TXT ",      "@.TXT",     "R.TXT",
    "D",     "DOCS",      "DOCS\\SUB",   "ABCDEFGHI", "AB.TXT",      "AB CD.TXT", "AB C.TXT",
};

// The file a lookup from the root finds, or none; `*error`, when asked for, how it ended.
EntryPointer Find(Ffs2Volume& volume, const char* path, Error* error = nullptr) {
  EntryPointer found = NO_ENTRY;
  const Error ended = volume.FindFile(volume.RootPath(), path, &found);
  if (error != nullptr) *error = ended;
  return found;
}

// The entry of a file, or with `directory` set of a directory, by path from the root.
EntryPointer EntryOf(Ffs2Volume& volume, const std::string& path, bool directory) {
  if (!directory) return Find(volume, path.c_str());
  DirectoryPath where = volume.RootPath();
  return volume.ChangeDirectory(&where, path.c_str()) == Error::None ? where.Current() : NO_ENTRY;
}

// Clears status bits of a stored entry through the volume's own entry writes.
void ClearStatusBits(Ffs2Volume& volume, EntryPointer pointer, uint16_t bits) {
  DirectoryEntry entry;
  ASSERT_EQ(volume.ReadDirectoryEntry(pointer, &entry), Error::None);
  entry.status = static_cast<uint16_t>(entry.status & ~bits);
  ASSERT_EQ(volume.WriteDirectoryEntry(pointer, entry), Error::None);
}

void Delete(Ffs2Volume& volume, const std::string& path, bool directory = false) {
  ClearStatusBits(volume, EntryOf(volume, path, directory), STATUS_ACTIVE);
}

void CreateFile(Ffs2Volume& volume, const char* path, uint16_t length = 0) {
  uint16_t handle = 0xFFFF;
  ASSERT_EQ(volume.CreateCardFile(volume.RootPath(), path, 0x20, 0x3A21, 0x6000, &handle),
            Error::None)
      << path;
  const Bytes data = Pattern(length);
  uint16_t written = 0;
  volume.WriteCardFile(handle, data.data(), length, &written);
  volume.CloseCardFile(handle);
}

// A.TXT becomes @.TXT in place: 'A' to '@' only clears a bit.
void RenameInPlace(Ffs2Volume& volume) {
  const EntryPointer pointer = Find(volume, "A.TXT");
  DirectoryEntry entry;
  ASSERT_EQ(volume.ReadDirectoryEntry(pointer, &entry), Error::None);
  entry.name[0] = '@';
  ASSERT_EQ(volume.WriteDirectoryEntry(pointer, entry), Error::None);
}

// A.TXT is superseded by a new entry R.TXT that takes its place in the chain.
void Supersede(Ffs2Volume& volume) {
  const EntryPointer old = Find(volume, "A.TXT");
  DirectoryEntry entry;
  ASSERT_EQ(volume.ReadDirectoryEntry(old, &entry), Error::None);
  DirectoryEntry replacement = entry;
  ASSERT_EQ(FillNameFields("R", "TXT", replacement.name, replacement.extension), true);
  EntryPointer pointer = NO_ENTRY;
  uint16_t granted = 0;
  ASSERT_EQ(volume.Allocate(&pointer, DirectoryEntry::SIZE, true, &granted), Error::None);
  ASSERT_EQ(volume.WriteDirectoryEntry(pointer, replacement), Error::None);
  entry.secondary = pointer;
  entry.status = static_cast<uint16_t>(entry.status & ~STATUS_SECONDARY_OPEN);
  ASSERT_EQ(volume.WriteDirectoryEntry(old, entry), Error::None);
}

struct KeptCase {
  const char* name;
  std::function<void(Ffs2Volume&)> change;
  std::vector<std::string> found;  // the probes found afterwards; the others are not
};

const KeptCase KEPT_CASES[] = {
    {"nothing changed", [](Ffs2Volume&) {}, {"A.TXT", "C", "DOCS\\B.TXT", "A .TXT"}},
    {"files added after the last entry",
     [](Ffs2Volume& v) {
       CreateFile(v, "NEW.TXT", 300);
       CreateFile(v, "NEW2");
     },
     {"A.TXT", "C", "DOCS\\B.TXT", "A .TXT", "NEW.TXT", "NEW2"}},
    {"a directory made, then files in it",
     [](Ffs2Volume& v) {
       ASSERT_EQ(v.MakeCardDirectory(v.RootPath(), "NEWDIR"), Error::None);
       CreateFile(v, "NEWDIR\\F", 20);
       CreateFile(v, "NEWDIR\\G");
     },
     {"A.TXT", "C", "DOCS\\B.TXT", "A .TXT", "NEWDIR\\F", "NEWDIR\\G"}},
    {"the same names in two directories",
     [](Ffs2Volume& v) {
       CreateFile(v, "B.TXT");
       CreateFile(v, "DOCS\\A.TXT");
     },
     {"A.TXT", "C", "DOCS\\B.TXT", "A .TXT", "B.TXT", "DOCS\\A.TXT"}},
    {"a name given in lower case is stored upper-cased",
     [](Ffs2Volume& v) { CreateFile(v, "new.txt"); },
     {"A.TXT", "C", "DOCS\\B.TXT", "A .TXT", "NEW.TXT"}},
    {"a name with a space inside, found by the part before it as well",
     [](Ffs2Volume& v) { CreateFile(v, "AB CD.TXT"); },
     {"A.TXT", "C", "DOCS\\B.TXT", "A .TXT", "AB.TXT", "AB CD.TXT"}},
    {"an entry deleted in the middle of the chain",
     [](Ffs2Volume& v) {
       Delete(v, "A.TXT");
       CreateFile(v, "D");
     },
     {"C", "DOCS\\B.TXT", "D"}},
    {"the last entry deleted, then one added",
     [](Ffs2Volume& v) {
       Delete(v, "C");
       CreateFile(v, "D");
     },
     {"A.TXT", "DOCS\\B.TXT", "A .TXT", "D"}},
    {"a directory deleted",
     [](Ffs2Volume& v) { Delete(v, "DOCS", true); },
     {"A.TXT", "C", "A .TXT"}},
    {"an entry renamed in place", RenameInPlace, {"C", "DOCS\\B.TXT", "@.TXT"}},
    {"an entry superseded by another",
     [](Ffs2Volume& v) {
       Supersede(v);
       CreateFile(v, "D");
     },
     {"C", "DOCS\\B.TXT", "R.TXT", "D"}},
};

struct Answers {
  std::vector<EntryPointer> pointers;
  std::vector<Error> errors;
  std::vector<std::string> root;
  std::vector<std::string> docs;
};

Answers Ask(Ffs2Volume& volume) {
  Answers answers;
  for (const char* probe : PROBES) {
    Error error = Error::None;
    answers.pointers.push_back(Find(volume, probe, &error));
    answers.errors.push_back(error);
  }
  answers.root = Listing(volume);
  DirectoryPath docs = volume.RootPath();
  if (volume.ChangeDirectory(&docs, "DOCS") == Error::None)
    answers.docs = Listing(volume, docs.Current());
  return answers;
}

// Every probe looked up (the chains are kept as far as that walked them), the change,
// and the answers.
template <typename Volume>
Answers ChangeAndAsk(Volume& volume, const KeptCase& c) {
  EXPECT_EQ(volume.MountImage(2048), Error::None);
  for (const char* probe : PROBES) Find(volume, probe);
  c.change(volume);
  return Ask(volume);
}

TEST(KeptChains, LookupsAfterEveryChangeAnswerAsAWalkFromTheStart) {
  const CardImage card = ImageScript::Build(KEPT_TREE);
  for (const KeptCase& c : KEPT_CASES) {
    LoggedVolume plain(card.bytes);
    RememberingVolume remembering(card.bytes);
    const Answers expected = ChangeAndAsk(plain, c);
    const Answers answers = ChangeAndAsk(remembering, c);
    EXPECT_EQ(answers.pointers, expected.pointers) << c.name;
    EXPECT_EQ(answers.errors, expected.errors) << c.name;
    EXPECT_EQ(answers.root, expected.root) << c.name;
    EXPECT_EQ(answers.docs, expected.docs) << c.name;
    EXPECT_TRUE(plain.writes == remembering.writes) << c.name;
    for (size_t i = 0; i < std::size(PROBES); ++i) {
      const bool wanted = std::find(c.found.begin(), c.found.end(), PROBES[i]) != c.found.end();
      EXPECT_EQ(answers.pointers[i] != NO_ENTRY, wanted) << c.name << ": " << PROBES[i];
    }
  }
}

TEST(KeptChains, TwoEntriesOfOneNameGiveTheFirstInChainOrder) {
  // The second A.TXT is linked after C; once the first is deleted it is the one found.
  const CardImage card = ImageScript::Build(KEPT_TREE + "file \\A.TXT\n");
  RememberingVolume volume(card.bytes);
  ASSERT_EQ(volume.MountImage(card.blockSize), Error::None);
  DirectoryCursor cursor;
  DirectoryEntry entry;
  std::vector<EntryPointer> named;
  for (Error walk = volume.FirstEntry(volume.RootDirectory(), &cursor, &entry);
       walk == Error::None && cursor.AtEntry(); walk = volume.NextEntry(&cursor, &entry))
    if (NameOf(entry) == "A.TXT") named.push_back(cursor.pointer);
  ASSERT_EQ(named.size(), 2u);
  EXPECT_EQ(Find(volume, "A.TXT"), named[0]);
  Delete(volume, "A.TXT");
  EXPECT_EQ(Find(volume, "A.TXT"), named[1]);
  Delete(volume, "A.TXT");
  EXPECT_EQ(Find(volume, "A.TXT"), NO_ENTRY);
}

// Reads of directory entries the volume asks of its media.
class CountedMedia : public MemoryMedia {
 public:
  using MemoryMedia::MemoryMedia;
  uint16_t Read(uint32_t offset, uint32_t length, void* buffer) override {
    if (length == DirectoryEntry::SIZE) ++entryReads;
    return MemoryMedia::Read(offset, length, buffer);
  }
  uint64_t entryReads = 0;
};

// Linking a new entry tells the kept chain where it goes on: the next lookup reads the new
// entry only, not the entry it was linked to once more.
TEST(KeptChains, ALookupAfterALinkReadsTheNewEntryOnly) {
  VolumeOnMedia<CountedMedia> volume(ImageScript::Build(KEPT_TREE).bytes);
  volume.RememberStructures();
  ASSERT_EQ(volume.MountImage(2048), Error::None);
  EXPECT_EQ(Find(volume, "MISSING"), NO_ENTRY) << "the root's chain walked to its end";
  CreateFile(volume, "NEW");
  const uint64_t before = volume.entryReads;
  EXPECT_EQ(Find(volume, "MISSING"), NO_ENTRY);
  EXPECT_EQ(volume.entryReads - before, 1u);
  EXPECT_NE(Find(volume, "NEW"), NO_ENTRY);
  EXPECT_EQ(volume.entryReads - before, 1u) << "found among the entries kept";
}

// Past the index's limit (50 entries here, for 300 files) as well as below it.
TEST(KeptChains, AFileAddedToALongDirectoryReadsNoMoreEntriesThanOneAddedToAShortOne) {
  for (const uint32_t limit : {DirectoryIndex::MAX_KEPT_ENTRIES, 50u}) {
    VolumeOnMedia<CountedMedia> volume(ImageScript::Build("card 16 8192\nformat\n").bytes);
    volume.RememberStructures();
    volume.LimitKeptEntries(limit);
    ASSERT_EQ(volume.MountImage(8192), Error::None);
    std::vector<uint64_t> reads;
    for (int i = 0; i < 300; ++i) {
      const std::string name = "F" + std::to_string(i);
      const uint64_t before = volume.entryReads;
      // As the copy onto the card does: look for the name, then make the file.
      ASSERT_EQ(Find(volume, name.c_str()), NO_ENTRY) << limit;
      CreateFile(volume, name.c_str());
      reads.push_back(volume.entryReads - before);
    }
    EXPECT_LE(reads[299], reads[20]) << "file 300 against file 21, limit " << limit;
    EXPECT_EQ(Listing(volume).size(), 300u) << limit;
  }
}

// Past the limit, a directory filled through its parent (as a copy onto the card names
// each file): the parent's chain and the directory's are used in turn, and neither makes
// the other walk from its start again.
TEST(KeptChains, ADirectoryFilledPastTheLimitThroughItsParentReadsFewEntries) {
  VolumeOnMedia<CountedMedia> volume(ImageScript::Build("card 16 8192\nformat\n").bytes);
  volume.RememberStructures();
  volume.LimitKeptEntries(50);
  ASSERT_EQ(volume.MountImage(8192), Error::None);
  ASSERT_EQ(volume.MakeCardDirectory(volume.RootPath(), "D"), Error::None);
  std::vector<uint64_t> reads;
  for (int i = 0; i < 300; ++i) {
    const std::string path = "D\\F" + std::to_string(i);
    const uint64_t before = volume.entryReads;
    ASSERT_EQ(Find(volume, path.c_str()), NO_ENTRY);
    CreateFile(volume, path.c_str());
    reads.push_back(volume.entryReads - before);
  }
  EXPECT_LE(reads[299], reads[20]) << "file 300 against file 21";
  DirectoryPath d = volume.RootPath();
  ASSERT_EQ(volume.ChangeDirectory(&d, "D"), Error::None);
  EXPECT_EQ(Listing(volume, d.Current()).size(), 300u);
}

// As the copy from a card does: the directory listed, each file looked up as it comes.
// Every lookup past the limit still answers from the index, and names it gave up are
// found by the walk from the start.
TEST(KeptChains, LookupsInChainOrderPastTheLimitReadFewEntries) {
  std::string image = "card 16 8192\nformat\n";
  for (int i = 0; i < 300; ++i) {
    // 150 entries fill most of an 8 KiB block.
    if (i % 150 == 0) image += "block " + std::to_string(1 + i / 150) + "\n";
    image += "file \\F" + std::to_string(i) + "\n";
  }
  VolumeOnMedia<CountedMedia> volume(ImageScript::Build(image).bytes);
  volume.RememberStructures();
  volume.LimitKeptEntries(50);
  ASSERT_EQ(volume.MountImage(8192), Error::None);
  const std::vector<std::string> names = Listing(volume);
  ASSERT_EQ(names.size(), 300u);
  const uint64_t before = volume.entryReads;
  std::vector<EntryPointer> found;
  for (const std::string& name : names) {
    found.push_back(Find(volume, name.c_str()));
    ASSERT_NE(found.back(), NO_ENTRY) << name;
  }
  // The chain read once, not again from its start for each lookup.
  EXPECT_LE(volume.entryReads - before, 2u * names.size());

  for (const size_t i : {size_t{0}, size_t{60}, size_t{299}})
    EXPECT_EQ(Find(volume, names[i].c_str()), found[i]) << names[i];
  EXPECT_EQ(Find(volume, "F3.X"), NO_ENTRY);
}

}  // namespace

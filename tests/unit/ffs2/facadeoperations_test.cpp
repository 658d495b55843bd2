// Each façade operation over a table of cases: what it answers, what the tree is after
// it, and that a refusal writes nothing. Cards that cannot be followed give BadStructure
// and every operation on them ends.
#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "ffs2/facadefixture.h"
#include "ffs2/ffs2image.h"
#include "ffs2/ffs2volume.h"
#include "ffs2/listingwalk.h"

using namespace ffs2;

namespace {

using ffs2test::A_DATE;
using ffs2test::A_TIME;
using ffs2test::FacadeCard;
using ffs2test::Filler;
using ffs2test::FreshCard;
using ffs2test::ImageScript;
using ffs2test::ReadTree;
using ffs2test::Tree;

// /A.TXT in three extents (1000, 500, 2000 bytes), /EMPTY without any, /D with /D/B and
// the empty /D/SUB, and the empty /E.
std::unique_ptr<FacadeCard> TableCard() {
  // The checks here are nonfatal because the function returns a value, which the ASSERT macros do
  // not allow. A step that fails marks the test as failed, and the card is still handed back.
  auto card = FreshCard(64, 4096);
  Volume& volume = card->volume;
  EXPECT_EQ(volume.MakeDirectory("/D", A_DATE, A_TIME), Error::None);
  EXPECT_EQ(volume.MakeDirectory("/D/SUB", A_DATE, A_TIME), Error::None);
  EXPECT_EQ(volume.MakeDirectory("/E", A_DATE, A_TIME), Error::None);
  EXPECT_EQ(volume.CreateFile("/A.TXT", 0x20, A_DATE, A_TIME), Error::None);
  uint64_t size = 0;
  // Each piece is written at the current end, so the extents start at 0, 1000 and 1500 and the
  // file is 3500 bytes long. The offsets in the case table further down are chosen against these
  // borders; changing a piece moves them.
  for (uint32_t piece : {1000u, 500u, 2000u}) {
    // The seed is the piece length cut to eight bits, which gives 232, 244 and 208. The three
    // pieces start from different seeds, so an extent read in the wrong place can show.
    const std::vector<uint8_t> bytes = Filler(piece, static_cast<uint8_t>(piece));
    EXPECT_EQ(volume.Write("/A.TXT", size, bytes.data(), piece), Error::None);
    size += piece;
  }
  EXPECT_EQ(volume.CreateFile("/EMPTY", 0x20, A_DATE, A_TIME), Error::None);
  EXPECT_EQ(volume.CreateFile("/D/B", 0x20, A_DATE, A_TIME), Error::None);
  const std::vector<uint8_t> b = Filler(300, 1);
  EXPECT_EQ(volume.Write("/D/B", 0, b.data(), 300), Error::None);
  return card;
}

// A tree that cannot be read fails the test here, but the caller still gets the tree object and
// goes on, so later comparisons may fail as a consequence of this one.
Tree TreeNow(Volume& volume) {
  Tree tree;
  EXPECT_TRUE(ReadTree(volume, &tree));
  return tree;
}

// Keeps the keys alone, so two trees can be compared by their names even where an entry's data now
// stands under another path.
std::set<std::string> PathsOf(const Tree& tree) {
  std::set<std::string> paths;
  for (const auto& [path, entry] : tree) paths.insert(path);
  return paths;
}

// --- Write and Truncate: the data they leave ---

struct DataCase {
  // Also becomes part of the test's name once other characters are turned into underscores, so two
  // rows must still differ after that.
  const char* name;
  // Chooses Truncate over Write. The length is then not read, and the truncating rows leave it 0.
  bool truncate;
  uint64_t offset;  // write offset, or the new size
  uint32_t length;
};

class DataChanges : public ::testing::TestWithParam<DataCase> {};

// The expected bytes come from making the same change to a plain vector. They are compared with
// three readings: the volume that made the change, a second façade mounted on a copy of the image,
// and Ffs2Volume reading through a file handle.
TEST_P(DataChanges, LeaveTheDataAFileWouldHold) {
  const DataCase c = GetParam();
  auto card = TableCard();
  // The whole tree is the expectation, so a change that disturbs /D/B, /EMPTY or a directory fails
  // just as wrong bytes in /A.TXT do.
  Tree expected = TreeNow(card->volume);
  // A reference into the map: edits to data below change the expected tree itself, and it is used
  // again for the handle reading at the end.
  std::vector<uint8_t>& data = expected["/A.TXT"].data;
  if (c.truncate) {
    ASSERT_EQ(card->volume.Truncate("/A.TXT", c.offset), Error::None);
    // One call covers both directions. A size of 1200 cuts the vector, while 9000 adds 5500 zero
    // bytes after the old 3500, which is what a growing truncation must leave on the card.
    data.resize(c.offset, 0);
  } else {
    const std::vector<uint8_t> bytes = Filler(c.length, 0x77);
    // The path is in lower case on purpose of the check: the lookup has to find the entry created
    // as /A.TXT, not report it missing.
    ASSERT_EQ(card->volume.Write("/a.txt", c.offset, bytes.data(), c.length), Error::None);
    // The vector grows only when the write ends past it. Writing 10 bytes at 5000 makes it 5010
    // long with zeros from 3500 to 4999; writing 1700 at 900 ends at 2600 and must not shorten it.
    // The copy below needs this room first.
    if (data.size() < c.offset + c.length) data.resize(c.offset + c.length, 0);
    std::copy(bytes.begin(), bytes.end(), data.begin() + static_cast<long>(c.offset));
  }
  EXPECT_EQ(TreeNow(card->volume), expected);
  // A new façade on a copy of the bytes has nothing of what the first one held in memory, so this
  // shows that the change is complete on the card.
  FacadeCard again(card->media.Image(), card->blockSize);
  ASSERT_EQ(again.Mount(), Error::None);
  EXPECT_EQ(TreeNow(again.volume), expected) << "after a new mount";
  // tarnex's own reading (the copy's handles) gives the same bytes.
  MemoryMedia media(card->media.Image());
  Ffs2Volume volume(media);
  ASSERT_EQ(volume.Mount(static_cast<uint32_t>(media.Image().size()), card->blockSize), 1);
  const uint16_t handle = volume.OpenCardFile(volume.RootPath(), "A.TXT");
  ASSERT_NE(handle, NO_FILE_HANDLE);
  // Ten bytes more than expected leave room for a file that is too long to show itself as extra
  // bytes.
  std::vector<uint8_t> read(data.size() + 10);
  uint32_t got = 0;
  // Reads go on in pieces of at most 4000 bytes, because the length passed is 16 bits wide and the
  // largest case leaves 140100 bytes. The loop ends when the status is no longer StatusOk or the
  // buffer is full.
  while (volume.status == StatusOk && got < read.size())
    got += volume.ReadCardFile(handle, read.data() + got,
                               static_cast<uint16_t>(std::min<size_t>(read.size() - got, 4000)));
  // Cut to the bytes really read, so the comparison checks the length as well as the contents.
  read.resize(got);
  EXPECT_EQ(read, data);
  // Flash memory can clear bits by writing but needs an erase to set them again. The count covers
  // the building of the table card as well as the change under test.
  EXPECT_EQ(card->media.BitSettingWrites(), 0u);
}

// The rows sit on and around the borders 1000, 1500 and 3500. Writing 1700 bytes at 900 takes the
// last 100 bytes of the first extent, all of the second and 1100 of the third. The 140000 bytes of
// another row fit neither one 4096-byte block nor a 16-bit length.
INSTANTIATE_TEST_SUITE_P(Cases, DataChanges,
                         ::testing::Values(DataCase{"inside the first extent", false, 10, 20},
                                           DataCase{"from the start of an extent", false, 1000, 10},
                                           DataCase{"to the end of an extent", false, 1490, 10},
                                           DataCase{"across three extents", false, 900, 1700},
                                           DataCase{"over the end", false, 3000, 1000},
                                           DataCase{"at the end", false, 3500, 10},
                                           DataCase{"past the end", false, 5000, 10},
                                           DataCase{"far past the end", false, 80000, 100},
                                           DataCase{"larger than an extent", false, 100, 140000},
                                           DataCase{"whole file", false, 0, 3500},
                                           DataCase{"truncate to zero", true, 0, 0},
                                           DataCase{"truncate inside an extent", true, 1200, 0},
                                           DataCase{"truncate at a boundary", true, 1500, 0},
                                           DataCase{"truncate one byte", true, 3499, 0},
                                           DataCase{"truncate growing", true, 9000, 0},
                                           DataCase{"truncate to the same size", true, 3500, 0}),
                         [](const ::testing::TestParamInfo<DataCase>& info) {
                           // Test names may hold only letters, digits and underscores, so blanks
                           // in the case name are replaced.
                           std::string name;
                           for (char ch : std::string(info.param.name))
                             name += std::isalnum(ch) ? ch : '_';
                           return name;
                         });

// The façade keeps what it knows of a file between operations: each step below changes
// what the next one must know.
TEST(FacadeData, RunsOfChangesToOneFileLeaveItsBytes) {
  auto card = FreshCard(64, 4096);
  Volume& volume = card->volume;
  ASSERT_EQ(volume.CreateFile("/F", 0x20, A_DATE, A_TIME), Error::None);
  std::vector<uint8_t> expected;
  // Makes one change on the card and in the vector alike. A failed ASSERT leaves only this lambda:
  // the vector stays as it was for that step and the following steps still run.
  const auto write = [&](uint64_t offset, uint32_t length, uint8_t seed) {
    const std::vector<uint8_t> bytes = Filler(length, seed);
    ASSERT_EQ(volume.Write("/F", offset, bytes.data(), length), Error::None);
    if (expected.size() < offset + length) expected.resize(offset + length, 0);
    std::copy(bytes.begin(), bytes.end(), expected.begin() + static_cast<long>(offset));
  };
  // The same pairing for a change of size; growing fills the vector with zeros, as the card is
  // expected to.
  const auto truncate = [&](uint64_t size) {
    ASSERT_EQ(volume.Truncate("/F", size), Error::None);
    expected.resize(size, 0);
  };
  write(0, 100, 1);
  write(100, 100, 2);  // appended: the extent before it now goes on to it
  write(10, 10, 3);    // inside the extent before
  write(150, 10, 4);   // inside the appended one
  // Starts exactly at the end of the 200 bytes written so far, making the file 250 bytes long.
  write(200, 50, 5);
  write(20, 200, 6);  // across all of them
  // Cuts inside the bytes the write before laid over the older extents. The next write has to take
  // 120 as the end, not the former 250.
  truncate(120);
  write(120, 30, 7);
  // Grows the file from 150 to 400 bytes, so 250 zero bytes must appear where longer contents
  // stood earlier.
  truncate(400);
  write(5, 5, 8);
  // Covers the last 10 of those zeros and appends 10 bytes, which leaves a file of 410 bytes with
  // zeros from 150 to 389.
  write(390, 20, 9);
  // Read first through the volume that made the changes, then through a new mount: what is
  // remembered and what is on the card must both agree with the vector.
  Tree tree = TreeNow(volume);
  EXPECT_EQ(tree["/F"].data, expected);
  FacadeCard again(card->media.Image(), card->blockSize);
  ASSERT_EQ(again.Mount(), Error::None);
  tree = TreeNow(again.volume);
  EXPECT_EQ(tree["/F"].data, expected);
}

// A write inside an extent names the extent's bytes after it again where their block has
// room for one more allocation entry, and copies them where it has not.
TEST(FacadeData, TheBytesAfterAWriteInsideStayWhereTheBlockHasRoom) {
  // Blocks of 4096: the file's first extent takes all the room block 0 has left, its
  // second one lies in a block with room to spare.
  auto card = FreshCard(5, 4096);
  Volume& volume = card->volume;
  ASSERT_EQ(volume.CreateFile("/F", 0x20, A_DATE, A_TIME), Error::None);
  // The constant computed further down comes to 3966 bytes for the first extent, so the second
  // holds the remaining 2034, from offset 3966 to 5999.
  std::vector<uint8_t> expected = Filler(6000, 1);
  ASSERT_EQ(volume.Write("/F", 0, expected.data(), 6000), Error::None);
  ffs2::SpaceInfo before;
  // Taken after the first write, so the differences below count the room used by the small writes
  // alone.
  ASSERT_EQ(volume.Space(&before), Error::None);
  struct Step {
    uint64_t offset;
    // Both limits are checked against the drop in free bytes. Where they are equal, as in the
    // first step, the cost must match exactly: 10 + 6 + 93 + 6 = 115 bytes.
    uint64_t mostTaken;  // room the write may take
    uint64_t leastTaken;
  };
  // Inside the second extent: the written bytes with their allocation entry, three extent
  // entries with theirs, and the second allocation entry over the old bytes. Inside the
  // first: its bytes after the write are copied.
  const uint32_t firstExtent = static_cast<uint32_t>(4096 - 14 - 3 * 6 - 26 - 33 - 33 - 6);
  // Offset 5000 lies 1034 bytes into the second extent. For offset 10, the 3946 bytes after the
  // write, 3966 less 20, have to be copied, and that copy alone is the lower limit. The upper
  // limit is 3966 + 62 = 4028.
  for (const Step step : {Step{5000, 10 + 6 + 3 * 31 + 6, 10 + 6 + 3 * 31 + 6},
                          Step{10, firstExtent + 2 * 31, firstExtent - 20}}) {
    const std::vector<uint8_t> bytes = Filler(10, static_cast<uint8_t>(step.offset));
    ASSERT_EQ(volume.Write("/F", step.offset, bytes.data(), 10), Error::None);
    // The write stays inside the file, so the vector needs no resizing and its length remains
    // 6000.
    std::copy(bytes.begin(), bytes.end(), expected.begin() + static_cast<long>(step.offset));
    ffs2::SpaceInfo after;
    ASSERT_EQ(volume.Space(&after), Error::None);
    EXPECT_LE(before.freeBytes - after.freeBytes, step.mostTaken) << step.offset;
    EXPECT_GE(before.freeBytes - after.freeBytes, step.leastTaken) << step.offset;
    // The next step is measured from here; otherwise its cost would include that of the step
    // before.
    before = after;
    EXPECT_EQ(TreeNow(volume)["/F"].data, expected) << step.offset;
  }
  FacadeCard again(card->media.Image(), card->blockSize);
  ASSERT_EQ(again.Mount(), Error::None);
  EXPECT_EQ(TreeNow(again.volume)["/F"].data, expected);
}

TEST(FacadeData, WritesAndTruncationsOfNothingWriteNothing) {
  auto card = TableCard();
  // Kept before the first call. The one comparison at the end then covers the calls that succeed
  // without doing anything and the refused ones together.
  const std::vector<uint8_t> image = card->media.Image();
  // A length of zero inside the file is a success, not an error, and must not split the extent it
  // falls in.
  EXPECT_EQ(card->volume.Write("/A.TXT", 100, "", 0), Error::None);
  EXPECT_EQ(card->volume.Truncate("/A.TXT", 3500), Error::None);
  // The limit applies to the end of the write, so a single byte at offset MAX_FILE_SIZE is already
  // too much.
  EXPECT_EQ(card->volume.Write("/A.TXT", Volume::MAX_FILE_SIZE, "x", 1), Error::TooLarge);
  // Here offset plus length wraps round to 0 in 64 bits. A check made on the plain sum would take
  // this for a tiny file.
  EXPECT_EQ(card->volume.Write("/A.TXT", UINT64_MAX, "x", 1), Error::TooLarge);
  EXPECT_EQ(card->volume.Truncate("/A.TXT", Volume::MAX_FILE_SIZE + 1), Error::TooLarge);
  EXPECT_EQ(card->volume.Truncate("/D", 0), Error::IsDirectory);
  EXPECT_EQ(card->volume.Truncate("/NOPE", 0), Error::NotFound);
  EXPECT_EQ(card->media.Image(), image);
}

// --- Removing, renaming: answers and the names left ---

struct NameChange {
  // Names the test, and the test body also compares it with "rename over a file" to choose an
  // extra check, so rewording that row means changing the comparison too.
  const char* name;
  std::function<Error(Volume&)> operation;
  Error expected;
  // The last path here and the last one in added must be the same object before and after, as
  // /D/SUB and /DD/SUB are: the test compares these two entries.
  std::vector<std::string> gone;   // paths no longer there
  std::vector<std::string> added;  // paths now there
};

// The parameter is an index into NameCases(); the test body and the name generator each fetch the
// row by it.
class NameChanges : public ::testing::TestWithParam<size_t> {};

// Rows are written against the paths of TableCard. A refused operation leaves both lists empty,
// since the test then compares the image instead of the names.
std::vector<NameChange> NameCases() {
  return {
      {"remove a file", [](Volume& v) { return v.Remove("/a.txt"); }, Error::None, {"/A.TXT"}, {}},
      {"remove a directory",
       [](Volume& v) { return v.Remove("/D/SUB"); },
       Error::IsDirectory,
       {},
       {}},
      {"remove the root", [](Volume& v) { return v.Remove("/"); }, Error::NotPermitted, {}, {}},
      {"remove a missing file",
       [](Volume& v) { return v.Remove("/D/NOPE"); },
       Error::NotFound,
       {},
       {}},
      {"remove through a file",
       [](Volume& v) { return v.Remove("/A.TXT/X"); },
       Error::NotDirectory,
       {},
       {}},
      {"rmdir an empty one",
       [](Volume& v) { return v.RemoveDirectory("/D/SUB"); },
       Error::None,
       {"/D/SUB"},
       {}},
      {"rmdir a full one",
       [](Volume& v) { return v.RemoveDirectory("/D"); },
       Error::NotEmpty,
       {},
       {}},
      {"rmdir a file",
       [](Volume& v) { return v.RemoveDirectory("/EMPTY"); },
       Error::NotDirectory,
       {},
       {}},
      {"rmdir the root",
       [](Volume& v) { return v.RemoveDirectory(""); },
       Error::NotPermitted,
       {},
       {}},
      {"rename in place",
       [](Volume& v) { return v.Rename("/A.TXT", "/Z.TXT"); },
       Error::None,
       {"/A.TXT"},
       {"/Z.TXT"}},
      {"rename a directory in place",
       [](Volume& v) { return v.Rename("/D", "/DD"); },
       Error::None,
       {"/D", "/D/B", "/D/SUB"},
       {"/DD", "/DD/B", "/DD/SUB"}},
      {"rename across",
       [](Volume& v) { return v.Rename("/A.TXT", "/D/SUB/A.TXT"); },
       Error::None,
       {"/A.TXT"},
       {"/D/SUB/A.TXT"}},
      {"rename a directory across",
       [](Volume& v) { return v.Rename("/D", "/E/D2"); },
       Error::None,
       {"/D", "/D/B", "/D/SUB"},
       {"/E/D2", "/E/D2/B", "/E/D2/SUB"}},
      {"rename over a file",
       [](Volume& v) { return v.Rename("/D/B", "/A.TXT"); },
       Error::None,
       {"/D/B"},
       {}},
      {"rename a directory over an empty one",
       [](Volume& v) { return v.Rename("/D", "/E"); },
       Error::None,
       {"/D", "/D/B", "/D/SUB"},
       {"/E/B", "/E/SUB"}},
      {"rename over a full directory",
       [](Volume& v) { return v.Rename("/E", "/D"); },
       Error::NotEmpty,
       {},
       {}},
      {"rename a file over a directory",
       [](Volume& v) { return v.Rename("/A.TXT", "/E"); },
       Error::IsDirectory,
       {},
       {}},
      {"rename a directory over a file",
       [](Volume& v) { return v.Rename("/E", "/A.TXT"); },
       Error::NotDirectory,
       {},
       {}},
      {"rename into itself",
       [](Volume& v) { return v.Rename("/D", "/D/SUB/X"); },
       Error::BadName,
       {},
       {}},
      {"rename over its own child",
       [](Volume& v) { return v.Rename("/D", "/D/SUB"); },
       Error::BadName,
       {},
       {}},
      {"rename to a bad name",
       [](Volume& v) { return v.Rename("/A.TXT", "/A.TEXT"); },
       Error::BadName,
       {},
       {}},
      {"rename to itself",
       [](Volume& v) { return v.Rename("/A.TXT", "/a.txt"); },
       Error::None,
       {},
       {}},
      {"rename the root",
       [](Volume& v) { return v.Rename("/", "/R"); },
       Error::NotPermitted,
       {},
       {}},
      {"rename onto the root",
       [](Volume& v) { return v.Rename("/E", "/"); },
       Error::NotPermitted,
       {},
       {}},
      {"rename a missing one",
       [](Volume& v) { return v.Rename("/NOPE", "/X"); },
       Error::NotFound,
       {},
       {}},
      {"rename into a missing directory",
       [](Volume& v) { return v.Rename("/A.TXT", "/N/X"); },
       Error::NotFound,
       {},
       {}},
  };
}

TEST_P(NameChanges, AnswerAndLeaveTheNames) {
  const NameChange c = NameCases()[GetParam()];
  SCOPED_TRACE(c.name);
  auto card = TableCard();
  const Tree before = TreeNow(card->volume);
  const std::vector<uint8_t> image = card->media.Image();
  // Fatal, because with another answer neither the lists of paths nor the comparison of images
  // would mean anything.
  ASSERT_EQ(c.operation(card->volume), c.expected);
  const Tree after = TreeNow(card->volume);
  if (c.expected != Error::None) {
    // Comparing the bytes catches more than comparing trees: a write that changes nothing visible,
    // such as an abandoned piece of data, still fails here.
    EXPECT_EQ(card->media.Image(), image) << "a refusal writes nothing";
    return;
  }
  std::set<std::string> paths = PathsOf(before);
  // The erase must find the path, so a mistyped row is reported instead of passing unnoticed.
  for (const std::string& path : c.gone) EXPECT_EQ(paths.erase(path), 1u) << path;
  for (const std::string& path : c.added) paths.insert(path);
  EXPECT_EQ(PathsOf(after), paths);
  // What moved keeps its data.
  if (std::string(c.name) == "rename over a file") {
    EXPECT_EQ(after.at("/A.TXT").data, before.at("/D/B").data);
  }
  if (!c.added.empty()) {
    // Compares the whole entry, not just its data, so a move must also carry over whatever else
    // the tree records for it.
    EXPECT_EQ(after.at(c.added.back()), before.at(c.gone.back()));
  }
  FacadeCard again(card->media.Image(), card->blockSize);
  ASSERT_EQ(again.Mount(), Error::None);
  EXPECT_EQ(TreeNow(again.volume), after);
}

// The range ends before NameCases().size(), so a row added to the table becomes a test without any
// change here.
INSTANTIATE_TEST_SUITE_P(Cases, NameChanges, ::testing::Range<size_t>(0, NameCases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           std::string name;
                           for (char ch : std::string(NameCases()[info.param].name))
                             name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

// --- Attributes and dates: what the façade and tarnex's listing show ---

struct LookCase {
  // Has to lie in the root or directly in /D, because the listing part of the test walks no other
  // directory.
  const char* path;
  bool attributes;
  // Files show 0x23 as it was set, directories 0x33: the directory bit 0x10 stays on although the
  // value set lacks it. Date rows do not use this field.
  uint8_t expectedAttributes;  // after setting 0x23
};

class LookChanges : public ::testing::TestWithParam<LookCase> {};

// The listing walk of /DD, for the entry of that name in the root or /D.
struct Shown {
  uint8_t attributes = 0;
  uint16_t date = 0;
  uint16_t time = 0;
};

// Filled by WalkListing through the callbacks. It keeps the look of the entry whose name matches,
// and if several match, the last one reported stays.
class ShownByListing : public ListingReceiver {
 public:
  explicit ShownByListing(std::string name) : name_(std::move(name)) {}
  // A directory's look is read from its own entry. The comma joins both assignments into one
  // statement, so found is set only together with shown.
  void Directory(const DirectoryEntry& entry) override {
    if (NameOf(entry) == name_) shown = {entry.attributes, entry.date, entry.time}, found = true;
  }
  // For a file the walk hands over date, time and attributes separately, and these are recorded
  // instead of the fields in the entry.
  void File(const DirectoryEntry& entry, uint16_t date, uint16_t time,
            uint8_t attributes) override {
    if (NameOf(entry) == name_) shown = {attributes, date, time}, found = true;
  }
  // Records nothing, so a file reported this way leaves found false and the test fails on it.
  void FileWithoutDetails(const DirectoryEntry&) override {}
  void OtherEntry(const DirectoryEntry&) override {}
  // Holds zeros until found is true.
  Shown shown;
  bool found = false;

 private:
  // Joins the two name fields of the entry into one component, so that it can be compared with the
  // end of a path, such as A.TXT.
  static std::string NameOf(const DirectoryEntry& entry) {
    return ComponentName(entry.name, entry.extension);
  }
  std::string name_;
};

TEST_P(LookChanges, ShowInStatAndInTheListingWalk) {
  const LookCase c = GetParam();
  auto card = TableCard();
  // One of the two looks is changed and the other left alone, which the checks below use to see
  // that neither call touches the other's fields.
  const Error set = c.attributes ? card->volume.SetAttributes(c.path, 0x23)
                                 : card->volume.SetDateTime(c.path, 0x4321, 0x8765);
  ASSERT_EQ(set, Error::None);
  // Appending afterwards keeps the new look.
  if (std::string(c.path) == "/A.TXT" || std::string(c.path) == "/EMPTY") {
    // The four bytes at 5000 extend /A.TXT from 3500 to 5004 bytes and give /EMPTY its first data,
    // so the look has to survive both a longer chain and a newly begun one.
    ASSERT_EQ(card->volume.Write(c.path, 5000, "tail", 4), Error::None);
  }
  ffs2::EntryInfo info;
  ASSERT_EQ(card->volume.Stat(c.path, &info), Error::None);
  // A date row expects no particular attributes from Stat; they are still compared with the
  // listing below.
  const uint8_t attributes = c.attributes ? c.expectedAttributes : info.attributes;
  EXPECT_EQ(info.attributes, attributes);
  EXPECT_EQ(info.date, c.attributes ? A_DATE : 0x4321);
  EXPECT_EQ(info.time, c.attributes ? A_TIME : 0x8765);

  MemoryMedia media(card->media.Image());
  Ffs2Volume volume(media);
  ASSERT_EQ(volume.Mount(static_cast<uint32_t>(media.Image().size()), card->blockSize), 1);
  const std::string path(c.path);
  // Takes what follows the last slash: SUB for /D/SUB, E for /E.
  const std::string name = path.substr(path.rfind('/') + 1);
  DirectoryPath where = volume.RootPath();
  // Searching backwards from position 0 can match only at the start, so this asks whether the path
  // begins with /D/. Only then does the walk start in D instead of the root.
  if (path.rfind("/D/", 0) == 0) {
    ASSERT_EQ(volume.ChangeDirectory(&where, "D"), 1);
  }
  ShownByListing listing(name);
  WalkListing(volume, where.Current(), listing);
  ASSERT_TRUE(listing.found);
  // Compared with what Stat gave, so both readers must agree on attributes, date and time.
  EXPECT_EQ(listing.shown.attributes, info.attributes);
  EXPECT_EQ(listing.shown.date, info.date);
  EXPECT_EQ(listing.shown.time, info.time);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LookChanges,
    ::testing::Values(LookCase{"/A.TXT", true, 0x23}, LookCase{"/A.TXT", false, 0},
                      LookCase{"/EMPTY", true, 0x23}, LookCase{"/EMPTY", false, 0},
                      LookCase{"/D/B", true, 0x23}, LookCase{"/D/SUB", true, 0x33},
                      LookCase{"/D/SUB", false, 0}, LookCase{"/E", true, 0x33}),
    [](const ::testing::TestParamInfo<LookCase>& info) {
      // The same path occurs in an attribute row and in a date row; the prefix keeps their test
      // names apart.
      std::string name = info.param.attributes ? "attributes_" : "date_";
      for (char ch : std::string(info.param.path))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

// A chain in which no entry holds the date and time (no writer here leaves one): the file
// entry's stand in, and setting them puts them where the listing walk finds them.
TEST(FacadeLook, AChainWithoutALookTakesTheFileEntrys) {
  // The extent is added first and its status is overwritten afterwards, which is why setinfo comes
  // last and names extent entry 0.
  const ffs2test::CardImage image = ImageScript::Build(
      "card 4 512\nformat\nfile \\A attrs=0x20 date=0x1111 time=0x2222\n"
      "extent \\A \"abc\"\nsetinfo \\A 0 status=0xFCB9\n");
  FacadeCard card(image.bytes, image.blockSize);
  ASSERT_EQ(card.Mount(), Error::None);
  ffs2::EntryInfo info;
  ASSERT_EQ(card.volume.Stat("/A", &info), Error::None);
  EXPECT_EQ(info.size, 3u);
  EXPECT_EQ(info.date, 0x1111);
  EXPECT_EQ(info.time, 0x2222);
  ASSERT_EQ(card.volume.SetDateTime("/A", 0x4321, 0x8765), Error::None);
  MemoryMedia media(card.media.Image());
  Ffs2Volume volume(media);
  ASSERT_EQ(volume.Mount(static_cast<uint32_t>(media.Image().size()), image.blockSize), 1);
  ShownByListing listing("A");
  WalkListing(volume, volume.RootDirectory(), listing);
  ASSERT_TRUE(listing.found);
  EXPECT_EQ(listing.shown.date, 0x4321);
  EXPECT_EQ(listing.shown.time, 0x8765);
  // Setting the date and time must leave the attributes given to the file in the script.
  EXPECT_EQ(listing.shown.attributes, 0x20);
}

TEST(FacadeLook, TheRootKeepsItsLook) {
  auto card = TableCard();
  // The slash and the empty path below both name the root, and each setter refuses it.
  EXPECT_EQ(card->volume.SetAttributes("/", 0x01), Error::NotPermitted);
  EXPECT_EQ(card->volume.SetDateTime("", 1, 2), Error::NotPermitted);
  EXPECT_EQ(card->volume.SetDateTime("/NOPE", 1, 2), Error::NotFound);
}

// --- Cards whose structures cannot be followed ---

struct HostileCase {
  const char* name;
  // Script lines run after HOSTILE_BASE, so they can name its paths and extent entries.
  const char* image;
  const char* broken;  // a path whose operations meet the damage
};

// D is linked into the root before A, so A is reached through D's sibling pointer. \A has two
// extent entries, numbered 0 and 1 in the cases, and \D\F has one.
const char* const HOSTILE_BASE =
    "card 4 512\nformat\n"
    "dir \\D\nfile \\A\nextent \\A \"aaaa\"\nextent \\A \"bbbb\"\nfile \\D\\F\n"
    "extent \\D\\F \"ff\"\n";

class HostileCards : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileCards, GiveBadStructureAndEveryOperationEnds) {
  const HostileCase c = GetParam();
  const ffs2test::CardImage image = ImageScript::Build(std::string(HOSTILE_BASE) + c.image);
  FacadeCard card(image.bytes, image.blockSize);
  // The mount itself must succeed: the damage lies in entries that are met when a path is
  // followed.
  ASSERT_EQ(card.Mount(), Error::None);
  Volume& volume = card.volume;
  const std::string broken = c.broken;
  uint8_t buffer[64];
  uint32_t got = 0;
  ffs2::EntryInfo info;
  // The operations below run in order on one volume, so later ones work on whatever the earlier
  // ones left, and no single answer is fixed.
  std::vector<ffs2::EntryInfo> entries;
  // Every operation on the damaged path, and some beside it: each returns.
  const std::vector<std::function<Error()>> operations = {
      [&] { return volume.Stat(broken, &info); },
      [&] { return volume.Read(broken, 0, sizeof buffer, buffer, &got); },
      [&] { return volume.Write(broken, 2, "xyz", 3); },
      [&] { return volume.Write(broken, 100, "xyz", 3); },
      [&] { return volume.Truncate(broken, 1); },
      [&] { return volume.SetAttributes(broken, 0x21); },
      [&] { return volume.SetDateTime(broken, 1, 2); },
      [&] { return volume.Rename(broken, "/MOVED"); },
      [&] { return volume.Rename(broken, "/D/MOVED"); },
      [&] { return volume.Remove(broken); },
      [&] { return volume.CreateFile("/NEW", 0, 1, 2); },
      [&] { return volume.MakeDirectory("/D/NEWDIR", 1, 2); },
      [&] { return volume.ReadDirectory("/", &entries); },
      [&] { return volume.ReadDirectory("/D", &entries); },
  };
  // Only the number of BadStructure answers is checked. A loop that is followed without limit
  // shows as a test that does not finish.
  int badStructure = 0;
  for (const auto& operation : operations)
    if (operation() == Error::BadStructure) ++badStructure;
  EXPECT_GT(badStructure, 0) << "the damage is reported";
  // What the operations left must still mount, and the path must still not read as a sound file.
  // Any error will do, since the entry may have been removed or renamed meanwhile.
  FacadeCard again(card.media.Image(), image.blockSize);
  ASSERT_EQ(again.Mount(), Error::None);
  EXPECT_NE(again.volume.Read(broken, 0, sizeof buffer, buffer, &got), Error::None);
}

// With D's sibling pointing back to D, a search in the root goes round without reaching A.
// Pointing extent entry 1 back to entry 0 does the same inside the file's chain, and a length of
// 60000 runs far past a 512-byte block.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileCards,
    ::testing::Values(
        HostileCase{"directory chain loop", "set \\D sibling=@\\D status=0x00B3\n", "/A"},
        HostileCase{"file chain loop", "setinfo \\A 1 next=@\\A:0 status=0xFCA9\n", "/A"},
        HostileCase{"replacement loop", "set \\A secondary=@\\A status=0x00C5\n", "/A"},
        HostileCase{"invalid entry", "set \\D\\F status=0x00FF\n", "/D/F"},
        HostileCase{"extent outside the card", "setinfo \\A 0 extent=0x00400000\n", "/A"},
        HostileCase{"extent past its block", "setinfo \\A 1 length=60000\n", "/A"},
        HostileCase{"directory entry in a file chain", "setinfo \\A 0 status=0xFCA1\n", "/A"}),
    [](const ::testing::TestParamInfo<HostileCase>& info) {
      std::string name;
      for (char ch : std::string(info.param.name)) name += std::isalnum(ch) ? ch : '_';
      return name;
    });

}  // namespace

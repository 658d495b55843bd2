// A seeded random run of façade operations beside a model of the tree they should leave:
// after every step the card reads as the model says, and after the run, so does a new
// mount, the check walk and the copy walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "ffs2/exercise.h"
#include "ffs2/facadefixture.h"
#include "ffs2/ffs2volume.h"

using namespace ffs2;

namespace {

using ffs2test::FacadeCard;
using ffs2test::FreshCard;
using ffs2test::ReadTree;
using ffs2test::Tree;
using ffs2test::TreeEntry;

// Plays random changes against a card and a plain in-memory map side by side, comparing the two
// after each step. A step draws an operation from a seeded generator, works out the expected
// answer from the map, makes the call on the volume, then checks the error and the whole tree read
// back. Two copies of the model carry the state: one moves ahead to what the step should leave,
// the other stays at what the card held before, so a refused or interrupted step can be taken
// back. Paths are kept in upper case with the root as the empty string, and are respelled only for
// the call.
std::string ParentOf(const std::string& path) {
  return path.substr(0, path.rfind('/'));
}

// The model: the tree as the operations should leave it, and the answer each gives.
class Model {
 public:
  Tree tree;

  // The root has no entry in the map, so the empty path is answered here and in IsDirectory
  // without a search.
  bool Exists(const std::string& path) const { return path.empty() || tree.count(path) != 0; }
  bool IsDirectory(const std::string& path) const {
    return path.empty() || (tree.count(path) != 0 && tree.at(path).directory);
  }
  // What looking the path up gives.
  Error Lookup(const std::string& path) const {
    std::string at;
    size_t start = 1;
    // Checks each prefix in turn, so the first fault on the way decides the answer. For "/D1/A" it
    // tests "/D1", which must be a directory because more follows, then "/D1/A", which may be of
    // either kind. The empty path skips the loop and is found.
    while (start <= path.size()) {
      size_t end = path.find('/', start);
      if (end == std::string::npos) end = path.size();
      at = path.substr(0, end);
      if (!Exists(at)) return Error::NotFound;
      if (end < path.size() && !IsDirectory(at)) return Error::NotDirectory;
      start = end + 1;
    }
    return Error::None;
  }
  // Where a new name can go: the parent's lookup, then the name itself.
  Error NewPlace(const std::string& path, bool validName) const {
    // The order of these checks is the order of precedence between errors: a bad name under a
    // missing parent gives NotFound, not BadName.
    if (Lookup(path) == Error::None) return Error::Exists;
    const Error parent = Lookup(ParentOf(path));
    if (parent != Error::None) return parent;
    if (!IsDirectory(ParentOf(path))) return Error::NotDirectory;
    return validName ? Error::None : Error::BadName;
  }
  bool Empty(const std::string& directory) const {
    // The slash in the prefix matters: without it the directory's own entry would match and no
    // directory would count as empty. rfind from position 0 tests only the start of the path.
    for (const auto& [path, entry] : tree)
      if (path.rfind(directory + "/", 0) == 0) return false;
    return true;
  }
  std::vector<std::string> Paths(bool directories) const {
    std::vector<std::string> paths;
    // The root is added by hand, so the list of directories has at least one element to pick from,
    // even on an empty card.
    if (directories) paths.push_back("");
    for (const auto& [path, entry] : tree)
      if (entry.directory == directories) paths.push_back(path);
    return paths;
  }
  // Renames the entry and everything below it by swapping the front of each path: moving "/D1" to
  // "/E" turns "/D1/A" into "/E/A". An existing target must be erased first, or two entries would
  // compete for the same key and the later one in map order would win.
  void Move(const std::string& from, const std::string& to) {
    Tree moved;
    for (auto& [path, entry] : tree) {
      if (path == from || path.rfind(from + "/", 0) == 0)
        moved[to + path.substr(from.size())] = entry;
      else
        moved[path] = entry;
    }
    tree = moved;
  }
};

class ModelRun {
 public:
  // With `cuts`, one step in three may be cut after a few writes: the card is then mounted
  // afresh and must show the step done or not done, and the run goes on from there.
  ModelRun(uint32_t seed, uint32_t blocks, bool cuts = false)
      : cuts_(cuts), random_(seed), card_(FreshCard(blocks, 8192)) {}

  void Step(int step) {
    // A step may need fewer writes than the 0 to 14 drawn here, or fail before writing, so arming
    // a cut doesn't mean that one happens.
    if (cuts_ && Pick(3) == 0) card_->media.CutAfter(Pick(15));
    renamed_.clear();
    // The bounds below are cumulative shares of 100: create 14, mkdir 6, write 30, truncate 10,
    // remove 8, rmdir 6, rename 16, and attributes or dates 10.
    const int kind = Pick(100);
    std::string what;
    Error expected = Error::None;
    Error got = Error::None;
    Volume& volume = card_->volume;
    if (kind < 14) {
      const std::string path = NewPath(&what);
      // NewPath has just put the name into `what` if it was invalid, so empty means valid. The
      // variable is reused for the step's description further down.
      const bool valid = what.empty();
      expected = model_.NewPlace(path, valid);
      const auto attributes = static_cast<uint8_t>(Pick(0x40));
      const auto date = static_cast<uint16_t>(Pick(0x10000));
      const auto time = static_cast<uint16_t>(Pick(0x10000));
      got = volume.CreateFile(Spelled(path), attributes, date, time);
      what = "create " + path;
      if (expected == Error::None) {
        TreeEntry entry;
        // A file doesn't keep the directory bit 0x10 even when asked for it: 0x31 is expected to
        // read back as 0x21.
        entry.attributes = static_cast<uint8_t>(attributes & ~0x10);
        entry.date = date;
        entry.time = time;
        model_.tree[path] = entry;
      }
    } else if (kind < 20) {
      const std::string path = NewPath(&what);
      expected = model_.NewPlace(path, what.empty());
      const auto date = static_cast<uint16_t>(Pick(0x10000));
      got = volume.MakeDirectory(Spelled(path), date, 0x1234);
      what = "mkdir " + path;
      if (expected == Error::None) {
        TreeEntry entry;
        entry.directory = true;
        entry.attributes = 0x10;
        entry.date = date;
        entry.time = 0x1234;
        model_.tree[path] = entry;
      }
    } else if (kind < 50) {
      // Half the writes go to the file written last: a file is mostly written in a run.
      const std::string path =
          Pick(2) == 0 && model_.tree.count(lastWritten_) ? lastWritten_ : AnyPath();
      // Remembered even if the write fails. When the path is later removed or renamed away, the
      // count test above turns to another path.
      lastWritten_ = path;
      expected = model_.Lookup(path);
      if (expected == Error::None && model_.IsDirectory(path)) expected = Error::IsDirectory;
      // The map is indexed only after a successful lookup, because operator[] would add an entry
      // for a missing path and spoil the model.
      const size_t size = expected == Error::None ? model_.tree[path].data.size() : 0;
      // Up to 2999 bytes past the end, so some writes leave a gap.
      const uint64_t offset = Pick(static_cast<uint32_t>(size + 3000));
      const uint32_t length = Pick(4) == 0 ? Pick(70000) : Pick(5000);
      std::vector<uint8_t> bytes(length);
      for (auto& byte : bytes) byte = static_cast<uint8_t>(random_());
      got = volume.Write(Spelled(path), offset, bytes.data(), length);
      what = "write " + path + " at " + std::to_string(offset) + " " + std::to_string(length);
      // A write of no bytes changes nothing in the model, even at an offset past the end.
      if (expected == Error::None && length > 0) {
        std::vector<uint8_t>& data = model_.tree[path].data;
        // Grows only, so a write inside the file keeps its tail. The gap reads as zeros: 50 bytes
        // at offset 1000 of a 100-byte file give 1050 bytes, with 100 to 999 zero.
        if (data.size() < offset + length) data.resize(offset + length, 0);
        std::copy(bytes.begin(), bytes.end(), data.begin() + static_cast<long>(offset));
      }
    } else if (kind < 60) {
      const std::string path =
          Pick(2) == 0 && model_.tree.count(lastWritten_) ? lastWritten_ : AnyPath();
      expected = model_.Lookup(path);
      if (expected == Error::None && model_.IsDirectory(path)) expected = Error::IsDirectory;
      const size_t size = expected == Error::None ? model_.tree[path].data.size() : 0;
      // Ranges to about twice the size, so shrinking and growing both occur. For 1000 bytes it is
      // 0 to 2099, and the part beyond the old end is expected to be zeros.
      const uint64_t to = Pick(static_cast<uint32_t>(size * 2 + 100));
      got = volume.Truncate(Spelled(path), to);
      what = "truncate " + path + " to " + std::to_string(to);
      if (expected == Error::None) model_.tree[path].data.resize(to, 0);
    } else if (kind < 68) {
      const std::string path = AnyPath();
      // The root is refused before the lookup, which would find it and lead to IsDirectory
      // instead.
      expected = path.empty() ? Error::NotPermitted : model_.Lookup(path);
      if (expected == Error::None && model_.IsDirectory(path)) expected = Error::IsDirectory;
      got = volume.Remove(Spelled(path));
      what = "remove " + path;
      if (expected == Error::None) model_.tree.erase(path);
    } else if (kind < 74) {
      const std::string path = AnyPath();
      expected = path.empty() ? Error::NotPermitted : model_.Lookup(path);
      if (expected == Error::None && !model_.IsDirectory(path)) expected = Error::NotDirectory;
      if (expected == Error::None && !model_.Empty(path)) expected = Error::NotEmpty;
      got = volume.RemoveDirectory(Spelled(path));
      what = "rmdir " + path;
      if (expected == Error::None) model_.tree.erase(path);
    } else if (kind < 90) {
      const std::string from = AnyPath();
      std::string invalid;
      const std::string to = Pick(2) == 0 ? AnyPath() : NewPath(&invalid);
      // Unlike the other branches, this call both gives the answer and, on success, already
      // changes the model.
      expected = Rename(from, to, invalid.empty());
      renamed_ = from;
      got = volume.Rename(Spelled(from), Spelled(to));
      what = "rename " + from + " to " + to;
    } else {
      const std::string path = AnyPath();
      expected = path.empty() ? Error::NotPermitted : model_.Lookup(path);
      const bool attributes = Pick(2) == 0;
      const auto value = static_cast<uint8_t>(Pick(0x40));
      const auto date = static_cast<uint16_t>(Pick(0x10000));
      const auto time = static_cast<uint16_t>(Pick(0x10000));
      got = attributes ? volume.SetAttributes(Spelled(path), value)
                       : volume.SetDateTime(Spelled(path), date, time);
      what = (attributes ? "attributes " : "date ") + path;
      if (expected == Error::None) {
        TreeEntry& entry = model_.tree[path];
        if (attributes) {
          // A directory keeps 0x10 whatever is asked and a file drops it: 0x05 becomes 0x15 on a
          // directory, 0x31 becomes 0x21 on a file.
          entry.attributes = static_cast<uint8_t>(entry.directory ? value | 0x10 : value & ~0x10);
        } else {
          entry.date = date;
          entry.time = time;
        }
      }
    }
    if (card_->media.Cut()) {
      ASSERT_EQ(got, Error::WriteFailed) << "step " << step << ": " << what;
      // AfterCut replaces the card, which leaves `volume` referring to a destroyed object, so the
      // step has to end here.
      AfterCut(step, what);
      return;
    }
    // Disarms a cut that this step didn't reach, so it can't strike in a later one.
    card_->media.CutAfter(UINT64_MAX);
    // A full card refuses with nothing changed; the model then stays as it was.
    if (got == Error::NoSpace && expected == Error::None) {
      // The branches have already applied the change to the model, so it is taken back. NoSpace is
      // accepted only where success was expected; against any other expected error it fails the
      // comparison below.
      Undo();
      ++noSpace;
    } else {
      ASSERT_EQ(got, expected) << "step " << step << ": " << what;
    }
    // From here the saved copy is the starting point of the next step, so this must follow Undo.
    saved_ = model_;
    if (got == Error::None) ++done;
    Tree tree;
    ASSERT_TRUE(ReadTree(volume, &tree)) << "step " << step << ": " << what;
    ASSERT_EQ(tree, model_.tree) << "step " << step << ": " << what;
  }

  // The card a cut left, mounted afresh: the step done, not done, or (a rename) done with
  // its source still there. The model follows what the card shows.
  void AfterCut(int step, const std::string& what) {
    ++cutsMade;
    card_ = std::make_unique<FacadeCard>(card_->media.Image(), card_->blockSize);
    ASSERT_EQ(card_->Mount(), Error::None);
    Tree tree;
    ASSERT_TRUE(ReadTree(card_->volume, &tree)) << "step " << step << ": " << what;
    // Builds the halfway state of a rename: the finished tree plus the source, and everything
    // below it, as they were before the step. For other operations `renamed_` is empty and this
    // equals the finished tree.
    Tree both = model_.tree;
    if (!renamed_.empty())
      for (const auto& [path, entry] : saved_.tree)
        if (path == renamed_ || path.rfind(renamed_ + "/", 0) == 0) both[path] = entry;
    if (tree == saved_.tree) {
      model_ = saved_;
    } else if (tree == model_.tree || tree == both) {
      model_.tree = tree;
    } else {
      FAIL() << "step " << step << ", cut: neither before nor after " << what;
    }
    saved_ = model_;
    // The walks of the commands read it without a structure error.
    MemoryMedia media(card_->media.Image());
    Ffs2Volume volume(media);
    ASSERT_EQ(volume.Mount(static_cast<uint32_t>(media.Image().size()), card_->blockSize), 1);
    const ffs2test::ExerciseResult result = ffs2test::VolumeExercise(volume).Run(false);
    EXPECT_EQ(result.checkStatus, StatusOk) << "step " << step << ": " << what;
  }

  // Reads the image through a second card, so the result depends on what is on the media and not
  // on anything the running volume holds in memory.
  void CheckAfresh() {
    FacadeCard again(card_->media.Image(), card_->blockSize);
    ASSERT_EQ(again.Mount(), Error::None);
    Tree tree;
    ASSERT_TRUE(ReadTree(again.volume, &tree));
    EXPECT_EQ(tree, model_.tree);
    MemoryMedia media(card_->media.Image());
    Ffs2Volume volume(media);
    ASSERT_EQ(volume.Mount(static_cast<uint32_t>(media.Image().size()), card_->blockSize), 1);
    const ffs2test::ExerciseResult result = ffs2test::VolumeExercise(volume).Run(false);
    EXPECT_EQ(result.checkStatus, StatusOk);
    uint64_t bytes = 0;
    for (const auto& [path, entry] : model_.tree) bytes += entry.data.size();
    EXPECT_EQ(result.bytesRead, bytes);
    EXPECT_EQ(result.counters.fileBytes, bytes);
    // Flash can clear bits without an erase but not set them, hence zero. In a run with cuts this
    // looks at the media created after the last cut.
    EXPECT_EQ(card_->media.BitSettingWrites(), 0u);
  }

  // Counters that let the tests prove a run reached what it is meant to cover. Steps that were cut
  // are not in `done`.
  int noSpace = 0;
  int cutsMade = 0;
  int done = 0;
  size_t Entries() const { return model_.tree.size(); }

 private:
  // Gives 0 to below - 1, and 0 for an empty range instead of dividing by zero. Each draw advances
  // the shared generator, so adding or removing one changes the steps that follow for the same
  // seed.
  uint32_t Pick(uint32_t below) { return below == 0 ? 0 : random_() % below; }

  // A path in a directory the model holds (sometimes a missing one), named from a small
  // pool so that names meet; `invalid` gets the name when it is no 8.3 name.
  std::string NewPath(std::string* invalid) {
    static const char* const NAMES[] = {"A", "B.TXT", "LONGNAME.DAT", "C.X",  "D1",    "D2",
                                        "E", "F.BIN", "TOOLONGNAME",  "BAD*", "X.YZWV"};
    const char* name = NAMES[Pick(sizeof NAMES / sizeof NAMES[0])];
    const std::string text(name);
    invalid->clear();
    // The invalid names are listed again here, so a new one in the pool must be added to this test
    // too. LONGNAME.DAT fills 8.3 exactly and is valid.
    if (text == "TOOLONGNAME" || text == "BAD*" || text == "X.YZWV") *invalid = text;
    std::vector<std::string> directories = model_.Paths(true);
    std::string parent = directories[Pick(static_cast<uint32_t>(directories.size()))];
    // NOWHERE is not in the pool, so no such directory comes to exist and the parent's lookup
    // gives NotFound.
    if (Pick(20) == 0) parent += "/NOWHERE";
    return parent + "/" + text;
  }

  std::string AnyPath() {
    std::vector<std::string> paths = model_.Paths(false);
    const std::vector<std::string> directories = model_.Paths(true);
    paths.insert(paths.end(), directories.begin(), directories.end());
    // As a rename target this is a valid new name, so the entry can come to exist. Callers
    // therefore ask the model about it like any other path.
    if (Pick(15) == 0) return "/MISSING";
    return paths[Pick(static_cast<uint32_t>(paths.size()))];
  }

  // Some requests in lower case: lookups ignore case.
  std::string Spelled(const std::string& path) {
    // The root becomes "/" in both spellings. The model keeps the upper-case path, so a file
    // created as "/b.txt" must be listed as "/B.TXT".
    if (Pick(3) != 0) return path.empty() ? "/" : path;
    std::string lower = path;
    for (char& ch : lower)
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return lower.empty() ? "/" : lower;
  }

  // Predicts the answer of a rename and applies it to the model only when it succeeds. Where
  // several errors fit, the order of the tests decides which one is expected.
  Error Rename(const std::string& from, const std::string& to, bool validName) {
    if (from.empty()) return Error::NotPermitted;
    if (const Error error = model_.Lookup(from); error != Error::None) return error;
    const bool directory = model_.IsDirectory(from);
    const Error target = model_.Lookup(to);
    if (target == Error::None) {
      // Must come before the erase below, which would otherwise delete the entry and leave Move
      // nothing to move.
      if (to == from) return Error::None;
      if (to.empty()) return Error::NotPermitted;
      const bool targetDirectory = model_.IsDirectory(to);
      if (directory && !targetDirectory) return Error::NotDirectory;
      if (!directory && targetDirectory) return Error::IsDirectory;
      // A directory can't go into its own subtree: "/D1" onto the directory "/D1/A" is BadName,
      // even if "/D1/A" is not empty.
      if (directory && to.rfind(from + "/", 0) == 0) return Error::BadName;
      if (targetDirectory && !model_.Empty(to)) return Error::NotEmpty;
      model_.tree.erase(to);
      model_.Move(from, to);
      return Error::None;
    }
    if (target == Error::NotDirectory) return target;
    // The target was not found, which may mean the name is free or the parent is missing. Only the
    // first lets the rename go on.
    if (model_.Lookup(ParentOf(to)) != Error::None) return model_.Lookup(ParentOf(to));
    if (!validName) return Error::BadName;
    if (directory && to.rfind(from + "/", 0) == 0) return Error::BadName;
    model_.Move(from, to);
    return Error::None;
  }

  void Undo() { model_ = saved_; }

  bool cuts_;
  std::string renamed_;  // the source of this step's rename
  std::string lastWritten_;
  std::mt19937 random_;
  std::unique_ptr<FacadeCard> card_;
  Model model_;
  // The model as the card stood after the previous step; `model_` runs ahead of it while a step is
  // under way.
  Model saved_;
};

struct RunCase {
  uint32_t seed;
  uint32_t blocks;  // of 8 KiB
};

class RandomOperations : public ::testing::TestWithParam<RunCase> {};

TEST_P(RandomOperations, LeaveTheTreeTheModelHolds) {
  ModelRun run(GetParam().seed, GetParam().blocks);
  for (int step = 0; step < 2000; ++step) {
    run.Step(step);
    // An ASSERT inside Step returns only from Step, so the loop has to stop itself before it
    // builds on a broken state.
    if (::testing::Test::HasFatalFailure()) return;
  }
  run.CheckAfresh();
  // Tells the 48-block cards (384 KiB) from the 1024-block ones (8 MiB). The small ones must
  // refuse at least once, and need fewer successes because of those refusals.
  if (GetParam().blocks < 64) {
    EXPECT_GT(run.noSpace, 0) << "the small card fills up";
    EXPECT_GT(run.done, 30);
  } else {
    EXPECT_EQ(run.noSpace, 0);
    EXPECT_GT(run.done, 500) << "most steps change the card";
  }
}

TEST(RandomOperationsCut, LeaveTheTreeDoneOrNotDoneAtEveryCut) {
  for (const uint32_t seed : {11u, 12u}) {
    ModelRun run(seed, 1024, true);
    for (int step = 0; step < 1500; ++step) {
      run.Step(step);
      if (::testing::Test::HasFatalFailure()) return;
    }
    run.CheckAfresh();
    // About 500 of the 1500 steps are armed. The bound is far lower, since many end before their
    // cut is reached, yet it still shows that cuts took place.
    EXPECT_GT(run.cutsMade, 50) << seed;
  }
}

// A card large enough for the whole run, and one that fills up on the way.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomOperations,
                         ::testing::Values(RunCase{1, 1024}, RunCase{2, 1024},
                                           RunCase{20261217, 1024}, RunCase{3, 48}, RunCase{4, 48}),
                         [](const ::testing::TestParamInfo<RunCase>& info) {
                           // Test names may hold only letters, digits and underscores and must
                           // differ, so seed and block count are joined as in "seed3_48blocks".
                           return "seed" + std::to_string(info.param.seed) + "_" +
                                  std::to_string(info.param.blocks) + "blocks";
                         });

}  // namespace

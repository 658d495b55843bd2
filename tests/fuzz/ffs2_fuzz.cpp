// Fuzz target: mounts an arbitrary card image through the in-memory volume and runs the
// listing, the check and a full read of every file, optionally followed by writes. Every
// walk must end, and stay inside the image, whatever the image holds. The same runs once
// more on a volume that keeps what it read, as the commands' card volume does: it must
// find the same and write the same bytes. Then the façade lists, reads and changes the
// same card: each of its operations must end as well.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ffs2/exercise.h"
#include "ffs2/facadeexercise.h"
#include "ffs2/listingwalk.h"
#include "ffs2/memoryvolume.h"
#include "ffs2/rememberingvolume.h"
#include "ffs2/spacecount.h"
#include "fuzzinput.h"

using namespace ffs2;

namespace {

// The listing walks as the listing command does; its lines are not needed here.
class IgnoredLines : public ListingReceiver {
 public:
  void Directory(const DirectoryEntry&) override {}
  void File(const DirectoryEntry&, uint16_t, uint16_t, uint8_t) override {}
  void FileWithoutDetails(const DirectoryEntry&) override {}
  void OtherEntry(const DirectoryEntry&) override {}
};

template <typename Volume>
ffs2test::ExerciseResult Exercise(Volume& volume, const ffs2fuzz::FuzzInput& input) {
  if (volume.MountImage(input.blockSize) != Error::None) return {};
  IgnoredLines lines;
  ListingCounts counts;
  WalkListing(volume, volume.RootDirectory(), lines, &counts);
  SpaceCounters counters;
  CountTree(volume, NO_ENTRY, &counters);
  ffs2test::VolumeExercise exercise(volume);
  exercise.onDirectory = [&lines, &counts](Ffs2Volume& entered, EntryPointer directory) {
    WalkListing(entered, directory, lines, &counts);
  };
  return exercise.Run(input.writes);
}

bool SameResults(const ffs2test::ExerciseResult& a, const ffs2test::ExerciseResult& b) {
  return a.directories == b.directories && a.files == b.files && a.bytesRead == b.bytesRead &&
         a.listingErrors == b.listingErrors && a.readErrors == b.readErrors &&
         a.checkError == b.checkError;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ffs2fuzz::FuzzInput input = ffs2fuzz::DecodeInput(data, size);
  if (input.blockSize == 0) return 0;
  ffs2test::LoggedVolume plain(input.image);
  ffs2test::RememberingVolume remembering(input.image);
  const ffs2test::ExerciseResult a = Exercise(plain, input);
  const ffs2test::ExerciseResult b = Exercise(remembering, input);
  if (!SameResults(a, b) || !(plain.writes == remembering.writes) ||
      plain.Image() != remembering.Image())
    std::abort();
  // The façade over the same card: every operation ends.
  ffs2test::FacadeExercise(input.image, input.blockSize).Run(input.writes);
  return 0;
}

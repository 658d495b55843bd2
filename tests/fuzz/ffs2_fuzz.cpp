// Fuzz target: mounts an arbitrary card image through the in-memory volume and runs the
// listing, the check and a full read of every file, optionally followed by writes. Every
// walk must end, and stay inside the image, whatever the image holds. The same runs once
// more on a volume that keeps what it read, as the commands' card volume does: it must
// find the same and write the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "console/outputstream.h"
#include "ffs2/directorylisting.h"
#include "ffs2/exercise.h"
#include "ffs2/memoryvolume.h"
#include "ffs2/rememberingvolume.h"
#include "ffs2/spacecheck.h"
#include "fuzzinput.h"

namespace {

// The commands print through Output; here nothing is shown.
class DiscardingStream : public ConsoleStream {
 public:
  DiscardingStream() : ConsoleStream(0, nullptr) { pagingOn = 0; }
  void Printf(const char*, const PrintArgs&) override {}
};

ffs2test::ExerciseResult Exercise(MemoryVolume& volume, const ffs2fuzz::FuzzInput& input) {
  if (volume.MountImage(input.blockSize) == 0) return {};
  ListCurrentDirectory(volume);
  PrintSpaceStatistics(volume);
  ffs2test::VolumeExercise exercise(volume);
  exercise.onDirectory = [](Ffs2Volume& entered) { ListCurrentDirectory(entered); };
  return exercise.Run(input.writes);
}

bool SameResults(const ffs2test::ExerciseResult& a, const ffs2test::ExerciseResult& b) {
  return a.directories == b.directories && a.files == b.files && a.bytesRead == b.bytesRead &&
         a.listingStatus == b.listingStatus && a.checkResult == b.checkResult &&
         a.checkStatus == b.checkStatus;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static DiscardingStream discard;
  Output = &discard;
  const ffs2fuzz::FuzzInput input = ffs2fuzz::DecodeInput(data, size);
  if (input.blockSize == 0) return 0;
  ffs2test::LoggedVolume plain(input.image);
  ffs2test::RememberingVolume remembering(input.image);
  const ffs2test::ExerciseResult a = Exercise(plain, input);
  const ffs2test::ExerciseResult b = Exercise(remembering, input);
  if (!SameResults(a, b) || !(plain.writes == remembering.writes) ||
      plain.Image() != remembering.Image())
    std::abort();
  return 0;
}

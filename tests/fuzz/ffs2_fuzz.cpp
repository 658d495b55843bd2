// Fuzz target: mounts an arbitrary card image through the in-memory volume and runs the
// listing, the check and a full read of every file, optionally followed by writes. Every
// walk must end, and stay inside the image, whatever the image holds.
#include <cstddef>
#include <cstdint>

#include "console/outputstream.h"
#include "ffs2/directorylisting.h"
#include "ffs2/exercise.h"
#include "ffs2/memoryvolume.h"
#include "ffs2/spacecheck.h"
#include "fuzzinput.h"

namespace {

// The commands print through Output; here nothing is shown.
class DiscardingStream : public ConsoleStream {
 public:
  DiscardingStream() : ConsoleStream(0, nullptr) { pagingOn = 0; }
  void Printf(const char*, const PrintArgs&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static DiscardingStream discard;
  Output = &discard;
  const ffs2fuzz::FuzzInput input = ffs2fuzz::DecodeInput(data, size);
  if (input.blockSize == 0) return 0;
  MemoryVolume volume(input.image);
  if (volume.MountImage(input.blockSize) == 0) return 0;

  ListCurrentDirectory(volume);
  PrintSpaceStatistics(volume);
  ffs2test::VolumeExercise exercise(volume);
  exercise.onDirectory = [](Ffs2Volume& entered) { ListCurrentDirectory(entered); };
  exercise.Run(input.writes);
  return 0;
}

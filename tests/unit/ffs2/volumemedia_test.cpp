// The volume over the media it is handed: media that stops answering makes a volume that
// remembers block structures read everything afresh from then on.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ffs2/ffs2image.h"
#include "ffs2/memoryvolume.h"
#include "stoppingmedia.h"

using namespace ffs2;

namespace {

using ffs2test::StoppingMedia;

TEST(VolumeMedia, AfterMediaStoppedAnsweringTheCardIsReadAfresh) {
  // The file lies in the last block, whose trailer is first read by the lookup.
  ffs2test::ImageWriter writer =
      ffs2test::ImageScript::Writer("card 4 4096\nformat\nblock 2\nfile \\A\n");
  const size_t entryAt = writer.StructureOffset(writer.PointerOf("\\A"));
  const uint64_t trailerEnd = (entryAt / 4096 + 1) * 4096;
  for (bool stops : {false, true}) {
    VolumeOnMedia<StoppingMedia> volume(writer.Card().bytes, stops);
    volume.RememberStructures();
    ASSERT_EQ(volume.MountImage(4096), Error::None);
    volume.FailReadsIn(trailerEnd - BlockTrailer::SIZE, trailerEnd);
    EntryPointer found = NO_ENTRY;
    EXPECT_EQ(volume.FindFile(volume.RootPath(), "A", &found), Error::ReadFailed) << stops;
    volume.FailReadsIn(UINT64_MAX, UINT64_MAX);  // the card answers again
    if (stops) {
      EXPECT_EQ(volume.FindFile(volume.RootPath(), "A", &found), Error::None);
      EXPECT_EQ(found, writer.PointerOf("\\A")) << "read again";
    } else {
      EXPECT_EQ(volume.FindFile(volume.RootPath(), "A", &found), Error::ReadFailed)
          << "the failed read is remembered";
    }
  }
}

}  // namespace

// A volume together with the memory media it lies on, for tests that reach both: the
// volume's operations and the media's image, faults and counters on one object.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "ffs2/ffs2volume.h"
#include "ffs2/memorymedia.h"

using namespace ffs2;

template <typename Media>
class VolumeOnMedia : public Media, public Ffs2Volume {
 public:
  template <typename... Args>
  explicit VolumeOnMedia(Args&&... args)
      : Media(std::forward<Args>(args)...), Ffs2Volume(static_cast<Ffs2Media&>(*this)) {}

  // Mounts the whole image with the given block size.
  Error MountImage(uint32_t blockSize) {
    return Mount(static_cast<uint32_t>(this->Image().size()), blockSize);
  }
};

using MemoryVolume = VolumeOnMedia<MemoryMedia>;

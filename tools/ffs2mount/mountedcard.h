// The card while it is mounted: the volume over the image, the options that decide what
// stat shows, and the one lock that lets a single FUSE thread at a time into the library.
#pragma once

#include <mutex>
#include <set>
#include <string>

#include "ffs2/volume.h"
#include "imagemedia.h"
#include "mountoptions.h"

struct MountedCard {
  MountedCard(ImageMedia& media, ffs2::Volume& volume, const MountOptions& options)
      : media(media), volume(volume), options(options) {}

  ImageMedia& media;
  ffs2::Volume& volume;
  const MountOptions& options;
  std::mutex lock;
  // Files written since their date and time were last set: at flush or fsync they get
  // the time of the last change, as a write sets the modification time.
  std::set<std::string> written;
};

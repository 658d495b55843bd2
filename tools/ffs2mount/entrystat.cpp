#include "entrystat.h"

#include <cstring>
#include <ctime>

#include "dostime.h"
#include "ffs2/directoryentry.h"

namespace {

constexpr uint8_t READ_ONLY = 0x01;

}  // namespace

void FillStat(const ffs2::EntryInfo& entry, const MountOptions& options, struct stat* st) {
  std::memset(st, 0, sizeof *st);
  mode_t permissions = entry.directory ? 0777 : 0666;
  permissions &= ~options.umask;
  if (entry.attributes & READ_ONLY) permissions &= ~static_cast<mode_t>(0222);
  st->st_mode = (entry.directory ? S_IFDIR : S_IFREG) | permissions;
  // A directory's count of links would cost a walk of it; 1 tells find and fts that it is
  // not known, so they do not count subdirectories by it.
  st->st_nlink = 1;
  st->st_uid = options.uid;
  st->st_gid = options.gid;
  st->st_size = static_cast<off_t>(entry.size);
  st->st_blksize = 4096;
  st->st_blocks = static_cast<blkcnt_t>((entry.size + 511) / 512);
  time_t when = 0;
  if (!TimeOfDos(entry.date, entry.time, &when)) when = 0;  // no moment: the epoch
  st->st_atim.tv_sec = when;
  st->st_mtim.tv_sec = when;
  st->st_ctim.tv_sec = when;
}

uint8_t AttributesForMode(uint8_t attributes, mode_t mode) {
  if (mode & 0222) return static_cast<uint8_t>(attributes & ~READ_ONLY);
  return static_cast<uint8_t>(attributes | READ_ONLY);
}

bool IsVolumeLabel(const ffs2::EntryInfo& entry) {
  return !entry.directory && (entry.attributes & ffs2::ATTRIBUTE_VOLUME_LABEL) != 0;
}

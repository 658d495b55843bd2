#include "fileoperations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "dostime.h"
#include "entrystat.h"
#include "errnomap.h"
#include "mountedcard.h"

namespace {

MountedCard& Card() {
  return *static_cast<MountedCard*>(fuse_get_context()->private_data);
}

int Result(ffs2::Error error) {
  return -ErrnoOf(error);
}

// What a request does with the card: reads it, or changes it (refused on a read-only mount).
enum class Access { Read, Change };

// Runs `work` on the card under its lock, one request at a time. A file unlinked while
// open has no path any more: requests through its open descriptors come without one, and
// are answered ESTALE.
template <typename Work>
int OnCard(const char* path, Access access, Work work) {
  if (path == nullptr) return -ESTALE;
  MountedCard& card = Card();
  std::lock_guard<std::mutex> hold(card.lock);
  if (access == Access::Change && card.options.readOnly) return -EROFS;
  return work(card);
}

// The card's date and time for `when`, clamped to the years the fields can hold, as a FAT
// mount keeps a time it cannot store.
void DosStamp(time_t when, uint16_t* date, uint16_t* time) {
  if (DosOfTime(when, date, time)) return;
  struct tm local;
  const bool early = localtime_r(&when, &local) == nullptr || local.tm_year + 1900 < 1980;
  *date =
      early ? static_cast<uint16_t>(1 << 5 | 1) : static_cast<uint16_t>(127 << 9 | 12 << 5 | 31);
  *time = early ? 0 : static_cast<uint16_t>(23 << 11 | 59 << 5 | 29);
}

void NowStamp(uint16_t* date, uint16_t* time) {
  DosStamp(::time(nullptr), date, time);
}

// Upper-cased, as the card compares names.
std::string Folded(const char* path) {
  std::string folded(path);
  for (char& c : folded) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return folded;
}

// The root has no entry of its own on the card to hold a date, time or attributes: a
// change to them is taken and kept nowhere, so that copying a tree onto the root (rsync -a
// SRC/ MNT, tar -x in MNT) sets what it can without failing on ".".
bool IsRoot(const char* path) {
  return std::strcmp(path, "/") == 0;
}

// A file written since its stamp was set gets the time of now (the last change).
int StampWritten(MountedCard& card, const char* path) {
  auto found = card.written.find(Folded(path));
  if (found == card.written.end()) return 0;
  card.written.erase(found);
  ffs2::EntryInfo info;
  ffs2::Error error = card.volume.Stat(path, &info);
  if (error != ffs2::Error::None) return Result(error);
  uint16_t date = 0, time = 0;
  NowStamp(&date, &time);
  if (info.date == date && info.time == time) return 0;
  return Result(card.volume.SetDateTime(path, date, time));
}

// The written files among `from` and below it (a directory) now lie under `to`.
void MoveWritten(MountedCard& card, const std::string& from, const std::string& to) {
  std::vector<std::string> moved;
  for (auto it = card.written.lower_bound(from); it != card.written.end();) {
    const std::string& path = *it;
    if (path.compare(0, from.size(), from) != 0) break;
    if (path.size() > from.size() && path[from.size()] != '/') {
      ++it;
      continue;
    }
    moved.push_back(to + path.substr(from.size()));
    it = card.written.erase(it);
  }
  card.written.insert(moved.begin(), moved.end());
}

// Writes reach the daemon as the program makes them, not page by page through the kernel's
// cache (which splits a write that starts inside a page it does not hold): a write of up
// to max_write bytes (128 KiB) is then one request, done or not done at a cut. Shared
// writable mappings of a file are refused (ENODEV) in return. A file opened for reading
// only goes through the cache: the kernel reads ahead and knows where the file ends.
void BypassPageCache(struct fuse_file_info* file) {
  if ((file->flags & O_ACCMODE) != O_RDONLY) file->direct_io = 1;
}

// Nothing waits in the daemon to be written at a close: the kernel need not ask (one
// request less for every file). The time of a written file is set at its release instead.
void NoFlushAtClose(struct fuse_file_info* file) {
  file->noflush = 1;
}

void* Init(struct fuse_conn_info*, struct fuse_config* config) {
  // An open file's unlink removes it at once: the library cannot keep a hidden name
  // (no 8.3 name could hold it), and a cut would leave one behind.
  config->hard_remove = 1;
  config->use_ino = 0;
  return fuse_get_context()->private_data;
}

int GetAttributes(const char* path, struct stat* st, struct fuse_file_info*) {
  return OnCard(path, Access::Read, [&](MountedCard& card) {
    ffs2::EntryInfo info;
    ffs2::Error error = card.volume.Stat(path, &info);
    if (error != ffs2::Error::None) return Result(error);
    if (IsVolumeLabel(info)) return -ENOENT;
    FillStat(info, card.options, st);
    return 0;
  });
}

// Every entry goes with its place in the listing (1 and 2 for "." and ".."): a listing
// longer than one reply goes on after the place it stopped at, and libfuse hands the
// kernel the attributes of a listing with attributes only when the entries have places
// (the kernel then looks none of them up again).
int ReadDirectory(const char* path, void* buffer, fuse_fill_dir_t fill, off_t offset,
                  struct fuse_file_info*, enum fuse_readdir_flags flags) {
  return OnCard(path, Access::Read, [&](MountedCard& card) {
    std::vector<ffs2::EntryInfo> entries;
    ffs2::Error error = card.volume.ReadDirectory(path, &entries);
    if (error != ffs2::Error::None) return Result(error);
    const fuse_fill_dir_flags none = static_cast<fuse_fill_dir_flags>(0);
    const char* const dots[] = {".", ".."};
    for (off_t place = 1; place <= 2; ++place) {
      if (place > offset && fill(buffer, dots[place - 1], nullptr, place, none) != 0) return 0;
    }
    const fuse_fill_dir_flags withAttributes =
        (flags & FUSE_READDIR_PLUS) ? FUSE_FILL_DIR_PLUS : none;
    for (size_t i = 0; i < entries.size(); ++i) {
      const off_t place = static_cast<off_t>(i) + 3;
      if (place <= offset || IsVolumeLabel(entries[i])) continue;
      struct stat st;
      FillStat(entries[i], card.options, &st);
      if (fill(buffer, entries[i].name.c_str(), &st, place, withAttributes) != 0) break;
    }
    return 0;
  });
}

int Open(const char* path, struct fuse_file_info* file) {
  return OnCard(path, Access::Read, [&](MountedCard& card) {
    ffs2::EntryInfo info;
    ffs2::Error error = card.volume.Stat(path, &info);
    if (error != ffs2::Error::None) return Result(error);
    if (IsVolumeLabel(info)) return -ENOENT;
    if (info.directory) return -EISDIR;
    if (card.options.readOnly && (file->flags & O_ACCMODE) != O_RDONLY) return -EROFS;
    BypassPageCache(file);
    NoFlushAtClose(file);
    return 0;
  });
}

int Read(const char* path, char* buffer, size_t size, off_t offset, struct fuse_file_info*) {
  return OnCard(path, Access::Read, [&](MountedCard& card) {
    if (offset < 0) return -EINVAL;
    uint32_t length = size > std::numeric_limits<uint32_t>::max()
                          ? std::numeric_limits<uint32_t>::max()
                          : static_cast<uint32_t>(size);
    uint32_t got = 0;
    ffs2::Error error = card.volume.Read(path, static_cast<uint64_t>(offset), length, buffer, &got);
    if (error != ffs2::Error::None) return Result(error);
    return static_cast<int>(got);
  });
}

int Write(const char* path, const char* data, size_t size, off_t offset, struct fuse_file_info*) {
  return OnCard(path, Access::Change, [&](MountedCard& card) {
    if (offset < 0) return -EINVAL;
    // The card's structures count in 32 bits; no file reaches 4 GiB on it.
    if (static_cast<uint64_t>(offset) + size > std::numeric_limits<uint32_t>::max()) return -EFBIG;
    ffs2::Error error =
        card.volume.Write(path, static_cast<uint64_t>(offset), data, static_cast<uint32_t>(size));
    if (error != ffs2::Error::None) return Result(error);
    card.written.insert(Folded(path));
    return static_cast<int>(size);
  });
}

int Create(const char* path, mode_t mode, struct fuse_file_info* file) {
  return OnCard(path, Access::Change, [&](MountedCard& card) {
    uint16_t date = 0, time = 0;
    NowStamp(&date, &time);
    BypassPageCache(file);
    NoFlushAtClose(file);
    return Result(card.volume.CreateFile(path, AttributesForMode(0, mode), date, time));
  });
}

int MakeDirectory(const char* path, mode_t) {
  return OnCard(path, Access::Change, [&](MountedCard& card) {
    uint16_t date = 0, time = 0;
    NowStamp(&date, &time);
    return Result(card.volume.MakeDirectory(path, date, time));
  });
}

int Unlink(const char* path) {
  return OnCard(path, Access::Change, [&](MountedCard& card) {
    ffs2::Error error = card.volume.Remove(path);
    if (error == ffs2::Error::None) card.written.erase(Folded(path));
    return Result(error);
  });
}

int RemoveDirectory(const char* path) {
  return OnCard(path, Access::Change, [&](MountedCard& card) {
    return Result(card.volume.RemoveDirectory(path));
  });
}

int Rename(const char* from, const char* to, unsigned int flags) {
  if (to == nullptr) return -ESTALE;
  return OnCard(from, Access::Change, [&](MountedCard& card) {
    // No two entries can be swapped in one step that a cut leaves whole.
    if (flags & RENAME_EXCHANGE) return -EINVAL;
    if (flags & ~static_cast<unsigned int>(RENAME_NOREPLACE)) return -EINVAL;
    ffs2::EntryInfo source;
    ffs2::Error error = card.volume.Stat(from, &source);
    if (error != ffs2::Error::None) return Result(error);
    // Names that differ only in case name one entry, stored in upper case: nothing to do.
    if (Folded(from) == Folded(to)) return 0;
    if (flags & RENAME_NOREPLACE) {
      ffs2::EntryInfo target;
      error = card.volume.Stat(to, &target);
      if (error == ffs2::Error::None) return -EEXIST;
      if (error != ffs2::Error::NotFound) return Result(error);
    }
    error = card.volume.Rename(from, to);
    if (error == ffs2::Error::None) MoveWritten(card, Folded(from), Folded(to));
    return Result(error);
  });
}

int ChangeMode(const char* path, mode_t mode, struct fuse_file_info*) {
  return OnCard(path, Access::Change, [&](MountedCard& card) {
    ffs2::EntryInfo info;
    ffs2::Error error = card.volume.Stat(path, &info);
    if (error != ffs2::Error::None) return Result(error);
    uint8_t attributes = AttributesForMode(info.attributes, mode);
    if (attributes == info.attributes || IsRoot(path)) return 0;
    return Result(card.volume.SetAttributes(path, attributes));
  });
}

// Owner and group are the mount's: a change to them is refused, one that keeps them is
// accepted, as on a FAT mount.
int ChangeOwner(const char* path, uid_t uid, gid_t gid, struct fuse_file_info*) {
  return OnCard(path, Access::Read, [&](MountedCard& card) {
    ffs2::EntryInfo info;
    ffs2::Error error = card.volume.Stat(path, &info);
    if (error != ffs2::Error::None) return Result(error);
    if (uid != static_cast<uid_t>(-1) && uid != card.options.uid) return -EPERM;
    if (gid != static_cast<gid_t>(-1) && gid != card.options.gid) return -EPERM;
    return 0;
  });
}

int Truncate(const char* path, off_t size, struct fuse_file_info*) {
  return OnCard(path, Access::Change, [&](MountedCard& card) {
    if (size < 0) return -EINVAL;
    if (static_cast<uint64_t>(size) > std::numeric_limits<uint32_t>::max()) return -EFBIG;
    ffs2::Error error = card.volume.Truncate(path, static_cast<uint64_t>(size));
    if (error == ffs2::Error::None) card.written.insert(Folded(path));
    return Result(error);
  });
}

int SetTimes(const char* path, const struct timespec times[2], struct fuse_file_info*) {
  return OnCard(path, Access::Change, [&](MountedCard& card) {
    ffs2::EntryInfo info;
    ffs2::Error error = card.volume.Stat(path, &info);
    if (error != ffs2::Error::None) return Result(error);
    // The card keeps one date and time: the modification time. The access time has no place.
    const struct timespec& modified = times[1];
    if (modified.tv_nsec == UTIME_OMIT) return 0;
    uint16_t date = 0, time = 0;
    DosStamp(modified.tv_nsec == UTIME_NOW ? ::time(nullptr) : modified.tv_sec, &date, &time);
    // The time set now outlives the writes before it.
    card.written.erase(Folded(path));
    if ((info.date == date && info.time == time) || IsRoot(path)) return 0;
    return Result(card.volume.SetDateTime(path, date, time));
  });
}

int StatFileSystem(const char*, struct statvfs* st) {
  MountedCard& card = Card();
  std::lock_guard<std::mutex> hold(card.lock);
  ffs2::SpaceInfo space;
  ffs2::Error error = card.volume.Space(&space);
  if (error != ffs2::Error::None) return Result(error);
  std::memset(st, 0, sizeof *st);
  constexpr unsigned long UNIT = 512;
  st->f_bsize = space.blockSize != 0 ? space.blockSize : UNIT;
  st->f_frsize = UNIT;
  st->f_blocks = space.cardBytes / UNIT;
  st->f_bfree = space.freeBytes / UNIT;
  st->f_bavail = st->f_bfree;
  st->f_namemax = 12;  // 8.3
  return 0;
}

// A close succeeds, also of a file unlinked while open (no path).
int Flush(const char* path, struct fuse_file_info*) {
  if (path == nullptr) return 0;
  MountedCard& card = Card();
  std::lock_guard<std::mutex> hold(card.lock);
  // Every write is in the image when its request is answered; only the time is left.
  return StampWritten(card, path);
}

// The last close of a file: a kernel that flushes at every close has set the time already.
int Release(const char* path, struct fuse_file_info*) {
  if (path == nullptr) return 0;
  MountedCard& card = Card();
  std::lock_guard<std::mutex> hold(card.lock);
  return StampWritten(card, path);
}

int Synchronize(const char* path, int, struct fuse_file_info*) {
  return OnCard(path, Access::Read, [&](MountedCard& card) {
    int result = StampWritten(card, path);
    if (!card.media.Sync()) return -EIO;
    return result;
  });
}

int SynchronizeDirectory(const char*, int, struct fuse_file_info*) {
  MountedCard& card = Card();
  std::lock_guard<std::mutex> hold(card.lock);
  return card.media.Sync() ? 0 : -EIO;
}

struct fuse_operations MakeOperations() {
  struct fuse_operations operations;
  std::memset(&operations, 0, sizeof operations);
  operations.init = Init;
  operations.getattr = GetAttributes;
  operations.readdir = ReadDirectory;
  operations.open = Open;
  operations.read = Read;
  operations.write = Write;
  operations.create = Create;
  operations.mkdir = MakeDirectory;
  operations.unlink = Unlink;
  operations.rmdir = RemoveDirectory;
  operations.rename = Rename;
  operations.chmod = ChangeMode;
  operations.chown = ChangeOwner;
  operations.truncate = Truncate;
  operations.utimens = SetTimes;
  operations.statfs = StatFileSystem;
  operations.flush = Flush;
  operations.release = Release;
  operations.fsync = Synchronize;
  operations.fsyncdir = SynchronizeDirectory;
  return operations;
}

}  // namespace

const struct fuse_operations& FileOperations() {
  static const struct fuse_operations operations = MakeOperations();
  return operations;
}

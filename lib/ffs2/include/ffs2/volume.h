// The FFS2 library's façade: a mounted card seen through paths. It owns the card while
// mounted (nothing else writes it meanwhile), so it keeps pages and structures it has
// read. Every operation returns an Error; none prints, asks or ends anything.
//
// Paths: components separated by '/' or '\\', from the root; "" or "/" is the root.
// Lookups ignore ASCII case; names are stored upper-cased, as tarnex stores them. A new
// name is a valid 8.3 name (1 to 8 name bytes, an optional dot and 1 to 3 extension bytes,
// letters, digits and !#$%&'()-@^_`{}~ or bytes from 0x80 up); anything else is BadName,
// with nothing written.
//
// Every mutating operation writes in an order such that a cut after any single write
// leaves a card that every walk reads without error, with the operation done or not done
// (a rename may leave the name in both places, never in neither). All space an operation
// needs is allocated before the one write that puts it in force, so NoSpace (or any
// failure) leaves everything in force as it was. Space is never reclaimed: what a failed
// operation took, and what deleted or replaced entries and data hold, stays used until
// the card is copied out, formatted and copied back.
//
// One thread at a time: a caller serving several threads holds a lock around each call.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ffs2/error.h"
#include "ffs2/ffs2media.h"

namespace ffs2 {

struct EntryInfo {
  std::string name;  // as stored, "NAME.EXT" (trailing spaces dropped)
  bool directory = false;
  uint8_t attributes = 0;  // DOS attribute bits (a file's: those of its chain, as /DD shows)
  uint16_t date = 0;       // DOS packed date
  uint16_t time = 0;       // DOS packed time
  uint64_t size = 0;       // file: sum of its extents' lengths; directory: 0
};

struct SpaceInfo {
  uint64_t cardBytes = 0;  // the volume's blocks, whole
  // Room that can still take file data: in every block that takes allocations, what is
  // left once one extent's allocation entries and file information entry are set aside.
  // Space of deleted or replaced data counts as used.
  uint64_t freeBytes = 0;
  uint32_t blockSize = 0;
};

// What the check walk counts (as tarnex /CH prints it).
struct CheckCounts {
  uint32_t fileBytes = 0;         // extent lengths of files in force
  uint32_t fileControlBytes = 0;  // file entries and their extent entries in force
  uint32_t directoryBytes = 0;    // directory entries in force, the root included
  uint32_t allocationBytes = 0;   // allocation entries of everything the walk visits
};

class Volume {
 public:
  // The media must outlive the volume.
  explicit Volume(Ffs2Media& media);
  ~Volume();
  Volume(const Volume&) = delete;
  Volume& operator=(const Volume&) = delete;

  // The first mediaSize bytes of the media in blocks of blockSize (Probe finds it).
  // NotFfs2 when no block holds a boot record.
  Error Mount(uint32_t mediaSize, uint32_t blockSize);
  // The erase-block size a card states in its boot record: the power of two from 256
  // bytes up to the media size for which a block holds a boot record naming that size.
  // NotFfs2 when there is none.
  static Error Probe(Ffs2Media& media, uint32_t mediaSize, uint32_t* blockSize);
  // Writes an empty volume (one spare block) on erased media.
  static Error Format(Ffs2Media& media, uint32_t mediaSize, uint32_t blockSize);

  Error Stat(std::string_view path, EntryInfo* info);
  // The directories and files in force, in the order of the directory's chain (a volume
  // label is a file with attribute 0x08; entries of other kinds are left out). A file whose
  // chain cannot be followed is listed with size 0; reading it gives BadStructure.
  Error ReadDirectory(std::string_view path, std::vector<EntryInfo>* entries);
  // Up to `length` bytes from `offset`; *got is less than length only at the end of the
  // data.
  Error Read(std::string_view path, uint64_t offset, uint32_t length, void* buffer, uint32_t* got);

  Error CreateFile(std::string_view path, uint8_t attributes, uint16_t date, uint16_t time);
  Error MakeDirectory(std::string_view path, uint16_t date, uint16_t time);
  // Writes at any offset: inside the data, at its end (append), or past it (the gap reads
  // as zeros). All of it or nothing. Each call adds at least one extent (one per 64 KiB,
  // and one more wherever a block's room ends); a write inside the data replaces the run of
  // extents it touches. The file keeps its attributes, date and time.
  Error Write(std::string_view path, uint64_t offset, const void* data, uint32_t length);
  Error Truncate(std::string_view path, uint64_t size);  // shrink, or grow with zeros
  Error Remove(std::string_view path);                   // a file
  Error RemoveDirectory(std::string_view path);          // an empty directory
  // POSIX rename: an existing target file is replaced; a directory may replace an empty
  // directory only (NotEmpty otherwise); a file never replaces a directory (IsDirectory)
  // nor a directory a file (NotDirectory). In one directory to a new name, the entry is
  // replaced by one with that name. Otherwise the source stays until its copy is in force,
  // so the copy holds entries of its own: a file's extent entries (over the same data) or
  // a directory's whole subtree are copied, at 31 bytes per extent and 39 per entry.
  Error Rename(std::string_view from, std::string_view to);
  Error SetAttributes(std::string_view path, uint8_t attributes);
  Error SetDateTime(std::string_view path, uint16_t date, uint16_t time);

  Error Space(SpaceInfo* space);
  // The check walk over the whole tree, every entry visited once: BadStructure when a
  // structure cannot be followed or an entry is reached twice (the counts then hold what
  // was walked).
  Error Check(CheckCounts* counts);

  // The largest file size the volume handles (offsets and lengths are 32-bit on a card).
  static constexpr uint64_t MAX_FILE_SIZE = 0xFFFFFFFFu;

 private:
  class State;
  std::unique_ptr<State> state_;
};

}  // namespace ffs2

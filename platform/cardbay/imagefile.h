// The file that holds a card's memory, and the exclusive lock that keeps two processes
// from holding one card.
//
// The image is read and written with positioned calls of the system, never mapped, so a
// file that another process shortens or a disk that fills up makes a call fail instead of
// raising a signal. While this process holds the lock, no other writes the image, so pages
// read then are kept (a bounded number) to spare reads of the bytes that small writes
// change. Long reads are left to the system's own read-ahead, which follows a sequential
// reader by itself: asking it for the next megabytes early made a cold read of the whole
// card several times slower.
//
// Writes reach the file in the order made, so a process ended at any moment leaves the
// image as the card was at one moment. Most writes of a file system are a few bytes, often
// several in a row to one page: to spare a system call for each, the process holds back
// at most one write-out, the bytes changed by consecutive writes inside one kept page.
// Any other write, a read of the file that overlaps it, giving up the page, taking or
// releasing the lock, closing the image, the end of every bay call that is not a memory
// transfer and anything the process shows (host::BeforeOutput) write it out first; a
// one-page write is never cut part-way by a kill, so the file always holds every write up
// to some point and none after it, and everything shown was preceded by the writes it
// depends on. A held-back write-out that fails makes the image fail from then on.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "alignedbytes.h"
#include "imagepages.h"

namespace cardbay {

class ImageFile {
 public:
  // Receives one piece of a range as the image holds it: `part` bytes at range offset +
  // `done`. It may change the bytes and says whether it did; changed bytes are written to
  // the file before the next piece is handed on.
  using PieceChange = std::function<bool(uint8_t* bytes, uint32_t done, uint32_t part)>;

  // The longest piece handed on at once.
  static constexpr uint32_t kPieceSize = 64 * 1024;
  // Ranges up to this length go through the kept pages; longer ones (file data, raw
  // transfers) go to the file directly and only refresh the pages kept.
  static constexpr uint32_t kLongestKeptRange = 16 * 1024;
  // Pages kept at most: 4 MiB, whatever the card's size.
  static constexpr uint32_t kPagesKept = 1024;

  ImageFile();
  ~ImageFile();
  ImageFile(const ImageFile&) = delete;
  ImageFile& operator=(const ImageFile&) = delete;

  // Opens the image for reading and writing; a missing image is created `size` bytes long
  // with its blocks allocated on the disk and filled with `fill`, so that a disk without
  // the room refuses it here. An existing image must be exactly `size` bytes long. On
  // failure returns false with the reason in *error.
  bool OpenOrCreate(const std::string& path, uint32_t size, uint8_t fill, std::string* error);
  void Close();

  // Each is false when the range is not in the image or the file cannot give or take all
  // of it (an image shortened by another process, a full disk).
  bool ReadAt(uint32_t offset, uint8_t* data, uint32_t length);
  // As ReadAt, but keeps no page it reads: for a pass over the card that does not come
  // back, which would only push out the pages worth keeping.
  bool ReadAtOnce(uint32_t offset, uint8_t* data, uint32_t length);
  // Overwrites the range with `data`.
  bool WriteAt(uint32_t offset, const uint8_t* data, uint32_t length);
  // Hands [offset, offset + length) to `change` piece by piece, in order, writing back
  // what it changed. False as soon as a piece cannot be read or written back.
  bool Change(uint32_t offset, uint32_t length, const PieceChange& change);

  // Takes the exclusive lock without waiting; false when another process holds it. The
  // lock lasts until Unlock, Close or the end of the process. Taking and releasing it
  // drops the kept pages: without it, another process may write the image.
  bool Lock();
  void Unlock();
  bool Locked() const { return lockHandle_ != -1; }

  // Whether the byte at `offset` can be read without waiting for the disk; true when the
  // system cannot tell.
  bool InMemory(uint32_t offset);
  uint32_t Size() const { return size_; }

  // Pages kept now (for tests).
  uint32_t PagesKept() const { return pages_.Kept(); }

  // Writes out the bytes held back, of whichever image holds them; nothing when none are.
  // A failure makes that image fail. Async-signal-safe: a handler that comes while the
  // held-back write is changed writes out what was held before or after the change, and
  // a handler that comes while it is written out writes the same bytes again.
  static void WriteOutHeldBack();
  // A held-back write-out failed: every read and write fails from then on, until the
  // image is opened again.
  bool Failed() const { return failed_; }

 private:
  bool InImage(uint32_t offset, uint32_t length) const {
    return handle_ != -1 && uint64_t{offset} + length <= size_;
  }
  // Reads [offset, offset + length), at most one piece, into the piece buffer through the
  // kept pages, keeping those read from the file.
  bool GatherKept(uint32_t offset, uint32_t length);
  // After [offset, offset + length) of the file took `data`: kept pages take it too.
  void RefreshKept(uint32_t offset, const uint8_t* data, uint32_t length);
  void ForgetKept(uint32_t offset, uint32_t length);
  // Stores `data`, which lies inside one kept page, in that page and holds its write-out
  // back, joined to the bytes held back when they are of the same page; else those are
  // written out first. False when the image has failed.
  bool HoldBack(uint32_t offset, const uint8_t* data, uint32_t length);
  // Whether a range of `length` bytes at `offset` may be held back now.
  bool MayHoldBack(uint32_t offset, uint32_t length);
  // Writes out the bytes held back when they are of this image and of a page in
  // [offset, offset + length); false when the image has failed.
  bool WriteOutHeldIn(uint32_t offset, uint32_t length);
  // Writes out the bytes held back when they are of this image.
  void WriteOutHeldHere();
  // Writes out what is held back (any image's) before a write that is not held back;
  // false when this image has failed.
  bool BeforeWriteThrough();
  // False, once the failure is counted as shown, when a held-back write-out has failed.
  bool Usable();
  // A failure that no transfer has shown yet is reported on standard error.
  void ReportUnshownFailure();
  uint8_t* Piece();

  // The system's part: all of the range or false; a read past the end of the file fails.
  bool ReadFromFile(uint32_t offset, uint8_t* data, uint32_t length);
  bool WriteToFile(uint32_t offset, const uint8_t* data, uint32_t length) {
    return WriteToHandle(handle_, offset, data, length);
  }
  // Async-signal-safe: the held-back write is written out from a signal handler too.
  static bool WriteToHandle(intptr_t handle, uint64_t offset, const uint8_t* data, uint32_t length);
  // Whether the file still holds [0, end): another process may have shortened it.
  bool FileReaches(uint64_t end);

  std::string path_;
  intptr_t handle_ = -1;
  intptr_t lockHandle_ = -1;
  uint32_t size_ = 0;
  bool failed_ = false;
  bool failureShown_ = false;  // a transfer has failed because of it
  ImagePages pages_;
  AlignedBytes piece_;
};

}  // namespace cardbay

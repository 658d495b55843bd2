// The file that holds a card's memory, and the exclusive lock that keeps two processes
// from holding one card.
//
// The image is read and written with positioned calls of the system, never mapped, so a
// file that another process shortens or a disk that fills up makes a call fail instead of
// raising a signal. Every write reaches the file before the call that made it returns, in
// the order made: a process ended at any moment leaves the image as the card was at one
// moment. While this process holds the lock, no other writes the image, so pages read
// then are kept (a bounded number) to spare reads of the bytes that small writes change.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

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
  // How far beyond a long transfer the system is asked to read the file early.
  static constexpr uint32_t kReadAhead = 4 * 1024 * 1024;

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

  // Pages kept now (for tests).
  uint32_t PagesKept() const { return pages_.Kept(); }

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
  // Long transfers go through the card in order (raw transfers, file data): the stretch
  // after one is asked for early, so that the disk reads it while the caller works.
  void ReadAheadOf(uint32_t offset, uint32_t length);
  uint8_t* Piece();

  // The system's part: all of the range or false; a read past the end of the file fails.
  bool ReadFromFile(uint32_t offset, uint8_t* data, uint32_t length);
  bool WriteToFile(uint32_t offset, const uint8_t* data, uint32_t length);
  // Whether the file still holds [0, end): another process may have shortened it.
  bool FileReaches(uint64_t end);
  // A hint that [offset, offset + length) will be read soon; nothing when unsupported.
  void ExpectReads(uint64_t offset, uint64_t length);

  std::string path_;
  intptr_t handle_ = -1;
  intptr_t lockHandle_ = -1;
  uint32_t size_ = 0;
  uint64_t readAheadTo_ = 0;  // the end of the stretch last asked for early
  ImagePages pages_;
  std::unique_ptr<uint8_t[]> piece_;
};

}  // namespace cardbay

// The file that holds a card's memory, and the exclusive lock that keeps two processes
// from holding one card.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace cardbay {

class ImageFile {
 public:
  // Receives one piece of a range in the image: `part` bytes of the image at range
  // offset + `done`. The bytes are the file's own: a change is in the file at once.
  using PieceUse = std::function<void(uint8_t* bytes, uint32_t done, uint32_t part)>;

  // The image is reached through a few mapped windows of this size, so that a transfer is
  // a memory copy, while a run over the whole card keeps only these windows resident.
  static constexpr uint32_t kWindowSize = 4 * 1024 * 1024;

  ImageFile() = default;
  ~ImageFile();
  ImageFile(const ImageFile&) = delete;
  ImageFile& operator=(const ImageFile&) = delete;

  // Opens the image for reading and writing; a missing image is created `size` bytes long
  // and filled with `fill`. An existing image must be exactly `size` bytes long. On
  // failure returns false with the reason in *error.
  bool OpenOrCreate(const std::string& path, uint32_t size, uint8_t fill, std::string* error);
  void Close();

  bool ReadAt(uint32_t offset, uint8_t* data, uint32_t length);
  bool WriteAt(uint32_t offset, const uint8_t* data, uint32_t length);
  // Writes through the file itself rather than a window: cheaper for a long run of bytes
  // that is not read first, as it spares mapping each page in for writing.
  bool WriteThrough(uint32_t offset, const uint8_t* data, uint32_t length);
  // Hands [offset, offset + length) to `use` piece by piece, in order. False, with
  // nothing handed on, when the range is not in the image or cannot be reached.
  bool Access(uint32_t offset, uint32_t length, const PieceUse& use);

  // Takes the exclusive lock without waiting; false when another process holds it. The
  // lock lasts until Unlock, Close or the end of the process.
  bool Lock();
  void Unlock();
  bool Locked() const { return lockHandle_ != -1; }

 private:
  static constexpr size_t kWindowCount = 4;

  struct Window {
    uint8_t* bytes = nullptr;
    uint32_t start = 0;
    uint32_t length = 0;
    uint64_t lastUse = 0;
  };

  // The mapped window that starts at `start` (a multiple of kWindowSize), mapping it in
  // place of the least recently used one when needed; null when it cannot be mapped.
  Window* WindowAt(uint32_t start);
  void UnmapWindows();
  // The system's part: maps [start, start + length) of the image for reading and
  // writing, and undoes it.
  uint8_t* MapWindow(uint32_t start, uint32_t length);
  void UnmapWindow(const Window& window);

  std::string path_;
  intptr_t handle_ = -1;
  intptr_t lockHandle_ = -1;
  intptr_t mappingHandle_ = -1;  // where the system maps through an object of its own
  uint32_t size_ = 0;
  std::array<Window, kWindowCount> windows_;
  uint64_t uses_ = 0;
};

}  // namespace cardbay

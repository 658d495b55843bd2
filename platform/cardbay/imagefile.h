// The file that holds a card's memory, and the exclusive lock that keeps two processes
// from holding one card.
#pragma once

#include <cstdint>
#include <string>

namespace cardbay {

class ImageFile {
 public:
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

  // Takes the exclusive lock without waiting; false when another process holds it. The
  // lock lasts until Unlock, Close or the end of the process.
  bool Lock();
  void Unlock();
  bool Locked() const { return lockHandle_ != -1; }

 private:
  std::string path_;
  intptr_t handle_ = -1;
  intptr_t lockHandle_ = -1;
};

}  // namespace cardbay

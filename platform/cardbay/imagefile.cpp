#include "imagefile.h"

#include <algorithm>
#include <cstring>

namespace cardbay {

bool ImageFile::ReadAt(uint32_t offset, uint8_t* data, uint32_t length) {
  return Access(offset, length, [data](uint8_t* bytes, uint32_t done, uint32_t part) {
    std::memcpy(data + done, bytes, part);
  });
}

bool ImageFile::WriteAt(uint32_t offset, const uint8_t* data, uint32_t length) {
  return Access(offset, length, [data](uint8_t* bytes, uint32_t done, uint32_t part) {
    std::memcpy(bytes, data + done, part);
  });
}

bool ImageFile::Access(uint32_t offset, uint32_t length, const PieceUse& use) {
  if (handle_ == -1 || uint64_t{offset} + length > size_) return false;
  // A range across a window edge is handed on a window at a time.
  for (uint32_t done = 0; done < length;) {
    uint32_t at = offset + done;
    uint32_t start = at - at % kWindowSize;
    Window* window = WindowAt(start);
    if (!window) return false;
    uint32_t part = std::min(length - done, window->start + window->length - at);
    use(window->bytes + (at - start), done, part);
    done += part;
  }
  return true;
}

ImageFile::Window* ImageFile::WindowAt(uint32_t start) {
  Window* chosen = &windows_[0];
  for (Window& window : windows_) {
    if (window.bytes && window.start == start) {
      window.lastUse = ++uses_;
      return &window;
    }
    if (!window.bytes || (chosen->bytes && window.lastUse < chosen->lastUse)) chosen = &window;
  }
  if (chosen->bytes) UnmapWindow(*chosen);
  chosen->bytes = nullptr;
  uint32_t length = std::min(kWindowSize, size_ - start);
  uint8_t* bytes = MapWindow(start, length);
  if (!bytes) return nullptr;
  *chosen = Window{bytes, start, length, ++uses_};
  return chosen;
}

void ImageFile::UnmapWindows() {
  for (Window& window : windows_) {
    if (window.bytes) UnmapWindow(window);
    window = Window{};
  }
}

}  // namespace cardbay

// A byte buffer that starts on a page boundary. The system copies file data to and from
// such a buffer several times faster on some machines than to one that is merely 16-byte
// aligned, which is all that new[] promises.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace cardbay {

class AlignedBytes {
 public:
  static constexpr size_t kAlignment = 4096;

  AlignedBytes() = default;
  explicit AlignedBytes(size_t size)
      : bytes_(static_cast<uint8_t*>(::operator new[](size, std::align_val_t{kAlignment}))) {}

  uint8_t* get() const { return bytes_.get(); }
  explicit operator bool() const { return bytes_ != nullptr; }

 private:
  struct Release {
    void operator()(uint8_t* bytes) const {
      ::operator delete[](bytes, std::align_val_t{kAlignment});
    }
  };
  std::unique_ptr<uint8_t, Release> bytes_;
};

}  // namespace cardbay

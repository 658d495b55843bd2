// The lock on a card image that the card bay also takes while a program holds the card:
// an exclusive flock, not waited for, on a descriptor of its own. While the mount holds
// it, tarnex is refused the card; while tarnex holds it, the mount is refused.
#pragma once

#include <string>

class ImageLock {
 public:
  ImageLock() = default;
  ~ImageLock();
  ImageLock(const ImageLock&) = delete;
  ImageLock& operator=(const ImageLock&) = delete;

  enum class Result { Taken, Held, Failed };
  // Held: another process holds the image. Failed: errno tells why.
  Result Take(const std::string& path);

 private:
  int fd_ = -1;
};

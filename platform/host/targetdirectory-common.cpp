// What a held target directory does alike on every host: it is handed on, never shared.
#include <utility>

#include "host/targetdirectory.h"

namespace host {

TargetDirectory::~TargetDirectory() {
  Release();
}

TargetDirectory::TargetDirectory(TargetDirectory&& other) noexcept
    : held_(other.held_), path_(std::move(other.path_)) {
  other.held_ = NOT_HELD;
}

TargetDirectory& TargetDirectory::operator=(TargetDirectory&& other) noexcept {
  if (this != &other) {
    Release();
    held_ = other.held_;
    path_ = std::move(other.path_);
    other.held_ = NOT_HELD;
  }
  return *this;
}

bool TargetDirectory::IsHeld() const {
  return held_ != NOT_HELD;
}

}  // namespace host

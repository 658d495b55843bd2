// A fresh directory under the temporary directory, removed with all it holds.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

namespace hosttest {

class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::random_device random;
    for (;;) {
      path_ = std::filesystem::temp_directory_path() / ("tarnex-host-" + std::to_string(random()));
      if (std::filesystem::create_directory(path_)) break;
    }
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    // Read-only files and directories would stop the removal on some hosts.
    for (const auto& item : std::filesystem::recursive_directory_iterator(path_, ignored)) {
      std::filesystem::permissions(
          item.path(), std::filesystem::perms::owner_write,
          std::filesystem::perm_options::add | std::filesystem::perm_options::nofollow, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Makes an empty file of that name in the directory; its path as text.
  std::string File(const std::string& name) const {
    const std::filesystem::path file = path_ / name;
    std::ofstream(file).close();
    return file.string();
  }

 private:
  std::filesystem::path path_;
};

}  // namespace hosttest

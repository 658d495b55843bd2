/*
 * Reads, replaces and appends whole files through C streams that close themselves on every return
 * path. Results are handed over only when complete: a failed read leaves the caller's text alone,
 * and a failed replacement leaves the old file in place.
 */
#include "textfiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "processid.h"

namespace cardbay {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

bool ReadTextFile(const std::string& path, std::string* text, std::string* error) {
  std::error_code code;
  // On POSIX systems fopen can open a directory for reading, and only the read would fail.
  if (std::filesystem::is_directory(path, code)) {
    *error = "is a directory";
    return false;
  }
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    *error = std::strerror(errno);
    return false;
  }
  std::string result;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) result.append(buffer, got);
  // fread returns 0 at the end of the file and on an error alike; ferror tells them apart.
  if (std::ferror(file.get())) {
    *error = "read error";
    return false;
  }
  *text = result;
  return true;
}

bool ReplaceTextFile(const std::string& path, const std::string& text) {
  // The process id keeps two processes from writing the same new file.
  std::string fresh = path + ".new" + std::to_string(ProcessId());
  {
    File file(std::fopen(fresh.c_str(), "wb"));
    if (!file) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
    // The flush comes first in the expression, so it runs even after a short write.
    ok = std::fflush(file.get()) == 0 && ok;
    if (!ok) {
      // Closed before the removal, since Windows does not normally delete an open file.
      file.reset();
      std::remove(fresh.c_str());
      return false;
    }
  }
  std::error_code code;
  std::filesystem::rename(fresh, path, code);
  if (code) std::remove(fresh.c_str());
  return !code;
}

bool AppendTextFile(const std::string& path, const std::string& text) {
  File file(std::fopen(path.c_str(), "ab"));
  if (!file) return false;
  // Unbuffered, so the text goes out in one write at the end of the file.
  std::setvbuf(file.get(), nullptr, _IONBF, 0);
  return std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
}

}  // namespace cardbay

// The default extension of the raw-transfer data file.
#include "frontend/datafilename.h"

#include <cstring>

#include "host/filenames.h"

namespace {

const char DEFAULT_EXTENSION[] = ".BIN";

bool NeedsDefaultExtension(const char* name) {
  const char* dot = std::strrchr(name, '.');
  if (dot == nullptr) return true;
  // ".ext" holds at most three characters after the dot.
  if (std::strlen(dot) > 4) return true;
  // "DIR.1\A" passes the length test with ".1\A", but the separator shows that the dot belongs to
  // the directory, so the extension is still added.
  return std::strpbrk(dot, "\\/") != nullptr;
}

}  // namespace

bool MakeDataFileName(const char* typed, char* out, size_t capacity) {
  size_t length = std::strlen(typed);
  bool append = NeedsDefaultExtension(typed);
  size_t total = length + (append ? sizeof(DEFAULT_EXTENSION) - 1 : 0);
  // The extra byte is for the terminating zero: "DATA" becomes "DATA.BIN" and needs a capacity of
  // 9.
  if (total + 1 > capacity) return false;

  std::memcpy(out, typed, length);
  if (append) std::memcpy(out + length, DEFAULT_EXTENSION, sizeof(DEFAULT_EXTENSION) - 1);
  out[total] = 0;

  if (host::FileNamesIgnoreCase()) {
    // Covers the directory part and the extension as well; bytes outside a to z stay as they are.
    for (size_t i = 0; i < total; ++i) {
      if (out[i] >= 'a' && out[i] <= 'z') out[i] = static_cast<char>(out[i] - 'a' + 'A');
    }
  }
  return true;
}

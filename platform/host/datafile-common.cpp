// The stream side of the data files, alike on every host.
#include "host/datafile.h"

namespace host {

void CloseDataFile(std::FILE* file) {
  if (file == nullptr) return;
  std::fflush(file);
  std::fclose(file);
}

uint16_t ReadDataBlock(std::FILE* file, void* buffer, uint16_t count) {
  if (file == nullptr) return 0;
  const size_t moved = std::fread(buffer, 1, count, file);
  return static_cast<uint16_t>(moved) == count ? 1 : 0;
}

uint16_t WriteDataBlock(std::FILE* file, const void* buffer, uint16_t count) {
  if (file == nullptr) return 0;
  const size_t moved = std::fwrite(buffer, 1, count, file);
  if (static_cast<uint16_t>(moved) != count) return 0;
  return std::fflush(file) == 0 ? 1 : 0;
}

}  // namespace host

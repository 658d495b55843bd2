// Runs FFS2 façade operations on a card image file, for end-to-end tests that read the
// result with tarnex:
//   ffs2_facade_ops IMAGE WRITES < SCRIPT
// The image's block size comes from its boot record. The media stops answering after
// WRITES writes (-1: never), as a card pulled or a machine losing power would; the image
// is saved as the writes left it. One operation a line:
//   mkdir PATH | create PATH | write PATH OFFSET LENGTH SEED | truncate PATH SIZE |
//   remove PATH | rmdir PATH | rename FROM TO | attributes PATH VALUE | date PATH DATE TIME
// Prints "done N" after each operation that succeeded and "writes N" at the end; the
// status is 0 when every operation succeeded, 3 when one failed (nothing after it runs).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "ffs2/memorymedia.h"
#include "ffs2/volume.h"

namespace {

class CuttingMedia : public ffs2::MemoryMedia {
 public:
  CuttingMedia(std::vector<uint8_t> image, long long writesLeft)
      : MemoryMedia(std::move(image)), writesLeft_(writesLeft) {}
  uint16_t Read(uint32_t offset, uint32_t length, void* buffer) override {
    return cut_ ? 0 : MemoryMedia::Read(offset, length, buffer);
  }
  uint16_t Write(uint32_t offset, uint32_t length, const void* buffer) override {
    if (writesLeft_ == 0) cut_ = true;
    if (cut_) return 0;
    if (writesLeft_ > 0) --writesLeft_;
    ++writes_;
    return MemoryMedia::Write(offset, length, buffer);
  }
  bool StoppedAnswering() const override { return cut_; }
  long long WritesMade() const { return writes_; }

 private:
  long long writesLeft_;
  long long writes_ = 0;
  bool cut_ = false;
};

std::vector<uint8_t> Pattern(uint32_t length, uint32_t seed) {
  std::vector<uint8_t> bytes(length);
  for (uint32_t i = 0; i < length; ++i)
    bytes[i] = static_cast<uint8_t>(seed * 31 + i * 7 + i / 253);
  return bytes;
}

ffs2::Error Run(ffs2::Volume& volume, const std::string& line) {
  std::istringstream words(line);
  std::string op;
  std::string path;
  words >> op >> path;
  if (op == "mkdir") return volume.MakeDirectory(path, 0x3A21, 0x6000);
  if (op == "create") return volume.CreateFile(path, 0x20, 0x3A21, 0x6000);
  if (op == "write") {
    uint64_t offset = 0;
    uint32_t length = 0;
    uint32_t seed = 0;
    words >> offset >> length >> seed;
    const std::vector<uint8_t> bytes = Pattern(length, seed);
    return volume.Write(path, offset, bytes.data(), length);
  }
  if (op == "truncate") {
    uint64_t size = 0;
    words >> size;
    return volume.Truncate(path, size);
  }
  if (op == "remove") return volume.Remove(path);
  if (op == "rmdir") return volume.RemoveDirectory(path);
  if (op == "rename") {
    std::string to;
    words >> to;
    return volume.Rename(path, to);
  }
  if (op == "attributes") {
    unsigned value = 0;
    words >> std::hex >> value;
    return volume.SetAttributes(path, static_cast<uint8_t>(value));
  }
  if (op == "date") {
    unsigned date = 0;
    unsigned time = 0;
    words >> std::hex >> date >> time;
    return volume.SetDateTime(path, static_cast<uint16_t>(date), static_cast<uint16_t>(time));
  }
  std::cerr << "ffs2_facade_ops: unknown operation: " << line << "\n";
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: ffs2_facade_ops IMAGE WRITES < SCRIPT\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  if (!in.eof() && !in) {
    std::cerr << "ffs2_facade_ops: cannot read " << argv[1] << "\n";
    return 2;
  }
  const auto size = static_cast<uint32_t>(image.size());
  CuttingMedia media(std::move(image), std::atoll(argv[2]));
  uint32_t blockSize = 0;
  ffs2::Volume volume(media);
  if (ffs2::Volume::Probe(media, size, &blockSize) != ffs2::Error::None ||
      volume.Mount(size, blockSize) != ffs2::Error::None) {
    std::cerr << "ffs2_facade_ops: not an FFS2 card\n";
    return 2;
  }
  int status = 0;
  std::string line;
  for (int done = 0; status == 0 && std::getline(std::cin, line);) {
    if (line.empty() || line[0] == '#') continue;
    const ffs2::Error error = Run(volume, line);
    if (error == ffs2::Error::None) {
      std::cout << "done " << ++done << "\n";
    } else {
      std::cout << "failed: " << ffs2::ErrorText(error) << "\n";
      status = 3;
    }
  }
  std::cout << "writes " << media.WritesMade() << "\n";
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(media.Image().data()),
            static_cast<std::streamsize>(media.Image().size()));
  if (!out) {
    std::cerr << "ffs2_facade_ops: cannot write " << argv[1] << "\n";
    return 2;
  }
  return status;
}

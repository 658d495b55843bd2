// Runs the fuzz target over files without libFuzzer: binary inputs as they are, and image
// descriptions (*.txt) turned into inputs first. Directories are read file by file.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "ffs2/ffs2image.h"
#include "fuzzinput.h"

using namespace ffs2;

// The fuzz target defines this entry point and has to be linked in; main takes the place of
// libFuzzer as its caller.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<uint8_t> InputOf(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (path.extension() != ".txt") return std::vector<uint8_t>(text.begin(), text.end());
  const ffs2test::CardImage card = ffs2test::ImageScript::Build(text);
  uint8_t settings = 0;
  // Passing true sets the write bit, so descriptions are replayed with writes: block size 512 is
  // 64 << 3, which gives the settings byte 3 | 8 = 0x0B.
  if (!ffs2fuzz::SettingsFor(card.blockSize, true, &settings))
    throw std::runtime_error("block size not expressible as a fuzz input");
  std::vector<uint8_t> input{settings};
  input.insert(input.end(), card.bytes.begin(), card.bytes.end());
  return input;
}

void Replay(const std::filesystem::path& path, int* count) {
  std::vector<uint8_t> input;
  try {
    input = InputOf(path);
  } catch (const std::exception& error) {
    // The path is added here because main's handler sits outside its loop: it no longer knows the
    // file, and the first such error ends the whole replay.
    throw std::runtime_error(path.string() + ": " + error.what());
  }
  LLVMFuzzerTestOneInput(input.data(), input.size());
  ++*count;
}

}  // namespace

int main(int argc, char** argv) {
  int count = 0;
  try {
    for (int i = 1; i < argc; ++i) {
      const std::filesystem::path path(argv[i]);
      if (std::filesystem::is_directory(path)) {
        // Subdirectories are not entered, and names starting with a dot are skipped.
        for (const auto& entry : std::filesystem::directory_iterator(path))
          if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
            Replay(entry.path(), &count);
      } else {
        Replay(path, &count);
      }
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "replay: %s\n", error.what());
    return 1;
  }
  std::printf("%d inputs replayed\n", count);
  // Replaying nothing, as with no arguments or an empty directory, counts as failure.
  return count > 0 ? 0 : 1;
}

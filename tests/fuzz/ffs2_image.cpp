// Turns an FFS2 image description (see tests/unit/ffs2/ffs2image.h) into a card image:
//   ffs2_image DESCRIPTION            the image as hex text (for golden cases' *.hex files)
//   ffs2_image --seed DESCRIPTION OUT the image as an input of the fuzz target
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "ffs2/ffs2image.h"
#include "fuzzinput.h"

using namespace ffs2;

namespace {

std::string ReadText(const char* path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error(std::string("cannot read ") + path);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// 32 bytes a line, a comment line at the start of every block.
void PrintHex(const ffs2test::CardImage& card) {
  for (size_t i = 0; i < card.bytes.size(); ++i) {
    if (i % card.blockSize == 0) std::printf("# block %zu\n", i / card.blockSize);
    std::printf("%02X%s", card.bytes[i], (i % 32 == 31 || i + 1 == card.bytes.size()) ? "\n" : " ");
  }
}

void WriteSeed(const ffs2test::CardImage& card, const char* path) {
  uint8_t settings = 0;
  if (!ffs2fuzz::SettingsFor(card.blockSize, true, &settings))
    throw std::runtime_error("the fuzz input takes block sizes 64 << n up to 8192");
  std::ofstream out(path, std::ios::binary);
  out.put(static_cast<char>(settings));
  out.write(reinterpret_cast<const char*>(card.bytes.data()),
            static_cast<std::streamsize>(card.bytes.size()));
  if (!out) throw std::runtime_error(std::string("cannot write ") + path);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 2) {
      PrintHex(ffs2test::ImageScript::Build(ReadText(argv[1])));
      return 0;
    }
    if (argc == 4 && std::string(argv[1]) == "--seed") {
      WriteSeed(ffs2test::ImageScript::Build(ReadText(argv[2])), argv[3]);
      return 0;
    }
    std::fprintf(stderr, "usage: ffs2_image DESCRIPTION | ffs2_image --seed DESCRIPTION OUT\n");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "ffs2_image: %s\n", error.what());
  }
  return 1;
}

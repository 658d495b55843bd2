// A bay whose socket 0 holds a FLASH card (drive E) with an image written by the test, for
// the FFS2 commands and the card volume.
#pragma once

#include <fstream>
#include <string>

#include "cardbayfixture.h"
#include "ffs2/ffs2image.h"

using namespace ffs2;

namespace ffs2test {

constexpr CardTarget SOCKET_0 = 0;
constexpr CardTarget DRIVE_E = TARGET_DRIVE | 4;

class Ffs2CardTest : public CardBayTest {
 protected:
  // Socket 0 holds `image` with erase blocks of `blockSize`; `extra` adds socket keys.
  void UseCard(const Bytes& image, uint32_t blockSize, const std::string& extra = "") {
    WriteImage(image);
    UseBay("[services]\nsockets = 1\n\n[socket 0]\ncard = flash\nimage = socket0.img\nsize = " +
           std::to_string(image.size()) + "\nerase_block = " + std::to_string(blockSize) +
           "\ndrive = E\n" + extra);
  }
  void UseCard(const CardImage& card, const std::string& extra = "") {
    UseCard(card.bytes, card.blockSize, extra);
  }
  void UseCard(const std::string& imageText, const std::string& extra = "") {
    UseCard(ImageScript::Build(imageText), extra);
  }

  // BRENNIK's write verify: a FLASH write that would need a bit set fails.
  void TurnOnWriteVerify() {
    std::ofstream(Path("bay.ini.state"), std::ios::binary) << "private_flag 2 = on\n";
    cardbay::ReloadBay();
  }

  void WriteImage(const Bytes& image) {
    std::ofstream(Path("socket0.img"), std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()),
               static_cast<std::streamsize>(image.size()));
  }
};

}  // namespace ffs2test

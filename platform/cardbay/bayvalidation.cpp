/*
 * Walks the sockets in ascending number and checks each against the socket count and those before
 * it. Two maps remember which socket first took a drive letter or an image, so a clash is reported
 * at the higher number and names the lower. Fault blocks are checked for flash cards only.
 */
#include "bayvalidation.h"

#include <filesystem>

namespace cardbay {
namespace {

std::string SectionName(uint16_t socket) {
  return "[socket " + std::to_string(socket) + "]";
}

bool Fail(BayFault* fault, int line, const std::string& message) {
  fault->line = line;
  fault->message = message;
  return false;
}

}  // namespace

bool ValidateBay(const BayConfig& config, BayFault* fault) {
  uint16_t count = config.SocketCount();
  std::map<char, uint16_t> drives;
  std::map<std::string, uint16_t> images;
  for (const auto& [number, socket] : config.sockets) {
    // Numbers start at 0, so a count of 2 allows sockets 0 and 1.
    if (number >= count) {
      return Fail(fault, socket.line,
                  SectionName(number) + " is beyond sockets = " + std::to_string(count));
    }
    if (socket.drive) {
      auto [it, added] = drives.emplace(socket.drive, number);
      if (!added) {
        return Fail(fault, socket.LineOf("drive"),
                    std::string("drive letter ") + socket.drive + " is already given to " +
                        SectionName(it->second));
      }
    }
    // Its drive letter still counts as taken, but its image does not.
    if (socket.card == CardKind::Empty) continue;
    // "a/./x.img" and "a/x.img" compare equal; the disk is not consulted.
    std::string image = std::filesystem::path(socket.image).lexically_normal().string();
    auto [it, added] = images.emplace(image, number);
    if (!added) {
      return Fail(
          fault, socket.LineOf("image"),
          "image '" + socket.image + "' is already the image of " + SectionName(it->second));
    }
    if (socket.card != CardKind::Flash) continue;
    // 4 MiB in 64 KiB blocks gives 64, so 63 is the last valid block; the test avoids dividing by
    // zero.
    uint32_t blocks = socket.eraseBlock ? socket.size / socket.eraseBlock : 0;
    for (uint32_t block : socket.badBlocks) {
      if (block >= blocks) {
        return Fail(fault, socket.LineOf("bad_blocks"),
                    "bad block " + std::to_string(block) + " is beyond the " +
                        std::to_string(blocks) + " erase blocks of the card");
      }
    }
    if (socket.eraseFailsAt && *socket.eraseFailsAt >= blocks) {
      return Fail(fault, socket.LineOf("erase_fails_at"),
                  "erase block " + std::to_string(*socket.eraseFailsAt) + " is beyond the " +
                      std::to_string(blocks) + " erase blocks of the card");
    }
  }
  return true;
}

}  // namespace cardbay

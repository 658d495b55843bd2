// What a bay file describes: Card Services, the installed client drivers and the card in
// each socket.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cardlibs/driverrequests.h"

namespace cardbay {

enum class CardKind { Flash, Sram, Ata, Other, Empty };

// The media type the drivers answer for a card of that kind.
uint16_t MediaTypeOf(CardKind kind);

enum Client : uint8_t { CLIENT_TARNEX = 1, CLIENT_MIRVA = 2, CLIENT_BRENNIK = 4 };
constexpr uint8_t ALL_CLIENTS = CLIENT_TARNEX | CLIENT_MIRVA | CLIENT_BRENNIK;

using IdentifyData = std::array<uint8_t, IDENTIFY_DATA_SIZE>;

struct Geometry {
  uint16_t cylinders = 0;
  uint16_t heads = 0;
  uint16_t sectors = 0;
};

struct SocketConfig {
  int line = 0;  // line of the [socket N] header; 0 for a socket without a section
  CardKind card = CardKind::Flash;
  std::string image;  // path of the card memory, resolved against the bay file
  uint32_t size = 4 * 1024 * 1024;
  uint32_t eraseBlock = 64 * 1024;
  char drive = 0;  // 'A' to 'Z', 0 = no drive letter
  bool writeProtect = false;
  bool power = true;
  uint8_t powerMode = 0;
  std::string identifyDataFile;  // empty: identify data is synthesised
  IdentifyData identifyData{};   // loaded from identifyDataFile
  uint16_t identifyStatus = 0;
  std::optional<Geometry> geometry;
  uint16_t geometryIndicator = 0;
  std::vector<uint32_t> badBlocks;
  std::optional<uint32_t> eraseFailsAt;
  std::optional<uint32_t> writeFailsAt;
  std::optional<uint32_t> readFailsAt;
  std::optional<uint32_t> removedAfter;
  bool volumeBusy = false;
  bool openFails = false;
  bool resetFails = false;
  bool unmountFails = false;
  bool ftlFails = false;
  bool powerFails = false;
  std::map<std::string, int> keyLines;  // line of every key given, for later faults

  int LineOf(const std::string& key) const;
};

struct ServicesConfig {
  bool present = true;
  uint16_t level = 0x0210;
  uint16_t revision = 0x0210;
  std::optional<uint16_t> sockets;  // absent: one more than the highest socket section
  uint8_t clients = ALL_CLIENTS;
  std::map<uint8_t, uint16_t> failRequests;  // subfunction -> Card Services return code
  std::string trace;                         // empty: no trace
  int traceLine = 0;
};

struct BayConfig {
  std::string name;       // how faults name the bay: the bay file as given
  std::string stateFile;  // where changes outside the cards persist
  ServicesConfig services;
  std::map<uint16_t, SocketConfig> sockets;  // the sockets that have a section

  uint16_t SocketCount() const;
  // The card of a socket below SocketCount(); a socket without a section is empty.
  const SocketConfig& Socket(uint16_t socket) const;
};

}  // namespace cardbay

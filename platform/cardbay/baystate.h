// What a run changes outside the cards, kept in the state file so that a later run sees
// it: socket power, BRENNIK's private flags and FTL support, MIRVA's read verify, and the
// unmounted drives.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "bayfault.h"

namespace cardbay {

constexpr uint32_t PRIVATE_FLAG_COUNT = 5;
constexpr uint32_t FLAG_WRITE_VERIFY = 2;

struct BayState {
  std::map<uint16_t, bool> power;  // sockets switched by a run; others as the bay file says
  std::array<bool, PRIVATE_FLAG_COUNT> privateFlags = {true, false, false, true, false};
  bool ftlSupport = true;
  bool readVerify = false;
  std::set<char> unmounted;  // drive letters

  bool operator==(const BayState& other) const;
};

// Reads state text; on a malformed line returns false with its line and message.
bool ParseStateText(const std::string& text, BayState* state, BayFault* fault);
std::string FormatStateText(const BayState& state);

}  // namespace cardbay

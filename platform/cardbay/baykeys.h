// The keys of the [services] and [socket N] sections: each key's name, what a valid value
// looks like, and how it is stored.
#pragma once

#include <string>
#include <vector>

#include "bayconfig.h"

namespace cardbay {

template <typename Target>
struct KeyRule {
  const char* name;
  const char* expected;  // completes "expected ..." in a bad-value fault
  bool (*apply)(const std::string& value, const std::string& baseDirectory, Target* target);
};

const std::vector<KeyRule<ServicesConfig>>& ServicesKeys();
const std::vector<KeyRule<SocketConfig>>& SocketKeys();

}  // namespace cardbay

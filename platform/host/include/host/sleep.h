#pragma once

#include <cstdint>

namespace host {

void SleepMilliseconds(uint32_t ms);

}  // namespace host

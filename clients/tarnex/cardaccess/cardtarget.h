// How a command names its card: a socket, or a drive letter of the TARNEX driver.
#pragma once

#include <cstdint>

// 0x0000-0x7FFF a socket, 0x8000 | n drive letter n (A = 0), 0xFFFF none.
typedef uint16_t CardTarget;

constexpr CardTarget TARGET_NONE = 0xFFFF;
constexpr CardTarget TARGET_DRIVE = 0x8000;

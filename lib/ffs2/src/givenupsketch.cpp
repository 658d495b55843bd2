/*
 * A Bloom filter over names and card addresses. Both become 64-bit keys, which Add() spreads over
 * four bits and MayHold() looks for again, so the two must compute the same probes. Bits are set
 * and never cleared, so an added key is always found.
 */
#include "givenupsketch.h"

#include <functional>
#include <string>

namespace ffs2 {

namespace {

// Kinds of key, so that a name and an address of equal value differ.
constexpr uint64_t NAME = 1;
constexpr uint64_t START = 2;

// A well-spread 64-bit mix of the key.
uint64_t Mix(uint64_t value) {
  value += 0x9E3779B97F4A7C15ull;
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
  return value ^ (value >> 31);
}

// Kinds 1 and 2 fill the two low bits freed by the multiplication: value 5 gives 21 as a name and
// 22 as an address.
uint64_t Keyed(uint64_t kind, uint64_t value) {
  return Mix(value * 4 + kind);
}

}  // namespace

GivenUpSketch::GivenUpSketch() : bits_(BITS / 64, 0) {}

void GivenUpSketch::Add(uint64_t key) {
  // An odd step shares no factor with BITS, a power of two, so the four probes hit four different
  // bits.
  const uint64_t step = Mix(key) | 1;
  for (uint32_t probe = 0; probe < PROBES; ++probe) {
    const uint64_t bit = (key + probe * step) % BITS;
    bits_[bit / 64] |= uint64_t{1} << (bit % 64);
  }
}

bool GivenUpSketch::MayHold(uint64_t key) const {
  const uint64_t step = Mix(key) | 1;
  for (uint32_t probe = 0; probe < PROBES; ++probe) {
    const uint64_t bit = (key + probe * step) % BITS;
    if ((bits_[bit / 64] & (uint64_t{1} << (bit % 64))) == 0) return false;
  }
  return true;
}

void GivenUpSketch::AddName(std::string_view key) {
  Add(Keyed(NAME, std::hash<std::string_view>{}(key)));
}

void GivenUpSketch::AddStart(uint32_t address) {
  Add(Keyed(START, address));
}

bool GivenUpSketch::MayHoldName(std::string_view key) const {
  return MayHold(Keyed(NAME, std::hash<std::string_view>{}(key)));
}

bool GivenUpSketch::MayHoldStart(uint32_t address) const {
  return MayHold(Keyed(START, address));
}

}  // namespace ffs2

// One argument of a formatted print.
//
// The engine takes from each argument what its directive asks for: an integer of 16, 32
// or 64 bits, a narrow text, a 16-bit text, a counted 16-bit text record, or a memory
// block. An argument that does not carry what the directive asks for reads as 0 / null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

// Argument of %M: a block of memory shown as a hex dump.
struct MemoryBlock {
  const void* data = nullptr;         // address of the data
  uint16_t count = 0;                 // number of elements
  uint16_t flags = 0;                 // low byte element size 1, 2, 4; MEMORY_* bits
  uint32_t displayBase = 0xFFFFFFFF;  // 0xFFFFFFFF = show the element's own address
};

enum : uint16_t {
  MEMORY_NO_ADDRESS = 0x100,   // no address column
  MEMORY_NO_TEXT = 0x200,      // no text column and no half-line mark
  MEMORY_NO_LINE_END = 0x400,  // no line ends
  MEMORY_BASE_OFFSET = 0x800,  // show the address as display base plus offset
};

// Argument of %U: a counted 16-bit text.
struct CountedText {
  uint16_t byteLength;     // length in bytes (two per character)
  uint16_t maximumLength;  // capacity in bytes
  const uint16_t* chars;   // the characters, not terminated
};

class PrintArg {
 public:
  enum class Kind { None, Integer, Text, WideText, Counted, Memory };

  PrintArg() = default;
  template <typename T, typename = std::enable_if_t<std::is_integral_v<T>>>
  PrintArg(T value) : kind_(Kind::Integer), integer_(static_cast<int64_t>(value)) {}
  PrintArg(const char* text) : kind_(Kind::Text), text_(text) {}
  PrintArg(const uint16_t* text) : kind_(Kind::WideText), wide_(text) {}
  PrintArg(const CountedText* text) : kind_(Kind::Counted), counted_(text) {}
  PrintArg(const MemoryBlock& block) : kind_(Kind::Memory), memory_(block) {}

  Kind kind() const { return kind_; }
  // The value sign- or zero-extended from its own type; 0 for anything but an integer.
  int64_t Integer() const { return kind_ == Kind::Integer ? integer_ : 0; }
  const char* Text() const { return kind_ == Kind::Text ? text_ : nullptr; }
  const uint16_t* WideText() const { return kind_ == Kind::WideText ? wide_ : nullptr; }
  const CountedText* Counted() const { return kind_ == Kind::Counted ? counted_ : nullptr; }
  MemoryBlock Memory() const { return kind_ == Kind::Memory ? memory_ : MemoryBlock{}; }

 private:
  Kind kind_ = Kind::None;
  int64_t integer_ = 0;
  const char* text_ = nullptr;
  const uint16_t* wide_ = nullptr;
  const CountedText* counted_ = nullptr;
  MemoryBlock memory_{};
};

// The argument list of one print.
struct PrintArgs {
  const PrintArg* items = nullptr;
  size_t count = 0;

  PrintArgs() = default;
  PrintArgs(const PrintArg* first, size_t n) : items(first), count(n) {}
  // Refers to the caller's list: use it within the full expression that holds the list.
  PrintArgs(const std::initializer_list<PrintArg>& list) : count(list.size()) {
    items = list.begin();
  }
};

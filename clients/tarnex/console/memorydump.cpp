// The %M hex dump: 16 bytes a line as 16, 8 or 4 elements, with an address column, a
// half-line mark and a text column, each of which the block's flags can leave out.
#include <cstdint>

#include "console/fieldwriters.h"
#include "console/outputstream.h"

namespace {

constexpr unsigned LINE_BYTES = 16;

char ColumnChar(uint8_t byte) {
  return byte >= 0x20 && byte <= 0x7F ? static_cast<char>(byte) : '.';
}

// Elements are read from memory byte by byte, least significant first.
uint32_t ElementValue(const uint8_t* element, unsigned size) {
  uint32_t value = 0;
  for (unsigned i = size; i-- > 0;) value = (value << 8) | element[i];
  return value;
}

class MemoryDump {
 public:
  MemoryDump(OutputStream& out, const MemoryBlock& block)
      : out_(out),
        block_(block),
        bytes_(static_cast<const uint8_t*>(block.data)),
        size_(block.flags & 0xFFu),
        perLine_(LINE_BYTES / size_),
        noAddress_((block.flags & MEMORY_NO_ADDRESS) != 0),
        noText_((block.flags & MEMORY_NO_TEXT) != 0),
        noLineEnd_((block.flags & MEMORY_NO_LINE_END) != 0) {}

  void Run() {
    for (unsigned i = 0; i < block_.count; ++i) {
      const unsigned slot = i % perLine_;
      if (slot == 0) StartLine(i);
      if (slot == perLine_ / 2 && HasHalfMark()) out_.PutString("- ");
      const uint8_t* element = bytes_ + static_cast<size_t>(i) * size_;
      PrintElement(ElementValue(element, size_));
      const bool last = i + 1 == block_.count;
      if (!(last && noAddress_ && noText_)) out_.PutChar(' ');
      for (unsigned b = 0; b < size_; ++b) column_[slot * size_ + b] = ColumnChar(element[b]);
      if (slot == perLine_ - 1 || last) EndLine(slot + 1);
    }
  }

 private:
  bool HasHalfMark() const { return !noAddress_ && !noText_; }

  void StartLine(unsigned index) {
    if (noAddress_) return;
    const uint32_t offset = index * size_;
    if ((block_.flags & MEMORY_BASE_OFFSET) != 0 || block_.displayBase != 0xFFFFFFFF) {
      WriteNumber(out_, static_cast<uint32_t>(block_.displayBase + offset), false, 16, 8, false,
                  '0');
    } else {
      // The element's own address, in the eight digits of the pointer directive.
      const auto address = reinterpret_cast<uintptr_t>(bytes_ + offset);
      out_.PutHexDword(static_cast<uint32_t>(address));
    }
    out_.PutString(": ");
    if (!noText_) out_.PutChar(' ');
  }

  void PrintElement(uint32_t value) {
    if (size_ == 1) {
      // The byte widened with its sign; the width keeps its last two digits.
      const auto widened = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(value)));
      WriteNumber(out_, widened, false, 16, 2, false, '0');
    } else {
      WriteNumber(out_, value, false, 16, static_cast<uint16_t>(size_ * 2), false, '0');
    }
  }

  void EndLine(unsigned filled) {
    if (filled < perLine_) {
      if (noText_) {
        if (!noLineEnd_) out_.PutChar('\n');
        return;
      }
      for (unsigned slot = filled; slot < perLine_; ++slot) {
        if (slot == perLine_ / 2 && HasHalfMark()) out_.PutString("  ");
        WriteFill(out_, ' ', 2 * size_ + 1);
        for (unsigned b = 0; b < size_; ++b) column_[slot * size_ + b] = ' ';
      }
    }
    if (!noText_) {
      WriteFill(out_, ' ', size_ == 2 ? 8 : size_ == 4 ? 12 : 0);
      out_.PutChar('|');
      for (char c : column_) out_.PutChar(c);
      out_.PutChar('|');
    }
    if (!noLineEnd_) out_.PutChar('\n');
  }

  OutputStream& out_;
  const MemoryBlock& block_;
  const uint8_t* bytes_;
  const unsigned size_;
  const unsigned perLine_;
  const bool noAddress_;
  const bool noText_;
  const bool noLineEnd_;
  char column_[LINE_BYTES] = {};
};

}  // namespace

void OutputStream::PrintMemory(const MemoryBlock& block, uint16_t width, bool leftAlign) {
  const unsigned size = block.flags & 0xFFu;
  if (size != 1 && size != 2 && size != 4) return;
  if (block.count == 0) return;
  if (block.data == nullptr) {
    PutString(NULL_TEXT);
    return;
  }
  // Only one compact run of values has a length that a width can fill.
  const uint16_t compact = MEMORY_NO_ADDRESS | MEMORY_NO_TEXT | MEMORY_NO_LINE_END;
  uint32_t length = 0;
  if ((block.flags & compact) == compact) {
    length = static_cast<uint32_t>(block.count) * (2 * size + 1) - 1;
  } else {
    width = 0;
  }
  WriteLeadingFill(*this, ' ', width, length, leftAlign);
  MemoryDump(*this, block).Run();
  WriteTrailingFill(*this, ' ', width, length, leftAlign);
}

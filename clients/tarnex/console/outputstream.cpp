// The character path shared by every stream: line ends become CR LF, line feeds are
// counted, and a full page waits for a key behind the prompt.
#include "console/outputstream.h"

ConsoleStream* Output = nullptr;

OutputStream::OutputStream(uint16_t pagingOn, const char* prompt, uint16_t rows)
    : pageLines(static_cast<uint16_t>(rows - 1)), pagingOn(pagingOn), prompt(prompt) {}

void OutputStream::PutWideString(const uint16_t* text) {
  if (text == nullptr) return;
  for (; *text != 0; ++text) PutWideChar(*text);
}

void OutputStream::PutString(const char* text) {
  if (text == nullptr) return;
  for (; *text != '\0'; ++text) PutChar(*text);
}

void OutputStream::PutWideChar(uint16_t ch) {
  if (ch == '\n') RawPutWideChar('\r');
  RawPutWideChar(ch);
  if (pagingOn != 0 && ch == '\n') CountLine();
}

void OutputStream::PutChar(char ch) {
  if (ch == '\n') RawPutChar('\r');
  RawPutChar(ch);
  if (pagingOn != 0 && ch == '\n') CountLine();
}

// The count is 16 bits and compared for equality, so page lines 0 pauses only when the
// count wraps around.
void OutputStream::CountLine() {
  ++lineCount;
  if (lineCount == pageLines) {
    lineCount = 0;
    PagePause();
  }
}

void OutputStream::PagePause() {
  if (prompt != nullptr) PutString(prompt);
  WaitKey();
  if (prompt != nullptr) {
    RawPutChar('\r');
    for (const char* p = prompt; *p != '\0'; ++p) RawPutChar(' ');
    RawPutChar('\r');
  }
}

void OutputStream::RawPutWideChar(uint16_t ch) {
  RawPutChar(static_cast<char>(ch));
}

void OutputStream::RawPutChar(char) {}

uint16_t OutputStream::ReadKey() {
  return 0;
}

bool OutputStream::FormatBegin() {
  return true;
}

void OutputStream::FormatLeave() {}

uint16_t OutputStream::WaitKey() {
  return ReadKey();
}

void OutputStream::FormatEnd() {}

void OutputStream::DirectiveDone() {}

void OutputStream::PutHexDigit(uint8_t digit) {
  digit &= 0x0F;
  PutChar(static_cast<char>(digit < 10 ? '0' + digit : 'A' + (digit - 10)));
}

void OutputStream::PutHexByte(uint8_t value) {
  PutHexDigit(static_cast<uint8_t>(value >> 4));
  PutHexDigit(value);
}

void OutputStream::PutHexWord(uint16_t value) {
  PutHexByte(static_cast<uint8_t>(value >> 8));
  PutHexByte(static_cast<uint8_t>(value));
}

void OutputStream::PutHexDword(uint32_t value) {
  PutHexWord(static_cast<uint16_t>(value >> 16));
  PutHexWord(static_cast<uint16_t>(value));
}

// Output streams: line ends, line counting and the page pause, key reading, and the
// formatted-print engine (printf.cpp).
#pragma once

#include <cstdint>
#include <utility>

#include "console/printarg.h"

// The named mutex held while formatted output reaches its device, shared with any other
// process that prints under that name.
constexpr char PRINT_MUTEX_NAME[] = "TSR_STrace_Sync";

class OutputStream {
 public:
  // page lines = rows - 1 in 16 bits, so 0 rows gives 0xFFFF.
  OutputStream(uint16_t pagingOn, const char* prompt, uint16_t rows);
  virtual ~OutputStream() = default;

  // The fourteen virtual operations, in slot order.
  virtual void PutWideString(const uint16_t* text);  // 0
  virtual void PutString(const char* text);          // 1
  virtual void PutWideChar(uint16_t ch);             // 2
  virtual void RawPutWideChar(uint16_t ch);          // 3
  virtual void RawPutChar(char ch);                  // 4
  virtual uint16_t ReadKey();                        // 5
  virtual bool FormatBegin();    // false: the print is dropped                // 6
  virtual void FormatLeave();    // 7
  virtual uint16_t WaitKey();    // 8
  virtual void FormatEnd();      // 9
  virtual void DirectiveDone();  // 10
  virtual void PrintField(const char* text, uint16_t width, uint16_t precision,
                          bool leftAlign);                                             // 11
  virtual void PrintMemory(const MemoryBlock& block, uint16_t width, bool leftAlign);  // 12
  virtual void Printf(const char* format, const PrintArgs& args);                      // 13

  // Convenience form: Output->Print("%d of %s\n", 3, "x").
  template <typename... Args>
  void Print(const char* format, Args&&... args) {
    const PrintArg list[] = {PrintArg(std::forward<Args>(args))..., PrintArg()};
    Printf(format, PrintArgs(list, sizeof...(Args)));
  }

  // Narrow twin of PutWideChar; every narrow character of the output passes here.
  void PutChar(char ch);
  // Shows the prompt, waits for any key and erases the prompt again.
  void PagePause();

  // Hexadecimal writers of the pointer directive.
  void PutHexDigit(uint8_t digit);
  void PutHexByte(uint8_t value);
  void PutHexWord(uint16_t value);
  void PutHexDword(uint32_t value);

  // Open to the commands: the transfer and copy commands switch paging off while they run.
  uint16_t pageLines;
  uint16_t lineCount = 0;
  uint16_t pagingOn;
  const char* prompt;
  // Set once by the front end when the run is silent: the reporting routines and the
  // interaction aids then show nothing but alerts.
  bool silent = false;
  // Whether each print holds the print mutex while it runs: output that reaches its device
  // as it is written does. The console's redirected output reaches it in whole buffers and
  // holds the mutex while each is written out instead.
  bool lockEachPrint = true;

 private:
  void CountLine();
};

// The console: writes to standard output and reads keys from the console input.
class ConsoleStream : public OutputStream {
 public:
  ConsoleStream(uint16_t pagingOn, const char* prompt);

  void RawPutWideChar(uint16_t ch) override;
  void RawPutChar(char ch) override;
  uint16_t ReadKey() override;

  // 1 when a keystroke is waiting in the console input, else 0; does not consume it.
  virtual uint16_t KeyWaiting();
  // 1 when there is a console to read keystrokes from at all, else 0.
  virtual uint16_t HasKeyInput();
};

// The one stream through which everything is printed; made by the driver at start-up.
extern ConsoleStream* Output;

// The formatted-print engine: %[flag][width][.precision][size]conversion, written one
// character at a time through PutChar, under the named mutex shared with every other
// process that prints under that name (see OutputStream::lockEachPrint).
#include <cstddef>
#include <cstdint>
#include <optional>

#include "console/fieldwriters.h"
#include "console/outputstream.h"
#include "host/namedmutex.h"

namespace {

// Expands a format text and its arguments into characters on an OutputStream. Printf brackets the
// work with the optional mutex and the stream's FormatBegin, FormatEnd and FormatLeave. Between
// them FormatEngine copies plain characters, has ReadDirective parse each directive, fetches the
// next argument and converts it. The cursor is shared by reference with the parsing helpers, and
// Run itself steps over the conversion character. The %s and %M fields go to virtual methods, so a
// derived stream can lay them out differently.
constexpr char FORMAT_ERROR_TEXT[] = "<<Format String Error>> ";

enum class ArgumentSize { Bits16, Bits32, Bits64 };

struct Directive {
  bool zeroFill = false;
  bool leftAlign = false;
  uint16_t width = 0;
  uint16_t precision = 0;  // 0: no precision
  ArgumentSize size = ArgumentSize::Bits32;
  char conversion = '\0';

  char Fill() const { return zeroFill ? '0' : ' '; }
};

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// 16-bit decimal, wrapping like the field it fills.
uint16_t ReadDecimal(const char*& cursor) {
  // Without a digit the value is 0, so a missing width and a width of 0 are the same. Overflow
  // keeps the low 16 bits: 65537 becomes 1.
  uint16_t value = 0;
  for (; IsDigit(*cursor); ++cursor) value = static_cast<uint16_t>(value * 10 + (*cursor - '0'));
  return value;
}

// Reads everything after '%' up to the conversion character, which it leaves in the
// directive; the cursor stops on it (on the terminating 0 when the text ends early).
Directive ReadDirective(const char*& cursor) {
  Directive d;
  // At most one flag is taken, so in "%-08d" the 0 belongs to the width, which is 8, and the fill
  // stays blank.
  if (*cursor == '0') {
    d.zeroFill = true;
    ++cursor;
  } else if (*cursor == '-') {
    d.leftAlign = true;
    ++cursor;
  }
  d.width = ReadDecimal(cursor);
  if (*cursor == '.') {
    ++cursor;
    d.precision = ReadDecimal(cursor);
  }
  switch (*cursor) {
    case 'h':
      d.size = ArgumentSize::Bits16;
      ++cursor;
      break;
    case 'l':
      ++cursor;
      // Only "l64" selects 64 bits; a plain l leaves the default of 32. The second character is
      // looked at only after a '6', so the test never reads past the terminating 0.
      if (cursor[0] == '6' && cursor[1] == '4') {
        d.size = ArgumentSize::Bits64;
        cursor += 2;
      }
      break;
    case 'L':
    case 'F':
    case 'N': ++cursor; break;
    default: break;
  }
  d.conversion = *cursor;
  return d;
}

// The cut drops the higher bits and extends the sign from the new top bit: with h, 70000 gives
// 4464 and 65535 gives -1.
int64_t SignedValue(const PrintArg& arg, ArgumentSize size) {
  const int64_t value = arg.Integer();
  switch (size) {
    case ArgumentSize::Bits16: return static_cast<int16_t>(value);
    case ArgumentSize::Bits32: return static_cast<int32_t>(value);
    case ArgumentSize::Bits64: break;
  }
  return value;
}

// A negative argument arrives sign-extended to 64 bits, so the size decides its digits: an int of
// -1 prints as FFFF with %hX and as FFFFFFFF with %X.
uint64_t UnsignedValue(const PrintArg& arg, ArgumentSize size) {
  const uint64_t value = static_cast<uint64_t>(arg.Integer());
  switch (size) {
    case ArgumentSize::Bits16: return static_cast<uint16_t>(value);
    case ArgumentSize::Bits32: return static_cast<uint32_t>(value);
    case ArgumentSize::Bits64: break;
  }
  return value;
}

class FormatEngine {
 public:
  FormatEngine(OutputStream& out, const PrintArgs& args) : out_(out), args_(args) {}

  void Run(const char* format) {
    const char* cursor = format;
    while (*cursor != '\0') {
      if (*cursor != '%') {
        out_.PutChar(*cursor++);
        continue;
      }
      ++cursor;
      if (*cursor == '%') {
        out_.PutChar('%');
        ++cursor;
        out_.DirectiveDone();
        continue;
      }
      const Directive d = ReadDirective(cursor);
      // Stepping over the terminating 0 would read beyond the text, so the print ends here without
      // taking an argument.
      if (d.conversion == '\0') {  // the text ends inside a directive
        out_.PutString(FORMAT_ERROR_TEXT);
        return;
      }
      ++cursor;
      Convert(d, NextArgument());
      out_.DirectiveDone();
    }
  }

 private:
  // Every directive takes one argument; missing ones read as 0 or null.
  const PrintArg& NextArgument() {
    static const PrintArg missing;
    return next_ < args_.count ? args_.items[next_++] : missing;
  }

  void Convert(const Directive& d, const PrintArg& arg) {
    switch (d.conversion) {
      case 'd':
      case 'i': {
        const int64_t value = SignedValue(arg, d.size);
        const bool negative = value < 0;
        // Negating as unsigned also works for the lowest 64-bit value, whose magnitude does not
        // fit in int64_t.
        const uint64_t magnitude =
            negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
        WriteNumber(out_, magnitude, negative, 10, d.width, d.leftAlign, d.Fill());
        break;
      }
      case 'u':
        WriteNumber(out_, UnsignedValue(arg, d.size), false, 10, d.width, d.leftAlign, d.Fill());
        break;
      case 'x':
      case 'X':
        WriteNumber(out_, UnsignedValue(arg, d.size), false, 16, d.width, d.leftAlign, d.Fill());
        break;
      case 'c':
        WriteLeadingFill(out_, d.Fill(), d.width, 1, d.leftAlign);
        out_.PutChar(static_cast<char>(arg.Integer() & 0xFF));
        WriteTrailingFill(out_, d.Fill(), d.width, 1, d.leftAlign);
        break;
      case 's':
        // The fill is not passed on, so a 0 flag has no effect on %s.
        out_.PrintField(arg.Text() != nullptr ? arg.Text() : NULL_TEXT, d.width, d.precision,
                        d.leftAlign);
        break;
      case 'p':
        WriteLeadingFill(out_, d.Fill(), d.width, 8, d.leftAlign);
        // Shows the low 32 bits of an integer argument; a text pointer passed directly reads as 0
        // and prints 00000000.
        out_.PutHexDword(static_cast<uint32_t>(arg.Integer()));
        WriteTrailingFill(out_, d.Fill(), d.width, 8, d.leftAlign);
        break;
      case 'a': LayOutText(d, arg.Text() != nullptr ? arg.Text() : NULL_TEXT); break;
      case 'w':
        if (arg.WideText() == nullptr) {
          LayOutText(d, NULL_TEXT);
        } else {
          const uint16_t* text = arg.WideText();
          LayOutWide(d, text, BoundedWideLength(text, d.precision), d.precision == 0);
        }
        break;
      case 'U': {
        const CountedText* record = arg.Counted();
        // The record counts bytes, so an odd length loses its last byte: 7 gives 3 characters.
        const size_t length = record != nullptr ? record->byteLength / 2u : 0;
        if (record == nullptr || (record->chars == nullptr && length != 0)) {
          LayOutText(d, NULL_TEXT);
        } else {
          // Precision can only shorten: of 5 characters, a precision of 3 shows 3 and one of 8
          // shows 5.
          const size_t shown = d.precision != 0 && d.precision < length ? d.precision : length;
          LayOutWide(d, record->chars, shown, false);
        }
        break;
      }
      case 'M': out_.PrintMemory(arg.Memory(), d.width, d.leftAlign); break;
      // The argument is already taken, so later directives still get their own.
      default: out_.PutString(FORMAT_ERROR_TEXT); break;
    }
  }

  // %a: a narrow text with the fill and alignment of numbers.
  void LayOutText(const Directive& d, const char* text) {
    const size_t length = BoundedLength(text, d.precision);
    WriteLeadingFill(out_, d.Fill(), d.width, static_cast<uint32_t>(length), d.leftAlign);
    if (d.precision == 0) {
      out_.PutString(text);
    } else {
      for (size_t i = 0; i < length; ++i) out_.PutChar(text[i]);
    }
    WriteTrailingFill(out_, d.Fill(), d.width, static_cast<uint32_t>(length), d.leftAlign);
  }

  // %w and %U: 16-bit characters; a whole terminated text goes out through PutWideString.
  void LayOutWide(const Directive& d, const uint16_t* text, size_t length, bool whole) {
    WriteLeadingFill(out_, d.Fill(), d.width, static_cast<uint32_t>(length), d.leftAlign);
    if (whole) {
      out_.PutWideString(text);
    } else {
      for (size_t i = 0; i < length; ++i) out_.PutWideChar(text[i]);
    }
    WriteTrailingFill(out_, d.Fill(), d.width, static_cast<uint32_t>(length), d.leftAlign);
  }

  OutputStream& out_;
  const PrintArgs& args_;
  size_t next_ = 0;
};

}  // namespace

void OutputStream::Printf(const char* format, const PrintArgs& args) {
  // Declared before the early return so that either way out releases the mutex, after the last
  // call on the stream.
  std::optional<host::NamedMutexLock> lock;
  if (lockEachPrint) lock.emplace(PRINT_MUTEX_NAME);  // not held when it cannot be made
  // A refused print skips FormatEnd and FormatLeave too, so an override that returns false must
  // leave nothing open.
  if (!FormatBegin()) return;
  if (format != nullptr) FormatEngine(*this, args).Run(format);
  FormatEnd();
  FormatLeave();
}

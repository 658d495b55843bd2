// The %s field: blanks only (the '0' flag does not apply), the precision cuts the text.
#include "console/fieldwriters.h"
#include "console/outputstream.h"

void OutputStream::PrintField(const char* text, uint16_t width, uint16_t precision,
                              bool leftAlign) {
  if (text == nullptr) text = NULL_TEXT;
  const size_t length = BoundedLength(text, precision);
  WriteLeadingFill(*this, ' ', width, static_cast<uint32_t>(length), leftAlign);
  if (precision == 0) {
    PutString(text);
  } else {
    for (size_t i = 0; i < length; ++i) PutChar(text[i]);
  }
  WriteTrailingFill(*this, ' ', width, static_cast<uint32_t>(length), leftAlign);
}

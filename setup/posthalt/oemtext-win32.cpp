#include "posthalt/oemtext-win32.h"

#include <windows.h>

#include <utility>

namespace posthalt {

bool AnsiToOem(const std::string& ansi, std::string& oem) {
  oem.clear();
  if (ansi.empty()) return true;
  const int ansiLength = static_cast<int>(ansi.size());
  const int wideLength =
      MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi.data(), ansiLength, nullptr, 0);
  if (wideLength <= 0) return false;
  std::wstring wide(static_cast<size_t>(wideLength), L'\0');
  if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi.data(), ansiLength, &wide[0],
                          wideLength) != wideLength) {
    return false;
  }

  // No best fit: it would turn a letter without an OEM form into a similar one. UTF-8 has a
  // form for every character and takes neither the flag nor the default-character report.
  const bool utf8 = GetOEMCP() == CP_UTF8;
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  BOOL* const usedDefaultReport = utf8 ? nullptr : &usedDefault;
  const int oemLength = WideCharToMultiByte(CP_OEMCP, flags, wide.data(), wideLength, nullptr, 0,
                                            nullptr, usedDefaultReport);
  if (oemLength <= 0 || usedDefault) return false;
  std::string converted(static_cast<size_t>(oemLength), '\0');
  if (WideCharToMultiByte(CP_OEMCP, flags, wide.data(), wideLength, &converted[0], oemLength,
                          nullptr, usedDefaultReport) != oemLength ||
      usedDefault) {
    return false;
  }
  oem = std::move(converted);
  return true;
}

}  // namespace posthalt

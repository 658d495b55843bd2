// The banner names the version and the release date fixed at build time.
#include "frontend/banner.h"

#include "console/outputstream.h"

#ifndef TARNEX_BUILD_DATE
#define TARNEX_BUILD_DATE "Sep 27 2007"
#endif

namespace {

// "Mmm dd yyyy": the release shows dd-Mmm-yyyy.
constexpr char BUILD_DATE[] = TARNEX_BUILD_DATE;
static_assert(sizeof(BUILD_DATE) >= sizeof("Mmm dd yyyy"),
              "TARNEX_BUILD_DATE must have the form 'Mmm dd yyyy'");

constexpr unsigned VERSION_MAJOR = 7;
constexpr unsigned VERSION_MINOR = 0;

}  // namespace

void PrintVersionLine() {
  Output->Print("TARNEX/Windows NT Version %X.%02X - Release %c%c-%c%c%c-%s\n", VERSION_MAJOR,
                VERSION_MINOR, BUILD_DATE[4], BUILD_DATE[5], BUILD_DATE[0], BUILD_DATE[1],
                BUILD_DATE[2], BUILD_DATE + 7);
}

void PrintBanner() {
  PrintVersionLine();
  Output->PutString("Utility for PC Card storage cards: ATA, SRAM and linear FLASH.\n");
  Output->PutString("\n");
}

// The first lines of a run that is not silent.
#pragma once

// The program, version and release line: the banner's first line, and what --version shows.
void PrintVersionLine();
// The version and release line, then the notice line and an empty line.
void PrintBanner();

# Cross build for 64-bit Windows with the mingw-w64 tool chain.
# The programs are linked statically so that they run on a machine (or a wine prefix)
# without the tool chain's run-time DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_prefix x86_64-w64-mingw32)

# The win32 thread model: the -posix variants link winpthreads into every program, and it
# imports functions that the Windows named in the programs' headers lacks (GetTickCount64).
# Nothing here uses std::thread or std::mutex. The unsuffixed names may point at either
# variant, so only the -win32 ones are taken.
find_program(CMAKE_C_COMPILER NAMES ${mingw_prefix}-gcc-win32 REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${mingw_prefix}-g++-win32 REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${mingw_prefix}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Hardening and reproducibility of the native programs, as Debian builds its packages:
# position-independent executables, stack protection, checked string and memory calls in
# optimised builds, a read-only relocation table bound at start-up, and no path of the
# checkout or the build directory in what is compiled (so two checkouts build alike).
if(WIN32 OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  return()
endif()

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)

add_compile_options(-fstack-protector-strong)
# Fortified calls need the optimiser; the debug and sanitizer builds go without.
add_compile_options($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>)
add_link_options(LINKER:-z,relro LINKER:-z,now)

# The build directory may lie inside the checkout: GCC tries the map given last first.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
                    -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)

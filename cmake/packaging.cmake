# Packages of what `cmake --install` puts in place: a .deb of the native build, a .zip of
# the Windows build. Made with `cpack --config <build>/CPackConfig.cmake`.
set(CPACK_PACKAGE_NAME tarnex)
# The version the banner names (clients/tarnex/frontend/banner.cpp).
set(CPACK_PACKAGE_VERSION 7.0)
set(CPACK_PACKAGE_VENDOR "The tarnex developers")
# No real address can be given here: the project's name stands for its maintainers.
set(CPACK_PACKAGE_CONTACT "The tarnex developers <tarnex@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Console utility for PC Card storage cards")
set(CPACK_PACKAGE_DESCRIPTION [[
tarnex identifies ATA, SRAM and linear FLASH cards, erases them, copies raw
bytes between card memory and files, builds FTL partitions, works with the FFS2
flash file system and controls the card drivers and sockets. This build runs
against the card bay, which simulates the Card Services libraries, the client
drivers and the cards. ffs2mount mounts an FFS2 card image as a file system
through FUSE, for reading and writing with any program.]])
# Installed programs lose their debug information in the package.
set(CPACK_STRIP_FILES ON)
# The packages land in the build directory, wherever cpack is started.
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
# Directories the install makes get the usual modes whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The run-time libraries tarnex links come from dpkg-shlibdeps where it is installed.
  find_program(TARNEX_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(TARNEX_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6")
  endif()
  # ffs2mount mounts through fusermount3, which only the fuse3 package brings.
  if(TARGET ffs2mount)
    if(CPACK_DEBIAN_PACKAGE_DEPENDS)
      string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", fuse3")
    else()
      set(CPACK_DEBIAN_PACKAGE_DEPENDS "fuse3")
    endif()
  endif()
  # The times in the package are SOURCE_DATE_EPOCH's (read by cpack); without it, the time
  # of the commit built, so that every build of one commit gives the same .deb.
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/cpackprojectconfig.cmake.in
                 ${CPACK_PROJECT_CONFIG_FILE} @ONLY)
endif()

include(CPack)

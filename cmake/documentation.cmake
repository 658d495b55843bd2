# What a user reads, installed beside the programs: the README files, the manual pages and
# the licence. Linux gets the page compressed as Debian wants it (gzip -n: no name or time
# in the file, so it is the same from every build); the Windows .zip gets it as plain text.
set(TARNEX_MANUAL ${PROJECT_SOURCE_DIR}/doc/tarnex.1)
set(FFS2MOUNT_MANUAL ${PROJECT_SOURCE_DIR}/doc/ffs2mount.1)  # with ffs2mount, Linux only
set(doc_out ${PROJECT_BINARY_DIR}/doc)

install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES platform/cardbay/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR}/cardbay)

if(WIN32)
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME LICENSE.txt)
  find_program(TARNEX_GROFF groff)
  if(TARNEX_GROFF)
    # Plain text without overstrikes or escape sequences.
    add_custom_command(OUTPUT ${doc_out}/tarnex.txt
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${doc_out}
                       COMMAND ${TARNEX_GROFF} -man -t -Tascii -P-cbou ${TARNEX_MANUAL}
                               > ${doc_out}/tarnex.txt
                       DEPENDS ${TARNEX_MANUAL} VERBATIM)
    add_custom_target(tarnex_manual_text ALL DEPENDS ${doc_out}/tarnex.txt)
    install(FILES ${doc_out}/tarnex.txt DESTINATION ${CMAKE_INSTALL_DOCDIR})
  else()
    message(STATUS "manual page as text: not made (groff missing)")
  endif()
  return()
endif()

# Debian's form: the licence as the machine-readable copyright file, the changes as
# changelog.gz (a native package), the page under man1.
find_program(TARNEX_GZIP gzip)
if(TARNEX_GZIP)
  set(compressed "")
  set(pairs "${TARNEX_MANUAL}|tarnex.1.gz"
            "${PROJECT_SOURCE_DIR}/packaging/debian/changelog|changelog.gz")
  if(TARGET ffs2mount)
    list(APPEND pairs "${FFS2MOUNT_MANUAL}|ffs2mount.1.gz")
  endif()
  foreach(pair ${pairs})
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 source)
    list(GET pair 1 target)
    add_custom_command(OUTPUT ${doc_out}/${target}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${doc_out}
                       COMMAND ${TARNEX_GZIP} -9 -n -c ${source} > ${doc_out}/${target}
                       DEPENDS ${source} VERBATIM)
    list(APPEND compressed ${doc_out}/${target})
  endforeach()
  add_custom_target(tarnex_compressed_docs ALL DEPENDS ${compressed})
  install(FILES ${doc_out}/tarnex.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  if(TARGET ffs2mount)
    install(FILES ${doc_out}/ffs2mount.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
  install(FILES ${doc_out}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  install(FILES ${TARNEX_MANUAL} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  if(TARGET ffs2mount)
    install(FILES ${FFS2MOUNT_MANUAL} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
  install(FILES packaging/debian/changelog DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
install(FILES packaging/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

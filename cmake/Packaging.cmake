# Installation and the Debian package of the native program: the program, its manual page, its
# bash completion and the copyright and changelog that a Debian package carries. Installs under
# any prefix (`cmake --install build/native --prefix DIR`); `cpack -G DEB` turns the same files
# into a package.
include(GNUInstallDirs)

set(TALLYROOT_PACKAGE_DIR "${CMAKE_CURRENT_BINARY_DIR}/package-files")
configure_file(resources/tallyroot.1 "${TALLYROOT_PACKAGE_DIR}/tallyroot.1" @ONLY)
configure_file(resources/debian/changelog "${TALLYROOT_PACKAGE_DIR}/changelog" @ONLY)

# Debian wants the manual page and the changelog compressed, reproducibly (no name, no time).
find_program(TALLYROOT_GZIP gzip REQUIRED)
foreach(name tallyroot.1 changelog)
  add_custom_command(
    OUTPUT "${TALLYROOT_PACKAGE_DIR}/${name}.gz"
    COMMAND "${TALLYROOT_GZIP}" -9 -n -c "${TALLYROOT_PACKAGE_DIR}/${name}"
      > "${TALLYROOT_PACKAGE_DIR}/${name}.gz"
    DEPENDS "${TALLYROOT_PACKAGE_DIR}/${name}"
    VERBATIM)
endforeach()
add_custom_target(tallyroot_package_files ALL DEPENDS
  "${TALLYROOT_PACKAGE_DIR}/tallyroot.1.gz" "${TALLYROOT_PACKAGE_DIR}/changelog.gz")

install(TARGETS tallyroot RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES "${TALLYROOT_PACKAGE_DIR}/tallyroot.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES resources/completion/tallyroot.bash
  DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions" RENAME tallyroot)
# The package's own name, not the project's (GNUInstallDirs would say share/doc/Tallyroot).
install(FILES resources/debian/copyright "${TALLYROOT_PACKAGE_DIR}/changelog.gz"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/tallyroot")

set(CPACK_PACKAGE_NAME tallyroot)
set(CPACK_PACKAGE_VENDOR "The Tallyroot developers")
set(CPACK_PACKAGE_CONTACT "The Tallyroot developers <packaging@tallyroot.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "list, store and compare the checksums of a tree of files")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Tallyroot walks files and folders in a fixed sorted order and takes the
length and a checksum of every file. It prints them, stores them in a
checksum list, or compares a tree with a stored list in one streaming pass
and reports every element that is new, missing, modified or unreadable.
Use it to prove that a backup, a copy or an archive is intact.")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/package")
include(CPack)

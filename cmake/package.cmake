# The Debian package: `cpack -G DEB` in the build folder (after a build of
# morvad) gives morvad_<version>_<arch>.deb from the install rules, with the
# prefix /usr: the program in /usr/bin, beside it the batch script
# scripts/convert-many.sh as morvad-many, the man page in section 1, the user
# definition files for -T in /usr/share/morvad and the copyright file in
# /usr/share/doc/morvad.
#
# Dependencies are stated here, not found by dpkg-shlibdeps (dpkg-dev), so
# that packaging needs nothing beyond cmake and dpkg. The floors are those a
# g++ 12 build on Debian 12 asks for (what dpkg-shlibdeps gives there); set
# MORVAD_DEB_DEPENDS when building elsewhere.

install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The script converts a folder with one run per file; a bash script, so not on
# Windows.
if(NOT WIN32)
  install(PROGRAMS scripts/convert-many.sh DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME morvad-many)
endif()

set(MORVAD_DEB_DEPENDS "libc6 (>= 2.34), libgcc-s1 (>= 3.4), libstdc++6 (>= 12)"
    CACHE STRING "Depends field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME morvad)
set(CPACK_PACKAGE_VENDOR "the morvad developers")
set(CPACK_PACKAGE_CONTACT "the morvad developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert UN/EDIFACT interchanges between level A, level B and fixed width")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "\
morvad is a command-line filter for UN/EDIFACT interchanges. It converts\n\
compressed EDIFACT at syntax level A or B into a fixed-width uncompressed\n\
form, one line per segment with every field padded to its maximum length,\n\
and back, and transliterates level A to level B and back. Field widths\n\
come from built-in segment directories of the releases 91.1 to D.99A\n\
and of the later releases D.99B to D.24A under -X;\n\
morvad -layout prints them as CSV. morvad-many converts every file of\n\
a folder, many at once, and counts the clean ones.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${MORVAD_DEB_DEPENDS}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

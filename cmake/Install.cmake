# Installing like any program: the binary in bin/, the examples and the
# guide under share/, the manual page gridhost(1), and what gridhost --pack
# copies for every game (share/gridhost/web and share/gridhost/windows);
# and a Debian package of the same (cpack -G DEB, see
# scripts/package-debian.sh).

include(GNUInstallDirs)
include("${CMAKE_CURRENT_LIST_DIR}/Notices.cmake")

set(GRIDHOST_EXAMPLES_DIR "${CMAKE_INSTALL_DATADIR}/gridhost/examples")

install(TARGETS gridhost RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
# The examples keep their layout: each game loads ../common from its folder.
install(DIRECTORY "${CMAKE_SOURCE_DIR}/examples/" DESTINATION "${GRIDHOST_EXAMPLES_DIR}")
install(FILES "${CMAKE_SOURCE_DIR}/docs/script-guide.md" "${CMAKE_SOURCE_DIR}/README.md"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}")

if(WIN32 OR EMSCRIPTEN)
    return()
endif()

# The manual page names the installed folders, as the prefix puts them.
set(GRIDHOST_DOC_DIR "${CMAKE_INSTALL_FULL_DOCDIR}")
set(GRIDHOST_EXAMPLES_DIR "${CMAKE_INSTALL_FULL_DATADIR}/gridhost/examples")
set(GRIDHOST_DATA_DIR "${CMAKE_INSTALL_FULL_DATADIR}/gridhost")
set(GRIDHOST_MANUAL "${CMAKE_BINARY_DIR}/docs/gridhost.1")
configure_file("${CMAKE_SOURCE_DIR}/docs/gridhost.1.in" "${GRIDHOST_MANUAL}" @ONLY)

# What --pack copies: the web program with the page, and gridhost.exe, as
# their own trees gather them (cmake/Templates.cmake), installed when they
# have been built; the Debian package requires them
# (scripts/package-debian.sh).
set(GRIDHOST_WEB_TEMPLATE "${CMAKE_SOURCE_DIR}/build-web/template" CACHE PATH
    "The web program and its page, for gridhost --pack web")
set(GRIDHOST_WINDOWS_TEMPLATE "${CMAKE_SOURCE_DIR}/build-windows/template" CACHE PATH
    "gridhost.exe, for gridhost --pack windows")
install(DIRECTORY "${GRIDHOST_WEB_TEMPLATE}/" DESTINATION "${CMAKE_INSTALL_DATADIR}/gridhost/web" OPTIONAL)
install(DIRECTORY "${GRIDHOST_WINDOWS_TEMPLATE}/" DESTINATION "${CMAKE_INSTALL_DATADIR}/gridhost/windows" OPTIONAL)

# Debian wants manual pages and changelogs compressed, reproducibly (-n).
find_program(GZIP_PROGRAM gzip REQUIRED)
set(GRIDHOST_CHANGELOG "${CMAKE_SOURCE_DIR}/docs/debian-changelog")
add_custom_command(
    OUTPUT "${GRIDHOST_MANUAL}.gz" "${CMAKE_BINARY_DIR}/docs/changelog.gz"
    COMMAND "${GZIP_PROGRAM}" -9n -c "${GRIDHOST_MANUAL}" > "${GRIDHOST_MANUAL}.gz"
    COMMAND "${GZIP_PROGRAM}" -9n -c "${GRIDHOST_CHANGELOG}" > "${CMAKE_BINARY_DIR}/docs/changelog.gz"
    DEPENDS "${GRIDHOST_MANUAL}" "${GRIDHOST_CHANGELOG}"
    VERBATIM)
add_custom_target(gridhost_compressed_docs ALL
    DEPENDS "${GRIDHOST_MANUAL}.gz" "${CMAKE_BINARY_DIR}/docs/changelog.gz")
# Whatever builds only the program (the demo's preset) builds what
# installing it installs.
add_dependencies(gridhost gridhost_compressed_docs)
install(FILES "${GRIDHOST_MANUAL}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${CMAKE_BINARY_DIR}/docs/changelog.gz" DESTINATION "${CMAKE_INSTALL_DOCDIR}")

# Our licence and Lua's notice (cmake/Notices.cmake).
install(FILES "${CMAKE_BINARY_DIR}/docs/copyright" DESTINATION "${CMAKE_INSTALL_DOCDIR}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gridhost)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "gridhost maintainers <maintainers@users.noreply.c-seed-b59ae143.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "play grid games written in Lua on an 80 x 25 character screen")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "gridhost runs small games and simulations written as Lua 5.1 scripts in a\n\
text terminal, on a fixed screen of 80 x 25 character cells in 16 colours.\n\
Scripts paint cells and read the mouse and the Enter and Escape keys; the\n\
host does the timing, draws the picture and reports errors.\n\
.\n\
The package holds the program, three example games (Life, Minesweeper and\n\
an input monitor), the script author's guide, and the web program and the\n\
Windows program with which gridhost --pack shares a game as a web site or a\n\
Windows zip.")
set(CPACK_DEBIAN_PACKAGE_SECTION interpreters)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_OUTPUT_FILE_PREFIX "${CMAKE_BINARY_DIR}/packages")
include(CPack)

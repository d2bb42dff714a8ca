# Where `cmake --install` puts Larkspur (GNUInstallDirs), and the Debian package `cpack -G DEB`
# makes of the same tree. The program reaches its plug-in and the host library from its own
# folder, so the installed tree can move and needs nothing of the build tree.
#
#   bin/larkspur, bin/larkspur-test-site     (the loopback site the examples run against)
#   lib/larkspur/Larkspur.fmx, lib/larkspur/libfmwrapper.so     (private, found through $ORIGIN)
#   share/doc/larkspur/                 README, guides, examples, copyright, changelog
#   share/man/man1/larkspur.1.gz
#   share/bash-completion/completions/larkspur

set(_libraries_mode OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

install(TARGETS larkspur RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The examples' README starts it: the scripts need its /login, /order and /echo, so a folder of
# files alone does not run them.
if(TARGET larkspur-test-site)
  install(TARGETS larkspur-test-site RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(TARGETS Larkspur fmwrapper
        LIBRARY DESTINATION ${LARKSPUR_INSTALL_PLUGINDIR} PERMISSIONS ${_libraries_mode})
set_target_properties(larkspur PROPERTIES INSTALL_RPATH "$ORIGIN/${LARKSPUR_PLUGIN_DIR_FROM_BIN}")
set_target_properties(Larkspur fmwrapper PROPERTIES INSTALL_RPATH "$ORIGIN")

# The manual page and the changelog, compressed as Debian keeps them (no name or time stamp in
# the gzip header, so that two builds give the same bytes).
set(_packaging ${CMAKE_SOURCE_DIR}/packaging)
set(_compressed ${CMAKE_BINARY_DIR}/packaging)
foreach(_pair "larkspur.1;larkspur.1.gz" "changelog;changelog.gz")
  list(GET _pair 0 _source)
  list(GET _pair 1 _target)
  add_custom_command(OUTPUT ${_compressed}/${_target}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${_compressed}
                     COMMAND gzip -9nc ${_packaging}/${_source} > ${_compressed}/${_target}
                     DEPENDS ${_packaging}/${_source} VERBATIM)
  list(APPEND _compressed_files ${_compressed}/${_target})
endforeach()
add_custom_target(larkspur_packaging_files ALL DEPENDS ${_compressed_files})

install(FILES ${_compressed}/larkspur.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${_packaging}/larkspur.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions RENAME larkspur)
install(FILES README.md ${_packaging}/copyright ${_compressed}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# The Debian package: larkspur_VERSION_ARCH.deb, its dependencies from the binaries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME larkspur)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Larkspur developers <larkspur@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${LARKSPUR_INSTALL_PLUGINDIR})
# libcurl is loaded when the first network address is fetched, readline when the REPL reads
# from a terminal, ICU when a host name is not ASCII and uchardet when a page's encoding must be
# guessed, not linked, so the binaries do not name them. ICU's library name carries the major
# version of the headers built against.
file(STRINGS /usr/include/unicode/uvernum.h icu_major_line
     REGEX "^#define U_ICU_VERSION_MAJOR_NUM [0-9]+")
string(REGEX MATCH "[0-9]+$" icu_major "${icu_major_line}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4, libreadline8, libicu${icu_major}, libuchardet0")
# Chromium for pages that need script; bash-completion, which loads the completion file, so that
# Tab completes as the manual says.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "chromium, bash-completion")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "browser automation functions for a database host's calculations")
# The extended description under the summary: CPack indents each line, and writes an empty one
# as the " ." that separates paragraphs.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Larkspur is a plug-in for the calculation language of a desktop database
host. Its functions drive a web browser from calculations and scripts: open
pages, fill in and submit forms, click elements, read their HTML and text,
work inside frames and download files. It also formats numbers by a picture
pattern and writes amounts out in words.

This package holds the plug-in, the host library it links against and the
larkspur program, which loads the plug-in and evaluates calculations, runs
script files, calls single functions and offers an interactive prompt. Pages
open in an embedded browser engine (HTML5 parsing, no script) by default, or
in Chromium when it is installed and chosen.")
include(CPack)

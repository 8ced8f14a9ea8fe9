# Delivery: installation with the manual page, the Debian package, and the
# pictures of the program for the documentation.
#
#   cmake --install <build>                       bin/apply, share/man/man1/apply.1.gz,
#                                                 share/doc/apply/{copyright,changelog.gz,README.md},
#                                                 share/doc/apply/{doors.md,examples/apply-door},
#                                                 share/doc/apply/{design,reliability,performance,terminals}.md,
#                                                 share/doc/apply/{form,title-screen}.svg,
#                                                 share/doc/apply/examples/systemd/apply-form{.socket,@.service}
#   cmake --build <build> --target package        apply_<version>_<arch>.deb
#   cmake --build <build> --target doc_pictures   doc/title-screen.svg, doc/form.svg

include(GNUInstallDirs)

# A file compressed as Debian installs manual pages and changelogs (at once,
# without name or time), or the file itself where there is no gzip.
find_program(APPLY_GZIP gzip)
function(apply_compressed source destination result)
  if(NOT APPLY_GZIP)
    set(${result} ${source} PARENT_SCOPE)
    return()
  endif()
  get_filename_component(folder ${destination} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  execute_process(COMMAND ${APPLY_GZIP} -9 -n -c ${source}
                  OUTPUT_FILE ${destination}
                  RESULT_VARIABLE gzip_result)
  if(NOT gzip_result EQUAL 0)
    message(FATAL_ERROR "gzip of ${source} failed: ${gzip_result}")
  endif()
  set(${result} ${destination} PARENT_SCOPE)
endfunction()

# The manual page and the changelog are compressed at configure time, and
# editing either re-runs the configure step on the next build, so that
# `cmake --install` works right after building only `apply`.
set(apply_manpage ${PROJECT_SOURCE_DIR}/doc/apply.1)
set(apply_changelog ${PROJECT_SOURCE_DIR}/cmake/debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${apply_manpage} ${apply_changelog})
apply_compressed(${apply_manpage} ${PROJECT_BINARY_DIR}/doc/apply.1.gz apply_manpage_installed)
install(FILES ${apply_manpage_installed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

file(STRINGS ${apply_changelog} apply_changelog_top LIMIT_COUNT 1)
if(NOT apply_changelog_top MATCHES "^apply \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "cmake/debian/changelog has no entry for version ${PROJECT_VERSION} at the top")
endif()
apply_compressed(${apply_changelog} ${PROJECT_BINARY_DIR}/debian/changelog.gz apply_changelog_installed)
install(FILES ${apply_changelog_installed} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The user's README, with the documents and pictures it links to beside it
# (its links to doc/ made plain names, LICENSE's the copyright file's), and
# the door script that the manual and the README show.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/README.md)
file(READ ${PROJECT_SOURCE_DIR}/README.md apply_readme)
string(REPLACE "](doc/" "](" apply_readme "${apply_readme}")
string(REPLACE "](LICENSE)" "](copyright)" apply_readme "${apply_readme}")
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/doc/README.md CONTENT "${apply_readme}" @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/doc/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/doc/design.md ${PROJECT_SOURCE_DIR}/doc/reliability.md
              ${PROJECT_SOURCE_DIR}/doc/performance.md ${PROJECT_SOURCE_DIR}/doc/terminals.md
              ${PROJECT_SOURCE_DIR}/doc/form.svg ${PROJECT_SOURCE_DIR}/doc/title-screen.svg
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(PROGRAMS ${PROJECT_SOURCE_DIR}/doc/apply-door DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# The door under each board, and the systemd units that offer the form on a
# telnet port: examples, not enabled.
install(FILES ${PROJECT_SOURCE_DIR}/doc/doors.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/doc/systemd/apply-form.socket ${PROJECT_SOURCE_DIR}/doc/systemd/apply-form@.service
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/systemd)

# The copyright file in Debian's machine-readable form, made from LICENSE: its
# copyright line and, indented, the permission text below it.
string(REGEX REPLACE "^.*Copyright \\(c\\) [^\n]*\n\n" "" apply_licence "${apply_licence}")
string(STRIP "${apply_licence}" apply_licence)
string(REPLACE "\n\n" "\n.\n" apply_licence "${apply_licence}")
string(REPLACE "\n" "\n " apply_licence " ${apply_licence}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/copyright.in ${PROJECT_BINARY_DIR}/debian/copyright @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME apply)

# Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME apply)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "A full-screen form in which the operator of a bulletin board system
applies to join the Quorvane network of boards. It presents an 80x25 PC
colour text screen on the terminal, reads sixteen answers with a PC-style
line editor and writes them as a 20-line letter to the network's
coordinator into a file, ready to send in.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(APPLY_PACKAGE_MAINTAINER "apply maintainers <apply@example.org>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${APPLY_PACKAGE_MAINTAINER}")

# Run-time dependencies: computed from the binary by dpkg-shlibdeps where it is
# installed (dpkg-dev), otherwise the two libraries the binary links.
find_program(APPLY_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(APPLY_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libtinfo6")
endif()

# The package's file times are those of the last commit (or SOURCE_DATE_EPOCH
# when given), taken at configure time, so that two builds of one commit give
# the same bytes.
set(apply_source_date "$ENV{SOURCE_DATE_EPOCH}")
if(NOT apply_source_date)
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE apply_source_date
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
endif()
if(apply_source_date)
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/debian/source_date.cmake)
  file(CONFIGURE OUTPUT ${CPACK_PROJECT_CONFIG_FILE}
       CONTENT "set(ENV{SOURCE_DATE_EPOCH} ${apply_source_date})\n")
endif()

include(CPack)

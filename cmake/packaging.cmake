# Delivery: installation with the manual page, the Debian package, and the
# pictures of the program for the documentation.
#
#   cmake --install <build>                       bin/apply, share/man/man1/apply.1.gz
#   cmake --build <build> --target package        apply_<version>_<arch>.deb
#   cmake --build <build> --target doc_pictures   doc/title-screen.svg, doc/form.svg

include(GNUInstallDirs)

# The manual page, compressed as Debian installs manual pages. It is compressed
# at configure time, and editing it re-runs the configure step on the next
# build, so that `cmake --install` works right after building only `apply`.
set(apply_manpage ${CMAKE_CURRENT_SOURCE_DIR}/doc/apply.1)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${apply_manpage})
find_program(APPLY_GZIP gzip)
if(APPLY_GZIP)
  set(apply_manpage_installed ${CMAKE_CURRENT_BINARY_DIR}/doc/apply.1.gz)
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/doc)
  execute_process(COMMAND ${APPLY_GZIP} -9 -n -c ${apply_manpage}
                  OUTPUT_FILE ${apply_manpage_installed}
                  RESULT_VARIABLE gzip_result)
  if(NOT gzip_result EQUAL 0)
    message(FATAL_ERROR "gzip of ${apply_manpage} failed: ${gzip_result}")
  endif()
else()
  set(apply_manpage_installed ${apply_manpage})
endif()
install(FILES ${apply_manpage_installed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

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
set(APPLY_PACKAGE_MAINTAINER "apply maintainers <maintainers@users.noreply.c-seed-af741a42.example>"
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

include(CPack)

# The Debian package, made by CPack from the install rules (cmake/Install.cmake):
#   cpack --config build/CPackConfig.cmake -B build   (scripts/package does this)
# gives build/pellar-udp_<version>-<revision>_amd64.deb, installing under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pellar-udp)
set(CPACK_PACKAGE_VENDOR kelvra)
set(CPACK_PACKAGE_CONTACT "kelvra <support@kelvra.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find network units on the LAN and change their network settings")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${PELLAR_DIST_DIR}/debian/description)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# One package from both install components, Debian's own files included.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL ${CMAKE_INSTALL_DEFAULT_COMPONENT_NAME} ${PELLAR_DEBIAN_COMPONENT})

# The newest entry of the Debian changelog gives the package revision; its
# upstream version must be the project's.
file(STRINGS ${PELLAR_DIST_DIR}/debian/changelog newest_entry LIMIT_COUNT 1)
if(NOT newest_entry MATCHES "^pellar-udp \\(([^-]+)-([0-9]+)\\)")
    message(FATAL_ERROR "dist/debian/changelog: cannot read the version of \"${newest_entry}\"")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "dist/debian/changelog: newest entry is for ${CMAKE_MATCH_1}, the project is ${PROJECT_VERSION}")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CMAKE_MATCH_2})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The dissector it installs (cmake/Install.cmake) is read by either.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "wireshark | tshark")

include(CPack)

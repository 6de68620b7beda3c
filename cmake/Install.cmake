# What `cmake --install` puts under the prefix: the program, its command
# line pellar-ctl with its bash completion, the unit simulator, their manual
# pages, and the desktop entry, icon and AppStream metadata under the names
# the freedesktop.org standards look for. The
# Debian package (cmake/Package.cmake) is made from the same rules.
include(GNUInstallDirs)

# Packing never builds: scripts/package builds first, and the package test
# runs beside the other tests, so it must not start a build in their tree.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
# Debian's own files go into the package only (cmake/Package.cmake), not into
# a plain `cmake --install`.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME program)
set(PELLAR_DEBIAN_COMPONENT debian)

set(PELLAR_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/pellar-udp)
set(PELLAR_UNIT_SIM_NAME pellar-unit-sim)
set(PELLAR_COMPRESSED_DIR ${CMAKE_BINARY_DIR}/dist)
# Made folders are 0755 whatever the umask of the one who installs or packages.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Debian installs manual pages and changelogs compressed, with no name or time
# stamp in the gzip header, so that the package is the same on every build.
# The copy is made with configure_file (its options follow the output), so
# that an edit of the source makes CMake run again.
function(pellar_gzip source output)
    get_filename_component(name ${output} NAME_WLE)
    configure_file(${source} ${PELLAR_COMPRESSED_DIR}/${name} ${ARGN})
    execute_process(COMMAND gzip -9 --no-name --stdout ${PELLAR_COMPRESSED_DIR}/${name}
                    OUTPUT_FILE ${output} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

install(TARGETS pellar-udp pellar-ctl RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Where bash-completion loads a command's completion when it is first typed.
# The build writes it from pellar-ctl's command table (tools/ctl-completion).
install(FILES ${PELLAR_CTL_COMPLETION} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# Installed, the simulator says whose it is; the build keeps the short name
# that the scripts and tests use. install(TARGETS) cannot rename, so the strip
# that it would do is done here.
install(PROGRAMS $<TARGET_FILE:unit-sim> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME ${PELLAR_UNIT_SIM_NAME})
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\"
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${PELLAR_UNIT_SIM_NAME}\"
            COMMAND_ERROR_IS_FATAL ANY)
    endif()")

install(FILES ${PELLAR_DIST_DIR}/${PELLAR_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PELLAR_DIST_DIR}/${PELLAR_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PELLAR_DIST_DIR}/icons/${PELLAR_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(render ${PELLAR_ICON_RENDERS})
    get_filename_component(size_dir ${render} DIRECTORY)
    get_filename_component(size ${size_dir} NAME)
    install(FILES ${render} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps)
endforeach()

# The pages carry the project version (@PROJECT_VERSION@).
foreach(page pellar-udp.1 pellar-ctl.1 ${PELLAR_UNIT_SIM_NAME}.1)
    pellar_gzip(${PELLAR_DIST_DIR}/man/${page} ${PELLAR_COMPRESSED_DIR}/${page}.gz @ONLY)
    install(FILES ${PELLAR_COMPRESSED_DIR}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

install(FILES ${PELLAR_DIST_DIR}/debian/copyright DESTINATION ${PELLAR_DOC_DIR})
pellar_gzip(${PELLAR_DIST_DIR}/debian/changelog ${PELLAR_COMPRESSED_DIR}/changelog.Debian.gz COPYONLY)
install(FILES ${PELLAR_COMPRESSED_DIR}/changelog.Debian.gz DESTINATION ${PELLAR_DOC_DIR}
        COMPONENT ${PELLAR_DEBIAN_COMPONENT} EXCLUDE_FROM_ALL)
install(FILES ${PELLAR_DIST_DIR}/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME pellar-udp COMPONENT ${PELLAR_DEBIAN_COMPONENT} EXCLUDE_FROM_ALL)

# The Wireshark dissector of the unit messages. A plain install puts it in
# lib/wireshark/plugins, which under the prefix ~/.local is Wireshark's
# personal Lua plugin folder; the package puts it in Debian's global one
# instead (Wireshark looks there, under the multiarch folder, and not in
# /usr/lib/wireshark), so the two rules are components of their own.
set(PELLAR_DISSECTOR ${PELLAR_DIST_DIR}/wireshark/pellar-units.lua)
set(PELLAR_WIRESHARK_COMPONENT wireshark)
install(FILES ${PELLAR_DISSECTOR} DESTINATION lib/wireshark/plugins COMPONENT ${PELLAR_WIRESHARK_COMPONENT})
set(PELLAR_DEBIAN_LIBDIR lib)
if(CMAKE_LIBRARY_ARCHITECTURE)
    set(PELLAR_DEBIAN_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE})
endif()
install(FILES ${PELLAR_DISSECTOR} DESTINATION ${PELLAR_DEBIAN_LIBDIR}/wireshark/plugins
        COMPONENT ${PELLAR_DEBIAN_COMPONENT} EXCLUDE_FROM_ALL)

# `make install-wireshark-plugin`: the dissector alone, into the personal
# plugin folder of whoever runs it (found from HOME when it runs, not when
# the build was configured).
add_custom_target(install-wireshark-plugin
    COMMAND ${CMAKE_COMMAND} -DDISSECTOR=${PELLAR_DISSECTOR} -P ${PROJECT_SOURCE_DIR}/cmake/InstallWiresharkPlugin.cmake
    VERBATIM)

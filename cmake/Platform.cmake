# Platform code comes in pairs beside a shared header: NamePosix.cpp and
# NameWindows.cpp. A list of sources names both; the build takes the one for
# its system.
#
# pellar_platform_sources(RESULT SOURCES...): SOURCES without the other
# system's half of each pair. A Windows half includes <windows.h>, whose
# macros (DELETE, interface) would reach every other file of its unity batch,
# so it is compiled on its own.
function(pellar_platform_sources result)
    set(kept "")
    foreach(source ${ARGN})
        if((WIN32 AND source MATCHES "Posix\\.cpp$") OR (NOT WIN32 AND source MATCHES "Windows\\.cpp$"))
            continue()
        endif()
        if(WIN32 AND source MATCHES "Windows\\.cpp$")
            set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
        list(APPEND kept ${source})
    endforeach()
    set(${result} ${kept} PARENT_SCOPE)
endfunction()

# <windows.h> with the lean set of headers and without its min and max
# macros, which std::min and std::max would meet, and with the interfaces of
# Windows 10, the oldest that Qt 6 runs on (MinGW's headers would offer those
# of Windows Server 2003 alone). For every file, not only the Windows halves:
# the precompiled headers are made once for a library and used only where
# the definitions are the same.
if(WIN32)
    add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00 WINVER=0x0A00)
endif()

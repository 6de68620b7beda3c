# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 compiler, posix
# thread model (g++-mingw-w64-x86-64-posix): std::thread and std::mutex need it,
# the win32 model has neither in GCC 12. The Windows Qt is the one that
# scripts/windows-qt builds; Qt's tools (moc, rcc, uic) are the host's, from /usr.
#
#   cmake -S . -B build-win --toolchain cmake/windows-mingw64.cmake \
#         -DPELLAR_WINDOWS_QT="$(scripts/windows-qt --prefix)"
#
# scripts/windows-qt builds Qt itself with this file and no PELLAR_WINDOWS_QT.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PELLAR_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PELLAR_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PELLAR_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${PELLAR_MINGW_TRIPLET}-windres)

# try_compile() projects read this file again without the cache: hand the Qt
# prefix on to them.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PELLAR_WINDOWS_QT)
if(NOT PELLAR_WINDOWS_QT AND DEFINED ENV{PELLAR_WINDOWS_QT})
    set(PELLAR_WINDOWS_QT "$ENV{PELLAR_WINDOWS_QT}")
endif()

# Libraries, headers and CMake packages come from the MinGW sysroot and the
# Windows Qt alone, never from the host's /usr; programs run on the host.
set(CMAKE_FIND_ROOT_PATH /usr/${PELLAR_MINGW_TRIPLET})
if(PELLAR_WINDOWS_QT)
    if(NOT EXISTS "${PELLAR_WINDOWS_QT}/lib/cmake/Qt6/Qt6Config.cmake")
        message(FATAL_ERROR "PELLAR_WINDOWS_QT=${PELLAR_WINDOWS_QT} holds no Windows Qt: run scripts/windows-qt")
    endif()
    list(APPEND CMAKE_FIND_ROOT_PATH "${PELLAR_WINDOWS_QT}")
    list(APPEND CMAKE_PREFIX_PATH "${PELLAR_WINDOWS_QT}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Qt's host tools are Debian's; its CMake packages are not where Qt looks by
# default (QT_HOST_PATH/lib/cmake), but in the multiarch folder.
set(QT_HOST_PATH /usr CACHE PATH "Where the host's Qt tools are")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "The host Qt's CMake packages")

# Instrumented builds, for what a normal build cannot show:
#   -DPELLAR_SANITIZE=address,undefined  memory errors and undefined behaviour
#   -DPELLAR_SANITIZE=thread             data races between the listener and
#                                        the UI thread
#   -DPELLAR_FUZZ=ON                     coverage for libFuzzer (clang only);
#                                        adds the targets in fuzz/
# Everything is built with the same flags, so that the libraries the tests and
# the fuzz target link are instrumented too. Only the system libraries (Qt,
# fontconfig) are not; cmake/sanitizers/ holds the suppressions for them, and
# scripts/test-sanitized points the runtimes at those files.

set(PELLAR_SANITIZE "" CACHE STRING "Sanitizers to build everything with: address,undefined or thread")
option(PELLAR_FUZZ "Instrument for libFuzzer and build the fuzz targets (clang only)" OFF)

set(PELLAR_SANITIZER_SUPPRESSIONS ${CMAKE_CURRENT_LIST_DIR}/sanitizers)

if(PELLAR_SANITIZE)
    if(PELLAR_SANITIZE MATCHES "thread" AND PELLAR_SANITIZE MATCHES "address")
        message(FATAL_ERROR "PELLAR_SANITIZE: thread cannot be combined with address; use two build folders")
    endif()
    add_compile_options(-fsanitize=${PELLAR_SANITIZE} -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${PELLAR_SANITIZE})
    if(PELLAR_SANITIZE MATCHES "undefined")
        # A finding ends the process, so that the test that hit it fails.
        add_compile_options(-fno-sanitize-recover=undefined)
    endif()
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # The instrumentation hides from GCC's flow analysis what initialises a
        # std::variant's string, and warnings are errors; the normal build keeps
        # the warning, and the sanitizers check the real thing.
        add_compile_options(-Wno-maybe-uninitialized)
    endif()
endif()

if(PELLAR_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "PELLAR_FUZZ needs clang: -DCMAKE_CXX_COMPILER=clang++")
    endif()
    # Coverage feedback from every library; the fuzz targets alone link the
    # fuzzer's main with -fsanitize=fuzzer.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# GoogleTest for the test programs: the system's, or, when there is none for the target (an arm64
# build on an x86-64 machine), built with the target's compiler from Debian's googletest sources.
set(VELTO_GTEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH "GoogleTest sources (Debian's googletest package)")

find_package(GTest QUIET)
if (NOT TARGET GTest::gtest)
    if (NOT EXISTS "${VELTO_GTEST_SOURCE_DIR}/CMakeLists.txt")
        message(FATAL_ERROR "No GoogleTest for this target and no sources in ${VELTO_GTEST_SOURCE_DIR}: run scripts/setup")
    endif()
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    # Its own CMake file names the targets GTest::gtest and GTest::gtest_main.
    add_subdirectory("${VELTO_GTEST_SOURCE_DIR}" googletest EXCLUDE_FROM_ALL)
endif()

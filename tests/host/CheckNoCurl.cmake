# Fails if the binary names libcurl among the libraries it needs: on a machine without libcurl a host
# could not load the plug-in at all, nor would the standalone app start.
# Usage: cmake -DREADELF=<readelf> -DLIBRARY=<Velto.so or app> -P CheckNoCurl.cmake
execute_process(COMMAND "${READELF}" -d "${LIBRARY}"
    OUTPUT_VARIABLE listing
    RESULT_VARIABLE status)

if (NOT status EQUAL 0 OR NOT listing MATCHES "\\(NEEDED\\)")
    message(FATAL_ERROR "readelf -d failed on ${LIBRARY}")
endif()

string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*" needed "${listing}")
foreach (entry IN LISTS needed)
    if (entry MATCHES "libcurl")
        message(FATAL_ERROR "${LIBRARY} needs libcurl: ${entry}")
    endif()
endforeach()
message(STATUS "needed: ${needed}")

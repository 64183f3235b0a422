# Fails unless the shared object's dynamic symbol table defines exactly the format's entry points.
# Usage: cmake -DNM=<nm> -DLIBRARY=<Velto.so> "-DEXPECTED=<sorted;entry;points>" -P CheckExports.cmake
execute_process(COMMAND "${NM}" -D --defined-only "${LIBRARY}"
    OUTPUT_VARIABLE listing
    RESULT_VARIABLE status)

if (NOT status EQUAL 0)
    message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()

string(REGEX MATCHALL "[^\n]+" lines "${listing}")
set(exported)
foreach (line IN LISTS lines)
    string(REGEX REPLACE "^.* ([^ ]+)$" "\\1" name "${line}")
    list(APPEND exported "${name}")
endforeach()
list(SORT exported)

if (NOT exported STREQUAL EXPECTED)
    message(FATAL_ERROR "exported: ${exported}\nexpected: ${EXPECTED}")
endif()
message(STATUS "exports: ${exported}")

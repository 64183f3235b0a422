# Run after JUCE's binary-data builder on the table's first source file (cmake -P, with FILE set).
# The builder's lookups are not exact: getNamedResource compares only a 32-bit hash of the name,
# so a string that collides with a resource name returns that resource, and
# getNamedResourceOriginalFilename hands a null name to strcmp. This makes both take exact names
# only and answer null for a null name. Running it twice changes nothing.
file(READ "${FILE}" source)

if (source MATCHES "getNamedResourceByHash")
    return()
endif()

set(hashed_lookup "const char* getNamedResource (const char* resourceNameUTF8, int& numBytes)")
set(filename_compare "if (strcmp (namedResourceList[i], resourceNameUTF8) == 0)")
string(FIND "${source}" "${hashed_lookup}" hashed_at)
string(FIND "${source}" "${filename_compare}" compare_at)
if (hashed_at EQUAL -1 OR compare_at EQUAL -1)
    message(FATAL_ERROR "${FILE}: the binary-data builder's output has changed; revisit ExactResourceNames.cmake")
endif()

string(REPLACE "${hashed_lookup}"
    "static const char* getNamedResourceByHash (const char* resourceNameUTF8, int& numBytes)"
    source "${source}")
string(REPLACE "${filename_compare}"
    "if (resourceNameUTF8 != nullptr && strcmp (namedResourceList[i], resourceNameUTF8) == 0)"
    source "${source}")
string(APPEND source [=[

namespace BinaryData
{
const char* getNamedResource (const char* resourceNameUTF8, int& numBytes)
{
    if (getNamedResourceOriginalFilename (resourceNameUTF8) == nullptr)
    {
        numBytes = 0;
        return nullptr;
    }

    return getNamedResourceByHash (resourceNameUTF8, numBytes);
}
}
]=])
file(WRITE "${FILE}" "${source}")

/*
 * Checks the embedded resource table against a fixed list of eight entries. It checks their order,
 * their names and original file names, their data pointers and sizes, and the exact byte sizes of
 * the fonts. It also checks that lookups reject near-miss names and null with a null result and a
 * size of zero. kTable gives the expected order, and each test walks it or a part of it.
 */
#include <BinaryData.h>

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// One expected row, compared field by field with what the BinaryData lookups return.
struct Resource
{
    const char* name;
    const char* fileName;
    const char* data;
    int size;
};

// The table's order is part of its contract.
const Resource kTable[] = {
    {"velto_faceplate_png", "velto_faceplate.png", BinaryData::velto_faceplate_png,
     BinaryData::velto_faceplate_pngSize},
    {"Righteous_ttf", "Righteous.ttf", BinaryData::Righteous_ttf, BinaryData::Righteous_ttfSize},
    {"SpaceMono_ttf", "SpaceMono.ttf", BinaryData::SpaceMono_ttf, BinaryData::SpaceMono_ttfSize},
    {"SpaceMonoBold_ttf", "SpaceMonoBold.ttf", BinaryData::SpaceMonoBold_ttf, BinaryData::SpaceMonoBold_ttfSize},
    {"fx_wood_png", "fx_wood.png", BinaryData::fx_wood_png, BinaryData::fx_wood_pngSize},
    {"Oswald_ttf", "Oswald.ttf", BinaryData::Oswald_ttf, BinaryData::Oswald_ttfSize},
    {"BebasNeue_ttf", "BebasNeue.ttf", BinaryData::BebasNeue_ttf, BinaryData::BebasNeue_ttfSize},
    {"Caveat_ttf", "Caveat.ttf", BinaryData::Caveat_ttf, BinaryData::Caveat_ttfSize},
};
} // namespace

TEST (ResourceTable, ListsTheEightResourcesInOrder)
{
    // ASSERT rather than EXPECT, so a wrong count stops the test before the loop indexes kTable
    // past its eight rows.
    ASSERT_EQ (BinaryData::namedResourceListSize, 8);
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        // Compares by content, since the table's string pointers need not be the same pointers as
        // kTable's literals.
        EXPECT_STREQ (BinaryData::namedResourceList[i], kTable[i].name);
        EXPECT_STREQ (BinaryData::originalFilenames[i], kTable[i].fileName);
    }
}

TEST (ResourceTable, EachNameFindsItsBytesAndFileName)
{
    for (const auto& resource : kTable)
    {
        SCOPED_TRACE (resource.name);
        // Starts at -1 so a lookup that never writes the size fails the comparison below.
        int size = -1;
        EXPECT_EQ (BinaryData::getNamedResource (resource.name, size), resource.data);
        EXPECT_EQ (size, resource.size);
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (resource.name), resource.fileName);
    }
}

// The fonts are pinned, so their sizes are known; the images change with the artwork.
TEST (ResourceTable, FontsHaveThePinnedSizes)
{
    const std::pair<const char*, int> sizes[] = {{"Righteous_ttf", 40908},
                                                 {"SpaceMono_ttf", 98320},
                                                 {"SpaceMonoBold_ttf", 97256},
                                                 {"Oswald_ttf", 87248},
                                                 {"BebasNeue_ttf", 57676},
                                                 {"Caveat_ttf", 257840}};
    for (const auto& [name, expected] : sizes)
    {
        int size = 0;
        const auto* data = BinaryData::getNamedResource (name, size);
        ASSERT_NE (data, nullptr) << name;
        EXPECT_EQ (size, expected) << name;
        // Compares the first four bytes with the fixed header that the failure message names,
        // after the null check above has made the read possible.
        EXPECT_EQ (std::memcmp (data, "\x00\x01\x00\x00", 4), 0) << name << " is not a TrueType file";
    }
}

TEST (ResourceTable, NamesThatAreNotInTheTableFindNothing)
{
    // Each name differs from a real one by case, padding, form or hash alone, so only an exact,
    // full-string match can find them; null and empty must fail too.
    const char* const strangers[] = {
        "oswald_ttf", // wrong case
        "OSWALD_TTF",
        "Oswald_ttf ", // trailing space
        "Oswald.ttf",  // the file name is not the resource name
        "Oswald_tuG",  // same 31-multiplier hash as "Oswald_ttf"
        "",
        nullptr,
    };

    for (const auto* name : strangers)
    {
        SCOPED_TRACE (name == nullptr ? "(null)" : name);
        // Starts far from zero, so the next check proves a failed lookup writes 0 rather than
        // leaving the size alone.
        int size = 12345;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr);
        EXPECT_EQ (size, 0);
        EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (name), nullptr);
    }
}

#include <gtest/gtest.h>

#include "PluginProcessor.h"

#include <cstring>
#include <optional>

namespace
{
constexpr juce::uint32 kMagic = 0x21324356;

// Blob layout as JUCE writes it: magic, length, XML text, terminating zero.
juce::MemoryBlock makeBlob (const juce::String& xmlText, juce::uint32 magic = kMagic,
                            std::optional<juce::uint32> lengthField = std::nullopt)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int)magic);
    out.writeInt ((int)lengthField.value_or ((juce::uint32)xmlText.getNumBytesAsUTF8()));
    out.write (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::String paramsXml (const juce::String& rootTag, bool withDrive)
{
    auto xml = "<" + rootTag + ">" + "<PARAM id=\"wobble\" value=\"60.0\"/>" + "<PARAM id=\"wear\" value=\"70.0\"/>" +
               "<PARAM id=\"mix\" value=\"40.0\"/>" + "<PARAM id=\"tape\" value=\"2.0\"/>";

    if (withDrive)
        xml += "<PARAM id=\"drive\" value=\"90.0\"/>";

    return xml + "</" + rootTag + ">";
}

struct Values
{
    float wobble, wear, mix, tape, drive;
};

constexpr Values kBefore{10.0f, 20.0f, 30.0f, 1.0f, 50.0f};
constexpr Values kRestored{60.0f, 70.0f, 40.0f, 2.0f, 90.0f};
constexpr Values kRestoredKeepingDrive{60.0f, 70.0f, 40.0f, 2.0f, kBefore.drive};

void setValues (VeltoProcessor& processor, const Values& v)
{
    const std::pair<const char*, float> entries[]{
        {"wobble", v.wobble}, {"wear", v.wear}, {"mix", v.mix}, {"tape", v.tape}, {"drive", v.drive}};

    for (const auto& [id, value] : entries)
    {
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}

void expectValues (VeltoProcessor& processor, const Values& v)
{
    auto raw = [&processor] (const char* id) { return processor.apvts.getRawParameterValue (id)->load(); };
    EXPECT_FLOAT_EQ (raw ("wobble"), v.wobble);
    EXPECT_FLOAT_EQ (raw ("wear"), v.wear);
    EXPECT_FLOAT_EQ (raw ("mix"), v.mix);
    EXPECT_FLOAT_EQ (raw ("tape"), v.tape);
    EXPECT_FLOAT_EQ (raw ("drive"), v.drive);
}
} // namespace

TEST (SavedState, FreshInstanceSavesTheDefaultsAsSingleLineXml)
{
    VeltoProcessor processor;
    juce::MemoryBlock blob;
    blob.append ("stale", 5);
    processor.getStateInformation (blob);

    const auto* bytes = static_cast<const unsigned char*> (blob.getData());
    const auto size = blob.getSize();
    ASSERT_GT (size, 9u);

    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) (size - 9));
    EXPECT_EQ (bytes[size - 1], 0);

    // Children in the value tree state's own order; a restore does not depend on it.
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + 8), (int)size - 9);
    EXPECT_EQ (text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMS>"
                     "<PARAM id=\"drive\" value=\"0.0\"/>"
                     "<PARAM id=\"mix\" value=\"100.0\"/>"
                     "<PARAM id=\"tape\" value=\"0.0\"/>"
                     "<PARAM id=\"wear\" value=\"30.0\"/>"
                     "<PARAM id=\"wobble\" value=\"25.0\"/>"
                     "</PARAMS>");
}

TEST (SavedState, RoundTripsThroughANewInstance)
{
    VeltoProcessor source;
    setValues (source, kRestored);
    juce::MemoryBlock blob;
    source.getStateInformation (blob);

    VeltoProcessor target;
    target.setStateInformation (blob.getData(), (int)blob.getSize());
    expectValues (target, kRestored);

    juce::MemoryBlock again;
    target.getStateInformation (again);
    EXPECT_EQ (again, blob);
}

struct RestoreCase
{
    const char* name;
    juce::MemoryBlock blob;
    Values expected;
};

class Restore : public testing::TestWithParam<RestoreCase>
{
};

TEST_P (Restore, AppliesWhatItCanUseAndIgnoresTheRest)
{
    VeltoProcessor processor;
    setValues (processor, kBefore);

    const auto& blob = GetParam().blob;
    processor.setStateInformation (blob.getData(), (int)blob.getSize());
    expectValues (processor, GetParam().expected);
}

namespace
{
juce::MemoryBlock truncated (const juce::MemoryBlock& blob, size_t size)
{
    return {blob.getData(), size};
}

std::vector<RestoreCase> restoreCases()
{
    const auto valid = paramsXml ("PARAMS", true);
    const auto validBlob = makeBlob (valid);

    return {
        {"Valid", validBlob, kRestored},
        {"LowerCaseRoot", makeBlob (paramsXml ("params", true)), kRestored},
        {"OtherRoot", makeBlob (paramsXml ("STATE", true)), kBefore},
        {"EightBytes", truncated (validBlob, 8), kBefore},
        {"Empty", {}, kBefore},
        {"WrongMagic", makeBlob (valid, 0x21324357), kBefore},
        {"ZeroLength", makeBlob (valid, kMagic, 0u), kBefore},
        {"NegativeLength", makeBlob (valid, kMagic, 0xFFFFFFFFu), kBefore},
        {"LengthBeyondData", makeBlob (valid, kMagic, 100000u), kRestored},
        {"MalformedXml", makeBlob ("<PARAMS><PARAM id=\"wobble\" value=\"60.0\""), kBefore},
        {"NotXml", makeBlob ("wobble=60"), kBefore},
        {"MissingDrive", makeBlob (paramsXml ("PARAMS", false)), kRestoredKeepingDrive},
        {"DriveWithoutValue",
         makeBlob (paramsXml ("PARAMS", false).replace ("</PARAMS>", "<PARAM id=\"drive\"/></PARAMS>")),
         kRestoredKeepingDrive},
    };
}
} // namespace

INSTANTIATE_TEST_SUITE_P (SavedState, Restore, testing::ValuesIn (restoreCases()),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (SavedState, NullDataIsIgnored)
{
    VeltoProcessor processor;
    setValues (processor, kBefore);
    processor.setStateInformation (nullptr, 100);
    expectValues (processor, kBefore);
}

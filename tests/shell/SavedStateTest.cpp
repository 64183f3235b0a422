/*
 * Tests what VeltoProcessor's getStateInformation writes and which blobs setStateInformation
 * accepts. makeBlob builds a blob as a four-byte magic, a four-byte length, the XML text and a
 * zero byte. restoreCases varies each of those parts. Each case states the full parameter state
 * expected afterwards: the restored values, the values set before, or restored values with one
 * field kept or adjusted. After every restore, expectCanonicalSavedState saves again and parses
 * the result. Further tests cover the default output, round trips, null input, the VST3 restore
 * flag and NaN parameters.
 */
#include <gtest/gtest.h>

#include "PluginProcessor.h"

#include <cstring>
#include <limits>
#include <optional>

namespace
{
// The magic word makeBlob writes by default. WrongMagic expects a blob with any other first four
// bytes to be refused.
constexpr juce::uint32 kMagic = 0x21324356;

// Blob layout as JUCE writes it: magic, length, XML text, terminating zero.
juce::MemoryBlock makeBlob (const juce::String& xmlText, juce::uint32 magic = kMagic,
                            std::optional<juce::uint32> lengthField = std::nullopt)
{
    // MemoryOutputStream::writeInt writes little-endian, matching the littleEndianInt read in the
    // fresh-instance test. lengthField lets a case state a false length, while the text and its
    // zero byte are still written in full.
    juce::MemoryOutputStream out;
    out.writeInt ((int)magic);
    // The default length is the UTF-8 byte count, not the character count. An override of
    // 0xFFFFFFFF is written through the int cast as -1.
    out.writeInt ((int)lengthField.value_or ((juce::uint32)xmlText.getNumBytesAsUTF8()));
    out.write (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

// Writes wobble 60, wear 70, mix 40, tape 2 and drive 90 (the kRestored values) under any root tag
// with no XML declaration. Without drive it has four children.
juce::String paramsXml (const juce::String& rootTag, bool withDrive)
{
    auto xml = "<" + rootTag + ">" + "<PARAM id=\"wobble\" value=\"60.0\"/>" + "<PARAM id=\"wear\" value=\"70.0\"/>" +
               "<PARAM id=\"mix\" value=\"40.0\"/>" + "<PARAM id=\"tape\" value=\"2.0\"/>";

    if (withDrive)
        xml += "<PARAM id=\"drive\" value=\"90.0\"/>";

    return xml + "</" + rootTag + ">";
}

// Plain-unit values for all five parameters, so each case can state a complete expected outcome.
struct Values
{
    float wobble, wear, mix, tape, drive;
};

// Set before each restore; finding these values afterwards shows that a blob, or a field of it,
// was refused.
constexpr Values kBefore{10.0f, 20.0f, 30.0f, 1.0f, 50.0f};
// The values paramsXml writes, expected after a fully accepted restore.
constexpr Values kRestored{60.0f, 70.0f, 40.0f, 2.0f, 90.0f};
// Expected when the blob gives no usable drive: the other four are restored and drive keeps its
// pre-restore value.
constexpr Values kRestoredKeepingDrive{60.0f, 70.0f, 40.0f, 2.0f, kBefore.drive};

// Converts plain values to the normalised range before setting them, as a host would.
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

// Reads the plain-unit values through getRawParameterValue; EXPECT_FLOAT_EQ tolerates 4 ULPs, so
// 33.3 and 33.3f compare equal.
void expectValues (VeltoProcessor& processor, const Values& v)
{
    auto raw = [&processor] (const char* id) { return processor.apvts.getRawParameterValue (id)->load(); };
    EXPECT_FLOAT_EQ (raw ("wobble"), v.wobble);
    EXPECT_FLOAT_EQ (raw ("wear"), v.wear);
    EXPECT_FLOAT_EQ (raw ("mix"), v.mix);
    EXPECT_FLOAT_EQ (raw ("tape"), v.tape);
    EXPECT_FLOAT_EQ (raw ("drive"), v.drive);
}

// Skips the 8 header bytes and the trailing zero, so a blob of n bytes yields n - 9 bytes of text.
juce::String savedXmlText (VeltoProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    const auto* bytes = static_cast<const char*> (blob.getData());
    return juce::String::fromUTF8 (bytes + 8, (int)blob.getSize() - 9);
}

// What a restore leaves to be saved: the "PARAMS" root with exactly the five "PARAM" children, each
// holding only its id and a value on its grid, whatever the restored blob held.
void expectCanonicalSavedState (VeltoProcessor& processor, const Values& v)
{
    const auto text = savedXmlText (processor);
    const auto xml = juce::parseXML (text);
    // A parse failure returns from this helper through ASSERT, so the lookups below never
    // dereference null, and the test still fails.
    ASSERT_NE (xml, nullptr) << text;
    EXPECT_EQ (xml->getTagName(), "PARAMS");
    EXPECT_EQ (xml->getNumChildElements(), 5) << text;

    const std::pair<const char*, float> expected[]{
        {"wobble", v.wobble}, {"wear", v.wear}, {"mix", v.mix}, {"tape", v.tape}, {"drive", v.drive}};

    for (const auto& [id, value] : expected)
    {
        // getChildByAttribute returns the first match. Five children plus all five ids found means
        // each id appears exactly once.
        const auto* child = xml->getChildByAttribute ("id", id);
        ASSERT_NE (child, nullptr) << id << " in " << text;
        EXPECT_EQ (child->getTagName(), "PARAM") << text;
        EXPECT_EQ (child->getNumAttributes(), 2) << text;
        // Compared as floats, so a grid value such as 33.3 must survive the trip to text and back
        // within 4 ULPs.
        EXPECT_FLOAT_EQ ((float)child->getDoubleAttribute ("value"), value) << text;
    }
}
} // namespace

// The block starts holding 5 stale bytes. The magic check at offset 0 only passes if
// getStateInformation replaces the contents instead of appending to them.
TEST (SavedState, FreshInstanceSavesTheDefaultsAsSingleLineXml)
{
    VeltoProcessor processor;
    juce::MemoryBlock blob;
    blob.append ("stale", 5);
    processor.getStateInformation (blob);

    const auto* bytes = static_cast<const unsigned char*> (blob.getData());
    const auto size = blob.getSize();
    // Needs at least the 8-byte header, the zero terminator and one byte of text.
    ASSERT_GT (size, 9u);

    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    // The length field covers only the text, excluding both header and terminator: size - 9.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) (size - 9));
    EXPECT_EQ (bytes[size - 1], 0);

    // Children in the value tree state's own order; a restore does not depend on it.
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + 8), (int)size - 9);
    // The whole state is a single line. The declaration and root are separated by one space, and
    // the defaults are drive 0, mix 100, tape 0, wear 30 and wobble 25.
    EXPECT_EQ (text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMS>"
                     "<PARAM id=\"drive\" value=\"0.0\"/>"
                     "<PARAM id=\"mix\" value=\"100.0\"/>"
                     "<PARAM id=\"tape\" value=\"0.0\"/>"
                     "<PARAM id=\"wear\" value=\"30.0\"/>"
                     "<PARAM id=\"wobble\" value=\"25.0\"/>"
                     "</PARAMS>");
}

// A byte-for-byte match between the second save and the source blob shows the output depends only
// on the parameter values, not on the instance.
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

// blob is held by value, so each case owns its bytes; expected is the whole parameter state after
// the restore.
struct RestoreCase
{
    const char* name;
    juce::MemoryBlock blob;
    Values expected;
};

class Restore : public testing::TestWithParam<RestoreCase>
{
};

// kBefore is set first so that refusals and partial restores can be told apart from a reset to
// defaults. Every case, accepted or refused, must then save in the canonical form.
TEST_P (Restore, AppliesWhatItCanUseAndIgnoresTheRest)
{
    VeltoProcessor processor;
    setValues (processor, kBefore);

    const auto& blob = GetParam().blob;
    processor.setStateInformation (blob.getData(), (int)blob.getSize());
    expectValues (processor, GetParam().expected);
    expectCanonicalSavedState (processor, GetParam().expected);
}

namespace
{
// Copies the first size bytes, which must not exceed the blob's size; with size 8 only the magic
// and length remain.
juce::MemoryBlock truncated (const juce::MemoryBlock& blob, size_t size)
{
    return {blob.getData(), size};
}

// The valid state with one child's value written as `text`.
juce::String withValue (const char* id, const juce::String& text)
{
    // Locates the value's opening quote and replaces everything up to the next quote. For example,
    // withValue("mix", " 40 ") turns value="40.0" into value=" 40 ". The id must be one that
    // paramsXml writes.
    const auto entry = juce::String ("<PARAM id=\"") + id + "\" value=\"";
    auto xml = paramsXml ("PARAMS", true);
    const auto start = xml.indexOf (entry) + entry.length();
    return xml.replaceSection (start, xml.indexOfChar (start, '"') - start, text);
}

// The valid state with `inside` right after the root's start tag and `tag` as its start tag.
juce::String validAround (const juce::String& inside, const juce::String& tag = "<PARAMS>")
{
    // Replacing the whole root start tag lets tag add attributes, and places inside before the
    // first PARAM child.
    return paramsXml ("PARAMS", true).replace ("<PARAMS>", tag + inside);
}

// Opens depth elements and then closes them; nested(2) is <a><a></a></a>.
juce::String nested (int depth)
{
    return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth);
}

// Takes v by value and sets one member through a pointer-to-member, so one call states "these
// values except this field".
Values with (Values v, float Values::*member, float value)
{
    v.*member = value;
    return v;
}

std::vector<RestoreCase> restoreCases()
{
    const auto valid = paramsXml ("PARAMS", true);
    const auto validBlob = makeBlob (valid);
    // Each of these is kRestored with one field left at its kBefore value, which is expected when
    // that field's text alone is unusable.
    const auto beforeWobble = with (kRestored, &Values::wobble, kBefore.wobble);
    const auto beforeWear = with (kRestored, &Values::wear, kBefore.wear);
    const auto beforeMix = with (kRestored, &Values::mix, kBefore.mix);
    const auto beforeDrive = with (kRestored, &Values::drive, kBefore.drive);

    // Header cases: ZeroLength and NegativeLength are refused, while LengthBeyondData, which
    // claims 100000 bytes, is still expected to restore. Grid cases: OffGrid 33.33 becomes 33.3,
    // AboveRange 1e300 clamps mix to 100, BelowRange -5 clamps drive to 0, TapeBetweenIndices 0.6
    // becomes index 1, and TapeBeyondLast 7 clamps to 2, the value kRestored already holds.
    // OverSizeCap pads the text with 70000 comment bytes.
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

        // Values that are not finite numbers keep the current value; finite ones land on the grid.
        {"NotANumber", makeBlob (withValue ("wobble", "nan")), beforeWobble},
        {"Infinity", makeBlob (withValue ("wear", "inf")), beforeWear},
        {"MinusInfinity", makeBlob (withValue ("mix", "-inf")), beforeMix},
        {"Letters", makeBlob (withValue ("drive", "abc")), beforeDrive},
        {"EmptyValue", makeBlob (withValue ("drive", "")), beforeDrive},
        {"NumberThenLetters", makeBlob (withValue ("wobble", "60abc")), beforeWobble},
        {"BeyondDoubleRange", makeBlob (withValue ("wear", "1e400")), beforeWear},
        {"OffGrid", makeBlob (withValue ("wobble", "33.33")), with (kRestored, &Values::wobble, 33.3f)},
        {"AboveRange", makeBlob (withValue ("mix", "1e300")), with (kRestored, &Values::mix, 100.0f)},
        {"BelowRange", makeBlob (withValue ("drive", "-5")), with (kRestored, &Values::drive, 0.0f)},
        {"TapeBetweenIndices", makeBlob (withValue ("tape", "0.6")), with (kRestored, &Values::tape, 1.0f)},
        {"TapeBeyondLast", makeBlob (withValue ("tape", "7")), kRestored},
        {"SpacesAroundNumber", makeBlob (withValue ("mix", " 40 ")), kRestored},

        // Of duplicates the last usable value counts; unknown children are dropped.
        {"LastDuplicateWins", makeBlob (valid.replace ("</PARAMS>", "<PARAM id=\"mix\" value=\"55\"/></PARAMS>")),
         with (kRestored, &Values::mix, 55.0f)},
        {"LastUsableDuplicateWins",
         makeBlob (valid.replace ("</PARAMS>", "<PARAM id=\"mix\" value=\"nan\"/></PARAMS>")), kRestored},
        {"FirstOfDuplicatesLosesToLater", makeBlob (validAround ("<PARAM id=\"mix\" value=\"5\"/>")), kRestored},
        {"UnknownChildren",
         makeBlob (valid.replace ("</PARAMS>", "<STATE id=\"mix\" value=\"5\"/><PARAM id=\"x\" value=\"1\"/>"
                                               "<PARAM value=\"3\"/></PARAMS>")),
         kRestored},
        {"LowerCaseChildren", makeBlob (valid.replace ("PARAM ", "param ")), kRestored},

        // Larger than any state could be: not looked at.
        {"OverSizeCap", makeBlob (validAround ("<!--" + juce::String::repeatedString ("x", 70000) + "-->")), kBefore},

        // Deeper than the state's two levels: refused before the recursive parser sees it.
        {"ThirdLevel", makeBlob (valid.replace ("</PARAMS>", "<PARAM id=\"x\" value=\"1\"><b/></PARAM></PARAMS>")),
         kBefore},
        {"DeepNesting", makeBlob (validAround (nested (5000))), kBefore},

        // Markup that hides no nesting, read as the parser reads it.
        {"TagsInComment", makeBlob (validAround ("<!-- <a><a><a> -->")), kRestored},
        {"CommentThatLooksClosedAtOnce", makeBlob (validAround ("<!--><a><a><a>-->")), kRestored},
        {"TagsInCData", makeBlob (validAround ("<![CDATA[<a><a><a>]]>")), kRestored},
        {"TagsInAttributeValues", makeBlob (validAround ("", "<PARAMS note=\"<a><a>>\" other='\"<b>' >")), kRestored},
        {"DeclarationAndCommentsFirst", makeBlob ("<?xml version=\"1.0\"?>\n<!-- saved --> " + valid), kRestored},
        {"ExplicitEndTags", makeBlob (valid.replace ("value=\"60.0\"/>", "value=\"60.0\"></PARAM>")), kRestored},
        {"TextBetweenChildren", makeBlob (validAround ("hello > world")), kRestored},
        {"NestingAfterTheRoot", makeBlob (valid + nested (5000)), kRestored},

        // Markup the parser may read differently from any simple scan: refused whole.
        {"DocumentTypeEntityExpandingToElements",
         makeBlob ("<!DOCTYPE PARAMS [<!ENTITY e \"<a><a><a></a></a></a>\">]>" + validAround ("&e;")), kBefore},
        {"EntityRunningPastItsQuote", makeBlob (validAround ("<a><a><a></a></a></a>", "<PARAMS v=\"&q\" w=' ;\" >")),
         kBefore},
        {"EntityInText", makeBlob (validAround ("&amp;")), kBefore},
        {"ProcessingInstructionBeforeText", makeBlob (validAround ("<?pi?>text")), kBefore},
        {"UnquotedAttribute", makeBlob (validAround ("", "<PARAMS a=1>")), kBefore},
        {"GapAfterLessThan", makeBlob (valid.replace ("<PARAM ", "< PARAM ")), kBefore},
        {"CommentInsideTag", makeBlob (validAround ("", "<PARAMS <!-- c -->>")), kBefore},
        {"UnterminatedComment", makeBlob (validAround ("<!-- ")), kBefore},
        {"BytesOutsideAscii", makeBlob (validAround (juce::String::fromUTF8 ("caf\xc3\xa9"))), kBefore},
    };
}
} // namespace

// Test names come straight from the case names, so those must be unique and valid gtest
// identifiers.
INSTANTIATE_TEST_SUITE_P (SavedState, Restore, testing::ValuesIn (restoreCases()),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// A null pointer with a nonzero size must leave every value as it was.
TEST (SavedState, NullDataIsIgnored)
{
    VeltoProcessor processor;
    setValues (processor, kBefore);
    processor.setStateInformation (nullptr, 100);
    expectValues (processor, kBefore);
}

// JUCE's VST3 wrapper asks after each restore whether the state was used, and tells the host.
TEST (SavedState, ReportsWhetherTheLastStateWasUsed)
{
    // A bare <PARAMS/> and a lower-case root without drive both count as used. The false cases
    // here are a foreign root, a wrong magic and unfinished XML.
    const std::pair<juce::MemoryBlock, bool> cases[]{
        {makeBlob (paramsXml ("PARAMS", true)), true},
        {makeBlob (paramsXml ("params", false)), true},
        {makeBlob ("<PARAMS/>"), true},
        {makeBlob (paramsXml ("OTHER", true)), false},
        {makeBlob (paramsXml ("PARAMS", true), 0x12345678), false},
        {makeBlob ("<PARAMS><PARAM id=\"mix\""), false},
    };

    VeltoProcessor processor;
    // ASSERT stops the test if the extensions are absent, so the loop never calls through null.
    auto* extensions = processor.getVST3ClientExtensions();
    ASSERT_NE (extensions, nullptr);

    // The same instance is reused, so each expectation checks that the flag follows the latest
    // call; the first false result comes right after a true one.
    for (const auto& [blob, used] : cases)
    {
        processor.setStateInformation (blob.getData(), (int)blob.getSize());
        EXPECT_EQ (extensions->lastStateWasRestored(), used) << blob.toString();
    }
}

// A NaN that reached a parameter (from a host whose wrapper does not stop it) is saved
// as the parameter's default, never as text that no restore could use.
TEST (SavedState, NonFiniteValuesAreSavedAsTheDefaults)
{
    // NaN is set directly, bypassing convertTo0to1. The expected saved values, mix 100 and drive
    // 0, are the defaults seen in the fresh-instance test.
    VeltoProcessor processor;
    setValues (processor, kBefore);
    for (auto* id : {"mix", "drive"})
        processor.apvts.getParameter (id)->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());

    expectCanonicalSavedState (processor, {kBefore.wobble, kBefore.wear, 100.0f, kBefore.tape, 0.0f});
}

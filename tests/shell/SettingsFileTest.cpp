/*
 * Checks veltosettings::checkSettingsFile against a table of settings files, each built on disk by
 * a small maker, and the verdict the check must give for it. The helpers build the pieces:
 * settingsXml fills in the app's PROPERTIES document, pluginState encodes the plug-in blob that
 * document embeds, and pairs with withMagic produce the binary forms, plain or gzipped. SetUp
 * gives each run an empty folder named after the process id. The case's maker then creates
 * Velto.settings there, and the test compares readable and problem with the expected text; a null
 * problem means the file must pass.
 */
#include <gtest/gtest.h>

#include "SettingsFile.h"

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The plug-in's state as the standalone app keeps it: MemoryBlock text around the saved-state blob.
juce::String pluginState (const juce::String& xml = "<PARAMS><PARAM id=\"wobble\" value=\"60.0\"/></PARAMS>")
{
    juce::MemoryOutputStream blob;
    // The blob is a four-byte marker, the UTF-8 byte count, the text and a closing zero byte, so a
    // cut or foreign blob differs from this one in a checkable way.
    blob.writeInt (0x21324356);
    // This is a count of bytes, not characters, so text with multi-byte characters would still
    // agree with what follows.
    blob.writeInt ((int)xml.getNumBytesAsUTF8());
    blob.write (xml.toRawUTF8(), xml.getNumBytesAsUTF8());
    blob.writeByte (0);
    // MemoryBlock's Base64 text begins with the byte count and a dot, and
    // PluginStateClaimsMinusOneBytes rewrites that prefix.
    return blob.getMemoryBlock().toBase64Encoding();
}

// The defaults give the file as the app writes it, and each case swaps one of the three values.
// windowX and filterState land inside quoted attributes, so a value can break out of the quotes,
// as MalformedNumber does; audioSetup is inserted as child markup.
juce::String settingsXml (const juce::String& windowX = "425", const juce::String& filterState = pluginState(),
                          const juce::String& audioSetup = "<DEVICESETUP deviceType=\"ALSA\"><MIDIINPUT name=\"a\"/>"
                                                           "</DEVICESETUP>")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
           "  <VALUE name=\"audioSetup\">" +
           audioSetup +
           "</VALUE>\n"
           "  <VALUE name=\"filterState\" val=\"" +
           filterState +
           "\"/>\n"
           "  <VALUE name=\"windowX\" val=\"" +
           windowX +
           "\"/>\n"
           "</PROPERTIES>\n";
}

juce::String nested (int depth)
{
    // Depth 2 gives <a><a></a></a>. AudioSetupAtTheDepthLimit uses 6 levels and passes; 7 levels
    // are damaged.
    return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth);
}

// PropertiesFile's binary forms: a magic number, a count, then zero-terminated keys and values.
juce::MemoryBlock pairs (int count, std::initializer_list<const char*> strings, int padding = 0)
{
    juce::MemoryOutputStream out;
    // The count is written as given rather than taken from the strings, so PairsCut can claim two
    // pairs with one present and PairsCountNegative can claim -1.
    out.writeInt (count);

    // Adding 1 to strlen keeps each string's zero terminator in the output.
    for (const auto* text : strings)
        out.write (text, std::strlen (text) + 1);

    // The padding is '7' bytes after the pairs. They compress well, so ExpandsBeyondTheLimit's 2
    // << 20 = 2,097,152 bytes make a small file that expands past 1 MB.
    out.writeRepeatedByte ('7', (size_t)padding);
    return out.getMemoryBlock();
}

juce::MemoryBlock withMagic (const char* magic, const juce::MemoryBlock& body, bool compress)
{
    juce::MemoryOutputStream out;
    // The four magic bytes stay uncompressed; only the body after them is gzipped.
    out.write (magic, 4);

    if (compress)
    {
        // The compressor lives only in this block, so it is destroyed, and its remaining output
        // flushed into out, before the block is taken.
        juce::GZIPCompressorOutputStream zipped (out, 9);
        zipped.write (body.getData(), body.getSize());
    }
    else
    {
        out.write (body.getData(), body.getSize());
    }

    return out.getMemoryBlock();
}

struct SettingsCase
{
    const char* name;
    // Creates the file for the case and returns false if it could not, which fails the test before
    // the check runs.
    std::function<bool (const juce::File&)> make;
    const char* problem; // nullptr when the file is readable
};

bool text (const juce::File& file, const juce::String& content)
{
    // replaceWithData writes the UTF-8 bytes exactly as they are.
    return file.replaceWithData (content.toRawUTF8(), content.getNumBytesAsUTF8());
}

bool bytes (const juce::File& file, const juce::MemoryBlock& content)
{
    return file.replaceWithData (content.getData(), content.getSize());
}

// The text with its one '@' replaced by bytes that need not be ASCII or even UTF-8.
bool withRawBytes (const juce::File& file, const juce::String& content, const std::string& raw)
{
    auto bytesOf = content.toStdString();
    // Each caller puts exactly one '@' in the text. The swap is done on std::string bytes, so the
    // raw sequence reaches the file without juce::String re-encoding it.
    bytesOf.replace (bytesOf.find ('@'), 1, raw);
    return file.replaceWithData (bytesOf.data(), bytesOf.size());
}

// Cases run in groups: readable files first, then files refused for their kind or size, then files
// refused as damaged, and last those whose embedded plug-in state is refused.
const SettingsCase kCases[]{
    {"Absent", [] (const juce::File&) { return true; }, nullptr},
    {"AsTheAppWritesIt", [] (const juce::File& f) { return text (f, settingsXml()); }, nullptr},
    {"CharacterReferencesAndUtf8",
     [] (const juce::File& f) { return withRawBytes (f, settingsXml ("&amp;&lt;&#228;&#x1F600;@"), "\xc3\xbc"); },
     nullptr},
    {"AudioSetupAtTheDepthLimit",
     [] (const juce::File& f) { return text (f, settingsXml ("1", pluginState(), nested (6))); }, nullptr},
    {"PairsForm",
     [] (const juce::File& f) {
         return bytes (f, withMagic ("PROP", pairs (1, {"windowX", "425"}), false));
     },
     nullptr},
    {"CompressedPairsForm",
     [] (const juce::File& f) {
         return bytes (f, withMagic ("CPRP", pairs (1, {"windowX", "425"}), true));
     },
     nullptr},

    {"Fifo", [] (const juce::File& f) { return ::mkfifo (f.getFullPathName().toRawUTF8(), 0600) == 0; },
     "is not a regular file"},
    {"Folder", [] (const juce::File& f) { return f.createDirectory().wasOk(); }, "is not a regular file"},
    {"LargerThanTheLimit",
     [] (const juce::File& f) { return text (f, settingsXml (juce::String::repeatedString ("7", 300 * 1024))); },
     "is larger than 256 KB"},
    {"ExpandsBeyondTheLimit",
     [] (const juce::File& f) { return bytes (f, withMagic ("CPRP", pairs (1, {"windowX"}, 2 << 20), true)); },
     "expands to more than 1 MB"},

    {"NestedThirtyThousandDeep",
     [] (const juce::File& f) { return text (f, "<PROPERTIES>" + nested (30000) + "</PROPERTIES>"); }, "is damaged"},
    {"AudioSetupPastTheDepthLimit",
     [] (const juce::File& f) { return text (f, settingsXml ("1", pluginState(), nested (7))); }, "is damaged"},
    {"ValueHoldingDeepXml",
     [] (const juce::File& f)
     { return text (f, settingsXml (nested (100).replace ("<", "&lt;").replace (">", "&gt;"))); },
     "is damaged"},
    {"PairsValueHoldingDeepXml",
     [] (const juce::File& f) {
         // Deep XML carried as a value inside the binary form must be refused just like the
         // escaped value in ValueHoldingDeepXml.
         return bytes (f, withMagic ("PROP", pairs (1, {"audioSetup", nested (100).toRawUTF8()}), false));
     },
     "is damaged"},
    {"DocumentType",
     [] (const juce::File& f) { return text (f, "<!DOCTYPE x [<!ENTITY e SYSTEM \"/etc/passwd\">]>" + settingsXml()); },
     "is damaged"},
    {"NamedEntity", [] (const juce::File& f) { return text (f, settingsXml ("&e;")); }, "is damaged"},
    {"MalformedNumber", [] (const juce::File& f) { return text (f, settingsXml ("&#x\"/><a")); }, "is damaged"},
    {"RawAmpersand", [] (const juce::File& f) { return text (f, settingsXml ("4&5")); }, "is damaged"},
    // JUCE's parser reads the file's bytes as they are, not a string made from them.
    {"OverlongUtf8", [] (const juce::File& f) { return withRawBytes (f, settingsXml ("@"), "\xc0\xbc"); },
     "is damaged"},
    {"NotUtf8InTheDeclaration",
     [] (const juce::File& f) { return withRawBytes (f, settingsXml().replace ("UTF-8", "UT@F-8"), "\xff\xff"); },
     "is damaged"},
    {"NulByte",
     [] (const juce::File& f)
     {
         const auto content = settingsXml();
         juce::MemoryBlock block (content.toRawUTF8(), content.getNumBytesAsUTF8());
         // Zeroing the middle byte puts the NUL inside the document rather than at its end.
         block[block.getSize() / 2] = 0;
         return bytes (f, block);
     },
     "is damaged"},
    {"TruncatedEnd", [] (const juce::File& f) { return text (f, settingsXml().dropLastCharacters (20)); },
     "is damaged"},
    // Found by fuzzing: JUCE's own reading of the file passes a null pointer to strlen.
    {"TextAmongAValuesElements",
     [] (const juce::File& f) { return text (f, settingsXml ("1", pluginState(), "<a>text<b><c/></b></a>")); },
     "is damaged"},
    {"OtherDocument", [] (const juce::File& f) { return text (f, "<SETTINGS/>"); }, "is damaged"},
    {"PairsCut",
     [] (const juce::File& f) {
         // The count claims two pairs while only one follows, so the reader runs out of data.
         return bytes (f, withMagic ("PROP", pairs (2, {"windowX", "425"}), false));
     },
     "is damaged"},
    {"PairsNotUtf8",
     [] (const juce::File& f) {
         // A 0xff byte never occurs in UTF-8, so this value cannot be decoded.
         return bytes (f, withMagic ("PROP", pairs (1, {"windowX", "8\xff\xff"}), false));
     },
     "is damaged"},
    {"PairsCountNegative", [] (const juce::File& f) { return bytes (f, withMagic ("PROP", pairs (-1, {}), false)); },
     "is damaged"},

    {"PluginStateClaimsMinusOneBytes",
     [] (const juce::File& f)
     { return text (f, settingsXml ("1", "-1." + pluginState().fromFirstOccurrenceOf (".", false, false))); },
     "holds a plug-in state that is damaged"},
    {"PluginStateLosesALetter",
     [] (const juce::File& f) { return text (f, settingsXml ("1", pluginState().dropLastCharacters (1))); },
     "holds a plug-in state that is damaged"},
    {"PluginStateOfAnotherPlugIn",
     [] (const juce::File& f) { return text (f, settingsXml ("1", pluginState ("<OTHER/>"))); },
     "holds a plug-in state that is damaged"},
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo (const SettingsCase& settingsCase, std::ostream* os)
{
    *os << settingsCase.name;
}

class SettingsFileCheck : public testing::TestWithParam<SettingsCase>
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time out of each other's folder.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("velto-settings-" + juce::String (getpid()));
        // Clears anything left from an earlier run, so each case starts with no Velto.settings.
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File folder;
};
} // namespace

// The standalone app hands JUCE only a file JUCE reads safely and whole; anything else is named.
TEST_P (SettingsFileCheck, TellsAReadableFileFromOneThatIsNot)
{
    const auto file = folder.getChildFile ("Velto.settings");
    // The Absent maker creates nothing, so the check sees a missing file and must still call it
    // readable.
    ASSERT_TRUE (GetParam().make (file));

    const auto check = veltosettings::checkSettingsFile (file);

    if (GetParam().problem == nullptr)
    {
        // On failure, the message shows the problem the check reported.
        EXPECT_TRUE (check.readable) << check.problem;
    }
    else
    {
        EXPECT_FALSE (check.readable);
        // The problem is compared as a whole string, so any change of wording fails the case.
        EXPECT_EQ (check.problem, juce::String (GetParam().problem));
    }
}

// Each instance is named after its case's name field, so those names must be unique and usable as
// gtest names.
INSTANTIATE_TEST_SUITE_P (VeltoSettings, SettingsFileCheck, testing::ValuesIn (kCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

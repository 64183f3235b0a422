#include "SettingsFile.h"

#include "MemoryBlockText.h"
#include "SavedState.h"
#include "XmlNestingScan.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltosettings
{
namespace
{
// JUCE's PropertiesFile keeps XML, or a magic number and then key and value pairs, plain or compressed.
constexpr char kPairsMagic[] = "PROP";
constexpr char kCompressedPairsMagic[] = "CPRP";
constexpr veltostate::XmlScanRules kSettingsText{true, true};

Check damagedUnless (bool whole)
{
    return whole ? Check{} : Check{false, "is damaged"};
}

struct Descriptor
{
    ~Descriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }

    int fd;
};

// The bytes of a regular file, read through the one descriptor whose type was checked. Opening
// does not wait, whatever the path names (a pipe without a writer would block an ordinary open).
Check readFile (const juce::File& file, juce::MemoryBlock& bytes, bool& absent)
{
    const Descriptor opened{::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};

    if (opened.fd < 0)
    {
        absent = errno == ENOENT;
        return absent ? Check{} : Check{false, "could not be opened (" + juce::String (std::strerror (errno)) + ")"};
    }

    struct stat info = {};

    if (::fstat (opened.fd, &info) != 0 || !S_ISREG (info.st_mode))
        return {false, "is not a regular file"};

    const juce::String tooLarge = "is larger than " + juce::String (maxFileBytes / 1024) + " KB";

    if (info.st_size > maxFileBytes)
        return {false, tooLarge};

    bytes.setSize ((size_t)maxFileBytes + 1);
    size_t total = 0;

    while (total < bytes.getSize())
    {
        const auto n = ::read (opened.fd, static_cast<char*> (bytes.getData()) + total, bytes.getSize() - total);

        if (n < 0 && errno == EINTR)
            continue;

        if (n < 0)
            return {false, "could not be read (" + juce::String (std::strerror (errno)) + ")"};

        if (n == 0)
            break;

        total += (size_t)n;
    }

    if (total > (size_t)maxFileBytes)
        return {false, tooLarge};

    bytes.setSize (total);
    return {};
}

// One zero-terminated UTF-8 string, as PropertiesFile writes each key and value. Bytes that are
// not UTF-8 become a string JUCE's own functions read past the end of, so they are refused.
bool readString (juce::MemoryInputStream& in, juce::String& text)
{
    const auto* start = static_cast<const char*> (in.getData()) + in.getPosition();
    const auto remaining = (size_t)(in.getDataSize() - (size_t)in.getPosition());
    const auto* end = static_cast<const char*> (std::memchr (start, 0, remaining));

    if (end == nullptr || !veltostate::isWellFormedUtf8 (start))
        return false;

    text = juce::String::fromUTF8 (start, (int)(end - start));
    in.skipNextBytes (end - start + 1);
    return true;
}

// Every pair the count announces, each whole.
bool readPairs (const void* data, size_t size, juce::StringPairArray& properties)
{
    juce::MemoryInputStream in (data, size, false);
    const auto count = in.readInt();

    if (count < 0)
        return false;

    for (int i = 0; i < count; ++i)
    {
        juce::String key, value;

        if (!readString (in, key) || !readString (in, value) || key.isEmpty())
            return false;

        properties.set (key, value);
    }

    return true;
}

// Whether text lies among the element's children. PropertiesFile turns an element value back into
// single-line text, and JUCE then writes a null line break (strlen of a null pointer) for an
// element with children that follows text. A settings value holds no text.
bool holdsText (const juce::XmlElement& element)
{
    for (const auto* child : element.getChildIterator())
        if (child->isTextElement() || holdsText (*child))
            return true;

    return false;
}

// The text JUCE's parser reads from the file: the file's own bytes after a UTF-8 byte-order mark,
// up to the first zero byte, or a string converted from UTF-16. Well-formed UTF-8 (which the scan
// requires) turns into a string unchanged, so the parse below reads what JUCE's would.
bool readXml (const juce::MemoryBlock& bytes, juce::StringPairArray& properties)
{
    // Zeros after the end, so that the byte-order marks may be looked for in any file.
    const char zeros[3]{};
    juce::MemoryBlock terminated (bytes);
    terminated.append (zeros, sizeof (zeros));
    const auto* raw = static_cast<const char*> (terminated.getData());
    juce::String text;

    if (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (raw) ||
        juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (raw))
    {
        text = juce::String::createStringFromData (bytes.getData(), (int)bytes.getSize());

        if (!veltostate::xmlNestsWithin (text, maxDepth, kSettingsText))
            return false;
    }
    else
    {
        if (juce::CharPointer_UTF8::isByteOrderMark (raw))
            raw += 3;

        if (!veltostate::xmlNestsWithin (raw, maxDepth, kSettingsText))
            return false;

        text = juce::String::fromUTF8 (raw, (int)std::strlen (raw));
    }

    const auto xml = juce::parseXML (text);

    if (xml == nullptr || !xml->hasTagName ("PROPERTIES"))
        return false;

    for (const auto* value : xml->getChildWithTagNameIterator ("VALUE"))
    {
        const auto name = value->getStringAttribute ("name");

        if (holdsText (*value))
            return false;

        if (name.isNotEmpty())
            properties.set (name, value->getFirstChildElement() != nullptr
                                      ? value->getFirstChildElement()->toString (
                                            juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                      : value->getStringAttribute ("val"));
    }

    return true;
}

bool startsWith (const juce::MemoryBlock& bytes, const char* magic)
{
    return bytes.getSize() >= 4 && std::memcmp (bytes.getData(), magic, 4) == 0;
}

Check readProperties (const juce::MemoryBlock& bytes, juce::StringPairArray& properties)
{
    const auto* afterMagic = static_cast<const char*> (bytes.getData()) + 4;

    if (startsWith (bytes, kPairsMagic))
        return damagedUnless (readPairs (afterMagic, bytes.getSize() - 4, properties));

    if (!startsWith (bytes, kCompressedPairsMagic))
        return damagedUnless (readXml (bytes, properties));

    juce::MemoryInputStream compressed (afterMagic, bytes.getSize() - 4, false);
    juce::GZIPDecompressorInputStream expanding (compressed);
    juce::MemoryBlock expanded;

    if (expanding.readIntoMemoryBlock (expanded, maxExpandedBytes + 1) > (size_t)maxExpandedBytes)
        return {false, "expands to more than " + juce::String (maxExpandedBytes / (1024 * 1024)) + " MB"};

    return damagedUnless (readPairs (expanded.getData(), expanded.getSize(), properties));
}

// The plug-in's state is JUCE's MemoryBlock text around the processor's saved state.
bool isPluginState (const juce::String& text)
{
    const auto bytes = veltostate::decodeMemoryBlockText (text, veltostate::maxStateBytes);

    if (!bytes.has_value())
        return false;

    const auto xml = veltostate::readStateXml (bytes->getData(), (int)bytes->getSize());
    return xml != nullptr && xml->getTagName().equalsIgnoreCase ("PARAMS");
}

// JUCE parses values as XML again: the audio setup when the app asks for it, and every value when
// it saves the file. The parser reads elements only from a text whose first mark is '<'.
Check checkValues (const juce::StringPairArray& properties)
{
    for (const auto& value : properties.getAllValues())
        if (value.trimStart().startsWithChar ('<') && !veltostate::xmlNestsWithin (value, maxDepth, kSettingsText))
            return damagedUnless (false);

    if (properties.containsKey ("filterState") && !isPluginState (properties["filterState"]))
        return {false, "holds a plug-in state that is damaged"};

    return {};
}
} // namespace

Check checkSettingsFile (const juce::File& file)
{
    juce::MemoryBlock bytes;
    bool absent = false;

    if (const auto read = readFile (file, bytes, absent); !read.readable || absent)
        return read;

    juce::StringPairArray properties;

    if (const auto parsed = readProperties (bytes, properties); !parsed.readable)
        return parsed;

    return checkValues (properties);
}
} // namespace veltosettings

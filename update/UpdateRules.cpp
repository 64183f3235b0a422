#include "UpdateRules.h"

#include "SafeJson.h"
#include "UpdateSite.h"

#include <cstring>
#include <limits>

namespace brupdate
{
namespace
{
bool isAsciiDigit (juce::juce_wchar c) noexcept
{
    return c >= '0' && c <= '9';
}

// Absurdly long numbers saturate rather than wrap, so they still compare as very large.
int leadingNumber (const juce::String& part)
{
    constexpr juce::int64 limit = std::numeric_limits<int>::max();
    juce::int64 value = 0;

    for (auto p = part.getCharPointer(); isAsciiDigit (*p); ++p)
        value = juce::jmin (limit, value * 10 + (*p - '0'));

    return static_cast<int> (value);
}

// After "http://127.0.0.1:" only a port may follow before the path; anything else (such as
// "80@elsewhere.com") would make another host the real destination.
bool isPortThenPath (juce::String rest)
{
    const auto end = rest.indexOfAnyOf ("/?#");
    const auto port = end < 0 ? rest : rest.substring (0, end);
    return port.isNotEmpty() && port.containsOnly ("0123456789");
}

// RFC 3986 characters, less the quotes and "$" that some shells still treat specially: a link
// that needs anything else is not one the maker would publish.
bool isPlainUriText (const juce::String& url)
{
    constexpr const char* allowed = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                                    "-._~:/?#[]@!&()*+,;=%";

    for (auto p = url.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (c > 127 || std::strchr (allowed, (int)c) == nullptr)
            return false;

        if (c == '%' && !(juce::CharacterFunctions::getHexDigitValue (p[0]) >= 0 &&
                          juce::CharacterFunctions::getHexDigitValue (p[1]) >= 0))
            return false;
    }

    return true;
}

juce::StringArray notesFrom (const juce::var& value)
{
    juce::StringArray notes;

    if (auto* lines = value.getArray())
        for (const auto& line : *lines)
            if (auto text = line.toString().trim(); text.isNotEmpty())
                notes.add (text);

    return notes;
}
} // namespace

juce::Array<int> versionParts (juce::String version)
{
    version = version.trim();

    if (version.startsWithChar ('v') || version.startsWithChar ('V'))
        version = version.substring (1);

    juce::Array<int> parts;

    if (version.isEmpty())
        return parts;

    juce::StringArray pieces;
    pieces.addTokens (version, ".", {});

    for (const auto& piece : pieces)
        parts.add (leadingNumber (piece));

    return parts;
}

int compareVersions (const juce::String& a, const juce::String& b)
{
    const auto partsA = versionParts (a);
    const auto partsB = versionParts (b);
    const auto count = juce::jmax (partsA.size(), partsB.size());

    for (int i = 0; i < count; ++i)
    {
        const auto x = partsA[i];
        const auto y = partsB[i];

        if (x != y)
            return x < y ? -1 : 1;
    }

    return 0;
}

bool acceptableUrl (const juce::String& url)
{
    return isPlainUriText (url) && url.startsWithIgnoreCase ("https://");
}

bool isLoopbackHttp (const juce::String& url)
{
    if (!isPlainUriText (url))
        return false;

    if (url.startsWithIgnoreCase ("http://127.0.0.1/") || url.startsWithIgnoreCase ("http://localhost/"))
        return true;

    for (auto prefix : {"http://127.0.0.1:", "http://localhost:"})
        if (url.startsWithIgnoreCase (prefix))
            return isPortThenPath (url.substring ((int)strlen (prefix)));

    return false;
}

juce::String absolute (const juce::String& link)
{
    return link.startsWithChar ('/') ? siteRoot() + link : link;
}

bool isValidFeed (const juce::var& document)
{
    return isJsonObject (document) && clampedInteger (document["schema"], -2, 2) == 1 &&
           isJsonObject (document["products"]);
}

bool isAnnounceable (const Release& release)
{
    return release.id.isNotEmpty() && release.version.isNotEmpty() && compareVersions (release.version, "0") > 0 &&
           acceptableUrl (release.url);
}

Release releaseFromFeed (const juce::var& document, const juce::String& productId)
{
    if (!isValidFeed (document) || productId.isEmpty())
        return {};

    const auto product = document["products"][juce::Identifier (productId)];
    const auto platform = product[platformKey()];

    if (!isJsonObject (product) || !isJsonObject (platform))
        return {};

    Release release;
    release.id = productId;
    const auto name = product["name"].toString();
    release.name = name.trim().isEmpty() ? productId : name;
    release.page = absolute (product["page"].toString());
    release.date = product["date"].toString();
    release.critical = isTrue (product["critical"]);
    release.notes = notesFrom (product["notes"]);
    release.version = platform["version"].toString().trim();
    release.url = absolute (platform["url"].toString().trim());
    release.sha256 = platform["sha256"].toString().trim().toLowerCase();
    release.size = clampedInteger (platform["size"], 0, kLargestInteger);

    if (!acceptableUrl (release.page))
        release.page = {};

    return isAnnounceable (release) ? release : Release{};
}
} // namespace brupdate

/*
 * Turns font files compiled into BinaryData into JUCE typefaces and hands out fonts at a requested
 * height. Each typeface accessor parses its resource once, through typefaceFromMemory, into a
 * function-local static. The public font makers pass a typeface and height to withSansFallback or
 * withMonoFallback, which switch to a system font when the typeface is null, so callers get a
 * usable font either way.
 */
#include "BxFonts.h"

#include <BinaryData.h>

namespace Fonts
{
namespace
{
juce::Typeface::Ptr embedded (const char* data, int size)
{
    return typefaceFromMemory (data, static_cast<size_t> (size));
}
} // namespace

juce::Typeface::Ptr typefaceFromMemory (const void* data, size_t size)
{
    // Missing or empty data gives a null Ptr rather than a failed parse, and the fallback helpers
    // treat null as "use a system font".
    if (data == nullptr || size == 0)
        return nullptr;

    return juce::Typeface::createSystemTypefaceFor (data, size);
}

// Function-local statics: parsed on first use from any thread, shared by every editor, kept until exit.
juce::Typeface::Ptr oswaldTypeface()
{
    static const auto typeface = embedded (BinaryData::Oswald_ttf, BinaryData::Oswald_ttfSize);
    return typeface;
}

juce::Typeface::Ptr righteousTypeface()
{
    static const auto typeface = embedded (BinaryData::Righteous_ttf, BinaryData::Righteous_ttfSize);
    return typeface;
}

juce::Typeface::Ptr monoBoldTypeface()
{
    static const auto typeface = embedded (BinaryData::SpaceMonoBold_ttf, BinaryData::SpaceMonoBold_ttfSize);
    return typeface;
}

juce::Typeface::Ptr monoTypeface()
{
    static const auto typeface = embedded (BinaryData::SpaceMono_ttf, BinaryData::SpaceMono_ttfSize);
    return typeface;
}

juce::Typeface::Ptr bebasTypeface()
{
    static const auto typeface = embedded (BinaryData::BebasNeue_ttf, BinaryData::BebasNeue_ttfSize);
    return typeface;
}

juce::Typeface::Ptr handTypeface()
{
    static const auto typeface = embedded (BinaryData::Caveat_ttf, BinaryData::Caveat_ttfSize);
    return typeface;
}

juce::Font withSansFallback (juce::Typeface::Ptr typeface, float height)
{
    if (typeface != nullptr)
        return juce::FontOptions (typeface).withHeight (height);

    // Without the embedded face, the default sans serif at the same height, in bold.
    return juce::FontOptions (height, juce::Font::bold);
}

juce::Font withMonoFallback (juce::Typeface::Ptr typeface, float height, bool bold)
{
    if (typeface != nullptr)
        return juce::FontOptions (typeface).withHeight (height);

    // The fallback asks for the platform's monospaced family by style name, so the bold flag still
    // decides the weight even though no embedded face exists.
    return juce::FontOptions (juce::Font::getDefaultMonospacedFontName(), bold ? "Bold" : "Regular", height);
}

juce::Font engraved (float height)
{
    return withSansFallback (oswaldTypeface(), height);
}

juce::Font righteous (float height)
{
    return withSansFallback (righteousTypeface(), height);
}

juce::Font hand (float height)
{
    return withSansFallback (handTypeface(), height);
}

juce::Font mono (float height, bool bold)
{
    // The bold flag picks the embedded face and is also passed on, so the fallback keeps the same
    // weight.
    return withMonoFallback (bold ? monoBoldTypeface() : monoTypeface(), height, bold);
}
} // namespace Fonts

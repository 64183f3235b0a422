/*
 * Tests the kit's font helpers. Each embedded typeface factory must load with its family and style
 * and return the same shared object on every call. The sized font helpers must use those typefaces
 * at exactly the height asked, with no extra kerning or horizontal scaling. Bytes that are not a
 * font, or a null or zero-length buffer, must give no typeface, and the fallback helpers then pick
 * the system sans-serif or monospaced font.
 */
#include "kit/BxFonts.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Holds the factory function rather than its result, so each case can call it twice and compare
// the pointers.
struct TypefaceCase
{
    const char* what;
    std::function<juce::Typeface::Ptr()> typeface;
    const char* family;
    const char* style;
};

// Holds a font built when the case array is initialized, together with the family, style and
// height it must report.
struct FontCase
{
    const char* what;
    juce::Font font;
    const char* family;
    const char* style;
    float height;
};
} // namespace

TEST (Fonts, EachEmbeddedTypefaceLoadsAsItsFamilyAndStyle)
{
    const TypefaceCase cases[] = {
        {"oswald", Fonts::oswaldTypeface, "Oswald", "Regular"},
        {"righteous", Fonts::righteousTypeface, "Righteous", "Regular"},
        {"mono bold", Fonts::monoBoldTypeface, "Space Mono", "Bold"},
        {"mono", Fonts::monoTypeface, "Space Mono", "Regular"},
        {"bebas", Fonts::bebasTypeface, "Bebas Neue", "Regular"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto typeface = c.typeface();
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getName(), c.family);
        EXPECT_EQ (typeface->getStyle(), c.style);
        // Parsed once, then shared.
        EXPECT_EQ (c.typeface().get(), typeface.get());
    }
}

TEST (Fonts, KitFontsUseTheEmbeddedFacesAtTheAskedHeight)
{
    const FontCase cases[] = {
        {"engraved", Fonts::engraved (12.5f), "Oswald", "Regular", 12.5f},
        {"righteous", Fonts::righteous (20.0f), "Righteous", "Regular", 20.0f},
        {"mono bold", Fonts::mono (11.0f, true), "Space Mono", "Bold", 11.0f},
        {"mono regular", Fonts::mono (9.0f, false), "Space Mono", "Regular", 9.0f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (c.font.getTypefaceName(), c.family);
        EXPECT_EQ (c.font.getTypefaceStyle(), c.style);
        EXPECT_FLOAT_EQ (c.font.getHeight(), c.height);
        EXPECT_EQ (c.font.getExtraKerningFactor(), 0.0f);
        EXPECT_EQ (c.font.getHorizontalScale(), 1.0f);
    }

    // Pointer equality shows that a kit font wraps the shared typeface rather than a fresh parse.
    EXPECT_EQ (Fonts::engraved (10.0f).getTypefacePtr().get(), Fonts::oswaldTypeface().get());
    EXPECT_EQ (Fonts::mono (11.0f, true).getTypefacePtr().get(), Fonts::monoBoldTypeface().get());
}

TEST (Fonts, BytesThatAreNoFontMakeNoTypeface)
{
    const char notAFont[] = "this is not a TrueType file, just some words of text";
    // sizeof includes the trailing NUL, so the whole text and its terminator are offered as font
    // bytes.
    EXPECT_EQ (Fonts::typefaceFromMemory (notAFont, sizeof (notAFont)), nullptr);
    // A null pointer with size 0, and a real buffer with size 0, must both give null.
    EXPECT_EQ (Fonts::typefaceFromMemory (nullptr, 0), nullptr);
    EXPECT_EQ (Fonts::typefaceFromMemory (notAFont, 0), nullptr);
}

TEST (Fonts, WithoutATypefaceTheSystemFontsStandIn)
{
    // With no typeface, the sans fallback comes out bold at the given height. The mono fallbacks
    // below follow their bold flag through the style name.
    const auto sans = Fonts::withSansFallback (nullptr, 14.0f);
    EXPECT_EQ (sans.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_TRUE (sans.isBold());
    EXPECT_FLOAT_EQ (sans.getHeight(), 14.0f);

    const auto monoBold = Fonts::withMonoFallback (nullptr, 11.0f, true);
    EXPECT_EQ (monoBold.getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
    EXPECT_EQ (monoBold.getTypefaceStyle(), "Bold");
    EXPECT_FLOAT_EQ (monoBold.getHeight(), 11.0f);

    const auto mono = Fonts::withMonoFallback (nullptr, 11.0f, false);
    EXPECT_EQ (mono.getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
    EXPECT_EQ (mono.getTypefaceStyle(), "Regular");
}

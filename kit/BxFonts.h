#pragma once

#include <juce_graphics/juce_graphics.h>

// The kit's typefaces travel inside the plug-in; each is parsed once per process and shared.
// A typeface that cannot be made (null Ptr) gives way to a system font.
namespace Fonts
{
juce::Typeface::Ptr oswaldTypeface();
juce::Typeface::Ptr righteousTypeface();
juce::Typeface::Ptr monoBoldTypeface();
juce::Typeface::Ptr monoTypeface();
juce::Typeface::Ptr bebasTypeface();
// A felt-tip hand, for what people write on labels themselves.
juce::Typeface::Ptr handTypeface();

juce::Font engraved (float height);
juce::Font righteous (float height);
juce::Font hand (float height);
// The kit always asks for bold; the regular face is there for products that want it.
juce::Font mono (float height, bool bold);

// The building blocks of the fonts above, over any typeface; null selects the fallback.
juce::Typeface::Ptr typefaceFromMemory (const void* data, size_t size);
juce::Font withSansFallback (juce::Typeface::Ptr typeface, float height);
juce::Font withMonoFallback (juce::Typeface::Ptr typeface, float height, bool bold);
} // namespace Fonts

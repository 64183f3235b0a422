#include "RackPanel.h"

namespace
{
// Titles are often typed letter-spaced ("C A S S E T T E"); the panel spaces its letters
// itself, so such spacing is taken out again. Ordinary multi-word titles are left alone.
juce::String cleanTitle (const juce::String& text)
{
    juce::StringArray tokens;
    tokens.addTokens (text, " ", "");
    tokens.removeEmptyStrings();

    const auto count = tokens.size();
    int singleLetters = 0;

    for (const auto& token : tokens)
        if (token.length() == 1)
            ++singleLetters;

    if (count >= 4 && singleLetters >= count - 1)
        return text.removeCharacters (" ");

    return text;
}
} // namespace

RackPanel::RackPanel (juce::String titleText, juce::String subtitleText, const Bx::Finish& finishToUse,
                      const juce::String& version)
    : title (cleanTitle (titleText)), subtitle (cleanTitle (subtitleText)), finish (finishToUse)
{
    versionLine = cleanTitle (title).toUpperCase() + "   v" + version;

    setOpaque (true);
    setInterceptsMouseClicks (false, true);
}

void RackPanel::paint (juce::Graphics& g)
{
    if (getLocalBounds().isEmpty())
        return;

    const auto width = (float)getWidth();
    const auto height = (float)getHeight();
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto pixelWidth = juce::jmax (1, juce::roundToInt (scale * width));
    const auto pixelHeight = juce::jmax (1, juce::roundToInt (scale * height));

    if (!cache.isValid() || cache.getWidth() != pixelWidth || cache.getHeight() != pixelHeight ||
        std::abs (scale - cacheScale) > 0.001f)
    {
        // Not cleared: the face covers every pixel.
        cache = juce::Image (juce::Image::ARGB, pixelWidth, pixelHeight, false);
        cacheScale = scale;

        juce::Graphics face (cache);
        face.addTransform (juce::AffineTransform::scale ((float)pixelWidth / width, (float)pixelHeight / height));
        renderFace (face);
    }

    g.drawImageTransformed (cache,
                            juce::AffineTransform::scale (width / (float)pixelWidth, height / (float)pixelHeight));
}

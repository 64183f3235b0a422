/*
 * Holds the software image and the unit-scaled graphics context the art is drawn with, plus
 * effects the vector API cannot give directly. shadow moves a path into pixel space, fills it into
 * a single-channel mask, blurs it with repeated box passes and draws it back with the scale
 * undone. innerShadow reuses shadow on a frame around the shape, clipped to the shape. grain and
 * brushed edit the image's pixels directly over a unit rectangle mapped by toPixels, while screw
 * and print draw through the scaled context.
 */
#include "ArtCanvas.h"

#include <vector>

// The struct's member order (scale, image, g) matters: g is built on image, so image must already
// exist. The image is cleared and software-backed, so BitmapData reaches its pixels directly.
ArtCanvas::ArtCanvas (int widthUnits, int heightUnits, float pixelsPerUnit, juce::Image::PixelFormat format)
    : scale (pixelsPerUnit),
      image (format, juce::roundToInt ((float)widthUnits * pixelsPerUnit),
             juce::roundToInt ((float)heightUnits * pixelsPerUnit), true, juce::SoftwareImageType()),
      g (image)
{
    // From here on every drawing call is in units; pixel-level effects such as drawMask must
    // divide this scale back out.
    g.addTransform (juce::AffineTransform::scale (pixelsPerUnit));
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
}

juce::Rectangle<int> ArtCanvas::toPixels (juce::Rectangle<float> units) const
{
    // Scaled to pixels, grown to whole pixels and cut to the image, so pixel loops stay in bounds.
    // At scale 2, units from x 1.2 with width 3 become pixels 2.4..8.4, hence x 2 with width 7.
    return (units * scale).getSmallestIntegerContainer().getIntersection (image.getBounds());
}

namespace ArtPaint
{
namespace
{
// One box pass along rows (step 1) or columns (step = width); three passes approximate a Gaussian.
void boxPass (std::vector<float>& values, int count, int stride, int lines, int lineStep, int radius)
{
    // Each of the `lines` lines has `count` samples spaced `stride` apart, and line starts are
    // `lineStep` apart. The line is copied first, so the running sum reads unblurred values while
    // results are written in place.
    std::vector<float> line ((size_t)count);
    const float norm = 1.0f / (float)(2 * radius + 1);

    for (int l = 0; l < lines; ++l)
    {
        float* start = values.data() + (size_t)l * (size_t)lineStep;

        for (int i = 0; i < count; ++i)
            line[(size_t)i] = start[(size_t)i * (size_t)stride];

        float sum = 0.0f;
        // Samples past either end repeat the edge value: for radius 2 the first window is line[0]
        // three times plus line[1] and line[2].
        for (int i = -radius; i <= radius; ++i)
            sum += line[(size_t)juce::jlimit (0, count - 1, i)];

        for (int i = 0; i < count; ++i)
        {
            start[(size_t)i * (size_t)stride] = sum * norm;
            // Slide the window one step: add the sample entering on the right and drop the one
            // leaving on the left, both clamped like the first window.
            sum += line[(size_t)juce::jmin (count - 1, i + radius + 1)] - line[(size_t)juce::jmax (0, i - radius)];
        }
    }
}

// A blurred coverage mask in pixels, ready to be drawn with a colour at `area`'s origin.
juce::Image blurredMask (const juce::Path& pixelShape, juce::Rectangle<int> area, int radius)
{
    // The shape is filled relative to `area`'s corner. The Graphics lives in its own scope, so
    // drawing is finished before the pixels are read.
    juce::Image mask (juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics mg (mask);
        mg.setColour (juce::Colours::white);
        mg.fillPath (pixelShape, juce::AffineTransform::translation (-area.toFloat().getPosition()));
    }

    const int w = area.getWidth(), h = area.getHeight();
    std::vector<float> values ((size_t)(w * h));
    {
        juce::Image::BitmapData data (mask, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                values[(size_t)(y * w + x)] = (float)*data.getPixelPointer (x, y);
    }

    if (radius > 0)
    {
        // Three box passes of half the radius: close to a Gaussian whose spread is about the radius.
        const int r = juce::jmax (1, radius / 2);
        // Each pass blurs rows, then columns. For example, radius 5 gives boxes of half-width 2,
        // five samples wide.
        for (int pass = 0; pass < 3; ++pass)
        {
            // Rows: w samples one apart, on h lines starting w apart; the next call swaps these
            // for columns.
            boxPass (values, w, 1, h, w, r);
            boxPass (values, h, w, w, 1, r);
        }
    }

    // Results are rounded and clamped back into bytes; with radius 0 this writes back the
    // unblurred coverage.
    juce::Image::BitmapData data (mask, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            *data.getPixelPointer (x, y) =
                (juce::uint8)juce::jlimit (0, 255, juce::roundToInt (values[(size_t)(y * w + x)]));

    return mask;
}

void drawMask (ArtCanvas& canvas, const juce::Image& mask, juce::Point<int> origin, juce::Colour colour)
{
    canvas.g.saveState();
    // Cancelling the unit scale makes one mask pixel cover one image pixel, matching the pixel
    // origin that shadow computed; the saved state confines this to the mask.
    canvas.g.addTransform (juce::AffineTransform::scale (1.0f / canvas.scale));
    canvas.g.setColour (colour);
    // Passing true uses the mask as alpha for the current colour instead of drawing its grey
    // levels.
    canvas.g.drawImageAt (mask, origin.x, origin.y, true);
    canvas.g.restoreState();
}

float signedRandom (juce::Random& random)
{
    return random.nextFloat() * 2.0f - 1.0f;
}

void addToPixel (juce::Image::BitmapData& data, int x, int y, float delta)
{
    // Reads the pixel as RGB, so this expects an RGB canvas; alpha is forced to 255, and each
    // channel is shifted by delta and clamped.
    auto* p = reinterpret_cast<juce::PixelRGB*> (data.getPixelPointer (x, y));
    const auto shift = [delta] (juce::uint8 c)
    { return (juce::uint8)juce::jlimit (0, 255, juce::roundToInt ((float)c + delta)); };
    p->setARGB (255, shift (p->getRed()), shift (p->getGreen()), shift (p->getBlue()));
}
} // namespace

void shadow (ArtCanvas& canvas, const juce::Path& shape, juce::Colour colour, float radius, juce::Point<float> offset)
{
    auto pixelShape = shape;
    // Offset first, then scale, so `offset` is in units: (0, 6) at scale 2 moves the mask 12
    // pixels down.
    pixelShape.applyTransform (juce::AffineTransform::translation (offset).scaled (canvas.scale));
    const int r = juce::roundToInt (radius * canvas.scale);
    // The margin of 2r + 2 pixels exceeds the blur's reach of three passes at half the radius, so
    // the mask border does not cut the soft edge.
    const auto area = pixelShape.getBounds().getSmallestIntegerContainer().expanded (r * 2 + 2);
    drawMask (canvas, blurredMask (pixelShape, area, r), area.getPosition(), colour);
}

void innerShadow (ArtCanvas& canvas, const juce::Path& shape, juce::Colour colour, float radius,
                  juce::Point<float> offset)
{
    const auto bounds = shape.getBounds();
    juce::Path surround;
    // Even-odd filling of a large rectangle with the shape inside gives a frame with the shape as
    // its hole. A margin of three radii plus the offset keeps the frame's outer edge from blurring
    // into the hole.
    surround.addRectangle (bounds.expanded (radius * 3.0f + std::abs (offset.x) + std::abs (offset.y)));
    surround.addPath (shape);
    surround.setUsingNonZeroWinding (false);

    canvas.g.saveState();
    // Only the part of the frame's shadow that falls inside the shape survives.
    canvas.g.reduceClipRegion (shape);
    shadow (canvas, surround, colour, radius, offset);
    canvas.g.restoreState();
}

void grain (ArtCanvas& canvas, juce::Rectangle<float> area, float amount, juce::int64 seed)
{
    // Seeding makes the noise repeat exactly for the same seed and area; amount 0.1 shifts each
    // pixel by up to about 25 levels.
    juce::Random random (seed);
    const auto pixels = canvas.toPixels (area);
    juce::Image::BitmapData data (canvas.image, juce::Image::BitmapData::readWrite);

    for (int y = pixels.getY(); y < pixels.getBottom(); ++y)
        for (int x = pixels.getX(); x < pixels.getRight(); ++x)
            addToPixel (data, x, y, signedRandom (random) * amount * 255.0f);
}

void brushed (ArtCanvas& canvas, juce::Rectangle<float> area, float amount, juce::int64 seed)
{
    juce::Random random (seed);
    const auto pixels = canvas.toPixels (area);
    const int w = pixels.getWidth();
    std::vector<float> streak ((size_t)w);
    juce::Image::BitmapData data (canvas.image, juce::Image::BitmapData::readWrite);

    for (int y = pixels.getY(); y < pixels.getBottom(); ++y)
    {
        for (auto& s : streak)
            s = signedRandom (random);

        // Long runs along the row are the brush strokes; each row gets its own.
        boxPass (streak, w, 1, 1, 0, 24);
        // Two passes of radius 24 smooth the noise into long runs, but averaging also shrinks it,
        // which the factor 5 below makes up for; each row draws w values for its streak and then
        // one for its tone.
        boxPass (streak, w, 1, 1, 0, 24);
        const float rowTone = signedRandom (random) * 0.35f;

        for (int x = 0; x < w; ++x)
            addToPixel (data, pixels.getX() + x, y, (streak[(size_t)x] * 5.0f + rowTone) * amount * 255.0f);
    }
}

void screw (ArtCanvas& canvas, juce::Point<float> centre, float radius, float angle)
{
    auto& g = canvas.g;
    const auto disc = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);

    juce::Path head;
    head.addEllipse (disc);
    shadow (canvas, head, juce::Colours::black.withAlpha (0.7f), radius * 0.35f, {0.0f, radius * 0.25f});

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffc9c2b8), disc.getX(), disc.getY(),
                                             juce::Colour (0xff4a433d), disc.getRight(), disc.getBottom(), false));
    g.fillEllipse (disc);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff8c857c), centre.x, disc.getY() + radius * 0.3f,
                                             juce::Colour (0xff2e2925), centre.x, disc.getBottom(), false));
    g.fillEllipse (disc.reduced (radius * 0.16f));

    // Cross slot: a dark cut with a light lower lip where the light catches it.
    const auto arm = juce::Point<float> (std::cos (angle), std::sin (angle)) * radius * 0.62f;
    // Perpendicular to arm, so the two slots form a cross turned by `angle`.
    const auto across = juce::Point<float> (-arm.y, arm.x);
    for (const auto d : {arm, across})
    {
        g.setColour (juce::Colours::white.withAlpha (0.25f));
        // The lip is drawn first, 0.09 radii lower and a little wider, so the dark cut over it
        // leaves only a light edge below.
        g.drawLine ({centre - d + juce::Point<float> (0.0f, radius * 0.09f),
                     centre + d + juce::Point<float> (0.0f, radius * 0.09f)},
                    radius * 0.26f);
        g.setColour (juce::Colour (0xff15110e));
        g.drawLine ({centre - d, centre + d}, radius * 0.24f);
    }

    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawEllipse (disc, radius * 0.06f);
}

void print (ArtCanvas& canvas, const juce::String& text, juce::Rectangle<float> area, juce::Font font,
            juce::Colour colour, juce::Justification justification)
{
    auto& g = canvas.g;
    g.setFont (font);
    // The shadow's alpha follows the ink's, so ink at alpha 0.5 gets a shadow of 0.275. The shadow
    // is drawn first so the ink covers it.
    g.setColour (juce::Colours::black.withAlpha (0.55f * colour.getFloatAlpha()));
    g.drawText (text, area.translated (0.0f, 0.6f), justification, false);
    g.setColour (colour);
    g.drawText (text, area, justification, false);
}
} // namespace ArtPaint

#include "BxEditorBase.h"

namespace
{
brupdate::Style pillStyle()
{
    brupdate::Style style;
    style.pill = Bx::Palette::orange;
    style.pillText = juce::Colour (0xFFFFFFFF);
    style.panel = Bx::Palette::ink;
    style.text = Bx::Palette::cream;
    style.muted = Bx::Palette::labelGrey;
    style.accent = Bx::Palette::orange;
    style.font = Fonts::engraved (11.0f);
    style.radius = 3.0f;
    return style;
}

// The caption the pill will show; until a release is known a placeholder version sizes it.
int pillCaptionWidth (const brupdate::UpdatePill& pill)
{
    const auto version = brupdate::isAnnounceable (pill.release) ? pill.release.version : juce::String ("0.0.0");
    const auto caption = pill.style.label + " " + version;
    return juce::roundToInt (juce::GlyphArrangement::getStringWidth (pill.style.font.withHeight (12.4f), caption));
}
} // namespace

BxEditorBase::BxEditorBase (juce::AudioProcessor& audioProcessor, juce::String title, juce::String subtitle,
                            const Bx::Finish& finish, const Product& product)
    : juce::AudioProcessorEditor (audioProcessor),
      rack (std::move (title), std::move (subtitle), finish, product.version)
{
    setLookAndFeel (&lnf);
    setOpaque (true);
    addAndMakeVisible (rack);

    updatePill = std::make_unique<brupdate::UpdatePill> (product.key, product.version, pillStyle());
    rack.addChildComponent (*updatePill);

    startTimer (33);
}

BxEditorBase::~BxEditorBase()
{
    // Stopped first, so tick() never runs on a half-destroyed editor.
    stopTimer();
    setLookAndFeel (nullptr);
}

void BxEditorBase::paint (juce::Graphics& g)
{
    // Only what the opaque rack panel leaves uncovered; JUCE does not clip away a scaled child.
    g.excludeClipRegion (rack.getBoundsInParent());
    g.fillAll (Bx::Palette::ink);
}

void BxEditorBase::resized()
{
    if (baseWidth < 1 || baseHeight < 1)
        return;

    // Only the width decides; a window of another aspect ratio shows ink below or beside the panel.
    scale = std::max (minScale, std::min (1.5f, (float)getWidth() / (float)baseWidth));

    rack.setTransform ({});
    rack.setBounds (0, 0, baseWidth, baseHeight);
    rack.setTransform (juce::AffineTransform::scale (scale));

    if (updatePill != nullptr)
        placeUpdatePill();
}

// Right-aligned in the title strip and centred on it vertically.
void BxEditorBase::placeUpdatePill()
{
    const auto side = rack.finish.woodCheeks ? 22 : 30;
    const auto titleWidth = std::max (28, rack.getWidth() - 2 * side) - 28;
    const auto stripHeight = std::min (40, std::max (10, rack.getHeight()) - 10);
    const auto corner = std::min (54, titleWidth);
    const auto cornerSlack = (54 - corner) / 2;
    const auto captionWidth = std::max (72, pillCaptionWidth (*updatePill));

    const auto x = side + titleWidth + 4 - (captionWidth + corner + 20 + cornerSlack);
    const auto y = 13 + (stripHeight - 26) / 2;
    updatePill->setBounds (x, y, captionWidth + 20, 20);
}

BxEditorBase::TooltipsWhileHovered::TooltipsWhileHovered (BxEditorBase& owner) : editor (owner)
{
    editor.addMouseListener (this, true);
}

BxEditorBase::TooltipsWhileHovered::~TooltipsWhileHovered()
{
    editor.removeMouseListener (this);
}

void BxEditorBase::TooltipsWhileHovered::mouseEnter (const juce::MouseEvent&)
{
    if (!editor.tooltips.has_value())
        editor.tooltips.emplace (&editor, 600);
}

// Moving between the editor's children leaves one child for another inside the editor.
void BxEditorBase::TooltipsWhileHovered::mouseExit (const juce::MouseEvent& e)
{
    if (!editor.getLocalBounds().toFloat().contains (e.getEventRelativeTo (&editor).position))
        editor.tooltips.reset();
}

void BxEditorBase::timerCallback()
{
    tick();
}

/*
 * Draws a modal card over the editor with the release's title, the user's version, up to six note
 * lines and download, skip and close buttons. resized works out how many note rows fit and places
 * the card and buttons. paint spends a shrinking height budget on the title, the subtitle and then
 * the notes. Every way out, whether a button, Escape or a click outside the card, goes through
 * close, which hides the panel and asks its owner asynchronously to delete it.
 */
#include "DetailsPanel.h"

#include "OpenLink.h"
#include "UpdateFiles.h"

namespace brupdate
{
namespace
{
constexpr int kRowHeight = 16;
constexpr int kMaxRows = 6;
constexpr int kPadding = 14;

// The date part is added only when the release carries one.
juce::String subtitleFor (const Release& release, const juce::String& currentVersion)
{
    auto text = "You have " + currentVersion;

    if (release.date.isNotEmpty())
        text << juce::String::fromUTF8 ("  \xc2\xb7  released ") << release.date;

    return text;
}
} // namespace

// A release without notes still shows one generic bullet, so notes is never empty.
DetailsPanel::DetailsPanel (const Release& releaseToShow, const juce::String& currentVersion, const Style& panelStyle,
                            std::function<void()> closed, std::function<void (const juce::String&)> skipped)
    : release (releaseToShow), style (panelStyle), onClosed (std::move (closed)), onSkipped (std::move (skipped)),
      title (release.name + " " + release.version + " is available"), subtitle (subtitleFor (release, currentVersion)),
      notes (release.notes.isEmpty() ? juce::StringArray ("Fixes and improvements.") : release.notes),
      downloadButton ("DOWNLOAD " + release.version, style.accent, style.pillText, style.font, style.radius),
      skipButton ("SKIP THIS VERSION", juce::Colours::transparentBlack, style.muted, style.font, style.radius),
      closeButton (juce::String::fromUTF8 ("\xc3\x97"), juce::Colours::transparentBlack, style.muted, style.font,
                   style.radius)
{
    closeButton.setTooltip ("Close");

    for (auto* button : {&downloadButton, &skipButton, &closeButton})
        addAndMakeVisible (*button);

    // Critical releases cannot be skipped; resized then gives the download button the whole width.
    skipButton.setVisible (!release.critical);

    downloadButton.onClick = [this]
    {
        // The panel closes only when the browser opened; otherwise it stays open and the subtitle
        // line shows the failure instead.
        if (openInBrowser (release.url))
        {
            close();
            return;
        }

        problem = kBrowserFailed;
        repaint();
    };

    skipButton.onClick = [this]
    {
        // recordSkip's result is passed on as it is, and the panel closes whether or not the skip
        // was saved.
        const auto notSaved = recordSkip (release.id, release.version);

        if (onSkipped)
            onSkipped (notSaved);

        close();
    };

    closeButton.onClick = [this] { close(); };

    setWantsKeyboardFocus (true);
}

void DetailsPanel::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();

    // Counts the rows that fit below a 138-pixel allowance, at least one, capped by the number of
    // notes and by six: a height of 200 gives (200 - 138) / 16 = 3 rows, so five notes show three.
    visibleRows = juce::jmin (juce::jmax (1, (height - 138) / kRowHeight), notes.size(), kMaxRows);

    // A window narrower than the margins would give a negative size; the card then simply vanishes.
    const auto cardWidth = juce::jmax (0, juce::jmin (width, 360) - 20);
    // 118 pixels for the title, subtitle and buttons plus the rows, e.g. 118 + 16 * 3 = 166,
    // clamped to 20 less than the window height.
    const auto cardHeight = juce::jmax (0, juce::jmin (height - 20, 118 + kRowHeight * visibleRows));
    card = {width / 2 - cardWidth / 2, height / 2 - cardHeight / 2, cardWidth, cardHeight};

    closeButton.setBounds (card.getRight() - 30, card.getY() + 6, 24, 20);

    const auto inner = juce::jmax (0, cardWidth - 2 * kPadding);
    const auto textHeight = juce::jmax (0, cardHeight - 20);
    const auto buttonHeight = juce::jmin (26, textHeight);
    // Puts the buttons' bottom edge 10 pixels above the card's bottom: top + (cardHeight - 20) +
    // 10 - buttonHeight.
    const auto buttonTop = card.getY() + textHeight + 10 - buttonHeight;
    const auto downloadWidth = skipButton.isVisible() ? juce::jmin (inner / 2, 160) : inner;
    // When skip is hidden, download takes all of inner, so the gap and skip's width both come out
    // 0. With a 400-wide window, inner is 312, download 156, the gap 8 and skip 148.
    const auto gap = juce::jmin (8, inner - downloadWidth);

    downloadButton.setBounds (card.getX() + kPadding, buttonTop, downloadWidth, buttonHeight);
    skipButton.setBounds (card.getX() + kPadding + downloadWidth + gap, buttonTop, inner - downloadWidth - gap,
                          buttonHeight);
}

void DetailsPanel::paint (juce::Graphics& g)
{
    // Dims the whole editor; the larger, lower black rectangle drawn next sits under the card as
    // its shadow.
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8)115));

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8)89));
    g.fillRoundedRectangle (
        juce::Rectangle<int> (card.getX() - 2, card.getY() + 1, card.getWidth() + 4, card.getHeight() + 4).toFloat(),
        style.radius + 4.0f);

    g.setColour (style.panel);
    g.fillRoundedRectangle (card.toFloat(), style.radius + 2.0f);

    g.setColour (style.accent);
    g.fillRoundedRectangle (card.withWidth (4).toFloat(), 2.0f);

    const auto x = card.getX() + kPadding;
    auto y = card.getY() + 10;
    const auto inner = juce::jmax (0, card.getWidth() - 2 * kPadding);
    auto remaining = juce::jmax (0, card.getHeight() - 20);

    // The title leaves room for the close button in the card's corner.
    const auto titleHeight = juce::jmin (20, remaining);
    g.setColour (style.text);
    g.setFont (style.font.withHeight (13.5f));
    g.drawFittedText (title, {x, y, juce::jmax (0, inner - 22), titleHeight}, juce::Justification::centredLeft, 1,
                      0.7f);
    y += titleHeight;
    remaining -= titleHeight;

    const auto subtitleHeight = juce::jmin (16, remaining);
    g.setColour (problem.isEmpty() ? style.muted : style.accent);
    g.setFont (style.font.withHeight (10.0f).withStyle (juce::Font::plain));
    // While problem is set, it replaces the subtitle and is drawn in the accent colour.
    g.drawFittedText (problem.isEmpty() ? subtitle : problem, {x, y, inner, subtitleHeight},
                      juce::Justification::centredLeft, 1, 0.8f);
    y += subtitleHeight;
    remaining -= subtitleHeight;

    const auto gap = juce::jmin (10, remaining);
    paintNotes (g, x, y + gap, inner, remaining - gap);
}

void DetailsPanel::paintNotes (juce::Graphics& g, int x, int y, int width, int remaining) const
{
    const auto font = style.font.withHeight (11.0f).withStyle (juce::Font::plain);
    const auto bulletWidth = juce::jmin (10, width);

    for (int i = 0; i < juce::jmin (visibleRows, notes.size()); ++i)
    {
        // The last row shrinks to whatever budget is left instead of running past the card.
        const auto rowHeight = juce::jmin (kRowHeight, remaining);

        g.setColour (style.accent);
        g.fillEllipse ((float)x + (float)(bulletWidth - 4) * 0.5f, (float)y + (float)(rowHeight - 4) * 0.5f, 4.0f,
                       4.0f);

        g.setColour (style.text.withAlpha ((juce::uint8)230));
        g.setFont (font);
        g.drawFittedText (notes[i], {x + bulletWidth, y, width - bulletWidth, rowHeight},
                          juce::Justification::centredLeft, 1, 0.7f);

        y += rowHeight;
        remaining -= rowHeight;
    }
}

void DetailsPanel::mouseDown (const juce::MouseEvent& e)
{
    // Only clicks on the dimmed area outside the card close the panel.
    if (!card.contains (e.getPosition()))
        close();
}

bool DetailsPanel::keyPressed (const juce::KeyPress& key)
{
    // Only plain Escape closes the panel; any other key returns false so it passes on to other
    // components.
    if (key.getKeyCode() != juce::KeyPress::escapeKey || key.getModifiers().isAnyModifierKeyDown())
        return false;

    close();
    return true;
}

void DetailsPanel::close()
{
    setVisible (false);

    // Without a callback or a running message manager, the panel is only hidden and left for its
    // owner.
    if (!onClosed || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;

    // The owner deletes the panel once the click or key that closed it has been handled; a panel
    // that has gone by then (replaced, or its pill destroyed) takes its deletion request with it.
    juce::MessageManager::callAsync (
        [closed = onClosed, self = juce::Component::SafePointer<DetailsPanel> (this)]
        {
            // The callback is copied into the lambda and runs only while the panel that asked for
            // it still exists.
            if (self != nullptr)
                closed();
        });
}
} // namespace brupdate

#pragma once

#include "BrindleUpdate.h"
#include "FlatButton.h"

namespace brupdate
{
// Shown in place of the subtitle when DOWNLOAD could not start the browser; the panel stays open.
inline constexpr const char* kBrowserFailed = "Could not open your web browser.";

// The card laid over the whole editor when the pill is clicked: what the release brings, and
// download, skip and close.
class DetailsPanel : public juce::Component
{
public:
    DetailsPanel (const Release& release, const juce::String& currentVersion, const Style& style,
                  std::function<void()> onClosed, std::function<void (const juce::String& problem)> onSkipped);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;

    void close();

    const Release release;
    const Style style;
    std::function<void()> onClosed;
    std::function<void (const juce::String& problem)> onSkipped; // problem is empty when the skip was saved
    juce::String title;
    juce::String subtitle;
    juce::String problem; // empty unless something the user asked for did not happen
    juce::StringArray notes;
    int visibleRows = 0;
    juce::Rectangle<int> card;
    FlatButton downloadButton;
    FlatButton skipButton;
    FlatButton closeButton;

private:
    void paintNotes (juce::Graphics& g, int x, int y, int width, int remaining) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DetailsPanel)
};
} // namespace brupdate

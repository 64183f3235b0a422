#include "BrindleUpdate.h"

#include "DetailsPanel.h"
#include "UpdateRules.h"

namespace brupdate
{
UpdatePill::UpdatePill (const juce::String& product, const juce::String& runningVersion, const Style& pillStyle)
    : productId (product), currentVersion (runningVersion), style (pillStyle)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setVisible (false);
    service->addListener (this);
    service->checkIfDue();
    refresh();
}

UpdatePill::~UpdatePill()
{
    details.reset();
    service->removeListener (this);
}

void UpdatePill::refresh()
{
    const auto wasVisible = isVisible();
    release = service->availableUpdate (productId, currentVersion);
    const auto show = isAnnounceable (release);

    if (show)
        setTooltip (release.name + " " + release.version + " is available (you have " + currentVersion +
                    "). Click for details.");

    setVisible (show);
    repaint();

    if (wasVisible != show && onVisibilityChange)
        onVisibilityChange();
}

void UpdatePill::updateInfoChanged()
{
    refresh();
}

void UpdatePill::paint (juce::Graphics& g)
{
    if (!isAnnounceable (release))
        return;

    const auto shape = getLocalBounds().toFloat().reduced (0.5f);
    const auto fill = isMouseOver (true) ? style.pill.brighter (0.15f) : style.pill;

    g.setColour (fill);
    g.fillRoundedRectangle (shape, juce::jmin (style.radius, shape.getHeight() * 0.5f));

    g.setColour (style.pillText);
    g.setFont (style.font.withHeight (juce::jmin (style.font.getHeight(), shape.getHeight() * 0.62f)));
    g.drawFittedText (style.label + " " + release.version, getLocalBounds().reduced (4, 0),
                      juce::Justification::centred, 1, 0.7f);
}

void UpdatePill::mouseEnter (const juce::MouseEvent&)
{
    repaint();
}

void UpdatePill::mouseExit (const juce::MouseEvent&)
{
    repaint();
}

void UpdatePill::mouseUp (const juce::MouseEvent& e)
{
    const auto at = e.position;
    const auto releasedInside = at.x >= 0.0f && at.x < (float)getWidth() && at.y >= 0.0f && at.y < (float)getHeight();

    if (!releasedInside || !isAnnounceable (release))
        return;

    if (onClick)
        onClick (release);
    else
        showDetails();
}

void UpdatePill::showDetails()
{
    auto* top = getParentComponent();

    if (top == nullptr)
        return;

    while (auto* parent = top->getParentComponent())
        top = parent;

    std::unique_ptr<DetailsPanel> panel;

    if (isAnnounceable (release))
    {
        const SafePointer<UpdatePill> pill (this);
        panel = std::make_unique<DetailsPanel> (
            release, currentVersion, style,
            [pill]
            {
                if (pill != nullptr)
                    pill->details.reset();
            },
            [pill] (const juce::String& problem)
            {
                if (pill == nullptr)
                    return;

                if (problem.isNotEmpty())
                    pill->service->reportProblem (problem);

                pill->refresh();
            });
    }

    details = std::move (panel);

    if (details == nullptr)
        return;

    top->addAndMakeVisible (*details);
    details->setBounds (0, 0, top->getWidth(), top->getHeight());
    details->toFront (true);
}
} // namespace brupdate

#pragma once

#include "shell/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The small menu a right-click on the faceplate opens: the engineers' options, ticked when on.
class StudioMenu
{
public:
    explicit StudioMenu (VeltoProcessor& owner) : processor (owner) {}

    enum ItemIds
    {
        alignDryId = 1,
        linkedWowId
    };

    juce::PopupMenu build() const;
    // Opens at the mouse; the choice is applied when the menu closes.
    void show();
    void perform (int itemId);

    // What the face shows while an option is on; empty when both are off.
    static juce::String markFor (const brindle::StudioOptions& options);

    // Where the menu opens: a window of its own unless a parent component is given.
    juce::Component* menuParent = nullptr;

private:
    VeltoProcessor& processor;
    // A choice that arrives after the editor closed finds this gone and does nothing.
    std::shared_ptr<bool> lifetime = std::make_shared<bool> (true);
};

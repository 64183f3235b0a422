#include "StudioMenu.h"

juce::PopupMenu StudioMenu::build() const
{
    const auto options = processor.getStudioOptions();
    juce::PopupMenu menu;
    menu.addSectionHeader ("Studio Options");
    menu.addItem (alignDryId, "Align Dry with Wet (adds latency)", true, options.alignDry);
    menu.addItem (linkedWowId, "Linked Transport (one wow for both channels)", true, options.linkedWow);
    return menu;
}

void StudioMenu::show()
{
    build().showMenuAsync (juce::PopupMenu::Options().withMousePosition().withParentComponent (menuParent),
                           [this, alive = std::weak_ptr<bool> (lifetime)] (int itemId)
                           {
                               if (itemId != 0 && !alive.expired())
                                   perform (itemId);
                           });
}

void StudioMenu::perform (int itemId)
{
    auto options = processor.getStudioOptions();

    if (itemId == alignDryId)
        options.alignDry = !options.alignDry;
    else if (itemId == linkedWowId)
        options.linkedWow = !options.linkedWow;
    else
        return;

    processor.setStudioOptions (options);
}

juce::String StudioMenu::markFor (const brindle::StudioOptions& options)
{
    juce::StringArray words;

    if (options.alignDry)
        words.add ("ALIGNED");

    if (options.linkedWow)
        words.add ("LINKED");

    return words.joinIntoString (juce::String::fromUTF8 ("  \xc2\xb7  "));
}

#pragma once

#include "shell/PresetLibrary.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The preset menu the cassette label opens: the factory presets by group, the user's presets,
// then Save, Save As…, Rename…, Delete and Show Folder. Questions to the user go through the
// hooks below, which default to the kit's alert windows.
class PresetMenu
{
public:
    // The owner is the component dialogs are shown over and take their look from.
    PresetMenu (PresetLibrary& library, juce::Component& owner);

    enum ItemIds
    {
        firstFactoryId = 1,
        firstUserId = 1001,
        saveId = 3001,
        saveAsId,
        renameId,
        deleteId,
        showFolderId
    };

    juce::PopupMenu build() const;
    void show();
    void perform (int itemId);

    // Asks for a name (title, suggestion) and hands the answer on; nothing when cancelled.
    std::function<void (const juce::String&, const juce::String&, std::function<void (juce::String)>)> askName;
    // Asks a yes-or-no question and hands on the answer when it is yes.
    std::function<void (const juce::String&, std::function<void()>)> confirm;
    std::function<void (const juce::String&)> tell;
    std::function<void (const juce::File&)> revealFolder;
    // Where the menu opens: a window of its own unless a parent component is given.
    juce::Component* menuParent = nullptr;

private:
    void saveAs();
    void renameCurrent();
    void deleteCurrent();
    void finish (PresetLibrary::Result result, const juce::String& name, std::function<void()> overwrite);

    PresetLibrary& presets;
    juce::Component::SafePointer<juce::Component> owner;
    // Answers that arrive after the editor closed find this gone and do nothing.
    std::shared_ptr<bool> lifetime = std::make_shared<bool> (true);
};

#include "PresetMenu.h"

#include "shell/FactoryPresets.h"
#include "shell/PluginProcessor.h"
#include "update/OpenLink.h"

namespace
{
void askNameInAlertWindow (juce::Component* owner, const juce::String& title, const juce::String& suggestion,
                           std::function<void (juce::String)> answer)
{
    auto* window = new juce::AlertWindow (title, "Preset name:", juce::MessageBoxIconType::NoIcon, owner);

    if (owner != nullptr)
        window->setLookAndFeel (&owner->getLookAndFeel());

    window->addTextEditor ("name", suggestion);
    window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [window, answer] (int button)
                                 {
                                     if (button == 1)
                                         answer (window->getTextEditorContents ("name"));
                                 }),
                             true);
}
} // namespace

PresetMenu::PresetMenu (PresetLibrary& library, juce::Component& dialogOwner) : presets (library), owner (&dialogOwner)
{
    askName =
        [this] (const juce::String& title, const juce::String& suggestion, std::function<void (juce::String)> answer)
    { askNameInAlertWindow (owner.getComponent(), title, suggestion, std::move (answer)); };
    confirm = [this] (const juce::String& question, std::function<void()> yes)
    {
        juce::AlertWindow::showAsync (juce::MessageBoxOptions::makeOptionsOkCancel (juce::MessageBoxIconType::NoIcon,
                                                                                    "Velto", question, "Yes", "No",
                                                                                    owner.getComponent()),
                                      [yes] (int button)
                                      {
                                          if (button == 1)
                                              yes();
                                      });
    };
    tell = [this] (const juce::String& message)
    {
        juce::AlertWindow::showAsync (juce::MessageBoxOptions::makeOptionsOk (juce::MessageBoxIconType::NoIcon, "Velto",
                                                                              message, {}, owner.getComponent()),
                                      std::function<void (int)>{});
    };
    revealFolder = [] (const juce::File& folder)
    {
        folder.createDirectory();
        brupdate::openFolder (folder);
    };
}

juce::PopupMenu PresetMenu::build() const
{
    juce::PopupMenu menu;
    const auto entries = presets.entries();
    juce::String group;
    int userCount = 0;

    for (const auto& entry : entries)
    {
        if (entry.factoryIndex >= 0)
        {
            if (entry.group != group)
                menu.addSectionHeader (group = entry.group);

            menu.addItem (firstFactoryId + entry.factoryIndex, entry.name, true, entry.isCurrent);
        }
        else
        {
            if (userCount == 0)
                menu.addSectionHeader ("User presets");

            menu.addItem (firstUserId + userCount, entry.readable ? entry.name : entry.name + " (unreadable)",
                          entry.readable, entry.isCurrent);
            ++userCount;
        }
    }

    if (userCount == 0)
    {
        menu.addSectionHeader ("User presets");
        menu.addItem (firstUserId - 1, "None saved yet", false);
    }

    const auto isUser = presets.currentIsUserPreset();
    menu.addSeparator();
    menu.addItem (saveId, "Save", isUser);
    menu.addItem (saveAsId, juce::String::fromUTF8 ("Save As\xe2\x80\xa6"));
    menu.addItem (renameId, juce::String::fromUTF8 ("Rename\xe2\x80\xa6"), isUser);
    menu.addItem (deleteId, "Delete", isUser);
    menu.addItem (showFolderId, "Show Folder");
    return menu;
}

void PresetMenu::show()
{
    build().showMenuAsync (juce::PopupMenu::Options()
                               .withTargetComponent (owner.getComponent())
                               .withParentComponent (menuParent),
                           [this, alive = std::weak_ptr<bool> (lifetime)] (int itemId)
                           {
                               if (itemId != 0 && !alive.expired())
                                   perform (itemId);
                           });
}

void PresetMenu::perform (int itemId)
{
    const auto entries = presets.entries();
    const auto factoryCount = (int)veltopresets::factoryPresets().size();

    if (itemId >= firstFactoryId && itemId < firstFactoryId + factoryCount)
        presets.load (entries[(size_t)(itemId - firstFactoryId)]);
    else if (itemId >= firstUserId && itemId - firstUserId + factoryCount < (int)entries.size())
    {
        if (!presets.load (entries[(size_t)(itemId - firstUserId + factoryCount)]))
            tell ("That preset file could not be read.");
    }
    else if (itemId == saveId)
        finish (presets.save(), {}, nullptr);
    else if (itemId == saveAsId)
        saveAs();
    else if (itemId == renameId)
        renameCurrent();
    else if (itemId == deleteId)
        deleteCurrent();
    else if (itemId == showFolderId)
        revealFolder (presets.folder().location());
}

void PresetMenu::finish (PresetLibrary::Result result, const juce::String& name, std::function<void()> overwrite)
{
    using Result = PresetLibrary::Result;

    if (result == Result::exists && overwrite != nullptr)
        confirm ("A preset named \"" + name + "\" exists already. Replace it?",
                 [alive = std::weak_ptr<bool> (lifetime), overwrite]
                 {
                     if (!alive.expired())
                         overwrite();
                 });
    else if (result == Result::badName)
        tell ("\"" + name + "\" cannot be used as a preset name.");
    else if (result == Result::failed)
        tell ("The preset could not be written to " + presets.folder().location().getFullPathName() + ".");
}

void PresetMenu::saveAs()
{
    askName ("Save preset", presets.suggestedName(),
             [this, alive = std::weak_ptr<bool> (lifetime)] (juce::String typed)
             {
                 if (alive.expired())
                     return;

                 const auto name = UserPresetFolder::cleanName (typed);
                 finish (presets.saveAs (name, false), name,
                         [this, name] { finish (presets.saveAs (name, true), name, nullptr); });
             });
}

void PresetMenu::renameCurrent()
{
    askName ("Rename preset", presets.currentName(),
             [this, alive = std::weak_ptr<bool> (lifetime)] (juce::String typed)
             {
                 if (alive.expired())
                     return;

                 const auto name = UserPresetFolder::cleanName (typed);
                 finish (presets.renameCurrent (name, false), name,
                         [this, name] { finish (presets.renameCurrent (name, true), name, nullptr); });
             });
}

void PresetMenu::deleteCurrent()
{
    const auto name = presets.currentName();
    confirm ("Delete the preset \"" + name + "\"?",
             [this, alive = std::weak_ptr<bool> (lifetime)]
             {
                 if (!alive.expired())
                     finish (presets.deleteCurrent(), {}, nullptr);
             });
}

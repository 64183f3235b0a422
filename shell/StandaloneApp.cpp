// The standalone app: JUCE's own standalone application, except that its settings file is checked
// before JUCE reads it (SettingsFile.h). One that cannot be read safely and whole is set aside under
// a name of its own and never overwritten; the app starts at the defaults and says so once.

#include "SettingsFile.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <cmath>
#include <cstdio>
#include <sys/stat.h>

namespace
{
// Says, beside the main window and without blocking it, that the settings were not read.
class SettingsNotice final : public juce::DocumentWindow
{
public:
    // onClose is declared before content, so it has already been moved in when content copies it
    // for the OK button; swapping the two members would hand OK an empty function.
    SettingsNotice (const juce::String& message, std::function<void()> closeRequested)
        : DocumentWindow (
              "Velto settings",
              juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
              DocumentWindow::closeButton),
          onClose (std::move (closeRequested)), content (message, onClose)
    {
        setUsingNativeTitleBar (false);
        // Content is a member, so the window must not own it; resize-to-fit makes the window take
        // the height content computed.
        setContentNonOwned (&content, true);
    }

    // The window still points at the member content, so it is detached before that member is
    // destroyed.
    ~SettingsNotice() override { clearContentComponent(); }

    // The title-bar close goes through the same callback as OK.
    void closeButtonPressed() override { onClose(); }

private:
    // The message, wrapped to the window's width, and an "OK" button under it.
    struct Content final : juce::Component
    {
        Content (const juce::String& message, std::function<void()> onOk)
        {
            juce::AttributedString text (message);
            text.setFont (juce::Font (juce::FontOptions (15.0f)));
            text.setColour (findColour (juce::Label::textColourId));
            // The text is laid out once, at the fixed inner width 480 − 2 × 16 = 448, so its
            // height is known before sizing.
            layout.createLayout (text, (float)(kWidth - 2 * kMargin));

            ok.onClick = std::move (onOk);
            addAndMakeVisible (ok);
            // Text height plus three margins (above, between, below: 48) plus the 28-pixel button;
            // a text 60 high gives 60 + 48 + 28 = 136.
            setSize (kWidth, (int)std::ceil (layout.getHeight()) + 3 * kMargin + kButtonHeight);
        }

        void paint (juce::Graphics& g) override { layout.draw (g, getLocalBounds().reduced (kMargin).toFloat()); }

        void resized() override
        {
            // An 80-pixel-wide button in the bottom strip of the area the text is drawn into,
            // which the height set above keeps clear of the text.
            ok.setBounds (getLocalBounds().reduced (kMargin).removeFromBottom (kButtonHeight).removeFromRight (80));
        }

        static constexpr int kWidth = 480, kMargin = 16, kButtonHeight = 28;
        juce::TextLayout layout;
        juce::TextButton ok{"OK"};
    };

    std::function<void()> onClose;
    Content content;
};

juce::String describe (const juce::File& file, const veltosettings::Check& check, const juce::File& keptAs)
{
    const auto message = "Velto could not use its settings file, which " + check.problem +
                         ". It has started with its default settings.\n\n";

    // An invalid keptAs means setAside failed and the settings live in memory only, so the message
    // names the original path instead.
    if (keptAs != juce::File())
        return message + "The file was kept as\n" + keptAs.getFullPathName();

    return message + "The file could not be moved aside. It was left as it is, and nothing will be saved to it:\n" +
           file.getFullPathName();
}

// Velto.settings.bad, or .bad2, .bad3 ... when earlier ones are still there; the file itself,
// whatever it is (a pipe, a folder), is moved by name and never opened. Nothing when it cannot be.
juce::File setAside (const juce::File& file)
{
    // Tries .bad, then .bad2 up to .bad99; when every name is taken the file stays where it is.
    for (int n = 1; n < 100; ++n)
    {
        const auto target = file.getSiblingFile (file.getFileName() + ".bad" + (n > 1 ? juce::String (n) : ""));
        struct stat existing = {};

        // lstat, so that a dangling link at a candidate name still counts as taken and is never
        // replaced by the rename.
        if (::lstat (target.getFullPathName().toRawUTF8(), &existing) == 0)
            continue;

        if (std::rename (file.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
            return target;

        // A failed rename ends the search: no later name is tried.
        break;
    }

    return {};
}

class VeltoStandaloneApp final : public juce::JUCEApplication
{
public:
    VeltoStandaloneApp()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = JucePlugin_Name;
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
        options.folderName = "~/.config";
#endif
        appProperties.setStorageParameters (options);
        // The same options are handed to appProperties, so settingsFile is the path JUCE would
        // open, and it is checked before anything asks for the user settings.
        settingsFile = options.getDefaultFile();
    }

    const juce::String getApplicationName() override
    {
        return JucePlugin_Name;
    }
    const juce::String getApplicationVersion() override
    {
        return JucePlugin_VersionString;
    }
    bool moreThanOneInstanceAllowed() override
    {
        return true;
    }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        // Runs before createPluginHolder first asks appProperties for the user settings, which is
        // when JUCE would read the file.
        const auto check = veltosettings::checkSettingsFile (settingsFile);
        juce::String notice;

        if (!check.readable)
        {
            // Once the file is moved, the path is free, so JUCE starts from its defaults and
            // writes a new file there at quit.
            const auto keptAs = setAside (settingsFile);

            // Left in place, JUCE must not see the file at all: the settings live in memory only.
            if (keptAs == juce::File())
                inMemorySettings = std::make_unique<juce::PropertySet>();

            notice = describe (settingsFile, check, keptAs);
        }

        // With no display, the plug-in runs in a holder without a window, and any notice text goes
        // unshown.
        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        {
            pluginHolder = createPluginHolder();
            return;
        }

        mainWindow = std::make_unique<juce::StandaloneFilterWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            createPluginHolder());
        mainWindow->setVisible (true);

        // Shown after the main window is visible, so that the notice can be centred on it.
        if (notice.isNotEmpty())
            showNotice (notice);
    }

    void shutdown() override
    {
        // The notice and both holders are released before the settings are saved.
        settingsNotice = nullptr;
        pluginHolder = nullptr;
        mainWindow = nullptr;

        // With in-memory settings, saveIfNeeded is skipped, so the file left in place is never
        // written.
        if (inMemorySettings == nullptr)
            appProperties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        // Both holders write their plug-in state into the settings before quitting; while modal
        // components are still being cancelled, the quit is retried every 100 ms.
        if (pluginHolder != nullptr)
            pluginHolder->savePluginState();

        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100,
                                         []
                                         {
                                             if (auto* app = JUCEApplicationBase::getInstance())
                                                 app->systemRequestedQuit();
                                         });
        }
        else
        {
            quit();
        }
    }

private:
    std::unique_ptr<juce::StandalonePluginHolder> createPluginHolder()
    {
#ifdef JucePlugin_PreferredChannelConfigurations
        constexpr juce::StandalonePluginHolder::PluginInOuts channels[]{JucePlugin_PreferredChannelConfigurations};
        const juce::Array<juce::StandalonePluginHolder::PluginInOuts> channelConfig (
            channels, juce::numElementsInArray (channels));
#else
        const juce::Array<juce::StandalonePluginHolder::PluginInOuts> channelConfig;
#endif

        // In-memory settings take precedence, so JUCE neither reads nor writes a file that could
        // not be moved; takeOwnership is false because inMemorySettings, declared before the
        // holders, is destroyed after them.
        auto* settings = inMemorySettings != nullptr ? inMemorySettings.get() : appProperties.getUserSettings();
        return std::make_unique<juce::StandalonePluginHolder> (settings, false, juce::String{}, nullptr, channelConfig,
                                                               false);
    }

    void showNotice (const juce::String& message)
    {
        // The close callback defers the reset with callAsync because it runs inside the notice's
        // own button or close handler, and deleting the window there would destroy its caller.
        settingsNotice = std::make_unique<SettingsNotice> (
            message, [this] { juce::MessageManager::callAsync ([this] { settingsNotice = nullptr; }); });
        settingsNotice->centreAroundComponent (mainWindow.get(), settingsNotice->getWidth(),
                                               settingsNotice->getHeight());
        settingsNotice->setVisible (true);
        settingsNotice->toFront (true);
    }

    juce::ApplicationProperties appProperties;
    juce::File settingsFile;
    // Set only when the file could not be moved aside; it also stops the save at shutdown.
    std::unique_ptr<juce::PropertySet> inMemorySettings;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
    std::unique_ptr<juce::StandalonePluginHolder> pluginHolder;
    std::unique_ptr<SettingsNotice> settingsNotice;
};
} // namespace

JUCE_CREATE_APPLICATION_DEFINE (VeltoStandaloneApp)

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

// The update check shared by the maker's plug-ins: a process-wide service that keeps the release
// feed fresh in the background, and the pill that announces a newer release on an editor.
namespace brupdate
{
// The release to announce; the default-constructed value means "nothing to announce".
struct Release
{
    juce::String id;
    juce::String name;
    juce::String version;
    juce::String url;
    juce::String page;
    juce::String sha256;
    juce::String date;
    juce::int64 size = 0;
    juce::StringArray notes;
    bool critical = false;
};

struct Style
{
    juce::Colour pill{0xFFE8702A};
    juce::Colour pillText{0xFFFFFFFF};
    juce::Colour panel{0xFF1C1A18};
    juce::Colour text{0xFFEDE6D8};
    juce::Colour muted{0xFF9A9186};
    juce::Colour accent{0xFFE8702A};
    juce::Font font{juce::FontOptions (11.0f, juce::Font::bold)};
    float radius = 4.0f;
    juce::String label{"UPDATE"};
};

// -1 when a is older than b, 0 when equal, +1 when newer; missing or malformed parts count as 0.
int compareVersions (const juce::String& a, const juce::String& b);

// True when the plug-in may fetch or open the address: HTTPS only, in plain RFC 3986 text.
bool acceptableUrl (const juce::String& url);

// Worth showing: it names a product and a real version, and its download link is acceptable.
bool isAnnounceable (const Release& release);

class Service : private juce::AsyncUpdater, private juce::Timer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void updateInfoChanged() = 0;
    };

    class Fetcher;

    Service();
    ~Service() override;

    void loadCache();
    void checkIfDue();
    Release availableUpdate (const juce::String& productId, const juce::String& currentVersion) const;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    void handleAsyncUpdate() override;

    // Diagnosis only: nothing shows these to the user.
    juce::String getLastError() const;
    void reportProblem (const juce::String& problem);
    bool isChecking() const noexcept { return busy; }

    // The wall clock in milliseconds since 1970 and the longest one fetch may take; tests replace them.
    std::function<juce::int64()> clock = [] { return juce::Time::currentTimeMillis(); };
    int fetchDeadlineMs = 30000;

private:
    void timerCallback() override;
    void adoptCache (const juce::var& cache);

    juce::CriticalSection lock;
    juce::var feed;
    juce::int64 feedFetchedAt = 0;
    juce::String lastError;
    std::atomic<bool> busy{false};
    std::shared_ptr<Fetcher> fetcher; // shared with its thread, which may outlive the service
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Service)
};

class DetailsPanel;

class UpdatePill : public juce::Component, public juce::SettableTooltipClient, public Service::Listener
{
public:
    UpdatePill (const juce::String& productId, const juce::String& currentVersion, const Style& style);
    ~UpdatePill() override;

    void refresh();
    void updateInfoChanged() override;

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    void showDetails();

    std::function<void (const Release&)> onClick;
    std::function<void()> onVisibilityChange;
    const juce::String productId;
    const juce::String currentVersion;
    const Style style;
    Release release;

private:
    juce::SharedResourcePointer<Service> service;
    std::unique_ptr<DetailsPanel> details;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdatePill)
};
} // namespace brupdate

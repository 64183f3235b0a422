// What the open editor costs a host's process: the plug-in plays a looping piece of music at
// 48 kHz in 512-sample blocks, paced like an audio device, while the editor is opened in a real
// window and closed again in turns. The process's CPU time (and each thread's) is read from
// /proc over the same span with the editor closed and open; the pair with the smallest difference
// is the figure, as the machine's other load only ever adds to it.
//   velto-editor-cpu [--pairs N] [--seconds S] [--width W] [--server-pid PID] [--empty-window]
// --empty-window opens a plain JUCE window of the same size instead of the editor: what any
// window costs, the floor the editor's figure stands on.
// Needs a display (bench/editor-cpu.sh starts its own Xvfb and passes its pid as the server's).
#include "editor/PluginEditor.h"
#include "shell/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

struct Options
{
    int pairs = 5;
    double seconds = 5.0;
    int width = 750;
    int serverPid = 0;
    bool emptyWindow = false;
};

// Four bars of a steady beat: a kick on every beat, a hi-hat between them and a chord that swells
// and fades, so both meters keep swinging as they do with music.
juce::AudioBuffer<float> musicLoop()
{
    const auto beat = (int)(kRate * 0.5);
    const auto length = 16 * beat;
    juce::AudioBuffer<float> loop (2, length);
    juce::Random noise (1234);

    for (int i = 0; i < length; ++i)
    {
        const auto t = (double)i / kRate;
        const auto inBeat = (double)(i % beat) / kRate;
        const auto inHalf = (double)(i % (beat / 2)) / kRate;
        const auto kick =
            0.5 * std::exp (-inBeat * 18.0) *
            std::sin (2.0 * juce::MathConstants<double>::pi * 55.0 * inBeat * (1.0 + 2.0 * std::exp (-inBeat * 40.0)));
        const auto hat =
            (i % beat) >= beat / 2 ? 0.12 * std::exp (-inHalf * 60.0) * (noise.nextDouble() * 2.0 - 1.0) : 0.0;
        const auto swell = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * t / 4.0);
        auto chord = 0.0;
        for (const auto frequency : {220.0, 277.2, 329.6})
            chord += std::sin (2.0 * juce::MathConstants<double>::pi * frequency * t);
        const auto pad = 0.06 * swell * chord;

        loop.setSample (0, i, (float)(kick + hat + pad));
        loop.setSample (1, i, (float)(kick + 0.8 * hat + 0.9 * pad));
    }
    return loop;
}

// Stands in for the audio device: one block every 512 / 48000 s, on deadlines, not naps, so that
// the rate holds however long a block takes.
class AudioClock : public juce::Thread
{
public:
    explicit AudioClock (juce::AudioProcessor& p) : juce::Thread ("audio"), processor (p), loop (musicLoop())
    {
        processor.setPlayConfigDetails (2, 2, kRate, kBlock);
        processor.prepareToPlay (kRate, kBlock);
    }

    ~AudioClock() override { stopThread (2000); }

    void run() override
    {
        juce::AudioBuffer<float> block (2, kBlock);
        juce::MidiBuffer midi;
        const auto period = std::chrono::nanoseconds ((long long)(1.0e9 * kBlock / kRate));
        auto deadline = std::chrono::steady_clock::now();
        int position = 0;

        while (!threadShouldExit())
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < kBlock; ++i)
                    block.setSample (channel, i, loop.getSample (channel, (position + i) % loop.getNumSamples()));
            position = (position + kBlock) % loop.getNumSamples();

            processor.processBlock (block, midi);

            deadline += period;
            std::this_thread::sleep_until (deadline);
        }
    }

private:
    juce::AudioProcessor& processor;
    juce::AudioBuffer<float> loop;
};

// CPU time in nanoseconds and context switches (each one a wake-up, or a preemption) of one thread.
struct ThreadUse
{
    std::string name;
    double cpuNs = 0.0;
    double switches = 0.0;
};

std::string firstLine (const std::string& path)
{
    std::ifstream file (path);
    std::string line;
    std::getline (file, line);
    return line;
}

double switchesOf (const std::string& statusPath)
{
    std::ifstream file (statusPath);
    std::string line;
    double total = 0.0;
    while (std::getline (file, line))
        if (line.rfind ("voluntary_ctxt_switches:", 0) == 0 || line.rfind ("nonvoluntary_ctxt_switches:", 0) == 0)
            total += std::stod (line.substr (line.find (':') + 1));
    return total;
}

// Every thread of a process, by thread id; the process's first thread is JUCE's message thread
// here and the X server's only thread there.
std::map<int, ThreadUse> threadsOf (int pid)
{
    std::map<int, ThreadUse> threads;
    const auto base = "/proc/" + std::to_string (pid) + "/task/";
    for (const auto& entry : juce::File (base).findChildFiles (juce::File::findDirectories, false))
    {
        const auto tid = entry.getFileName().getIntValue();
        const auto dir = base + std::to_string (tid) + "/";
        ThreadUse use;
        use.name = tid == pid ? std::string ("message") : firstLine (dir + "comm");
        // Linux keeps 15 letters of a thread's name and JUCE's timer thread asks for more, so it
        // goes by the process's name.
        if (tid != pid && use.name == firstLine (base + std::to_string (pid) + "/comm"))
            use.name = "timer";
        std::istringstream (firstLine (dir + "schedstat")) >> use.cpuNs;
        use.switches = switchesOf (dir + "status");
        threads[tid] = use;
    }
    return threads;
}

// CPU per thread name (in % of one core) and wake-ups per second over a span.
struct Span
{
    std::map<std::string, double> percent, wakeups;
    double total = 0.0;
};

Span between (const std::map<int, ThreadUse>& before, const std::map<int, ThreadUse>& after, double seconds)
{
    Span span;
    for (const auto& [tid, end] : after)
    {
        const auto start = before.find (tid);
        const auto cpu = end.cpuNs - (start != before.end() ? start->second.cpuNs : 0.0);
        const auto switches = end.switches - (start != before.end() ? start->second.switches : 0.0);
        span.percent[end.name] += 100.0 * cpu / (seconds * 1.0e9);
        span.wakeups[end.name] += switches / seconds;
        span.total += 100.0 * cpu / (seconds * 1.0e9);
    }
    return span;
}

struct Measured
{
    Span process, server;
};

class EditorWindow : public juce::DocumentWindow
{
public:
    EditorWindow (juce::AudioProcessor& processor, const Options& options)
        : juce::DocumentWindow ("Velto", juce::Colours::black, juce::DocumentWindow::closeButton)
    {
        setUsingNativeTitleBar (true);
        if (options.emptyWindow)
            editor = std::make_unique<juce::Component>();
        else
            editor.reset (processor.createEditor());
        editor->setSize (options.width, options.width * 480 / 750);
        setContentNonOwned (editor.get(), true);
        setTopLeftPosition (40, 40);
        setVisible (true);
    }

    ~EditorWindow() override { clearContentComponent(); }

    void closeButtonPressed() override {}

private:
    std::unique_ptr<juce::Component> editor;
};

// Runs the closed and open spans from its own thread, which sleeps through them, and has the
// message thread open and close the window.
class Conductor : public juce::Thread
{
public:
    Conductor (const Options& o, VeltoProcessor& p) : juce::Thread ("conductor"), options (o), processor (p) {}

    void run() override
    {
        std::vector<std::pair<Measured, Measured>> pairs;
        for (int pair = 0; pair < options.pairs && !threadShouldExit(); ++pair)
        {
            onMessageThread ([this] { window.reset(); });
            const auto closed = measure();
            onMessageThread ([this] { window = std::make_unique<EditorWindow> (processor, options); });
            const auto open = measure();
            std::printf ("pair %d: closed %.2f %%, open %.2f %%, editor %+.2f %% of a core (X server %+.2f %%)\n",
                         pair + 1, closed.process.total, open.process.total, open.process.total - closed.process.total,
                         open.server.total - closed.server.total);
            std::fflush (stdout);
            pairs.emplace_back (closed, open);
        }
        onMessageThread ([this] { window.reset(); });

        if (!pairs.empty())
            report (pairs);

        juce::MessageManager::callAsync ([] { juce::JUCEApplicationBase::quit(); });
    }

private:
    void onMessageThread (std::function<void()> job)
    {
        juce::WaitableEvent done;
        juce::MessageManager::callAsync (
            [&]
            {
                job();
                done.signal();
            });
        done.wait();
    }

    // A second to settle (the first paint, caches, the update check), then the span itself.
    Measured measure()
    {
        wait (1000);
        const auto self = (int)getpid();
        const auto processBefore = threadsOf (self);
        const auto serverBefore = options.serverPid > 0 ? threadsOf (options.serverPid) : std::map<int, ThreadUse>{};
        const auto start = std::chrono::steady_clock::now();
        wait ((int)(options.seconds * 1000.0));
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        Measured measured;
        measured.process = between (processBefore, threadsOf (self), seconds);
        if (options.serverPid > 0)
            measured.server = between (serverBefore, threadsOf (options.serverPid), seconds);
        return measured;
    }

    static void report (const std::vector<std::pair<Measured, Measured>>& pairs)
    {
        const auto difference = [] (const auto& pair) { return pair.second.process.total - pair.first.process.total; };
        auto best = pairs.begin();
        for (auto it = pairs.begin(); it != pairs.end(); ++it)
            if (difference (*it) < difference (*best))
                best = it;

        const auto& [closed, open] = *best;
        std::printf ("\nbest pair %d of %zu: the open editor costs %+.2f %% of a core\n",
                     (int)(best - pairs.begin()) + 1, pairs.size(), difference (*best));
        std::printf ("%-18s %9s %9s %9s %12s %12s\n", "thread", "closed %", "open %", "editor %", "wakeups/s c",
                     "wakeups/s o");

        std::map<std::string, int> names;
        for (const auto* span : {&closed.process, &open.process})
            for (const auto& [name, _] : span->percent)
                names[name];

        const auto row = [] (const std::string& name, const Span& c, const Span& o)
        {
            const auto at = [] (const std::map<std::string, double>& m, const std::string& key)
            {
                const auto it = m.find (key);
                return it != m.end() ? it->second : 0.0;
            };
            std::printf ("%-18s %9.2f %9.2f %+9.2f %12.0f %12.0f\n", name.c_str(), at (c.percent, name),
                         at (o.percent, name), at (o.percent, name) - at (c.percent, name), at (c.wakeups, name),
                         at (o.wakeups, name));
        };

        for (const auto& [name, _] : names)
            row (name, closed.process, open.process);
        std::printf ("%-18s %9.2f %9.2f %+9.2f\n", "whole process", closed.process.total, open.process.total,
                     open.process.total - closed.process.total);
        if (!closed.server.percent.empty())
            std::printf ("%-18s %9.2f %9.2f %+9.2f\n", "X server", closed.server.total, open.server.total,
                         open.server.total - closed.server.total);
    }

    const Options options;
    VeltoProcessor& processor;
    std::unique_ptr<EditorWindow> window;
};

Options parse (const juce::StringArray& args)
{
    Options options;
    for (int i = 0; i + 1 < args.size(); ++i)
    {
        if (args[i] == "--pairs")
            options.pairs = std::max (1, args[i + 1].getIntValue());
        else if (args[i] == "--seconds")
            options.seconds = std::max (0.5, args[i + 1].getDoubleValue());
        else if (args[i] == "--width")
            options.width = juce::jlimit (375, 1125, args[i + 1].getIntValue());
        else if (args[i] == "--server-pid")
            options.serverPid = args[i + 1].getIntValue();
    }
    options.emptyWindow = args.contains ("--empty-window");
    return options;
}

class EditorCpuApp : public juce::JUCEApplicationBase
{
public:
    const juce::String getApplicationName() override { return "velto-editor-cpu"; }
    const juce::String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}
    void suspended() override {}
    void resumed() override {}
    void systemRequestedQuit() override { quit(); }
    void unhandledException (const std::exception*, const juce::String&, int) override {}

    void initialise (const juce::String&) override
    {
        // The update check stays off the network and away from the user's own update state.
        updateFolder = juce::File::createTempFile ("velto-editor-cpu");
        updateFolder.createDirectory();
        setenv ("BRINDLE_UPDATE_DIR", updateFolder.getFullPathName().toRawUTF8(), 1);
        setenv ("BRINDLE_UPDATE_FEED", "http://127.0.0.1:9/feed.json", 1);

        const auto options = parse (getCommandLineParameterArray());
        std::printf ("48 kHz, %d-sample blocks, %s %d px wide, %d pairs of %.1f s\n", kBlock,
                     options.emptyWindow ? "an empty window" : "the editor", options.width, options.pairs,
                     options.seconds);
        audio = std::make_unique<AudioClock> (processor);
        audio->startThread (juce::Thread::Priority::highest);
        conductor = std::make_unique<Conductor> (options, processor);
        conductor->startThread();
    }

    void shutdown() override
    {
        conductor->stopThread (-1);
        audio.reset();
        updateFolder.deleteRecursively();
    }

private:
    VeltoProcessor processor;
    std::unique_ptr<AudioClock> audio;
    std::unique_ptr<Conductor> conductor;
    juce::File updateFolder;
};
} // namespace

START_JUCE_APPLICATION (EditorCpuApp)

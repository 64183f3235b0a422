#include "LoopbackServer.h"
#include "MessagePump.h"

#include <update/BrindleUpdate.h>
#include <update/UpdateFetcher.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

// The second process of the shutdown test: it opens the update check against a feed that stalls
// halfway, lets the service go at once (the fetch is left to run down) and shuts JUCE down right
// after, as a host does when its last plug-in instance closes. Exit code 0 when no fetch was still
// running once JUCE had shut down; the server outlives JUCE, so only the cancel ends the transfer.
int main()
{
    LoopbackServer server;

    if (!server.isListening())
        return 2;

    auto slow = LoopbackServer::text (200, "{\"schema\": 1, \"products\": {}}");
    slow.delayInsideBodyMs = 60000;
    server.route ("/slow", slow);

    const auto folder = juce::File::createTempFile ("velto-shutdown");
    folder.createDirectory();
    setenv ("BRINDLE_UPDATE_DIR", folder.getFullPathName().toRawUTF8(), 1);
    setenv ("BRINDLE_UPDATE_FEED", server.url ("/slow").toRawUTF8(), 1);

    {
        const juce::ScopedJuceInitialiser_GUI juce;
        auto service = std::make_unique<juce::SharedResourcePointer<brupdate::Service>>();
        (*service)->checkIfDue();

        if (!pumpMessagesUntil ([&] { return server.requestsFor ("/slow") == 1; }))
            return 3;

        juce::Thread::sleep (200); // into the body
        service.reset();
    }

    const auto stillRunning = brupdate::runningFetches();
    folder.deleteRecursively();
    return stillRunning == 0 ? 0 : 1;
}

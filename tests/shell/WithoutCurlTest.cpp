#include <gtest/gtest.h>

#include "update/BrindleUpdate.h"
#include "MessagePump.h"
#include "PluginProcessor.h"

#include <cstdlib>

// CTest runs this with a preload that makes every dlopen of libcurl fail (tests/shell/CMakeLists.txt):
// the plug-in must still open its editor, and the update check must give up with its usual error.
TEST (WithoutCurl, TheUpdateCheckCannotReachTheSiteAndTheEditorStillOpens)
{
    if (std::getenv ("VELTO_CURL_BLOCKED") == nullptr)
        GTEST_SKIP() << "runs under the libcurl-blocking preload only";

    juce::DynamicLibrary curl;
    ASSERT_FALSE (curl.open ("libcurl.so.4")) << "the preload did not block libcurl";

    juce::SharedResourcePointer<brupdate::Service> service;
    VeltoProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    ASSERT_NE (editor, nullptr);

    ASSERT_TRUE (pumpMessagesUntil ([&] { return !service->isChecking() && service->getLastError().isNotEmpty(); }, 20000));
    EXPECT_TRUE (service->getLastError().startsWith ("Could not reach ")) << service->getLastError();
    EXPECT_TRUE (editor->getWidth() > 0 && editor->getHeight() > 0);
}

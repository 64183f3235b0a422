#pragma once

#include "BrindleUpdate.h"
#include "FeedNumbers.h"

// The value-only rules of the release feed: versions, links, the feed's shape and the release it offers.
namespace brupdate
{
juce::Array<int> versionParts (juce::String version);
juce::String absolute (const juce::String& link);
bool isValidFeed (const juce::var& document);

// Plain HTTP to this machine, with a port or the default one. Only a feed address given through
// BRINDLE_UPDATE_FEED (by tests) may be one; never a link in the feed, nor a redirect.
bool isLoopbackHttp (const juce::String& url);

// The release the feed offers this platform for the product, or the empty release.
Release releaseFromFeed (const juce::var& document, const juce::String& productId);
} // namespace brupdate

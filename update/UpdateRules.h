#pragma once

#include "BrindleUpdate.h"

// The value-only rules of the release feed: versions, links, the feed's shape and the release it offers.
namespace brupdate
{
juce::Array<int> versionParts (juce::String version);
juce::String absolute (const juce::String& link);
bool isValidFeed (const juce::var& document);
bool isAnnounceable (const Release& release);

// The release the feed offers this platform for the product, or the empty release.
Release releaseFromFeed (const juce::var& document, const juce::String& productId);
} // namespace brupdate

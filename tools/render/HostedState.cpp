#include "HostedState.h"

#include "shell/StudioOptionsMark.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
// The plug-in's state given as MemoryBlock text, with the options switched on, as MemoryBlock text.
std::optional<juce::String> switchedText (const juce::String& text, const brindle::StudioOptions& options)
{
    juce::MemoryBlock inner;
    if (!inner.fromBase64Encoding (text))
        return std::nullopt;

    const auto xml = juce::AudioProcessor::getXmlFromBinary (inner.getData(), (int)inner.getSize());
    if (xml == nullptr)
        return std::nullopt;

    veltostate::writeStudioOptions (*xml, options);
    inner.reset();
    juce::AudioProcessor::copyXmlToBinary (*xml, inner);
    return inner.toBase64Encoding();
}

// The first quoted literal in Turtle that reads as MemoryBlock text: a byte count, a dot, letters.
juce::Range<int> memoryBlockLiteral (const juce::String& turtle)
{
    for (int open = turtle.indexOfChar ('"'); open >= 0; open = turtle.indexOfChar (open + 1, '"'))
    {
        const int close = turtle.indexOfChar (open + 1, '"');
        if (close < 0)
            break;

        const auto literal = turtle.substring (open + 1, close);
        const auto count = literal.upToFirstOccurrenceOf (".", false, false);
        if (count.isNotEmpty() && count.containsOnly ("0123456789") && literal.containsChar ('.'))
            return {open + 1, close};

        open = close;
    }
    return {};
}
} // namespace

juce::String switchOnStudioOptions (juce::MemoryBlock& hostState, const brindle::StudioOptions& options)
{
    if (!options.alignDry && !options.linkedWow)
        return {};

    const juce::String notFound = "the plug-in's state could not be found to switch its options";

    if (auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int)hostState.getSize()))
    {
        auto* component = head->getChildByName ("IComponent");
        if (component == nullptr)
            return notFound;

        const auto switched = switchedText (component->getAllSubText(), options);
        if (!switched)
            return notFound;

        component->deleteAllChildElements();
        component->addTextElement (*switched);
        hostState.reset();
        juce::AudioProcessor::copyXmlToBinary (*head, hostState);
        return {};
    }

    const auto turtle = hostState.toString();
    const auto literal = memoryBlockLiteral (turtle);
    const auto switched = literal.isEmpty() ? std::nullopt : switchedText (turtle.substring (literal.getStart(), literal.getEnd()), options);
    if (!switched)
        return notFound;

    const auto replaced = turtle.replaceSection (literal.getStart(), literal.getLength(), *switched);
    hostState.replaceAll (replaced.toRawUTF8(), replaced.getNumBytesAsUTF8());
    return {};
}

// The kit, the update check and their tests are built on JUCE alone, never on the plug-in's shared
// code: the plug-in's identity must not reach them, or the kit could come to read the product's name
// and version itself instead of being handed them.
#include <kit/BxEditorBase.h>

#if defined(JucePlugin_Name) || defined(JucePlugin_VersionString) || defined(JucePlugin_Build_VST3) ||                 \
    defined(JUCE_SHARED_CODE)
#error "the kit's tests see the plug-in's macros: they must link brindle_kit, not the plug-in's shared code"
#endif

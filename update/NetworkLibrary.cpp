#include "NetworkLibrary.h"

#include <juce_core/juce_core.h>

namespace brupdate
{
bool networkLibraryAvailable()
{
#if JUCE_LINUX && JUCE_USE_CURL && JUCE_LOAD_CURL_SYMBOLS_LAZILY
    // The names JUCE tries, in its order, and the functions it needs from whichever opens first.
    juce::DynamicLibrary curl;
    bool opened = false;

    for (auto* name : { "libcurl.so", "libcurl.so.4", "libcurl.so.3", "libcurl-gnutls.so.4", "libcurl-gnutls.so.3" })
        if ((opened = curl.open (name)))
            break;

    if (!opened)
        return false;

    for (auto* function : { "curl_easy_init", "curl_easy_setopt", "curl_easy_cleanup", "curl_easy_getinfo",
                            "curl_multi_add_handle", "curl_multi_cleanup", "curl_multi_fdset", "curl_multi_info_read",
                            "curl_multi_init", "curl_multi_perform", "curl_multi_remove_handle", "curl_multi_timeout",
                            "curl_slist_append", "curl_slist_free_all", "curl_version_info" })
        if (curl.getFunction (function) == nullptr)
            return false;
#endif
    return true;
}
} // namespace brupdate

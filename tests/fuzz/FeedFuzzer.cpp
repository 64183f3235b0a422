// Whatever the update server (or someone between it and the user) sends as the release feed.
#include "FuzzTarget.h"
#include "update/SafeJson.h"
#include "update/UpdateRules.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto document = brupdate::parseSafeJson (data, size);
    if (brupdate::isValidFeed (document))
    {
        const auto release = brupdate::releaseFromFeed (document, "velto");
        brupdate::isAnnounceable (release);
    }
    return 0;
}

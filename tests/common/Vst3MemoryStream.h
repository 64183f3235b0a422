#pragma once

// An in-memory IBStream for VST3 hosts of our own (tests, fuzz targets): a plug-in reads what it
// is given and writes its answer.
#include "pluginterfaces/base/ibstream.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace rawvst3
{
class MemoryStream final : public Steinberg::IBStream
{
public:
    using int32 = Steinberg::int32;
    using int64 = Steinberg::int64;
    using tresult = Steinberg::tresult;

    MemoryStream() = default;
    explicit MemoryStream (std::string initial) : data (std::move (initial)) {}

    tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override
    {
        const auto is = [&iid] (const Steinberg::TUID other)
        { return std::memcmp (iid, other, sizeof (Steinberg::TUID)) == 0; };
        *obj = is (Steinberg::IBStream_iid) || is (Steinberg::FUnknown_iid) ? this : nullptr;
        return *obj != nullptr ? Steinberg::kResultOk : Steinberg::kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        const auto count = std::min (static_cast<size_t> (std::max (numBytes, 0)), data.size() - position);
        std::memcpy (buffer, data.data() + position, count);
        position += count;

        if (numBytesRead != nullptr)
            *numBytesRead = static_cast<int32> (count);

        return Steinberg::kResultOk;
    }

    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        data.replace (position, static_cast<size_t> (numBytes), static_cast<const char*> (buffer),
                      static_cast<size_t> (numBytes));
        position += static_cast<size_t> (numBytes);

        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;

        return Steinberg::kResultOk;
    }

    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
    {
        const auto base = mode == kIBSeekSet   ? 0
                          : mode == kIBSeekCur ? static_cast<int64> (position)
                                               : static_cast<int64> (data.size());

        if (base + pos < 0 || base + pos > static_cast<int64> (data.size()))
            return Steinberg::kInvalidArgument;

        position = static_cast<size_t> (base + pos);

        if (result != nullptr)
            *result = static_cast<int64> (position);

        return Steinberg::kResultOk;
    }

    tresult PLUGIN_API tell (int64* pos) override
    {
        *pos = static_cast<int64> (position);
        return Steinberg::kResultOk;
    }

    std::string data;
    size_t position = 0;
};
} // namespace rawvst3

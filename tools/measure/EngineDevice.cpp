#include "EngineDevice.h"

#include "FlushDenormals.h"
#include "Velto.h"

#include <memory>

namespace measure
{

DeviceFactory tapeEngine (const TapeSettings& settings)
{
    return [settings]
    {
        auto engine = std::make_shared<brindle::Velto>();
        engine->prepare (kSampleRate);
        engine->tape = settings.tape;
        engine->wobble = (float)(settings.wobblePercent / 100.0);
        engine->wear = (float)(settings.wearPercent / 100.0);
        engine->drive = (float)(settings.drivePercent / 100.0);
        engine->mix = 1.0f;
        return Device (
            [engine] (float* samples, int count)
            {
                flushDenormals();
                engine->process (samples, nullptr, count);
            });
    };
}

} // namespace measure

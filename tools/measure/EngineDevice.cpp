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
        engine->options.alignDry = settings.alignDry;
        engine->prepare (kSampleRate);
        engine->controls.tape = settings.tape;
        engine->controls.wobble = (float)(settings.wobblePercent / 100.0);
        engine->controls.wear = (float)(settings.wearPercent / 100.0);
        engine->controls.drive = (float)(settings.drivePercent / 100.0);
        engine->controls.mix = (float)(settings.mixPercent / 100.0);
        return Device (
            [engine] (float* samples, int count)
            {
                flushDenormals();
                engine->process (samples, nullptr, count);
            });
    };
}

} // namespace measure

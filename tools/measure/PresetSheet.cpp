#include "PresetSheet.h"

#include "EngineDevice.h"

#include "shell/FactoryPresets.h"

#include <cmath>

namespace measure
{
CsvTable presetSheet()
{
    CsvTable t{{"preset", "group", "tape", "mol_dbfs", "sn_a_db", "wf_weighted_peak_pct", "response_10k_db"}, {}};

    for (const auto& preset : veltopresets::factoryPresets())
    {
        const auto& v = preset.values;
        const TapeSettings settings{v.tape, v.wobble, v.wear, v.drive, v.mix};
        const auto engine = tapeEngine (settings);
        const auto mol = maxOutputLevel (engine, 3.0, -30.0, 6.0);
        const auto molDbfs = mol ? mol->outputDbfs : NAN;
        const auto noise = idleNoise (engine);
        const auto flutter = wowFlutter (engine, -20.0);
        const auto top = frequencyResponseDb (engine, 10000.0, -20.0) - frequencyResponseDb (engine, 1000.0, -20.0);

        t.rows.push_back ({preset.name, preset.group, kTapeNames[(size_t)v.tape], formatNumber (molDbfs),
                           formatNumber (molDbfs - noise.aWeightedDbfs), formatNumber (flutter.figures.weightedPeak),
                           formatNumber (top)});
    }

    return t;
}
} // namespace measure

#include "Datasheet.h"

#include "EngineDevice.h"
#include "Weighting.h"

#include <cmath>

namespace measure
{

namespace
{
// Standard conditions: the plug-in's default Wear and Drive, no Wobble, Mix 100 %.
constexpr double kDefaultWear = 30.0;
constexpr double kLowLevelDbfs = -20.0;
constexpr double kMolThdPercent = 3.0;
constexpr double kLowestDbfs = -30.0, kHighestDbfs = 6.0;

std::string number (double v)
{
    return formatNumber (v);
}

// 1/12-octave steps from 20 Hz to 20 kHz (121 points, both ends included).
std::vector<double> responseFrequencies()
{
    std::vector<double> hz;
    for (int i = 0; i <= 120; ++i)
        hz.push_back (20.0 * std::pow (1000.0, i / 120.0));
    return hz;
}

CsvTable frequencyResponse()
{
    CsvTable t{{"tape", "wear_pct", "frequency_hz", "gain_db"}, {}};
    for (int tape = 0; tape < 3; ++tape)
        for (double wear : {0.0, 30.0, 100.0})
            for (double hz : responseFrequencies())
                t.rows.push_back ({kTapeNames[(size_t)tape], number (wear), number (hz),
                                   number (frequencyResponseDb (tapeEngine ({tape, 0, wear, 0}), hz, kLowLevelDbfs))});
    return t;
}

// Mix 50 % at the plug-in's defaults but no Wobble, the dry path as it is and aligned with the wet.
CsvTable mixResponse()
{
    CsvTable t{{"dry", "frequency_hz", "gain_db"}, {}};
    for (const bool aligned : {false, true})
        for (const auto& point : noiseTransferFunction (tapeEngine ({0, 0, kDefaultWear, 0, 50.0, aligned}), kLowLevelDbfs))
            t.rows.push_back ({aligned ? "aligned" : "undelayed", number (point.hz), number (point.gainDb)});
    return t;
}

CsvTable harmonicDistortion()
{
    CsvTable t{{"tape", "drive_pct", "input_dbfs", "output_dbfs", "thd_pct", "h2_db", "h3_db"}, {}};
    for (int tape = 0; tape < 3; ++tape)
        for (double drive : {0.0, 50.0})
            for (double level = kLowestDbfs; level <= kHighestDbfs; level += 1.0)
            {
                const auto p = distortionAt (tapeEngine ({tape, 0, kDefaultWear, drive}), level);
                t.rows.push_back ({kTapeNames[(size_t)tape], number (drive), number (p.inputDbfs),
                                   number (p.outputDbfs), number (p.thdPercent), number (p.h2Db), number (p.h3Db)});
            }
    return t;
}

std::optional<DistortionPoint> molOf (const TapeSettings& settings)
{
    return maxOutputLevel (tapeEngine (settings), kMolThdPercent, kLowestDbfs, kHighestDbfs);
}

CsvTable maxOutputLevels()
{
    CsvTable t{{"tape", "drive_pct", "input_dbfs", "output_dbfs"}, {}};
    for (int tape = 0; tape < 3; ++tape)
        for (double drive : {0.0, 50.0})
        {
            const auto mol = molOf ({tape, 0, kDefaultWear, drive});
            t.rows.push_back ({kTapeNames[(size_t)tape], number (drive), number (mol ? mol->inputDbfs : NAN),
                               number (mol ? mol->outputDbfs : NAN)});
        }
    return t;
}

CsvTable wowFlutterFigures (CsvTable& spectrum)
{
    CsvTable t{
        {"tape", "wobble_pct", "weighted_peak_pct", "weighted_rms_pct", "unweighted_peak_pct", "unweighted_rms_pct"},
        {}};
    spectrum = {{"wobble_pct", "frequency_hz", "deviation_pct"}, {}};
    for (int tape = 0; tape < 3; ++tape)
        for (double wobble : {0.0, 25.0, 50.0, 100.0})
        {
            const auto r = wowFlutter (tapeEngine ({tape, wobble, kDefaultWear, 0}), kLowLevelDbfs);
            const auto& f = r.figures;
            t.rows.push_back ({kTapeNames[(size_t)tape], number (wobble), number (f.weightedPeak),
                               number (f.weightedRms), number (f.unweightedPeak), number (f.unweightedRms)});
            // The transport does not depend on the formulation: one spectrum, on the reference tape.
            if (tape == 1)
                for (const auto& line : r.spectrum)
                    spectrum.rows.push_back ({number (wobble), number (line.hz), number (line.percent)});
        }
    return t;
}

CsvTable flutterWeighting()
{
    CsvTable t{{"frequency_hz", "weight_db"}, {}};
    for (const auto& p : kFlutterWeightingCurve)
        t.rows.push_back ({number (p.hz), number (p.db)});
    return t;
}

CsvTable noise()
{
    CsvTable t{{"tape", "wear_pct", "hiss_dbfs", "hiss_a_dbfs", "mol_dbfs", "sn_a_db"}, {}};
    for (int tape = 0; tape < 3; ++tape)
        for (int step = 0; step <= 10; ++step)
        {
            const double wear = 10.0 * step;
            const auto levels = idleNoise (tapeEngine ({tape, 0, wear, 0}));
            const auto mol = molOf ({tape, 0, wear, 0});
            const double molDbfs = mol ? mol->outputDbfs : NAN;
            t.rows.push_back ({kTapeNames[(size_t)tape], number (wear), number (levels.unweightedDbfs),
                               number (levels.aWeightedDbfs), number (molDbfs),
                               number (molDbfs - levels.aWeightedDbfs)});
        }
    return t;
}
} // namespace

std::vector<NamedTable> measureDatasheet (const std::function<void (const std::string&)>& progress)
{
    auto step = [&] (const char* name)
    {
        if (progress)
            progress (name);
        return std::string (name);
    };
    std::vector<NamedTable> tables;
    tables.push_back ({step ("frequency_response.csv"), frequencyResponse()});
    tables.push_back ({step ("mix_response.csv"), mixResponse()});
    tables.push_back ({step ("harmonic_distortion.csv"), harmonicDistortion()});
    tables.push_back ({step ("max_output_level.csv"), maxOutputLevels()});
    CsvTable spectrum;
    tables.push_back ({step ("wow_flutter.csv"), wowFlutterFigures (spectrum)});
    tables.push_back ({step ("deviation_spectrum.csv"), spectrum});
    tables.push_back ({step ("flutter_weighting.csv"), flutterWeighting()});
    tables.push_back ({step ("noise.csv"), noise()});
    return tables;
}

} // namespace measure

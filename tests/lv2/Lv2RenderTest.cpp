#include "LilvHost.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>

namespace
{
constexpr double kSampleRate = 48000.0;

// Two tones, a burst of noise and a silent tail in which the filters ring out.
Planar testSignal()
{
    const auto length = (size_t)(1.5 * kSampleRate);
    Planar signal (2, std::vector<float> (length));
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-0.3f, 0.3f);

    for (size_t i = 0; i < length; ++i)
    {
        const auto t = (double)i / kSampleRate;
        const auto burst = t > 0.6 && t < 0.7 ? noise (random) : 0.0f;

        for (size_t c = 0; c < 2; ++c)
            signal[c][i] =
                t < 1.0 ? (float)(0.5 * std::sin (2.0 * M_PI * (110.0 + 55.0 * (double)c) * t)) + burst : 0.0f;
    }

    return signal;
}

bool writeWav (const std::filesystem::path& file, const Planar& signal)
{
    SF_INFO info{};
    info.samplerate = (int)kSampleRate;
    info.channels = (int)signal.size();
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* out = sf_open (file.c_str(), SFM_WRITE, &info);

    if (out == nullptr)
        return false;

    std::vector<float> interleaved;

    for (size_t i = 0; i < signal[0].size(); ++i)
        for (const auto& channel : signal)
            interleaved.push_back (channel[i]);

    const auto written = sf_writef_float (out, interleaved.data(), (sf_count_t)signal[0].size());
    sf_close (out);
    return written == (sf_count_t)signal[0].size();
}

Planar readWav (const std::filesystem::path& file)
{
    SF_INFO info{};
    SNDFILE* in = sf_open (file.c_str(), SFM_READ, &info);

    if (in == nullptr)
        return {};

    std::vector<float> interleaved ((size_t)(info.frames * info.channels));
    sf_readf_float (in, interleaved.data(), info.frames);
    sf_close (in);

    Planar signal ((size_t)info.channels, std::vector<float> ((size_t)info.frames));

    for (size_t i = 0; i < (size_t)info.frames; ++i)
        for (size_t c = 0; c < signal.size(); ++c)
            signal[c][i] = interleaved[i * signal.size() + c];

    return signal;
}

class Lv2Render : public testing::TestWithParam<int>
{
};
} // namespace

// A fresh engine is deterministic and gives the same samples whatever the block size, so the LV2
// at its defaults, run by a host that shares no code with JUCE, must give velto-render's engine
// path exactly.
TEST_P (Lv2Render, MatchesTheEngineAtItsDefaults)
{
    const auto folder = std::filesystem::temp_directory_path() / ("velto-lv2-render-" + std::to_string (getpid()));
    std::filesystem::create_directories (folder);
    const auto input = testSignal();
    ASSERT_TRUE (writeWav (folder / "in.wav", input));

    const auto command = std::string (VELTO_RENDER_PATH) + " '" + (folder / "in.wav").string() + "' -o '" +
                         (folder / "engine.wav").string() + "' > /dev/null";
    ASSERT_EQ (std::system (command.c_str()), 0);
    const auto viaEngine = readWav (folder / "engine.wav");
    std::filesystem::remove_all (folder);

    LilvHost host;
    const auto* plugin = host.find ("https://brindle-audio.com/plugins/velto");
    ASSERT_NE (plugin, nullptr) << "LV2_PATH should name the folder holding the built Velto.lv2";
    const auto viaLv2 = host.process (*plugin, input, kSampleRate, GetParam());
    ASSERT_EQ (viaLv2.size(), 2u) << "the plug-in did not instantiate";
    ASSERT_EQ (viaEngine.size(), 2u);

    double energy = 0.0;

    for (size_t c = 0; c < 2; ++c)
    {
        ASSERT_EQ (viaLv2[c].size(), viaEngine[c].size());

        for (size_t i = 0; i < viaEngine[c].size(); ++i)
        {
            ASSERT_EQ (viaLv2[c][i], viaEngine[c][i]) << "channel " << c << " sample " << i;
            energy += (double)viaEngine[c][i] * viaEngine[c][i];
        }
    }

    EXPECT_GT (energy, 1.0);
}

INSTANTIATE_TEST_SUITE_P (VeltoLv2, Lv2Render, testing::Values (512, 64, 1000),
                          [] (const auto& testInfo) { return "BlocksOf" + std::to_string (testInfo.param); });

#include "DriveGain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

// The vectorised drive gain against the C library's powf, which the golden renders pin bit for bit.
namespace
{

constexpr int kLanes = 16; // the widest the engine uses; the narrower run the same arithmetic

float libraryGain (float drive)
{
    return std::pow (10.0f, 12.0f * drive / 20.0f);
}

bool sameBits (float a, float b)
{
    return std::bit_cast<std::uint32_t> (a) == std::bit_cast<std::uint32_t> (b);
}

float fromBits (std::uint32_t bits)
{
    return std::bit_cast<float> (bits);
}

// driveGains over any number of drives, sixteen at a time (the last group padded with its last value).
std::vector<float> gainsOf (const std::vector<float>& drives)
{
    std::vector<float> padded = drives;
    padded.resize ((drives.size() + kLanes - 1) / kLanes * kLanes, drives.empty() ? 0.0f : drives.back());
    std::vector<float> gains (padded.size());
    for (std::size_t i = 0; i < padded.size(); i += kLanes)
        brindle::driveGains<kLanes> (padded.data() + i, gains.data() + i);
    gains.resize (drives.size());
    return gains;
}

struct Counts
{
    long long doubtful = 0;
    long long mismatches = 0;
    long long rescued = 0; // doubtful lanes where the library's float is not the one nearest the exact gain
    float firstMismatch = 0.0f;
    double widestRescue = 0.0; // largest distance from a midpoint (relative) of a rescued lane
};

// Every drive whose bits lie in [from, to] at the given stride, through the lanes and the library.
Counts compareBitPatterns (std::uint32_t from, std::uint32_t to, std::uint32_t stride)
{
    Counts counts;
    alignas (64) float drive[kLanes];
    alignas (64) float gain[kLanes];
    for (std::uint64_t bits = from; bits <= to; bits += (std::uint64_t)stride * kLanes)
    {
        // The last group repeats its last drive, counted once.
        int used = 0;
        for (float& d : drive)
        {
            const std::uint64_t these = bits + (std::uint64_t)stride * used;
            used += these <= to;
            d = fromBits ((std::uint32_t)std::min<std::uint64_t> (these, to));
        }
        const brindle::DriveGainLanes<kLanes> lanes (drive);
        brindle::driveGains<kLanes> (drive, gain);
        for (int j = 0; j < used; ++j)
        {
            const float library = libraryGain (drive[j]);
            if (!sameBits (gain[j], library) && counts.mismatches++ == 0)
                counts.firstMismatch = drive[j];
            if (lanes.doubtful[j] == 0)
                continue;
            ++counts.doubtful;
            if (!sameBits (lanes.gain[j], library))
            {
                ++counts.rescued;
                const double exact = lanes.exact[j];
                const double midpoint = ((double)lanes.gain[j] + (double)library) / 2.0;
                counts.widestRescue = std::max (counts.widestRescue, std::abs (exact - midpoint) / exact);
            }
        }
    }
    return counts;
}

struct DriveRange
{
    const char* name;
    float from, to;
    std::uint32_t stride; // between the bit patterns tried
};

void PrintTo (const DriveRange& r, std::ostream* os)
{
    *os << r.name;
}

class DriveGainRange : public ::testing::TestWithParam<DriveRange>
{
};

// Each tried drive, and the four bit patterns around every doubtful one, give the library's bits. The
// sample holds drives where the library's float is not the one nearest the exact gain, which only the
// doubtful band sends to the library: without the band this test fails.
TEST_P (DriveGainRange, GivesTheLibrarysBits)
{
#if !defined(__GLIBC__)
    GTEST_SKIP() << "bit for bit only where the library's powf is known to be within 2^-31 before rounding";
#endif
    const DriveRange& r = GetParam();
    const std::uint32_t from = std::bit_cast<std::uint32_t> (r.from), to = std::bit_cast<std::uint32_t> (r.to);
    const Counts counts = compareBitPatterns (from, to, r.stride);
    EXPECT_EQ (counts.mismatches, 0) << "first at drive " << counts.firstMismatch;
    EXPECT_GT (counts.rescued, 0) << "no drive here needs the library; the sample is too thin to test the band";

    std::vector<float> neighbours;
    for (std::uint64_t bits = from; bits <= to; bits += r.stride)
    {
        const float drive = fromBits ((std::uint32_t)bits);
        const brindle::DriveGainLanes<1> lane (&drive);
        if (lane.doubtful[0] == 0)
            continue;
        for (const int step : {-2, -1, 1, 2})
            neighbours.push_back (fromBits ((std::uint32_t) ((std::int64_t)bits + step)));
    }
    const std::vector<float> gains = gainsOf (neighbours);
    int differing = 0;
    for (std::size_t i = 0; i < neighbours.size(); ++i)
        differing += !sameBits (gains[i], libraryGain (neighbours[i]));
    EXPECT_EQ (differing, 0) << "of " << neighbours.size() << " neighbours of doubtful drives";
}

// The double gain is within 2^-49 of the double library's power (itself within about 2^-53), far inside
// the band of 2^-29 the float choice leaves for the two roundings.
TEST_P (DriveGainRange, IsExactToAboutTheLastBitsOfADouble)
{
    const DriveRange& r = GetParam();
    const std::uint32_t from = std::bit_cast<std::uint32_t> (r.from), to = std::bit_cast<std::uint32_t> (r.to);
    double worst = 0.0;
    float worstAt = 0.0f;
    for (std::uint64_t bits = from; bits <= to; bits += r.stride)
    {
        const float drive = fromBits ((std::uint32_t)bits);
        const brindle::DriveGainLanes<1> lane (&drive);
        const double reference = std::pow (10.0, (double)(12.0f * drive / 20.0f));
        const double error = std::abs (lane.exact[0] - reference) / reference;
        if (error > worst)
        {
            worst = error;
            worstAt = drive;
        }
    }
    EXPECT_LE (worst, 0x1p-49) << "worst at drive " << worstAt;
}

// The whole range by bit pattern (mostly tiny drives, as floats are), and the upper octaves by value.
INSTANTIATE_TEST_SUITE_P (Drives, DriveGainRange,
                          ::testing::Values (DriveRange{"everyFloat", 0.0f, 1.0f, 211},
                                             DriveRange{"quarterToHalf", 0.25f, 0.5f, 3},
                                             DriveRange{"halfToOne", 0.5f, 1.0f, 3}),
                          [] (const auto& test) { return std::string (test.param.name); });

struct EdgeDrive
{
    const char* name;
    float drive;
    bool outOfRange; // the library must decide
};

// The ends of the range and what a caller should never pass (the controls are pinned to 0…1), each in
// every lane position among ordinary drives.
TEST (DriveGain, EdgesAndDrivesOutOfRange)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinity = std::numeric_limits<float>::infinity();
    const EdgeDrive edges[] = {
        {"zero", 0.0f, false},
        {"negative zero", -0.0f, false},
        {"one", 1.0f, false},
        {"below one", std::nextafter (1.0f, 0.0f), false},
        {"smallest denormal", std::numeric_limits<float>::denorm_min(), false},
        {"smallest normal", std::numeric_limits<float>::min(), false},
        {"above one", std::nextafter (1.0f, 2.0f), true},
        {"negative", -0.25f, true},
        {"slightly negative", -1.0e-6f, true},
        {"large", 1.0e30f, true},
        {"NaN", nan, true},
        {"infinity", infinity, true},
        {"minus infinity", -infinity, true},
    };
    for (const EdgeDrive& e : edges)
    {
        for (int position = 0; position < 4; ++position)
        {
            alignas (16) float drive[4] = {0.3f, 0.7f, 1.0f, 0.05f};
            drive[position] = e.drive;
            const brindle::DriveGainLanes<4> lanes (drive);
            if (e.outOfRange)
                EXPECT_NE (lanes.doubtful[position], 0) << e.name;
#if defined(__GLIBC__)
            alignas (16) float gain[4];
            brindle::driveGains<4> (drive, gain);
            for (int j = 0; j < 4; ++j)
                EXPECT_TRUE (sameBits (gain[j], libraryGain (drive[j])))
                    << e.name << " in lane " << position << ": lane " << j << " gives " << gain[j];
#endif
        }
    }
}

// Every float drive in [0, 1], about 1.07e9 of them (half a minute): run by hand with
// --gtest_also_run_disabled_tests, under both of glibc's powf variants (GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA
// selects the one without fused multiply-adds).
TEST (DriveGain, DISABLED_GivesTheLibrarysBitsForEveryDrive)
{
    const Counts counts = compareBitPatterns (0u, std::bit_cast<std::uint32_t> (1.0f), 1u);
    std::cout << "doubtful (the library asked): " << counts.doubtful << "\n"
              << "of those, the library's float not the nearest: " << counts.rescued << ", the widest "
              << std::log2 (counts.widestRescue) << " (log2, relative) from a midpoint\n"
              << "mismatches: " << counts.mismatches << "\n";
    EXPECT_EQ (counts.mismatches, 0) << "first at drive " << counts.firstMismatch;
}

} // namespace

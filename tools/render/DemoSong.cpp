#include "DemoSong.h"

#include <cmath>
#include <numbers>

namespace
{
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kBeatsPerMinute = 120.0;
constexpr int kBars = 4;
constexpr double kTailSeconds = 0.75;

struct Chord
{
    int bassRoot;     // MIDI note
    int voicing[4];   // MIDI notes of the pad
};

constexpr Chord kProgression[kBars] = {
    { 45, { 57, 60, 64, 69 } }, // Am
    { 41, { 53, 57, 60, 65 } }, // F
    { 48, { 55, 60, 64, 67 } }, // C
    { 43, { 55, 59, 62, 67 } }, // G
};

// Bass intervals over the root, one per eighth note.
constexpr int kBassPattern[8] = { 0, 0, 12, 0, 7, 0, 12, 7 };

double hzOf (int midiNote)
{
    return 440.0 * std::pow (2.0, (midiNote - 69) / 12.0);
}

class Song
{
public:
    explicit Song (double rate)
        : fs (rate),
          beat (60.0 / kBeatsPerMinute),
          buffer (2, (int) std::ceil ((kBars * 4 * beat + kTailSeconds) * rate))
    {
        buffer.clear();
    }

    juce::AudioBuffer<float> render()
    {
        for (int bar = 0; bar < kBars; ++bar)
        {
            const double barStart = bar * 4 * beat;
            const Chord& chord = kProgression[bar];

            for (int v = 0; v < 4; ++v)
                pad (barStart, 4 * beat, hzOf (chord.voicing[v]), v % 2 == 0 ? -0.35f : 0.35f);

            for (int e = 0; e < 8; ++e)
            {
                const double t = barStart + e * beat / 2;
                bass (t, beat / 2, hzOf (chord.bassRoot + kBassPattern[e]));
                hat (t, e == 7 ? 0.12 : 0.025);
            }

            kick (barStart);
            kick (barStart + 2 * beat);
            kick (barStart + 2.5 * beat);
            snare (barStart + beat);
            snare (barStart + 3 * beat);
        }

        buffer.applyGain (0.7f / juce::jmax (0.001f, buffer.getMagnitude (0, buffer.getNumSamples())));
        return std::move (buffer);
    }

private:
    double fs;
    double beat;
    juce::AudioBuffer<float> buffer;
    juce::Random random { 20240611 };

    // Adds sample values for `seconds` from `start`; `pan` −1 (left) … +1 (right).
    template <typename Voice>
    void add (double start, double seconds, float pan, Voice&& voice)
    {
        const int first = (int) (start * fs);
        const int count = juce::jmin ((int) (seconds * fs), buffer.getNumSamples() - first);
        const float leftGain = std::sqrt (0.5f * (1.0f - pan)), rightGain = std::sqrt (0.5f * (1.0f + pan));
        for (int i = 0; i < count; ++i)
        {
            const float x = voice ((double) i / fs);
            buffer.addSample (0, first + i, leftGain * x);
            buffer.addSample (1, first + i, rightGain * x);
        }
    }

    // Two slightly detuned band-limited saws with a soft attack and release.
    void pad (double start, double seconds, double hz, float pan)
    {
        add (start, seconds + 0.3, pan, [=] (double t)
        {
            double x = 0.0;
            for (int k = 1; k <= 8; ++k)
                x += (std::sin (kTwoPi * hz * 1.002 * k * t) + std::sin (kTwoPi * hz * 0.998 * k * t)) / k;
            const double attack = std::min (1.0, t / 0.08);
            const double release = t > seconds ? std::exp (-(t - seconds) / 0.08) : 1.0;
            return (float) (0.035 * x * attack * release);
        });
    }

    void bass (double start, double seconds, double hz)
    {
        add (start, seconds, 0.0f, [=] (double t)
        {
            const double x = std::sin (kTwoPi * hz * t) + 0.3 * std::sin (2 * kTwoPi * hz * t)
                              + 0.15 * std::sin (3 * kTwoPi * hz * t);
            const double envelope = std::min (1.0, t / 0.005) * std::exp (-t / 0.18) * std::min (1.0, (seconds - t) / 0.01);
            return (float) (0.3 * x * envelope);
        });
    }

    // A sine swept down from 120 Hz to 45 Hz.
    void kick (double start)
    {
        add (start, 0.45, 0.0f, [phase = 0.0, this] (double t) mutable
        {
            phase += kTwoPi * (45.0 + 75.0 * std::exp (-t / 0.03)) / fs;
            return (float) (0.8 * std::sin (phase) * std::exp (-t / 0.22));
        });
    }

    void snare (double start)
    {
        add (start, 0.3, -0.1f, [this] (double t)
        {
            const double noise = random.nextDouble() * 2.0 - 1.0;
            return (float) (0.35 * noise * std::exp (-t / 0.07) + 0.3 * std::sin (kTwoPi * 185.0 * t) * std::exp (-t / 0.04));
        });
    }

    // Differenced noise: most of its energy sits near the top of the band.
    void hat (double start, double decaySeconds)
    {
        add (start, 6 * decaySeconds, 0.3f, [previous = 0.0, decaySeconds, this] (double t) mutable
        {
            const double noise = random.nextDouble() * 2.0 - 1.0;
            const double x = noise - previous;
            previous = noise;
            return (float) (0.06 * x * std::exp (-t / decaySeconds));
        });
    }
};
} // namespace

juce::AudioBuffer<float> synthesiseDemo (double sampleRate)
{
    return Song (sampleRate).render();
}

/*
 * Models the tape effect one sample at a time. prepare clamps the sample rate, sizes a 120 ms
 * delay line per channel, designs each channel's 4x oversampler and zeroes all state; it must run
 * before process, which otherwise returns without output. Each sample then goes through a
 * modulated fractional delay, a low-frequency bump, an envelope compressor, an oversampled tanh
 * saturator with hysteresis, a DC blocker, added hiss and a high-frequency low-pass, and is
 * finally mixed with a dry signal that can be delay-aligned. Control values glide linearly across
 * each block from the previous block's settings. A single xorshift stream held in rng feeds the
 * wander, scrape and hiss draws in a fixed order, so the output depends on the exact sequence of
 * calls.
 */
#include "PlainVelto.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace oracle
{

namespace
{
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr double kMinSampleRate = 8000.0;
constexpr double kMaxSampleRate = 1536000.0;
// Phase offsets in radians, added to the second channel's wow and flutter phases unless the link
// switch fades them out.
constexpr float kWowOffset = 0.9f;
constexpr float kFlutterOffset = 1.9f;

// Indexed by the tape setting clamped to 0..2; each table scales drive, low-pass cutoff or
// hysteresis depth.
constexpr float driveMulT[3] = { 1.15f, 1.0f, 0.85f };
constexpr float hfMulT[3] = { 0.85f, 1.0f, 1.25f };
constexpr float coercT[3] = { 1.2f, 1.0f, 0.8f };
// Raised to the power of wear: at wear 1 the 15 kHz cutoff falls to 2200 Hz. At wear 0.5 it is
// 15000 times about 0.383, close to 5745 Hz, before the tape multiplier.
constexpr float kHfRatio = 2200.0f / 15000.0f;

// Xorshift32 with shifts 13, 17 and 5. The state is reinterpreted as signed and scaled by 2^-31
// into [-1, 1). A zero state would stay zero, so the seed must be non-zero.
float nextRandom (std::uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return (float) (std::int32_t) state * 0x1p-31f;
}

// Coefficient of a one-pole smoother. For 110 Hz at 48 kHz it is 1 - exp(-0.014399), about 0.0143.
float onePoleCoefficient (float hz, float fs)
{
    return 1.0f - std::exp (-kTwoPi * hz / fs);
}

// A single subtraction is enough because the increments here are at most 10 Hz over a rate of at
// least 8 kHz, far below 2 pi.
float advancePhase (float phase, float increment)
{
    phase += increment;
    if (phase > kTwoPi)
        phase -= kTwoPi;
    return phase;
}

float delayLineStep (std::vector<float>& delay, int& writePos, int delayLength, float x, float delaySamples)
{
    float d = std::fmin (delaySamples, (float) (delayLength - 2));
    d = std::fmax (d, 1.0f);

    delay[(size_t) writePos] = x;

    float readPos = (float) writePos - d;
    while (readPos < 0.0f)
        readPos += (float) delayLength;

    const int whole = (int) readPos;
    const int i0 = whole % delayLength;
    const int i1 = (i0 + 1) % delayLength;
    const float frac = readPos - (float) whole;
    const float y = delay[(size_t) i0] * (1.0f - frac) + delay[(size_t) i1] * frac;

    writePos = writePos + 1 == delayLength ? 0 : writePos + 1;
    return y;
}
} // namespace

// Builds a 64-tap low-pass from a windowed sinc: a Blackman window centred at 31.5, with cutoff fc
// as a fraction of fs, the oversampled rate. The taps are normalised to unity DC gain and split
// into four 16-tap polyphase branches. The branches are scaled by 4 so that the level lost to
// zero-stuffing is restored. Both ring buffers are cleared as well.
void PlainOS4::design (double fs, double fc)
{
    const double pi = std::numbers::pi;
    const double r = fc / fs;

    double sum = 0.0;
    for (int n = 0; n < 64; ++n)
    {
        // n - 31.5 is always a half-integer, so the sinc never divides by zero.
        const double d = n - 31.5;
        const double sinc = std::sin (2.0 * pi * r * d) / (pi * d);
        const double window = 0.42 - 0.5 * std::cos (2.0 * pi * n / 63.0) + 0.08 * std::cos (4.0 * pi * n / 63.0);
        h[n] = (float) (window * sinc);
        sum += (double) h[n];
    }

    for (int n = 0; n < 64; ++n)
        h[n] = (float) ((double) h[n] / sum);

    for (int p = 0; p < 4; ++p)
        for (int m = 0; m < 16; ++m)
            poly[p][m] = 4.0f * h[4 * m + p];

    for (float& v : upHistory)
        v = 0.0f;
    for (float& v : downHistory)
        v = 0.0f;
    upPos = 0;
    downPos = 0;
}

// Produces four high-rate samples from one input. Phase p convolves taps h[p], h[p+4] and so on
// with the last 16 inputs, newest first.
std::array<float, 4> PlainOS4::upsample (float x)
{
    upHistory[upPos] = x;

    std::array<float, 4> y {};
    for (int p = 0; p < 4; ++p)
    {
        float acc = 0.0f;
        for (int m = 0; m < 16; ++m)
            acc += poly[p][m] * upHistory[(upPos - m + 16) % 16];
        y[(size_t) p] = acc;
    }

    upPos = (upPos + 1) % 16;
    return y;
}

// Pushes the four saturated samples, then runs the full 64-tap filter once at the newest position.
// This keeps one output per four inputs, the decimation step.
float PlainOS4::downsample (const std::array<float, 4>& o)
{
    for (int i = 0; i < 4; ++i)
        downHistory[(downPos + i) % 64] = o[(size_t) i];
    downPos = (downPos + 4) % 64;

    float acc = 0.0f;
    for (int j = 0; j < 64; ++j)
        acc += h[j] * downHistory[(downPos - 1 - j + 64) % 64];
    return acc;
}

void PlainVelto::prepare (double newSampleRate)
{
    // A NaN rate fails the comparison and falls to the 8 kHz minimum.
    const double rate = newSampleRate >= kMinSampleRate ? std::min (newSampleRate, kMaxSampleRate) : kMinSampleRate;
    sampleRate = (float) rate;
    // 120 ms of delay: 5760 samples at 48 kHz, never fewer than 8.
    delayLength = std::max (8, (int) (sampleRate * 0.12f));

    const double fs = sampleRate;
    for (Channel& c : ch)
    {
        c.delay.assign ((size_t) delayLength, 0.0f);
        // At 48 kHz the filter runs at 192 kHz with a 20 kHz cutoff; below about 44.4 kHz the 0.45
        // fs limit takes over.
        c.os.design (4.0 * fs, std::min (0.45 * fs, 20000.0));
        c.writePos = 0;
        c.hfState = 0.0f;
        c.bumpState = 0.0f;
        c.envelope = 0.0f;
        c.hissState = 0.0f;
        c.dcIn = 0.0f;
        c.dcOut = 0.0f;
        c.satPrev = 0.0f;
        c.hysteresis = 0.0f;
    }

    wowPhase = 0.0f;
    flutterPhase = 0.0f;
    slowWander = 0.0f;
    fastWander = 0.0f;
    wanderTarget = 0.0f;
    wanderCountdown = 0;
    scrape = 0.0f;

    // Negative values mark that no block has run yet, so the first process starts its glides at
    // the current settings.
    lastWobble = -1.0f;
    lastWear = -1.0f;
    lastMix = -1.0f;
    lastDrive = -1.0f;

    rmsIn = 0.0f;
    rmsOut = 0.0f;

    alignLength = std::max (1, (int) std::lround (0.01f * sampleRate));
    // Positions start at the end matching each switch, so a switch set before prepare takes effect
    // with no fade.
    alignPosition = alignDry ? alignLength : 0;
    linkLength = std::max (1, (int) std::lround (0.05f * sampleRate));
    linkPosition = linkedWow ? linkLength : 0;
}

void PlainVelto::process (float* left, float* right, int numSamples)
{
    // Empty blocks, a missing left buffer or a missing prepare all report zero levels and leave
    // the audio untouched.
    if (numSamples <= 0 || left == nullptr || ch[0].delay.empty())
    {
        rmsIn = 0.0f;
        rmsOut = 0.0f;
        return;
    }

    const int n = numSamples;
    // A right pointer equal to left is treated as mono, so the buffer is not processed twice.
    const int numChannels = right != nullptr && right != left ? 2 : 1;
    float* const io[2] = { left, right };
    const float fs = sampleRate;
    const int t = std::clamp (tape, 0, 2);

    const float attackExponent = -kTwoPi * 80.0f / fs;
    const float releaseExponent = -kTwoPi * 6.0f / fs;
    const float aBump = onePoleCoefficient (110.0f, fs);
    const float aHiss = onePoleCoefficient (2000.0f, fs);
    // The hysteresis smoother runs on the 4x stream, so it uses 4 fs.
    const float aHyst = 1.0f - std::exp (-kTwoPi * 1500.0f / (4.0f * fs));
    const float driveMul = driveMulT[t];
    const float hfMul = hfMulT[t];
    const float coerc = 0.02f * coercT[t];

    const float wowIncrement = (0.8f / fs) * kTwoPi;
    const float flutterIncrement = (10.0f / fs) * kTwoPi;
    const float aS = 1.0f - std::exp (-kTwoPi * 140.0f / fs);
    const float baseDelay = 0.008f * fs;
    // The delay line's centre plus the oversampler's 15 samples, whole.
    const int alignedDelay = (int) std::lround (0.008f * fs) + 15;

    if (lastWobble < 0.0f)
    {
        lastWobble = wobble;
        lastWear = wear;
        lastMix = mix;
        lastDrive = drive;
    }

    // Each step lands the ramp on the new setting at the block's last sample. For wear 0.3 to 0.5
    // over 512 samples, the step is 0.000390625.
    const float wobbleStep = (wobble - lastWobble) / (float) n;
    const float wearStep = (wear - lastWear) / (float) n;
    const float mixStep = (mix - lastMix) / (float) n;
    const float driveStep = (drive - lastDrive) / (float) n;
    float wobbleRamp = lastWobble;
    float wearRamp = lastWear;
    float mixRamp = lastMix;
    float driveRamp = lastDrive;

    int countdown = wanderCountdown;
    std::uint32_t rngState = rng;
    double sumIn = 0.0;
    double sumOut = 0.0;

    for (int i = 0; i < n; ++i)
    {
        // Each glided value is pinned to 0…1.
        wobbleRamp += wobbleStep;
        wearRamp += wearStep;
        mixRamp += mixStep;
        driveRamp += driveStep;
        const float wob = std::clamp (wobbleRamp, 0.0f, 1.0f);
        const float wearNow = std::clamp (wearRamp, 0.0f, 1.0f);
        const float mixNow = std::clamp (mixRamp, 0.0f, 1.0f);
        const float driveNow = std::clamp (driveRamp, 0.0f, 1.0f);

        // Tone and saturation values of this sample.
        const float w = std::clamp (wearNow, 0.0f, 1.0f);
        // The cap at 0.45 fs keeps the cutoff below Nyquist; at 8 kHz it is 3600 Hz.
        const float fHF = std::min (15000.0f * std::pow (kHfRatio, w) * hfMul, 0.45f * fs);
        const float aHF = onePoleCoefficient (fHF, fs);
        const float g = (1.0f + 2.5f * wearNow) * driveMul;
        // t0 biases the tanh, and subtracting it again after the saturator keeps zero input at
        // zero output.
        const float t0 = std::tanh (0.05f * wearNow * g);
        const float slope = g * (1.0f - t0 * t0);
        // Drive spans 0 to 12 dB: at drive 1, dg is 10^0.6, about 3.98.
        const float dg = std::pow (10.0f, 12.0f * driveNow / 20.0f);
        // makeUp cancels the tanh slope at the bias and the drive gain, so the small-signal gain
        // stays 1.04 while the slope is at least 0.25. For wear 0 on tape 0, g is 1.15 and makeUp
        // is 1.04/1.15.
        const float makeUp = (1.04f / std::max (slope, 0.25f)) * (1.0f / dg);
        const float compAmount = 1.5f * wearNow;
        // At wear 0 this is 0.18. Below 110 Hz the bump state follows y, so yb is about 1.18 y,
        // the extra low-frequency gain the tests expect.
        const float bumpGain = (0.6f * wearNow + 0.4f) * 0.45f;
        const float hissGain = 0.0008f * (wearNow * wearNow);
        const float k = dg * g;
        const float hDepth = -wearNow * coerc;
        const float dryGain = 1.0f - mixNow;

        // Modulation: wander target (when due), fast wander, scrape, in that draw order.
        if (countdown >= 2)
        {
            --countdown;
        }
        else
        {
            countdown = (int) (0.05f * fs);
            wanderTarget = nextRandom (rngState);
        }
        const float fastDraw = nextRandom (rngState);
        const float scrapeDraw = nextRandom (rngState);
        slowWander = slowWander + 0.0006f * (wanderTarget - slowWander);
        fastWander = fastWander + 0.004f * (fastDraw - fastWander);
        wowPhase = advancePhase (wowPhase, wowIncrement);
        flutterPhase = advancePhase (flutterPhase, flutterIncrement);
        scrape = scrape * aS + scrapeDraw * (1.0f - aS);

        // Wow depth in samples: at wobble 1 it is 2 ms, 96 samples at 48 kHz, scaled by up to 30%
        // through the slow wander.
        const float wowDepth = (1.0f + 0.3f * slowWander) * (2.0f * wob) * 0.001f * fs;
        const float scrapeDepth = wob * 0.08f * 0.001f * fs * scrape;
        // A relative amplitude depth: 1% at wobble 1, applied to the wet signal only.
        const float flutterDepth = (1.0f + 0.4f * fastWander) * 0.01f * wob;

        // Each switch moves one step per sample toward its end, so a change fades over alignLength
        // or linkLength samples.
        alignPosition = alignDry ? std::min (alignLength, alignPosition + 1) : std::max (0, alignPosition - 1);
        linkPosition = linkedWow ? std::min (linkLength, linkPosition + 1) : std::max (0, linkPosition - 1);
        const float alignShare = (float) alignPosition / (float) alignLength;
        const float linkShare = (float) linkPosition / (float) linkLength;

        for (int c = 0; c < numChannels; ++c)
        {
            Channel& s = ch[(size_t) c];
            const float phiW = c == 0 ? wowPhase : wowPhase + kWowOffset * (1.0f - linkShare);
            const float phiF = c == 0 ? flutterPhase : flutterPhase + kFlutterOffset * (1.0f - linkShare);

            const float x = io[c][i];
            sumIn += (double) x * (double) x;

            const float delayTime = std::sin (phiW) * wowDepth + baseDelay + scrapeDepth;
            const float y = delayLineStep (s.delay, s.writePos, delayLength, x, delayTime);
            // writePos has already advanced, so writePos - 1 is the slot just written. The double
            // modulo keeps the index non-negative.
            const int alignedAt = ((s.writePos - 1 - alignedDelay) % delayLength + delayLength) % delayLength;
            const float dry = (1.0f - alignShare) * x + alignShare * s.delay[(size_t) alignedAt];

            s.bumpState = s.bumpState + aBump * (y - s.bumpState);
            const float yb = y + bumpGain * s.bumpState;

            const float level = std::abs (yb);
            // The envelope attacks at 80 Hz while the level is rising and releases at 6 Hz
            // otherwise.
            const float aEnv = level > s.envelope ? 1.0f - std::exp (attackExponent) : 1.0f - std::exp (releaseExponent);
            s.envelope = s.envelope + aEnv * (level - s.envelope);
            // Divides by 1 + envelope x 1.5 wear, so wear 0 applies no compression.
            const float sc = yb * (1.0f / (1.0f + s.envelope * compAmount));

            const std::array<float, 4> up = s.os.upsample (sc);
            std::array<float, 4> o {};
            float previous = s.satPrev;
            for (size_t p = 0; p < 4; ++p)
            {
                const float u = k * up[p];
                // Direction is taken within the 4x stream, seeded with the last sub-sample of the
                // previous input.
                const float direction = u - previous >= 0.0f ? 1.0f : -1.0f;
                s.hysteresis = s.hysteresis + aHyst * (direction - s.hysteresis);
                o[p] = std::tanh (u + t0 + hDepth * s.hysteresis) - t0;
                previous = u;
            }
            s.satPrev = previous;
            const float v = s.os.downsample (o);

            const float z = v * makeUp;
            // A one-zero, one-pole DC blocker. The pole at 0.9995 places the corner near 3.8 Hz at
            // 48 kHz.
            const float d = z - s.dcIn + 0.9995f * s.dcOut;
            s.dcIn = z;
            s.dcOut = d;

            const float r = nextRandom (rngState);
            s.hissState = s.hissState + aHiss * (r - s.hissState);
            // Hiss is added before the wear low-pass, so it is filtered with the wet signal.
            s.hfState = s.hfState + aHF * (d + hissGain * s.hissState - s.hfState);
            const float wet = s.hfState;

            const float out = dry * dryGain + mixNow * wet * (1.0f + flutterDepth * std::sin (phiF));
            io[c][i] = out;
            sumOut += (double) out * (double) out;
        }
    }

    rng = rngState;
    wanderCountdown = countdown;
    lastWobble = wobble;
    lastWear = wear;
    lastMix = mix;
    lastDrive = drive;

    // Levels average over channel-samples, so stereo divides by twice the block length.
    const double count = (double) n * numChannels;
    rmsIn = (float) std::sqrt (sumIn / count);
    rmsOut = (float) std::sqrt (sumOut / count);
}

} // namespace oracle

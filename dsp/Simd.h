#pragma once

// Floats processed together: four with SSE2 (SSE4.1 where the build allows) on x86-64, NEON on arm64,
// plain loops elsewhere or when BRINDLE_SIMD_SCALAR is defined; eight and sixteen in the AVX2 and
// AVX-512 copies of the stages. Only what the engine needs, and every operation rounds exactly like
// the scalar float operation it replaces, so vectorising a loop over samples leaves its results intact.
// No fused multiply-adds anywhere: the engine is built with -ffp-contract=off.

#include "Lanes.h"
#include "Target.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && ! defined(BRINDLE_SIMD_SCALAR)
#define BRINDLE_SIMD_SSE 1
#include <emmintrin.h>
#if defined(__SSE4_1__)
#include <smmintrin.h>
#endif
#if defined(BRINDLE_TARGET_AVX2) || defined(BRINDLE_TARGET_AVX512)
#define BRINDLE_SIMD_AVX 1
#include <immintrin.h>
#endif
#elif defined(__ARM_NEON) && defined(__aarch64__) && ! defined(BRINDLE_SIMD_SCALAR)
#include <arm_neon.h>
#define BRINDLE_SIMD_NEON 1
#endif

namespace brindle::inline BRINDLE_TARGET::simd
{

// One naming scheme for every width: FloatLanes<N> and IntLanes<N>, called Float4, Float8 and Float16
// (Int4 …); load<V> (p), broadcast<V> (x) and broadcastInt<I> (x), of Float4 and Int4 when no type is
// named; the operators, store and the rest overload on the type.
template <int N>
struct FloatLanes;
template <int N>
struct IntLanes;
using Float4 = FloatLanes<4>;
using Int4 = IntLanes<4>;

template <typename V = Float4>
V load (const float* p);

template <typename V = Float4>
V broadcast (float x);

template <typename I = Int4>
I broadcastInt (std::int32_t x);

#if defined(BRINDLE_SIMD_SSE)

template <>
struct FloatLanes<4>
{
    __m128 v;
};

template <>
struct IntLanes<4>
{
    __m128i v;
};

template <>
inline Float4 load (const float* p) { return { _mm_loadu_ps (p) }; }
inline Float4 loadAligned (const float* p) { return { _mm_load_ps (p) }; } // p on a 16-byte boundary
inline void store (float* p, Float4 a) { _mm_storeu_ps (p, a.v); }
template <>
inline Float4 broadcast (float x) { return { _mm_set1_ps (x) }; }

inline Float4 operator+ (Float4 a, Float4 b) { return { _mm_add_ps (a.v, b.v) }; }
inline Float4 operator- (Float4 a, Float4 b) { return { _mm_sub_ps (a.v, b.v) }; }
inline Float4 operator* (Float4 a, Float4 b) { return { _mm_mul_ps (a.v, b.v) }; }
inline Float4 operator/ (Float4 a, Float4 b) { return { _mm_div_ps (a.v, b.v) }; }

// Same results as std::min and std::max, NaN and signed zeros included.
inline Float4 minOf (Float4 a, Float4 b) { return { _mm_min_ps (b.v, a.v) }; }
inline Float4 maxOf (Float4 a, Float4 b) { return { _mm_max_ps (b.v, a.v) }; }

// Comparisons give all-ones lanes where true.
inline Float4 lessThan (Float4 a, Float4 b) { return { _mm_cmplt_ps (a.v, b.v) }; }
inline Float4 greaterOrEqual (Float4 a, Float4 b) { return { _mm_cmpge_ps (a.v, b.v) }; }

inline Float4 select (Float4 mask, Float4 ifTrue, Float4 ifFalse)
{
#if defined(__SSE4_1__)
    return { _mm_blendv_ps (ifFalse.v, ifTrue.v, mask.v) };
#else
    return { _mm_or_ps (_mm_and_ps (mask.v, ifTrue.v), _mm_andnot_ps (mask.v, ifFalse.v)) };
#endif
}

inline Float4 bitAnd (Float4 a, Float4 b) { return { _mm_and_ps (a.v, b.v) }; }
inline Float4 bitOr (Float4 a, Float4 b) { return { _mm_or_ps (a.v, b.v) }; }
inline Float4 bitXor (Float4 a, Float4 b) { return { _mm_xor_ps (a.v, b.v) }; }
inline Float4 bitAndNot (Float4 a, Float4 b) { return { _mm_andnot_ps (a.v, b.v) }; } // ~a & b

// {previous[3], current[0], current[1], current[2]}: each lane's predecessor in time.
inline Float4 shiftInLast (Float4 previous, Float4 current)
{
    const __m128 t = _mm_shuffle_ps (previous.v, current.v, _MM_SHUFFLE (0, 0, 3, 3));
    return { _mm_shuffle_ps (t, current.v, _MM_SHUFFLE (2, 1, 2, 0)) };
}

// Whether every lane of a comparison mask is set.
inline bool allTrue (Float4 mask) { return _mm_movemask_ps (mask.v) == 0xf; }

// A running sum of squares in double precision, two lanes wide.
struct SquareSum
{
    __m128d lanes = _mm_setzero_pd();

    void add (Float4 x)
    {
        const __m128d low = _mm_cvtps_pd (x.v), high = _mm_cvtps_pd (_mm_movehl_ps (x.v, x.v));
        lanes = _mm_add_pd (lanes, _mm_add_pd (_mm_mul_pd (low, low), _mm_mul_pd (high, high)));
    }

    double total() const { return _mm_cvtsd_f64 (_mm_add_sd (lanes, _mm_unpackhi_pd (lanes, lanes))); }
};

// Two floats to and from the low lanes (the upper ones load as zero).
inline Float4 loadPair (const float* p) { return { _mm_castsi128_ps (_mm_loadl_epi64 ((const __m128i*) p)) }; }
inline void storePair (float* p, Float4 a) { _mm_storel_epi64 ((__m128i*) p, _mm_castps_si128 (a.v)); }

// {a0, b0, a1, b1} and {a2, b2, a3, b3}; {a0, a2, b0, b2} and {a1, a3, b1, b3}; {a0, a1, b0, b1} and
// {a2, a3, b2, b3}.
inline Float4 interleaveLow (Float4 a, Float4 b) { return { _mm_unpacklo_ps (a.v, b.v) }; }
inline Float4 interleaveHigh (Float4 a, Float4 b) { return { _mm_unpackhi_ps (a.v, b.v) }; }
inline Float4 evenLanes (Float4 a, Float4 b) { return { _mm_shuffle_ps (a.v, b.v, _MM_SHUFFLE (2, 0, 2, 0)) }; }
inline Float4 lowHalves (Float4 a, Float4 b) { return { _mm_movelh_ps (a.v, b.v) }; }
inline Float4 highHalves (Float4 a, Float4 b) { return { _mm_movehl_ps (b.v, a.v) }; }

// {a3, a2, a1, a0}, and a single lane.
inline Float4 reversed (Float4 a) { return { _mm_shuffle_ps (a.v, a.v, _MM_SHUFFLE (0, 1, 2, 3)) }; }
template <int lane>
inline float laneOf (Float4 a) { return _mm_cvtss_f32 (_mm_shuffle_ps (a.v, a.v, lane)); }
inline Float4 oddLanes (Float4 a, Float4 b) { return { _mm_shuffle_ps (a.v, b.v, _MM_SHUFFLE (3, 1, 3, 1)) }; }

inline Int4 bitsOf (Float4 a) { return { _mm_castps_si128 (a.v) }; }
inline Float4 fromBits (Int4 a) { return { _mm_castsi128_ps (a.v) }; }
template <>
inline Int4 broadcastInt (std::int32_t x) { return { _mm_set1_epi32 (x) }; }
inline Int4 operator+ (Int4 a, Int4 b) { return { _mm_add_epi32 (a.v, b.v) }; }
inline Int4 operator- (Int4 a, Int4 b) { return { _mm_sub_epi32 (a.v, b.v) }; }
inline Int4 operator& (Int4 a, Int4 b) { return { _mm_and_si128 (a.v, b.v) }; }
template <int n>
inline Int4 shiftLeft (Int4 a) { return { _mm_slli_epi32 (a.v, n) }; }
template <int n>
inline Int4 shiftRightArithmetic (Int4 a) { return { _mm_srai_epi32 (a.v, n) }; }

inline Int4 loadInts (const std::int32_t* p) { return { _mm_loadu_si128 ((const __m128i*) p) }; }
inline void storeInts (std::int32_t* p, Int4 a) { _mm_storeu_si128 ((__m128i*) p, a.v); }
inline Float4 toFloat (Int4 a) { return { _mm_cvtepi32_ps (a.v) }; }
inline Int4 truncateToInt (Float4 a) { return { _mm_cvttps_epi32 (a.v) }; }
inline Int4 lessThan (Int4 a, Int4 b) { return { _mm_cmplt_epi32 (a.v, b.v) }; }
inline Int4 bitAndNot (Int4 a, Int4 b) { return { _mm_andnot_si128 (a.v, b.v) }; } // ~a & b
inline bool allTrue (Int4 mask) { return _mm_movemask_epi8 (mask.v) == 0xffff; }
inline Int4 select (Int4 mask, Int4 ifTrue, Int4 ifFalse)
{
    return { _mm_or_si128 (_mm_and_si128 (mask.v, ifTrue.v), _mm_andnot_si128 (mask.v, ifFalse.v)) };
}

#elif defined(BRINDLE_SIMD_NEON)

template <>
struct FloatLanes<4>
{
    float32x4_t v;
};

template <>
struct IntLanes<4>
{
    int32x4_t v;
};

template <>
inline Float4 load (const float* p) { return { vld1q_f32 (p) }; }
inline Float4 loadAligned (const float* p) { return { vld1q_f32 (p) }; }
inline void store (float* p, Float4 a) { vst1q_f32 (p, a.v); }
template <>
inline Float4 broadcast (float x) { return { vdupq_n_f32 (x) }; }

inline Float4 operator+ (Float4 a, Float4 b) { return { vaddq_f32 (a.v, b.v) }; }
inline Float4 operator- (Float4 a, Float4 b) { return { vsubq_f32 (a.v, b.v) }; }
inline Float4 operator* (Float4 a, Float4 b) { return { vmulq_f32 (a.v, b.v) }; }
inline Float4 operator/ (Float4 a, Float4 b) { return { vdivq_f32 (a.v, b.v) }; }

inline Float4 maskOf (uint32x4_t m) { return { vreinterpretq_f32_u32 (m) }; }
inline Float4 lessThan (Float4 a, Float4 b) { return maskOf (vcltq_f32 (a.v, b.v)); }
inline Float4 greaterOrEqual (Float4 a, Float4 b) { return maskOf (vcgeq_f32 (a.v, b.v)); }

inline Float4 select (Float4 mask, Float4 ifTrue, Float4 ifFalse)
{
    return { vbslq_f32 (vreinterpretq_u32_f32 (mask.v), ifTrue.v, ifFalse.v) };
}

// Written as comparisons rather than vminq/vmaxq so that NaN and signed zeros behave as std::min/max.
inline Float4 minOf (Float4 a, Float4 b) { return select (lessThan (b, a), b, a); }
inline Float4 maxOf (Float4 a, Float4 b) { return select (lessThan (a, b), b, a); }

inline uint32x4_t asU32 (Float4 a) { return vreinterpretq_u32_f32 (a.v); }
inline Float4 bitAnd (Float4 a, Float4 b) { return maskOf (vandq_u32 (asU32 (a), asU32 (b))); }
inline Float4 bitOr (Float4 a, Float4 b) { return maskOf (vorrq_u32 (asU32 (a), asU32 (b))); }
inline Float4 bitXor (Float4 a, Float4 b) { return maskOf (veorq_u32 (asU32 (a), asU32 (b))); }
inline Float4 bitAndNot (Float4 a, Float4 b) { return maskOf (vbicq_u32 (asU32 (b), asU32 (a))); }

inline Float4 shiftInLast (Float4 previous, Float4 current) { return { vextq_f32 (previous.v, current.v, 3) }; }

inline bool allTrue (Float4 mask) { return vminvq_u32 (vreinterpretq_u32_f32 (mask.v)) != 0; }

struct SquareSum
{
    float64x2_t lanes = vdupq_n_f64 (0.0);

    void add (Float4 x)
    {
        const float64x2_t low = vcvt_f64_f32 (vget_low_f32 (x.v)), high = vcvt_high_f64_f32 (x.v);
        lanes = vaddq_f64 (lanes, vaddq_f64 (vmulq_f64 (low, low), vmulq_f64 (high, high)));
    }

    double total() const { return vgetq_lane_f64 (lanes, 0) + vgetq_lane_f64 (lanes, 1); }
};

inline Float4 loadPair (const float* p) { return { vcombine_f32 (vld1_f32 (p), vdup_n_f32 (0.0f)) }; }
inline void storePair (float* p, Float4 a) { vst1_f32 (p, vget_low_f32 (a.v)); }

inline Float4 interleaveLow (Float4 a, Float4 b) { return { vzip1q_f32 (a.v, b.v) }; }
inline Float4 interleaveHigh (Float4 a, Float4 b) { return { vzip2q_f32 (a.v, b.v) }; }
inline Float4 evenLanes (Float4 a, Float4 b) { return { vuzp1q_f32 (a.v, b.v) }; }
inline Float4 lowHalves (Float4 a, Float4 b) { return { vcombine_f32 (vget_low_f32 (a.v), vget_low_f32 (b.v)) }; }
inline Float4 highHalves (Float4 a, Float4 b) { return { vcombine_f32 (vget_high_f32 (a.v), vget_high_f32 (b.v)) }; }

inline Float4 reversed (Float4 a)
{
    const float32x4_t pairsSwapped = vrev64q_f32 (a.v);
    return { vcombine_f32 (vget_high_f32 (pairsSwapped), vget_low_f32 (pairsSwapped)) };
}
template <int lane>
inline float laneOf (Float4 a) { return vgetq_lane_f32 (a.v, lane); }
inline Float4 oddLanes (Float4 a, Float4 b) { return { vuzp2q_f32 (a.v, b.v) }; }

inline Int4 bitsOf (Float4 a) { return { vreinterpretq_s32_f32 (a.v) }; }
inline Float4 fromBits (Int4 a) { return { vreinterpretq_f32_s32 (a.v) }; }
template <>
inline Int4 broadcastInt (std::int32_t x) { return { vdupq_n_s32 (x) }; }
inline Int4 operator+ (Int4 a, Int4 b) { return { vaddq_s32 (a.v, b.v) }; }
inline Int4 operator- (Int4 a, Int4 b) { return { vsubq_s32 (a.v, b.v) }; }
inline Int4 operator& (Int4 a, Int4 b) { return { vandq_s32 (a.v, b.v) }; }
template <int n>
inline Int4 shiftLeft (Int4 a) { return { vshlq_n_s32 (a.v, n) }; }
template <int n>
inline Int4 shiftRightArithmetic (Int4 a) { return { vshrq_n_s32 (a.v, n) }; }

inline Int4 loadInts (const std::int32_t* p) { return { vld1q_s32 (p) }; }
inline void storeInts (std::int32_t* p, Int4 a) { vst1q_s32 (p, a.v); }
inline Float4 toFloat (Int4 a) { return { vcvtq_f32_s32 (a.v) }; }
inline Int4 truncateToInt (Float4 a) { return { vcvtq_s32_f32 (a.v) }; }
inline Int4 lessThan (Int4 a, Int4 b) { return { vreinterpretq_s32_u32 (vcltq_s32 (a.v, b.v)) }; }
inline Int4 bitAndNot (Int4 a, Int4 b) { return { vbicq_s32 (b.v, a.v) }; }
inline bool allTrue (Int4 mask) { return vminvq_u32 (vreinterpretq_u32_s32 (mask.v)) != 0; }
inline Int4 select (Int4 mask, Int4 ifTrue, Int4 ifFalse)
{
    return { vbslq_s32 (vreinterpretq_u32_s32 (mask.v), ifTrue.v, ifFalse.v) };
}

#else

// Portable fallback: four scalar lanes.
template <>
struct FloatLanes<4>
{
    float v[4];
};

template <>
struct IntLanes<4>
{
    std::int32_t v[4];
};

template <typename Op>
inline Float4 eachLane (Float4 a, Float4 b, Op op)
{
    Float4 r;
    for (int i = 0; i < 4; ++i)
        r.v[i] = op (a.v[i], b.v[i]);
    return r;
}

template <typename Op>
inline Int4 eachLane (Int4 a, Int4 b, Op op)
{
    Int4 r;
    for (int i = 0; i < 4; ++i)
        r.v[i] = op (a.v[i], b.v[i]);
    return r;
}

template <>
inline Float4 load (const float* p) { return { { p[0], p[1], p[2], p[3] } }; }
inline Float4 loadAligned (const float* p) { return load (p); }
inline void store (float* p, Float4 a) { std::memcpy (p, a.v, sizeof (a.v)); }
template <>
inline Float4 broadcast (float x) { return { { x, x, x, x } }; }

inline Float4 operator+ (Float4 a, Float4 b) { return eachLane (a, b, [] (float x, float y) { return x + y; }); }
inline Float4 operator- (Float4 a, Float4 b) { return eachLane (a, b, [] (float x, float y) { return x - y; }); }
inline Float4 operator* (Float4 a, Float4 b) { return eachLane (a, b, [] (float x, float y) { return x * y; }); }
inline Float4 operator/ (Float4 a, Float4 b) { return eachLane (a, b, [] (float x, float y) { return x / y; }); }
inline Float4 minOf (Float4 a, Float4 b) { return eachLane (a, b, [] (float x, float y) { return y < x ? y : x; }); }
inline Float4 maxOf (Float4 a, Float4 b) { return eachLane (a, b, [] (float x, float y) { return x < y ? y : x; }); }

inline std::uint32_t bitsOfLane (float x)
{
    std::uint32_t u;
    std::memcpy (&u, &x, sizeof (u));
    return u;
}

inline float laneFromBits (std::uint32_t u)
{
    float x;
    std::memcpy (&x, &u, sizeof (x));
    return x;
}

inline float maskLane (bool b) { return laneFromBits (b ? 0xffffffffu : 0u); }

inline Float4 lessThan (Float4 a, Float4 b) { return eachLane (a, b, [] (float x, float y) { return maskLane (x < y); }); }
inline Float4 greaterOrEqual (Float4 a, Float4 b)
{
    return eachLane (a, b, [] (float x, float y) { return maskLane (x >= y); });
}

template <typename Op>
inline Float4 eachLaneBits (Float4 a, Float4 b, Op op)
{
    return eachLane (a, b, [op] (float x, float y) { return laneFromBits (op (bitsOfLane (x), bitsOfLane (y))); });
}

inline Float4 bitAnd (Float4 a, Float4 b) { return eachLaneBits (a, b, [] (std::uint32_t x, std::uint32_t y) { return x & y; }); }
inline Float4 bitOr (Float4 a, Float4 b) { return eachLaneBits (a, b, [] (std::uint32_t x, std::uint32_t y) { return x | y; }); }
inline Float4 bitXor (Float4 a, Float4 b) { return eachLaneBits (a, b, [] (std::uint32_t x, std::uint32_t y) { return x ^ y; }); }
inline Float4 bitAndNot (Float4 a, Float4 b)
{
    return eachLaneBits (a, b, [] (std::uint32_t x, std::uint32_t y) { return ~x & y; });
}

inline Float4 select (Float4 mask, Float4 ifTrue, Float4 ifFalse)
{
    return bitOr (bitAnd (mask, ifTrue), bitAndNot (mask, ifFalse));
}

inline Float4 shiftInLast (Float4 previous, Float4 current)
{
    return { { previous.v[3], current.v[0], current.v[1], current.v[2] } };
}

inline bool allTrue (Float4 mask)
{
    for (float lane : mask.v)
        if (bitsOfLane (lane) == 0)
            return false;
    return true;
}

struct SquareSum
{
    double lanes[2] {};

    void add (Float4 x)
    {
        const double v[4] = { x.v[0], x.v[1], x.v[2], x.v[3] };
        lanes[0] += v[0] * v[0] + v[2] * v[2];
        lanes[1] += v[1] * v[1] + v[3] * v[3];
    }

    double total() const { return lanes[0] + lanes[1]; }
};

inline Float4 loadPair (const float* p) { return { { p[0], p[1], 0.0f, 0.0f } }; }
inline void storePair (float* p, Float4 a) { std::memcpy (p, a.v, 2 * sizeof (float)); }

inline Float4 interleaveLow (Float4 a, Float4 b) { return { { a.v[0], b.v[0], a.v[1], b.v[1] } }; }
inline Float4 interleaveHigh (Float4 a, Float4 b) { return { { a.v[2], b.v[2], a.v[3], b.v[3] } }; }
inline Float4 evenLanes (Float4 a, Float4 b) { return { { a.v[0], a.v[2], b.v[0], b.v[2] } }; }
inline Float4 lowHalves (Float4 a, Float4 b) { return { { a.v[0], a.v[1], b.v[0], b.v[1] } }; }
inline Float4 highHalves (Float4 a, Float4 b) { return { { a.v[2], a.v[3], b.v[2], b.v[3] } }; }

inline Float4 reversed (Float4 a) { return { { a.v[3], a.v[2], a.v[1], a.v[0] } }; }
template <int lane>
inline float laneOf (Float4 a) { return a.v[lane]; }
inline Float4 oddLanes (Float4 a, Float4 b) { return { { a.v[1], a.v[3], b.v[1], b.v[3] } }; }

inline Int4 bitsOf (Float4 a)
{
    Int4 r;
    std::memcpy (r.v, a.v, sizeof (r.v));
    return r;
}

inline Float4 fromBits (Int4 a)
{
    Float4 r;
    std::memcpy (r.v, a.v, sizeof (r.v));
    return r;
}

template <>
inline Int4 broadcastInt (std::int32_t x) { return { { x, x, x, x } }; }

// Integer lanes wrap like the vector units do.
inline Int4 operator+ (Int4 a, Int4 b)
{
    return eachLane (a, b, [] (std::int32_t x, std::int32_t y) { return (std::int32_t) ((std::uint32_t) x + (std::uint32_t) y); });
}
inline Int4 operator- (Int4 a, Int4 b)
{
    return eachLane (a, b, [] (std::int32_t x, std::int32_t y) { return (std::int32_t) ((std::uint32_t) x - (std::uint32_t) y); });
}
inline Int4 operator& (Int4 a, Int4 b) { return eachLane (a, b, [] (std::int32_t x, std::int32_t y) { return x & y; }); }

template <int n>
inline Int4 shiftLeft (Int4 a)
{
    return eachLane (a, a, [] (std::int32_t x, std::int32_t) { return (std::int32_t) ((std::uint32_t) x << n); });
}

template <int n>
inline Int4 shiftRightArithmetic (Int4 a)
{
    return eachLane (a, a, [] (std::int32_t x, std::int32_t) { return x < 0 ? ~(~x >> n) : x >> n; });
}


inline Int4 loadInts (const std::int32_t* p) { return { { p[0], p[1], p[2], p[3] } }; }
inline void storeInts (std::int32_t* p, Int4 a) { std::memcpy (p, a.v, sizeof (a.v)); }

inline Float4 toFloat (Int4 a) { return { { (float) a.v[0], (float) a.v[1], (float) a.v[2], (float) a.v[3] } }; }

inline Int4 truncateToInt (Float4 a)
{
    return { { (std::int32_t) a.v[0], (std::int32_t) a.v[1], (std::int32_t) a.v[2], (std::int32_t) a.v[3] } };
}

inline Int4 lessThan (Int4 a, Int4 b)
{
    return eachLane (a, b, [] (std::int32_t x, std::int32_t y) { return x < y ? (std::int32_t) -1 : 0; });
}

inline Int4 bitAndNot (Int4 a, Int4 b) { return eachLane (a, b, [] (std::int32_t x, std::int32_t y) { return ~x & y; }); }

inline bool allTrue (Int4 mask)
{
    for (std::int32_t lane : mask.v)
        if (lane == 0)
            return false;
    return true;
}

inline Int4 select (Int4 mask, Int4 ifTrue, Int4 ifFalse)
{
    Int4 r;
    for (int i = 0; i < 4; ++i)
        r.v[i] = (mask.v[i] & ifTrue.v[i]) | (~mask.v[i] & ifFalse.v[i]);
    return r;
}

#endif

#if defined(BRINDLE_SIMD_AVX)

// Eight floats (AVX2) and sixteen (AVX-512), written once for both widths on the compiler's vector
// types: GCC gives them the very instructions the intrinsics name, lane for lane, so they round
// exactly as Float4 and the scalar code do. Only the moves across lanes, and the few operations GCC
// would otherwise compile differently (below), name their instructions.
template <int N>
struct VectorTypes
{
    static_assert (N == 8 || N == 16);
    typedef float Float __attribute__ ((vector_size (N * sizeof (float))));
    typedef std::int32_t Int __attribute__ ((vector_size (N * sizeof (std::int32_t))));
    typedef std::uint32_t Unsigned __attribute__ ((vector_size (N * sizeof (std::uint32_t))));
    // What a float pointer may point into: no alignment beyond a float's.
    typedef float Unaligned __attribute__ ((vector_size (N * sizeof (float)), aligned (sizeof (float)), may_alias));
};

template <int N>
struct FloatLanes
{
    typename VectorTypes<N>::Float v;
};

template <int N>
struct IntLanes
{
    typename VectorTypes<N>::Int v;
};

// The lanes as unsigned integers, whose sums and shifts wrap.
template <int N>
inline auto wrapped (IntLanes<N> a)
{
    return (typename VectorTypes<N>::Unsigned) a.v;
}

template <int N>
inline IntLanes<N> fromWrapped (typename VectorTypes<N>::Unsigned a)
{
    return { (typename VectorTypes<N>::Int) a };
}

using Float8 = FloatLanes<8>;
using Int8 = IntLanes<8>;
#if defined(BRINDLE_TARGET_AVX512)
using Float16 = FloatLanes<16>;
using Int16 = IntLanes<16>;
#endif

// Float4 has its own; these serve the wider types.
template <typename V>
inline V load (const float* p)
{
    using Unaligned = typename VectorTypes<sizeof (V) / sizeof (float)>::Unaligned;
    return { *reinterpret_cast<const Unaligned*> (p) };
}

// x − 0 is x for every float, −0 and NaN included: a plain broadcast.
template <typename V>
inline V broadcast (float x)
{
    return { x - decltype (V::v) {} };
}

template <typename I>
inline I broadcastInt (std::int32_t x)
{
    return { x - decltype (I::v) {} };
}

template <int N>
inline void store (float* p, FloatLanes<N> a) { *reinterpret_cast<typename VectorTypes<N>::Unaligned*> (p) = a.v; }

template <int N>
inline FloatLanes<N> operator+ (FloatLanes<N> a, FloatLanes<N> b) { return { a.v + b.v }; }
template <int N>
inline FloatLanes<N> operator- (FloatLanes<N> a, FloatLanes<N> b) { return { a.v - b.v }; }
template <int N>
inline FloatLanes<N> operator* (FloatLanes<N> a, FloatLanes<N> b) { return { a.v * b.v }; }
template <int N>
inline FloatLanes<N> operator/ (FloatLanes<N> a, FloatLanes<N> b) { return { a.v / b.v }; }

// The instructions GCC does not always find again in vector-extension code: min and max (from a
// comparison and a select) and the bitwise operations on floats (it moves those to the integer unit,
// building their constants in registers). Both widths name them.
inline __m256 minLanes (__m256 a, __m256 b) { return _mm256_min_ps (a, b); }
inline __m256 maxLanes (__m256 a, __m256 b) { return _mm256_max_ps (a, b); }
inline __m256 andLanes (__m256 a, __m256 b) { return _mm256_and_ps (a, b); }
inline __m256 orLanes (__m256 a, __m256 b) { return _mm256_or_ps (a, b); }
inline __m256 xorLanes (__m256 a, __m256 b) { return _mm256_xor_ps (a, b); }
inline __m256 andNotLanes (__m256 a, __m256 b) { return _mm256_andnot_ps (a, b); }
#if defined(BRINDLE_TARGET_AVX512)
inline __m512 minLanes (__m512 a, __m512 b) { return _mm512_min_ps (a, b); }
inline __m512 maxLanes (__m512 a, __m512 b) { return _mm512_max_ps (a, b); }
inline __m512 andLanes (__m512 a, __m512 b) { return _mm512_and_ps (a, b); }
inline __m512 orLanes (__m512 a, __m512 b) { return _mm512_or_ps (a, b); }
inline __m512 xorLanes (__m512 a, __m512 b) { return _mm512_xor_ps (a, b); }
inline __m512 andNotLanes (__m512 a, __m512 b) { return _mm512_andnot_ps (a, b); }
#endif

// As std::min and std::max, NaN and signed zeros included.
template <int N>
inline FloatLanes<N> minOf (FloatLanes<N> a, FloatLanes<N> b) { return { minLanes (b.v, a.v) }; }
template <int N>
inline FloatLanes<N> maxOf (FloatLanes<N> a, FloatLanes<N> b) { return { maxLanes (b.v, a.v) }; }

template <int N>
inline IntLanes<N> bitsOf (FloatLanes<N> a) { return { (typename VectorTypes<N>::Int) a.v }; }
template <int N>
inline FloatLanes<N> fromBits (IntLanes<N> a) { return { (typename VectorTypes<N>::Float) a.v }; }

// Comparisons give all-ones lanes where true; select reads each mask lane's sign, as vblendvps does.
template <int N>
inline FloatLanes<N> lessThan (FloatLanes<N> a, FloatLanes<N> b) { return fromBits (IntLanes<N> { a.v < b.v }); }
template <int N>
inline FloatLanes<N> greaterOrEqual (FloatLanes<N> a, FloatLanes<N> b) { return fromBits (IntLanes<N> { a.v >= b.v }); }
template <int N>
inline FloatLanes<N> select (FloatLanes<N> mask, FloatLanes<N> ifTrue, FloatLanes<N> ifFalse)
{
    return { bitsOf (mask).v < 0 ? ifTrue.v : ifFalse.v };
}

template <int N>
inline FloatLanes<N> bitAnd (FloatLanes<N> a, FloatLanes<N> b) { return { andLanes (a.v, b.v) }; }
template <int N>
inline FloatLanes<N> bitOr (FloatLanes<N> a, FloatLanes<N> b) { return { orLanes (a.v, b.v) }; }
template <int N>
inline FloatLanes<N> bitXor (FloatLanes<N> a, FloatLanes<N> b) { return { xorLanes (a.v, b.v) }; }
template <int N>
inline FloatLanes<N> bitAndNot (FloatLanes<N> a, FloatLanes<N> b) { return { andNotLanes (a.v, b.v) }; } // ~a & b
template <int N>
inline FloatLanes<N> abs (FloatLanes<N> a) { return bitAndNot (broadcast<FloatLanes<N>> (-0.0f), a); }

// Integer lanes wrap, as the vector units do.
template <int N>
inline IntLanes<N> operator+ (IntLanes<N> a, IntLanes<N> b) { return fromWrapped<N> (wrapped (a) + wrapped (b)); }
template <int N>
inline IntLanes<N> operator- (IntLanes<N> a, IntLanes<N> b) { return fromWrapped<N> (wrapped (a) - wrapped (b)); }
template <int N>
inline IntLanes<N> operator& (IntLanes<N> a, IntLanes<N> b) { return { a.v & b.v }; }
template <int n, int N>
inline IntLanes<N> shiftLeft (IntLanes<N> a) { return fromWrapped<N> (wrapped (a) << n); }
template <int n, int N>
inline IntLanes<N> shiftRightArithmetic (IntLanes<N> a) { return { a.v >> n }; }

// {previous[N − 1], current[0], …, current[N − 2]}: each lane's predecessor in time.
inline Float8 shiftInLast (Float8 previous, Float8 current)
{
    const __m256i joint = _mm256_castps_si256 (_mm256_permute2f128_ps (previous.v, current.v, 0x21));
    return { _mm256_castsi256_ps (_mm256_alignr_epi8 (_mm256_castps_si256 (current.v), joint, 12)) };
}

// Two Float4 side by side, and back.
inline Float8 combine (Float4 low, Float4 high) { return { _mm256_insertf128_ps (_mm256_castps128_ps256 (low.v), high.v, 1) }; }
inline Float4 lowHalf (Float8 a) { return { _mm256_castps256_ps128 (a.v) }; }
inline Float4 highHalf (Float8 a) { return { _mm256_extractf128_ps (a.v, 1) }; }

// Within each half of four lanes: its lanes in reverse order, and one of its lanes in all four.
inline Float8 reversedHalves (Float8 a) { return { _mm256_permute_ps (a.v, _MM_SHUFFLE (0, 1, 2, 3)) }; }
template <int lane>
inline Float8 laneOfHalves (Float8 a) { return { _mm256_permute_ps (a.v, lane * 0x55) }; }

#if defined(BRINDLE_TARGET_AVX512)
inline Float16 shiftInLast (Float16 previous, Float16 current)
{
    return { _mm512_castsi512_ps (_mm512_alignr_epi32 (_mm512_castps_si512 (current.v), _mm512_castps_si512 (previous.v), 15)) };
}

inline Float16 combine (Float8 low, Float8 high) { return { _mm512_insertf32x8 (_mm512_castps256_ps512 (low.v), high.v, 1) }; }
inline Float8 lowHalf (Float16 a) { return { _mm512_castps512_ps256 (a.v) }; }
inline Float8 highHalf (Float16 a) { return { _mm512_extractf32x8_ps (a.v, 1) }; }
#endif

#endif

inline Float4 abs (Float4 a) { return bitAndNot (broadcast (-0.0f), a); }

// Rows to columns: afterwards a holds the first lanes of a, b, c, d, and so on.
inline void transpose (Float4& a, Float4& b, Float4& c, Float4& d)
{
    const Float4 ab0 = interleaveLow (a, b), ab1 = interleaveHigh (a, b);
    const Float4 cd0 = interleaveLow (c, d), cd1 = interleaveHigh (c, d);
    a = lowHalves (ab0, cd0);
    b = highHalves (ab0, cd0);
    c = lowHalves (ab1, cd1);
    d = highHalves (ab1, cd1);
}

// The integer vector type that goes with a float vector type, and constants of either (Lanes.h
// declares the traits for the engine's steps, which are written for a float or any of these).
template <typename V>
using VectorTraits = LaneTraits<V>;

} // namespace brindle::inline BRINDLE_TARGET::simd

namespace brindle
{

template <int N>
struct LaneTraits<BRINDLE_TARGET::simd::FloatLanes<N>>
{
    using Float = BRINDLE_TARGET::simd::FloatLanes<N>;
    using Int = BRINDLE_TARGET::simd::IntLanes<N>;
    static constexpr int lanes = N;
    static Float constant (float x) { return BRINDLE_TARGET::simd::broadcast<Float> (x); }
    static Int constantInt (std::int32_t x) { return BRINDLE_TARGET::simd::broadcastInt<Int> (x); }
};

} // namespace brindle

namespace brindle::inline BRINDLE_TARGET::simd
{

// The widest vector of the instruction set, for the stages whose work spreads across many lanes.
#if defined(BRINDLE_TARGET_AVX512)
using Wide = Float16;
#elif defined(BRINDLE_SIMD_AVX)
using Wide = Float8;
#else
using Wide = Float4;
#endif

template <typename V>
constexpr int lanesOf = VectorTraits<V>::lanes;

// Round to the nearest integer (ties to even) for |x| < 2^22, by pushing the fraction out of the
// mantissa. The sum's low mantissa bits then hold that integer too, which exp and sin use.
constexpr float kRoundingShift = 12582912.0f; // 1.5 · 2^23

} // namespace brindle::inline BRINDLE_TARGET::simd

#pragma once

#include <cstdint>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

// The host runs the engine with denormals flushed; decaying filter tails behave (and cost)
// differently without it, so tests and benchmarks run the same way.
inline void flushDenormals()
{
#if defined(__SSE__) || defined(__x86_64__)
    _mm_setcsr (_mm_getcsr() | 0x8040); // FTZ | DAZ
#elif defined(__aarch64__)
    std::uint64_t fpcr;
    asm volatile ("mrs %0, fpcr" : "=r"(fpcr));
    asm volatile ("msr fpcr, %0" : : "r"(fpcr | (1ull << 24)));
#endif
}

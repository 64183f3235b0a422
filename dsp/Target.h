#pragma once

// The instruction set the engine's hot stages in this translation unit are compiled for. On x86-64
// they are compiled three times (baseline SSE4, AVX2, AVX-512), each copy in a namespace of its own
// so that the copies never stand in for one another at link time; Dispatch picks one per engine.
// Elsewhere (arm64 NEON, the portable scalar lanes) there is only the baseline.
#if defined(BRINDLE_TARGET_AVX512)
#define BRINDLE_TARGET avx512
#elif defined(BRINDLE_TARGET_AVX2)
#define BRINDLE_TARGET avx2
#else
#define BRINDLE_TARGET baseline
#endif

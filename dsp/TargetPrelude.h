#pragma once

// The first include of every source compiled once per instruction set. Everything shared between
// the copies (the standard library, the engine's data types and scalar helpers, the per-effect steps)
// is declared here, before the instruction set is switched, so that it keeps the baseline encoding
// whichever copy instantiates or inlines it; everything after belongs to this copy's namespace.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <optional>
#include <vector>

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#endif

#include "ControlRamp.h"
#include "DryWetMix.h"
#include "EngineKernels.h"
#include "EngineState.h"
#include "Flutter.h"
#include "Lanes.h"
#include "Modulation.h"
#include "OS4.h"
#include "Random.h"
#include "TapeControls.h"
#include "Target.h"
#include "Wow.h"

// No fused multiply-adds in either set: every copy rounds exactly as the baseline does.
#if defined(BRINDLE_TARGET_AVX512)
#pragma GCC target("avx2,avx512f,avx512dq,avx512bw,avx512vl")
#elif defined(BRINDLE_TARGET_AVX2)
#pragma GCC target("avx2")
#endif

#!/usr/bin/env bash
# Instructions per stereo sample of the plain and the fast engine, counted by callgrind inside
# process() only: a figure that, unlike timings, does not move with the machine's load. The fast
# engine is counted on each instruction set valgrind can run (SSE4 and AVX2; valgrind 3.19 does not
# decode AVX-512), forced through VELTO_SIMD.
#   bench/callgrind.sh [build folder] [seconds of audio, default 1] [block size, default 512] [held|gliding]
set -euo pipefail

build="${1:-build}"
seconds="${2:-1}"
block="${3:-512}"
controls="${4:-held}"
tool="$build/bench/velto_engine_cost"
[[ -x "$tool" ]] || { echo "no $tool: build the velto_engine_cost target first" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

count() # engine, process function, output name → instructions per sample frame and the set it ran on
{
    local frames set printed
    # Waits for valgrind itself: it writes the profile after the program's last line.
    printed=$(valgrind --tool=callgrind --callgrind-out-file="$work/$3.out" --collect-atstart=no \
        --toggle-collect="$2" "$tool" "$1" "$seconds" "$block" "$controls" 2>/dev/null)
    read -r frames set <<< "$printed"
    awk -v frames="$frames" -v set="$set" '/^(summary|totals):/ { printf "%.0f %s", $2 / frames, set; exit }' "$work/$3.out"
}

echo "Counting instructions in process() for $seconds s of 48 kHz stereo, controls $controls ($block-sample blocks)..."
read -r plain _ <<< "$(count plain 'oracle::PlainVelto::process(float*, float*, int)' plain)"
printf '%-12s %14s %8s\n' engine 'instr/sample' ratio plain "$plain" ''
for wanted in sse4 avx2; do
    read -r fast set <<< "$(VELTO_SIMD=$wanted count fast 'brindle::Velto::process(float*, float*, int)' "$wanted")"
    # On a processor without AVX2 the engine stays on SSE4, and says so.
    awk -v name="fast $set" -v p="$plain" -v f="$fast" 'BEGIN { printf "%-12s %14d %7.2fx\n", name, f, p / f }'
done

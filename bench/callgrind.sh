#!/usr/bin/env bash
# Instructions per stereo sample of the plain and the fast engine, counted by callgrind inside
# process() only: a figure that, unlike timings, does not move with the machine's load.
#   bench/callgrind.sh [build folder] [seconds of audio, default 1]
set -euo pipefail

build="${1:-build}"
seconds="${2:-1}"
tool="$build/bench/velto_engine_cost"
[[ -x "$tool" ]] || { echo "no $tool: build the velto_engine_cost target first" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

count() # engine, process function → instructions per sample frame
{
    local frames
    frames="$(valgrind --tool=callgrind --callgrind-out-file="$work/$1.out" --collect-atstart=no \
        --toggle-collect="$2" "$tool" "$1" "$seconds" 2>/dev/null)"
    awk -v frames="$frames" '/^(summary|totals):/ { printf "%.0f", $2 / frames; exit }' "$work/$1.out"
}

echo "Counting instructions in process() for $seconds s of 48 kHz stereo at the defaults (512-sample blocks)..."
plain="$(count plain 'oracle::PlainVelto::process(float*, float*, int)')"
fast="$(count fast 'brindle::Velto::process(float*, float*, int)')"
printf '%-8s %14s\n' engine 'instr/sample' plain "$plain" fast "$fast"
awk -v p="$plain" -v f="$fast" 'BEGIN { printf "ratio    %13.2fx\n", p / f }'

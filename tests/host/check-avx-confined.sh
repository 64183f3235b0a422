#!/usr/bin/env bash
# Fails if any function of the binary outside the engine's AVX2 and AVX-512 copies holds an AVX
# instruction (a VEX or EVEX mnemonic, or a ymm, zmm or mask register). The plug-in must run on any
# x86-64-v2 processor; an AVX instruction elsewhere (an inline function from a header, instantiated
# in an AVX copy and picked by the linker for everyone) would crash such a machine with SIGILL.
# Usage: check-avx-confined.sh <objdump> <binary>
set -euo pipefail
objdump=$1
binary=$2
"$objdump" -d --no-show-raw-insn -C "$binary" | awk '
    /^[0-9a-f]+ <.*>:$/ { name = $0; next }
    /\tv[a-z0-9]+[ \t]|%[yz]mm[0-9]|%k[0-7]/ {
        if (name ~ /brindle::avx2::|brindle::avx512::/)
            copies++
        else if (!(name in seen)) {
            seen[name] = 1
            print "AVX outside the AVX copies: " name " : " $0
            bad = 1
        }
    }
    END {
        # Without any AVX in the copies, the disassembly was not read as expected: prove nothing.
        if (copies == 0) { print "no AVX found in the engine copies either: cannot tell"; bad = 1 }
        exit bad
    }'
echo "no AVX instruction outside the engine's AVX copies in $binary"

#!/usr/bin/env bash
# The open editor's CPU cost in a real X window while music plays through the plug-in (48 kHz,
# 512-sample blocks): the editor closed and open in turns, best of several pairs, per thread, and
# what the X server spends drawing it. Starts a private Xvfb of its own.
#   bench/editor-cpu.sh [build folder] [pairs, default 5] [seconds per span, default 5] [window width, default 750] [--empty-window] [--pointer-over]
# The pointer rests at the screen's centre, which lies off the window (at 40, 40) unless
# --pointer-over asks for a smaller screen whose centre lies on it: over the editor, its tooltips
# poll the mouse.
# Other processes on the machine add to the figures: run it on a quiet machine and note the load.
set -euo pipefail

build="${1:-build}"
pairs="${2:-5}"
seconds="${3:-5}"
width="${4:-750}"
shift $(( $# < 4 ? $# : 4 ))
screen="2400x1600x24"
hostArgs=()
for arg in "$@"; do
    if [[ "$arg" == "--pointer-over" ]]; then screen="1200x800x24"; else hostArgs+=("$arg"); fi
done
host="$build/bench/velto-editor-cpu"
[[ -x "$host" ]] || { echo "no $host: build the velto-editor-cpu target first" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is not installed (scripts/setup installs it)" >&2; exit 1; }

work="$(mktemp -d)"
server=""
cleanup()
{
    [[ -n "$server" ]] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number to the pipe once it accepts connections.
exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 "$screen" -nolisten tcp >"$work/xvfb.log" 2>&1 &
server=$!
read -r -t 10 -u "$displayfd" display || { echo "Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
exec {displayfd}>&-

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores; the pointer $([[ "$screen" == 1200x* ]] && echo over || echo off) the window"
DISPLAY=":$display" "$host" --pairs "$pairs" --seconds "$seconds" --width "$width" --server-pid "$server" ${hostArgs[@]+"${hostArgs[@]}"}

#!/bin/sh
# Peak resident memory of the game rendered offscreen (SDL's offscreen driver, 1280x720,
# the autopilot driving), one process per world so each figure is that world's alone,
# and the same level headless for the share that is not the GL driver's.
# Usage: bench/memory.sh [busline binary] (default build/busline); FRAMES=900 by default.
set -eu
BIN=${1:-build/busline}
FRAMES=${FRAMES:-900}
TIME=/usr/bin/time
[ -x "$TIME" ] || { echo "needs GNU time (/usr/bin/time)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
peak() { # mode level -> "peak_kb"
    mode=$1 level=$2
    if [ "$mode" = rendered ]; then
        SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy $TIME -f %M -o "$tmp/t" "$BIN" --level "$level" \
            --autopilot --attempts 1 --fixed-dt 0.0166667 --frames "$FRAMES" --window 1280x720 >/dev/null 2>&1
    else
        $TIME -f %M -o "$tmp/t" "$BIN" --headless --level "$level" --autopilot --attempts 1 \
            --frames "$FRAMES" >/dev/null 2>&1
    fi
    tail -n 1 "$tmp/t"
}
printf '%-22s %16s %16s %14s\n' "world (level)" "rendered MB" "headless MB" "GL share MB"
for lw in 1:World_01 2:World_02 4:World_03 13:World_04 22:World_05; do
    level=${lw%%:*} world=${lw#*:}
    r=$(peak rendered "$level")
    h=$(peak headless "$level")
    printf '%-22s %16.1f %16.1f %14.1f\n' "$world ($level)" "$(echo "$r / 1024" | bc -l)" \
        "$(echo "$h / 1024" | bc -l)" "$(echo "($r - $h) / 1024" | bc -l)"
done
echo "peak RSS (VmHWM) of each process, $FRAMES frames; target for level 1 rendered: 150 MB"

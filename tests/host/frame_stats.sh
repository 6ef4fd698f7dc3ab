#!/usr/bin/env bash
# Pacing and render figures from a frame log of the program:
#   TORVANE_FRAME_LOG=frames.log ./tarnhold [playback-file]    (quit with Delete)
#   bash tests/host/frame_stats.sh frames.log [frames-to-skip, default 30]
# Each log line is: frame end, step time, render + overlays + upload + present
# time, all in microseconds.
set -eu
log=$1
skip=${2:-30}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
tail -n +"$((skip + 1))" "$log" >"$tmp/frames"
awk 'NR > 1 { printf "%.3f\n", ($1 - prev) / 1000.0 } { prev = $1 }' "$tmp/frames" | sort -n >"$tmp/intervals"
awk '{ printf "%.3f\n", $3 / 1000.0 }' "$tmp/frames" | sort -n >"$tmp/render"
awk '{ printf "%.3f\n", $2 / 1000.0 }' "$tmp/frames" | sort -n >"$tmp/step"
pct() { sed -n "$(($(wc -l <"$1") * $2 / 100 + 1))p" "$1"; }
awk '{ s += $1; ss += $1 * $1; n++ } END { m = s / n; printf "intervals %d: mean %.3f ms, sd %.3f ms\n", n, m, sqrt(ss / n - m * m) }' "$tmp/intervals"
echo "interval min $(head -1 "$tmp/intervals") p5 $(pct "$tmp/intervals" 5) p50 $(pct "$tmp/intervals" 50) p95 $(pct "$tmp/intervals" 95) max $(tail -1 "$tmp/intervals") ms"
median=$(pct "$tmp/render" 50)
echo "render + overlays + upload + present: median $median ms ($(awk -v r="$median" 'BEGIN { printf "%.1f", 100 * r / 33 }')% of 33 ms), p95 $(pct "$tmp/render" 95) ms, max $(tail -1 "$tmp/render") ms over $(wc -l <"$tmp/render") frames"
echo "step: median $(pct "$tmp/step" 50) ms"

#!/usr/bin/env bash
# Runs every fuzz target of a TORVANE_FUZZ build for a bounded time, seeded
# from the project's real files and from blocks saved during the recorded
# climb. A finding stops the run: its reproducer is printed and kept.
#   tests/fuzz/run.sh BUILD_DIR [SECONDS_PER_TARGET]
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "$1" && pwd)
seconds=${2:-30}
work="$build/fuzz-work"
rm -rf "$work/seeds" "$work/findings"
mkdir -p "$work/seeds" "$work/findings"

seed_dir() {  # target: a fresh seed folder for it
    mkdir -p "$work/seeds/$1" "$work/corpus/$1"
    echo "$work/seeds/$1"
}

# Real files, each as its target reads it.
cp "$top"/tests/replays/full_game.txt "$top"/tests/replays/rooms/*.txt "$(seed_dir fuzz_playback)"
rooms=$(seed_dir fuzz_room_source)
n=0
for f in "$top"/levels/room_*.txt; do
    { printf "\\x$(printf %02x $((n % 32)))"; cat "$f"; } > "$rooms/$(basename "$f")"
    n=$((n + 1))
done
sources=$(seed_dir fuzz_asset_sources)
for f in "$top"/assets/sprites/*.txt; do { printf s; cat "$f"; } > "$sources/sprites_$(basename "$f")"; done
{ printf f; cat "$top/assets/font.txt"; } > "$sources/font.txt"
{ printf e; cat "$top/assets/sounds.txt"; } > "$sources/sounds.txt"
for f in "$top"/assets/music/*.txt; do { printf m; cat "$f"; } > "$sources/music_$(basename "$f")"; done
# Saved blocks and drawn frames from the recorded climb, and the input
# configuration the host writes.
(cd "$build" && ./fuzz_seeds "$top/tests/replays/full_game.txt" "$(seed_dir fuzz_state)" "$(seed_dir fuzz_console)" \
    "$(seed_dir fuzz_input_cfg)")

status=0
for target in fuzz_playback fuzz_input_cfg fuzz_room_source fuzz_asset_sources fuzz_console fuzz_state; do
    log="$work/$target.log"
    echo "fuzzing $target for ${seconds}s"
    # Run in the build directory, where the data the drawing host loads is.
    if (cd "$build" && ./"$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -close_fd_mask=1 \
            -print_final_stats=1 -artifact_prefix="$work/findings/$target-" \
            "$work/corpus/$target" "$work/seeds/$target") > "$log" 2>&1; then
        runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
        echo "  $runs runs, no findings"
    else
        status=1
        echo "  FINDING in $target; the end of its log:"
        tail -n 40 "$log" | sed 's/^/    /'
        for f in "$work/findings/$target"-*; do
            [ -e "$f" ] || continue
            echo "  reproducer $f ($(wc -c < "$f") bytes); run it again with:"
            echo "    (cd $build && ./$target $f)"
            echo "  its bytes, base64 (decode with base64 -d):"
            head -c 4096 "$f" | base64 | sed 's/^/    /'
        done
    fi
done
exit $status

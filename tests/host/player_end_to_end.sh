#!/usr/bin/env bash
# The player's side of the desktop program under a virtual X display, with
# real keys: the controls at the first start, the pause menu (volume, clock
# and counters, a key changed, retrying the room, quitting), the climb kept
# on quitting and offered at the next start, --continue, and a damaged climb
# set aside. Screenshots of the menu, the counters and the offers are left in
# the work directory.
#
#   player_end_to_end.sh PROGRAM WORK-DIR
#
# Exits 77 (skipped) when xvfb-run or the X tools are missing.
set -u

source "$(dirname "$0")/x_session.sh"
run_under_xvfb 1024x768x24 "$0" "$@"

prog=$(realpath "$1")
work=$2
data_dir=$(dirname "$prog")/data
if [ ! -f "$data_dir/gfx.bmp" ]; then
    echo "SKIP: no data directory beside $prog"
    exit 77
fi

dir=$work/player
rm -rf "$dir"
mkdir -p "$dir/data"
cp "$data_dir"/* "$dir/data/"
frame_log=$dir/frames.txt
export TORVANE_FRAME_LOG=$frame_log

start() { launch "$dir" out.txt err.txt '^Torvane$' "$prog" "$@"; }
press() {  # press KEY...: one key at a time, two frames apart
    local k
    for k in "$@"; do
        xdotool key "$k"
        wait_frames 3
    done
}
# hold KEY N: a key for the game, held while N frames are shown (a tap
# between two frames would not be seen by the game).
hold() {
    xdotool keydown "$1"
    wait_frames "$2"
    xdotool keyup "$1"
    wait_frames 2
}
shot() { import -window "$win" "$work/$1.png"; }
setting() { awk -v n="$1" '$1 == n { print $2 }' "$dir/settings.txt"; }
# Non-black pixels in a console rectangle of a screenshot (x y w h).
lit_pixels() {
    convert "$1" -crop "$(($4 * 4))x$(($5 * 4))+$(($2 * 4))+$(($3 * 4))" -fill black -opaque black \
        -format "%[fx:int(mean*w*h*3+0.5)]" info:
}

# --- First start: the controls, the settings file --------------------------
if start; then
    wait_frames 10
    shot first-start-controls
    [ "$(lit_pixels "$work/first-start-controls.png" 10 30 108 60)" -gt 500 ] &&
        pass "the first start shows the controls" || fail "no controls box at the first start"
    [ "$(setting controls_seen)" = on ] && pass "settings written with the controls seen" ||
        fail "settings: $(cat "$dir/settings.txt" 2>/dev/null)"
    press a
    # Start the climb and wait for room 0.
    hold z 3
    wait_frames 110

    # --- The menu: options, volume, counters, a key ---------------------
    press Escape
    shot menu
    [ "$(lit_pixels "$work/menu.png" 40 20 48 36)" -gt 200 ] && pass "the menu shows below the pause box" ||
        fail "no menu below the pause box"
    press Down Down z         # options
    press Down Left Left      # music volume 10 -> 8
    [ "$(setting music_volume)" = 8 ] && pass "music volume lowered and kept" || fail "music_volume $(setting music_volume)"
    press Down Down z         # clock and counters on
    [ "$(setting clock_and_counters)" = on ] && pass "counters switched on and kept" || fail "counters not on"
    press Down Down z         # keys page
    shot options-keys
    press Down Down Down Down z space   # jump is now the space bar
    [ "$(setting keys.jump)" = 44 ] && pass "jump bound to space and kept" || fail "keys.jump $(setting keys.jump)"
    shot keys-changed
    press x x x               # back to the options, to the main page, out
    wait_frames 10
    shot counters
    [ "$(lit_pixels "$work/counters.png" 84 0 44 6)" -gt 20 ] && pass "the counters show in the corner" ||
        fail "no counters in the corner"

    # Space jumps now, z does not: the climber moves, then retry.
    hold Right 12
    hold space 3
    wait_frames 10
    press Escape Down Return  # retry room
    wait_frames 2
    shot retried
    grep -qx "retry room" "$dir/out.txt" && pass "retry room chosen from the menu" || fail "no retry"
    wait_frames 40

    # --- Quit from the menu: the climb is kept --------------------------
    press Escape Up Return
    finish
    [ "$status" -eq 0 ] && pass "quit from the menu exits with 0" || fail "quit exit status $status"
    grep -Eq "^climb kept: room 0, 0:0[0-9], 1 deaths$" "$dir/out.txt" &&
        pass "the climb kept in room 0 with the retry counted as a death" ||
        fail "kept line: $(grep climb "$dir/out.txt")"
    [ -s "$dir/climb.sav" ] && pass "climb.sav written" || fail "no climb.sav"
fi
cp "$dir/climb.sav" "$work/climb.sav.good" 2>/dev/null

# --- Next start: the offer, continued with the new jump key -------------------
if start; then
    wait_frames 10
    shot continue-offer
    [ "$(lit_pixels "$work/continue-offer.png" 20 58 88 30)" -gt 300 ] && pass "the continue offer shows" ||
        fail "no continue offer"
    press space
    grep -Eq "^continue: room 0, " "$dir/out.txt" && pass "space continues the climb in room 0" ||
        fail "no continue: $(cat "$dir/out.txt" | tail -3)"
    wait_frames 10
    shot continued
    press Delete
    finish
fi

# --- --continue goes straight on ---------------------------------------------
cp "$work/climb.sav.good" "$dir/climb.sav"
if start --continue; then
    grep -Eq "^continue: room 0, " "$dir/out.txt" && pass "--continue continues without a key" ||
        fail "--continue did not continue"
    press Delete
    finish
fi

# --- Another key starts anew -------------------------------------------------
cp "$work/climb.sav.good" "$dir/climb.sav"
if start; then
    press a
    wait_frames 5
    ! grep -q "^continue:" "$dir/out.txt" && pass "another key does not continue" || fail "continued on another key"
    press Delete
    finish
fi

# --- A damaged climb is reported and set aside ---------------------------------
head -c 1000 "$work/climb.sav.good" >"$dir/climb.sav"
if start; then
    grep -q "damaged" "$dir/err.txt" && pass "a damaged climb is reported" || fail "no report: $(cat "$dir/err.txt")"
    [ -f "$dir/climb.sav.damaged" ] && [ ! -e "$dir/climb.sav" ] && pass "the damaged climb is set aside" ||
        fail "the damaged climb was not set aside"
    ! grep -q "^continue:" "$dir/out.txt" && pass "the damaged climb is not loaded" || fail "damaged climb loaded"
    press Delete
    finish
fi

report player

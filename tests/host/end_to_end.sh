#!/usr/bin/env bash
# The desktop program end to end under a virtual X display: start-up lines,
# the window's close request, Delete, a display that cannot be opened, the
# pause box, notices of the hotkeys, the held reset key, and sound written
# through SDL's disk audio driver.
#
#   end_to_end.sh PROGRAM WORK-DIR [X-HELPER]
#
# Exits 77 (skipped) when xvfb-run or the X tools are missing. The data
# directory is taken from beside the program; without it the program still
# runs, and only the audio check is skipped.
set -u

source "$(dirname "$0")/x_session.sh"
run_under_xvfb 1024x768x24 "$0" "$@"

prog=$(realpath "$1")
work=$2
helper=${3:-}
data_dir=$(dirname "$prog")/data

# run_dir NAME [data files...]: a fresh working directory whose data/ holds
# the given files of the build's data directory (all of them without a list).
run_dir() {
    local dir=$work/$1
    shift
    rm -rf "$dir"
    mkdir -p "$dir/data"
    if [ -d "$data_dir" ]; then
        if [ $# -eq 0 ]; then
            cp "$data_dir"/* "$dir/data/" 2>/dev/null
        else
            local f
            for f in "$@"; do [ -f "$data_dir/$f" ] && cp "$data_dir/$f" "$dir/data/"; done
        fi
    fi
    echo "$dir"
}

# start DIR [ARGS...]: runs the program in DIR with its output in out.txt
# and err.txt, waits for "ready" and for its window. Sets pid and win.
start() {
    local dir=$1
    shift
    launch "$dir" out.txt err.txt '^Torvane$' "$prog" "$@"
}

# hold_key KEY N: holds KEY down while the program shows N frames, then lets
# go and waits two frames more, so the release is seen. Counting frames, not
# time, keeps the hold the same on a busy machine.
hold_key() {
    xdotool keydown "$1"
    wait_frames "$2"
    xdotool keyup "$1"
    wait_frames 2
}

# The colour of window pixel (x, y) in a screenshot, as r,g,b.
pixel() {
    convert "$1" -format "%[fx:int(255*p{$2,$3}.r+0.5)],%[fx:int(255*p{$2,$3}.g+0.5)],%[fx:int(255*p{$2,$3}.b+0.5)]" info:
}

# Console pixel (x, y) of a screenshot is the 4 x 4 block at (4x, 4y).
expect_console_colour() {  # shot x y r,g,b what
    local got
    got=$(pixel "$1" $(($2 * 4 + 1)) $(($3 * 4 + 1)))
    if [ "$got" = "$4" ]; then pass "$5"; else fail "$5: console pixel ($2, $3) is $got, expected $4"; fi
}

count_lines() { grep -cx "$1" "$2"; }

grey=194,195,199  # standard colour 6
black=0,0,0

# --- Start-up lines, closing the window -----------------------------------
dir=$(run_dir startup)
if start "$dir"; then
    expected=$work/expected_startup.txt
    {
        echo "game state size 74.5498kb"
        echo "now loading..."
        echo "loading gfx.bmp...done"
        echo "loading font.bmp...done"
        for n in 0 1 2 3 4 5 6 7 8 9 13 14 15 16 23 35 37 38 40 50 51 54 55; do echo "loading snd$n.wav...done"; done
        for n in 0 10 20 30 40; do echo "loading mus$n.ogg...done"; done
        echo "ready"
    } >"$expected"
    lines=$(wc -l <"$expected")
    if head -n "$lines" "$dir/out.txt" | diff -u "$expected" - >/dev/null; then
        pass "start-up lines in order"
    else
        fail "start-up lines differ:"
        head -n "$lines" "$dir/out.txt" | diff -u "$expected" -
    fi
    import -window "$win" "$work/title.png"
    # A line printed between frames reaches the log while the game runs,
    # not only when it exits.
    for i in $(seq 1 30); do
        grep -qx "sdl reports 0 controllers" "$dir/out.txt" && break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null && grep -qx "sdl reports 0 controllers" "$dir/out.txt"; then
        pass "log lines arrive while the game runs"
    else
        fail "no controller line in the log while the game runs"
    fi
    if [ -n "$helper" ]; then
        "$helper" close "$win"
        finish
        [ "$status" -eq 0 ] && pass "closing the window exits with 0" || fail "close exit status $status"
    else
        echo "note: no X helper, closing by Delete instead"
        xdotool key Delete
        finish
    fi
fi

# --- Delete quits; an unopenable playback file is reported first ----------
dir=$(run_dir delete gfx.bmp font.bmp)
if start "$dir" missing-run.txt; then
    xdotool key Delete
    finish
    [ "$status" -eq 0 ] && pass "Delete exits with 0" || fail "Delete exit status $status"
    first=$(head -n 1 "$dir/out.txt")
    [ "$first" = "couldn't open TAS file 'missing-run.txt': No such file or directory" ] &&
        pass "missing playback file reported" || fail "first line is '$first'"
fi

# --- A display that cannot be opened is fatal with status 2 ---------------
dir=$(run_dir nodisplay)
(cd "$dir" && SDL_VIDEODRIVER=x11 DISPLAY=:65000 "$prog" >out.txt 2>err.txt)
status=$?
[ "$status" -eq 2 ] && pass "no display exits with 2" || fail "no display exit status $status"
if grep -Eq '^.*sdl12main\.cpp:[0-9]+, fatal error: `SDL_Init\(SDL_INIT_AUDIO \| SDL_INIT_VIDEO\) == 0` -> .+$' "$dir/err.txt"; then
    pass "fatal message format"
else
    fail "fatal message: $(cat "$dir/err.txt")"
fi
[ ! -s "$dir/out.txt" ] && pass "nothing on stdout before SDL starts" || fail "stdout: $(cat "$dir/out.txt")"

# --- Hotkeys, pause, notices, reset, and sound on disk --------------------
# Only the sheets and the jump sound: no music, so the audio file is silent
# until the jump. The frame log counts the frames a key is held.
dir=$(run_dir hotkeys gfx.bmp font.bmp snd38.wav)
audio=$dir/audio.raw
frame_log=$dir/frames.txt
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$audio TORVANE_FRAME_LOG=$frame_log
start "$dir"
started=$?
export SDL_AUDIODRIVER=dummy
unset SDL_DISKAUDIOFILE TORVANE_FRAME_LOG
if [ $started -eq 0 ]; then
    xdotool key Escape
    sleep 0.3
    import -window "$win" "$work/paused.png"
    expect_console_colour "$work/paused.png" 51 7 "$grey" "pause box frame"
    expect_console_colour "$work/paused.png" 52 8 "$black" "pause box inside"
    xdotool key Escape

    xdotool key e
    sleep 0.2
    import -window "$win" "$work/notice.png"
    grep -qx "screenshake: off" "$dir/out.txt" && pass "E shows screenshake: off" || fail "no screenshake notice"
    expect_console_colour "$work/notice.png" 2 118 "$grey" "notice box frame"
    expect_console_colour "$work/notice.png" 3 119 "$black" "notice box inside"

    xdotool keydown Shift_L
    sleep 0.15
    xdotool key s
    sleep 0.15
    xdotool key d
    sleep 0.15
    xdotool keyup Shift_L
    [ "$(count_lines "save state" "$dir/out.txt")" = 1 ] && pass "left shift+S saves" || fail "no save state line"
    # xdotool would press left shift along with the right one; keycode 62 is
    # Shift_R in Xvfb's keymap.
    if [ -n "$helper" ]; then
        "$helper" key "$win" 62 press
        sleep 0.15
        xdotool key s
        sleep 0.15
        "$helper" key "$win" 62 release
        sleep 0.2
        [ "$(count_lines "save state" "$dir/out.txt")" = 1 ] && pass "right shift+S does not save" ||
            fail "right shift+S saved"
    fi
    [ "$(count_lines "load state" "$dir/out.txt")" = 1 ] && pass "left shift+D loads" || fail "no load state line"

    # The reset comes on the 30th frame F9 is held, and only once a hold
    # until the 60th.
    hold_key F9 15
    [ "$(count_lines reset "$dir/out.txt")" = 0 ] && pass "F9 held 15 frames does nothing" || fail "early reset"
    hold_key F9 45
    [ "$(count_lines reset "$dir/out.txt")" = 1 ] && pass "F9 held 45 frames resets once" ||
        fail "reset lines: $(count_lines reset "$dir/out.txt")"

    if [ -f "$dir/data/snd38.wav" ]; then
        before=$(stat -c %s "$audio")
        silent_before=$(head -c "$before" "$audio" | tr -d '\0' | wc -c)
        xdotool keydown z
        sleep 0.1
        xdotool keyup z
        sleep 1
        sound_after=$(tail -c +"$((before + 1))" "$audio" | tr -d '\0' | wc -c)
        [ "$silent_before" -eq 0 ] && pass "audio silent before the jump" || fail "audio not silent before the jump"
        [ "$sound_after" -gt 1000 ] && pass "jump on the title puts sound in the output" ||
            fail "no sound after the jump ($sound_after non-zero bytes)"
    else
        echo "note: no snd38.wav in $data_dir, audio check skipped"
    fi
    xdotool key Delete
    finish
    [ "$status" -eq 0 ] && pass "exit 0 after the hotkeys" || fail "exit status $status"
fi

report end-to-end

#!/usr/bin/env bash
# tarnhold-studio as a person uses it, under a virtual X display with real
# key presses and mouse clicks: record, save a slot, play on, load it (the
# movie cut and the rerecord counted), step frame by frame, quit; then the
# written movie gives the studio's hash in tarnhold-tas replay, its picture
# is the frame the studio showed, tarnhold plays it, and the studio plays it
# back read-only with the slot read from its file. A button painted on the
# piano roll at an earlier frame changes the picture at the cursor, and the
# saved movie passes replay --check with the studio's hash. A movie that
# cannot be written is refused at start; fast forward while recording adds
# no frame. A branch kept, the movie edited and marked, and a switch back
# to the branch shows its picture again, and both are saved where
# tarnhold-tas replay --check never looks. F7 searches from the cursor
# and inserts words that take the climber out of the room, one step of undo.
#
#   end_to_end.sh STUDIO TARNHOLD-TAS TARNHOLD WORK-DIR
#
# Exits 77 (skipped) when xvfb-run or the X tools are missing.
set -u

source "$(dirname "$0")/../host/x_session.sh"
run_under_xvfb 1280x800x24 "$0" "$@"

studio=$(realpath "$1")
tas=$(realpath "$2")
tarnhold=$(realpath "$3")
work=$4
data_dir=$(dirname "$studio")/data

# start DIR NAME PROGRAM [ARGS...]: runs PROGRAM in DIR, output in NAME.out and
# NAME.err; waits for "ready" and a window. Sets pid and win.
start() {
    local dir=$1 name=$2 program=$3 title
    shift 3
    title=$([ "$program" = "$studio" ] && echo '^Torvane studio$' || echo '^Torvane$')
    launch "$dir" "$name.out" "$name.err" "$title" "$program" "$@"
}

# differ A B: two pictures differ in some pixel.
differ() { ! same_pixels "$1" "$2" >/dev/null; }

# same_pixels A B [MOST]: two pictures (or crops) differ in at most MOST
# pixels (default none).
same_pixels() {
    local diff
    diff=$(compare -metric AE "$1" "$2" null: 2>&1)
    [ "${diff%%.*}" -le "${3:-0}" ] 2>/dev/null || { echo "  $diff pixels differ between $1 and $2"; return 1; }
}

dir=$work/studio
rm -rf "$dir"
mkdir -p "$dir"
[ -d "$data_dir" ] && cp -r "$data_dir" "$dir/data"

# --- A movie that cannot be written is refused before any window ----------
(cd "$dir" && timeout 20 "$studio" /nonexistent_dir/x.txt >"$dir/refused.out" 2>"$dir/refused.err")
check "an unwritable movie path is refused with status 2" test $? -eq 2
check "and says why" grep -q "could not be written to /nonexistent_dir/x.txt" "$dir/refused.err"

# --- Record, save, play on, load, step, quit -------------------------------
if start "$dir" record "$studio" --run run.txt; then
    check "a new movie is recorded" grep -qx "recording run.txt" "$dir/record.out"
    # The 80 frames of lead-in, then the climber's arrival in room 0.
    sleep 4.5
    xdotool keydown Right
    sleep 0.5
    xdotool keyup Right
    sleep 1
    xdotool key space
    sleep 0.3
    xdotool key shift+1
    wait_line "$dir/record.out" '^saved slot 1 at frame [0-9]+$'
    saved=$(sed -n 's/^saved slot 1 at frame \([0-9]*\)$/\1/p' "$dir/record.out" | tail -1)
    check "shift+1 saves slot 1 (frame ${saved:-none})" test -n "$saved"

    xdotool key space
    xdotool keydown Left
    sleep 0.4
    xdotool key z
    sleep 0.4
    xdotool keyup Left
    xdotool key space
    sleep 0.3
    xdotool key 1
    check "1 loads slot 1 while recording: the movie is cut, one rerecord" \
        wait_line "$dir/record.out" "^loaded slot 1 at frame $saved, movie cut, rerecords 1$"
    for i in 1 2 3 4 5; do
        xdotool key f
        sleep 0.15
    done
    sleep 0.3
    import -window "$win" "$dir/studio.png"
    xdotool key ctrl+q
    finish
    check "Ctrl+Q quits with status 0" test "$status" -eq 0

    written=$(grep -E '^movie written: run.txt frames [0-9]+ rerecords 1 hash [0-9a-f]{16}$' "$dir/record.out")
    frames=$(echo "$written" | sed -n 's/.* frames \([0-9]*\) .*/\1/p')
    hash=$(echo "$written" | sed -n 's/.* hash \([0-9a-f]*\)$/\1/p')
    check "the movie is written on quitting" test -n "$written"
    check "five presses of F step five frames past the slot ($frames)" test "${frames:-0}" -eq $((saved + 5))
    check "the metadata follows the words" \
        grep -qzE "^([0-9]+,[[:space:]]*)*# tarnhold-studio movie
# build: plain
# frames: $frames
# rerecords: 1
# hash: $hash
# author: .*
$" "$dir/run.txt"
    check "no temporary file is left" test ! -e "$dir/run.txt.writing"
    check "slot 1 is in its file beside the movie" test -s "$dir/run.txt.slot1"

    "$tas" replay "$dir/run.txt" >"$dir/replay.txt" 2>&1
    check "tarnhold-tas replay gives the studio's hash" grep -qx "hash    $hash" "$dir/replay.txt"
    check "tarnhold-tas replay runs the movie's frames" grep -qE "^frames +$frames$" "$dir/replay.txt"

    # The studio's picture is the game's picture of the last frame, exactly.
    (cd "$dir" && "$tas" render run.txt --png $((frames - 1)) --scale 4 --out last >/dev/null 2>&1)
    convert "$dir/studio.png" -crop 512x512+0+0 +repage "$dir/studio-game.png"
    check "the studio shows the frame the movie reaches" same_pixels "$dir/studio-game.png" "$dir/last-$((frames - 1)).png"
    panel=$(convert "$dir/studio.png" -crop 256x512+512+0 +repage -format '%k' info:)
    check "the panel beside the game has text on it ($panel colours)" test "${panel:-0}" -gt 3
fi

# --- tarnhold plays the movie --------------------------------------------------
if [ -f "$dir/run.txt" ] && [ -n "${frames:-}" ]; then
    # The player's top left in the last frame, in console pixels.
    at=$("$tas" replay --trace "$dir/run.txt" 2>&1 >/dev/null | tail -1 |
        sed -n 's/.* player x \([0-9.-]*\) y \([0-9.-]*\) .*/\1 \2/p')
    read -r px py <<<"$(echo "$at" | awk '{printf "%d %d", $1, $2}')"
    cp "$dir/run.txt" "$dir/played.txt"
    frame_log=$dir/tarnhold-frames.txt
    rm -f "$frame_log"
    if TORVANE_FRAME_LOG=$frame_log start "$dir" tarnhold "$tarnhold" played.txt; then
        # The movie's frames and a second and a half more with its last word
        # (nothing) held, counted in frames so a busy machine waits longer.
        wait_frames $((frames + 45))
        # The frame log has a line per frame shown; the picture is one of the
        # frames counted around the moment it was taken. A busy machine may
        # cut the movie before the climber's landing puff and hair have
        # settled, so it is compared with those frames, not the movie's last.
        shown_before=$(frames_shown)
        import -window "$win" "$dir/tarnhold.png"
        shown_after=$(frames_shown)
        xdotool key Delete
        finish
        check "tarnhold plays the movie and quits with 0" test "$status" -eq 0
        box="32x32+$((px * 4))+$((py * 4))"
        convert "$dir/tarnhold.png" -crop "$box" +repage "$dir/tarnhold-player.png"
        first=$((shown_before > 4 ? shown_before - 4 : 0))
        (cd "$dir" && "$tas" render played.txt --png "$first-$((shown_after + 1))" --scale 4 --out shown >/dev/null 2>&1)
        matched=""
        for n in $(seq "$first" $((shown_after + 1))); do
            [ -f "$dir/shown-$n.png" ] || continue
            convert "$dir/shown-$n.png" -crop "$box" +repage "$dir/shown-player.png"
            if same_pixels "$dir/tarnhold-player.png" "$dir/shown-player.png" >/dev/null; then
                matched=$n
                break
            fi
        done
        check "in tarnhold the climber stands where the studio left it ($px, $py; frame ${matched:-none} of $first..$((shown_after + 1)))" \
            test -n "$matched"
    fi
fi

# --- Read-only: run to the slot's frame, load the slot from its file --------
if [ -f "$dir/run.txt" ] && [ -n "${frames:-}" ]; then
    cp "$dir/run.txt" "$dir/before.txt"
    if start "$dir" play "$studio" run.txt; then
        check "an existing movie plays read-only" grep -qx "playing run.txt read-only, $frames frames" "$dir/play.out"
        check "slot 1 is read from its file" grep -qx "slot 1 read from run.txt.slot1 (frame $saved)" "$dir/play.out"
        xdotool key g
        for digit in $(echo "$saved" | grep -o .); do xdotool key "$digit"; done
        xdotool key Return
        check "G, a number and Enter run to that frame" wait_line "$dir/play.out" "^at frame $saved$"
        xdotool key 1
        check "slot 1 loads read-only" wait_line "$dir/play.out" "^loaded slot 1 at frame $saved$"
        # Held, F repeats; read-only, the studio stops at the movie's last frame.
        xdotool keydown f
        sleep 2
        xdotool keyup f
        check "F held steps on to the movie's end and stops there" \
            wait_line "$dir/play.out" "^end of the movie at frame $frames$"
        xdotool key ctrl+q
        finish
        check "the read-only studio quits with 0" test "$status" -eq 0
        check "quitting read-only writes nothing" cmp -s "$dir/run.txt" "$dir/before.txt"
        check "quitting read-only prints no write" test -z "$(grep 'movie written' "$dir/play.out")"
    fi
fi

# --- Paused at frame 0; fast forward while recording adds no frame ---------
if start "$dir" ff "$studio" ff.txt; then
    check "a new movie starts paused at frame 0" grep -qx "paused at frame 0" "$dir/ff.out"
    xdotool keydown Tab
    sleep 1.5
    xdotool keyup Tab
    check "fast forward while recording stops at the movie's end" \
        wait_line "$dir/ff.out" "^fast forward stops at the movie's end \(frame 80\) while recording$"
    xdotool key ctrl+q
    finish
    check "the movie has no frame past the lead-in" grep -qx "movie written: ff.txt frames 80 rerecords 0 hash [0-9a-f]*" "$dir/ff.out"
fi

# --- The piano roll: paint a jump ten frames back ---------------------------
# The roll's rows are 12 window pixels, right of the panel (x 768 on); row
# 0 is the header; at the movie's end the cursor's row is the 14th.
if [ -f "$dir/run.txt" ] && [ -n "${frames:-}" ]; then
    cp "$dir/run.txt" "$dir/edit.txt"
    rm -f "$dir"/edit.txt.slot*
    if start "$dir" edit "$studio" edit.txt; then
        xdotool key g
        for digit in $(echo "$frames" | grep -o .); do xdotool key "$digit"; done
        xdotool key Return
        check "G goes to the movie's end" wait_line "$dir/edit.out" "^at frame $frames$"
        sleep 0.3
        import -window "$win" "$dir/edit-before.png"
        painted=$((frames - 10))
        row=$((14 - 10))
        xdotool mousemove --window "$win" $((768 + (30 + 4 * 14 + 6) * 2)) $(((row * 6 + 3) * 2)) click 1
        check "a click on the roll paints the jump on frame $painted" wait_line "$dir/edit.out" "^painted on, rerecords 2$"
        sleep 0.3
        import -window "$win" "$dir/edit-after.png"
        convert "$dir/edit-before.png" -crop 512x512+0+0 +repage "$dir/edit-before-game.png"
        convert "$dir/edit-after.png" -crop 512x512+0+0 +repage "$dir/edit-after-game.png"
        check "the picture at the cursor changed" differ "$dir/edit-before-game.png" "$dir/edit-after-game.png"
        xdotool key ctrl+s
        check "Ctrl+S writes the edited movie" \
            wait_line "$dir/edit.out" "^movie written: edit.txt frames $frames rerecords 2 hash [0-9a-f]{16}$"
        edited_hash=$(sed -n "s/^movie written: edit.txt frames $frames rerecords 2 hash \([0-9a-f]*\)$/\1/p" "$dir/edit.out")
        xdotool key ctrl+q
        finish
        check "the edit session quits with 0" test "$status" -eq 0
        "$tas" replay --check "$dir/edit.txt" >"$dir/edit-replay.txt" 2>&1
        check "replay --check passes the edited movie" test $? -eq 0
        check "with the studio's hash" grep -qx "hash    $edited_hash" "$dir/edit-replay.txt"
        word=$(grep -oE '^[0-9]+' <(tr ',' '\n' <"$dir/edit.txt") | sed -n "$((painted - 80 + 1))p")
        check "the word of frame $painted holds the jump ($word)" test $((word & 16)) -eq 16
        (cd "$dir" && "$tas" render edit.txt --png $((frames - 1)) --scale 4 --out edited >/dev/null 2>&1)
        check "the studio showed the edited run's frame" same_pixels "$dir/edit-after-game.png" "$dir/edited-$((frames - 1)).png"
    fi
fi

# --- Branches: keep one, edit and mark the movie, switch back --------------
if [ -f "$dir/run.txt" ] && [ -n "${frames:-}" ] && [ -n "${edited_hash:-}" ]; then
    cp "$dir/run.txt" "$dir/branch.txt"
    rm -f "$dir"/branch.txt.slot*
    if start "$dir" branch "$studio" branch.txt; then
        xdotool key g
        for digit in $(echo "$frames" | grep -o .); do xdotool key "$digit"; done
        xdotool key Return
        wait_line "$dir/branch.out" "^at frame $frames$"
        xdotool key b
        sleep 0.2
        xdotool type --delay 60 "first try"
        xdotool key Return
        check "B and a name keep the movie as a branch" \
            wait_line "$dir/branch.out" "^kept as branch first try: $frames frames, rerecords 1 \(ctrl\+1 switches to it\)$"
        sleep 0.3
        import -window "$win" "$dir/branch-kept.png"
        xdotool mousemove --window "$win" $((768 + (30 + 4 * 14 + 6) * 2)) $(((4 * 6 + 3) * 2)) click 1
        check "a jump painted on the movie" wait_line "$dir/branch.out" "^painted on, rerecords 2$"
        xdotool key m
        sleep 0.2
        xdotool type --delay 60 "the end"
        xdotool key Return
        check "M and a line of text put a marker on the cursor's frame" \
            wait_line "$dir/branch.out" "^marker on frame $frames: the end$"
        sleep 0.3
        import -window "$win" "$dir/branch-edited.png"
        xdotool key ctrl+1
        check "Ctrl+1 switches to the branch" wait_line "$dir/branch.out" \
            "^switched to branch first try: $frames frames, rerecords 1, at frame $frames; main kept as branch 1$"
        xdotool key l
        sleep 0.3
        import -window "$win" "$dir/branch-switched.png"
        for shot in kept edited switched; do
            convert "$dir/branch-$shot.png" -crop 512x512+0+0 +repage "$dir/branch-$shot-game.png"
        done
        check "the edit changed the picture at the cursor" differ "$dir/branch-kept-game.png" "$dir/branch-edited-game.png"
        check "the switch brings back the branch's picture" same_pixels "$dir/branch-kept-game.png" "$dir/branch-switched-game.png"
        list=$(convert "$dir/branch-switched.png" -crop 256x512+768+0 +repage -format '%k' info:)
        check "L shows the list in place of the roll ($list colours)" test "${list:-0}" -gt 2
        xdotool key ctrl+s
        check "the movie is written with the branch's words" \
            wait_line "$dir/branch.out" "^movie written: branch.txt frames $frames rerecords 1 hash $hash$"
        xdotool key ctrl+q
        finish
        check "the branch session quits with 0" test "$status" -eq 0
        "$tas" replay --check "$dir/branch.txt" >"$dir/branch-replay.txt" 2>&1
        check "replay --check passes a movie with branches, with the branch's hash" \
            grep -qx "hash    $hash" "$dir/branch-replay.txt"
        check "the other branch and its marker are kept in the file" \
            grep -qzE "# branch-name: first try
# branch: 2 main
# branch-marker: $frames the end
# branch-words: " "$dir/branch.txt"
    fi
    # Read again, the kept branch is the edited run.
    if start "$dir" branch2 "$studio" branch.txt; then
        xdotool key ctrl+1
        check "the branches are read back and switched to" wait_line "$dir/branch2.out" \
            "^switched to branch main: $frames frames, rerecords 2, at frame 0; first try kept as branch 1$"
        xdotool key ctrl+q
        finish
        "$tas" replay --check "$dir/branch.txt" >"$dir/branch2-replay.txt" 2>&1
        check "written on quitting, it plays the edited run" grep -qx "hash    $edited_hash" "$dir/branch2-replay.txt"
    fi
fi

# --- The search at the cursor: out of room 0 from its entry ----------------
if start "$dir" search "$studio" search.txt; then
    xdotool keydown Tab
    sleep 1.5
    xdotool keyup Tab
    wait_line "$dir/search.out" "^fast forward stops at the movie's end \(frame 80\) while recording$"
    sleep 0.3
    import -window "$win" "$dir/search-before.png"
    xdotool key F7
    check "F7 searches from the cursor" \
        wait_line "$dir/search.out" "^searching room 0 for the way out from frame 80 \(Escape stops it\)$"
    sleep 0.5
    import -window "$win" "$dir/search-running.png"
    found_line="^the search found ([0-9]+) frames in [0-9.]+ s \([0-9]+ states\): inserted at frame 80, now at frame ([0-9]+), rerecords 1$"
    wait_line "$dir/search.out" "$found_line" || wait_line "$dir/search.out" "$found_line" ||
        wait_line "$dir/search.out" "$found_line"
    found=$(grep -E "$found_line" "$dir/search.out" | sed -E "s/$found_line/\1 \2/")
    read -r found_frames now_at <<<"$found"
    check "the words found are inserted at the cursor and the cursor goes to their end (${found:-nothing found})" \
        test -n "$found" -a "${now_at:-0}" -eq $((80 + ${found_frames:-0}))
    sleep 0.3
    import -window "$win" "$dir/search-after.png"
    convert "$dir/search-before.png" -crop 512x512+0+0 +repage "$dir/search-before-game.png"
    convert "$dir/search-after.png" -crop 512x512+0+0 +repage "$dir/search-after-game.png"
    check "the picture is the next room's" differ "$dir/search-before-game.png" "$dir/search-after-game.png"
    xdotool key ctrl+u
    check "Ctrl+U takes the found words out in one step" wait_line "$dir/search.out" "^undone from frame 80, rerecords 2$"
    xdotool key ctrl+y
    check "Ctrl+Y puts them back" wait_line "$dir/search.out" "^redone from frame 80, rerecords 3$"
    xdotool key ctrl+q
    finish
    check "the search session quits with 0" test "$status" -eq 0
    "$tas" replay --check "$dir/search.txt" >"$dir/search-replay.txt" 2>&1
    check "replay --check passes the movie with the found words" test $? -eq 0
    check "and the climber enters room 1 in it" grep -qE "^1 +[0-9]+ +[0-9]+ +0$" "$dir/search-replay.txt"
fi

report "studio end-to-end"

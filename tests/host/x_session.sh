# What the end-to-end scripts share, sourced by them: running under a
# virtual X display, starting a program and waiting for its window, waiting
# for it to quit or for a line of its output, and counting failed checks.

# run_under_xvfb SCREEN SCRIPT [ARGS...]: the first time, runs SCRIPT again
# with ARGS under a virtual display of SCREEN (WIDTHxHEIGHTxDEPTH) and never
# returns; inside that display it returns at once. Exits 77 (skipped) when
# xvfb-run or the X tools are missing.
run_under_xvfb() {
    local screen=$1 tool
    shift
    [ -n "${TORVANE_E2E_INNER:-}" ] && return 0
    for tool in xvfb-run xdotool import compare convert; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "SKIP: $tool is not installed"
            exit 77
        fi
    done
    TORVANE_E2E_INNER=1 exec xvfb-run -a -s "-screen 0 $screen" bash "$@"
}

# No sound card is needed.
export SDL_AUDIODRIVER=dummy
# In a sanitizer build the system's display and bus libraries leak at exit;
# memory errors and undefined behaviour still stop the program.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
pass() { echo "ok: $*"; }
check() {  # check DESCRIPTION COMMAND...
    local what=$1
    shift
    if "$@"; then pass "$what"; else fail "$what"; fi
}

# launch DIR OUT ERR TITLE PROGRAM [ARGS...]: runs PROGRAM in DIR with its
# output in DIR/OUT and DIR/ERR, waits for its "ready" line (at most 30 s,
# less when it ends first) and for a window whose name matches TITLE, and
# focuses it. Sets pid and win; returns 1 when no window came.
launch() {
    local dir=$1 out=$2 err=$3 title=$4 program=$5 i
    shift 5
    (cd "$dir" && exec "$program" "$@" >"$out" 2>"$err") &
    pid=$!
    win=""
    for i in $(seq 1 300); do
        grep -qx ready "$dir/$out" 2>/dev/null && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    for i in $(seq 1 50); do
        win=$(xdotool search --name "$title" 2>/dev/null | head -1)
        [ -n "$win" ] && break
        sleep 0.1
    done
    if [ -z "$win" ]; then
        fail "no window for $(basename "$program") in $dir: $(cat "$dir/$err" 2>/dev/null)"
        return 1
    fi
    xdotool windowfocus --sync "$win" 2>/dev/null
    sleep 0.3
}

# finish: waits for the program to end by itself (at most 20 s), killing it
# otherwise; sets status.
finish() {
    local i
    for i in $(seq 1 200); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        fail "program did not quit"
        kill "$pid"
    fi
    wait "$pid"
    status=$?
}

# wait_line FILE PATTERN: waits up to 10 s for a line matching PATTERN.
wait_line() {
    local i
    for i in $(seq 1 100); do
        grep -Eq "$2" "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

# report WHAT: the summary line, and the script's status.
report() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures $1 checks failed"
        exit 1
    fi
    echo "all $1 checks passed"
    exit 0
}

# The frames the program has shown, from the frame log it writes a line a
# frame to when TORVANE_FRAME_LOG names $frame_log.
frames_shown() { wc -l <"$frame_log" 2>/dev/null || echo 0; }

# wait_frames N: waits until the program has shown N more frames (at most
# 60 s, less when it ends first).
wait_frames() {
    local until=$(($(frames_shown) + $1)) i
    for i in $(seq 1 600); do
        [ "$(frames_shown)" -ge "$until" ] && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.05
    done
    return 1
}

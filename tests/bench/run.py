#!/usr/bin/env python3
"""Runs the benchmarks of a Release build and prints one table.

usage: tests/bench/run.py BUILD-DIR [RUNS]

Every figure is the median of RUNS runs (default 5) taken in turn. The
figures are reported, never judged: nothing here passes or fails, and the
tests keep no timings. Beside the game's own figures stand the reference
figures measured when the work on speed began.
"""
import json
import os
import random
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

# Instructions a frame of step and render (room 0, held random buttons), for
# a straightforward implementation of the same rules, and for this game
# before the work on speed; the library is asked to be 1.3 times the first.
REFERENCE_INSTRUCTIONS = 13185
EARLIER_INSTRUCTIONS = 12291
EARLIER = {
    "replay": "348,000 frames/s",
    "launch": "330-750 ms",
    "search": "peak 3.18 GB (weight 0)",
}
INSTRUCTION_FRAMES = 20000
REPLAY_WORDS = 200000
DRAWN_WORDS = 20000
SEARCH_ROOMS = (1, 16, 29)

top = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def median(values):
    return statistics.median(values) if values else float("nan")


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, **kw)


def library_frames_per_second(build, runs):
    out = run([os.path.join(build, "world_bench"), "--benchmark_filter=BM_StepAndRender$",
               "--benchmark_repetitions=%d" % runs, "--benchmark_format=json"]).stdout
    rates = [b["frames_per_second"] for b in json.loads(out)["benchmarks"] if b.get("run_type") == "iteration"]
    return median(rates)


def instructions_a_frame(build):
    """Instructions of step and render (the host's answers included) over a
    fixed run, less those of the lead-in alone; an instruction count, so the
    same on a busy machine as on a quiet one."""
    if not shutil.which("valgrind"):
        return None

    def counted(frames):
        r = run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                 "--toggle-collect=Torvane_VC_step", "--toggle-collect=Torvane_VC_render",
                 os.path.join(build, "world_bench"), "--frames", str(frames)])
        m = re.search(r"Collected : ([\d,]+)", r.stderr)
        return int(m.group(1).replace(",", "")) if m else None

    with_frames, lead_in = counted(INSTRUCTION_FRAMES), counted(0)
    if with_frames is None or lead_in is None:
        return None
    return (with_frames - lead_in) / INSTRUCTION_FRAMES


def random_words(path, count, seed):
    rng = random.Random(seed)
    with open(path, "w") as f:
        f.write(",".join(str(rng.randrange(64)) for _ in range(count)) + "\n")


def replay_rates(build, words, runs, draw):
    """Frames a second by the clock and by processor time."""
    cmd = [os.path.join(build, "tarnhold-tas"), "replay", "--timing", words]
    if draw:
        cmd[3:3] = ["--draw", "--data-root", build]
    clock, cpu = [], []
    for _ in range(runs):
        line = run(cmd).stderr
        m = re.search(r"([\d.]+) frames a second.*processor [\d.]+ s, ([\d.]+) frames a second", line)
        if m:
            clock.append(float(m.group(1)))
            cpu.append(float(m.group(2)))
    return median(clock), median(cpu)


def render_seconds(build, runs, scratch):
    cmd = [os.path.join(build, "tarnhold-tas"), "render", os.path.join(top, "tests/replays/full_game.txt"),
           "--gif", "80-379", "--out", os.path.join(scratch, "bench"), "--data-root", build]
    times = []
    for _ in range(runs):
        t0 = time.monotonic()
        if run(cmd).returncode == 0:
            times.append(time.monotonic() - t0)
    return median(times)


def free_display():
    for n in range(90, 200):
        if not os.path.exists("/tmp/.X11-unix/X%d" % n) and not os.path.exists("/tmp/.X%d-lock" % n):
            return n
    return None


def launch_ms(build, runs, scratch):
    """Milliseconds from start to the end of the first frame under Xvfb with
    the software renderer, by the clock and in processor time."""
    if not shutil.which("Xvfb"):
        return None, None
    display = free_display()
    xvfb = subprocess.Popen(["Xvfb", ":%d" % display, "-screen", "0", "640x640x24"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for _ in range(100):
            if os.path.exists("/tmp/.X11-unix/X%d" % display):
                break
            time.sleep(0.05)
        clock, cpu = [], []
        for i in range(runs):
            log = os.path.join(scratch, "frames%d.log" % i)
            env = dict(os.environ, DISPLAY=":%d" % display, SDL_RENDER_DRIVER="software", TORVANE_FRAME_LOG=log)
            t0 = time.monotonic()
            game = subprocess.Popen([os.path.join(build, "tarnhold")], cwd=build, env=env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            while game.poll() is None and not (os.path.exists(log) and os.path.getsize(log) > 0):
                time.sleep(0.0005)
            t1 = time.monotonic()
            if game.poll() is None:
                fields = open("/proc/%d/stat" % game.pid).read().rsplit(")", 1)[1].split()
                clock.append((t1 - t0) * 1000)
                cpu.append((int(fields[11]) + int(fields[12])) * 1000 / os.sysconf("SC_CLK_TCK"))
                game.send_signal(signal.SIGTERM)
            game.wait()
        return median(clock), median(cpu)
    finally:
        xvfb.terminate()
        xvfb.wait()


def prefix_to_room(build, room, path):
    """The climb's words up to the frame that enters the room."""
    out = run([os.path.join(build, "tarnhold-tas"), "replay", "--json",
               os.path.join(top, "tests/replays/full_game.txt")]).stdout
    entered = next(json.loads(l)["entered"] for l in out.splitlines()
                   if json.loads(l).get("type") == "split" and json.loads(l)["room"] == room)
    words = re.findall(r"\d+", open(os.path.join(top, "tests/replays/full_game.txt")).read().split("#")[0])
    with open(path, "w") as f:
        f.write(",".join(words[:entered - 80 + 1]) + "\n")


def search_figures(build, room, runs, scratch):
    prefix = os.path.join(scratch, "room%d.txt" % room)
    prefix_to_room(build, room, prefix)
    clock, cpu, peak = [], [], []
    found = ""
    for _ in range(runs):
        errors = os.path.join(scratch, "search.err")
        with open(errors, "w") as err:
            child = subprocess.Popen([os.path.join(build, "tarnhold-tas"), "search", prefix],
                                     stdout=subprocess.DEVNULL, stderr=err)
            _, _, usage = os.wait4(child.pid, 0)
        text = open(errors).read()
        m = re.search(r"([\d.]+) s \(([\d.]+) s of processor time\)", text)
        if m:
            clock.append(float(m.group(1)))
            cpu.append(float(m.group(2)))
        peak.append(usage.ru_maxrss / 1024)
        f = re.search(r"(found in \d+ frames|not found)", text)
        found = f.group(1) if f else "?"
    return median(clock), median(cpu), found, median(peak)


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    build = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    rows = []

    def row(name, figure, beside=""):
        rows.append((name, figure, beside))
        print("%-34s %-38s %s" % (name, figure, beside), file=sys.stderr, flush=True)

    with tempfile.TemporaryDirectory() as scratch:
        row("library, frames a second", "{:,.0f}".format(library_frames_per_second(build, runs)))
        ipf = instructions_a_frame(build)
        row("library, instructions a frame",
            "{:,.0f} ({:.2f} x the reference)".format(ipf, REFERENCE_INSTRUCTIONS / ipf) if ipf else "(no valgrind)",
            "reference {:,}, earlier {:,}".format(REFERENCE_INSTRUCTIONS, EARLIER_INSTRUCTIONS))
        words = os.path.join(scratch, "words.txt")
        random_words(words, REPLAY_WORDS, 31)
        clock, cpu = replay_rates(build, words, runs, False)
        row("replay, frames a second", "{:,.0f} (processor {:,.0f})".format(clock, cpu),
            "earlier " + EARLIER["replay"])
        drawn = os.path.join(scratch, "drawn.txt")
        random_words(drawn, DRAWN_WORDS, 31)
        clock, cpu = replay_rates(build, drawn, runs, True)
        row("replay drawn, frames a second", "{:,.0f} (processor {:,.0f})".format(clock, cpu))
        row("render, GIF of 300 frames, s", "{:.2f}".format(render_seconds(build, runs, scratch)))
        clock, cpu = launch_ms(build, runs, scratch)
        row("launch to first frame, ms",
            "{:.0f} (processor {:.0f})".format(clock, cpu) if clock is not None else "(no Xvfb)",
            "earlier " + EARLIER["launch"])
        for room in SEARCH_ROOMS:
            clock, cpu, found, peak = search_figures(build, room, runs, scratch)
            row("search room %d, s" % room,
                "{:.2f} (processor {:.2f}), {}".format(clock, cpu, found),
                "peak {:,.0f} MiB".format(peak))

    print("%-34s %-38s %s" % ("benchmark (median of %d)" % runs, "figure", "beside it"))
    for name, figure, beside in rows:
        print("%-34s %-38s %s" % (name, figure, beside))
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Start-up side by side: the game's first battle frame in a window against an empty SDL window opened the
same way, both to their first present, and the peak memory of each run.

Usage: scripts/startup.py [--build build/bench] [--runs 7] [--cpu 3 | --cpu 2,3] [--game BIN]...
                          [--windowed | --windowed-baseline] [--system-audio]
                          [-- extra game flags]
Needs an X display; without DISPLAY it starts its own Xvfb (Debian package xvfb) for the run. The runs
alternate (empty, game, empty, game, ...) so that both see the same load; medians are printed.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def run_once(cmd, stamp_lib, cpu, env_extra, windowed_profile=False):
    with tempfile.TemporaryDirectory(prefix="bg_startup_") as tmp:
        if windowed_profile:
            # A player who chose a window: the progress store's "fullscreen" flag is off.
            with open(os.path.join(tmp, "xmlfile_pugi.xml"), "w") as f:
                f.write('<?xml version="1.0"?>\n<root>\n\t<fullscreen value="no" />\n</root>\n')
        stamp = os.path.join(tmp, "stamp")
        env = dict(os.environ)
        env.update(env_extra)
        env["LD_PRELOAD"] = stamp_lib
        env["BG_PRESENT_STAMP"] = stamp
        full = (["taskset", "-c", str(cpu)] if cpu is not None else []) + [
            a.replace("{tmp}", tmp) for a in cmd]
        env["BG_LAUNCH_NS"] = str(time.time_ns())
        proc = subprocess.Popen(full, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(proc.pid, 0)
        proc.returncode = os.waitstatus_to_exitcode(status)
        if proc.returncode != 0:
            raise SystemExit("startup: %s exited with %d" % (" ".join(full), proc.returncode))
        try:
            with open(stamp) as f:
                first = float(f.read())
        except (OSError, ValueError):
            raise SystemExit("startup: %s presented nothing" % " ".join(full))
        return first, usage.ru_maxrss / 1024.0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build/bench")
    ap.add_argument("--runs", type=int, default=7)
    # One core, or a list (taskset's form): the game opens its sound output on a second thread.
    ap.add_argument("--cpu", default=None)
    ap.add_argument("--window", default="1366x768")
    ap.add_argument("--game", action="append", help="game binaries to compare (default: BUILD/brassguard)")
    ap.add_argument("--windowed-baseline", action="store_true",
                    help="keep the empty window windowed (the game still goes full screen on a fresh profile)")
    ap.add_argument("--windowed", action="store_true",
                    help="both in a window: the empty window windowed, the game on a profile set to a window")
    ap.add_argument("--system-audio", action="store_true",
                    help="let SDL choose the sound output as for a player (default: SDL's dummy driver)")
    ap.add_argument("extra", nargs="*")
    a = ap.parse_args()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = os.path.join(root, a.build) if not os.path.isabs(a.build) else a.build
    empty = os.path.join(build, "bench", "bg_empty_window")
    stamp = os.path.join(build, "bench", "libbg_present_stamp.so")
    games = a.game or [os.path.join(build, "brassguard")]
    for p in [empty, stamp] + games:
        if not os.path.exists(p):
            raise SystemExit("startup: missing %s (build with -DBG_BENCH=ON)" % p)

    xvfb = None
    if not os.environ.get("DISPLAY"):
        if not shutil.which("Xvfb"):
            raise SystemExit("startup: no DISPLAY and no Xvfb (apt-get install xvfb)")
        display = ":%d" % (90 + os.getpid() % 500)
        w, h = a.window.split("x")
        xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "%sx%sx24" % (w, h), "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.environ["DISPLAY"] = display
        time.sleep(1.0)
    # A window with no sound card: both programs see the same video driver and no audio device. With
    # --system-audio the game looks for a sound output as it does for a player (the empty window opens none).
    env = {} if a.system_audio else {"SDL_AUDIODRIVER": "dummy"}
    env.pop("SDL_VIDEODRIVER", None)
    os.environ.pop("SDL_VIDEODRIVER", None)
    try:
        # A fresh profile starts the game in full screen; the empty window goes full screen the same way
        # (under Xvfb with no window manager SDL waits about 100 ms for an answer either way).
        windowed = a.windowed or a.windowed_baseline
        baseline = [empty, "--window", a.window] + ([] if windowed else ["--fullscreen"])
        programs = [("empty window", baseline)]
        for g in games:
            programs.append((g, [g, "--battle", "0", "--frames", "1", "--window", a.window,
                                 "--userdata", "{tmp}"] + a.extra))
        results = {name: ([], []) for name, _ in programs}
        for _ in range(a.runs):
            for name, cmd in programs:
                first, rss = run_once(cmd, stamp, a.cpu, env, a.windowed and name != "empty window")
                results[name][0].append(first)
                results[name][1].append(rss)
        base_t = statistics.median(results["empty window"][0])
        base_m = statistics.median(results["empty window"][1])
        print("%-40s %12s %12s %14s %14s" % ("program", "first ms", "peak MB", "+ms vs empty", "+MB vs empty"))
        for name, _ in programs:
            t = statistics.median(results[name][0])
            m = statistics.median(results[name][1])
            print("%-40s %12.1f %12.1f %14.1f %14.1f" % (name[-40:], t, m, t - base_t, m - base_m))
        print("(medians of %d runs each, alternating%s)" % (a.runs, ", cpu %s" % a.cpu if a.cpu is not None else ""))
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()


if __name__ == "__main__":
    sys.exit(main())

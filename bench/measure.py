#!/usr/bin/env python3
"""Measures cdlaunch.exe under Wine against minimal_launcher.exe, a program that does only the
unavoidable work (start D:\\setup.exe, wait for it, sleep 2000 ms).

  bench/measure.py [--runs N] [BUILD]

BUILD is the win32 build folder (build/win32). Both programs run alternately in one Wine
machine, with an installer stand-in that sleeps 3 seconds. Prints the median ratio of
cdlaunch.exe to the minimal program for wall time, CPU time (user plus sys, of the program's
own process) and peak resident memory, and the file size against minimal_puts.exe.
Exits 1 when a ratio is over its budget.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "wine"))
import bench  # noqa: E402  the Wine bench's prefix and drive set-up

STAND_IN_SLEEP_MS = 3000
BUDGET = {"wall": 1.05, "cpu": 1.2, "size": 3.5}


def high_water_kib(pid):
    """The process's peak resident memory so far, or None once it is gone."""
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def run_once(env, start, exe):
    """Wall seconds, CPU seconds and peak resident KiB of one run of `exe`.

    Wine runs the program in the process it starts, so wait4 gives the program's own CPU time
    (the installer is not its Unix child). Its ru_maxrss, though, still counts Wine's loader
    before the exec, so the peak is read from /proc while the program runs; the peak never
    shrinks, so the last reading stands for the whole run."""
    began = time.monotonic()
    process = subprocess.Popen(["wine", "C:\\INSTALL\\" + exe], cwd=start, env=env,
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    peak = 0
    while True:
        pid, status, usage = os.wait4(process.pid, os.WNOHANG)
        if pid:
            break
        peak = max(peak, high_water_kib(process.pid) or 0)
        time.sleep(0.02)
    wall = time.monotonic() - began
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        raise SystemExit("%s ended with status %d" % (exe, process.returncode))
    return wall, usage.ru_utime + usage.ru_stime, peak


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("build", nargs="?", default="build/win32")
    options = parser.parse_args()
    build = Path(options.build).resolve()

    bench.make_prefix(build)
    work = build / "wine" / "measure"
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    case = bench.Case(drives={"d": bench.installer_disc()}, output=[])
    prefix, start = bench.set_up(case, build, work)
    shutil.copyfile(build / "minimal_launcher.exe", prefix / "drive_c" / "INSTALL" / "minimal_launcher.exe")

    env = bench.stand_in_environment(prefix, sleep_ms=STAND_IN_SLEEP_MS)
    # One server for all runs, so that neither program pays for starting it.
    subprocess.run(["wineserver", "-p"], env=env, check=True)
    try:
        run_once(env, start, "minimal_launcher.exe")  # warms the caches for both
        pairs = []
        for _ in range(options.runs):
            pairs.append((run_once(env, start, "cdlaunch.exe"), run_once(env, start, "minimal_launcher.exe")))
    finally:
        subprocess.run(["wineserver", "-k"], env=env, stderr=subprocess.DEVNULL)

    def median(index, of):
        return statistics.median(pair[of][index] for pair in pairs)

    def ratio(index):
        return statistics.median(pair[0][index] / pair[1][index] for pair in pairs)

    sizes = ((build / "cdlaunch.exe").stat().st_size, (build / "minimal_puts.exe").stat().st_size)
    rows = [
        ("wall time (s)", "%.3f" % median(0, 0), "%.3f" % median(0, 1), ratio(0), BUDGET["wall"]),
        ("CPU user+sys (s)", "%.3f" % median(1, 0), "%.3f" % median(1, 1), ratio(1), BUDGET["cpu"]),
        ("peak memory (KiB)", "%d" % median(2, 0), "%d" % median(2, 1), ratio(2), None),
        ("file size (bytes)", "%d" % sizes[0], "%d" % sizes[1], sizes[0] / sizes[1], BUDGET["size"]),
    ]
    print("%d runs of each, alternately; installer stand-in sleeps %d ms" % (options.runs, STAND_IN_SLEEP_MS))
    print("%-18s %13s %13s %7s %8s" % ("", "cdlaunch.exe", "minimal", "ratio", "budget"))
    over = False
    for name, ours, theirs, value, budget in rows:
        mark = ""
        if budget is not None and value > budget:
            mark, over = "  OVER", True
        print("%-18s %13s %13s %7.3f %8s%s" % (name, ours, theirs, value, "<= %.2f" % budget if budget else "-", mark))
    print("(file size is against minimal_puts.exe; medians of per-pair ratios)")
    return 1 if over else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Benchmark of the raw transfer: /RS and /WS of a 64 MiB card against dd bs=32k.

Not a test: nothing here passes or fails on time. It prints, side by side, the median
wall-clock time of several runs of

  read   tarnex /RS:0 /DF:<file> /Y      dd if=<card image> of=<file> bs=32k count=2048
  write  tarnex /WS:0 /DF:<file> /Y      dd if=<file> of=<card image> bs=32k count=2048
                                            conv=notrunc

on the same card image (an SRAM card of the card bay, which overwrites like a plain file),
and the ratio tarnex / dd; then the same in silent mode (/E), which runs the same copy
loop without the progress display. Each command runs once untimed so that the files are
in the page cache; the timed runs of tarnex and dd alternate, so that a change in the
machine's load falls on both; output goes to /dev/null.

  python3 tests/bench/bench_transfer.py --tarnex build/bin/tarnex [--runs 9] [--dir DIR]

Use a release build (the "default" preset) for figures worth comparing. The files (about
192 MiB) are made in a temporary directory under DIR (default: the system's temporary
directory) and removed afterwards.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import tempfile
import time

CARD_SIZE = 64 * 1024 * 1024
BLOCK = 32 * 1024


def timed(argv, env):
    start = time.perf_counter()
    subprocess.run(argv, env=env, check=True, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def median_times(first, second, env, runs):
    """Medians of alternating timed runs of two commands, after one untimed run each."""
    timed(first, env)
    timed(second, env)
    times = ([], [])
    for _ in range(runs):
        times[0].append(timed(first, env))
        times[1].append(timed(second, env))
    return statistics.median(times[0]), statistics.median(times[1])


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--tarnex", required=True, help="the tarnex program to measure")
    ap.add_argument("--runs", type=int, default=9, help="timed runs per command (median)")
    ap.add_argument("--dir", default=None, help="where to make the work directory")
    a = ap.parse_args()

    work = tempfile.mkdtemp(prefix="tarnex-bench-", dir=a.dir)
    try:
        image = os.path.join(work, "socket0.img")
        data = os.path.join(work, "data.bin")
        tarnex_copy = os.path.join(work, "tarnex-copy.bin")
        dd_copy = os.path.join(work, "dd-copy.bin")
        with open(os.path.join(work, "bay.ini"), "w") as fh:
            fh.write("[services]\nsockets = 1\n\n[socket 0]\ncard = sram\n"
                     "image = socket0.img\nsize = 64M\ndrive = E\n")
        for path in (image, data):
            with open(path, "wb") as fh:
                fh.write(os.urandom(CARD_SIZE))

        env = dict(os.environ)
        env["CARDBAY"] = os.path.join(work, "bay.ini")
        env["XDG_DATA_HOME"] = work
        env["TMPDIR"] = work
        count = "count=%d" % (CARD_SIZE // BLOCK)
        read_dd = ["dd", "if=" + image, "of=" + dd_copy, "bs=32k", count]
        write_dd = ["dd", "if=" + data, "of=" + image, "bs=32k", count, "conv=notrunc"]
        rows = [
            ("read  /RS", [a.tarnex, "/RS:0", "/DF:" + tarnex_copy, "/Y"], read_dd),
            ("write /WS", [a.tarnex, "/WS:0", "/DF:" + data, "/Y"], write_dd),
            ("read  /RS /E", [a.tarnex, "/E", "/RS:0", "/DF:" + tarnex_copy], read_dd),
            ("write /WS /E", [a.tarnex, "/E", "/WS:0", "/DF:" + data], write_dd),
        ]
        print("64 MiB card, median of %d runs" % a.runs)
        print("%-14s %12s %12s %8s" % ("", "tarnex [ms]", "dd [ms]", "ratio"))
        for label, tarnex_argv, dd_argv in rows:
            tarnex_time, dd_time = median_times(tarnex_argv, dd_argv, env, a.runs)
            print("%-14s %12.1f %12.1f %8.2f" % (label, tarnex_time * 1000, dd_time * 1000,
                                                 tarnex_time / dd_time))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Benchmark of the FFS2 commands against mtools on the same work.

Not a test: nothing here passes or fails on time. It prints

  1. median wall-clock times (with min and max) of several runs, alternating with the
     peer so that a change in the machine's load falls on both:
       tarnex /CC:0 /CD:tree    against  mcopy -s -i fat.img tree ::
       tarnex /CF:0 /CD:out     against  mcopy -s -i fat.img ::tree out
     on the standard tree (make-tree.py: 500 files in 25 directories), a 32 MiB FLASH card
     with 64 KiB erase blocks formatted with /FF before each /CC, and a 32 MiB FAT image
     made with `mformat -C -i fat.img -T 65536 -h 4 -s 32 ::`; also /DD of a directory of
     1,000 files and /CH of the card holding the standard tree;
  2. scaling: /CC, /CF, /CH and /DD (of the tree's top directory) on trees of 500, 1000
     and 2000 files (25, 50 and 100 directories) on a 128 MiB card: time and the card
     reads and writes (calls and bytes, from the bay's trace, in a separate run);
  3. peak memory (maximum resident set, from /usr/bin/time) of each command on a 64 MiB
     card holding the 1000-file tree (about 35 MB).

  python3 tests/bench/bench_copy.py --tarnex build/bin/tarnex [--runs 5] [--dir DIR]
      [--make-tree ../shared/bench/make-tree.py]

Use a release build (the "default" preset) for figures worth comparing.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_MAKE_TREE = os.path.normpath(os.path.join(HERE, "..", "..", "..", "shared", "bench",
                                                  "make-tree.py"))
BAY = """[services]
sockets = 1
{trace}
[socket 0]
card = flash
image = {image}
size = {size}
erase_block = 64K
drive = E
"""


class Bench:
    def __init__(self, tarnex, work, make_tree):
        self.tarnex = tarnex
        self.work = work
        self.make_tree = make_tree

    def bay(self, name, size, trace=None):
        path = os.path.join(self.work, name + ".ini")
        with open(path, "w") as fh:
            fh.write(BAY.format(image=name + ".img", size=size,
                                trace="trace = %s\n" % trace if trace else ""))
        return path

    def env(self, bay):
        return dict(os.environ, CARDBAY=bay, XDG_DATA_HOME=os.path.join(self.work, "data"),
                    TMPDIR=self.work)

    def run(self, argv, env=None):
        """Runs a command, output to /dev/null; returns its wall-clock seconds."""
        start = time.perf_counter()
        proc = subprocess.run(argv, cwd=self.work, env=env or dict(os.environ),
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
        seconds = time.perf_counter() - start
        if proc.returncode != 0:
            raise SystemExit("failed: %s" % " ".join(argv))
        return seconds, None

    def tarnex_run(self, bay, *args):
        return self.run([self.tarnex] + list(args), self.env(bay))

    def peak_kib(self, bay, *args):
        """The maximum resident set of one tarnex run, as /usr/bin/time -v tells it."""
        report = os.path.join(self.work, "time.txt")
        self.run(["/usr/bin/time", "-f", "%M", "-o", report, self.tarnex] + list(args),
                 self.env(bay))
        with open(report) as fh:
            return int(fh.read().split()[-1])

    def tree(self, name, files, dirs):
        path = os.path.join(self.work, name)
        if not os.path.exists(path):
            subprocess.run(["python3", self.make_tree, path, "--files", str(files),
                            "--dirs", str(dirs)], check=True, stdout=subprocess.DEVNULL)
        return name

    def remove(self, name):
        shutil.rmtree(os.path.join(self.work, name), ignore_errors=True)


def spread(times):
    return "%7.3f s (min %.3f, max %.3f)" % (statistics.median(times), min(times), max(times))


def compare(title, ours, peer, runs):
    """Alternating timed runs of two (prepare, command) pairs; prints medians and ratio."""
    times = ([], [])
    for _ in range(runs + 1):
        for side, (prepare, command) in enumerate((ours, peer)):
            prepare()
            times[side].append(command()[0])
    times = (times[0][1:], times[1][1:])  # the first round warms the page cache
    ratio = statistics.median(times[0]) / statistics.median(times[1])
    print("%-34s tarnex %s   mtools %s   ratio %.2f" % (title, spread(times[0]),
                                                        spread(times[1]), ratio))


def card_traffic(trace):
    calls = {"read": 0, "write": 0}
    sizes = {"read": 0, "write": 0}
    with open(trace) as fh:
        for line in fh:
            kind = "read" if line.startswith("ZORPReadCommonMemory") else \
                "write" if line.startswith("ZORPWriteCommonMemory") else None
            if kind is None:
                continue
            calls[kind] += 1
            sizes[kind] += int(re.search(r"length=0x([0-9A-Fa-f]+)", line).group(1), 16)
    return calls, sizes


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--tarnex", required=True)
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--dir", default=None)
    ap.add_argument("--make-tree", default=DEFAULT_MAKE_TREE)
    a = ap.parse_args()
    for tool in ("mformat", "mcopy"):
        if shutil.which(tool) is None:
            raise SystemExit("%s (mtools) is needed" % tool)
    work = tempfile.mkdtemp(prefix="tarnex-bench-copy-", dir=a.dir)
    b = Bench(os.path.abspath(a.tarnex), work, os.path.abspath(a.make_tree))
    try:
        standard(b, a.runs)
        scaling(b, a.runs)
        peak_memory(b)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def fresh_fat(b):
    image = os.path.join(b.work, "fat.img")
    if os.path.exists(image):
        os.remove(image)
    subprocess.run(["mformat", "-C", "-i", image, "-T", "65536", "-h", "4", "-s", "32", "::"],
                   check=True)
    return image


def standard(b, runs):
    print("Standard tree: 500 files in 25 directories, 32 MiB card / FAT image; %d runs" % runs)
    b.tree("tree", 500, 25)
    bay = b.bay("card32", "32M")
    fat = os.path.join(b.work, "fat.img")
    compare("/CC  vs  mcopy -s tree ::",
            (lambda: b.tarnex_run(bay, "/FF:0", "/Y"),
             lambda: b.tarnex_run(bay, "/CC:0", "/CD:tree")),
            (lambda: fresh_fat(b),
             lambda: b.run(["mcopy", "-s", "-i", fat, "tree", "::"])), runs)
    compare("/CF  vs  mcopy -s ::tree out",
            (lambda: b.remove("out"), lambda: b.tarnex_run(bay, "/CF:0", "/CD:out")),
            (lambda: b.remove("out2"),
             lambda: b.run(["mcopy", "-s", "-i", fat, "::tree", "out2"])), runs)
    checks = [b.tarnex_run(bay, "/CH:0")[0] for _ in range(runs)]
    print("%-34s tarnex %s" % ("/CH of the card", spread(checks)))

    flat = os.path.join(b.work, "flat")
    os.makedirs(flat, exist_ok=True)
    for i in range(1000):
        with open(os.path.join(flat, "f%04d.txt" % i), "wb") as fh:
            fh.write(b"x" * (i % 200))
    flat_bay = b.bay("cardflat", "32M")
    b.tarnex_run(flat_bay, "/FF:0", "/Y")
    b.tarnex_run(flat_bay, "/CC:0", "/CD:flat")
    listings = [b.tarnex_run(flat_bay, "/DD:0", "/CD:FLAT")[0] for _ in range(runs)]
    print("%-34s tarnex %s" % ("/DD of a directory of 1,000 files", spread(listings)))
    print()


def scaling(b, runs):
    print("Scaling on a 128 MiB card: median time of %d runs; card reads and writes" % runs)
    print("%-6s %-5s %9s %10s %13s %10s %13s" % ("files", "cmd", "time", "reads",
                                                 "bytes read", "writes", "bytes written"))
    for files, dirs in ((500, 25), (1000, 50), (2000, 100)):
        name = b.tree("tree%d" % files, files, dirs)
        bay = b.bay("card128", "128M")
        trace = os.path.join(b.work, "trace.txt")
        traced = b.bay("card128t", "128M", trace)
        commands = (("/CC", ["/CC:0", "/CD:" + name], lambda: b.tarnex_run(bay, "/FF:0", "/Y")),
                    ("/CF", ["/CF:0", "/CD:out"], lambda: b.remove("out")),
                    ("/CH", ["/CH:0"], lambda: None),
                    ("/DD", ["/DD:0", "/CD:" + name.upper()], lambda: None))
        for label, args, prepare in commands:
            times = []
            for _ in range(runs):
                prepare()
                times.append(b.tarnex_run(bay, *args)[0])
            # The same command once more with the trace on, on a copy of the card (for /CC
            # formatted again; the timed card keeps the tree for the later commands).
            shutil.copy(os.path.join(b.work, "card128.img"), os.path.join(b.work, "card128t.img"))
            if label == "/CC":
                b.tarnex_run(traced, "/FF:0", "/Y")
            else:
                prepare()
            if os.path.exists(trace):
                os.remove(trace)
            b.tarnex_run(traced, *args)
            calls, sizes = card_traffic(trace)
            print("%-6d %-5s %8.3fs %10d %13d %10d %13d" % (files, label, statistics.median(times),
                                                           calls["read"], sizes["read"],
                                                           calls["write"], sizes["write"]))
        b.remove("out")
    print()


def peak_memory(b):
    print("Peak memory (maximum resident set) on a 64 MiB card")
    bay = b.bay("card64", "64M")
    name = b.tree("tree1000", 1000, 50)
    b.tarnex_run(bay, "/FF:0", "/Y")
    for label, args in (("/FF", ["/FF:0", "/Y"]), ("/CC", ["/CC:0", "/CD:" + name]),
                        ("/CF", ["/CF:0", "/CD:out"]), ("/CH", ["/CH:0"]),
                        ("/DD", ["/DD:0", "/CD:" + name.upper()]),
                        ("/RS", ["/RS:0", "/DF:" + os.path.join(b.work, "raw.bin"), "/Y"]),
                        ("/ES", ["/ES:0", "/Y"])):
        print("%-5s %8.1f MiB" % (label, b.peak_kib(bay, *args) / 1024.0))


if __name__ == "__main__":
    main()

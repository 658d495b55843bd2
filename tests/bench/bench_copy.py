#!/usr/bin/env python3
"""Benchmark of the FFS2 commands against mtools on the same work.

Not a test: nothing here passes or fails on time. It prints

  1. a table of paired runs (pairedruns.py), tarnex against mcopy keeping times (-m):
       tarnex /CC:0 /CD:tree    against  mcopy -s -m -i fat.img tree ::
       tarnex /CF:0 /CD:out     against  mcopy -s -m -i fat.img ::tree out
     on the standard tree (make-tree.py: 500 files in 25 directories), a 32 MiB FLASH card
     with 64 KiB erase blocks and a 32 MiB FAT image made with
     `mformat -C -i fat.img -T 65536 -h 4 -s 32 ::`; before each copy onto the card or
     image, both sides copy a blank one (formatted once) into place; before each copy out,
     both remove the output directory. Ratios per pair, median (min-max), with and without
     that preparation;
  2. one directory of 2,000 and of 4,000 small files (flattree.py) on a 64 MiB card: /CC,
     /DD and /CF, median times and the ratio 4,000 / 2,000 (linear work gives 2);
  3. scaling of trees of 500, 1000 and 2000 files (25, 50 and 100 directories) on a 128 MiB
     card: /CC, /CF, /CH and /DD time and the card reads and writes (calls and bytes, from
     the bay's trace, in a separate run);
  4. peak memory (maximum resident set, from /usr/bin/time) of every command on a 64 MiB
     card holding the 1000-file tree (about 35 MB);
  5. (only when asked: --only wide) one directory of 60,000 and of 120,000 empty files, on
     either side of the directory index's 100,000 entries, on a 64 MiB card: /CF of the
     directory, and /CC of 400 more files into it; one run each, time and peak memory
     (linear work gives a ratio of 2 for /CF and 1 for the 400 files).

  python3 tests/bench/bench_copy.py --tarnex build/bin/tarnex [--runs 7] [--dir DIR]
      [--make-tree tests/bench/make-tree.py] [--only peers,flat,scaling,memory,wide]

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

from flattree import make_flat_tree
from pairedruns import Side, can_drop_caches, place, placed, report, table_head

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_MAKE_TREE = os.path.join(HERE, "make-tree.py")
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
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--dir", default=None)
    ap.add_argument("--make-tree", default=DEFAULT_MAKE_TREE)
    ap.add_argument("--only", default="peers,flat,scaling,memory",
                    help="the parts to run, separated by commas")
    a = ap.parse_args()
    for tool in ("mformat", "mcopy"):
        if shutil.which(tool) is None:
            raise SystemExit("%s (mtools) is needed" % tool)
    work = tempfile.mkdtemp(prefix="tarnex-bench-copy-", dir=a.dir)
    b = Bench(os.path.abspath(a.tarnex), work, os.path.abspath(a.make_tree))
    parts = {"peers": peers, "flat": flat, "scaling": scaling, "memory": peak_memory,
             "wide": wide}
    try:
        for name in a.only.split(","):
            parts[name](b, a.runs)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def peers(b, runs):
    print("Standard tree: 500 files in 25 directories, 32 MiB card / FAT image; %d pairs" % runs)
    if not can_drop_caches():
        print("The page cache cannot be dropped here (not root): no cold rows.")
    print()
    b.tree("tree", 500, 25)
    bay = b.bay("card32", "32M")
    card, blank_card, full_card = (os.path.join(b.work, name) for name in
                                   ("card32.img", "blank32.img", "full32.img"))
    fat, blank_fat, full_fat = (os.path.join(b.work, name) for name in
                                ("fat.img", "blankfat.img", "fullfat.img"))
    b.tarnex_run(bay, "/FF:0", "/Y")
    shutil.copyfile(card, blank_card)
    subprocess.run(["mformat", "-C", "-i", blank_fat, "-T", "65536", "-h", "4", "-s", "32", "::"],
                   check=True)
    # The images the copies out start from: the tree copied onto each once.
    b.tarnex_run(bay, "/CC:0", "/CD:tree")
    shutil.copyfile(card, full_card)
    shutil.copyfile(blank_fat, fat)
    b.run(["mcopy", "-s", "-m", "-i", fat, "tree", "::"])
    shutil.copyfile(fat, full_fat)

    def image(source, target):
        return lambda how: place(source, target, how)

    def removed(name):
        return lambda how: b.remove(name)

    table_head("mcopy")
    report("/CC of the tree  vs  mcopy -s -m tree ::", lambda how: (
        Side(placed(how, image(blank_card, card)),
             lambda: b.tarnex_run(bay, "/CC:0", "/CD:tree")[0]),
        Side(placed(how, image(blank_fat, fat)),
             lambda: b.run(["mcopy", "-s", "-m", "-i", fat, "tree", "::"])[0])), runs, "mcopy")
    report("/CF of the tree  vs  mcopy -s -m ::tree out", lambda how: (
        Side(placed(how, removed("out"), image(full_card, card)),
             lambda: b.tarnex_run(bay, "/CF:0", "/CD:out")[0]),
        Side(placed(how, removed("out2"), image(full_fat, fat)),
             lambda: b.run(["mcopy", "-s", "-m", "-i", fat, "::tree", "out2"])[0])),
        runs, "mcopy")
    print()


def flat(b, runs):
    print("One directory of small files on a 64 MiB card: median of %d runs" % runs)
    print()
    print("| command | 2,000 files | 4,000 files | 4,000 / 2,000 |")
    print("|---|---|---|---|")
    bay = b.bay("cardflat", "64M")
    image = os.path.join(b.work, "cardflat.img")
    blank = os.path.join(b.work, "blankflat.img")
    b.tarnex_run(bay, "/FF:0", "/Y")
    shutil.copyfile(image, blank)
    times = {}
    for files in (2000, 4000):
        name = "flat%d" % files
        if not os.path.isdir(os.path.join(b.work, name)):
            make_flat_tree(os.path.join(b.work, name), files)
        for label, args, prepare in (
                ("/CC", ["/CC:0", "/CD:" + name], lambda: shutil.copyfile(blank, image)),
                ("/DD", ["/DD:0", "/CD:" + name.upper()], lambda: None),
                ("/CF", ["/CF:0", "/CD:out"], lambda: b.remove("out"))):
            measured = []
            for _ in range(runs):
                prepare()
                measured.append(b.tarnex_run(bay, *args)[0])
            times[(label, files)] = statistics.median(measured)
        b.remove("out")
    for label in ("/CC", "/DD", "/CF"):
        small, large = times[(label, 2000)], times[(label, 4000)]
        print("| %s | %.3f s | %.3f s | %.2f |" % (label, small, large, large / small))
    print()


def wide(b, runs):
    del runs  # one run each: the large directory takes minutes to make
    print("One directory past the directory index's limit, on a 64 MiB card: one run each")
    print()
    print("| command | 60,000 files | 120,000 files | 120,000 / 60,000 | peak memory (120,000) |")
    print("|---|---|---|---|---|")
    bay = b.bay("cardwide", "64M")
    image = os.path.join(b.work, "cardwide.img")
    b.tarnex_run(bay, "/FF:0", "/Y")
    blank = os.path.join(b.work, "blankwide.img")
    shutil.copyfile(image, blank)
    more = os.path.join(b.work, "more", "wide")
    os.makedirs(more)
    for f in range(400):
        open(os.path.join(more, "more%04d.dat" % f), "wb").close()
    times, peaks = {}, {}
    for files in (60000, 120000):
        src = os.path.join(b.work, "wide")
        shutil.rmtree(src, ignore_errors=True)
        os.makedirs(src)
        for f in range(files):
            open(os.path.join(src, "f%06d.dat" % f), "wb").close()
        shutil.copyfile(blank, image)
        b.tarnex_run(bay, "/CC:0", "/CD:wide")
        shutil.copyfile(image, blank + ".full")
        b.remove("out")
        times[("/CF", files)] = b.tarnex_run(bay, "/CF:0", "/CD:out")[0]
        b.remove("out")
        peaks[("/CF", files)] = b.peak_kib(bay, "/CF:0", "/CD:out")
        b.remove("out")
        times[("/CC 400", files)] = b.tarnex_run(bay, "/CC:0", "/CD:" + more)[0]
        shutil.copyfile(blank + ".full", image)
        peaks[("/CC 400", files)] = b.peak_kib(bay, "/CC:0", "/CD:" + more)
    for label in ("/CF", "/CC 400"):
        small, large = times[(label, 60000)], times[(label, 120000)]
        print("| %s | %.2f s | %.2f s | %.2f | %d KiB |"
              % (label, small, large, large / small, peaks[(label, 120000)]))
    print()


def scaling(b, runs):
    print("Trees on a 128 MiB card: median time of %d runs; card reads and writes" % runs)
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


def peak_memory(b, runs):
    print("Peak memory (maximum resident set) of every command on a 64 MiB card")
    print()
    print("| command | peak memory |")
    print("|---|---|")
    bay = b.bay("card64", "64M")
    name = b.tree("tree1000", 1000, 50)
    raw = os.path.join(b.work, "raw.bin")
    with open(raw, "wb") as fh:
        fh.write(os.urandom(64 * 1024 * 1024))
    for label, args in (("/DI", ["/DI:0"]), ("/ES", ["/ES:0", "/Y"]),
                        ("/WS", ["/WS:0", "/DF:" + raw, "/Y"]),
                        ("/RS", ["/RS:0", "/DF:" + raw, "/Y"]),
                        ("/TL", ["/TL:0", "/FS:NONE", "/Y"]),
                        ("/FF", ["/FF:0", "/Y"]), ("/CC", ["/CC:0", "/CD:" + name]),
                        ("/DD", ["/DD:0", "/CD:" + name.upper()]), ("/CH", ["/CH:0"]),
                        ("/CF", ["/CF:0", "/CD:out"])):
        print("| %s | %.1f MiB |" % (label, b.peak_kib(bay, *args) / 1024.0))
    print()


if __name__ == "__main__":
    main()

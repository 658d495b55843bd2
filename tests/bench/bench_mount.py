#!/usr/bin/env python3
"""Benchmark of ffs2mount against mtools on the same work.

Not a test: nothing here passes or fails on time. Paired runs (one of ours, one of the
peer's, alternating; the first pair untimed), medians and the ratio of each pair:

  1. the standard tree (make-tree.py: 500 files in 25 directories; the third of its files
     with long names renamed to 8.3 names, LFNnnnn.TXT, on both sides, as the card takes
     only 8.3 names) copied in:
       ffs2mount IMAGE MNT; cp -r tree MNT; fusermount3 -u MNT   (onto a blank 32 MiB
                                                                   card, 64 KiB blocks)
       mcopy -s -m -i fat.img tree ::                              (onto a blank 32 MiB FAT
                                                                   image, formatted with
                                                                   mformat -C -T 65536
                                                                   -h 4 -s 32)
  2. and copied out: cp -r MNT/tree out  against  mcopy -s -m -i fat.img ::tree out;
  3. one 16 MiB file read: cp MNT/BIG.BIN big  against  mcopy -i fat.img ::BIG.BIN big.

Our time is the mount, the command and the unmount up to the daemon's end (mcopy opens and
closes its image in every run too); the command alone is shown beside it. Before each run
both sides put a copy of their image in place (and remove the output), untimed.

  python3 tests/bench/bench_mount.py --ffs2mount build/bin/ffs2mount --tarnex build/bin/tarnex
      [--runs 7] [--dir DIR]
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
BAY = """[services]
sockets = 1
[socket 0]
card = flash
image = card.img
size = 32M
erase_block = 64K
drive = E
"""


def run(argv, **kwargs):
    subprocess.run(argv, check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   **kwargs)


def is_mounted(path):
    with open("/proc/self/mountinfo") as fh:
        return any(line.split()[4] == path for line in fh)


class Mounted:
    """The mount around a command: (seconds of all, seconds of the command)."""

    def __init__(self, ffs2mount, image, mnt):
        self.ffs2mount, self.image, self.mnt = ffs2mount, image, mnt

    def time(self, command):
        start = time.perf_counter()
        daemon = subprocess.Popen([self.ffs2mount, "-f", self.image, self.mnt],
                                  stdin=subprocess.DEVNULL)
        while not is_mounted(self.mnt):
            if daemon.poll() is not None:
                raise SystemExit("ffs2mount ended with %d" % daemon.returncode)
            time.sleep(0.001)
        inner = time.perf_counter()
        command()
        inner = time.perf_counter() - inner
        run(["fusermount3", "-u", self.mnt])
        if daemon.wait() != 0:
            raise SystemExit("ffs2mount ended with %d" % daemon.returncode)
        return time.perf_counter() - start, inner


def timed(command):
    start = time.perf_counter()
    command()
    return time.perf_counter() - start


def pairs(runs, ours_prepare, ours, peer_prepare, peer):
    """[(ours whole, ours command, peer)] of `runs` timed pairs after one untimed."""
    result = []
    for number in range(runs + 1):
        ours_prepare()
        whole, command = ours()
        peer_prepare()
        other = timed(peer)
        if number > 0:
            result.append((whole, command, other))
    return result


def row(title, result):
    def mmm(values, scale=1.0, form="%.2f"):
        return (form + " (" + form + "-" + form + ")") % (
            statistics.median(values) * scale, min(values) * scale, max(values) * scale)
    whole = [r[0] for r in result]
    command = [r[1] for r in result]
    peer = [r[2] for r in result]
    print("| %s | %s | %s | %s | %s | %s |" % (
        title, mmm(whole, 1000, "%.0f"), mmm(command, 1000, "%.0f"), mmm(peer, 1000, "%.0f"),
        mmm([r[0] / r[2] for r in result]), mmm([r[1] / r[2] for r in result])))


def eight_three(tree):
    """The long names of the standard tree ("a long file name N.text") as LFNnnnn.TXT."""
    for directory, _, names in os.walk(tree):
        for name in names:
            match = re.match(r"a long file name (\d+)\.text$", name)
            if match:
                os.rename(os.path.join(directory, name),
                          os.path.join(directory, "LFN%04d.TXT" % int(match.group(1))))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--ffs2mount", required=True)
    ap.add_argument("--tarnex", required=True)
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--dir", default=None)
    a = ap.parse_args()
    for tool in ("mformat", "mcopy", "fusermount3"):
        if shutil.which(tool) is None:
            raise SystemExit("%s is needed" % tool)
    work = tempfile.mkdtemp(prefix="ffs2mount-bench-", dir=a.dir)
    try:
        path = lambda name: os.path.join(work, name)
        run(["python3", os.path.join(HERE, "make-tree.py"), path("tree")])
        eight_three(path("tree"))
        with open(path("bay.ini"), "w") as fh:
            fh.write(BAY)
        env = dict(os.environ, CARDBAY=path("bay.ini"), XDG_DATA_HOME=path("data"),
                   TMPDIR=work, TARNEX_TEST_CLOCK="virtual")
        run([os.path.abspath(a.tarnex), "/FF:0", "/Y"], cwd=work, env=env)
        shutil.copyfile(path("card.img"), path("blank.img"))
        run(["mformat", "-C", "-i", path("blankfat.img"), "-T", "65536", "-h", "4", "-s", "32",
             "::"])
        os.mkdir(path("mnt"))
        mount = Mounted(os.path.abspath(a.ffs2mount), path("card.img"), path("mnt"))
        fat = path("fat.img")

        def place(source, target, *remove):
            def prepare():
                shutil.copyfile(source, target)
                for name in remove:
                    shutil.rmtree(path(name), ignore_errors=True)
            return prepare

        print("ffs2mount against mcopy; %d pairs, median (min-max)" % a.runs)
        print()
        print("| work | ffs2mount ms: mount, command, unmount | the command alone | mcopy ms "
              "| ratio | ratio, command alone |")
        print("|---|---|---|---|---|---|")
        row("cp -r of the tree in  vs  mcopy -s -m tree ::", pairs(
            a.runs, place(path("blank.img"), path("card.img")),
            lambda: mount.time(lambda: run(["cp", "-r", path("tree"), path("mnt")])),
            place(path("blankfat.img"), fat),
            lambda: run(["mcopy", "-s", "-m", "-i", fat, path("tree"), "::"])))
        # The images the copies out start from: the tree copied onto each once.
        shutil.copyfile(path("blank.img"), path("card.img"))
        mount.time(lambda: run(["cp", "-r", path("tree"), path("mnt")]))
        shutil.copyfile(path("card.img"), path("full.img"))
        shutil.copyfile(path("blankfat.img"), fat)
        run(["mcopy", "-s", "-m", "-i", fat, path("tree"), "::"])
        shutil.copyfile(fat, path("fullfat.img"))
        row("cp -r of the tree out  vs  mcopy -s -m ::tree out", pairs(
            a.runs, place(path("full.img"), path("card.img"), "out"),
            lambda: mount.time(lambda: run(["cp", "-r", path("mnt/TREE"), path("out")])),
            place(path("fullfat.img"), fat, "out2"),
            lambda: run(["mcopy", "-s", "-m", "-i", fat, "::tree", path("out2")])))
        # One file of 16 MiB on each.
        with open(path("BIG.BIN"), "wb") as fh:
            fh.write(os.urandom(16 << 20))
        shutil.copyfile(path("blank.img"), path("card.img"))
        mount.time(lambda: run(["cp", path("BIG.BIN"), path("mnt")]))
        shutil.copyfile(path("card.img"), path("big.img"))
        shutil.copyfile(path("blankfat.img"), fat)
        run(["mcopy", "-i", fat, path("BIG.BIN"), "::"])
        shutil.copyfile(fat, path("bigfat.img"))

        def read_back(source, target):
            def check():
                with open(path("BIG.BIN"), "rb") as one, open(target, "rb") as other:
                    if one.read() != other.read():
                        raise SystemExit("the 16 MiB file read back differs (%s)" % source)
            return check

        result = pairs(
            a.runs, place(path("big.img"), path("card.img")),
            lambda: mount.time(lambda: run(["cp", path("mnt/BIG.BIN"), path("big.out")])),
            place(path("bigfat.img"), fat),
            lambda: run(["mcopy", "-o", "-i", fat, "::BIG.BIN", path("big2.out")]))
        read_back("ffs2mount", path("big.out"))()
        read_back("mcopy", path("big2.out"))()
        row("cp of a 16 MiB file out  vs  mcopy ::BIG.BIN", result)
    finally:
        for name in ("mnt",):
            if is_mounted(os.path.join(work, name)):
                subprocess.run(["fusermount3", "-uz", os.path.join(work, name)])
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()

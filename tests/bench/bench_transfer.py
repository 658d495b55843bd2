#!/usr/bin/env python3
"""Benchmark of the raw transfer: /RS and /WS of a 32 MiB FLASH card against dd bs=32k.

Not a test: nothing here passes or fails on time. It prints a table of paired runs
(pairedruns.py) of

  read   tarnex /RS:0 /DF:<file> /Y      dd if=<card image> of=<file> bs=32k
  write  tarnex /WS:0 /DF:<file> /Y      dd if=<file> of=<card image> bs=32k conv=notrunc

on a card of the card bay (FLASH, 64 KiB erase blocks) with the progress display on (the
output is not silent; it goes to /dev/null), and the same in silent mode (/E). Before each
write, both sides put a blank (erased) image in place; before each read, an image holding
the data. Each row is measured with the images put in place by cp, by dd bs=32k and cold
(pairedruns.PLACINGS). The ratios are tarnex / dd per pair, median (min-max), of the
command alone and with that preparation.

  python3 tests/bench/bench_transfer.py --tarnex build/bin/tarnex [--runs 9] [--dir DIR]

Use a release build (the "default" preset) for figures worth comparing. The files (about
160 MiB) are made in a temporary directory under DIR (default: the system's temporary
directory) and removed afterwards.
"""
import argparse
import os
import random
import shutil
import tempfile

from pairedruns import Side, can_drop_caches, place, placed, report, table_head, timed

CARD_SIZE = 32 * 1024 * 1024


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--tarnex", required=True, help="the tarnex program to measure")
    ap.add_argument("--runs", type=int, default=9, help="timed pairs per row")
    ap.add_argument("--dir", default=None, help="where to make the work directory")
    a = ap.parse_args()
    tarnex = os.path.abspath(a.tarnex)

    work = tempfile.mkdtemp(prefix="tarnex-bench-", dir=a.dir)
    try:
        def path(name):
            return os.path.join(work, name)

        with open(path("bay.ini"), "w") as fh:
            fh.write("[services]\nsockets = 1\n\n[socket 0]\ncard = flash\n"
                     "image = socket0.img\nsize = 32M\nerase_block = 64K\ndrive = E\n")
        with open(path("blank.img"), "wb") as fh:
            fh.write(b"\xff" * CARD_SIZE)
        with open(path("data.bin"), "wb") as fh:
            fh.write(random.Random(3).randbytes(CARD_SIZE))
        env = dict(os.environ, CARDBAY=path("bay.ini"), XDG_DATA_HOME=work, TMPDIR=work)

        def ours(*args):
            return lambda: timed([tarnex] + list(args), env, work)

        def image(source, target):
            return lambda how: place(path(source), path(target), how)

        read_dd = lambda: timed(["dd", "if=fat.img", "of=dd-copy.bin", "bs=32k"], env, work)
        write_dd = lambda: timed(["dd", "if=data.bin", "of=fat.img", "bs=32k", "conv=notrunc"],
                                 env, work)
        print("32 MiB FLASH card against dd bs=32k; %d pairs per row" % a.runs)
        if not can_drop_caches():
            print("The page cache cannot be dropped here (not root): no cold rows.")
        print()
        table_head("dd")
        for title, silent in (("/RS, progress shown", []), ("/RS /E (silent)", ["/E"])):
            report(title, lambda how: (
                Side(placed(how, image("data.bin", "socket0.img")),
                     ours(*silent, "/RS:0", "/DF:copy.bin", "/Y")),
                Side(placed(how, image("data.bin", "fat.img")), read_dd)), a.runs, "dd")
        for title, silent in (("/WS, progress shown", []), ("/WS /E (silent)", ["/E"])):
            report(title, lambda how: (
                Side(placed(how, image("blank.img", "socket0.img")),
                     ours(*silent, "/WS:0", "/DF:data.bin", "/Y")),
                Side(placed(how, image("blank.img", "fat.img")), write_dd)), a.runs, "dd")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
